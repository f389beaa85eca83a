// The portable pieces of the sound: tables, WAV parsing, the memory source and Ogg decoding,
// fed with good and damaged files held in buffers of their exact size (so that the address
// sanitizer sees any read past them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "KSoundFormat.h"
#include "sound_fixtures.h"

using soundfix::Bytes;
using soundfix::Chunk;

namespace {

// A heap copy of exactly the file's size.
std::unique_ptr<uint8_t[]> exactCopy(const Bytes& bytes) {
  // An empty file still gets a one-byte block, so the code under test is handed a real pointer
  // together with a size of 0.
  std::unique_ptr<uint8_t[]> p(new uint8_t[bytes.size() ? bytes.size() : 1]);
  // The copy is skipped for an empty file because data() of an empty vector may be null, and
  // memcpy must not be given a null pointer even for 0 bytes.
  if (!bytes.empty()) std::memcpy(p.get(), bytes.data(), bytes.size());
  return p;
}

TEST(SoundTables, KnownRowsAndShape) {
  const KSoundTables& t = soundTables();
  // Rows 0 and 100 are the ends of the volume range. The rows between them climb steeply at first
  // and flatten out towards 0.
  const std::pair<int, int32_t> volumes[] = {{0, -10000}, {1, -5523}, {2, -4691}, {50, -831}, {80, -267},
                                             {99, -12}, {100, 0}};
  for (const auto& [i, v] : volumes) EXPECT_EQ(t.volume[i], v) << "volume row " << i;
  // Pan is centred on row 100, where it is 0. Rows 0 and 1 share the lowest value, so the curve is
  // cut off at -10000 before it reaches its end.
  const std::pair<int, int32_t> pans[] = {{0, -10000}, {1, -10000}, {2, -8496}, {3, -7615}, {99, -21},
                                          {100, 0},    {101, 21},   {198, 8496}, {200, 10000}};
  for (const auto& [i, v] : pans) EXPECT_EQ(t.pan[i], v) << "pan row " << i;
  for (int i = 1; i <= 100; ++i) {
    EXPECT_GE(t.volume[i], t.volume[i - 1]) << i;
    // Mirrored rows must cancel: row 99 holds -21 and row 101 holds 21. At i = 100 the row is
    // compared with its own negative, which only 0 passes. The pair 0 and 200 is covered by the
    // fixed rows above.
    EXPECT_EQ(t.pan[i], -t.pan[200 - i]) << i;
  }
}

TEST(SoundTables, VolumeAndPanIndices) {
  struct Case { int32_t volume, master; int index; };
  // The index is the volume, limited to 0..100, scaled by the master as a percentage: 80 under 50
  // gives 80 * 50 / 100 = 40. The largest int32_t checks that the limit takes effect without
  // overflow, since multiplying it by 100 in 32 bits would not fit.
  const Case volumeCases[] = {{150, 100, 100}, {-5, 100, 0}, {80, 100, 80}, {80, 50, 40},
                              {100, 0, 0},     {std::numeric_limits<int32_t>::max(), 100, 100}};
  for (const Case& c : volumeCases) {
    EXPECT_EQ(volumeTableIndex(c.volume, c.master), c.index) << c.volume << " under " << c.master;
  }
  EXPECT_EQ(clampSoundVolume(150), 100);
  EXPECT_EQ(clampSoundVolume(-5), 0);
  EXPECT_EQ(clampSoundVolume(37), 37);

  // A pan from -100 to 100 maps to pan + 100. Outside that range it is not clamped to the nearer
  // end: -101 and even the smallest int32_t land on 200, the same row as 100.
  const std::pair<int32_t, int> panCases[] = {{-150, 200}, {150, 200}, {-100, 0}, {-101, 200},
                                              {0, 100},    {100, 200}, {std::numeric_limits<int32_t>::min(), 200}};
  for (const auto& [pan, index] : panCases) EXPECT_EQ(panTableIndex(pan), index) << pan;
}

// --- WAV -----------------------------------------------------------------------------------------

Bytes pcmBody(size_t bytes) {
  Bytes b(bytes);
  // Starts at 1, the firstByte the accepted rows expect. The step of 7 runs through all 256 byte
  // values before repeating, so an offset that is wrong by a few bytes finds a different value.
  for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
  return b;
}

// One input file with the verdict expected for it. Refused rows put 0 in the last two fields, and
// the test does not look at them.
struct WaveCase {
  const char* name;
  Bytes file;
  bool ok;
  uint32_t pcmBytes;  // when ok
  uint8_t firstByte;  // when ok: the first sample byte found
};

std::vector<WaveCase> waveCases() {
  const Bytes fmt = soundfix::pcmFormatBody(2, 44100);
  const Bytes data = pcmBody(64);
  Bytes fmt18 = fmt;
  // The two bytes are little-endian 0x1234, so the chunk announces 4660 extra bytes although it
  // ends right there.
  fmt18.insert(fmt18.end(), {0x34, 0x12});  // cbSize far beyond the chunk
  // An INFO list whose comment text is itself "data" followed by four 9s. A parser that searched
  // for the letters, and did not step from chunk header to chunk header, would take the 9s for a
  // size.
  Bytes listWithData = {'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T', 8, 0, 0, 0, 'd', 'a', 't', 'a', 9, 9, 9, 9};
  std::vector<WaveCase> cases;
  cases.push_back({"plain", soundfix::riffWave({{"fmt ", fmt}, {"data", data}}), true, 64, 1});
  cases.push_back({"list chunk holding 'data' before the real one",
                   soundfix::riffWave({{"fmt ", fmt}, {"LIST", listWithData}, {"data", data}}), true, 64, 1});
  cases.push_back({"'data' only inside a list chunk", soundfix::riffWave({{"fmt ", fmt}, {"LIST", listWithData}}),
                   false, 0, 0});
  cases.push_back({"'fmt ' only inside a list chunk",
                   soundfix::riffWave({{"LIST", {'I', 'N', 'F', 'O', 'f', 'm', 't', ' ', 16, 0, 0, 0}}, {"data", data}}),
                   false, 0, 0});
  cases.push_back({"no format chunk", soundfix::riffWave({{"data", data}}), false, 0, 0});
  // The format must come before the samples, so a file holding both chunks in the wrong order is
  // refused.
  cases.push_back({"format after the data", soundfix::riffWave({{"data", data}, {"fmt ", fmt}}), false, 0, 0});
  cases.push_back({"zero-length data", soundfix::riffWave({{"fmt ", fmt}, {"data", {}}}), false, 0, 0});
  cases.push_back({"no data chunk", soundfix::riffWave({{"fmt ", fmt}}), false, 0, 0});
  // The third value of a chunk is the size its header claims. The data chunk is the lenient case:
  // its claim of 1000000 is cut to the 64 bytes that are there.
  cases.push_back({"data claims more than the file holds",
                   soundfix::riffWave({{"fmt ", fmt}, {"data", data, 1000000}}), true, 64, 1});
  // Adding this size to an offset in 32 bits would wrap round to a small number and slip past a
  // simple end check.
  cases.push_back({"data size 0xFFFFFFFF", soundfix::riffWave({{"fmt ", fmt}, {"data", data, 0xFFFFFFFF}}), true, 64, 1});
  // 14 bytes stop just before the bits-per-sample field, so the format is incomplete.
  cases.push_back({"format chunk shorter than 16 bytes",
                   soundfix::riffWave({{"fmt ", Bytes(fmt.begin(), fmt.begin() + 14)}, {"data", data}}), false, 0, 0});
  cases.push_back({"18-byte format whose extra size lies", soundfix::riffWave({{"fmt ", fmt18}, {"data", data}}),
                   true, 64, 1});
  // RIFF chunks start at even offsets. The 3-byte body is followed by a pad byte, and a parser
  // that steps 3 bytes and not 4 would read the next header one byte early.
  cases.push_back({"odd-sized chunk padded before the data",
                   soundfix::riffWave({{"fmt ", fmt}, {"junk", Bytes(3, 'x')}, {"data", data}}), true, 64, 1});
  // Unlike the data chunk, an oversized chunk in front of it is fatal: the step of 5000 bytes
  // leaves the file, so the data header is never reached.
  cases.push_back({"chunk before the data runs past the end",
                   soundfix::riffWave({{"fmt ", fmt}, {"junk", Bytes(4, 'x'), 5000}, {"data", data}}), false, 0, 0});
  cases.push_back({"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false, 0, 0});
  cases.push_back({"empty", Bytes{}, false, 0, 0});
  // "data" in the very last bytes: its size field would lie past the end.
  for (int tail = 0; tail <= 4; ++tail) {
    Bytes f = soundfix::riffWave({{"fmt ", fmt}});
    f.insert(f.end(), {'d', 'a', 't', 'a'});
    f.insert(f.end(), static_cast<size_t>(tail), 0x10);
    // With a tail of 4 the size field is complete and reads 0x10101010, but no sample follows it.
    // Cut to what the file holds, that is 0 bytes, which is refused like the zero-length chunk.
    cases.push_back({"'data' in the last bytes", f, false, 0, 0});
  }
  return cases;
}

TEST(ParseWave, TableOfFiles) {
  for (const WaveCase& c : waveCases()) {
    SCOPED_TRACE(c.name);
    auto copy = exactCopy(c.file);
    KWaveChunks chunks;
    const bool ok = parseWave(copy.get(), c.file.size(), &chunks);
    ASSERT_EQ(ok, c.ok);
    if (!ok) continue;
    EXPECT_EQ(chunks.pcmBytes, c.pcmBytes);
    // This has to be an ASSERT: the next line indexes the copy with the offset, which must be
    // known to lie inside it.
    ASSERT_LE(chunks.pcmOffset + chunks.pcmBytes, c.file.size());
    EXPECT_EQ(copy[chunks.pcmOffset], c.firstByte);
    EXPECT_EQ(chunks.format.format.formatTag, K_WAVE_FORMAT_PCM);
    EXPECT_EQ(chunks.format.format.channels, 2);
    EXPECT_EQ(chunks.format.format.samplesPerSec, 44100u);
    EXPECT_EQ(chunks.format.format.blockAlign, 4);
    EXPECT_EQ(chunks.format.format.cbSize, 0u) << "a PCM chunk of 16 or 18 bytes carries no extra block";
  }
}

TEST(ParseWave, ExtensibleFormatKeepsItsExtraBlock) {
  Bytes fmt = soundfix::pcmFormatBody(2, 48000);
  // Overwrites the little-endian format tag with 0xFFFE, the extensible format. The two bytes
  // added below are its extra size, 22, and the 22 bytes after them make a chunk of 16 + 2 + 22 =
  // 40 bytes.
  fmt[0] = 0xFE;
  fmt[1] = 0xFF;
  fmt.insert(fmt.end(), {22, 0});
  for (int i = 0; i < 22; ++i) fmt.push_back(static_cast<uint8_t>(0xA0 + i));
  const Bytes file = soundfix::riffWave({{"fmt ", fmt}, {"data", pcmBody(8)}});
  auto copy = exactCopy(file);
  KWaveChunks chunks;
  ASSERT_TRUE(parseWave(copy.get(), file.size(), &chunks));
  EXPECT_EQ(chunks.format.format.formatTag, 0xFFFE);
  EXPECT_EQ(chunks.format.format.cbSize, 22);
  // Looks at the last of the 22 extra bytes, so a block copied one byte short would show.
  EXPECT_EQ(chunks.format.extra[21], 0xA0 + 21);
}

TEST(ParseWave, EveryCutOfAFileStaysInside) {
  const Bytes file = soundfix::riffWave({{"fmt ", soundfix::pcmFormatBody(1, 22050)},
                                         {"LIST", Bytes(10, 'd')},
                                         {"data", pcmBody(40)}});
  // Runs up to and including the full size, so the whole file is tried too. A cut among the
  // samples may be accepted, but then only with the bytes that are left, and at least one of them.
  for (size_t cut = 0; cut <= file.size(); ++cut) {
    SCOPED_TRACE(cut);
    Bytes part(file.begin(), file.begin() + cut);
    auto copy = exactCopy(part);
    KWaveChunks chunks;
    if (parseWave(copy.get(), cut, &chunks)) {
      EXPECT_GT(chunks.pcmBytes, 0u);
      EXPECT_LE(chunks.pcmOffset + chunks.pcmBytes, cut);
    }
  }
}

// --- Memory source -------------------------------------------------------------------------------

TEST(MemorySource, ReadsLikeFread) {
  // Each byte equals its own offset, so a value in `out` tells where it was read from.
  const uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  KMemorySource s{bytes, 10, 0};
  uint8_t out[16] = {};

  EXPECT_EQ(memorySourceRead(&s, out, 4, 2), 2u);
  EXPECT_EQ(s.pos, 8u);
  EXPECT_EQ(out[7], 7);
  // A read that reaches the end returns the whole items it copied.
  EXPECT_EQ(memorySourceRead(&s, out, 1, 5), 2u);
  EXPECT_EQ(s.pos, 10u);
  EXPECT_EQ(out[1], 9);
  // At the end: 0, and the position stays at the end (no rewind).
  EXPECT_EQ(memorySourceRead(&s, out, 1, 5), 0u);
  EXPECT_EQ(s.pos, 10u);
  EXPECT_EQ(memorySourceRead(&s, out, 1, 5), 0u);
  EXPECT_EQ(memorySourceTell(&s), 10);

  s.pos = 7;
  EXPECT_EQ(memorySourceRead(&s, out, 2, 4), 1u) << "3 bytes left: one whole 2-byte item";
  // All 3 remaining bytes are consumed although only one whole item is reported, so the position
  // moves further than result * size.
  EXPECT_EQ(s.pos, 10u);

  s.pos = 0;
  // An item size or a count of 0 reads nothing and leaves the position alone. Size 0 needs its own
  // handling, since bytes divided by size would be a division by zero.
  EXPECT_EQ(memorySourceRead(&s, out, 0, 5), 0u);
  EXPECT_EQ(memorySourceRead(&s, out, 5, 0), 0u);
  EXPECT_EQ(s.pos, 0u);
  // A product that overflows size_t is cut to what is there.
  EXPECT_EQ(memorySourceRead(&s, out, 2, std::numeric_limits<size_t>::max()), 5u);
  EXPECT_EQ(s.pos, 10u);
}

TEST(MemorySource, SeeksWithinTheData) {
  struct Case { uint32_t from; int64_t offset; int whence; uint32_t to; };
  const int64_t big = std::numeric_limits<int64_t>::max();
  const int64_t small = std::numeric_limits<int64_t>::min();
  // Whence 0, 1 and 2 count from the start, the position and the end; an unknown one such as 9
  // goes to the end. Targets outside the data are clamped: 5 - 6 gives 0, and 5 + 200 from the
  // start stays at 100. The `big` and `small` rows reach the same limits where a plain 64-bit sum,
  // such as 99 + big, would overflow.
  const Case cases[] = {
      {5, 3, 0, 3},       {5, 3, 1, 8},      {5, 0, 2, 100},     {5, -10, 2, 90},   {5, -6, 1, 0},
      {5, -1, 0, 0},      {5, 200, 0, 100},  {5, 10, 2, 100},    {5, 7, 9, 100},    {99, big, 1, 100},
      {0, small, 1, 0},   {0, small, 2, 0},  {50, big, 2, 100},  {50, -50, 1, 0},
  };
  uint8_t bytes[100] = {};
  for (const Case& c : cases) {
    KMemorySource s{bytes, 100, c.from};
    // A clamped seek still reports success, so callers learn the real position only by asking for
    // it.
    EXPECT_EQ(memorySourceSeek(&s, c.offset, c.whence), 0);
    EXPECT_EQ(s.pos, c.to) << "from " << c.from << " offset " << c.offset << " whence " << c.whence;
  }
}

// --- Ogg Vorbis ----------------------------------------------------------------------------------

struct OggFixture {
  std::vector<int16_t> signal;
  Bytes file;
  // Shared by the tests below for the whole run, so none of them may free its bytes.
  KDecodedPcm full;
};

const OggFixture& oggFixture() {
  static OggFixture f = [] {
    OggFixture o;
    o.signal = soundfix::toneSignal(88200, 2, 44100);  // 2 s: many audio pages
    o.file = soundfix::encodeOgg(o.signal, 2, 44100);
    auto copy = exactCopy(o.file);
    // ASSERT macros cannot be used in a function that returns a value, so a failure is only
    // recorded here. That is why the tests check that full.bytes is not null before using it.
    if (!decodeOggToPcm(copy.get(), o.file.size(), &o.full)) ADD_FAILURE() << "the fixture does not decode";
    return o;
  }();
  return f;
}

TEST(OggDecode, DecodesTheWholeStream) {
  const OggFixture& f = oggFixture();
  ASSERT_NE(f.full.bytes, nullptr);
  EXPECT_EQ(f.full.size, f.signal.size() * 2) << "every frame, no more";
  EXPECT_EQ(f.full.format.formatTag, K_WAVE_FORMAT_PCM);
  EXPECT_EQ(f.full.format.channels, 2);
  EXPECT_EQ(f.full.format.samplesPerSec, 44100u);
  EXPECT_EQ(f.full.format.bitsPerSample, 16);
  EXPECT_EQ(f.full.format.blockAlign, 4);
  EXPECT_EQ(f.full.format.avgBytesPerSec, 44100u * 4);
  // Lossy, but close to the signal.
  const int16_t* d = reinterpret_cast<const int16_t*>(f.full.bytes);
  double error = 0, energy = 0;
  for (size_t i = 0; i < f.signal.size(); ++i) {
    // The difference of two 16-bit samples can reach 65535, whose square does not fit an int, so
    // one factor is turned into a double first.
    error += (d[i] - f.signal[i]) * double(d[i] - f.signal[i]);
    energy += f.signal[i] * double(f.signal[i]);
  }
  EXPECT_LT(error, energy * 0.01);
}

TEST(OggDecode, CutFilesFailCleanlyOrGiveAPrefix) {
  const OggFixture& f = oggFixture();
  ASSERT_NE(f.full.bytes, nullptr);
  size_t decodedCuts = 0;
  // Steps finely through the start of the file, where the Vorbis headers lie, and coarsely through
  // the audio pages after them.
  for (size_t cut = 0; cut < f.file.size(); cut += (cut < 8000 ? 97 : 1999)) {
    SCOPED_TRACE(cut);
    Bytes part(f.file.begin(), f.file.begin() + cut);
    auto copy = exactCopy(part);
    KDecodedPcm pcm;
    if (!decodeOggToPcm(copy.get(), cut, &pcm)) {
      EXPECT_EQ(pcm.bytes, nullptr);
      continue;
    }
    ++decodedCuts;
    // Must stop the test on failure, because the memcmp below reads pcm.size bytes from the full
    // decode.
    ASSERT_LE(pcm.size, f.full.size);
    EXPECT_EQ(std::memcmp(pcm.bytes, f.full.bytes, pcm.size), 0) << "a cut file decodes the start of the stream";
    // On success the samples belong to the caller and are released with free. After a failure the
    // pointer is null and there is nothing to release.
    std::free(pcm.bytes);
  }
  // Without this count, a decoder that refused every cut file would pass the loop above.
  EXPECT_GT(decodedCuts, 0u) << "a file cut in its audio pages still gives its first part";
}

TEST(OggDecode, NonOggDataFails) {
  const Bytes cases[] = {Bytes{}, Bytes(4000, 0), soundfix::pcmWav(soundfix::toneSignal(1000, 1, 8000), 1, 8000),
                         Bytes{'O', 'g', 'g', 'S'}};
  for (const Bytes& b : cases) {
    auto copy = exactCopy(b);
    KDecodedPcm pcm;
    EXPECT_FALSE(decodeOggToPcm(copy.get(), b.size(), &pcm)) << b.size() << " bytes";
    EXPECT_EQ(pcm.bytes, nullptr);
  }
  // Damage inside the audio: whatever comes out is bounded and no read leaves the buffer.
  const OggFixture& f = oggFixture();
  Bytes damaged = f.file;
  // The first third stays intact, so opening can still succeed. XOR with a non-zero value changes
  // each byte it touches.
  for (size_t i = damaged.size() / 3; i < damaged.size(); i += 501) damaged[i] ^= 0x5A;
  auto copy = exactCopy(damaged);
  KDecodedPcm pcm;
  if (decodeOggToPcm(copy.get(), damaged.size(), &pcm)) {
    EXPECT_LE(pcm.size, f.full.size + 65536u);
    std::free(pcm.bytes);
  }
}

TEST(PcmFormat, RefusesWhatAVoiceCannotTake) {
  KWaveFormat f;
  EXPECT_TRUE(makePcmFormat(1, 22050, &f));
  EXPECT_EQ(f.blockAlign, 2);
  EXPECT_EQ(f.avgBytesPerSec, 44100u);
  // Channel counts below and above the accepted range, then rates that are zero, negative and far
  // too high.
  const std::pair<long, long> bad[] = {{0, 44100}, {9, 44100}, {2, 0}, {2, -1}, {2, 10000000}};
  for (const auto& [channels, rate] : bad) {
    EXPECT_FALSE(makePcmFormat(channels, rate, &f)) << channels << " x " << rate;
    // `f` still held the valid mono format from above, so this shows that a refusal clears it and
    // leaves no stale format behind.
    EXPECT_EQ(f.channels, 0);
  }
}

}  // namespace
