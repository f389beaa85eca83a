// A sound file read as the game reads its sounds: a WAV sample (from its file), an Ogg Vorbis
// sample (the whole-stream decoder, on the bytes) or an Ogg Vorbis stream (from its file), chosen by FUZZ_SOUND_KIND (0, 1, 2). Natively there is no
// sound device, so the voices are never made; everything before them runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "KSound.h"
#include "KSoundFormat.h"
#include "KSystem.h"

#ifndef FUZZ_SOUND_KIND
#error "FUZZ_SOUND_KIND: 0 WAV sample, 1 Ogg sample, 2 Ogg stream"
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
  // A stream that does not open says so in a box; the run has no one to press its OK.
  setMessageBoxHook([](void*, const char*, const char*) { return 1; }, nullptr);
  const std::string path = fuzz::InputFile("input.ogg", data, size);
  KSound sound;
  sound.loadStream(path.c_str());
#endif
  return 0;
}
