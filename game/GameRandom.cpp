/*
 * Steps one shared 32-bit state per draw; putting a saved state back replays the same numbers.
 */
#include "GameRandom.h"

namespace {
uint32_t randomState = 1;  // the sequence of an unseeded C runtime generator
}

void SeedGameRandom(uint32_t seed) { randomState = seed; }

int GameRandom() {
  // From state 1 the new state is 2745024 and the draw 41.
  randomState = randomState * 214013u + 2531011u;
  return static_cast<int>((randomState >> 16) & 0x7fffu);
}

uint32_t GameRandomState() { return randomState; }
void RestoreGameRandomState(uint32_t state) { randomState = state; }

int GameRandomBelow(int range) {
  if (range < 1) return 0;
  return GameRandom() % range;
}
