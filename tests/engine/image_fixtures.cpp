/*
 * Builds small images with known pixels in memory, as PNG, JPEG, JPEG 2000, BMP and TGA, and adds
 * helpers for temporary files and captured log lines. The PNG, JPEG and JPEG 2000 data come from
 * their libraries, which write into memory; BMP and TGA files are put together byte by byte, which
 * fixes their header, row order and packets exactly. Several builders encode the same 3 x 2
 * kPicture, so one set of expected pixels serves several formats. Changing the size of that table
 * means changing the widths, heights and byte counts written out in those builders.
 */
#include "image_fixtures.h"

#include "KLog.h"

#include <cstdio>  // jpeglib.h needs FILE first

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#if defined(_WIN32)
#include <process.h>
#define KELVARN_GETPID _getpid
#else
#include <unistd.h>
#define KELVARN_GETPID getpid
#endif

namespace fixtures {

// Indexed [row][column] with the top row first. The two rows differ, so a flipped picture shows,
// and the last pixel has three unequal channels, so swapped channels show even there.
const Rgba kPicture[2][3] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
    {{255, 255, 255, 255}, {0, 0, 0, 255}, {10, 20, 30, 255}},
};

namespace {

// The io pointer is the Bytes object that writePng registers, so the output grows with each chunk
// libpng hands over.
void appendPng(png_structp png, png_bytep data, size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Writes a PNG of `rows` (top row first, already in the file's sample layout).
Bytes writePng(int width, int height, int colorType, int bitDepth, const std::vector<Bytes>& rows,
               const std::vector<png_color>& palette = {}, const Bytes& trns = {}) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, which frees both structs and returns an empty
  // result. It has to be set before the calls below that can fail.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendPng, nullptr);
  png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
  png_write_info(png, info);
  for (const Bytes& row : rows) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes writeJpeg(int width, int height, int components, J_COLOR_SPACE space, const Bytes& samples) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The standard error handler ends the process on a fatal error, so there is no failure path to
  // handle here.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = space;
  // The defaults depend on in_color_space, so that is set first; the quality comes after, or the
  // defaults would overwrite it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // Samples are packed without row padding. The cast is there because the API takes a non-const
    // pointer, though it only reads the row.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * size_t(width * components));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer, buffer + size);
  // jpeg_mem_dest allocates the buffer with malloc and leaves it to the caller, so it is copied
  // and then freed.
  std::free(buffer);
  return out;
}

// Low byte first, the order BMP uses: put32 of 78 gives 4E 00 00 00.
void put16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// BITMAPFILEHEADER + BITMAPINFOHEADER for a file of `paletteEntries` colours and `imageBytes`.
Bytes bmpHeaders(int width, int height, int bpp, uint32_t paletteEntries, uint32_t imageBytes) {
  Bytes out = {'B', 'M'};
  // Pixels start after both headers and the palette, at 4 bytes an entry: bmp8 has 6 entries, so
  // 14 + 40 + 24 = 78, and its 8 image bytes make a file of 86.
  uint32_t offset = 14 + 40 + paletteEntries * 4;
  put32(out, offset + imageBytes);
  put32(out, 0);
  put32(out, offset);
  put32(out, 40);
  put32(out, uint32_t(width));
  // A negative height marks rows stored from the top; -2 is written as FE FF FF FF.
  put32(out, uint32_t(height));
  put16(out, 1);
  put16(out, uint32_t(bpp));
  put32(out, 0);
  put32(out, imageBytes);
  put32(out, 2835);
  put32(out, 2835);
  put32(out, paletteEntries);
  put32(out, 0);
  return out;
}

// Width 3 and height 2 are fixed in the bytes, low byte first, so this header fits kPicture alone.
Bytes tgaHeader(uint8_t type, uint8_t depth, uint8_t descriptor) {
  return {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, depth, descriptor};
}

// A growing buffer with a write position. After a seek backwards, a write replaces bytes in place
// and leaves those behind it; moving past the end fills the gap with zeros.
struct MemoryOut {
  Bytes bytes;
  size_t pos = 0;
};

OPJ_SIZE_T opjWrite(void* buffer, OPJ_SIZE_T count, void* user) {
  MemoryOut* out = static_cast<MemoryOut*>(user);
  if (out->pos + count > out->bytes.size()) out->bytes.resize(out->pos + count);
  std::memcpy(out->bytes.data() + out->pos, buffer, count);
  out->pos += count;
  return count;
}
OPJ_OFF_T opjSkip(OPJ_OFF_T count, void* user) {
  MemoryOut* out = static_cast<MemoryOut*>(user);
  out->pos += size_t(count);
  if (out->pos > out->bytes.size()) out->bytes.resize(out->pos);
  return count;
}
OPJ_BOOL opjSeek(OPJ_OFF_T position, void* user) {
  MemoryOut* out = static_cast<MemoryOut*>(user);
  out->pos = size_t(position);
  if (out->pos > out->bytes.size()) out->bytes.resize(out->pos);
  return OPJ_TRUE;
}

}  // namespace

Bytes pngRgb(bool alpha) {
  std::vector<Bytes> rows;
  for (const auto& line : kPicture) {
    Bytes row;
    for (const Rgba& p : line) {
      row.insert(row.end(), {p.r, p.g, p.b});
      // The black pixel is recognised by its address to get a half-transparent alpha, so the loops
      // must go over references into kPicture, not copies.
      if (alpha) row.push_back(&p == &kPicture[1][1] ? 0x80 : p.a);
    }
    rows.push_back(row);
  }
  return writePng(3, 2, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 8, rows);
}

Bytes pngPaletteTrns() {
  std::vector<png_color> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  // A tRNS chunk may be shorter than the palette; here entry 0 is fully transparent and entry 1
  // partly.
  Bytes trns = {0, 64, 255};  // entry 3 has no tRNS value: opaque
  // 2 bits per index, 4 indices per byte, top row 0 1 2 3, bottom row 3 2 1 0.
  std::vector<Bytes> rows = {{0x1B}, {0xE4}};
  return writePng(4, 2, PNG_COLOR_TYPE_PALETTE, 2, rows, palette, trns);
}

Bytes pngRgb16() {
  // PNG stores 16-bit samples high byte first, so the first pixel is 0x1234, 0x5678, 0x9ABC and
  // the second 0xFFFF, 0x0000, 0x8000.
  std::vector<Bytes> rows = {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00}};
  return writePng(2, 1, PNG_COLOR_TYPE_RGB, 16, rows);
}

Bytes pngGrey(int width, int height) {
  std::vector<Bytes> rows;
  for (int y = 0; y < height; ++y) {
    Bytes row;
    // The pattern wraps at 256: x = 40, y = 0 gives 280 & 255 = 24.
    for (int x = 0; x < width; ++x) row.push_back(uint8_t((x * 7 + y * 13) & 255));
    rows.push_back(row);
  }
  return writePng(width, height, PNG_COLOR_TYPE_GRAY, 8, rows);
}

Bytes jpegGrey() {
  Bytes samples;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) samples.push_back(x < 8 ? 40 : 200);
  return writeJpeg(16, 16, 1, JCS_GRAYSCALE, samples);
}

Bytes jpegQuadrants() {
  Bytes samples;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      Rgba c = y < 8 ? (x < 8 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255})
                     : (x < 8 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255});
      samples.insert(samples.end(), {c.r, c.g, c.b});
    }
  }
  return writeJpeg(16, 16, 3, JCS_RGB, samples);
}

Bytes bmp24(bool topDown) {
  Bytes out = bmpHeaders(3, topDown ? -2 : 2, 24, 0, 24);
  for (int i = 0; i < 2; ++i) {
    // The file's first row is the picture's bottom row unless topDown is set.
    int row = topDown ? i : 1 - i;
    for (const Rgba& p : kPicture[row]) out.insert(out.end(), {p.b, p.g, p.r});
    out.insert(out.end(), {0, 0, 0});  // 9 bytes padded to 12
  }
  return out;
}

Bytes bmp8() {
  Bytes out = bmpHeaders(3, 2, 8, 6, 8);
  for (const auto& line : kPicture)
    for (const Rgba& p : line) out.insert(out.end(), {p.b, p.g, p.r, 0});
  // Each row of 3 indices is padded to 4 bytes.
  out.insert(out.end(), {3, 4, 5, 0, 0, 1, 2, 0});  // bottom row: entries 3..5; top row: 0..2
  return out;
}

Bytes tgaRle24(bool topOrigin) {
  Bytes out = tgaHeader(10, 24, topOrigin ? 0x20 : 0x00);
  auto bgr = [&](const Rgba& p) { out.insert(out.end(), {p.b, p.g, p.r}); };
  // Without the top-origin bit the rows are stored from the bottom, so the bottom row goes first.
  const auto& first = kPicture[topOrigin ? 0 : 1];
  // The first packet runs over the end of a row, so a decoder has to carry its count into the next
  // one.
  const auto& second = kPicture[topOrigin ? 1 : 0];
  // A raw packet of 4 pixels (a whole row and one more), a run packet of 1, a raw packet of 1.
  out.push_back(0x03);
  for (const Rgba& p : first) bgr(p);
  bgr(second[0]);
  out.push_back(0x80);
  bgr(second[1]);
  out.push_back(0x00);
  bgr(second[2]);
  return out;
}

Bytes tga32() {
  // The low four descriptor bits give the alpha depth, here 8; with no origin bit set, the loop
  // writes the bottom row first.
  Bytes out = tgaHeader(2, 32, 0x08);
  for (int row = 1; row >= 0; --row)
    for (const Rgba& p : kPicture[row]) out.insert(out.end(), {p.b, p.g, p.r, uint8_t(&p == &kPicture[1][1] ? 0x80 : 0xFF)});
  return out;
}

Bytes jpeg2000(bool jp2) {
  opj_image_cmptparm_t params[3];
  std::memset(params, 0, sizeof params);
  for (auto& p : params) {
    p.dx = p.dy = 1;
    p.w = 3;
    p.h = 2;
    p.prec = 8;
    p.sgnd = 0;
  }
  opj_image_t* image = opj_image_create(3, params, OPJ_CLRSPC_SRGB);
  image->x0 = image->y0 = 0;
  image->x1 = 3;
  image->y1 = 2;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // Components are separate planes with one int per sample, 3 to a row.
      image->comps[0].data[y * 3 + x] = kPicture[y][x].r;
      image->comps[1].data[y * 3 + x] = kPicture[y][x].g;
      image->comps[2].data[y * 3 + x] = kPicture[y][x].b;
    }
  }
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.numresolution = 1;  // the picture is too small for more
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0;  // lossless
  parameters.cp_disto_alloc = 1;
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  MemoryOut out;
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  // The stream writes into the local out and gets no function to free it, so out must outlive the
  // stream.
  opj_stream_set_user_data(stream, &out, nullptr);
  opj_stream_set_write_function(stream, opjWrite);
  opj_stream_set_skip_function(stream, opjSkip);
  opj_stream_set_seek_function(stream, opjSeek);
  // The chain stops at the first step that fails; the cleanup below runs either way, and a failure
  // returns empty bytes.
  bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
            opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok ? out.bytes : Bytes();
}

std::string tempPath(const std::string& name) {
  std::filesystem::path folder = std::filesystem::temp_directory_path();
  // The process id keeps test programs running side by side apart; within one process, equal names
  // give the same path.
  return (folder / ("kelvarn_" + std::to_string(KELVARN_GETPID()) + "_" + name)).string();
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also reports data that could not be flushed.
  return std::fclose(file) == 0 && ok;
}

LogLines::LogLines() : path_(tempPath("log.txt")) {
  file_ = std::fopen(path_.c_str(), "w");
  // The callback keeps this pointer until the destructor runs, so the object must stay where it
  // was built.
  setLogOutput(file_, [](void* user, const char* line) { static_cast<LogLines*>(user)->lines.push_back(line); }, this);
}

LogLines::~LogLines() {
  // The output is detached before the file is closed and removed. It is reset, not put back to an
  // earlier target, so two objects should not overlap.
  setLogOutput(nullptr);
  if (file_ != nullptr) std::fclose(file_);
  std::remove(path_.c_str());
}

// Matches a case-sensitive substring within a single line; an empty text matches as soon as one
// line was logged.
bool LogLines::any(const std::string& text) const {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace fixtures
