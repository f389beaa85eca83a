// What the players, units and cards tell and ask the parts of the game built around them: the
// status messages of the turn manager's queues, the two interface sounds, the team-play option,
// and whose turn and which phase it is. Each is one function that its owner installs once it
// exists. The defaults: messages go nowhere and it is player 0's turn in the placement phase
// (until the turn manager installs its own); the sounds and the team-play option are the
// AppController's while one exists, else no sound and an option flag kept here.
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
};

/** The installed links (every member set; the defaults where nothing was installed). */
const GameLinks& GetGameLinks();

/** Installs links; members left null keep their defaults. nullptr restores all defaults. */
void SetGameLinks(const GameLinks* links);

inline void PostGameMessage(int32_t code, int32_t kind, int32_t player) { GetGameLinks().postMessage(code, kind, player); }
inline void PlayRuleSound(bool accepted) { GetGameLinks().playSound(accepted); }
inline int32_t CurrentPlayer() { return GetGameLinks().currentPlayer(); }
inline bool IsPlacementPhase() { return GetGameLinks().phase() == kPlacementPhase; }
