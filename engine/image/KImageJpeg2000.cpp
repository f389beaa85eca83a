// JPEG 2000 through OpenJPEG: raw codestreams (".j2k") and files in boxes (".jp2", ".jpf"),
// told apart by their first bytes. One or two components give grey (with alpha), three or more
// colour (the fourth is alpha); components of any precision are brought to 8 bits.
#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KLog.h"
#include "image/KImageCodecs.h"

namespace {

struct MemoryStream {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

OPJ_SIZE_T streamRead(void* buffer, OPJ_SIZE_T count, void* user) {
  MemoryStream* s = static_cast<MemoryStream*>(user);
  size_t left = s->size - s->pos;
  if (left == 0) return OPJ_SIZE_T(-1);
  if (count > left) count = left;
  std::memcpy(buffer, s->data + s->pos, count);
  s->pos += count;
  return count;
}

OPJ_OFF_T streamSkip(OPJ_OFF_T count, void* user) {
  MemoryStream* s = static_cast<MemoryStream*>(user);
  if (count < 0) {
    if (size_t(-count) > s->pos) return -1;
    s->pos -= size_t(-count);
    return count;
  }
  size_t left = s->size - s->pos;
  size_t step = size_t(count) > left ? left : size_t(count);
  s->pos += step;
  return OPJ_OFF_T(step);
}

OPJ_BOOL streamSeek(OPJ_OFF_T position, void* user) {
  MemoryStream* s = static_cast<MemoryStream*>(user);
  if (position < 0 || uint64_t(position) > s->size) return OPJ_FALSE;
  s->pos = size_t(position);
  return OPJ_TRUE;
}

void opjError(const char* message, void*) {
  char text[256];
  std::snprintf(text, sizeof text, "%s", message);
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) text[--n] = '\0';
  logMessage("Image: JPEG 2000 %s, FAILED", text);
}

void opjQuiet(const char*, void*) {}

inline uint32_t readBe32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

/**
 * The codestream of a file: the file itself, or in boxes the contents of the first "jp2c" box.
 * False when a box runs out of the file before one is found.
 */
bool findCodestream(const uint8_t* data, size_t size, bool boxes, const uint8_t** stream, size_t* streamSize) {
  if (!boxes) {
    *stream = data;
    *streamSize = size;
    return true;
  }
  size_t pos = 0;
  while (size - pos >= 8) {
    uint64_t length = readBe32(data + pos);
    size_t header = 8;
    if (length == 1) {
      if (size - pos < 16) return false;
      length = (uint64_t(readBe32(data + pos + 8)) << 32) | readBe32(data + pos + 12);
      header = 16;
    } else if (length == 0) {
      length = size - pos;  // the last box runs to the end of the file
    }
    if (length < header || length > size - pos) return false;
    if (std::memcmp(data + pos + 4, "jp2c", 4) == 0) {
      *stream = data + pos + header;
      *streamSize = size_t(length) - header;
      return true;
    }
    pos += size_t(length);
  }
  return false;
}

/** Tiles the decoder may set up for one picture (a game's picture has one, or a few). */
constexpr uint64_t kMaxTiles = 1024;
/**
 * Packets the decoder may walk for one picture: tiles x quality layers x resolutions x
 * components. A game's picture has a few hundred; a header of a few bytes can ask for millions
 * (62720 layers of 30 resolutions), each walked in turn, for seconds.
 */
constexpr uint64_t kMaxPackets = uint64_t(1) << 20;

inline uint32_t readBe16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | uint32_t(p[1]); }

/** The most layers and resolutions that the coding style segments (COD, COC) ask for. */
struct CodingStyles {
  uint64_t layers = 1;
  uint64_t resolutions = 1;
  void take(const uint8_t* segment, size_t length, uint32_t marker, uint32_t components) {
    if (marker == 0xFF52 && length >= 8) {  // Lcod, Scod, progression, layers, MCT, levels
      layers = std::max<uint64_t>(layers, readBe16(segment + 4));
      resolutions = std::max<uint64_t>(resolutions, uint64_t(segment[7]) + 1);
    } else if (marker == 0xFF53) {  // Lcoc, the component (two bytes beyond 256 components), Scoc, levels
      const size_t at = components < 257 ? 4 : 5;
      if (length > at) resolutions = std::max<uint64_t>(resolutions, uint64_t(segment[at]) + 1);
    }
  }
};

/**
 * Walks the marker segments of the main header and of every tile-part header from `pos` (after
 * the size marker) and gathers their coding styles. The walk stops where a segment runs out of
 * the data; what it has seen counts.
 */
CodingStyles codingStyles(const uint8_t* stream, size_t size, size_t pos, uint32_t components) {
  CodingStyles styles;
  size_t tilePart = 0;
  bool inTile = false;
  while (pos <= size && size - pos >= 4) {
    const uint32_t marker = readBe16(stream + pos);
    if (marker == 0xFF93) {  // start of data: on to the next tile-part
      if (!inTile) return styles;
      const uint32_t length = readBe32(stream + tilePart + 6);
      if (length == 0 || length > size - tilePart) return styles;  // the last tile-part
      pos = tilePart + length;
      inTile = false;
      continue;
    }
    if ((marker >> 8) != 0xFF) return styles;
    const size_t length = readBe16(stream + pos + 2);
    if (length < 2 || length > size - pos - 2) return styles;
    if (marker == 0xFF90) {  // start of tile-part
      if (length < 10) return styles;
      tilePart = pos;
      inTile = true;
    }
    styles.take(stream + pos + 2, length, marker, components);
    pos += 2 + length;
  }
  return styles;
}

/**
 * The tile count of the size marker that follows the codestream's start. The decoder sets up
 * every tile, empty or not, while it reads the header: a file of a hundred bytes could ask for
 * 65535 tiles and hold the game for seconds. 0 when there is no size marker to read (the
 * decoder then reports what is wrong).
 */
uint64_t tileCount(const uint8_t* stream, size_t size) {
  if (size < 42 || stream[0] != 0xFF || stream[1] != 0x4F || stream[2] != 0xFF || stream[3] != 0x51) return 0;
  const uint8_t* siz = stream + 4;  // Lsiz, Rsiz, then the sizes
  const uint64_t width = readBe32(siz + 4), height = readBe32(siz + 8);
  const uint64_t tileWidth = readBe32(siz + 20), tileHeight = readBe32(siz + 24);
  const uint64_t tileX = readBe32(siz + 28), tileY = readBe32(siz + 32);
  if (tileWidth == 0 || tileHeight == 0 || width <= tileX || height <= tileY) return 0;
  return ((width - tileX + tileWidth - 1) / tileWidth) * ((height - tileY + tileHeight - 1) / tileHeight);
}

// A component's sample scaled to 8 bits.
inline uint8_t sample8(const opj_image_comp_t& comp, OPJ_INT32 v) {
  if (comp.sgnd) v += 1 << (comp.prec - 1);
  if (v < 0) v = 0;
  if (comp.prec > 8) v >>= (comp.prec - 8);
  else if (comp.prec < 8) v = v * 255 / ((1 << comp.prec) - 1);
  return uint8_t(v > 255 ? 255 : v);
}

bool convertImage(const opj_image_t* decoded, KImage& image) {
  int64_t width = int64_t(decoded->x1) - decoded->x0;
  int64_t height = int64_t(decoded->y1) - decoded->y0;
  OPJ_UINT32 comps = decoded->numcomps;
  if (comps == 0 || !checkImageSize(width, height, "JPEG 2000")) return false;
  bool colour = comps >= 3;
  bool alpha = comps == 2 || comps >= 4;
  OPJ_UINT32 used = colour ? (alpha ? 4 : 3) : (alpha ? 2 : 1);
  for (OPJ_UINT32 i = 0; i < used; ++i) {
    const opj_image_comp_t& comp = decoded->comps[i];
    if (comp.data == nullptr || comp.w == 0 || comp.h == 0 || comp.prec < 1 || comp.prec > 31) {
      logMessage("Image: JPEG 2000 component %u is unusable, FAILED", i);
      return false;
    }
  }
  int bpp = alpha ? 32 : (colour ? 24 : 8);
  int kind = alpha ? K_COLOR_ALPHA : (colour ? K_COLOR_RGB : K_COLOR_PALETTE);
  if (!KImageAccess::allocate(image, int(width), int(height), bpp, kind, "JPEG 2000")) return false;

  // Components may be subsampled: each output pixel takes the component sample that covers it.
  const opj_image_comp_t* c = decoded->comps;
  for (int y = 0; y < int(height); ++y) {
    uint8_t* dst = KImageAccess::rowFromTop(image, y);
    for (int x = 0; x < int(width); ++x, dst += 4) {
      uint8_t v[4] = {0, 0, 0, 255};
      for (OPJ_UINT32 i = 0; i < used; ++i) {
        size_t cy = size_t(int64_t(y) * c[i].h / height);
        size_t cx = size_t(int64_t(x) * c[i].w / width);
        v[i] = sample8(c[i], c[i].data[cy * c[i].w + cx]);
      }
      if (colour) {
        dst[0] = v[2];
        dst[1] = v[1];
        dst[2] = v[0];
        dst[3] = alpha ? v[3] : 255;
      } else {
        dst[0] = dst[1] = dst[2] = v[0];
        dst[3] = alpha ? v[1] : 255;
      }
    }
  }
  return true;
}

}  // namespace

bool decodeJpeg2000(const uint8_t* data, size_t size, KImage& image) {
  static const uint8_t kCodestream[] = {0xFF, 0x4F, 0xFF, 0x51};
  static const uint8_t kBoxes[] = {0x00, 0x00, 0x00, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  OPJ_CODEC_FORMAT format;
  if (size >= sizeof kBoxes && std::memcmp(data, kBoxes, sizeof kBoxes) == 0) {
    format = OPJ_CODEC_JP2;
  } else if (size >= sizeof kCodestream && std::memcmp(data, kCodestream, sizeof kCodestream) == 0) {
    format = OPJ_CODEC_J2K;
  } else {
    logMessage("Image: JPEG 2000 signature missing, FAILED");
    return false;
  }

  const uint8_t* codestream = nullptr;
  size_t codestreamSize = 0;
  if (findCodestream(data, size, format == OPJ_CODEC_JP2, &codestream, &codestreamSize)) {
    const uint64_t tiles = tileCount(codestream, codestreamSize);
    if (tiles > kMaxTiles) {
      logMessage("Image: JPEG 2000 of %llu tiles, more than %llu, FAILED", static_cast<unsigned long long>(tiles),
                 static_cast<unsigned long long>(kMaxTiles));
      return false;
    }
    if (tiles > 0) {
      const uint32_t components = readBe16(codestream + 40);
      const size_t afterSize = 4 + size_t(readBe16(codestream + 4));
      const CodingStyles styles = codingStyles(codestream, codestreamSize, afterSize, components);
      const uint64_t packets = tiles * styles.layers * styles.resolutions * std::max<uint64_t>(components, 1);
      if (packets > kMaxPackets) {
        logMessage("Image: JPEG 2000 of %llu layers, %llu resolutions and %u components in %llu tiles, too many packets, FAILED",
                   static_cast<unsigned long long>(styles.layers), static_cast<unsigned long long>(styles.resolutions),
                   components, static_cast<unsigned long long>(tiles));
        return false;
      }
    }
  }

  MemoryStream memory = {data, size, 0};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  opj_codec_t* codec = opj_create_decompress(format);
  opj_image_t* decoded = nullptr;
  bool ok = false;
  if (stream != nullptr && codec != nullptr) {
    opj_stream_set_user_data(stream, &memory, nullptr);
    opj_stream_set_user_data_length(stream, size);
    opj_stream_set_read_function(stream, streamRead);
    opj_stream_set_skip_function(stream, streamSkip);
    opj_stream_set_seek_function(stream, streamSeek);
    opj_set_error_handler(codec, opjError, nullptr);
    opj_set_warning_handler(codec, opjQuiet, nullptr);
    opj_set_info_handler(codec, opjQuiet, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // Strict: a codestream cut short is an error, not a partly grey picture.
    if (opj_setup_decoder(codec, &parameters) && opj_decoder_set_strict_mode(codec, OPJ_TRUE) &&
        opj_read_header(stream, codec, &decoded)) {
      int64_t width = int64_t(decoded->x1) - decoded->x0;
      int64_t height = int64_t(decoded->y1) - decoded->y0;
      // The size is checked before the decoder allocates the image's samples.
      if (checkImageSize(width, height, "JPEG 2000") && decoded->numcomps >= 1 && decoded->numcomps <= 16 &&
          opj_decode(codec, stream, decoded) && opj_end_decompress(codec, stream)) {
        ok = convertImage(decoded, image);
      } else if (decoded->numcomps < 1 || decoded->numcomps > 16) {
        logMessage("Image: JPEG 2000 with %u components, FAILED", decoded->numcomps);
      }
    }
  }
  if (decoded != nullptr) opj_image_destroy(decoded);
  if (codec != nullptr) opj_destroy_codec(codec);
  if (stream != nullptr) opj_stream_destroy(stream);
  if (!ok) KImageAccess::reset(image);
  return ok;
}
