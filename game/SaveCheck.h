// The check of a whole saved game before anything of the running game is touched: every file of
// the save is read, by the same readers and in the same order as a load reads them, into
// managers made aside for the check, and what was read must make one consistent game on a map
// the menus list. A save is loaded only once the check has accepted it; a save the game wrote
// itself is always accepted.
#pragma once

#include <cstdint>

#include "GameTypes.h"

/** What the check of a save found. */
struct SaveCheck {
  bool accepted = false;
  /** Why the save was refused, for the log ("" when it was accepted). */
  char reason[192] = "";
  /** The save's map (its preview's CurrentMap) and its levels, as its preview gives them. */
  int32_t mapNumber = -1;
  GameSettings settings;
};

/**
 * Checks quick battle save `number`. Refused when: its preview cannot be read or marks it as not
 * loadable; its map is not a quick battle map the menus list, or has no regions at this screen
 * size, or other regions than the save's current_regions.txt; one of its thirteen game files is
 * missing or refused by its reader (currents_players.txt naming no player included); a region
 * is owned by, an event, a reinforcement or waiting units or cards belong to, a player that
 * currents_players.txt does not have; a region or a waiting list lists a stack or a card that
 * does not exist, is killed or used, or holds none; a stack or a card is in two places; a live
 * stack is neither on a region nor waiting; a player of the game has no turn clock.
 *
 * The running game is left as it was: its managers, the game selection, the random sequence
 * (the readers draw as a load does) and the tick of the last action.
 */
SaveCheck CheckSavedGame(int32_t number);
