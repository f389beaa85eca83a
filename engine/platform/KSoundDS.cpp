// The DirectSound back end of KSound: the shared device, the voices (secondary buffers), playing,
// volume and pan, and the refill thread of a stream, which hands the stream voice to the portable
// refill (KMusicStream::refillHalf) at each notification.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstddef>
#include <cstring>

#include "KLog.h"
#include "KSound.h"

static_assert(sizeof(WAVEFORMATEX) == sizeof(KWaveFormat), "wave format layouts differ");
static_assert(offsetof(WAVEFORMATEX, nAvgBytesPerSec) == offsetof(KWaveFormat, avgBytesPerSec) &&
                  offsetof(WAVEFORMATEX, cbSize) == offsetof(KWaveFormat, cbSize),
              "wave format layouts differ");

namespace {

IDirectSound* soundDevice = nullptr;

// Neither master volume is ever changed by the engine.
const int32_t effectsMasterVolume = 100;
const int32_t musicMasterVolume = 100;

const DWORD kVoiceFlags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                          DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;

}  // namespace

// What the refill thread's entry point and the device calls below may reach of a sound.
struct KSoundBackend {
  static void stopAndRelease(IDirectSoundBuffer*& voice) {
    if (voice == nullptr) return;
    voice->Stop();
    voice->Release();
    voice = nullptr;
    KSound::countVoices(-1);
  }

  static DWORD WINAPI streamThreadEntry(void* sound) {
    static_cast<KSound*>(sound)->streamThreadProc();
    return 0;
  }

  static bool faultInjected(const KSound& s, KSoundDeviceCall call, int index) {
    return s.faultHook != nullptr && s.faultHook(s.faultUser, call, index);
  }

  // Every Lock and Play of a voice goes through these, so that the fault hook sees them all.
  static HRESULT lock(const KSound& s, int index, DWORD offset, DWORD bytes, void** part, DWORD* partBytes,
                      void** wrap, DWORD* wrapBytes, DWORD flags) {
    if (faultInjected(s, KSoundDeviceCall::K_LOCK, index)) return DSERR_BUFFERLOST;
    return s.voices[index]->Lock(offset, bytes, part, partBytes, wrap, wrapBytes, flags);
  }

  static HRESULT play(const KSound& s, int index, DWORD flags) {
    if (faultInjected(s, KSoundDeviceCall::K_PLAY, index)) return DSERR_BUFFERLOST;
    return s.voices[index]->Play(0, 0, flags);
  }

  /** Writes `count` bytes at the start of a whole voice and silence after them. */
  static bool writeWholeVoice(const KSound& s, int index, const uint8_t* bytes, uint32_t count) {
    IDirectSoundBuffer* voice = s.voices[index];
    if (voice == nullptr) return false;
    void* part = nullptr;
    DWORD partBytes = 0;
    if (FAILED(lock(s, index, 0, 0, &part, &partBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) return false;
    // The device may round the buffer: copy no more than it gave, and leave no stale bytes.
    const DWORD copied = count < partBytes ? count : partBytes;
    if (copied > 0) std::memcpy(part, bytes, copied);
    std::memset(static_cast<uint8_t*>(part) + copied, 0, partBytes - copied);
    voice->Unlock(part, partBytes, nullptr, 0);
    return true;
  }

  /** The stream voice as the refill writes it: voice 0, through the fault hook like every lock. */
  class StreamVoice final : public KStreamVoice {
   public:
    explicit StreamVoice(KSound& s) : sound(s) {}
    bool lock(uint32_t offset, uint32_t bytes, Locked* out) override {
      void* part = nullptr;
      DWORD partBytes = 0;
      void* wrap = nullptr;
      DWORD wrapBytes = 0;
      if (FAILED(KSoundBackend::lock(sound, 0, offset, bytes, &part, &partBytes, &wrap, &wrapBytes, 0))) return false;
      *out = Locked{static_cast<uint8_t*>(part), partBytes, static_cast<uint8_t*>(wrap), wrapBytes};
      return true;
    }
    void unlock(const Locked& l) override { sound.voices[0]->Unlock(l.part, l.partBytes, l.wrap, l.wrapBytes); }
    void restore() override { sound.voices[0]->Restore(); }
    void stopAtEnd() override { sound.stopStreamAtEnd(); }

   private:
    KSound& sound;
  };
};

// --- Device --------------------------------------------------------------------------------------

bool KSound::hasDevice() { return soundDevice != nullptr; }

bool KSound::initDevice() {
  soundTables();
  HWND window = GetForegroundWindow();
  if (window == nullptr) window = GetDesktopWindow();

  IDirectSound* device = nullptr;
  HRESULT hr = DirectSoundCreate(nullptr, &device, nullptr);
  if (FAILED(hr) || device == nullptr) {
    logMessage("Sound: DirectSoundCreate FAILED (0x%08lx): no sound", static_cast<unsigned long>(hr));
    return false;
  }
  hr = device->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (FAILED(hr)) {
    // No voice has been made on it yet: drop it, the next sound tries again.
    logMessage("Sound: SetCooperativeLevel FAILED (0x%08lx): no sound", static_cast<unsigned long>(hr));
    device->Release();
    return false;
  }
  device->SetSpeakerConfig(DSSPEAKER_STEREO);
  soundDevice = device;
  return true;
}

void KSound::releaseDevice() {
  if (soundDevice != nullptr) soundDevice->Release();
  soundDevice = nullptr;
}

// --- Voices --------------------------------------------------------------------------------------

bool KSound::createVoice(int index, uint32_t bytes, bool withNotify) {
  if (soundDevice == nullptr || index < 0 || index >= K_MAX_VOICES || format == nullptr) return false;
  DSBUFFERDESC1 desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  desc.dwFlags = kVoiceFlags | (withNotify ? DSBCAPS_CTRLPOSITIONNOTIFY : 0);
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = reinterpret_cast<LPWAVEFORMATEX>(const_cast<KWaveFormat*>(format));

  KSoundBackend::stopAndRelease(voices[index]);
  IDirectSoundBuffer* voice = nullptr;
  const HRESULT hr = soundDevice->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&desc), &voice, nullptr);
  if (FAILED(hr) || voice == nullptr) {
    logMessage("Sound: CreateSoundBuffer of %u bytes FAILED (0x%08lx)", bytes, static_cast<unsigned long>(hr));
    return false;
  }
  voices[index] = voice;
  countVoices(1);
  voice->SetCurrentPosition(1);
  clearVoice(index, bytes);
  return true;
}

bool KSound::zeroVoice(int index) { return KSoundBackend::writeWholeVoice(*this, index, nullptr, 0); }

void KSound::clearVoice(int index, uint32_t) {
  if (zeroVoice(index)) voices[index]->SetCurrentPosition(1);
}

bool KSound::fillVoice(int index) { return KSoundBackend::writeWholeVoice(*this, index, pcm, pcmBytes); }

void KSound::releaseNotify() {
  if (notify != nullptr) notify->Release();
  notify = nullptr;
}

void KSound::releaseVoices() {
  releaseNotify();
  for (IDirectSoundBuffer*& voice : voices) KSoundBackend::stopAndRelease(voice);
}

void KSound::restoreVoices() {
  if (isStream) {
    restoreStreamVoice();
    return;
  }
  for (int i = 0; i < voiceCount; ++i) {
    if (voices[i] == nullptr || FAILED(voices[i]->Restore())) return;
  }
  for (int i = 0; i < voiceCount; ++i) {
    if (!fillVoice(i)) {
      KSoundBackend::stopAndRelease(voices[i]);
      freeVoices();
      return;
    }
  }
}

void KSound::restoreStreamVoice() {
  if (voices[0] == nullptr || FAILED(voices[0]->Restore())) return;
  // While the refill thread runs, the voice's contents are its own: writing them here as well
  // would race with a refill under way. The thread silences the voice at its next turn, and
  // its refills write the halves again. A thread that has started runs until stopThread.
  if (thread != nullptr && WaitForSingleObject(static_cast<HANDLE>(thread), 0) == WAIT_TIMEOUT) {
    streamVoiceRestored = 1;
  } else {
    zeroVoice(0);
  }
}

// --- Samples -------------------------------------------------------------------------------------

void KSound::playSample() {
  if (voices[0] == nullptr) return;
  ++nextVoice;
  if (nextVoice >= voiceCount) nextVoice = 0;
  IDirectSoundBuffer* voice = voices[nextVoice];
  if (voice == nullptr) return;
  voice->SetCurrentPosition(0);
  setVolume(volume);
  if (KSoundBackend::play(*this, nextVoice, playLooping ? DSBPLAY_LOOPING : 0) == DSERR_BUFFERLOST) restoreVoices();
}

void KSound::setVolume(int32_t newVolume) {
  const int32_t v = clampSoundVolume(newVolume);
  volume = v;
  const int index = volumeTableIndex(v, isStream ? musicMasterVolume : effectsMasterVolume);
  for (int i = 0; i < voiceCount && i < K_MAX_VOICES && voices[i] != nullptr; ++i) {
    voices[i]->SetVolume(soundTables().volume[index]);
  }
}

void KSound::setPan(int32_t pan) {
  const int32_t value = soundTables().pan[panTableIndex(pan)];
  for (int i = 0; i < voiceCount && i < K_MAX_VOICES && voices[i] != nullptr; ++i) {
    voices[i]->SetPan(value);
  }
}

bool KSound::isPlaying() {
  if (!streamReady || voices[0] == nullptr || voiceCount < 1) return false;
  for (int i = 0; i < voiceCount && i < K_MAX_VOICES && voices[i] != nullptr; ++i) {
    DWORD status = 0;
    // Only the playing flags count: the location flags tell where a buffer lives, not whether
    // it sounds.
    if (SUCCEEDED(voices[i]->GetStatus(&status)) && (status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING))) {
      return true;
    }
  }
  return false;
}

// --- Stream --------------------------------------------------------------------------------------

void KSound::playStream(bool loop) {
  stopThread();
  if (voices[0] == nullptr || !isStream || !stream.isOpen()) return;
  // The refill thread reads these from its first refill on: set them before it starts.
  stream.beginPlay();
  voices[0]->Stop();
  voices[0]->SetCurrentPosition(0);
  playLooping = loop ? 1 : 0;
  stopRequest = 0;
  streamVoiceRestored = 0;

  Sleep(0);
  startThread();
  Sleep(0);
  setVolume(volume);
  if (KSoundBackend::play(*this, 0, DSBPLAY_LOOPING) == DSERR_BUFFERLOST) restoreVoices();
  setVolume(volume);
}

bool KSound::startThread() {
  streamReady = 0;
  if (voices[0] == nullptr) return false;
  voices[0]->Stop();
  DWORD id = 0;
  HANDLE handle = CreateThread(nullptr, 0, KSoundBackend::streamThreadEntry, this, 0, &id);
  if (handle == nullptr) {
    logMessage("Sound: CreateThread FAILED (%lu)", static_cast<unsigned long>(GetLastError()));
    return false;
  }
  thread = handle;
  threadId = id;
  countThreads(1);
  // The thread reports ready on every path; stop waiting too if it has ended all the same.
  while (!streamReady && WaitForSingleObject(handle, 0) != WAIT_OBJECT_0) Sleep(0);
  if (notifySetupFailed.exchange(0) != 0) {
    logMessage("Sound: stream notification set-up FAILED: the voice plays without refills");
  }
  SetThreadPriority(handle, THREAD_PRIORITY_ABOVE_NORMAL);
  return true;
}

void KSound::streamThreadProc() {
  int32_t lastMaster = -1;
  IDirectSoundNotify* n = nullptr;
  bool ready = SUCCEEDED(voices[0]->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&n))) &&
               n != nullptr;
  notify = n;
  if (ready) {
    // Unnamed: every stream has events of its own.
    events[0] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    events[1] = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ready = events[0] != nullptr && events[1] != nullptr;
  }
  if (ready) {
    DSBPOSITIONNOTIFY positions[2] = {{0, static_cast<HANDLE>(events[0])},
                                      {K_STREAM_HALF_BYTES, static_cast<HANDLE>(events[1])}};
    ready = !KSoundBackend::faultInjected(*this, KSoundDeviceCall::K_NOTIFY, 0) &&
            SUCCEEDED(n->SetNotificationPositions(2, positions));
  }
  if (!ready) {
    // The starter, on the main thread, reports it once this thread is ready.
    notifySetupFailed = 1;
    streamReady = 1;
    return;
  }
  streamReady = 1;

  for (;;) {
    // The main thread restored the voice's memory and left its contents to this thread.
    if (streamVoiceRestored.exchange(0) != 0) zeroVoice(0);
    if (musicMasterVolume != lastMaster) {
      setVolume(volume);
      lastMaster = musicMasterVolume;
    }
    // Event A: the play position wrapped to the start, half 1 has been played.
    if (WaitForSingleObject(static_cast<HANDLE>(events[0]), 50) == WAIT_OBJECT_0) {
      fillHalfFromOgg(1);
      Sleep(0);
    }
    // Event B: the play position crossed the middle, half 0 has been played.
    if (WaitForSingleObject(static_cast<HANDLE>(events[1]), 50) == WAIT_OBJECT_0) {
      fillHalfFromOgg(0);
      Sleep(0);
    }
    if (voices[0] == nullptr || stopRequest == 1) return;
    Sleep(0);
  }
}

void KSound::fillHalfFromOgg(int half) {
  if (voices[0] == nullptr) return;
  KSoundBackend::StreamVoice voice(*this);
  stream.refillHalf(voice, half, playLooping != 0, stopRequest);
}

void KSound::stopStreamAtEnd() {
  IDirectSoundBuffer* voice = voices[0];
  if (voice == nullptr) return;
  voice->Stop();
  clearVoice(0, K_STREAM_VOICE_BYTES);
  voice->SetCurrentPosition(1);
}

void KSound::stopThread() {
  streamReady = 0;
  stopRequest = 1;
  if (voices[0] != nullptr) {
    voices[0]->Stop();
    voices[0]->SetCurrentPosition(1);
  }
  if (thread != nullptr) {
    // The thread sees the request after at most two 50 ms waits and the refill under way.
    WaitForSingleObject(static_cast<HANDLE>(thread), INFINITE);
    releaseNotify();
    for (void*& event : events) {
      if (event != nullptr) CloseHandle(static_cast<HANDLE>(event));
      event = nullptr;
    }
    CloseHandle(static_cast<HANDLE>(thread));
    countThreads(-1);
    thread = nullptr;
    threadId = 0;
    // A restore the thread had no turn left to finish: the voice is this thread's again.
    if (streamVoiceRestored.exchange(0) != 0) zeroVoice(0);
  }
  Sleep(0);
}
