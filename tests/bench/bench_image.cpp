// Decoding a 1024 x 768 PNG and JPEG through the engine's image layer (readImageMemory and
// readImageFile) against the library alone (libpng or libjpeg straight into a 4-byte-per-pixel
// buffer, the layout the engine needs too). Prints the median time of each and the layer's extra.
// A decode makes a new picture, so the library-alone figure that the layer is held against
// allocates its output buffer per decode too; the figure with one buffer reused for every decode
// is printed beside it (on Windows fresh large allocations cost page faults that show there).
#include <cstdio>  // jpeglib.h needs FILE first

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KImage.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kRuns = 41;

// A picture with smooth areas, edges and some noise, like the game's backgrounds.
void makePicture(KImage& image) {
  image.create(kWidth, kHeight, false);
  uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      int noise = int((seed >> 16) & 15);
      int band = ((x / 64) + (y / 48)) & 1 ? 40 : 0;
      image.setPixelColor(x, y,
                          KImageColor{uint8_t((x * 255 / kWidth + noise) & 255), uint8_t((y * 255 / kHeight + band) & 255),
                                      uint8_t(((x ^ y) & 127) + noise), 255});
    }
  }
}

double medianMs(const std::function<bool()>& decode) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    auto start = std::chrono::steady_clock::now();
    if (!decode()) {
      std::fprintf(stderr, "decode failed\n");
      std::exit(1);
    }
    auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct PngSource {
  const std::vector<uint8_t>* data;
  size_t pos;
};

void pngRead(png_structp png, png_bytep out, size_t count) {
  PngSource* s = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > s->data->size() - s->pos) png_error(png, "truncated");
  std::memcpy(out, s->data->data() + s->pos, count);
  s->pos += count;
}

bool libpngAlone(const std::vector<uint8_t>& file, uint8_t* pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngSource source = {&file, 0};
  std::vector<png_bytep> rows(kHeight);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, pngRead);
  png_read_info(png, info);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  for (int y = 0; y < kHeight; ++y) rows[y] = pixels + size_t(y) * kWidth * 4;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool libjpegAlone(const std::vector<uint8_t>& file, uint8_t* pixels) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, const_cast<unsigned char*>(file.data()), (unsigned long)file.size());
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + size_t(info.output_scanline) * kWidth * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

void report(const char* format, double reused, double alone, double layer, double file) {
  std::printf("%s:\n", format);
  std::printf("  library alone, buffer reused     %8.3f ms\n", reused);
  std::printf("  library alone, new buffer        %8.3f ms\n", alone);
  std::printf("  layer, readImageMemory           %8.3f ms  %+6.1f %%\n", layer, (layer / alone - 1) * 100);
  std::printf("  layer, readImageFile             %8.3f ms  %+6.1f %%\n", file, (file / alone - 1) * 100);
}

// The library decoding into a buffer of its own, made for this decode.
template <typename Decode>
bool withNewBuffer(Decode decode, const std::vector<uint8_t>& file) {
  // Uninitialised, like the layer's storage.
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(kWidth) * kHeight * 4]);
  return decode(file, buffer.get());
}

}  // namespace

int main() {
  KImage picture;
  makePicture(picture);
  std::vector<uint8_t> pngFile, jpegFile;
  if (!picture.encode(K_IMAGE_PNG, &pngFile) || !picture.encode(K_IMAGE_JPG, &jpegFile)) {
    std::fprintf(stderr, "encoding the test picture failed\n");
    return 1;
  }
  std::string pngPath = "bench_image_1024x768.png";
  std::string jpegPath = "bench_image_1024x768.jpg";
  for (auto& f : {std::make_pair(&pngPath, &pngFile), std::make_pair(&jpegPath, &jpegFile)}) {
    std::FILE* out = std::fopen(f.first->c_str(), "wb");
    if (out == nullptr || std::fwrite(f.second->data(), 1, f.second->size(), out) != f.second->size()) return 1;
    std::fclose(out);
  }
  std::printf("%d x %d pixels; PNG %zu bytes, JPEG %zu bytes; median of %d runs\n", kWidth, kHeight, pngFile.size(),
              jpegFile.size(), kRuns);

  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
  auto layerMemory = [](const char* name, const std::vector<uint8_t>& file) {
    return [name, &file] {
      std::unique_ptr<KImage> image(readImageMemory(name, file.data(), (unsigned long)file.size()));
      return image && image->getWidth() == kWidth;
    };
  };
  auto layerFile = [](const std::string& path) {
    return [&path] {
      std::unique_ptr<KImage> image(readImageFile(path.c_str()));
      return image && image->getWidth() == kWidth;
    };
  };

  double pngReused = medianMs([&] { return libpngAlone(pngFile, pixels.data()); });
  double pngAlone = medianMs([&] { return withNewBuffer(libpngAlone, pngFile); });
  double pngLayer = medianMs(layerMemory("x.png", pngFile));
  double pngLayerFile = medianMs(layerFile(pngPath));
  double jpegReused = medianMs([&] { return libjpegAlone(jpegFile, pixels.data()); });
  double jpegAlone = medianMs([&] { return withNewBuffer(libjpegAlone, jpegFile); });
  double jpegLayer = medianMs(layerMemory("x.jpg", jpegFile));
  double jpegLayerFile = medianMs(layerFile(jpegPath));
  report("PNG", pngReused, pngAlone, pngLayer, pngLayerFile);
  report("JPEG", jpegReused, jpegAlone, jpegLayer, jpegLayerFile);
  std::remove(pngPath.c_str());
  std::remove(jpegPath.c_str());
  bool withinGoal = pngLayer <= pngAlone * 1.10 && jpegLayer <= jpegAlone * 1.10;
  std::printf("readImageMemory within 10 %% of the library with a new buffer: %s\n", withinGoal ? "yes" : "no");
  return 0;
}
