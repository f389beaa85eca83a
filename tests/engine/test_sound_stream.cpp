// The music stream's refill on a voice that records what it is given, driven half by half as the
// device's notifications drive it: every sample of the stream sounds once and in order, the end,
// the loop, decoding errors, a lost voice and a stop request each leave the voice as the player
// must hear it. What DirectSound then plays of it is tests/engine/test_sound_capture.cpp's.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KSoundFormat.h"
#include "KSoundStream.h"
#include "fuzz_regression.h"
#include "sound_fixtures.h"
#include "stream_voice_recorder.h"

using soundfix::Bytes;
using soundfix::playThrough;
using soundfix::RecordingStreamVoice;
using soundfix::StreamPlay;

namespace {

constexpr uint32_t kHalf = KMusicStream::K_HALF_BYTES;
constexpr int kRate = 44100;

Bytes encodeTone(int frames, int channels = 2, int rate = kRate, int serial = 20240607) {
  return soundfix::encodeOgg(soundfix::toneSignal(frames, channels, rate), channels, rate, 0.4f, serial);
}

/** The whole stream as the sample decoder gives it. */
Bytes decodeWhole(const Bytes& ogg) {
  KDecodedPcm pcm;
  Bytes out;
  if (!decodeOggToPcm(ogg.data(), ogg.size(), &pcm)) {
    ADD_FAILURE() << "the fixture does not decode";
    return out;
  }
  out.assign(pcm.bytes, pcm.bytes + pcm.size);
  std::free(pcm.bytes);
  return out;
}

/** `bytes` followed by silence up to a whole number of halves. */
Bytes padToHalves(Bytes bytes) {
  bytes.resize((bytes.size() + kHalf - 1) / kHalf * kHalf, 0);
  return bytes;
}

size_t count(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

/** Where two byte strings first differ, for a readable failure; -1 when they are equal. */
long firstDifference(const Bytes& a, const Bytes& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

class MusicStream : public testing::Test {
 protected:
  /** Opens `stream` on `file`, kept alive by the fixture. */
  void open(const Bytes& file) {
    file_ = file;
    ASSERT_TRUE(stream.open(file_.data(), static_cast<uint32_t>(file_.size())));
  }

  Bytes file_;
  KMusicStream stream;
  RecordingStreamVoice voice;
};

TEST_F(MusicStream, PlayedOnceEverySampleSoundsOnceInOrderThenTheVoiceStops) {
  // Shorter than a half, exactly one half (16384 stereo frames), one frame more, and 1 s.
  for (const int frames : {8820, 16384, 16385, 44100}) {
    SCOPED_TRACE(std::to_string(frames) + " frames");
    ASSERT_NO_FATAL_FAILURE(open(encodeTone(frames)));
    const Bytes whole = decodeWhole(file_);
    ASSERT_EQ(whole.size(), static_cast<size_t>(frames) * 4);
    const size_t halves = (whole.size() + kHalf - 1) / kHalf;

    voice = RecordingStreamVoice();
    for (int time = 0; time < 2; ++time) {
      SCOPED_TRACE(time == 0 ? "first play" : "played again");
      const StreamPlay play = playThrough(stream, voice, false, 20);
      EXPECT_EQ(firstDifference(play.played, padToHalves(whole)), -1) << "every sample once, then silence";
      // The stop comes when the half that holds the end has been played: the refill after the
      // one that wrote the half playing after it.
      EXPECT_EQ(play.stoppedAt, static_cast<int>(halves) + 2);
      EXPECT_TRUE(stream.hasEnded());
    }
    EXPECT_EQ(count(voice.calls, "stop"), 2u);
    EXPECT_EQ(count(voice.calls, "restore"), 0u);
    EXPECT_EQ(count(voice.calls, "lock 0") + count(voice.calls, "lock 1"),
              count(voice.calls, "unlock 0") + count(voice.calls, "unlock 1"));
  }
}

TEST_F(MusicStream, LoopingStreamStartsAgainAtTheHalfAfterItsEnd) {
  for (const int frames : {8820, 16384, 44100}) {
    SCOPED_TRACE(std::to_string(frames) + " frames");
    ASSERT_NO_FATAL_FAILURE(open(encodeTone(frames)));
    const Bytes whole = decodeWhole(file_);
    // The end leaves the rest of its half silent; when it falls on a half's end, the next
    // refill finds it at once and the whole next half is silent.
    Bytes cycle = padToHalves(whole);
    if (whole.size() % kHalf == 0) cycle.resize(cycle.size() + kHalf, 0);

    voice = RecordingStreamVoice();
    const int refills = static_cast<int>(3 * cycle.size() / kHalf) + 1;
    const StreamPlay play = playThrough(stream, voice, true, refills);
    EXPECT_EQ(play.stoppedAt, 0) << "a looping stream never stops by itself";
    Bytes expected;
    while (expected.size() < play.played.size()) expected.insert(expected.end(), cycle.begin(), cycle.end());
    expected.resize(play.played.size());
    EXPECT_EQ(firstDifference(play.played, expected), -1) << "the stream again and again from its first sample";
    EXPECT_FALSE(stream.hasEnded());
  }
}

/** The stream with a byte of one of its middle pages damaged, so that the page is dropped. */
Bytes damagedInTheMiddle(const Bytes& file) {
  std::vector<size_t> pages;
  for (size_t i = 0; i + 4 <= file.size(); ++i) {
    if (std::memcmp(&file[i], "OggS", 4) == 0) pages.push_back(i);
  }
  Bytes damaged = file;
  if (pages.size() < 6) {
    ADD_FAILURE() << "the fixture has too few pages";
    return damaged;
  }
  damaged[pages[pages.size() / 2] + 40] ^= 0x5A;  // inside the page's body: its checksum fails
  return damaged;
}

/** What the straight decode of `stream` gives up to its first result of 0 or below (`last`). */
Bytes decodeUntilTheEnd(KMusicStream& stream, long* last) {
  Bytes out;
  stream.beginPlay();
  std::vector<uint8_t> half(kHalf);
  for (;;) {
    const long n = stream.decode(half.data(), kHalf);
    *last = n;
    if (n <= 0) return out;
    out.insert(out.end(), half.begin(), half.begin() + n);
  }
}

TEST_F(MusicStream, DecodingErrorSilencesItsWholeHalf) {
  ASSERT_NO_FATAL_FAILURE(open(damagedInTheMiddle(encodeTone(5 * kRate))));
  long last = 0;
  const Bytes before = decodeUntilTheEnd(stream, &last);
  ASSERT_LT(last, 0) << "the damage must show as a decoding error";
  ASSERT_GT(before.size(), kHalf);
  // The samples of the half the error came in are dropped with it.
  const size_t kept = before.size() / kHalf * kHalf;
  Bytes expected(before.begin(), before.begin() + kept);
  expected.resize(kept + kHalf, 0);

  const StreamPlay once = playThrough(stream, voice, false, 20);
  EXPECT_EQ(firstDifference(once.played, expected), -1);
  EXPECT_GT(once.stoppedAt, 0) << "a stream played once ends at its error";

  // Looping, the stream starts again at the next half.
  voice = RecordingStreamVoice();
  const StreamPlay looped = playThrough(stream, voice, true, static_cast<int>(expected.size() / kHalf) + 1);
  expected.insert(expected.end(), before.begin(), before.begin() + kHalf);
  EXPECT_EQ(firstDifference(looped.played, expected), -1);
}

TEST_F(MusicStream, LostVoiceIsRestoredAndTheRefillAfterGoesOnWhereTheMusicWas) {
  ASSERT_NO_FATAL_FAILURE(open(encodeTone(44100)));
  const Bytes whole = decodeWhole(file_);
  const std::atomic<uint8_t> running{0};
  stream.beginPlay();
  stream.refillHalf(voice, 1, false, running);
  voice.failingLocks = 1;
  stream.refillHalf(voice, 0, false, running);
  EXPECT_EQ(voice.calls, (std::vector<std::string>{"lock 1", "unlock 1", "lock 0", "restore"}));
  stream.refillHalf(voice, 1, false, running);
  const Bytes second(voice.memory.begin() + kHalf, voice.memory.end());
  EXPECT_EQ(firstDifference(second, Bytes(whole.begin() + kHalf, whole.begin() + 2 * kHalf)), -1)
      << "nothing was decoded for the lost half";
}

TEST_F(MusicStream, StopRequestLeavesTheHalfSilentAndDecodesNothing) {
  ASSERT_NO_FATAL_FAILURE(open(encodeTone(44100)));
  const Bytes whole = decodeWhole(file_);
  std::fill(voice.memory.begin(), voice.memory.end(), 0xAA);
  stream.beginPlay();
  const std::atomic<uint8_t> stopping{1};
  stream.refillHalf(voice, 1, true, stopping);
  EXPECT_TRUE(std::all_of(voice.memory.begin() + kHalf, voice.memory.end(), [](uint8_t b) { return b == 0; }));
  const std::atomic<uint8_t> running{0};
  stream.refillHalf(voice, 0, true, running);
  EXPECT_EQ(firstDifference(Bytes(voice.memory.begin(), voice.memory.begin() + kHalf),
                            Bytes(whole.begin(), whole.begin() + kHalf)),
            -1)
      << "the next refill starts where the stopped one would have";
}

TEST_F(MusicStream, ChainedPartsPlayOnWhileTheirFormatIsTheStreams) {
  struct Case {
    const char* name;
    int channels, rate;
    bool secondPlays;
  };
  const Case cases[] = {{"same format", 2, kRate, true}, {"mono", 1, kRate, false}, {"half the rate", 2, 22050, false}};
  // The first part over several pages: libvorbisfile skips a first part of a single audio page
  // when it opens a chained file for seeking.
  const Bytes first = encodeTone(100000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes chained = first;
    const Bytes second = encodeTone(30000, c.channels, c.rate, 777);
    chained.insert(chained.end(), second.begin(), second.end());
    ASSERT_NO_FATAL_FAILURE(open(chained));
    // The sample decoder draws the same line: what it keeps is what the music plays.
    Bytes expected = decodeWhole(c.secondPlays ? chained : first);
    ASSERT_EQ(decodeWhole(chained).size(), expected.size());
    expected = padToHalves(expected);

    voice = RecordingStreamVoice();
    const StreamPlay play = playThrough(stream, voice, false, 20);
    EXPECT_EQ(firstDifference(play.played, expected), -1);
    EXPECT_GT(play.stoppedAt, 0);
  }
}

TEST_F(MusicStream, DamagedStreamWhoseStartCannotBeSoughtPlaysWhatAFreshDecoderReads) {
  // A damaged chained file: it opens, but the seek to its start fails, after which libvorbisfile's
  // next read would divide by zero. A fresh decoder reads a decoding error at once: silence.
  const Bytes file = fixtures::fuzzRegression("sound_ogg_stream", "damaged-chained-seek-fails.ogg");
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(stream.open(file.data(), static_cast<uint32_t>(file.size())));
  const StreamPlay once = playThrough(stream, voice, false, 6);
  EXPECT_EQ(firstDifference(once.played, Bytes(kHalf, 0)), -1);
  EXPECT_EQ(once.stoppedAt, 3);
  const StreamPlay looped = playThrough(stream, voice, true, 4);
  EXPECT_EQ(firstDifference(looped.played, Bytes(4 * kHalf, 0)), -1);
  EXPECT_EQ(looped.stoppedAt, 0);
}

TEST_F(MusicStream, StreamWithoutSamplesEndsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(open(encodeTone(0)));
  const StreamPlay play = playThrough(stream, voice, false, 6);
  EXPECT_TRUE(play.played.empty()) << "nothing to sound: the voice stops after the half playing now";
  EXPECT_EQ(play.stoppedAt, 2);
}

TEST_F(MusicStream, OpenRefusesWhatIsNoOggVorbisAndARefusedStreamRefillsSilence) {
  const Bytes notOgg[] = {Bytes{}, Bytes(5000, 'x'),
                          soundfix::pcmWav(soundfix::toneSignal(1000, 2, kRate), 2, kRate)};
  for (const Bytes& b : notOgg) {
    EXPECT_FALSE(stream.open(b.data(), static_cast<uint32_t>(b.size()))) << b.size() << " bytes";
    EXPECT_FALSE(stream.isOpen());
  }
  voice = RecordingStreamVoice();
  std::fill(voice.memory.begin(), voice.memory.end(), 0xAA);
  const StreamPlay play = playThrough(stream, voice, false, 6);
  EXPECT_EQ(firstDifference(play.played, Bytes(kHalf, 0)), -1) << "one silent half, then the stop";
  EXPECT_GT(play.stoppedAt, 0);
}

}  // namespace
