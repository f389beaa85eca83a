// One sound of the engine: a sample (a WAV or Ogg Vorbis file decoded whole into 1 to 9 voices,
// started from its beginning on the next voice in turn at every play) or a music stream (an Ogg
// Vorbis file held in memory and decoded into one looping voice of two halves by a refill
// thread). All sounds share one sound device: the first sound sets it up, the last one releases
// it. Without a device every load fails and the sound stays silent; the program goes on.
//
// The Windows build plays through DirectSound; the native build has no device.
// Main thread only, except the refill thread of each playing stream.
#pragma once

#include <atomic>
#include <cstdint>

#include "KSoundFormat.h"
#include "KSoundStream.h"

struct IDirectSoundBuffer;
struct IDirectSoundNotify;

/** Calls of the sound device that the fault hook of a sound can make fail. */
enum class KSoundDeviceCall { K_PLAY, K_LOCK, K_NOTIFY };

/**
 * Test seam: asked before each Play and Lock of a voice (`voice` its index) and before a stream's
 * notification set-up (`voice` 0), on the thread that makes the call. True makes the call fail
 * as the device would: Play and Lock report the voice's memory lost, the notification set-up is
 * refused. A device that never loses memory can then show how the sound recovers.
 */
using KSoundFaultHook = bool (*)(void* user, KSoundDeviceCall call, int voice);

class KSound {
 public:
  static constexpr int K_MAX_VOICES = 9;
  /** The stream voice: a ring of two halves. */
  static constexpr uint32_t K_STREAM_HALF_BYTES = KMusicStream::K_HALF_BYTES;
  static constexpr uint32_t K_STREAM_VOICE_BYTES = 2 * K_STREAM_HALF_BYTES;

  KSound();
  ~KSound();
  KSound(const KSound&) = delete;
  KSound& operator=(const KSound&) = delete;

  /**
   * Loads a WAV file, or an Ogg Vorbis file when the name contains ".ogg", as a sample with
   * `voices` voices (limited to 1 ... 9). `volume` is kept as given and limited when played.
   */
  bool loadSample(const char* fileName, int32_t volume, bool loop, int16_t voices);
  /** Starts the sample from its beginning on the next voice. */
  void playSample();
  /** Limits the volume to 0 ... 100, stores it and applies it to every voice. */
  void setVolume(int32_t volume);
  /** Pan -100 (left) ... 100 (right) for every voice; outside that range: full right. */
  void setPan(int32_t pan);
  /** A voice is playing. */
  bool isPlaying();

  /** Loads an Ogg Vorbis file as a stream: stopped, rewound and ready to play. */
  bool loadStream(const char* fileName);
  /** Plays the stream from its start; with `loop` it starts again at its end. */
  void playStream(bool loop);

  /** Installs the fault hook (nullptr: none). Set it while no stream plays. */
  void setFaultHook(KSoundFaultHook hook, void* user);

  int32_t getVolume() const { return volume.load(); }
  int16_t getVoiceCount() const { return voiceCount; }

  /** A sound device is set up. */
  static bool hasDevice();
  /** Sounds counted against the device. */
  static int32_t getInstanceCount();

  /** What the sounds of the process hold on the device: a long run must come back to them. */
  struct LiveFigures {
    int32_t sounds;         ///< sounds alive
    int32_t voices;         ///< device buffers held
    int32_t streamThreads;  ///< refill threads started and not yet joined
  };
  static LiveFigures liveFigures();

 private:
  friend struct KSoundTestAccess;
  friend struct KSoundBackend;

  /** The back end made (+1) or gave back (-1) a device buffer, or a refill thread. */
  static void countVoices(int32_t delta);
  static void countThreads(int32_t delta);

  // Device (back end).
  static bool initDevice();
  static void releaseDevice();

  // Voices (back end).
  bool createVoice(int index, uint32_t bytes, bool notify);
  void clearVoice(int index, uint32_t bytes);
  /** Fills a whole voice with silence; false when it cannot be locked. */
  bool zeroVoice(int index);
  /** Copies the sample into a voice, zeroing what the sample does not cover. */
  bool fillVoice(int index);
  void releaseNotify();
  /** Releases the notification interface and stops and releases every voice. */
  void releaseVoices();
  void restoreVoices();
  /** Restores a lost stream voice without writing into what the refill thread writes. */
  void restoreStreamVoice();

  // Loading (portable).
  void freeVoices();
  uint32_t loadFileToMemory(const char* fileName);
  bool loadOggSample(const char* fileName);
  /** Creates and fills every voice of a loaded sample; frees everything on failure. */
  bool createSampleVoices();

  // Stream (back end). The refill's rule is the portable stream's (KMusicStream::refillHalf);
  // the back end hands it the stream voice.
  void stopThread();
  bool startThread();
  void streamThreadProc();
  void fillHalfFromOgg(int half);
  void stopStreamAtEnd();

  int16_t voiceCount = 1;
  std::atomic<int32_t> volume{80};
  std::atomic<int32_t> playLooping{0};
  bool isStream = false;
  int32_t nextVoice = 0;
  const KWaveFormat* format = nullptr;
  const uint8_t* pcm = nullptr;
  uint32_t pcmBytes = 0;
  KWaveFormat streamFormat{};    ///< format of a stream and of an Ogg Vorbis sample
  KWaveFormatStore waveFormat{};  ///< format of a WAV sample, copied from its "fmt " chunk
  /** The stream's decoder over fileData, and its refill state. */
  KMusicStream stream;
  IDirectSoundBuffer* voices[K_MAX_VOICES] = {};
  IDirectSoundNotify* notify = nullptr;
  void* events[2] = {};
  void* thread = nullptr;
  uint32_t threadId = 0;
  std::atomic<uint8_t> stopRequest{0};
  std::atomic<uint8_t> streamReady{0};
  /**
   * Set by the main thread when it restored the stream voice while the refill thread runs: the
   * voice's contents are the thread's to write, so the thread silences it.
   */
  std::atomic<uint8_t> streamVoiceRestored{0};
  /**
   * Set by the refill thread, before it reports ready, when the notification set-up failed. The
   * thread logs nothing (the log is the main thread's): the starter reports it.
   */
  std::atomic<uint8_t> notifySetupFailed{0};
  KSoundFaultHook faultHook = nullptr;
  void* faultUser = nullptr;
  uint32_t memSize = 0;
  uint8_t* fileData = nullptr;
};
