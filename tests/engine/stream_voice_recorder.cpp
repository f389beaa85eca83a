#include "stream_voice_recorder.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace soundfix {

namespace {
std::string named(const char* call, uint32_t offset) {
  return std::string(call) + " " + std::to_string(offset / KMusicStream::K_HALF_BYTES);
}
}  // namespace

bool RecordingStreamVoice::lock(uint32_t offset, uint32_t bytes, Locked* out) {
  calls.push_back(named("lock", offset));
  // The refill never locks twice, nor outside the voice.
  if (locked_ || offset > kBytes || bytes > kBytes - offset) std::abort();
  if (failingLocks > 0) {
    --failingLocks;
    return false;
  }
  locked_ = true;
  *out = Locked{memory.data() + offset, bytes, nullptr, 0};
  return true;
}

void RecordingStreamVoice::unlock(const Locked& locked) {
  if (!locked_) std::abort();
  locked_ = false;
  calls.push_back(named("unlock", static_cast<uint32_t>(locked.part - memory.data())));
}

void RecordingStreamVoice::stopAtEnd() {
  calls.push_back("stop");
  stopped = true;
  std::fill(memory.begin(), memory.end(), 0);
}

StreamPlay playThrough(KMusicStream& stream, RecordingStreamVoice& voice, bool loop, int maxRefills) {
  StreamPlay out;
  const std::atomic<uint8_t> running{0};
  // What each refill wrote, in order: the voice plays the halves in the order they were written.
  std::vector<std::vector<uint8_t>> written;
  stream.beginPlay();
  voice.stopped = false;
  for (int half = 1; out.refills < maxRefills && !voice.stopped; half = 1 - half) {
    ++out.refills;
    stream.refillHalf(voice, half, loop, running);
    if (voice.stopped) {
      out.stoppedAt = out.refills;
      break;
    }
    const auto begin = voice.memory.begin() + half * KMusicStream::K_HALF_BYTES;
    written.emplace_back(begin, begin + KMusicStream::K_HALF_BYTES);
  }
  // At the stop, the half written last has not been played: the voice stopped before it.
  size_t played = written.size();
  if (out.stoppedAt > 0 && played > 0) --played;
  for (size_t i = 0; i < played; ++i) out.played.insert(out.played.end(), written[i].begin(), written[i].end());
  return out;
}

}  // namespace soundfix
