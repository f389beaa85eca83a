// Saving a running quick battle from the program: the save and the way back to the main menu
// with the game kept loaded (so the menu's resume button returns to it), and the save test key
// that does the same until the in-game menu offers it.
#pragma once

#include "SaveGames.h"

/**
 * Saves the running quick battle under the map's name, then leaves the game for the main menu:
 * every screen inactive but the main menu, no campaign map, the press latched, the accepted
 * sound. NotQuickBattle (and nothing done) without a quick battle in play.
 */
SaveOutcome SaveAndLeaveQuickBattle();

/**
 * Test seam for the program tests: while the environment variable KELVARN_TEST_SAVE_KEY is 1, a
 * press of F11 in the game's frame saves and leaves as SaveAndLeaveQuickBattle. Run by the frame
 * loop when no screen took the frame.
 */
bool InGameSaveKey();
