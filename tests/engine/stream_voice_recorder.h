// A stream voice that records what the refill writes into it and the calls it gets, and a player
// that drives the refill as the device's notifications do. Shared by the native sound tests and
// the fuzz target of the music stream: both run the refill a player's music runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KSoundStream.h"

namespace soundfix {

class RecordingStreamVoice final : public KStreamVoice {
 public:
  static constexpr uint32_t kBytes = 2 * KMusicStream::K_HALF_BYTES;

  bool lock(uint32_t offset, uint32_t bytes, Locked* out) override;
  void unlock(const Locked& locked) override;
  void restore() override { calls.push_back("restore"); }
  void stopAtEnd() override;

  /** The voice's memory: exactly its size, so that a write past it is the sanitizer's to see. */
  std::vector<uint8_t> memory = std::vector<uint8_t>(kBytes);
  /** "lock H", "unlock H", "restore", "stop", in order (H the half). */
  std::vector<std::string> calls;
  /** The next this many locks fail as on a device that lost the voice's memory. */
  int failingLocks = 0;
  bool stopped = false;

 private:
  bool locked_ = false;
};

/** What a stream gave when played through a RecordingStreamVoice. */
struct StreamPlay {
  /** The halves as the voice plays them, in order, up to the stop (the silence it starts with
      left out). */
  std::vector<uint8_t> played;
  /** Refills asked for, and the one at which the voice was stopped (0 when it never was). */
  int refills = 0;
  int stoppedAt = 0;
};

/**
 * Plays `stream` from its start as the device drives it: a play starts at position 0 over the
 * voice's silence, so half 1 is refilled first, then half 0, 1, ... Ends when the voice is
 * stopped or after `maxRefills`.
 */
StreamPlay playThrough(KMusicStream& stream, RecordingStreamVoice& voice, bool loop, int maxRefills);

}  // namespace soundfix
