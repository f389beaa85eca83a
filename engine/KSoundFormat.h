// The portable pieces of the engine's sound: the volume and pan tables, WAV chunk parsing, a
// file held in memory read through stdio-like callbacks, and whole-stream Ogg Vorbis decoding.
// No operating-system or DirectSound types: everything here builds and is tested natively.
#pragma once

#include <cstddef>
#include <cstdint>

struct OggVorbis_File;

/** Wave format record with the byte layout the sound device expects (18 bytes, packed). */
#pragma pack(push, 1)
struct KWaveFormat {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint16_t cbSize;  ///< bytes of format-specific data that follow the record
};

/** A format record together with room for the largest extra block a voice accepts. */
struct KWaveFormatStore {
  KWaveFormat format;
  uint8_t extra[22];
};
#pragma pack(pop)
static_assert(sizeof(KWaveFormat) == 18, "KWaveFormat must keep the device's layout");
static_assert(sizeof(KWaveFormatStore) == 40, "KWaveFormatStore: record plus 22 extra bytes");

constexpr uint16_t K_WAVE_FORMAT_PCM = 1;

/**
 * 16-bit PCM format for `channels` and `rate`; false (and `out` zeroed) when they are out of
 * what a voice can take (1 to 8 channels, 1 to 384000 frames per second).
 */
bool makePcmFormat(long channels, long rate, KWaveFormat* out);

// --- Volume and pan ------------------------------------------------------------------------------

/** Device attenuation (hundredths of a decibel) for volume 0 ... 100 and pan -100 ... 100. */
struct KSoundTables {
  int32_t volume[101];
  int32_t pan[201];  ///< at index pan + 100
};

/** The tables, built on the first call. */
const KSoundTables& soundTables();

/** Volume limited to 0 ... 100. */
int32_t clampSoundVolume(int32_t volume);
/** Row of KSoundTables::volume for a sound's volume under a master volume (both 0 ... 100). */
int volumeTableIndex(int32_t volume, int32_t master);
/** Row of KSoundTables::pan for a pan; a pan outside -100 ... 100 counts as full right. */
int panTableIndex(int32_t pan);

// --- WAV files -----------------------------------------------------------------------------------

/** Where a WAV file's format and samples are. */
struct KWaveChunks {
  KWaveFormatStore format;  ///< copy of the "fmt " chunk (cbSize limited to the bytes present)
  size_t pcmOffset;         ///< first sample byte, counted from the file's start
  uint32_t pcmBytes;        ///< sample bytes, limited to what the file holds
};

/**
 * Walks the chunks of a RIFF/WAVE file held in `data` (`size` bytes): the first "fmt " chunk
 * gives the format (at least 16 bytes, all inside the file), the first "data" chunk after it
 * the samples. Fails, reading nothing outside `data`, when the file is not RIFF/WAVE, has no
 * format before its data, no data chunk, or an empty one. A data chunk that claims more than the
 * file holds is cut to the bytes present.
 */
bool parseWave(const uint8_t* data, size_t size, KWaveChunks* out);

// --- A file in memory ----------------------------------------------------------------------------

/** Read position over bytes in memory, driven like a stdio stream by the decoder. */
struct KMemorySource {
  const uint8_t* data;
  uint32_t size;
  uint32_t pos;
};

/**
 * Like fread: copies up to itemSize * count bytes from the position, advances by what it copied
 * and returns the whole items copied; 0 at the end of the data (the position stays there), for a
 * zero item size or count.
 */
size_t memorySourceRead(KMemorySource* source, void* destination, size_t itemSize, size_t count);
/**
 * whence 0 from the start, 1 from the position, 2 from the end; any other whence goes to the
 * end. The target is limited to 0 ... size. Returns 0.
 */
int memorySourceSeek(KMemorySource* source, int64_t offset, int whence);
long memorySourceTell(const KMemorySource* source);

// --- Ogg Vorbis ----------------------------------------------------------------------------------

/** Largest decoded sample a voice can hold (the device's buffer limit). */
constexpr uint32_t K_SOUND_MAX_PCM_BYTES = 0x0FFFFFFF;

/**
 * Opens `decoder` on the Ogg Vorbis file that `source` reads (both must stay until ov_clear).
 * False, with nothing left to clear, when the bytes are no Ogg Vorbis stream or its format is
 * none a voice can take; otherwise `format` is the stream's 16-bit PCM format.
 */
bool openOggDecoder(KMemorySource* source, OggVorbis_File* decoder, KWaveFormat* format);

/**
 * The samples of chained part `link` can go on in a voice of `format`: the same channels and
 * rate. A part in another format would play as noise or at the wrong speed.
 */
bool oggLinkFits(OggVorbis_File* decoder, int link, const KWaveFormat& format);

/** A whole stream decoded to 16-bit signed little-endian PCM. */
struct KDecodedPcm {
  uint8_t* bytes = nullptr;  ///< std::malloc'd; the caller frees it
  uint32_t size = 0;
  KWaveFormat format{};
};

/**
 * Decodes the Ogg Vorbis file held in `data` whole. Fails cleanly (nothing allocated) when the
 * data is no Ogg Vorbis stream, its format is unusable, it decodes to no samples or to more
 * than K_SOUND_MAX_PCM_BYTES. Decoding stops at the first decoding error (a cut or damaged file)
 * and at a chained part in another format, keeping what came before.
 */
bool decodeOggToPcm(const uint8_t* data, size_t size, KDecodedPcm* out);
