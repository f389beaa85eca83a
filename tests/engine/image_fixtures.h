// Small image files made at test time, straight through the format libraries or byte by byte,
// so that the engine's readers are checked against files they did not write themselves; and the
// log capture that the engine tests share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

struct Rgba {
  uint8_t r, g, b, a;
};

/**
 * The asymmetric 3 x 2 test picture, top row first: red, green, blue / white, black, (10, 20, 30),
 * all opaque. Any row or column swap or channel swap shows.
 */
extern const Rgba kPicture[2][3];

/** libpng: an 8-bit RGB (or RGBA) PNG of kPicture, top row first. */
Bytes pngRgb(bool alpha);
/** libpng: a 2-bit palette PNG (4 entries) with a tRNS chunk; 4 x 2, indices 0..3 / 3..0. */
Bytes pngPaletteTrns();
/** libpng: a 16-bit RGB PNG of 2 x 1 pixels: (0x1234, 0x5678, 0x9ABC), (0xFFFF, 0x0000, 0x8000). */
Bytes pngRgb16();
/** libpng: an 8-bit grey PNG of width x height with pixel value (x * 7 + y * 13) & 255. */
Bytes pngGrey(int width, int height);

/** libjpeg: a greyscale JPEG of 16 x 16, left half 40, right half 200 (quality 100). */
Bytes jpegGrey();
/** libjpeg: a colour JPEG of 16 x 16: top-left red, top-right green, bottom-left blue, bottom-right white. */
Bytes jpegQuadrants();

/** Hand-built 24-bit BMP of kPicture (rows padded to 4 bytes), bottom-up, or top-down. */
Bytes bmp24(bool topDown);
/** Hand-built 8-bit palette BMP of kPicture (palette of 6 entries). */
Bytes bmp8();

/** Hand-built run-length TGA (type 10, 24-bit) of kPicture; packets cross the row boundary. */
Bytes tgaRle24(bool topOrigin);
/** Hand-built uncompressed 32-bit TGA of kPicture with alpha 0x80 on the black pixel. */
Bytes tga32();

/** OpenJPEG, lossless: kPicture as a raw codestream (jp2 false) or in boxes (jp2 true). */
Bytes jpeg2000(bool jp2);

/** A file name in the temporary folder, unique to this process and `name`. */
std::string tempPath(const std::string& name);
/** Writes `bytes` to `path`; false on failure. */
bool writeFile(const std::string& path, const Bytes& bytes);

/** Switches the engine's log on while alive and keeps every line it writes. */
class LogLines {
 public:
  LogLines();
  ~LogLines();
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  /** True when some line contains `text`. */
  bool any(const std::string& text) const;
  std::vector<std::string> lines;

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace fixtures
