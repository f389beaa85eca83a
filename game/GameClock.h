// The game's tick count: milliseconds of the engine timer. Only differences are meaningful;
// TickSince is wrap-safe (the counter wraps after about 49.7 days).
#pragma once

#include <cstdint>

/** Milliseconds of the engine timer. Tests may pin it with SetGameTickOverride. */
uint32_t GameTickCount();

/** Milliseconds from `then` to `now`, correct across the 32-bit wrap (negative when `then` is later). */
inline int32_t TickSince(uint32_t now, uint32_t then) { return static_cast<int32_t>(now - then); }

/** Test seam: while `enabled`, GameTickCount returns `tick`. */
void SetGameTickOverride(bool enabled, uint32_t tick = 0);

/** The tick count as a non-negative int32: a reading beyond the int32 range counts as 0. */
inline int32_t TickReading() {
  const int32_t now = static_cast<int32_t>(GameTickCount());
  return now < 0 ? 0 : now;
}
