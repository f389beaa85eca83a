// A picture loaded as each renderer loads it: decoded, spliced or not, with or without an alpha
// mask from a second file, into texture pages (the portable picture core with each renderer's
// load rules, over a back end that keeps nothing). The first byte chooses: bits 0-2 the colour
// file's format, bits 3-5 the mask's, bit 6 a mask, bit 7 splicing; the next two bytes give the
// colour file's length, the mask file is what follows it.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "KNullRenderer.h"
#include "KRendererTable.h"

namespace {

const char* const kNames[] = {"colour.png", "colour.jpg", "colour.bmp", "colour.tga", "colour.j2k",
                              "colour.jp2", "colour.png", "colour.png"};
const char* const kMaskNames[] = {"mask.png", "mask.jpg", "mask.bmp", "mask.tga", "mask.j2k",
                                  "mask.jp2", "mask.png", "mask.png"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t choice = data[0];
  size_t colourSize = size_t(data[1]) | (size_t(data[2]) << 8);
  data += 3;
  size -= 3;
  if (colourSize > size) colourSize = size;
  const std::string colour = fuzz::InputFile(kNames[choice & 7], data, colourSize);
  const bool splice = (choice & 0x80) != 0;
  const std::string mask =
      (choice & 0x40) ? fuzz::InputFile(kMaskNames[(choice >> 3) & 7], data + colourSize, size - colourSize) : "";
  for (const RendererKind kind : {K_RENDERER_OPENGL, K_RENDERER_D3D7, K_RENDERER_D3D9, K_RENDERER_SOFTWARE}) {
    const KRendererRow& row = rendererRow(kind);
    KGraphicNull picture(*row.loadRules, row.drawRules);
    if (choice & 0x40) {
      picture.loadImageWithAlphaMask(colour.c_str(), mask.c_str(), true, true, splice, 0, nullptr);
    } else {
      picture.loadImageFile(colour.c_str(), true, true, splice, 0, nullptr);
    }
  }
  return 0;
}
