// The game's random generator. Every draw of the rules comes from here, so that a seed gives the
// same game in every build: state = state * 214013 + 2531011, each draw bits 16 to 30 of the new
// state (0 to 32767). Main thread only.
#pragma once

#include <cstdint>

/** Starts the sequence again from `seed` (the program seeds it once with the tick count). */
void SeedGameRandom(uint32_t seed);

/** The next draw, 0 to 32767. */
int GameRandom();

/**
 * r(m): the next draw modulo `range`. A range below 1 has no value to draw: the result is 0 and
 * no draw is taken.
 */
int GameRandomBelow(int range);

/**
 * The generator's state, and its return: a reading that must leave the game's sequence as it was
 * (the check of a save, whose readers draw as a load does) takes the state first and puts it back.
 */
uint32_t GameRandomState();
void RestoreGameRandomState(uint32_t state);
