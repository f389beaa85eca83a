/*
 * Turns sound files held in memory into a format record plus PCM bytes, and turns volume and pan
 * settings into attenuation values. A WAV file is walked chunk by chunk and its samples stay where
 * they are, described by an offset and a length. An Ogg Vorbis file is read by the decoder through
 * callbacks over a memory cursor, and its samples go into a new heap buffer. The lookup tables are
 * built once and read through index functions that keep every setting within their bounds.
 */
#include "KSoundFormat.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

bool makePcmFormat(long channels, long rate, KWaveFormat* out) {
  std::memset(out, 0, sizeof *out);
  // These limits also keep the arithmetic below in range: 8 channels at 384000 frames give 6144000
  // bytes per second, which fits a 32-bit long.
  if (channels < 1 || channels > 8 || rate < 1 || rate > 384000) return false;
  out->formatTag = K_WAVE_FORMAT_PCM;
  out->channels = static_cast<uint16_t>(channels);
  out->samplesPerSec = static_cast<uint32_t>(rate);
  out->bitsPerSample = 16;
  out->blockAlign = static_cast<uint16_t>(channels * 2);
  out->avgBytesPerSec = static_cast<uint32_t>(channels * rate * 2);
  out->cbSize = 0;
  return true;
}

// --- Volume and pan ------------------------------------------------------------------------------

namespace {

// -100 * ln(fraction) / ln(base), truncated toward zero and kept within -10000 ... 10000.
int32_t attenuation(int step, double base) {
  // Step 50 with base 0.92 gives -100 * 0.6931 / 0.0834, truncated to -831; step 100 gives 0. The
  // lower limit matters for base 0.954999, where step 1 comes to about -10001.
  double value = -100.0 * std::log(step * 0.01) / std::log(base);
  if (value < -10000.0) value = -10000.0;
  if (value > 10000.0) value = 10000.0;
  return static_cast<int32_t>(std::trunc(value));
}

KSoundTables buildVolumeTables() {
  KSoundTables t{};
  // Set by hand because the logarithm of 0 is not finite; the loop therefore starts at 1.
  t.volume[0] = -10000;
  for (int i = 1; i <= 100; ++i) t.volume[i] = attenuation(i, 0.92);
  t.pan[0] = -10000;
  t.pan[200] = 10000;
  for (int i = 1; i <= 100; ++i) {
    const int32_t p = attenuation(i, 0.954999);
    t.pan[i] = p;
    // The right half mirrors the left with the sign turned: index 50 holds -1505 and index 150
    // holds 1505. At i = 100 both writes hit the centre, which is 0.
    t.pan[200 - i] = -p;
  }
  return t;
}

}  // namespace

const KSoundTables& soundTables() {
  static const KSoundTables tables = buildVolumeTables();
  return tables;
}

int32_t clampSoundVolume(int32_t volume) { return volume < 0 ? 0 : volume > 100 ? 100 : volume; }

int volumeTableIndex(int32_t volume, int32_t master) {
  // Widened to 64 bits so that an unclamped volume cannot overflow the product. Volume 80 under
  // master 50 gives row 40.
  const int64_t index = static_cast<int64_t>(volume) * master / 100;
  return index < 0 ? 0 : index > 100 ? 100 : static_cast<int>(index);
}

int panTableIndex(int32_t pan) {
  if (pan < -100 || pan > 100) pan = 100;
  return pan + 100;
}

// --- WAV files -----------------------------------------------------------------------------------

namespace {

uint32_t readLe32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift; a promoted int could overflow when shifted
  // by 24.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool isId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

}  // namespace

bool parseWave(const uint8_t* data, size_t size, KWaveChunks* out) {
  std::memset(out, 0, sizeof *out);
  if (data == nullptr || size < 12 || !isId(data, "RIFF") || !isId(data + 8, "WAVE")) return false;

  bool haveFormat = false;
  size_t pos = 12;
  // The subtraction cannot wrap, since pos starts at 12 with size at least 12 and is never moved
  // past size.
  while (size - pos >= 8) {
    const uint8_t* header = data + pos;
    const uint32_t chunkBytes = readLe32(header + 4);
    const size_t body = pos + 8;
    const size_t available = size - body;

    // Handled before the overrun check below, so that a cut data chunk still yields the samples
    // present.
    if (isId(header, "data")) {
      if (!haveFormat) return false;
      out->pcmOffset = body;
      out->pcmBytes = chunkBytes < available ? chunkBytes : static_cast<uint32_t>(available);
      return out->pcmBytes > 0;
    }
    if (chunkBytes > available) return false;  // a chunk running past the end hides the rest
    if (!haveFormat && isId(header, "fmt ")) {
      if (chunkBytes < 16) return false;
      const size_t copied = chunkBytes < sizeof out->format ? chunkBytes : sizeof out->format;
      std::memcpy(&out->format, data + body, copied);
      // The extra block must lie inside the chunk and inside the record we hand on.
      const size_t extraPresent = copied > sizeof(KWaveFormat) ? copied - sizeof(KWaveFormat) : 0;
      // A 16-byte chunk ends before cbSize and a 17-byte one holds half of it, so the field is
      // cleared. A 40-byte chunk leaves room for 22 extra bytes.
      if (copied < sizeof(KWaveFormat)) {
        out->format.format.cbSize = 0;
      } else if (out->format.format.cbSize > extraPresent) {
        out->format.format.cbSize = static_cast<uint16_t>(extraPresent);
      }
      haveFormat = true;
    }
    // Chunks are padded to an even size.
    const size_t next = body + chunkBytes + (chunkBytes & 1u);
    if (next > size) return false;
    pos = next;
  }
  return false;
}

// --- A file in memory ----------------------------------------------------------------------------

size_t memorySourceRead(KMemorySource* source, void* destination, size_t itemSize, size_t count) {
  if (itemSize == 0 || count == 0 || source->pos >= source->size) return 0;
  const size_t remaining = source->size - source->pos;
  // Dividing avoids overflow in itemSize * count. With 10 bytes left, 3 items of 4 bytes copy all
  // 10 and move the position by 10, but 2 is returned.
  const size_t wanted = count > remaining / itemSize ? remaining : itemSize * count;
  std::memcpy(destination, source->data + source->pos, wanted);
  source->pos += static_cast<uint32_t>(wanted);
  return wanted / itemSize;
}

int memorySourceSeek(KMemorySource* source, int64_t offset, int whence) {
  const int64_t size = source->size;
  int64_t base;
  switch (whence) {
    case 0: base = 0; break;
    case 1: base = source->pos; break;
    case 2: base = size; break;
    default: base = size; offset = 0; break;
  }
  // base lies within 0 ... 2^32, so only a large positive offset can overflow.
  int64_t target = offset > size - base ? size : base + offset;
  // With size 100, whence 2 and offset -130, the target is -30 and becomes 0.
  if (target < 0) target = 0;
  source->pos = static_cast<uint32_t>(target);
  return 0;
}

long memorySourceTell(const KMemorySource* source) { return static_cast<long>(source->pos); }

// --- Ogg Vorbis ----------------------------------------------------------------------------------

namespace {

size_t sourceRead(void* destination, size_t itemSize, size_t count, void* source) {
  return memorySourceRead(static_cast<KMemorySource*>(source), destination, itemSize, count);
}
int sourceSeek(void* source, ogg_int64_t offset, int whence) {
  return memorySourceSeek(static_cast<KMemorySource*>(source), offset, whence);
}
// Nothing to close: the decoder calls this from ov_clear, but the bytes belong to the caller.
int sourceClose(void*) { return 0; }
long sourceTell(void* source) { return memorySourceTell(static_cast<KMemorySource*>(source)); }

}  // namespace

bool openOggDecoder(KMemorySource* source, OggVorbis_File* decoder, KWaveFormat* format) {
  const ov_callbacks callbacks = {sourceRead, sourceSeek, sourceClose, sourceTell};
  if (ov_open_callbacks(source, decoder, nullptr, 0, callbacks) < 0) return false;
  const vorbis_info* info = ov_info(decoder, -1);
  if (info == nullptr || !makePcmFormat(info->channels, info->rate, format)) {
    // The decoder did open here, so it has to be cleared before failing.
    ov_clear(decoder);
    return false;
  }
  return true;
}

bool oggLinkFits(OggVorbis_File* decoder, int link, const KWaveFormat& format) {
  const vorbis_info* info = ov_info(decoder, link);
  return info != nullptr && info->channels == format.channels && info->rate == static_cast<long>(format.samplesPerSec);
}

bool decodeOggToPcm(const uint8_t* data, size_t size, KDecodedPcm* out) {
  *out = KDecodedPcm{};
  // Positions are reported as long, which holds 31 bits on Windows.
  if (data == nullptr || size == 0 || size > 0x7FFFFFFF) return false;
  KMemorySource source{data, static_cast<uint32_t>(size), 0};
  OggVorbis_File decoder;
  KWaveFormat format;
  if (!openOggDecoder(&source, &decoder, &format)) return false;

  uint8_t* pcm = nullptr;
  size_t capacity = 0;
  size_t got = 0;
  bool tooLarge = false;
  for (;;) {
    if (capacity - got < 4096) {
      if (capacity >= K_SOUND_MAX_PCM_BYTES) { tooLarge = true; break; }
      size_t grown = capacity == 0 ? 65536 : capacity * 2;
      if (grown > K_SOUND_MAX_PCM_BYTES + size_t{4096}) grown = K_SOUND_MAX_PCM_BYTES + size_t{4096};
      // Kept in a second pointer because a failed realloc leaves the old block allocated, and pcm
      // must still reach the free below.
      uint8_t* bigger = static_cast<uint8_t*>(std::realloc(pcm, grown));
      if (bigger == nullptr) { tooLarge = true; break; }
      pcm = bigger;
      capacity = grown;
    }
    int link = 0;
    // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples, matching makePcmFormat.
    const long n = ov_read(&decoder, reinterpret_cast<char*>(pcm + got),
                           static_cast<int>(capacity - got), 0, 2, 1, &link);
    if (n <= 0) break;  // end of the stream, or a cut or damaged file
    // Tested before got advances, so bytes of a part in another format are already in the buffer
    // but are not counted.
    if (!oggLinkFits(&decoder, link, format)) break;  // a chained part in another format
    got += static_cast<size_t>(n);
  }
  ov_clear(&decoder);

  if (tooLarge || got == 0 || got > K_SOUND_MAX_PCM_BYTES) {
    std::free(pcm);
    return false;
  }
  out->bytes = pcm;
  out->size = static_cast<uint32_t>(got);
  out->format = format;
  return true;
}
