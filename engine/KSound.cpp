// The parts of KSound that need no sound device: instance counting, loading files, parsing and
// decoding them; a stream's decoder and refill rule are KMusicStream's (KSoundStream.*). The
// device, the voices and the refill thread are the back end's (platform/KSoundDS.cpp on Windows,
// KSoundNoDevice.cpp natively).
#include "KSound.h"

#include <cstdlib>
#include <cstring>

#include "KLog.h"
#include "KResource.h"
#include "KSystem.h"

namespace {

int32_t soundInstanceCount = 0;
int32_t liveVoiceCount = 0;
int32_t liveThreadCount = 0;

// Every file is held whole in memory with this many zero bytes behind it.
constexpr uint32_t kFileSlack = 1024;

}  // namespace

KSound::KSound() {
  // Every sound counts, whether or not the device could be set up, so that the count always
  // equals the sounds alive; the device is set up while there is none.
  ++soundInstanceCount;
  if (!hasDevice()) initDevice();
}

KSound::~KSound() {
  --soundInstanceCount;
  stopThread();
  freeVoices();
  if (soundInstanceCount <= 0) {
    soundInstanceCount = 0;
    releaseDevice();
  }
}

int32_t KSound::getInstanceCount() { return soundInstanceCount; }

KSound::LiveFigures KSound::liveFigures() { return {soundInstanceCount, liveVoiceCount, liveThreadCount}; }

void KSound::countVoices(int32_t delta) { liveVoiceCount += delta; }
void KSound::countThreads(int32_t delta) { liveThreadCount += delta; }

void KSound::setFaultHook(KSoundFaultHook hook, void* user) {
  faultHook = hook;
  faultUser = user;
}

void KSound::freeVoices() {
  releaseVoices();
  stream.close();
  std::free(fileData);
  fileData = nullptr;
  pcm = nullptr;
  pcmBytes = 0;
  format = nullptr;
  memSize = 0;
}

uint32_t KSound::loadFileToMemory(const char* fileName) {
  std::free(fileData);
  fileData = nullptr;
  memSize = 0;
  if (fileName == nullptr) return 0;

  ResourceFile file;
  if (file.open(fileName, K_RESOURCE_MODE_READ) != K_RESOURCE_OK) return 0;
  int size = 0;
  if (file.seek(2, 0) != K_RESOURCE_OK || file.tell(&size) != K_RESOURCE_OK || size <= 0 ||
      static_cast<uint32_t>(size) > 0x7FFFFFFFu - kFileSlack || file.seek(0, 0) != K_RESOURCE_OK) {
    return 0;
  }
  uint8_t* data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size) + kFileSlack, 1));
  if (data == nullptr) {
    logMessage("Sound: %s does not fit in memory: FAILED", fileName);
    return 0;
  }
  if (file.read(data, size) != K_RESOURCE_OK) {
    std::free(data);
    return 0;
  }
  fileData = data;
  memSize = static_cast<uint32_t>(size);
  return memSize;
}

bool KSound::loadSample(const char* fileName, int32_t sampleVolume, bool loop, int16_t voicesWanted) {
  isStream = false;
  nextVoice = 0;
  stopThread();
  freeVoices();
  playLooping = loop ? 1 : 0;
  volume = sampleVolume;
  voiceCount = voicesWanted < 1 ? 1 : voicesWanted > K_MAX_VOICES ? K_MAX_VOICES : voicesWanted;
  streamReady = 1;

  if (fileName != nullptr && std::strstr(fileName, ".ogg") != nullptr) return loadOggSample(fileName);

  if (loadFileToMemory(fileName) == 0) return false;
  KWaveChunks chunks;
  if (!parseWave(fileData, memSize, &chunks)) {
    freeVoices();
    return false;
  }
  waveFormat = chunks.format;
  format = &waveFormat.format;
  pcm = fileData + chunks.pcmOffset;
  pcmBytes = chunks.pcmBytes;
  return createSampleVoices();
}

bool KSound::loadOggSample(const char* fileName) {
  freeVoices();
  if (loadFileToMemory(fileName) == 0) return false;
  KDecodedPcm decoded;
  const bool ok = decodeOggToPcm(fileData, memSize, &decoded);
  std::free(fileData);
  fileData = nullptr;
  memSize = 0;
  if (!ok) return false;
  // The decoded samples take the place of the file.
  fileData = decoded.bytes;
  memSize = decoded.size;
  pcm = fileData;
  pcmBytes = decoded.size;
  streamFormat = decoded.format;
  format = &streamFormat;
  return createSampleVoices();
}

bool KSound::createSampleVoices() {
  for (int i = 0; i < voiceCount; ++i) {
    if (!createVoice(i, pcmBytes, false) || !fillVoice(i)) {
      freeVoices();
      return false;
    }
  }
  setPan(0);
  return true;
}

bool KSound::loadStream(const char* fileName) {
  isStream = true;
  stopThread();
  freeVoices();
  if (loadFileToMemory(fileName) == 0) return false;

  if (!stream.open(fileData, memSize)) {
    showMessageBox("error", "error could not detect ogg file");
    return false;
  }
  streamFormat = stream.format();
  format = &streamFormat;

  if (!createVoice(0, K_STREAM_VOICE_BYTES, true)) return false;
  stream.beginPlay();
  setPan(0);
  return true;
}
