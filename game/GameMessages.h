// What the players, units and cards tell and ask the parts of the game built around them: the
// status messages of the turn manager's queues, the two interface sounds, the team-play option,
// and whose turn and which phase it is. Each is one function that its owner installs once it
// exists. The defaults: messages go nowhere and it is player 0's turn in the placement phase
// (until the turn manager installs its own); the sounds and the team-play option are the
// AppController's while one exists, else no sound and an option flag kept here.
#pragma once

#include <cstdint>

/** Kinds of a status message. */
constexpr int32_t kRefusalMessage = 0;
constexpr int32_t kInfoMessage = 2;

/** Phases of a round. */
constexpr int32_t kPlacementPhase = 0;
constexpr int32_t kMovePhase = 1;

/** The status messages the players, units and cards post, by code. */
enum GameMessageCode : int32_t {
  kMsgUnitsOnYourColour = 7,      // "you can only add units on your color - select your color"
  kMsgCardsOnYourColour = 8,      // "you can only add cards on your color - select your color"
  kMsgNoSpotForUnit = 9,          // "you cant add units as you need free spot in ware house"
  kMsgNoSpotForCard = 10,         // "you cant add cards as you need free spot in ware house"
  kMsgUnitTooDear = 11,           // "you cant add units as your resources are insuffient"
  kMsgCardTooDear = 12,           // "you cant add cards as your resources are insuffient"
  kMsgUnavailableCard = 14,       // "you selected an unavailable card"
  kMsgNoSpaceForReinforcement = 15,  // "not enough space in ware house to receive reinforcement"
  kMsgUnitAdded = 23,             // "unit added"
  kMsgCardAdded = 24,             // "card added"
  kMsgUnitCreated = 25,           // "unit created"
  kMsgCardCreated = 26,           // "card created"
  kMsgReinforcementReceived = 27,  // "received reinforcement"
};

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
