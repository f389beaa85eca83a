/*
 * Time comes from the engine timer until an override pins it to a fixed tick.
 */
#include "GameClock.h"

#include "KSystem.h"

namespace {
bool overrideOn = false;
uint32_t overrideTick = 0;
}  // namespace

uint32_t GameTickCount() { return overrideOn ? overrideTick : getMilliseconds(); }

void SetGameTickOverride(bool enabled, uint32_t tick) {
  overrideOn = enabled;
  overrideTick = tick;
}
