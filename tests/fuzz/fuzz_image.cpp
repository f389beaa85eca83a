// An image file of one format, read as the game reads its pictures: from a file whose extension
// chooses the decoder. The target's file name (FUZZ_IMAGE_FILE) gives the format.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FuzzInput.h"
#include "KImage.h"

#ifndef FUZZ_IMAGE_FILE
#error "FUZZ_IMAGE_FILE names the input file, e.g. \"input.png\""
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::InputFile(FUZZ_IMAGE_FILE, data, size);
  std::unique_ptr<KImage> image(readImageFile(path.c_str()));
  if (image == nullptr) return 0;
  if (!image->isValid()) {
    // An image that failed to decode is empty, never a size without pixels.
    if (image->getPixels() != nullptr || image->getWidth() != 0 || image->getHeight() != 0) std::abort();
    return 0;
  }
  // Every pixel the size promises is there: the sanitizer sees a short buffer at its last byte.
  const size_t bytes = size_t(image->getWidth()) * size_t(image->getHeight()) * 4;
  const uint8_t* pixels = image->getPixels();
  if (pixels == nullptr) std::abort();
  volatile uint8_t last = pixels[bytes - 1];
  (void)last;
  const KImageColor corner = image->getPixelColor(image->getWidth() - 1, image->getHeight() - 1);
  (void)corner;
  return 0;
}
