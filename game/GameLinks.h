// What the players, units, cards and turns tell and ask the parts of the game built around them:
// the status messages of the turn manager's queues, the two interface sounds, the team-play
// option, whose turn and which phase it is, and what the turn manager reads and does on the
// front end's side (the message texts, the enough-units option, the tick of the last action,
// leaving the game). Each is one function that its owner installs once it exists. The defaults:
// messages go nowhere and it is player 0's turn in the placement phase (until the turn manager
// installs its own); the sounds, the team-play and enough-units options and the last-action
// tick are the AppController's while one exists, else no sound, the box on and values kept
// here; no message text (until the front end installs the message table's), and leaving the
// game does nothing (until the front end installs its screen switch).
#pragma once

#include <cstdint>

/** Phases of a round. */
constexpr int32_t kPlacementPhase = 0;
constexpr int32_t kMovePhase = 1;

struct GameLinks {
  /** TurnManager::PostMessage: queues one status message about `player`. */
  void (*postMessage)(int32_t code, int32_t kind, int32_t player);
  /** The interface sound of an accepted (true) or refused (false) action, by the sound rule. */
  void (*playSound)(bool accepted);
  /** The AppController's team-play option. */
  bool (*teamsOn)();
  void (*setTeamsOn)(bool on);
  /** The TurnManager's currentPlayer and phase. */
  int32_t (*currentPlayer)();
  int32_t (*phase)();
  /** The MessageTable's text of `key` ("WINNER"); "" for an unknown key. Never null. */
  const char* (*messageText)(const char* key);
  /** The AppController's msgboxEnoughUnit option. */
  bool (*enoughUnitsBoxOn)();
  /** The AppController's lastActionTick, from which the turn clock and a save's time count. */
  uint32_t (*lastActionTick)();
  void (*setLastActionTick)(uint32_t tick);
  /**
   * Leaving a finished game on the controller's side: every screen inactive, then the campaign
   * screen (`toCampaign`) or the main menu active, the busy cursor shown and the left click
   * latched.
   */
  void (*leaveGame)(bool toCampaign);
};

/** The installed links (every member set; the defaults where nothing was installed). */
const GameLinks& GetGameLinks();

/** Installs links; members left null keep their defaults. nullptr restores all defaults. */
void SetGameLinks(const GameLinks* links);

inline void PostGameMessage(int32_t code, int32_t kind, int32_t player) { GetGameLinks().postMessage(code, kind, player); }
inline void PlayRuleSound(bool accepted) { GetGameLinks().playSound(accepted); }
inline int32_t CurrentPlayer() { return GetGameLinks().currentPlayer(); }
inline bool IsPlacementPhase() { return GetGameLinks().phase() == kPlacementPhase; }
inline const char* MessageText(const char* key) { return GetGameLinks().messageText(key); }
