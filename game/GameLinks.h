// What the players, units, cards and turns ask of the turn manager: to post a status message,
// whose turn and which phase it is. Each is one function that the turn manager installs once it
// exists; until then messages go nowhere and it is player 0's turn in the placement phase. What
// they ask of the program around the game (sounds, options, message texts, leaving the game) goes
// through the GameHost.
#pragma once

#include <cstdint>

#include "GameHost.h"
#include "GameMessages.h"

/** Phases of a round. */
constexpr int32_t kPlacementPhase = 0;
constexpr int32_t kMovePhase = 1;

struct GameLinks {
  /** TurnManager::PostMessage: queues one status message about `player`. */
  void (*postMessage)(int32_t code, int32_t kind, int32_t player);
  /** The TurnManager's currentPlayer and phase. */
  int32_t (*currentPlayer)();
  int32_t (*phase)();
};

/** The installed links (every member set; the defaults where nothing was installed). */
const GameLinks& GetGameLinks();

/** Installs links; members left null keep their defaults. nullptr restores all defaults. */
void SetGameLinks(const GameLinks* links);

inline void PostGameMessage(int32_t code, int32_t kind, int32_t player) { GetGameLinks().postMessage(code, kind, player); }
inline void PlayRuleSound(bool accepted) { GetGameHost().playSound(accepted); }
inline int32_t CurrentPlayer() { return GetGameLinks().currentPlayer(); }
inline bool IsPlacementPhase() { return GetGameLinks().phase() == kPlacementPhase; }
inline const char* MessageText(const char* key) { return GetGameHost().messageText(key); }
