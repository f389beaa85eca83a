// The portable picture core: loading (phases, splicing, colour key and edge colouring),
// settings, pictures from pixel buffers, the splice walk, the screen-copy filter and the fan-out
// of the drawing forms onto the renderer's primitives.
#include "KGraphicBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "KImage.h"
#include "KLog.h"

namespace {

// The figures of every picture alive, kept by the pictures themselves.
KGraphicBase::LiveFigures livePictures = {0, 0, 0};

// The smallest power of two, at least `minimum`, not below the larger of the two sides; 0 above `largest`.
int powerOfTwoSide(int a, int b, int minimum, int largest) {
  // The doubling runs in 64 bits, so no int side can overflow it, and the limit is tested only at
  // the end. A 300 x 200 picture with a minimum of 4 gives 512; a side of 3000 with a largest of
  // 2048 climbs to 4096 and gives 0.
  const int64_t wanted = std::max<int64_t>(std::max(a, b), minimum);
  int64_t side = 1;
  while (side < wanted) side *= 2;
  return side > largest ? 0 : static_cast<int>(side);
}

}  // namespace

// A null `draw` makes a picture that can still be loaded and measured: each drawing form tests
// draw_ before reading a rule from it and returns without drawing.
KGraphicBase::KGraphicBase(const KLoadRules& load, const KDrawRules* draw) : load_(load), draw_(draw) {
  // freePageBuffers deletes whatever these pointers hold, so they must be null before the first
  // load or the destructor gets to them.
  for (uint8_t*& buffer : pageBuffers) buffer = nullptr;
  std::memset(spliceList, 0, sizeof(spliceList));
  ++livePictures.pictures;
}

// Settles the host memory and the live figures. releaseDeviceImage is not called here, so the
// device's part of the picture has to be released before this destructor runs.
KGraphicBase::~KGraphicBase() {
  freePageBuffers();
  // Takes the picture's bytes out of the totals if an image is still held; after a releaseImage
  // the count is already 0 and this changes nothing.
  countImage(0);
  --livePictures.pictures;
}

// Hands out a copy, so the figures a caller holds do not follow later loads.
KGraphicBase::LiveFigures KGraphicBase::liveFigures() { return livePictures; }

// Replaces this picture's share of the live totals by `bytes`, the size of its current image, with
// 0 meaning no image. Going from 0 to 1048576 adds one image and the bytes; from there to 4194304
// leaves the image count alone and adds only the difference.
void KGraphicBase::countImage(uint64_t bytes) {
  // Also keeps a repeated countImage(0) from lowering the image count twice, which matters because
  // releaseImage may run several times in a row.
  if (countedBytes == bytes) return;
  if (countedBytes == 0) ++livePictures.images;
  if (bytes == 0) --livePictures.images;
  livePictures.imageBytes = livePictures.imageBytes - countedBytes + bytes;
  countedBytes = bytes;
}

// Gives the side of a square power-of-two texture for the size, or 0 when it would pass
// kMaxTextureSide.
int KGraphicBase::textureSideFor(int width, int height, int minimum) {
  return powerOfTwoSide(width, height, minimum, kMaxTextureSide);
}

// Picks the texture size for a picture under one of three rules. For 300 x 100, SquareFrom4 gives
// 512 x 512, PowerOfTwoSides gives 512 x 128 when non-square textures are allowed and 512 x 512
// otherwise, and ImageSize keeps 300 x 100. False, with both results 0, means the picture does not
// fit within `largest`.
bool KGraphicBase::textureSizeFor(KTextureSize rule, int width, int height, bool nonSquare, int* textureWidth,
                                  int* textureHeight, int largest) {
  auto side = [largest](int a, int b, int minimum) { return powerOfTwoSide(a, b, minimum, largest); };
  int w = 0, h = 0;
  switch (rule) {
    case KTextureSize::SquareFrom4: w = h = side(width, height, 4); break;
    case KTextureSize::PowerOfTwoSides:
      if (nonSquare) {
        // The 1 passed for the other side takes it out of the maximum, so each side is rounded up
        // on its own.
        w = side(width, 1, 1);
        h = side(1, height, 1);
      } else {
        w = h = side(width, height, 1);
      }
      break;
    case KTextureSize::ImageSize:
      w = width > largest ? 0 : width;
      h = height > largest ? 0 : height;
      break;
  }
  // One side that does not fit clears both, so a caller gets either a full size or 0 x 0, never a
  // mixture.
  if (w <= 0 || h <= 0) w = h = 0;
  *textureWidth = w;
  *textureHeight = h;
  return w > 0;
}

// --- Settings ----------------------------------------------------------------------------------

void KGraphicBase::setLinearFiltering(bool linear) {
  // The field is set before the call because applyFiltering takes no argument; the setting
  // survives releaseImage and so outlives the image it was made for. setTextureWrap works the same
  // way.
  linearFiltering = linear;
  applyFiltering();
}

void KGraphicBase::setTextureWrap(int mode) {
  wrapMode = mode;
  applyWrap();
}

void KGraphicBase::setColorKey(bool enable, unsigned char r, unsigned char g, unsigned char b) {
  colorKeyOn = enable;
  colorKeyRed = r;
  colorKeyGreen = g;
  colorKeyBlue = b;
}

bool KGraphicBase::keyMatches(uint8_t r, uint8_t g, uint8_t b) const {
  // The match is exact on all three channels, with no tolerance: with a key of (255, 0, 255), a
  // pixel of (255, 0, 254) stays visible.
  return colorKeyOn && r == colorKeyRed && g == colorKeyGreen && b == colorKeyBlue;
}

void KGraphicBase::colourKey(uint8_t key[3]) const {
  key[0] = colorKeyRed;
  key[1] = colorKeyGreen;
  key[2] = colorKeyBlue;
}

void KGraphicBase::setBlendMode(int mode) {
  // A mode outside 0 to 3 is ignored and the previous one stays in force.
  if (mode >= K_BLEND_ADDITIVE && mode <= K_BLEND_ERASE) blend = mode;
}

void KGraphicBase::setColor(float r, float g, float b, float a) {
  // The test comes before the clamping, so (2, 1, 1, 1) still counts as a tint although it is
  // stored as all ones. The old colour stays in the fields when the tint is off, which is why they
  // must be read through tint() or together with the `tinted` flag.
  if (r == 1.0f && g == 1.0f && b == 1.0f && a == 1.0f) {
    tinted = false;
    return;
  }
  auto clamp01 = [](float v) { return v > 1.0f ? 1.0f : v < 0.0f ? 0.0f : v; };
  colorRed = clamp01(r);
  colorGreen = clamp01(g);
  colorBlue = clamp01(b);
  colorAlpha = clamp01(a);
  tinted = true;
}

// Yields white when no tint is set, so callers can multiply by the result without asking whether
// there is one.
void KGraphicBase::tint(float rgba[4]) const {
  rgba[0] = tinted ? colorRed : 1.0f;
  rgba[1] = tinted ? colorGreen : 1.0f;
  rgba[2] = tinted ? colorBlue : 1.0f;
  rgba[3] = tinted ? colorAlpha : 1.0f;
}

// The draw's own alpha multiplies the tint's: a tint alpha of 0.5 and a draw alpha of 0.5 give
// 0.25. The product is not clamped here.
void KGraphicBase::tintColour(float alpha, float rgba[4]) const {
  tint(rgba);
  rgba[3] *= alpha;
}

// --- Loading -----------------------------------------------------------------------------------

void KGraphicBase::freePageBuffers() {
  // Resetting each pointer after the delete lets this run again safely; upload, releaseImage and
  // the destructor may all call it for the same picture.
  for (uint8_t*& buffer : pageBuffers) {
    delete[] buffer;
    buffer = nullptr;
  }
}

// Host memory of images waiting whole for their upload, reckoned at 4 bytes a pixel whatever the
// file's depth: 640 x 480 counts as 1228800, and a mask adds its own. Under the AtDecoding rule no
// whole image waits, so the answer is 0 even while page buffers are staged.
uint64_t KGraphicBase::decodedBytes() const {
  uint64_t bytes = 0;
  for (const KImage* image : {decodedImage.get(), decodedMask.get()}) {
    if (image) bytes += uint64_t(image->getWidth()) * image->getHeight() * 4;
  }
  return bytes;
}

void KGraphicBase::freeDecoded() {
  decodedImage.reset();
  decodedMask.reset();
}

// Returns the picture to the state of never having been loaded. Filtering, wrap, colour key, blend
// mode and tint are left as they are, so they apply to the next image too.
void KGraphicBase::releaseImage() {
  // The device image goes first, while the page count and the sizes still describe it.
  releaseDeviceImage();
  freePageBuffers();
  freeDecoded();
  // Forgets a phase 1 whose pixels were just freed; a phase 2 that follows is then refused in
  // load().
  decodedPending = false;
  singleTexture = false;
  imageOpaque = stagedOpaque = false;
  pageCount = 0;
  spliceCount = 0;
  // No image, no texture size: whatever reads the size (a draw batch) finds nothing to draw.
  pictureWidth = pictureHeight = 0;
  texWidth = texHeight = 0;
  // The pixels belong to the caller of createFromPixels, so the pointer is dropped and not
  // deleted. From here on reuploadPixels does nothing.
  keptPixels = nullptr;
  keptWidth = keptHeight = 0;
  countImage(0);
}

// Records a texture made by other means than load() as the picture's single image, after which the
// single-texture draws accept it. The image size and the texture size may differ; the live figures
// go by the texture's.
void KGraphicBase::adoptImage(float width, float height, float textureW, float textureH) {
  pictureWidth = width;
  pictureHeight = height;
  texWidth = textureW;
  texHeight = textureH;
  singleTexture = true;
  countImage(uint64_t(textureW) * uint64_t(textureH) * 4);
}

bool KGraphicBase::loadImageFile(const char* fileName, bool trueColour, bool alpha, bool splice, int phase,
                                 const SpliceRect* list) {
  return load(Source::File, fileName, nullptr, nullptr, 0, trueColour, alpha, splice, phase, list);
}

bool KGraphicBase::loadImageFromMemory(const char* nameForType, const unsigned char* buffer,
                                       unsigned long bufferSize, bool trueColour, bool alpha, bool splice, int phase,
                                       const SpliceRect* list) {
  return load(Source::Memory, nameForType, nullptr, buffer, bufferSize, trueColour, alpha, splice, phase, list);
}

bool KGraphicBase::loadImageWithAlphaMask(const char* colourFileName, const char* alphaFileName, bool trueColour,
                                          bool alpha, bool splice, int phase, const SpliceRect* list) {
  return load(Source::Masked, colourFileName, alphaFileName, nullptr, 0, trueColour, alpha, splice, phase, list);
}

// The three load calls meet here. Under OneStep every phase up to 1 decodes and uploads at once
// and later phases do nothing. Otherwise phase 0 does both, phase 1 or a negative one decodes,
// phase 2 uploads, and anything above 2 is a successful no-op.
bool KGraphicBase::load(Source source, const char* name, const char* maskName, const unsigned char* buffer,
                        unsigned long bufferSize, bool trueColour, bool alpha, bool splice, int phase,
                        const SpliceRect* list) {
  bool decodes = false, uploads = false;
  if (load_.phases == KLoadPhases::OneStep) {
    decodes = uploads = phase <= 1;
  } else {
    decodes = phase <= 1;
    uploads = phase == 0 || phase == 2;
  }
  if (!decodes && !uploads) return true;  // a phase that does nothing
  if (decodes) {
    // The old image goes before the new file is even opened, so a failed load leaves an empty
    // picture and not the previous one.
    releaseImage();
    if (!decode(source, name, buffer, bufferSize, maskName, splice, list)) {
      // decode() may have stopped halfway, with sizes, a splice list or some page buffers already
      // set; this clears them all.
      releaseImage();
      return false;
    }
    decodedPending = true;
    if (!uploads) return true;
  }
  if (!decodedPending) return false;  // a phase 2 without the phase 1 that decodes
  // When the image waited whole, the splice flag and list of this call decide the cut. When it was
  // cut at decoding, the arguments given to the decoding phase have already decided it and these
  // are not used.
  return upload(trueColour, alpha, splice, list);
}

// Reads the image, and the mask of a masked load, then either cuts it into staging buffers at once
// or keeps it whole until upload(). Until that choice the unique_ptrs own both images, so each
// early return frees them.
bool KGraphicBase::decode(Source source, const char* name, const unsigned char* buffer, unsigned long bufferSize,
                          const char* maskName, bool splice, const SpliceRect* list) {
  if (!name) return false;
  std::unique_ptr<KImage> image(source == Source::Memory ? readImageMemory(name, buffer, bufferSize)
                                                         : readImageFile(name));
  if (!image) return false;
  std::unique_ptr<KImage> mask;
  if (source == Source::Masked) {
    if (!maskName) return false;
    mask.reset(readImageFile(maskName));
    if (!mask) return false;
  }
  // Sizes are narrowed to 16 bits, so a side of up to 32767 passes unchanged, while 40000 turns
  // into -25536 and is treated below as an image that did not decode.
  const int width = static_cast<int16_t>(image->getWidth());
  const int height = static_cast<int16_t>(image->getHeight());
  // When an empty picture is accepted, the load still goes through upload(): there are no pages
  // and no staged buffer, so uploadPages succeeds without making a texture and singleTexture stays
  // false.
  if (width <= 0 || height <= 0) {
    // Bytes that did not decode: an empty picture, or a refused load.
    return load_.undecodable == KUndecodable::EmptyPicture;
  }
  pictureWidth = static_cast<float>(width);
  pictureHeight = static_cast<float>(height);
  decodedSource = source;
  // A mask or an alpha colour type counts as 32 bits whatever the file's own depth. upload()
  // passes on whether this is 32, telling the renderer if the source carried alpha.
  decodedBitsPerPixel = mask ? 32 : (image->getColorType() == K_COLOR_ALPHA ? 32 : image->getBpp());
  if (load_.spliceCut == KSpliceCut::AtDecoding) return cutIntoPages(image.get(), mask.get(), splice, list);

  // The image waits whole; only what a splice by these arguments cannot do is refused now.
  const bool cut = splice && !(width == 1024 && height == 1024);
  // Neither the flag nor the list is stored, so in a two-step load phase 2 has to pass them again.
  // A given list is not examined here.
  if (cut && !list && !getSpliceTable(width, height)) {
    if (load_.texts.noSplicing) logMessage(load_.texts.noSplicing, name, width, height);
    return false;
  }
  if (load_.texts.largeTexture) {
    // This size serves the message alone; the real one is worked out again in cutAndUpload. A
    // spliced picture is judged by its page side, and a quietSide of 0 turns the message off.
    int tw = kPageSide, th = kPageSide;
    if (!cut) textureSizeFor(load_.textureSize, width, height, textureLimits().nonSquare, &tw, &th, largestSide());
    const int quiet = textureLimits().quietSide;
    if (quiet > 0 && (tw > quiet || th > quiet)) logMessage(load_.texts.largeTexture, name, tw, th);
  }
  decodedImage = std::move(image);
  decodedMask = std::move(mask);
  return true;
}

// Copies one source rectangle into a staging buffer of pitch x rows texels with its top-left
// corner at (dx, dy). The depth is forced to 32 with a mask, since uploadImageWithMask reads the
// mask only at that depth.
void KGraphicBase::placeRect(const KImage* image, const KImage* mask, uint8_t* buffer, int x1, int y1, int x2, int y2,
                             int dx, int dy, int pitch, int rows) {
  const int bitsPerPixel = mask ? 32 : (image->getColorType() == K_COLOR_ALPHA ? 32 : image->getBpp());
  if (mask) {
    uploadImageWithMask(image, mask, buffer, x1, y1, x2, y2, dx, dy, bitsPerPixel, pitch, rows);
  } else {
    uploadImage(image, buffer, x1, y1, x2, y2, dx, dy, bitsPerPixel, pitch, rows);
  }
}

// The cut done at decoding: every page, or the one texture, is staged in pageBuffers and waits
// there for uploadPages. A false return may leave some buffers made; load() frees them through
// releaseImage.
bool KGraphicBase::cutIntoPages(const KImage* image, const KImage* mask, bool splice, const SpliceRect* list) {
  const int width = static_cast<int>(pictureWidth), height = static_cast<int>(pictureHeight);
  if (splice && !(width == 1024 && height == 1024)) {
    if (!list) list = getSpliceTable(width, height);
    if (!list) return false;
    int count = 0;
    int pages = 0;
    // An entry of zero width ends the list. The bound is tested first, so nothing past the last
    // slot is read.
    while (count < kMaxSpliceEntries && list[count].x2 - list[count].x1 != 0) {
      spliceList[count] = list[count];
      // The page count is the highest page number plus one, so a list using pages 0 and 2 makes
      // three, with page 1 left blank. An entry whose page is out of range is stored all the same,
      // and the splice walk passes over it.
      if (list[count].page >= 0 && list[count].page < kMaxPages) pages = std::max(pages, list[count].page + 1);
      ++count;
    }
    spliceCount = count;
    pageCount = pages;
    texWidth = texHeight = kPageSide;
    for (int p = 0; p < pageCount; ++p) {
      // The trailing parentheses zero the buffer, so texels that no entry covers are transparent
      // black.
      pageBuffers[p] = new (std::nothrow) uint8_t[size_t(kPageSide) * kPageSide * 4]();
      if (!pageBuffers[p]) {
        logMessage("Picture: out of memory for a texture page of %dx%d ERROR", width, height);
        return false;
      }
      for (int i = 0; i < spliceCount; ++i) {
        const SpliceRect& e = spliceList[i];
        // The whole list is scanned for each page, so entries may come in any page order. Where
        // two overlap on a page, the later one overwrites the earlier.
        if (e.page != p) continue;
        placeRect(image, mask, pageBuffers[p], static_cast<int>(e.x1), static_cast<int>(e.y1), static_cast<int>(e.x2),
                  static_cast<int>(e.y2), static_cast<int>(e.dx), static_cast<int>(e.dy), kPageSide, kPageSide);
      }
    }
    return true;
  }

  int tw = 0, th = 0;
  if (!textureSizeFor(load_.textureSize, width, height, textureLimits().nonSquare, &tw, &th, largestSide())) {
    logMessage("Picture: picture of %dx%d is larger than the largest texture ERROR", width, height);
    return false;
  }
  // The staged buffer can be smaller than the texture, so from here on its own width, not the
  // texture's, is the pitch.
  stagingFor(width, height, tw, th, &stagedWidth, &stagedHeight);
  pageBuffers[0] = new (std::nothrow) uint8_t[size_t(stagedWidth) * stagedHeight * 4]();
  if (!pageBuffers[0]) {
    logMessage("Picture: out of memory for a texture of %dx%d ERROR", tw, th);
    return false;
  }
  texWidth = static_cast<float>(tw);
  texHeight = static_cast<float>(th);
  placeRect(image, mask, pageBuffers[0], 0, 0, width, height, 0, 0, stagedWidth, stagedHeight);
  // Looks at the picture's own pixels and not at the padding around them: an opaque 300 x 200
  // image in a 512 x 256 texture still counts as opaque.
  stagedOpaque = everyTexelOpaque(pageBuffers[0], width, height, stagedWidth);
  return true;
}

void KGraphicBase::stagingFor(int width, int height, int textureW, int textureH, int* w, int* h) {
  // With partial uploads, only the image and one extra column and row are staged: 300 x 200 in a
  // 512 x 256 texture needs 301 x 201. The extra texels are zero, so linear filtering at the right
  // and bottom edges meets transparent texels. A side that fills the texture gets no extra, as
  // min() holds it to the texture's.
  const bool part = textureLimits().partialUploads;
  *w = part ? std::min(textureW, width + 1) : textureW;
  *h = part ? std::min(textureH, height + 1) : textureH;
}

// `pitch` is in texels, not bytes. The scan stops at the first alpha other than 255.
bool KGraphicBase::everyTexelOpaque(const uint8_t* texels, int width, int height, int pitch) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = texels + size_t(y) * pitch * 4;
    for (int x = 0; x < width; ++x) {
      if (row[x * 4 + 3] != 255) return false;
    }
  }
  return true;
}

namespace {

// Calls put(x, y, texel) for every image pixel of (x1, y1)-(x2, y2) that lies inside the image
// of w x h and whose place (dx + x - x1, dy + y - y1) lies inside the buffer of pitch x rows.
template <typename Put>
void walkPlacedPixels(uint8_t* buffer, int w, int h, int x1, int y1, int x2, int y2, int dx, int dy, int pitch,
                      int rows, Put put) {
  // Clipping skips pixels without moving the others. With x1 = -2 and dx = 5 the first pixel read
  // is x = 0, and it lands at 5 + 0 + 2 = 7, where it would have been had the two missing columns
  // existed.
  for (int y = std::max(y1, 0); y < std::min(y2, h); ++y) {
    const int by = dy + y - y1;
    if (by < 0 || by >= rows) continue;
    for (int x = std::max(x1, 0); x < std::min(x2, w); ++x) {
      const int bx = dx + x - x1;
      if (bx < 0 || bx >= pitch) continue;
      // The index is computed in size_t, in texels, and then scaled by 4 bytes.
      put(x, y, buffer + (size_t(by) * pitch + bx) * 4);
    }
  }
}

// The entries a reader of a splicing list takes: up to its end entry, at most `most`.
int entriesOf(const SpliceRect* list, int most) {
  // Testing `count < most` first keeps the last read inside the limit when the end entry is
  // missing.
  int count = 0;
  while (count < most && list[count].x2 - list[count].x1 != 0) ++count;
  return count;
}

// Entries past the kept ones still count for the number of pages; a list without its end entry
// is read no further than this.
constexpr int kMostListEntries = 256;

}  // namespace

// Writes red, green, blue, alpha bytes. Rows here run from the top while getPixelColor counts them
// from the bottom, hence h - 1 - y: in a picture 200 high, row 0 is read from row 199.
void KGraphicBase::uploadImage(const KImage* image, uint8_t* buffer, int x1, int y1, int x2, int y2, int dx, int dy,
                               int bitsPerPixel, int pitch, int bufferHeight) {
  const int w = static_cast<int>(pictureWidth), h = static_cast<int>(pictureHeight);
  const bool withAlpha = bitsPerPixel == 32;
  auto alphaAt = [&](int x, int y) { return image->getPixelColor(x, h - 1 - y, true).a; };
  walkPlacedPixels(buffer, w, h, x1, y1, x2, y2, dx, dy, pitch, bufferHeight, [&](int x, int y, uint8_t* out) {
    const KImageColor c = image->getPixelColor(x, h - 1 - y, withAlpha);
    uint8_t r = c.r, g = c.g, b = c.b;
    const bool keyed = loadKeyMatches(r, g, b);
    // A keyed pixel becomes transparent whatever alpha the image gives it; without an alpha
    // channel everything else is fully opaque.
    const uint8_t a = keyed ? 0 : (withAlpha ? c.a : 255);
    if (a == 0) {
      // Transparent texels take a visible neighbour's colour, so filtering shows no dark fringe.
      auto take = [&](int nx, int ny) {
        // Rejects neighbours outside the picture and those with no alpha of their own, which have
        // no visible colour to lend. The colour is overwritten only on success, so a pixel with no
        // such neighbour keeps its own.
        if (nx < 0 || ny < 0 || nx >= w || ny >= h || alphaAt(nx, ny) == 0) return false;
        const KImageColor n = image->getPixelColor(nx, h - 1 - ny, true);
        r = n.r;
        g = n.g;
        b = n.b;
        return true;
      };
      // The row below is tried first: straight below, then left, then right, stopping at the first
      // that serves.
      bool found = take(x, y + 1) || take(x - 1, y + 1) || take(x + 1, y + 1);
      // The pixel straight above is tried even when one below was found, and its colour then
      // replaces that one. The remaining four neighbours are asked only if all of these failed.
      if (take(x, y - 1)) found = true;
      if (!found) found = take(x - 1, y - 1) || take(x + 1, y - 1) || take(x - 1, y) || take(x + 1, y);
    }
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = a;
  });
}

// Colour comes from the image and alpha from the green channel of the mask at the same position,
// so the mask must be as large as the image. A key match still forces alpha 0. Transparent texels
// keep their own colour here, unlike in uploadImage.
void KGraphicBase::uploadImageWithMask(const KImage* image, const KImage* mask, uint8_t* buffer, int x1, int y1,
                                       int x2, int y2, int dx, int dy, int bitsPerPixel, int pitch,
                                       int bufferHeight) {
  const int w = static_cast<int>(pictureWidth), h = static_cast<int>(pictureHeight);
  walkPlacedPixels(buffer, w, h, x1, y1, x2, y2, dx, dy, pitch, bufferHeight, [&](int x, int y, uint8_t* out) {
    const KImageColor c = image->getPixelColor(x, h - 1 - y, false);
    uint8_t a = 255;
    if (bitsPerPixel == 32) a = mask->getPixelColor(x, h - 1 - y, false).g;
    if (loadKeyMatches(c.r, c.g, c.b)) a = 0;
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = a;
  });
}

bool KGraphicBase::upload(bool trueColour, bool alpha, bool splice, const SpliceRect* list) {
  // Cleared before the outcome is known, so one decode allows one upload: a second phase 2 is
  // refused by load().
  decodedPending = false;
  const KUploadFormat format{trueColour, alpha, decodedBitsPerPixel == 32};
  bool ok = true;
  // A waiting whole image is cut and uploaded now; otherwise the staging buffers were filled at
  // decoding and just go to the device.
  if (decodedImage) {
    ok = cutAndUpload(format, splice, list);
    freeDecoded();
  } else {
    ok = uploadPages(format);
  }
  freePageBuffers();
  if (!ok) {
    // Also gives up any pages that went up before the failing one, so a picture is never left
    // partly loaded.
    releaseImage();
    return false;
  }
  // A page of 512 x 512 counts 1048576 bytes, so three pages count 3145728; a single texture
  // counts its full size, padding included.
  const uint64_t pageBytes = pageCount > 0 ? uint64_t(kPageSide) * kPageSide : uint64_t(texWidth) * uint64_t(texHeight);
  if (drawable()) countImage(pageBytes * 4 * uint64_t(pageCount > 0 ? pageCount : 1));
  // A spliced picture is not marked opaque, whatever its pixels hold, since only the
  // single-texture path fills stagedOpaque.
  imageOpaque = singleTexture && stagedOpaque;
  return true;
}

// Sends the buffers staged by cutIntoPages and stops at the first that fails. With neither pages
// nor a staged buffer, as for an accepted empty picture, it answers true and makes nothing.
bool KGraphicBase::uploadPages(const KUploadFormat& format) {
  bool ok = true;
  if (pageCount > 0) {
    for (int p = 0; p < pageCount && ok; ++p) ok = uploadPage(p, pageBuffers[p], kPageSide, kPageSide, format);
  } else if (pageBuffers[0]) {
    ok = uploadPage(kSingleTexture, pageBuffers[0], stagedWidth, stagedHeight, format);
    singleTexture = ok;
  }
  return ok;
}

// Only writes messages; neither the list nor the result of the load changes. Each message depends
// on its text being supplied by the load rules.
void KGraphicBase::checkSpliceList() const {
  const KLoadTexts& texts = load_.texts;
  if (decodedSource == Source::Masked && !texts.checkListsOfMaskedLoads) return;
  const int w = static_cast<int>(pictureWidth), h = static_cast<int>(pictureHeight);
  for (int i = 0; i < spliceCount; ++i) {
    const SpliceRect& e = spliceList[i];
    // Any entry after the first that starts at the picture's top-left corner is reported.
    if (texts.dubiousList && i > 0 && e.x1 <= 0 && e.y1 <= 0) logMessage(texts.dubiousList, w, h);
    // Reports an entry that runs off its page: source columns 500 to 800 placed at dx = 300 would
    // end at 600, past 512. The overhanging pixels are clipped by walkPlacedPixels. Entries are
    // numbered from 1 in the message.
    if (texts.outOfBounds && ((e.x2 - e.x1) + e.dx > kPageSide || (e.y2 - e.y1) + e.dy > kPageSide)) {
      logMessage(texts.outOfBounds, i + 1, w, h);
    }
  }
}

// The cut done at upload time, from the whole image that decode() kept. It fills the same fields
// as cutIntoPages but sends each buffer to the device as soon as it is filled.
bool KGraphicBase::cutAndUpload(const KUploadFormat& format, bool splice, const SpliceRect* list) {
  const KImage* image = decodedImage.get();
  const KImage* mask = decodedMask.get();
  const int width = static_cast<int>(pictureWidth), height = static_cast<int>(pictureHeight);
  if (splice && !(width == 1024 && height == 1024)) {
    if (!list) list = getSpliceTable(width, height);
    if (!list) return false;
    const int entries = entriesOf(list, kMostListEntries);
    int pages = 0;
    for (int i = 0; i < entries; ++i) {
      // All the entries read, up to 256, count towards the pages, while only the first
      // kMaxSpliceEntries are kept below. A page named only by entries beyond those is uploaded
      // blank.
      if (list[i].page >= 0) pages = std::max(pages, std::min(list[i].page + 1, static_cast<int>(kMaxPages)));
    }
    spliceCount = std::min(entries, static_cast<int>(kMaxSpliceEntries));
    for (int i = 0; i < spliceCount; ++i) spliceList[i] = list[i];
    texWidth = texHeight = kPageSide;
    // One page staged at a time: a spliced picture never holds all its pages in memory twice.
    std::unique_ptr<uint8_t[]> page(new (std::nothrow) uint8_t[size_t(kPageSide) * kPageSide * 4]);
    if (!page) {
      logMessage("Picture: out of memory for a texture page of %dx%d ERROR", width, height);
      return false;
    }
    for (int p = 0; p < pages; ++p) {
      // The one buffer serves every page, so it must be wiped or texels of the previous page would
      // show where this one has no entry.
      std::memset(page.get(), 0, size_t(kPageSide) * kPageSide * 4);
      checkSpliceList();
      for (int i = 0; i < spliceCount; ++i) {
        const SpliceRect& e = spliceList[i];
        if (e.page != p) continue;
        placeRect(image, mask, page.get(), static_cast<int>(e.x1), static_cast<int>(e.y1), static_cast<int>(e.x2),
                  static_cast<int>(e.y2), static_cast<int>(e.dx), static_cast<int>(e.dy), kPageSide, kPageSide);
      }
      if (!uploadPage(p, page.get(), kPageSide, kPageSide, format)) return false;
      // Raised only after the upload succeeded, so pageCount covers just the pages that reached
      // the device if a later one fails.
      pageCount = p + 1;
    }
    return true;
  }
  int tw = 0, th = 0;
  if (!textureSizeFor(load_.textureSize, width, height, textureLimits().nonSquare, &tw, &th, largestSide())) {
    logMessage("Picture: picture of %dx%d is larger than the largest texture ERROR", width, height);
    return false;
  }
  stagingFor(width, height, tw, th, &stagedWidth, &stagedHeight);
  // This buffer is freed on return, so the host copy lasts no longer than the upload itself.
  std::unique_ptr<uint8_t[]> texels(new (std::nothrow) uint8_t[size_t(stagedWidth) * stagedHeight * 4]());
  if (!texels) {
    logMessage("Picture: out of memory for a texture of %dx%d ERROR", tw, th);
    return false;
  }
  texWidth = static_cast<float>(tw);
  texHeight = static_cast<float>(th);
  placeRect(image, mask, texels.get(), 0, 0, width, height, 0, 0, stagedWidth, stagedHeight);
  stagedOpaque = everyTexelOpaque(texels.get(), width, height, stagedWidth);
  singleTexture = uploadPage(kSingleTexture, texels.get(), stagedWidth, stagedHeight, format);
  return singleTexture;
}

// --- Pictures from pixel buffers ---------------------------------------------------------------

bool KGraphicBase::createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) {
  // The texture gets exactly the size of the pixels; no power-of-two rounding takes place. These
  // early refusals come before anything is released, so the current image survives them.
  if (!pixels || width < 1 || height < 1) return false;
  if (width > largestSide() || height > largestSide()) {
    logMessage("Picture: picture of %dx%d is larger than the largest texture ERROR", width, height);
    return false;
  }
  // Whatever else the picture holds (pages, a loaded texture, a target) goes first; only a
  // picture made from pixels keeps its texture to be filled again.
  if (!keptPixels || pageCount > 0 || !singleTexture) releaseImage();
  // Keying writes into the caller's own buffer: a matching pixel becomes 0, transparent black, and
  // its colour is lost there. reuploadPixels does not repeat this pass.
  if (colorKeyOn && load_.keysPixelBuffers) {
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
      // Reading single bytes finds red, green and blue in memory order, whatever the byte order of
      // the machine.
      const uint8_t* p = reinterpret_cast<const uint8_t*>(&pixels[i]);
      if (keyMatches(p[0], p[1], p[2])) pixels[i] = 0;
    }
  }
  freePageBuffers();
  freeDecoded();
  decodedPending = false;
  if (!uploadPixels(pixels, width, height, trueColour, false)) {
    releaseImage();
    return false;
  }
  // The pointer is borrowed, so the buffer must stay valid until the picture is released, reloaded
  // or given other pixels; reuploadPixels reads from it.
  keptPixels = pixels;
  keptWidth = width;
  keptHeight = height;
  keptTrueColour = trueColour;
  adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(width),
             static_cast<float>(height));
  return true;
}

void KGraphicBase::reuploadPixels() {
  // Nothing happens for a picture that was loaded from a file or has been released, as neither has
  // kept pixels.
  if (!keptPixels || !singleTexture) return;
  uploadPixels(keptPixels, keptWidth, keptHeight, keptTrueColour, true);
}

// --- Copies of the screen ----------------------------------------------------------------------

void KGraphicBase::filterScreenCopy(const uint8_t* screen, int w, int h, uint8_t* texels, int side,
                                    PixelFilter pixelFilter, const uint8_t* key) {
  // Texels outside the copied w x h area, and those skipped for the key, stay as this leaves them.
  // `side` must be at least w and h, since the writes below are not checked against it.
  std::memset(texels, 0, size_t(side) * side * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The screen rows are taken as tightly packed, 4 bytes a pixel; the fourth byte is not used.
      const uint8_t* in = screen + (size_t(y) * w + x) * 4;
      int r = in[0], g = in[1], b = in[2];
      if (pixelFilter) {
        pixelFilter(x, y, &r, &g, &b);
        // The filter works on ints and may leave the 0 to 255 range; without the clamp, 300 would
        // wrap to 44 in the byte below.
        r = std::clamp(r, 0, 255);
        g = std::clamp(g, 0, 255);
        b = std::clamp(b, 0, 255);
      }
      // The key is compared after the filter ran, so it has to name the filtered colour.
      if (key && r == key[0] && g == key[1] && b == key[2]) continue;  // stays transparent black
      // Turns the rows over: with h = 480, input row 0 goes to texture row 479. The filter was
      // given y as counted in the input, before this turn.
      uint8_t* out = texels + (size_t(h - 1 - y) * side + x) * 4;
      out[0] = uint8_t(r);
      out[1] = uint8_t(g);
      out[2] = uint8_t(b);
      out[3] = 255;
    }
  }
}

// Lists the parts of a texture that a partial upload leaves untouched, in rectangles of at most
// `mostTexels`. For 301 x 201 staged in 512 x 256, the strip on the right is 211 x 201 and the
// part below is 512 x 55.
std::vector<KTexelRect> KGraphicBase::restOfTexture(int stagedW, int stagedH, int textureW, int textureH,
                                                    int mostTexels) {
  std::vector<KTexelRect> out;
  // Right of the staged part along its rows, then every row below it; bands of whole rows.
  auto band = [&](int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    // At least one row per rectangle, even if a single row exceeds the limit; with 0 rows the loop
    // would not advance.
    const int rows = std::max(1, mostTexels / w);
    // With a limit of 10240 texels and a width of 512, a band holds 20 rows, so the 55 rows from
    // 201 go out as 20, 20 and 15.
    for (int top = y; top < y + h; top += rows) out.push_back(KTexelRect{x, top, w, std::min(rows, y + h - top)});
  };
  // Holds the staged size to the texture's, so the widths and heights passed below cannot be
  // negative.
  stagedW = std::min(stagedW, textureW);
  stagedH = std::min(stagedH, textureH);
  band(stagedW, 0, textureW - stagedW, stagedH);
  band(0, stagedH, textureW, textureH - stagedH);
  return out;
}

// --- The splice walk ---------------------------------------------------------------------------

int KGraphicBase::splicedPieces(const SpliceRect* list, int count, int pages, float sx1, float sy1, float sx2,
                                float sy2, bool flipX, bool flipY, KSplicePiece* out, int capacity) {
  // Finds the entry holding the current point, emits the piece from there to the entry's or the
  // source's edge, moves right by its width, and steps down once a row is done. For a 600 x 400
  // picture cut at column 512, the pieces are 512 and 88 wide and one row suffices. The result
  // counts all pieces, even those beyond `capacity`.
  int pieces = 0;
  float offX = 0, offY = 0;
  // A source starting left of the picture is clipped, and the pieces move right by as much: sx1 =
  // -10 gives offX = 10. The same holds for the top.
  if (sx1 < 0) {
    offX -= sx1;
    sx1 = 0;
  }
  if (sy1 < 0) {
    offY -= sy1;
    sy1 = 0;
  }
  // `filled` below has room for this many entries and is indexed by entry.
  count = std::min(count, static_cast<int>(kMaxSpliceEntries));
  if (!(sy1 < sy2)) return 0;
  // How far down each entry has been drawn: an entry taller than a row's step is not drawn twice.
  float filled[kMaxSpliceEntries] = {};
  const float sourceHeight = sy2 - sy1;
  float y = sy1;
  float rowStep;
  do {
    float x = sx1;
    // Larger than the whole source, so a row in which no entry is found carries y past sy2 and
    // ends the walk.
    rowStep = sourceHeight + 1;
    bool found;
    do {
      found = false;
      // x moves on within the pass, so a list sorted from left to right covers a row in one go;
      // the enclosing loop repeats the pass for lists in another order.
      for (int i = 0; i < count; ++i) {
        const SpliceRect& e = list[i];
        if (e.page < 0 || e.page >= pages) continue;
        // Left and top edges belong to an entry, right and bottom ones do not, so a point on a
        // seam goes to the neighbour.
        if (!(e.x1 <= x && x < e.x2 && e.y1 <= y && y < e.y2)) continue;
        const float w = std::min(e.x2, sx2) - x, h = std::min(e.y2, sy2) - y;
        // Turns picture coordinates into page coordinates: with e.x1 = 512 and e.dx = 0, x = 512
        // becomes u = 0.
        const float u = x - e.x1 + e.dx, v = y - e.y1 + e.dy, vEnd = v + h;
        // Take an entry 512 tall beside two stacked ones of 256. The first row steps 256 but
        // already draws the tall entry whole; on the second row its vEnd is still 512, so it is
        // passed over and only x moves on.
        if (vEnd > filled[i]) {
          const float skip = filled[i] > v ? filled[i] - v : 0;
          if (w > 0) {
            if (pieces < capacity) {
              KSplicePiece& piece = out[pieces];
              piece.page = e.page;
              piece.u1 = u;
              piece.v1 = v + skip;
              piece.u2 = u + w;
              piece.v2 = vEnd;
              // Mirroring moves the piece to the other side: in a source 600 wide, the piece at 0
              // with width 512 lands at 88. The texels inside it are mirrored by the caller's
              // texture rectangle.
              piece.x = flipX ? (sx2 - sx1) - (x - sx1) - w + offX : (x - sx1) + offX;
              // Mirrored, the rows already drawn (the skip) lie at the piece's bottom, not its top.
              piece.y = flipY ? sourceHeight - (y - sy1) - h + offY : (y - sy1) + offY + skip;
              piece.width = w;
              piece.height = vEnd - (v + skip);
            }
            // Counted even when it was not stored, so the caller can allocate the right size and
            // walk again.
            ++pieces;
          }
          filled[i] = vEnd;
        }
        x += w;
        // Only a real advance asks for another pass; a zero-width match would otherwise repeat for
        // ever.
        if (w > 0) found = true;
        // The row steps by its shortest piece, so an entry beginning under that piece is not
        // jumped over.
        rowStep = std::min(rowStep, h);
      }
    } while (found && x < sx2);
    y += rowStep;
  } while (rowStep > 0 && y < sy2);
  return pieces;
}

// --- Drawing: the fan-out onto the primitives --------------------------------------------------

namespace {

// Truncates toward zero, not downward: 2.7 gives 2 and -2.7 gives -2.
float whole(float v) { return static_cast<float>(static_cast<int>(v)); }

// The corners of a w x h quad with its top-left corner at (left, top), y upward; the integer
// forms place whole pixels.
void placeQuad(float left, float top, float w, float h, const KTexRect& t, bool integer, KQuadCorner out[4]) {
  // Position and size are truncated separately, so the right edge is not the truncated sum: left
  // 10.6 and width 5.6 give 10 to 15, not 16.
  if (integer) {
    left = whole(left);
    top = whole(top);
    w = whole(w);
    h = whole(h);
  }
  quadCorners(left, top, w, h, t, out);
}

// A 16-bit position, as the integer forms pass their destinations on.
float short16(float v) { return static_cast<float>(static_cast<short>(static_cast<int>(v))); }

}  // namespace

// The textured quads pass through here on their way to drawQuad, except the masked one, which
// applies the shift itself. The corners are changed in place, while their texture coordinates stay
// as they were.
void KGraphicBase::emitQuad(KQuadCorner corners[4], int page, const float rgba[4], KQuadMode mode, bool shifted) {
  const float shift = shifted ? draw_->texelCentreShift : 0.0f;
  if (shift != 0) {
    // Left and up on the screen: y is upward here.
    for (int i = 0; i < 4; ++i) {
      corners[i].x -= shift;
      corners[i].y += shift;
    }
  }
  drawQuad(corners, page, rgba, mode);
}

// `alpha` counts only in a blended draw; an opaque one takes its colour from the draw rules alone.
void KGraphicBase::emitSubArea(KQuadCorner corners[4], bool blended, float alpha) {
  float rgba[4];
  if (blended) {
    tintColour(alpha, rgba);
  } else {
    opaqueColour(rgba);
  }
  emitQuad(corners, kSingleTexture, rgba, blended ? KQuadMode::Blended : KQuadMode::Opaque);
}

// The draw rules decide whether the opaque sub-area draws follow setColor or stay white. The
// opaque spliced draw does not ask this and always takes the tint.
void KGraphicBase::opaqueColour(float rgba[4]) const {
  if (draw_->opaqueColour == KOpaqueColour::Tint) {
    tint(rgba);
  } else {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
  }
}

// Callers give y downward, the primitives take it upward, hence height - y: at a height of 480, y1
// = 10 becomes 470 and y2 = 30 becomes 450.
void KGraphicBase::renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  if (!draw_) return;
  const float height = drawingHeight();
  const float rgba[4] = {r, g, b, a};
  if (draw_->positions == KPositions::WholePixels) {
    // Truncation follows the turn of y, so 10.5 becomes 469.5 and then 469; truncating first would
    // give 470.
    fillRect(whole(x1), whole(height - y1), whole(x2), whole(height - y2), rgba);
  } else {
    fillRect(x1, height - y1, x2, height - y2, rgba);
  }
}

void KGraphicBase::renderLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  if (!draw_) return;
  const float height = drawingHeight();
  const float rgba[4] = {r, g, b, a};
  // Lines and points keep their fractions even under the WholePixels rule, unlike rectangles and
  // quads.
  drawLine(x1, height - y1, x2, height - y2, rgba);
}

void KGraphicBase::renderPoint(float x, float y, float r, float g, float b, float a) {
  if (!draw_) return;
  const float rgba[4] = {r, g, b, a};
  drawPoint(x, drawingHeight() - y, rgba);
}

void KGraphicBase::renderColorQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                   float r, float g, float b, float a) {
  if (!draw_) return;
  const float height = drawingHeight();
  const float rgba[4] = {r, g, b, a};
  float x[4] = {x1, x2, x3, x4};
  float y[4] = {height - y1, height - y2, height - y3, height - y4};
  if (draw_->positions == KPositions::WholePixels) {
    for (int i = 0; i < 4; ++i) {
      x[i] = whole(x[i]);
      y[i] = whole(y[i]);
    }
  }
  fillQuad(x, y, rgba);
}

// Places one rectangle of a single-texture picture. The callers have already tested draw_ and sent
// spliced pictures elsewhere.
void KGraphicBase::subArea(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                           float alpha, bool integer, bool blended, bool transformed, bool flipX, bool flipY,
                           float cx, float cy) {
  if (!singleTexture) return;  // no image: nothing is drawn
  if (draw_->positions == KPositions::PivotAndDestination) {
    return placedSubArea(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, integer, blended, transformed, flipX, flipY,
                         cx, cy);
  }
  const float w = sx2 - sx1, h = sy2 - sy1;
  const KTexRect t = textureRectFor(sx1, sy1, sx2, sy2, texWidth, texHeight, flipX, flipY);
  KQuadCorner corners[4];
  // A blended draw neither turned nor scaled is placed like the untransformed forms.
  if (!transformed || (blended && angle == 0.0f && zoom == 1.0f)) {
    // The integer forms turn y in 16 bits, as their positions are.
    const float top = integer ? static_cast<float>(static_cast<short>(static_cast<int>(drawingHeight()) -
                                                                      static_cast<short>(dy)))
                              : drawingHeight() - dy;
    placeQuad(dx, top, w, h, t, integer, corners);
  } else {
    // Offset of the pivot from the rectangle's top-left corner. A 64 x 32 source at (100, 50) on a
    // height of 480 gives a quad from -32 to 32 and 16 to -16 about the pivot (132, 414), so its
    // top is at 430, just where the untransformed branch puts it.
    const float halfW = w / 2 + cx, halfH = h / 2 + cy;
    // The integer forms truncate the corner but not the pivot: a width of 33 puts the left side at
    // -16 while the pivot stands 16.5 from dx, so the quad starts half a pixel right of dx.
    placeQuad(integer ? whole(-halfW) : -halfW, integer ? whole(halfH) : halfH, w, h, t, integer, corners);
    KQuadTransform(dx + halfW, drawingHeight() - dy - halfH, angle, zoom).apply(corners);
  }
  emitSubArea(corners, blended, alpha);
}

// The placement of positions as given: the quad's top-left corner is (-A, -B) from the pivot
// (screen y downward), the pivot lands on the destination D, and the quad turns and zooms about
// it. The untransformed forms draw at D = (dx, dy) with A = B = 0.
void KGraphicBase::placedSubArea(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                 float zoom, float alpha, bool integer, bool blended, bool transformed, bool flipX,
                                 bool flipY, float cx, float cy) {
  const float w = sx2 - sx1, h = sy2 - sy1;
  // The untransformed blits and the opaque forms, which draw through them, read whole texels.
  const bool wholeTexels = draw_->truncatesBlitSource && !(blended && transformed);
  // The quad's size below comes from these truncated edges, so a source from 0 to 10.9 is drawn 10
  // wide, while the pivot is still worked out from the full 10.9.
  const float u1 = wholeTexels ? whole(sx1) : sx1, v1 = wholeTexels ? whole(sy1) : sy1;
  const float u2 = wholeTexels ? whole(sx2) : sx2, v2 = wholeTexels ? whole(sy2) : sy2;
  float a = 0, b = 0, px = dx, py = dy;
  if (transformed) {
    a = w / 2 + cx;
    b = h / 2 + cy;
    // Only the blended integer form rounds the pivot offset; the opaque one keeps the fraction
    // here and loses it in the 16-bit destination.
    if (integer && blended) {
      a = whole(a);
      b = whole(b);
    }
    px = integer ? short16(dx + a) : dx + a;
    py = integer ? short16(dy + b) : dy + b;
  } else {
    angle = 0;
    zoom = 1;
  }
  KQuadCorner corners[4];
  quadCorners(-a, b, u2 - u1, v2 - v1, textureRectFor(u1, v1, u2, v2, texWidth, texHeight, flipX, flipY), corners);
  KQuadTransform(px, drawingHeight() - py, angle, zoom).apply(corners);
  emitSubArea(corners, blended, alpha);
}

// The opaque and the blended families: a spliced picture walks its pages; the untransformed
// forms place the quad as it is, the transformed ones guard zoom (and alpha) first.
void KGraphicBase::opaqueForm(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                              bool flipX, bool flipY, float cx, float cy, bool integer, bool transformed) {
  if (!draw_) return;
  // Spliced pictures leave before the zoom guard; splicedDraw refuses only a zoom of 0. The
  // `integer` flag is dropped too, so their pieces are not truncated to whole pixels.
  if (pageCount) return renderSplicedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy);
  // Depending on the rule, a negative zoom is either drawn or refused; zero is refused by both.
  if (transformed && (draw_->opaqueZoomGuard == KZoomGuard::Zero ? zoom == 0 : zoom <= 0)) return;
  subArea(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, 1, integer, false, transformed, flipX, flipY, cx, cy);
}

void KGraphicBase::blendedForm(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                               float zoom, float alpha, bool flipX, bool flipY, float cx, float cy, bool integer,
                               bool transformed) {
  if (!draw_) return;
  // Unlike in the opaque family, this guard comes first and so covers spliced pictures too. The
  // untransformed forms pass zoom 1 and alpha 1 and do not need it.
  if (transformed && (zoom == 0 || alpha <= 0)) return;
  if (pageCount) {
    return renderSplicedBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
  }
  subArea(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, integer, true, transformed, flipX, flipY, cx, cy);
}

void KGraphicBase::renderSubArea(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                                 bool flipY) {
  // The closing pair of flags selects integer placement and the transformed path. The forms
  // without a transform pass angle 0, zoom 1 and no pivot offset, which the spliced path needs,
  // since it always transforms.
  opaqueForm(sx1, sy1, sx2, sy2, dx, dy, 0, 1, flipX, flipY, 0, 0, true, false);
}

void KGraphicBase::renderSubAreaF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                                  bool flipY) {
  opaqueForm(sx1, sy1, sx2, sy2, dx, dy, 0, 1, flipX, flipY, 0, 0, false, false);
}

void KGraphicBase::renderSubAreaTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                            float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  opaqueForm(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy, true, true);
}

void KGraphicBase::renderSubAreaTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                             float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  opaqueForm(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy, false, true);
}

void KGraphicBase::renderSubAreaBlended(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                                        bool flipY) {
  blendedForm(sx1, sy1, sx2, sy2, dx, dy, 0, 1, 1, flipX, flipY, 0, 0, true, false);
}

void KGraphicBase::renderSubAreaBlendedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                                         bool flipY) {
  blendedForm(sx1, sy1, sx2, sy2, dx, dy, 0, 1, 1, flipX, flipY, 0, 0, false, false);
}

void KGraphicBase::renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                                   float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                   float cx, float cy) {
  blendedForm(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy, true, true);
}

void KGraphicBase::renderSubAreaBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                    float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                    float cx, float cy) {
  blendedForm(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy, false, true);
}

void KGraphicBase::renderSplicedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                            float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  // Draws nothing for a picture without pages, as splicedDraw returns on a page count of 0.
  renderSplicedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy);
}

void KGraphicBase::renderSplicedBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                                   float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                   float cx, float cy) {
  if (!draw_) return;
  // Under SplicedOnly a picture without pages draws nothing here; otherwise the general blended
  // form takes over and handles both kinds.
  if (draw_->integerSplicedBlended == KIntegerSplicedBlended::SplicedOnly) {
    return renderSplicedBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
  }
  renderSubAreaBlendedTransformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
}

void KGraphicBase::renderSplicedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                             float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  splicedDraw(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, 1, false, flipX, flipY, cx, cy);
}

void KGraphicBase::renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                    float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                    float cx, float cy) {
  splicedDraw(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, true, flipX, flipY, cx, cy);
}

// Gathers the pieces of the source rectangle and draws each as a quad from its own page. One
// transform serves them all, so the pieces keep their places relative to each other at any angle
// and zoom.
void KGraphicBase::splicedDraw(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                               float alpha, bool blended, bool flipX, bool flipY, float cx, float cy) {
  if (!draw_ || pageCount == 0 || zoom == 0) return;
  const float halfW = (sx2 - sx1) / 2 + cx, halfH = (sy2 - sy1) / 2 + cy;
  // Every piece is placed from the drawn rectangle's top-left corner, (-halfW, halfH) about the pivot.
  const KQuadTransform transform(dx + halfW, drawingHeight() - dy - halfH, angle, zoom);
  KSplicePiece pieces[64];
  // The first walk fills the stack array and also tells how many pieces there are. Only if that
  // exceeds 64 is an exact array allocated and the walk repeated; if the allocation fails, nothing
  // is drawn.
  int count = splicedPieces(spliceList, spliceCount, pageCount, sx1, sy1, sx2, sy2, flipX, flipY, pieces, 64);
  std::unique_ptr<KSplicePiece[]> more;
  if (count > 64) {
    more.reset(new (std::nothrow) KSplicePiece[count]);
    if (!more) return;
    count = splicedPieces(spliceList, spliceCount, pageCount, sx1, sy1, sx2, sy2, flipX, flipY, more.get(), count);
  }
  const KSplicePiece* list = more ? more.get() : pieces;
  float rgba[4];
  tintColour(blended ? alpha : 1.0f, rgba);
  const float page = static_cast<float>(kPageSide);
  for (int i = 0; i < count; ++i) {
    const KSplicePiece& p = list[i];
    KQuadCorner corners[4];
    // Moves a piece from y downward at the rectangle's corner to y upward about the pivot: in a
    // 600 x 400 draw with no pivot offset, the piece at (512, 0) starts at (212, 200).
    quadCorners(p.x - halfW, halfH - p.y, p.width, p.height,
                textureRectFor(p.u1, p.v1, p.u2, p.v2, page, page, flipX, flipY), corners);
    transform.apply(corners);
    emitQuad(corners, p.page, rgba, blended ? KQuadMode::Blended : KQuadMode::Opaque);
  }
}

// Source and destination corners are paired by index, so the quad may be turned or skewed by the
// caller. A spliced picture is drawn only when a single entry contains the whole source, because
// one quad can read only one page.
void KGraphicBase::renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                       float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                       float dx4, float dy4) {
  if (!draw_) return;
  float sx[4] = {sx1, sx2, sx3, sx4}, sy[4] = {sy1, sy2, sy3, sy4};
  int page = kSingleTexture;
  if (pageCount) {
    // The one page that holds all four source corners; none, and nothing is drawn.
    bool chosen = false;
    for (int i = 0; i < spliceCount && !chosen; ++i) {
      const SpliceRect& e = spliceList[i];
      if (e.page < 0 || e.page >= pageCount) continue;
      bool holds = true;
      // Both edges are included here, unlike in splicedPieces, because a corner may lie exactly on
      // the right or bottom end of the source.
      for (int c = 0; c < 4; ++c) holds = holds && e.x1 <= sx[c] && sx[c] <= e.x2 && e.y1 <= sy[c] && sy[c] <= e.y2;
      if (!holds) continue;
      chosen = true;
      page = e.page;
      for (int c = 0; c < 4; ++c) {
        // Moves the corner into page pixels: x = 600 in an entry starting at 512 and placed at dx
        // = 0 becomes 88.
        sx[c] += e.dx - e.x1;
        sy[c] += e.dy - e.y1;
      }
    }
    if (!chosen) return;
  } else if (!singleTexture) {
    return;
  }
  const float height = drawingHeight();
  const bool wholePixels = draw_->positions == KPositions::WholePixels;
  const float dx[4] = {dx1, dx2, dx3, dx4}, dy[4] = {dy1, dy2, dy3, dy4};
  KQuadCorner corners[4];
  for (int c = 0; c < 4; ++c) {
    const float x = dx[c], y = height - dy[c];
    // For a spliced picture texWidth and texHeight are the page side, so the division suits either
    // kind.
    corners[c] = {wholePixels ? whole(x) : x, wholePixels ? whole(y) : y, sx[c] / texWidth, sy[c] / texHeight};
  }
  float rgba[4];
  tintColour(1.0f, rgba);
  emitQuad(corners, page, rgba, KQuadMode::Blended);
}

void KGraphicBase::renderStretched(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                   float dy2, float alpha, float angle, bool flipX, bool flipY, float cx, float cy) {
  // A spliced picture has no single texture, so nothing is drawn for it.
  if (!draw_ || !singleTexture) return;
  if (draw_->stretchedFlips) {
    // Swapping the source edges mirrors the texture while the destination stays put. If the rules
    // turn this off, both flip arguments have no effect.
    if (flipX) std::swap(sx1, sx2);
    if (flipY) std::swap(sy1, sy2);
  }
  const float u1 = sx1 / texWidth, v1 = sy1 / texHeight, u2 = sx2 / texWidth, v2 = sy2 / texHeight;
  const float height = drawingHeight();
  float rgba[4];
  tint(rgba);
  KQuadCorner corners[4];
  if (draw_->positions == KPositions::PivotAndDestination) {
    // Turned about the destination's centre moved by (cx, cy), in whole pixels toward the top
    // left; the alpha multiplies the tint's as in every blended draw.
    rgba[3] *= alpha;
    const float a = std::floor((dx2 - dx1) / 2 + cx), b = std::floor((dy2 - dy1) / 2 + cy);
    quadCorners(-a, b, dx2 - dx1, dy2 - dy1, KTexRect{u1, v1, u2, v2}, corners);
    KQuadTransform(dx1 + a, height - (dy1 + b), angle, 1).apply(corners);
    emitQuad(corners, kSingleTexture, rgba, KQuadMode::Blended);
    return;
  }
  // Without a tint a negative alpha stands for fully opaque; with one, the product is passed on as
  // it is.
  rgba[3] = tinted ? rgba[3] * alpha : (alpha >= 0 ? alpha : 1.0f);
  const float y1 = height - dy1, y2 = height - dy2;
  if (angle == 0) {
    // Each edge is truncated on its own, so rectangles sharing an edge still meet: 0 to 10.5 and
    // 10.5 to 20 both use 10. The pivot offset plays no part without a turn.
    const float l = whole(dx1), r = whole(dx2), t = whole(y1), b = whole(y2);
    corners[0] = {l, t, u1, v1};
    corners[1] = {l, b, u1, v2};
    corners[2] = {r, b, u2, v2};
    corners[3] = {r, t, u2, v1};
  } else {
    const float hw = (dx2 - dx1) / 2 + cx, hh = (dy2 - dy1) / 2 + cy;
    // y2 - y1 is the negative of the destination's height, as y runs upward: for dy1 = 50, dy2 =
    // 90 and cy = 0, hh is 20, the top is 20 and the bottom is -40 + 20 = -20.
    const float l = whole(-hw), r = whole(dx2 - dx1 - hw), t = whole(hh), b = whole(y2 - y1 + hh);
    corners[0] = {l, t, u1, v1};
    corners[1] = {l, b, u1, v2};
    corners[2] = {r, b, u2, v2};
    corners[3] = {r, t, u2, v1};
    KQuadTransform(dx1 + hw, y1 - hh, angle, 1).apply(corners);
  }
  emitQuad(corners, kSingleTexture, rgba, KQuadMode::Blended);
}

void KGraphicBase::renderTiled(short x, short y, short width, short height, float repeat, float angle) {
  if (!draw_ || !singleTexture || draw_->tiling == KTiling::None) return;
  // Integer halves: a width of 65 gives 32. The Upright quad still spans the full 65, from -32 to
  // 33, while the other one spans twice the half, 64.
  const int hw = width / 2, hh = height / 2;
  // Tiled draws ignore the tint.
  const float white[4] = {1, 1, 1, 1};
  if (draw_->tiling == KTiling::Upright) {
    // From x to x + width, the texture upright, turned about the whole halves.
    KQuadCorner corners[4];
    quadCorners(static_cast<float>(-hw), static_cast<float>(hh), width, height, KTexRect{0, 0, repeat, repeat},
                corners);
    KQuadTransform(static_cast<float>(x + hw), drawingHeight() - static_cast<float>(y + hh), angle, 1).apply(corners);
    // The closing `false` leaves out the texel-centre shift that the other tiling applies.
    emitQuad(corners, kSingleTexture, white, KQuadMode::Tiled, false);
    return;
  }
  const short top = static_cast<short>(static_cast<int>(drawingHeight()) - y);
  const float fw = static_cast<float>(hw), fh = static_cast<float>(hh);
  // u falls from `repeat` at the left to 0 at the right, and v from `repeat` at the top to 0 at
  // the bottom, so both axes run opposite to those of the Upright quad.
  KQuadCorner corners[4] = {{-fw, fh, repeat, repeat}, {-fw, -fh, repeat, 0}, {fw, -fh, 0, 0}, {fw, fh, 0, repeat}};
  KQuadTransform(static_cast<float>(x + hw), static_cast<float>(top - hh), angle, 1).apply(corners);
  emitQuad(corners, kSingleTexture, white, KQuadMode::Tiled);
}

void KGraphicBase::renderMasked(float sx1, float sy1, float sx2, float sy2, KGraphic* maskPicture, float mx1,
                                float my1, float mx2, float my2, float dx1, float dy1, float dx2, float dy2,
                                bool flipX, bool flipY) {
  if (!draw_) return;
  // A null mask, or a picture not built on this class, gives null here and nothing is drawn. Both
  // pictures must also be single textures, so a spliced one on either side draws nothing.
  auto* mask = dynamic_cast<KGraphicBase*>(maskPicture);
  if (!mask || !singleTexture || !mask->singleTexture) return;
  const KTexRect p = textureRectFor(sx1, sy1, sx2, sy2, texWidth, texHeight, flipX, flipY);
  // The mask's rectangle is scaled by the mask's own texture size, so the two pictures may differ
  // in size. It gets the same flips, so it stays aligned with the picture.
  const KTexRect m = textureRectFor(mx1, my1, mx2, my2, mask->texWidth, mask->texHeight, flipX, flipY);
  const float height = drawingHeight();
  const float shift = draw_->texelCentreShift;
  // This quad bypasses emitQuad, so the shift left and up is applied here.
  const float left = dx1 - shift, right = dx2 - shift, top = height - dy1 + shift, bottom = height - dy2 + shift;
  const KQuadCorner corners[4] = {
      {left, top, p.u1, p.v1}, {left, bottom, p.u1, p.v2}, {right, bottom, p.u2, p.v2}, {right, top, p.u2, p.v1}};
  // Four (u, v) pairs in the order of `corners`: top left, bottom left, bottom right, top right.
  // Changing one order without the other would twist the mask against the picture.
  const float maskUV[8] = {m.u1, m.v1, m.u1, m.v2, m.u2, m.v2, m.u2, m.v1};
  float rgba[4];
  tintColour(1.0f, rgba);
  drawMaskedQuad(corners, mask, maskUV, rgba);
}
