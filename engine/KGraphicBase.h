// The portable picture core under every renderer's picture: the load phases and the decoding
// into staging texels (splicing, colour key, the neighbour colour of transparent texels, masked
// alpha), the picture's settings (tint, blend mode, filtering, wrap, colour key), pictures made
// from pixel buffers, the screen-copy filter, and the fan-out of every public drawing form onto
// a few primitives that a renderer serves: a textured quad, a two-texture (masked) quad, a
// filled rectangle, a filled quad, a line, a point and a page upload.
//
// What the renderers' Parts decide differently (texture sizes, what a phase does, the colour
// key, where positions are rounded, how a tiled or opaque draw looks ...) the core takes from
// the rules its renderer gives it (KPictureRules.h); everything else is shared.
//
// Geometry reaches the primitives with y turned upward against the renderer's drawing height
// (y' = drawingHeight() - y), as every quad of the engine is sent; transformed forms are turned
// and scaled on the CPU, so no primitive needs a matrix of its own. A renderer whose library
// takes whole drawing forms has no drawing rules and overrides the public forms instead.
// Portable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "KGraphic.h"
#include "KPictureRules.h"
#include "KQuadGeometry.h"

class KImage;

/** One piece of a spliced draw: a rectangle of one page and where it lies in the drawn rectangle. */
struct KSplicePiece {
  int page;
  /** Texels of the page, (u1, v1) to (u2, v2), before any flip. */
  float u1, v1, u2, v2;
  /** Top-left corner relative to the drawn rectangle's top-left corner (y downward), flips applied. */
  float x, y;
  float width, height;
};

/** How a textured quad combines with what lies beneath it. */
enum class KQuadMode {
  Opaque,   ///< no blending
  Blended,  ///< the picture's blend mode
  Tiled,    ///< no blending; texture coordinates beyond 0..1 reach past the texture's edge
};

/** What a texture upload makes: 8 bits a channel, an alpha channel, and whether the image has
    alpha of its own (32 bits, an alpha channel, or an alpha mask). */
struct KUploadFormat {
  bool trueColour;
  bool alpha;
  bool imageAlpha;
};

/** A rectangle of texels: its top-left corner (x, y from the top row) and its size. */
struct KTexelRect {
  int x, y, width, height;
};

/** What the device takes, as the core asks before it sizes a texture. */
struct KTextureLimits {
  bool nonSquare = false;  ///< textures whose sides differ
  int quietSide = 0;       ///< sides above this are logged (KLoadTexts::largeTexture); 0: none
  /** The renderer makes a loaded picture's texture from its top-left part and fills the rest with
      transparent black itself: only the image, and the transparent column and row beside it that
      a filtering draw reads at its edge, are staged. */
  bool partialUploads = false;
  int largestSide = 0;  ///< the largest side a texture may get; 0: KGraphicBase::kMaxTextureSide
};

class KGraphicBase : public KGraphic {
 public:
  static constexpr int kMaxPages = 8;
  static constexpr int kMaxSpliceEntries = 16;
  static constexpr int kPageSide = 512;
  /** Largest texture side a loaded picture or a screen copy may get. */
  static constexpr int kMaxTextureSide = 8192;
  /** The page number of an unspliced picture's single texture. */
  static constexpr int kSingleTexture = -1;

  /** The renderer's rules; `draw` is null where the renderer draws the public forms itself. Both
      must outlive the picture (they are the renderer's constants). */
  KGraphicBase(const KLoadRules& load, const KDrawRules* draw);
  /** Frees what the core holds; a renderer's destructor releases its device image first. */
  ~KGraphicBase() override;

  const KLoadRules& loadRules() const { return load_; }
  const KDrawRules* drawRules() const { return draw_; }

  /** What the pictures of the process hold: a long run must come back to the same figures. */
  struct LiveFigures {
    int32_t pictures;     ///< pictures alive
    int32_t images;       ///< of them, those that hold a drawable image
    uint64_t imageBytes;  ///< the texels of those images (pages and textures, 4 bytes each)
  };
  static LiveFigures liveFigures();

  bool loadImageFile(const char* fileName, bool trueColour, bool alpha, bool splice, int phase,
                     const SpliceRect* spliceList) override;
  bool loadImageFromMemory(const char* nameForType, const unsigned char* buffer, unsigned long bufferSize,
                           bool trueColour, bool alpha, bool splice, int phase, const SpliceRect* spliceList) override;
  bool loadImageWithAlphaMask(const char* colourFileName, const char* alphaFileName, bool trueColour, bool alpha,
                              bool splice, int phase, const SpliceRect* spliceList) override;
  void releaseImage() override;
  float imageWidth() override { return pictureWidth; }
  float imageHeight() override { return pictureHeight; }
  float textureWidth() override { return texWidth; }
  float textureHeight() override { return texHeight; }
  void setLinearFiltering(bool linear) override;
  void setOneBitAlphaFormat(bool oneBit) override { oneBitAlpha = oneBit; }
  bool isSpliced() override { return pageCount != 0; }

  void renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;
  void renderLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;
  void renderPoint(float x, float y, float r, float g, float b, float a) override;
  void renderColorQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, float r,
                       float g, float b, float a) override;
  void renderSubArea(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX, bool flipY) override;
  void renderSubAreaTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle, float zoom,
                                bool flipX, bool flipY, float cx, float cy) override;
  void renderSubAreaBlended(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                            bool flipY) override;
  void renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                       float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderTiled(short x, short y, short width, short height, float repeat, float angle) override;
  void renderSplicedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle, float zoom,
                                bool flipX, bool flipY, float cx, float cy) override;
  void renderSplicedBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                       float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderSubAreaF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX, bool flipY) override;
  void renderSubAreaTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                 float zoom, bool flipX, bool flipY, float cx, float cy) override;
  void renderSubAreaBlendedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                             bool flipY) override;
  void renderSubAreaBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                        float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderMasked(float sx1, float sy1, float sx2, float sy2, KGraphic* mask, float mx1, float my1, float mx2,
                    float my2, float dx1, float dy1, float dx2, float dy2, bool flipX, bool flipY) override;
  void renderSplicedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                 float zoom, bool flipX, bool flipY, float cx, float cy) override;
  void renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                        float zoom, float alpha, bool flipX, bool flipY, float cx, float cy) override;
  void renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4, float sy4,
                           float dx1, float dy1, float dx2, float dy2, float dx3, float dy3, float dx4,
                           float dy4) override;
  void setBlendMode(int mode) override;
  void renderStretched(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2,
                       float alpha, float angle, bool flipX, bool flipY, float cx, float cy) override;
  bool copyBackBuffer(PixelFilter) override { return false; }
  bool copyWholeBackBuffer() override { return false; }
  void setColorKey(bool enable, unsigned char r, unsigned char g, unsigned char b) override;
  void setTextureWrap(int mode) override;
  void setColor(float r, float g, float b, float a) override;
  bool createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) override;
  void reuploadPixels() override;
  void bindTexture() override {}
  bool reserveRenderTarget(int, int, bool, bool, bool) override { return false; }
  void requestTargetClear() override {}
  void setRenderingTarget() override {}
  void stopRenderingTarget() override {}
  bool wasRenderTargetLost() override { return false; }

  // --- State the renderers and draw batches read ----------------------------------------------
  bool isTinted() const { return tinted; }
  /** The tint (red, green, blue, alpha), opaque white while it is off. */
  void tint(float rgba[4]) const;
  int blendMode() const { return blend; }
  bool linearFilteringOn() const { return linearFiltering; }
  /** Prefer textures with one alpha bit where the device offers them. */
  bool oneBitAlphaOn() const { return oneBitAlpha; }
  int textureWrap() const { return wrapMode; }
  int pages() const { return pageCount; }
  int spliceEntries() const { return spliceCount; }
  const SpliceRect& spliceEntry(int i) const { return spliceList[i]; }
  /** The picture holds a texture (or pages) that can be drawn. */
  bool drawable() const { return pageCount > 0 || singleTexture; }
  /** Every texel of the loaded image has full alpha (an unspliced picture loaded from a file or
      memory): drawn blended or not, it shows the same pixels, and covers what lies beneath. */
  bool opaque() const { return imageOpaque; }

  // --- Pure rules, shared by every renderer ---------------------------------------------------
  /** The side of the square texture for an image: the smallest power of two, at least
      `minimum`, not below the larger side; 0 when that would exceed kMaxTextureSide. */
  static int textureSideFor(int width, int height, int minimum);
  /** The texture of a w x h image by `rule`; false (and 0 x 0) when a side would exceed
      `largest`. */
  static bool textureSizeFor(KTextureSize rule, int width, int height, bool nonSquare, int* textureWidth,
                             int* textureHeight, int largest = kMaxTextureSide);
  /**
   * The pieces that draw the source rectangle (sx1, sy1)-(sx2, sy2) of a spliced picture: each
   * piece once, from the first entry of the list that holds it. Entries on a page of `pageCount`
   * or above are passed over. Writes at most `capacity` pieces and answers how many there are.
   */
  static int splicedPieces(const SpliceRect* list, int count, int pageCount, float sx1, float sy1, float sx2,
                           float sy2, bool flipX, bool flipY, KSplicePiece* out, int capacity);
  /**
   * Turns a screen read (w x h pixels of bytes red, green, blue, alpha, bottom row first) into
   * texels of a side x side texture, top row first: every pixel through the filter (which sees y
   * from the bottom row), alpha 255, keyed colours transparent black when `key` is given (three
   * bytes), the rest of the texture transparent black.
   */
  static void filterScreenCopy(const uint8_t* screen, int w, int h, uint8_t* texels, int side,
                               PixelFilter pixelFilter, const uint8_t* key);
  /**
   * The rectangles that cover, once each, what a texture of textureW x textureH holds beyond its
   * top-left stagedW x stagedH: what a renderer with partialUploads fills with transparent black.
   * Each holds at most `mostTexels` texels, or a single row where a row is longer.
   */
  static std::vector<KTexelRect> restOfTexture(int stagedW, int stagedH, int textureW, int textureH, int mostTexels);

 protected:
  // --- Primitives a renderer serves ---------------------------------------------------------
  /** The height against which y is turned upward. */
  virtual float drawingHeight() = 0;
  /** A textured quad of `page` (kSingleTexture or a page number), the corners in the order given,
      modulated by rgba. */
  virtual void drawQuad(const KQuadCorner corners[4], int page, const float rgba[4], KQuadMode mode) = 0;
  /** The blended quad whose alpha is multiplied by the mask's texels at maskUV (u, v per corner). */
  virtual void drawMaskedQuad(const KQuadCorner corners[4], KGraphicBase* mask, const float maskUV[8],
                              const float rgba[4]) = 0;
  /** The axis-aligned rectangle of renderColorRect; y upward, whole pixels. */
  virtual void fillRect(float left, float top, float right, float bottom, const float rgba[4]) = 0;
  /** A filled four-cornered shape, blended in the picture's mode; y upward, whole pixels. */
  virtual void fillQuad(const float x[4], const float y[4], const float rgba[4]) = 0;
  virtual void drawLine(float x1, float y1, float x2, float y2, const float rgba[4]) = 0;
  /** One pixel in the colour, with the blend state as it stands. */
  virtual void drawPoint(float x, float y, const float rgba[4]) = 0;
  /**
   * Makes the texture of `page` (kSingleTexture or a page number) from width x height texels of
   * bytes red, green, blue, alpha, top row first. False when the device cannot make it. The
   * texels are the whole texture (textureWidth() x textureHeight() for the single texture), or,
   * with textureLimits().partialUploads, the single texture's top-left part.
   */
  virtual bool uploadPage(int page, const uint8_t* texels, int width, int height, const KUploadFormat& format) = 0;
  /** Makes (or, with `reuse`, refills) the single texture from width x height pixels. */
  virtual bool uploadPixels(const uint32_t* pixels, int width, int height, bool trueColour, bool reuse) = 0;
  /** Frees the renderer's textures and device objects of the image. */
  virtual void releaseDeviceImage() = 0;
  /** The filtering, or the wrap, changed; the renderer applies it to the textures it holds. */
  virtual void applyFiltering() {}
  virtual void applyWrap() {}
  /** What the device takes, asked before a loaded picture's texture is sized. */
  virtual KTextureLimits textureLimits() { return KTextureLimits{}; }

  /** A renderer made the single texture itself (a screen copy, a render target). */
  void adoptImage(float width, float height, float textureW, float textureH);
  bool keyMatches(uint8_t r, uint8_t g, uint8_t b) const;
  bool colourKeyOn() const { return colorKeyOn; }
  void colourKey(uint8_t key[3]) const;
  uint32_t* keptPixelBuffer() const { return keptPixels; }
  /** Bytes of what a phase-1 load keeps decoded for its upload (4 a pixel, the mask included). */
  uint64_t decodedBytes() const;

 private:
  enum class Source { File, Memory, Masked };
  bool load(Source source, const char* name, const char* maskName, const unsigned char* buffer,
            unsigned long bufferSize, bool trueColour, bool alpha, bool splice, int phase, const SpliceRect* list);
  /** Decodes into the picture: cut into page buffers, or kept whole for the upload to cut. */
  bool decode(Source source, const char* name, const unsigned char* buffer, unsigned long bufferSize,
              const char* maskName, bool splice, const SpliceRect* list);
  bool cutIntoPages(const KImage* image, const KImage* mask, bool splice, const SpliceRect* list);
  bool upload(bool trueColour, bool alpha, bool splice, const SpliceRect* list);
  /** The upload of a picture whose decoded image waits whole: cut by the uploading call. */
  bool cutAndUpload(const KUploadFormat& format, bool splice, const SpliceRect* list);
  bool uploadPages(const KUploadFormat& format);
  /** The staged size of the single texture of textureW x textureH for a w x h image. */
  void stagingFor(int width, int height, int textureW, int textureH, int* w, int* h);
  static bool everyTexelOpaque(const uint8_t* texels, int width, int height, int pitch);
  /** The list checks of KLoadTexts on the kept entries, for the page being cut. */
  void checkSpliceList() const;
  void freePageBuffers();
  void freeDecoded();
  void uploadImage(const KImage* image, uint8_t* buffer, int x1, int y1, int x2, int y2, int dx, int dy,
                   int bitsPerPixel, int pitch, int bufferHeight);
  void uploadImageWithMask(const KImage* image, const KImage* mask, uint8_t* buffer, int x1, int y1, int x2, int y2,
                           int dx, int dy, int bitsPerPixel, int pitch, int bufferHeight);
  /** The place function of the cut: the rectangle of the decoded image (and mask) into a buffer. */
  void placeRect(const KImage* image, const KImage* mask, uint8_t* buffer, int x1, int y1, int x2, int y2, int dx,
                 int dy, int pitch, int rows);
  /** The colour key as the loads apply it. */
  bool loadKeyMatches(uint8_t r, uint8_t g, uint8_t b) const { return load_.keysLoadedImages && keyMatches(r, g, b); }

  void tintColour(float alpha, float rgba[4]) const;
  /** The colour of an unspliced opaque draw. */
  void opaqueColour(float rgba[4]) const;
  /** The single texture's quad of a sub-area, in the tint times alpha or the opaque colour. */
  void emitSubArea(KQuadCorner corners[4], bool blended, float alpha);
  /** A textured quad moved by the renderer's texel-centre shift (unless `shifted` is false). */
  void emitQuad(KQuadCorner corners[4], int page, const float rgba[4], KQuadMode mode, bool shifted = true);
  /** The quad of a sub-area with positions as given and the pivot and destination rounded as the
      renderer's rules say. */
  void placedSubArea(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                     float alpha, bool integer, bool blended, bool transformed, bool flipX, bool flipY, float cx,
                     float cy);
  /** One quad of the single texture: placed as given, or turned and scaled about the pivot. */
  void subArea(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom, float alpha,
               bool integer, bool blended, bool transformed, bool flipX, bool flipY, float cx, float cy);
  void opaqueForm(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom, bool flipX,
                  bool flipY, float cx, float cy, bool integer, bool transformed);
  void blendedForm(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                   float alpha, bool flipX, bool flipY, float cx, float cy, bool integer, bool transformed);
  void splicedDraw(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                   float alpha, bool blended, bool flipX, bool flipY, float cx, float cy);

  const KLoadRules& load_;
  const KDrawRules* draw_;

  bool tinted = false;
  float colorRed = 1, colorGreen = 1, colorBlue = 1, colorAlpha = 1;
  int blend = K_BLEND_ALPHA;
  bool linearFiltering = false;
  bool oneBitAlpha = false;
  int32_t wrapMode = 0;
  bool colorKeyOn = false;
  uint8_t colorKeyRed = 0, colorKeyGreen = 0, colorKeyBlue = 0;

  float pictureWidth = 0, pictureHeight = 0;
  float texWidth = 0, texHeight = 0;
  bool singleTexture = false;
  /** The single texture's staged texels: their size, and whether the image in them is opaque. */
  int stagedWidth = 0, stagedHeight = 0;
  bool stagedOpaque = false;
  bool imageOpaque = false;
  int32_t pageCount = 0;
  int32_t spliceCount = 0;
  SpliceRect spliceList[kMaxSpliceEntries];
  uint8_t* pageBuffers[kMaxPages];
  /** A phase-1 decode is waiting for its phase-2 upload. */
  bool decodedPending = false;
  /** What waits whole for the upload to cut it (KSpliceCut::AtUpload), with its kind and depth. */
  std::unique_ptr<KImage> decodedImage, decodedMask;
  Source decodedSource = Source::File;
  int decodedBitsPerPixel = 0;
  uint32_t* keptPixels = nullptr;
  int keptWidth = 0, keptHeight = 0;
  bool keptTrueColour = false;
  /** The texel bytes this picture adds to the live figures; 0 while it holds no image. */
  uint64_t countedBytes = 0;
  /** Counts the image the picture holds now (`bytes` 0: none) in the live figures. */
  void countImage(uint64_t bytes);
  /** The largest texture side of this renderer's device. */
  int largestSide() { return textureLimits().largestSide > 0 ? textureLimits().largestSide : kMaxTextureSide; }
};
