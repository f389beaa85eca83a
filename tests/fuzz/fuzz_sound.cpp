// A sound file read as the game reads its sounds: a WAV sample (from its file), an Ogg Vorbis
// sample (the whole-stream decoder, on the bytes) or an Ogg Vorbis stream, chosen by
// FUZZ_SOUND_KIND (0, 1, 2). Natively there is no sound device, so the voices are never made;
// everything before them runs, and a stream is then played through the refill the music runs, on
// a voice that records what it is given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "KSound.h"
#include "KSoundFormat.h"
#include "KSoundStream.h"
#include "KSystem.h"

#ifndef FUZZ_SOUND_KIND
#error "FUZZ_SOUND_KIND: 0 WAV sample, 1 Ogg sample, 2 Ogg stream"
#endif

#if FUZZ_SOUND_KIND == 2
#include "stream_voice_recorder.h"

namespace {

constexpr uint32_t kHalf = KMusicStream::K_HALF_BYTES;
// Enough halves for the end, a decoding error and a chained part to come within an input of a few
// kilobytes, few enough that an input of many short packets stays quick.
constexpr int kOnceRefills = 16;
constexpr int kLoopRefills = 6;

/**
 * The stream decoded straight, in the steps the refill takes (the rest of each half), up to
 * `cap` bytes or the first result of 0 or below (`last`).
 */
std::vector<uint8_t> decodeStraight(const uint8_t* data, size_t size, size_t cap, long* last) {
  KMusicStream plain;
  if (!plain.open(data, static_cast<uint32_t>(size))) std::abort();  // it opened for the play
  plain.beginPlay();
  std::vector<uint8_t> out(cap);
  size_t got = 0;
  *last = 1;
  while (got < cap) {
    *last = plain.decode(out.data() + got, kHalf - static_cast<uint32_t>(got % kHalf));
    if (*last <= 0) break;
    got += static_cast<size_t>(*last);
  }
  out.resize(got);
  return out;
}

/**
 * Plays the stream once and looped. Played once, the voice must sound what the straight decode
 * gives, every sample once and in order, then silence: at a decoding error the whole half it came
 * in is silent and the play ends after it; otherwise the end's half is filled with silence.
 */
void playMusic(const uint8_t* data, size_t size) {
  KMusicStream stream;
  if (!stream.open(data, static_cast<uint32_t>(size))) return;
  soundfix::RecordingStreamVoice voice;
  const soundfix::StreamPlay once = soundfix::playThrough(stream, voice, false, kOnceRefills);

  const size_t cap = size_t{kOnceRefills} * kHalf;
  long last = 0;
  std::vector<uint8_t> expected = decodeStraight(data, size, cap, &last);
  if (last < 0) {
    const size_t kept = expected.size() / kHalf * kHalf;
    expected.resize(kept);
    expected.resize(kept + kHalf, 0);
  } else {
    expected.resize((expected.size() + kHalf - 1) / kHalf * kHalf, 0);
  }
  if (once.stoppedAt > 0) {
    if (last > 0 || once.played.size() != expected.size()) std::abort();  // stopped at the wrong half
  }
  expected.resize(std::max(expected.size(), once.played.size()), 0);
  if (!std::equal(once.played.begin(), once.played.end(), expected.begin())) std::abort();

  const soundfix::StreamPlay looped = soundfix::playThrough(stream, voice, true, kLoopRefills);
  if (looped.stoppedAt != 0) std::abort();  // a looping stream never stops by itself
}

}  // namespace
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if FUZZ_SOUND_KIND == 0
  // The chunk walk on its own, where the sanitizer sees every byte it touches, then the load.
  KWaveChunks chunks;
  if (parseWave(data, size, &chunks)) {
    if (chunks.pcmOffset > size || chunks.pcmBytes > size - chunks.pcmOffset) std::abort();
    if (chunks.format.format.cbSize > sizeof chunks.format.extra) std::abort();
  }
  const std::string path = fuzz::InputFile("input.wav", data, size);
  KSound sound;
  sound.loadSample(path.c_str(), 100, false, 2);
#elif FUZZ_SOUND_KIND == 1
  KDecodedPcm pcm;
  if (decodeOggToPcm(data, size, &pcm)) {
    if (pcm.bytes == nullptr || pcm.size == 0 || pcm.size > K_SOUND_MAX_PCM_BYTES) std::abort();
    volatile uint8_t last = pcm.bytes[pcm.size - 1];
    (void)last;
    std::free(pcm.bytes);
  }
#else
  // The music's load: a stream that does not open says so in a box; the run has no one to press
  // its OK.
  setMessageBoxHook([](void*, const char*, const char*) { return 1; }, nullptr);
  const std::string path = fuzz::InputFile("input.ogg", data, size);
  {
    KSound sound;
    sound.loadStream(path.c_str());
  }
  playMusic(data, size);
#endif
  return 0;
}
