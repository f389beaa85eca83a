// What the sounds really play, under Wine through DirectSound into a private PulseAudio null
// sink (44100 Hz, stereo, 16-bit) whose monitor tools/wine/sound-env.sh records into the raw
// file named by KELVARN_SOUND_CAPTURE. The fixtures are 44100 Hz stereo, so nothing is
// resampled and the recording must hold the very samples played (within a rounding step).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "KLog.h"
#include "KSound.h"
#include "KSoundFormat.h"
#include "KSystem.h"
#include "sound_fixtures.h"

struct KSoundTestAccess {
  static int nextVoice(const KSound& s) { return s.nextVoice; }
  static bool hasThread(const KSound& s) { return s.thread != nullptr; }
  static bool silenceVoice(KSound& s, int voice) { return s.zeroVoice(voice); }
  /** The refill thread of the sound runs (it has not ended by itself). */
  static bool threadRuns(const KSound& s) {
    return s.thread != nullptr && WaitForSingleObject(static_cast<HANDLE>(s.thread), 0) == WAIT_TIMEOUT;
  }
  /** The refill thread has ended by itself within `ms`. */
  static bool threadEndsWithin(const KSound& s, int ms) {
    return s.thread != nullptr && WaitForSingleObject(static_cast<HANDLE>(s.thread), ms) == WAIT_OBJECT_0;
  }
};

namespace {

constexpr int kRate = 44100;
constexpr size_t kFrameBytes = 4;  // stereo, 16-bit
constexpr int kTolerance = 2;      // the mixer's float round trip
constexpr size_t kHalfFrames = KSound::K_STREAM_HALF_BYTES / kFrameBytes;

using Samples = std::vector<int16_t>;

size_t framesForMs(int ms) { return static_cast<size_t>(kRate) * ms / 1000; }

/** The recording, read while it grows. */
class Capture {
 public:
  Capture() {
    const char* p = std::getenv("KELVARN_SOUND_CAPTURE");
    if (p != nullptr) path_ = p;
  }
  bool available() const { return !path_.empty(); }

  size_t frames() const {
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &a)) return 0;
    const uint64_t bytes = (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
    return static_cast<size_t>(bytes / kFrameBytes);
  }

  /**
   * Where to start reading for a sound about to be played. The sink mixes a new stream into
   * audio it has already rendered ahead, so its start can land in the recording a little
   * before the frames counted now: begin well before (the tests leave silence between sounds).
   */
  size_t mark() const {
    const size_t now = frames();
    const size_t back = framesForMs(400);
    return now > back ? now - back : 0;
  }

  /** Waits until the recording holds `until` frames; false after `timeoutMs`. */
  bool waitFor(size_t until, int timeoutMs) const {
    const DWORD start = GetTickCount();
    while (frames() < until) {
      if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
      Sleep(20);
    }
    return true;
  }

  /**
   * Waits until the last `ms` of the recording are silent; false after `timeoutMs`. A sound that
   * has ended for DirectSound can still be on its way through the sink into the recording (more
   * so on a busy machine), so a fixed wait after it cannot tell that it is all recorded.
   */
  bool waitForSilence(int ms, int timeoutMs) const {
    const DWORD start = GetTickCount();
    const size_t span = framesForMs(ms);
    for (;;) {
      const size_t now = frames();
      if (now >= span) {
        const Samples tail = read(now - span, now);
        if (tail.size() == span * 2 && std::all_of(tail.begin(), tail.end(), [](int16_t v) { return v == 0; })) {
          return true;
        }
      }
      if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
      Sleep(20);
    }
  }

  /** Interleaved samples of frames [from, to). */
  Samples read(size_t from, size_t to) const {
    Samples out;
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (f == nullptr || to <= from) {
      if (f) std::fclose(f);
      return out;
    }
    out.resize((to - from) * 2);
    _fseeki64(f, static_cast<int64_t>(from * kFrameBytes), SEEK_SET);
    const size_t got = std::fread(out.data(), kFrameBytes, to - from, f);
    out.resize(got * 2);
    std::fclose(f);
    return out;
  }

 private:
  std::string path_;
};

/**
 * With KELVARN_SOUND_DUMP naming a folder, a failed test leaves its recording there as raw
 * 44100 Hz stereo s16le, for a look with any audio tool.
 */
void dumpIfFailed(const char* name, const Samples& recorded) {
  const char* folder = std::getenv("KELVARN_SOUND_DUMP");
  if (folder == nullptr || !testing::Test::HasFailure()) return;
  const std::string path = std::string(folder) + "\\" + name + ".raw";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(recorded.data(), sizeof(int16_t), recorded.size(), f);
    std::fclose(f);
  }
}

size_t firstSoundingFrame(const Samples& s, size_t fromFrame = 0) {
  for (size_t f = fromFrame; f < s.size() / 2; ++f) {
    if (s[2 * f] != 0 || s[2 * f + 1] != 0) return f;
  }
  return SIZE_MAX;
}

constexpr int kBoth = 3;  // channel mask: 1 left, 2 right

/**
 * Largest difference between the frames of `expected` from `from` on and the recording from
 * `at` on, over the channels of `channels`; huge when the recording is too short.
 */
int maxDifference(const Samples& recorded, size_t at, const Samples& expected, size_t from = 0,
                  int channels = kBoth) {
  int worst = 0;
  const size_t frames = expected.size() / 2;
  if (from > frames || (at + frames - from) * 2 > recorded.size()) return 1 << 20;
  for (size_t f = from; f < frames; ++f) {
    for (int c = 0; c < 2; ++c) {
      if (!(channels & (1 << c))) continue;
      worst = std::max(worst, std::abs(recorded[2 * (at + f - from) + c] - expected[2 * f + c]));
    }
  }
  return worst;
}

/**
 * The frame of `expected` that the recording's first sounding frame `at` shows, searched from
 * the first sounding frame of `expected` over `maxSkip` more; SIZE_MAX when none matches.
 * A voice started while the device's stream is new can lose its first milliseconds in the
 * recording (the sink re-renders audio it had already handed to its monitor), so samples are
 * matched from where the recording picks them up; streams begin with a silent half.
 */
size_t matchingFrame(const Samples& recorded, size_t at, const Samples& expected, size_t maxSkip,
                     int channels = kBoth) {
  size_t lead = 0;
  while (lead < expected.size() / 2) {
    const int16_t l = expected[2 * lead], r = expected[2 * lead + 1];
    if (((channels & 1) && l != 0) || ((channels & 2) && r != 0)) break;
    ++lead;
  }
  for (size_t k = lead; k <= lead + maxSkip && k < expected.size() / 2; ++k) {
    Samples head(expected.begin() + 2 * k, expected.begin() + 2 * std::min(expected.size() / 2, k + 64));
    if (maxDifference(recorded, at, head, 0, channels) <= kTolerance) return k;
  }
  return SIZE_MAX;
}

/** How the recording follows `expected`. */
struct Follow {
  size_t unmatchedBlocks = 0;  ///< 64-frame blocks found nowhere near their place
  size_t gaps = 0;             ///< stretches of silence the output path put in (underruns)
  long drift = 0;              ///< frames the recording ended up ahead (+) or behind (-)
  size_t end = 0;              ///< recording frame after the last one of `expected`
};

/**
 * Follows `expected` from frame `from` through the recording from `at` on, in blocks of 64
 * frames, each looked for near where the block before it was found (at most 64 frames off its
 * place). The output path under Wine now and then drops a handful of frames (seen: 7 and 20
 * within a few seconds); a voice or a refill that loses or repeats data (a decoded packet is 128
 * to 1024 frames, a half 16384) leaves every block after it unmatched instead.
 */
Follow followExpected(const Samples& recorded, size_t at, const Samples& expected, size_t from = 0,
                      int channels = kBoth) {
  constexpr size_t kBlock = 64;
  constexpr long kMaxDrift = 64;
  Follow out;
  long gapDrift = 0;
  const size_t frames = expected.size() / 2;
  for (size_t f = from; f < frames; f += kBlock) {
    const Samples block(expected.begin() + 2 * f, expected.begin() + 2 * std::min(frames, f + kBlock));
    bool found = false;
    // Nearest to the drift so far first: after a slip the blocks settle at the new drift. Slips
    // add up to at most kMaxDrift around the drift that the gaps so far explain.
    for (long d = 0; d <= 2 * kMaxDrift && !found; ++d) {
      for (long o : {out.drift + d, out.drift - d}) {
        const long position = static_cast<long>(at + (f - from)) + o;
        if (o < gapDrift - kMaxDrift || o > gapDrift + kMaxDrift || position < 0) continue;
        if (maxDifference(recorded, static_cast<size_t>(position), block, 0, channels) <= kTolerance) {
          out.drift = o;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      // An underrun of the output path inserts silence and then goes on with the data: step
      // over recorded silence (never over sound) up to 100 ms and look there again.
      const long here = static_cast<long>(at + (f - from)) + out.drift;
      const size_t blockLead = firstSoundingFrame(block);
      const size_t next = here >= 0 ? firstSoundingFrame(recorded, static_cast<size_t>(here)) : SIZE_MAX;
      if (blockLead != SIZE_MAX && next != SIZE_MAX && next > static_cast<size_t>(here) + blockLead &&
          next - static_cast<size_t>(here) <= framesForMs(100)) {
        const long jumped = out.drift + static_cast<long>(next - static_cast<size_t>(here) - blockLead);
        for (long d = 0; d <= kMaxDrift && !found; ++d) {
          for (long o : {jumped + d, jumped - d}) {
            const long position = static_cast<long>(at + (f - from)) + o;
            if (position < 0 || o < out.drift) continue;
            if (maxDifference(recorded, static_cast<size_t>(position), block, 0, channels) <= kTolerance) {
              gapDrift += o - out.drift;
              out.drift = o;
              found = true;
              ++out.gaps;
              break;
            }
          }
        }
      }
    }
    if (!found) ++out.unmatchedBlocks;
  }
  out.end = static_cast<size_t>(static_cast<long>(at + (frames - from)) + out.drift);
  return out;
}

/** Each slip of the output path spoils a block or two; losing or repeating data spoils many. */
constexpr size_t kAllowedUnmatched = 8;
constexpr size_t kAllowedGaps = 3;

int peak(const Samples& s, size_t fromFrame, size_t toFrame, int channel) {
  int p = 0;
  for (size_t f = fromFrame; f < toFrame && 2 * f + 1 < s.size(); ++f) p = std::max(p, std::abs(int(s[2 * f + channel])));
  return p;
}

/** The recording holds `expected` once (allowing a start lost as matchingFrame says), then silence. */
void expectPlayedOnce(const Samples& recorded, const Samples& expected, int channels = kBoth) {
  const size_t first = firstSoundingFrame(recorded);
  ASSERT_NE(first, SIZE_MAX) << "nothing was played";
  // A slip of the output path within the first frames: pick the samples up a block later.
  size_t at = first, from = SIZE_MAX;
  for (int tries = 0; tries < 4 && from == SIZE_MAX; ++tries, at += 64) {
    from = matchingFrame(recorded, at, expected, framesForMs(50) + (at - first), channels);
  }
  at -= 64;
  ASSERT_NE(from, SIZE_MAX) << "the recording does not show the samples played";
  const Follow f = followExpected(recorded, at, expected, from, channels);
  EXPECT_LE(f.unmatchedBlocks, kAllowedUnmatched) << "from frame " << from << ", drift " << f.drift;
  EXPECT_LE(f.gaps, kAllowedGaps);
  EXPECT_EQ(firstSoundingFrame(recorded, f.end + 16), SIZE_MAX) << "played more than once";
}

/**
 * Where the recording shows the stream from its first frame, looking from `fromFrame` on. A
 * stream starts after a silent half, so nothing of its start may be missing.
 */
size_t streamStart(const Samples& recorded, const Samples& expected, size_t fromFrame) {
  const size_t lead = firstSoundingFrame(expected);
  const size_t first = firstSoundingFrame(recorded, fromFrame);
  if (first == SIZE_MAX || lead == SIZE_MAX || first < lead) return SIZE_MAX;
  return first - lead;
}

/** The first 64 frames of the stream at `at`. */
bool streamHeadAt(const Samples& recorded, size_t at, const Samples& expected) {
  const Samples head(expected.begin(), expected.begin() + std::min<size_t>(expected.size(), 128));
  return maxDifference(recorded, at, head) <= kTolerance;
}

/** The recording holds the whole stream once, from its first frame, then silence. */
void expectStreamOnce(const Samples& recorded, const Samples& expected) {
  const size_t at = streamStart(recorded, expected, 0);
  ASSERT_NE(at, SIZE_MAX) << "the stream played nothing";
  EXPECT_TRUE(streamHeadAt(recorded, at, expected)) << "the stream starts with its first frame";
  const Follow f = followExpected(recorded, at, expected);
  EXPECT_LE(f.unmatchedBlocks, kAllowedUnmatched) << "every sample of the stream, in order; drift " << f.drift;
  EXPECT_LE(f.gaps, kAllowedGaps);
  EXPECT_EQ(firstSoundingFrame(recorded, f.end + 16), SIZE_MAX) << "then silence";
}

Samples decodeFile(const soundfix::Bytes& ogg) {
  KDecodedPcm pcm;
  Samples out;
  if (!decodeOggToPcm(ogg.data(), ogg.size(), &pcm)) {
    ADD_FAILURE() << "fixture does not decode";
    return out;
  }
  out.assign(reinterpret_cast<int16_t*>(pcm.bytes), reinterpret_cast<int16_t*>(pcm.bytes) + pcm.size / 2);
  std::free(pcm.bytes);
  return out;
}

bool waitUntilQuiet(KSound& s, int timeoutMs) {
  const DWORD start = GetTickCount();
  while (s.isPlaying()) {
    if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
    Sleep(10);
  }
  return true;
}

class SoundCapture : public testing::Test {
 protected:
  void SetUp() override {
    if (!capture.available()) GTEST_SKIP() << "KELVARN_SOUND_CAPTURE is not set (run through sound-env.sh capture)";
    tone = soundfix::toneSignal(static_cast<int>(framesForMs(300)), 2, kRate);
    wavPath = soundfix::writeTempFile("capture-tone.wav", soundfix::pcmWav(tone, 2, kRate));
    // Leave the recording a quiet stretch longer than Capture::mark looks back, so that what the
    // test before played cannot be taken for this test's sound.
    ASSERT_TRUE(capture.waitFor(capture.frames() + framesForMs(500), 5000)) << "the recording does not grow";
    ASSERT_TRUE(capture.waitForSilence(kQuietMs, 15000)) << "the recording does not fall silent";
  }

  /** Silence before each sound: longer than Capture::mark looks back. */
  static constexpr int kQuietMs = 600;

  /**
   * Plays through `start`, then records until `sound` is quiet plus `tailMs`; returns the
   * recording from the moment before the start.
   */
  template <typename Start>
  Samples record(KSound& sound, Start start, int playMs, int tailMs) {
    // The sound played before (another case of the same test) must not reach into this recording.
    EXPECT_TRUE(capture.waitForSilence(kQuietMs, 15000)) << "the recording does not fall silent before the sound";
    const size_t mark = capture.mark();
    start();
    EXPECT_TRUE(waitUntilQuiet(sound, playMs + 5000)) << "the sound never ended";
    const size_t until = capture.frames() + framesForMs(tailMs);
    EXPECT_TRUE(capture.waitFor(until, tailMs + 5000)) << "the recording stopped growing";
    return capture.read(mark, until);
  }

  Capture capture;
  Samples tone;
  std::string wavPath;
};

TEST_F(SoundCapture, DeviceLivesFromTheFirstSoundToTheLast) {
  {
    KSound a;
    ASSERT_TRUE(KSound::hasDevice()) << "DirectSound found no device on the capture sink";
    KSound b;
    EXPECT_EQ(KSound::getInstanceCount(), 2);
  }
  EXPECT_EQ(KSound::getInstanceCount(), 0);
  EXPECT_FALSE(KSound::hasDevice()) << "the last sound releases the device";
  KSound c;
  EXPECT_TRUE(KSound::hasDevice()) << "the next sound sets it up again";
  EXPECT_TRUE(c.loadSample(wavPath.c_str(), 80, false, 1));
}

TEST_F(SoundCapture, WavSamplePlaysOnceExactly) {
  KSound sound;
  ASSERT_TRUE(sound.loadSample(wavPath.c_str(), 100, false, 1));
  EXPECT_FALSE(sound.isPlaying());
  const Samples rec = record(sound, [&] {
    sound.playSample();
    EXPECT_TRUE(sound.isPlaying());
  }, 300, 450);
  expectPlayedOnce(rec, tone);
}

TEST_F(SoundCapture, OggSamplePlaysItsDecodedSamples) {
  const soundfix::Bytes ogg = soundfix::encodeOgg(tone, 2, kRate);
  const std::string path = soundfix::writeTempFile("capture-tone.ogg", ogg);
  const Samples expected = decodeFile(ogg);
  ASSERT_FALSE(expected.empty());
  KSound sound;
  ASSERT_TRUE(sound.loadSample(path.c_str(), 100, false, 2));
  const Samples rec = record(sound, [&] { sound.playSample(); }, 300, 450);
  expectPlayedOnce(rec, expected);
}

TEST_F(SoundCapture, VolumeZeroIsSilentAndVolumeFiftyScales) {
  KSound sound;
  ASSERT_TRUE(sound.loadSample(wavPath.c_str(), 0, false, 1));
  Samples rec = record(sound, [&] {
    sound.playSample();
    EXPECT_TRUE(sound.isPlaying()) << "a silent sample still plays";
  }, 300, 450);
  EXPECT_EQ(firstSoundingFrame(rec), SIZE_MAX) << "volume 0 must be silent";

  sound.setVolume(50);
  rec = record(sound, [&] { sound.playSample(); }, 300, 450);
  const size_t at = firstSoundingFrame(rec);
  ASSERT_NE(at, SIZE_MAX);
  const double gain = std::pow(10.0, soundTables().volume[50] / 2000.0);
  const double measured = static_cast<double>(peak(rec, at, at + tone.size() / 2, 0)) / peak(tone, 0, tone.size() / 2, 0);
  EXPECT_NEAR(measured, gain, 0.03) << "volume 50 attenuates by " << soundTables().volume[50] / 100.0 << " dB";
}

TEST_F(SoundCapture, PanSendsTheSampleToOneSide) {
  struct Case { int32_t pan; int silentChannel; };
  const Case cases[] = {{100, 0}, {-150, 0}, {-100, 1}};
  KSound sound;
  ASSERT_TRUE(sound.loadSample(wavPath.c_str(), 100, false, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pan);
    sound.setPan(c.pan);
    const Samples rec = record(sound, [&] { sound.playSample(); }, 300, 450);
    EXPECT_EQ(peak(rec, 0, rec.size() / 2, c.silentChannel), 0) << "the far side must be silent";
    expectPlayedOnce(rec, tone, 1 << (1 - c.silentChannel));  // the near side plays unchanged
  }
}

TEST_F(SoundCapture, VoicesTakeTurnsAndCountsAreLimited) {
  KSound sound;
  ASSERT_TRUE(sound.loadSample(wavPath.c_str(), 0, false, 3));
  std::vector<int> order;
  for (int i = 0; i < 4; ++i) {
    sound.playSample();
    order.push_back(KSoundTestAccess::nextVoice(sound));
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1}));
  ASSERT_TRUE(sound.loadSample(wavPath.c_str(), 0, false, 0));
  EXPECT_EQ(sound.getVoiceCount(), 1);
  ASSERT_TRUE(sound.loadSample(wavPath.c_str(), 0, false, 12));
  EXPECT_EQ(sound.getVoiceCount(), 9);
  sound.setVolume(150);
  EXPECT_EQ(sound.getVolume(), 100);
}

TEST_F(SoundCapture, ShortStreamLoopsHalfByHalfOverThreeWraps) {
  // 0.2 s: one copy per half, the rest of each half silent.
  const Samples signal = soundfix::toneSignal(static_cast<int>(framesForMs(200)), 2, kRate);
  const soundfix::Bytes ogg = soundfix::encodeOgg(signal, 2, kRate);
  const std::string path = soundfix::writeTempFile("capture-loop.ogg", ogg);
  const Samples expected = decodeFile(ogg);
  ASSERT_FALSE(expected.empty());
  ASSERT_LT(expected.size() / 2, kHalfFrames);

  KSound sound;
  ASSERT_TRUE(sound.loadStream(path.c_str()));
  EXPECT_FALSE(sound.isPlaying()) << "loaded, not yet played";
  sound.setVolume(100);
  const size_t mark = capture.mark();
  sound.playStream(false);
  sound.playStream(true);  // the second call ends the first refill thread before its own starts
  EXPECT_TRUE(sound.isPlaying());
  EXPECT_TRUE(KSoundTestAccess::hasThread(sound));

  const size_t halves = 7;  // three wraps of the ring and one half more
  const size_t until = mark + (halves + 2) * kHalfFrames + framesForMs(500);
  ASSERT_TRUE(capture.waitFor(until, 15000));
  EXPECT_TRUE(sound.isPlaying());
  const Samples rec = capture.read(mark, until);

  size_t at = streamStart(rec, expected, 0);
  ASSERT_NE(at, SIZE_MAX) << "the stream played nothing";
  for (size_t h = 0; h < halves; ++h) {
    SCOPED_TRACE("half " + std::to_string(h));
    EXPECT_TRUE(streamHeadAt(rec, at, expected)) << "each half starts with the stream's first frame";
    const Follow f = followExpected(rec, at, expected);
    EXPECT_LE(f.unmatchedBlocks, kAllowedUnmatched) << "and holds the whole stream";
    EXPECT_LE(f.gaps, kAllowedGaps);
    // The rest of the half is silent: the next sound is the next copy, one half on.
    const size_t next = streamStart(rec, expected, f.end + 16);
    ASSERT_NE(next, SIZE_MAX);
    // Never sooner (that would be data repeated or lost); later only by an underrun's silence.
    EXPECT_GE(next - at + 64, kHalfFrames);
    EXPECT_LE(next - at, kHalfFrames + framesForMs(100));
    at = next;
  }
  dumpIfFailed("stream-loop", rec);

  // Loading a sample into the sound ends the refill thread.
  ASSERT_TRUE(sound.loadSample(wavPath.c_str(), 0, false, 1));
  EXPECT_FALSE(KSoundTestAccess::hasThread(sound));
  EXPECT_FALSE(sound.isPlaying());
}

TEST_F(SoundCapture, StreamPlayedOncePlaysAllOfItThenStops) {
  // 1 s: the end lies in the third half.
  const Samples signal = soundfix::toneSignal(static_cast<int>(framesForMs(1000)), 2, kRate);
  const soundfix::Bytes ogg = soundfix::encodeOgg(signal, 2, kRate);
  const std::string path = soundfix::writeTempFile("capture-once.ogg", ogg);
  const Samples expected = decodeFile(ogg);
  ASSERT_FALSE(expected.empty());

  KSound sound;
  ASSERT_TRUE(sound.loadStream(path.c_str()));
  sound.setVolume(100);
  const Samples rec = record(sound, [&] { sound.playStream(false); }, 2500, 450);
  EXPECT_FALSE(sound.isPlaying());
  EXPECT_TRUE(KSoundTestAccess::hasThread(sound)) << "the refill thread idles until stopped";

  expectStreamOnce(rec, expected);
  dumpIfFailed("stream-once", rec);

  // Played again, it starts from the beginning.
  const Samples again = record(sound, [&] { sound.playStream(false); }, 2500, 450);
  expectStreamOnce(again, expected);
  dumpIfFailed("stream-again", again);
}

TEST_F(SoundCapture, StreamThatIsNoOggShowsTheMessageOnce) {
  int boxes = 0;
  setMessageBoxHook([](void* user, const char*, const char*) { return ++*static_cast<int*>(user); }, &boxes);
  const std::string path = soundfix::writeTempFile("capture-bad.ogg", soundfix::pcmWav(tone, 2, kRate));
  KSound sound;
  EXPECT_FALSE(sound.loadStream(path.c_str()));
  setMessageBoxHook(nullptr, nullptr);
  EXPECT_EQ(boxes, 1);
  sound.playStream(true);
  EXPECT_FALSE(sound.isPlaying());
}

// A device that loses a voice's memory, played through the fault hook: what the main thread and
// the refill thread each do to the stream voice, seen from the calls they make.
class DeviceCalls {
 public:
  struct Call {
    KSoundDeviceCall call;
    int voice;
    bool onMain;
  };

  explicit DeviceCalls(KSound& sound) : sound_(sound), main_(GetCurrentThreadId()) {
    sound.setFaultHook(
        [](void* user, KSoundDeviceCall call, int voice) { return static_cast<DeviceCalls*>(user)->seen(call, voice); },
        this);
  }
  ~DeviceCalls() { sound_.setFaultHook(nullptr, nullptr); }

  /** The next `count` calls of this kind made on the main thread (or on the refill thread) fail. */
  void failNext(KSoundDeviceCall call, bool onMain, int count = 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    failCall_ = call;
    failOnMain_ = onMain;
    failCount_ = count;
  }

  std::vector<Call> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  size_t count(KSoundDeviceCall call, bool onMain) const {
    size_t n = 0;
    for (const Call& c : calls()) n += c.call == call && c.onMain == onMain;
    return n;
  }
  /** Waits until the refill thread has made `n` locks in all; false after `timeoutMs`. */
  bool waitForThreadLocks(size_t n, int timeoutMs) const {
    const DWORD start = GetTickCount();
    while (count(KSoundDeviceCall::K_LOCK, false) < n) {
      if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
      Sleep(10);
    }
    return true;
  }

 private:
  bool seen(KSoundDeviceCall call, int voice) {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool onMain = GetCurrentThreadId() == main_;
    calls_.push_back({call, voice, onMain});
    if (failCount_ > 0 && call == failCall_ && onMain == failOnMain_) {
      --failCount_;
      return true;
    }
    return false;
  }

  KSound& sound_;
  const DWORD main_;
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  KSoundDeviceCall failCall_ = KSoundDeviceCall::K_PLAY;
  bool failOnMain_ = true;
  int failCount_ = 0;
};

/** A stream of a tone of `ms` milliseconds, loaded and silenced. */
void loadQuietStream(KSound& sound, const char* name, int ms) {
  const Samples signal = soundfix::toneSignal(static_cast<int>(framesForMs(ms)), 2, kRate);
  const std::string path = soundfix::writeTempFile(name, soundfix::encodeOgg(signal, 2, kRate));
  ASSERT_TRUE(sound.loadStream(path.c_str()));
  sound.setVolume(0);
}

TEST_F(SoundCapture, LostStreamVoiceIsRestoredWithoutRacingTheRefillThread) {
  KSound sound;
  ASSERT_NO_FATAL_FAILURE(loadQuietStream(sound, "capture-lost.ogg", 1000));
  DeviceCalls device(sound);

  // The play reports the voice lost: the main thread restores it while the refill thread runs.
  device.failNext(KSoundDeviceCall::K_PLAY, true);
  sound.playStream(true);
  EXPECT_TRUE(KSoundTestAccess::threadRuns(sound)) << "the restore must leave the refill thread running";
  ASSERT_TRUE(device.waitForThreadLocks(1, 2000)) << "the refill thread never silenced the restored voice";
  EXPECT_EQ(device.count(KSoundDeviceCall::K_LOCK, true), 0u)
      << "the main thread wrote into the stream voice while the refill thread runs";
  EXPECT_FALSE(sound.isPlaying()) << "a play that found the voice lost does not start it";

  // Played again, the first refill finds the voice lost: the thread restores it and goes on.
  sound.playStream(true);
  const size_t before = device.count(KSoundDeviceCall::K_LOCK, false);
  device.failNext(KSoundDeviceCall::K_LOCK, false);
  ASSERT_TRUE(device.waitForThreadLocks(before + 3, 3000)) << "the refills stopped after a lost lock";
  EXPECT_TRUE(KSoundTestAccess::threadRuns(sound));
  EXPECT_TRUE(sound.isPlaying());
  EXPECT_EQ(device.count(KSoundDeviceCall::K_LOCK, true), 0u);

  ASSERT_TRUE(sound.loadSample(wavPath.c_str(), 0, false, 1));
  EXPECT_FALSE(KSoundTestAccess::hasThread(sound));
}

TEST_F(SoundCapture, LostSampleIsRefilledAndPlaysAtTheNextPlay) {
  KSound sound;
  ASSERT_TRUE(sound.loadSample(wavPath.c_str(), 100, false, 1));
  // The voice loses its contents, as a device that lost its memory leaves it: only the refill
  // from the kept copy can make the next play sound.
  ASSERT_TRUE(KSoundTestAccess::silenceVoice(sound, 0));
  DeviceCalls device(sound);
  device.failNext(KSoundDeviceCall::K_PLAY, true);
  sound.playSample();
  EXPECT_FALSE(sound.isPlaying()) << "the play that found the voice lost does not start it";
  EXPECT_EQ(device.count(KSoundDeviceCall::K_LOCK, true), 1u) << "the voice is refilled once";
  const Samples rec = record(sound, [&] { sound.playSample(); }, 300, 450);
  expectPlayedOnce(rec, tone);
}

TEST_F(SoundCapture, RefillThreadLeavesItsReportToTheMainThread) {
  struct Line {
    std::string text;
    DWORD thread;
  };
  std::vector<Line> lines;
  KSound sound;
  ASSERT_NO_FATAL_FAILURE(loadQuietStream(sound, "capture-notify.ogg", 300));
  DeviceCalls device(sound);
  device.failNext(KSoundDeviceCall::K_NOTIFY, false);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  setLogOutput(
      file, [](void* user, const char* line) { static_cast<std::vector<Line>*>(user)->push_back({line, GetCurrentThreadId()}); },
      &lines);
  sound.playStream(true);
  const bool ended = KSoundTestAccess::threadEndsWithin(sound, 2000);
  setLogOutput(nullptr);
  std::fclose(file);
  EXPECT_TRUE(ended) << "without notifications the thread ends";
  EXPECT_TRUE(sound.isPlaying()) << "the voice loops over what it holds";

  size_t reports = 0;
  for (const Line& l : lines) {
    EXPECT_EQ(l.thread, GetCurrentThreadId()) << "logged off the main thread: " << l.text;
    reports += l.text.find("Sound: stream notification set-up FAILED") != std::string::npos;
  }
  EXPECT_EQ(reports, 1u);
}

}  // namespace
