// JPEG files through libjpeg: grey, colour and CMYK/YCCK files decoded to BGRA; writing colour
// files. A file that ends before its image does is refused rather than padded.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "KLog.h"
#include "image/KImageCodecs.h"

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

void jpegErrorExit(j_common_ptr info) {
  JpegError* error = reinterpret_cast<JpegError*>(info->err);
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  logMessage("Image: JPEG %s, FAILED", text);
  std::longjmp(error->jump, 1);
}

void jpegMessage(j_common_ptr info, int level) {
  // Only warnings matter: the data ending before the image does, at the end of the buffer or at a
  // marker (a file cut short and closed again). Such a file is refused, so the decoder stops here
  // rather than make the rest of the image from padding, which for a small file declaring a large
  // multi-scan image takes seconds. A complete image missing only its end marker is kept.
  const int code = info->err->msg_code;
  if (level >= 0 || !info->is_decompressor || (code != JWRN_JPEG_EOF && code != JWRN_HIT_MARKER)) return;
  const j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(info);
  if (d->output_height == 0 || d->output_scanline >= d->output_height) return;
  logMessage("Image: JPEG data end before the image does, FAILED");
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

struct JpegReadContext {
  jpeg_decompress_struct info;
  JpegError error;
  KImage* image;
  const uint8_t* data;
  size_t size;
};

bool readJpeg(JpegReadContext* c) {
  jpeg_create_decompress(&c->info);
  jpeg_mem_src(&c->info, const_cast<unsigned char*>(c->data), static_cast<unsigned long>(c->size));
  jpeg_read_header(&c->info, TRUE);
  if (!checkImageSize(c->info.image_width, c->info.image_height, "JPEG")) return false;

  J_COLOR_SPACE source = c->info.jpeg_color_space;
  bool cmyk = source == JCS_CMYK || source == JCS_YCCK;
  bool grey = source == JCS_GRAYSCALE;
  c->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&c->info);
  int width = int(c->info.output_width);
  int height = int(c->info.output_height);
  if (c->info.output_components != 4 ||
      !KImageAccess::allocate(*c->image, width, height, grey ? 8 : 24, grey ? K_COLOR_PALETTE : K_COLOR_RGB, "JPEG")) {
    return false;
  }
  while (c->info.output_scanline < c->info.output_height) {
    JSAMPROW row = KImageAccess::rowFromTop(*c->image, int(c->info.output_scanline));
    if (jpeg_read_scanlines(&c->info, &row, 1) != 1) return false;
    if (cmyk) {
      // Adobe files store CMYK inverted: each channel times K gives the colour.
      for (int x = 0; x < width; ++x) {
        uint8_t* p = row + x * 4;
        int C = p[0], M = p[1], Y = p[2], K = p[3];
        p[0] = uint8_t(Y * K / 255);
        p[1] = uint8_t(M * K / 255);
        p[2] = uint8_t(C * K / 255);
        p[3] = 255;
      }
    }
  }
  jpeg_finish_decompress(&c->info);
  return true;
}

}  // namespace

bool decodeJpeg(const uint8_t* data, size_t size, KImage& image) {
  if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) {
    logMessage("Image: JPEG signature missing, FAILED");
    return false;
  }
  // Kept on the heap: the decoder's state must not sit in automatic variables across longjmp.
  std::unique_ptr<JpegReadContext> holder(new (std::nothrow) JpegReadContext());
  if (!holder) return false;
  JpegReadContext* const c = holder.get();
  c->image = &image;
  c->data = data;
  c->size = size;
  c->info.err = jpeg_std_error(&c->error.manager);
  c->error.manager.error_exit = jpegErrorExit;
  c->error.manager.emit_message = jpegMessage;
  volatile bool ok = false;
  if (setjmp(c->error.jump) == 0) ok = readJpeg(c);
  jpeg_destroy_decompress(&c->info);
  if (!ok) KImageAccess::reset(image);
  return ok;
}

namespace {

struct JpegWriteContext {
  jpeg_compress_struct info;
  JpegError error;
  unsigned char* buffer;  // what the library writes into; it may replace it with a larger one
  unsigned long size;
  unsigned char* own;     // the buffer we gave it, freed by us in every case
};

bool writeJpeg(JpegWriteContext* c, const KImage* image, int quality) {
  jpeg_create_compress(&c->info);
  jpeg_mem_dest(&c->info, &c->buffer, &c->size);
  c->info.image_width = JDIMENSION(image->getWidth());
  c->info.image_height = JDIMENSION(image->getHeight());
  c->info.input_components = 4;
  c->info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&c->info);
  jpeg_set_quality(&c->info, quality, TRUE);
  jpeg_start_compress(&c->info, TRUE);
  const uint8_t* pixels = image->getPixels();
  int height = image->getHeight();
  size_t pitch = size_t(image->getWidth()) * 4;
  while (c->info.next_scanline < c->info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(height - 1 - int(c->info.next_scanline)) * pitch);
    jpeg_write_scanlines(&c->info, &row, 1);
  }
  jpeg_finish_compress(&c->info);
  return true;
}

}  // namespace

bool encodeJpeg(const KImage& image, int quality, std::vector<uint8_t>* out) {
  std::unique_ptr<JpegWriteContext> holder(new (std::nothrow) JpegWriteContext());
  if (!holder) return false;
  JpegWriteContext* const c = holder.get();
  c->info.err = jpeg_std_error(&c->error.manager);
  c->error.manager.error_exit = jpegErrorExit;
  c->error.manager.emit_message = jpegMessage;
  // Give the library a buffer larger than any picture it compresses needs, so that it does not
  // have to grow it: a buffer it grew is only handed back at the end of a successful write, and
  // after a failure the pointer we hold would name memory it already freed.
  const unsigned long guess = static_cast<unsigned long>(image.getWidth()) * image.getHeight() * 4 + 65536;
  c->own = static_cast<unsigned char*>(std::malloc(guess));
  if (!c->own) {
    logMessage("Image: no memory to write a %dx%d JPEG FAILED", image.getWidth(), image.getHeight());
    return false;
  }
  c->buffer = c->own;
  c->size = guess;
  volatile bool ok = false;
  if (setjmp(c->error.jump) == 0) ok = writeJpeg(c, &image, quality);
  jpeg_destroy_compress(&c->info);
  if (ok && c->buffer != nullptr) out->assign(c->buffer, c->buffer + c->size);
  if (ok && c->buffer != c->own) std::free(c->buffer);  // the library grew it after all
  std::free(c->own);
  return ok && !out->empty();
}
