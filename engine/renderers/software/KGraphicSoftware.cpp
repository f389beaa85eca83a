/*
 * Keeps a picture as one sprite of the software library and draws it through the shared entry
 * table. Loading passes through the base class, which hands the pixels to uploadPage; the sprite
 * is then valid only for the library load it was made under, which spriteRecord checks before
 * image draws. The many draw variants converge on drawImage, which picks the whole, sub-area or
 * turned entry point. Pictures can also be render targets: these form a stack in the shared state,
 * with the current one at index 0, and the drawing size used to scale positions must match the
 * current target.
 */
#include "KGraphicSoftware.h"

#include <algorithm>
#include <cstring>

namespace {

// Minus pi / 180: the library takes radians and turns the other way, so an angle of 90 degrees is
// sent as about -1.5708.
constexpr float kDegreesToLibraryRadians = -0.017453292f;

KSoftwareState& state() { return softwareState(); }

// Truncates and does not clamp: 0.5 gives 127, 1.0 gives 255, and 2.0 gives 510.
int32_t channel(float v) { return static_cast<int32_t>(v * 255.0f); }

}  // namespace

// Each picture registers itself in the shared list so that releaseAll can reach it; the destructor
// takes it out again, so the list holds no pointer to a destroyed picture.
KGraphicSoftware::KGraphicSoftware() : KGraphicBase(kSoftwareLoadRules, nullptr) { state().pictures.push_back(this); }

KGraphicSoftware::~KGraphicSoftware() {
  // The image is released here, while the sprite record still exists; by the time the base
  // destructor runs, this class's members are gone.
  releaseImage();
  std::vector<KGraphicSoftware*>& list = state().pictures;
  const auto found = std::find(list.begin(), list.end(), this);
  if (found != list.end()) list.erase(found);
}

KTextureLimits KGraphicSoftware::textureLimits() {
  KTextureLimits limits;
  limits.largestSide = SK_MAX_SIZE;
  return limits;
}

// --- Class-wide state ----------------------------------------------------------------------------

void KGraphicSoftware::SetScreenSize(int width, int height) {
  KSoftwareState& s = state();
  s.screenWidth = s.drawingWidth = static_cast<float>(width);
  s.screenHeight = s.drawingHeight = static_cast<float>(height);
  // The white sprite is shared by the colour rectangles of all pictures and made once. If the
  // library is not ready or refuses, the flag stays false and the next call tries again.
  if (!s.whiteSpriteMade && s.ready()) {
    // 2 x 2 pixels of 4 bytes each, all opaque white, so that the tint colour alone decides what a
    // rectangle looks like.
    const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    s.whiteSprite = SoftwareSprite{};
    s.whiteSpriteMade = s.api.gfxCreateSpriteFromRAW(2, 2, white, &s.whiteSprite);
  }
  s.targetCount = 0;
}

void KGraphicSoftware::resetRenderTargets() {
  KSoftwareState& s = state();
  // The library is told to stop only when a target is on the stack and the library is there to be
  // called; the stack count and the drawing size are reset in either case.
  if (s.targetCount > 0 && s.ready()) s.api.gfxStopRenderingTarget();
  s.targetCount = 0;
  s.drawOnScreen();
}

// The targets are reset first, so the stack is empty before the first sprite is released and no
// release has to take a picture out of it.
void KGraphicSoftware::releaseAll() {
  // The library allocated every sprite's planes: only it may free them, and only while it is loaded.
  resetRenderTargets();
  for (KGraphicSoftware* picture : state().pictures) picture->releaseImage();
}

// --- Loading -------------------------------------------------------------------------------------

// The library holds every picture at its own size: nothing is cut into pages.
bool KGraphicSoftware::loadImageFile(const char* fileName, bool trueColour, bool alpha, bool, int phase,
                                     const SpliceRect*) {
  return KGraphicBase::loadImageFile(fileName, trueColour, alpha, false, phase, nullptr);
}

bool KGraphicSoftware::loadImageFromMemory(const char* nameForType, const unsigned char* buffer,
                                           unsigned long bufferSize, bool trueColour, bool alpha, bool, int phase,
                                           const SpliceRect*) {
  return KGraphicBase::loadImageFromMemory(nameForType, buffer, bufferSize, trueColour, alpha, false, phase, nullptr);
}

bool KGraphicSoftware::loadImageWithAlphaMask(const char* colourFileName, const char* alphaFileName, bool trueColour,
                                              bool alpha, bool, int phase, const SpliceRect*) {
  return KGraphicBase::loadImageWithAlphaMask(colourFileName, alphaFileName, trueColour, alpha, false, phase,
                                              nullptr);
}

// Overwrites the sprite record without freeing what it held, so callers must run
// releaseDeviceImage first or the old planes are lost. The pixels are 4 bytes each. On failure the
// record is emptied, which makes spriteRecord return null.
bool KGraphicSoftware::makeSprite(const uint8_t* pixels, int width, int height) {
  KSoftwareState& s = state();
  sprite = SoftwareSprite{};
  if (!s.ready() || !s.api.gfxCreateSpriteFromRAW(width, height, pixels, &sprite)) {
    sprite = SoftwareSprite{};
    return false;
  }
  // Ties the sprite to the current load of the library. After an unload or a new load the numbers
  // differ, and the sprite is neither drawn nor freed.
  spriteLoad = s.loadNumber;
  return true;
}

bool KGraphicSoftware::uploadPage(int page, const uint8_t* texels, int width, int height, const KUploadFormat&) {
  // The core stages the image at its own size, as the library takes it.
  if (page != kSingleTexture || width < 1 || height < 1) return false;
  // The old sprite goes before the new one is tried, so a refused upload leaves the picture
  // without a sprite rather than with its former one.
  releaseDeviceImage();
  if (!makeSprite(texels, width, height)) return false;
  // A picture that was a render target with alpha may be reused for a loaded image, so the setting
  // must not carry over to it.
  targetAlpha = false;
  // Image size and texture size are the same here, since the library needs no padding to other
  // dimensions.
  adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(width),
             static_cast<float>(height));
  return true;
}

bool KGraphicSoftware::uploadPixels(const uint32_t* pixels, int width, int height, bool, bool) {
  // As in uploadPage, the old planes must be freed before makeSprite overwrites the record. The
  // image size is not set here.
  releaseDeviceImage();
  return makeSprite(reinterpret_cast<const uint8_t*>(pixels), width, height);
}

void KGraphicSoftware::releaseDeviceImage() {
  KSoftwareState& s = state();
  // A picture that goes away while it is drawn into leaves the stack; drawing returns to the
  // screen when it was the current target.
  for (int i = 0; i < s.targetCount; ++i) {
    if (s.targets[i] != this) continue;
    if (i == 0 && s.ready()) {
      s.api.gfxStopRenderingTarget();
      s.drawOnScreen();
    }
    // Closes the gap and keeps the order of the remaining targets.
    for (int j = i; j + 1 < s.targetCount; ++j) s.targets[j] = s.targets[j + 1];
    --s.targetCount;
    // The entry moved into this slot has not been looked at yet, and a picture can be on the stack
    // twice. With [B, B, A], removing the first B puts the second at index 0; stepping back makes
    // the loop test index 0 again.
    --i;
  }
  // A sprite of a library that was unloaded (or loaded again since) is not freed through it.
  if (sprite.width != 0 && s.ready() && spriteLoad == s.loadNumber) s.api.gfxDisposeSprite(&sprite);
  // Emptied even when nothing was freed, so a stale record cannot be drawn or disposed of later.
  sprite = SoftwareSprite{};
}

// The gate for everything that reads the sprite: it must have a size, the library must be ready,
// and the load number must be the one it was made under. Otherwise the result is null and callers
// draw nothing.
const SoftwareSprite* KGraphicSoftware::spriteRecord() const {
  const KSoftwareState& s = softwareState();
  return sprite.width > 0 && s.ready() && spriteLoad == s.loadNumber ? &sprite : nullptr;
}

// --- Settings ------------------------------------------------------------------------------------

void KGraphicSoftware::setColor(float r, float g, float b, float a) {
  // Values of 1 or more in all four leave the picture's colours as they are: no tint.
  if (r >= 1.0f && g >= 1.0f && b >= 1.0f && a >= 1.0f) return KGraphicBase::setColor(1, 1, 1, 1);
  // A single component below 1 is enough to come here, and the others are then passed on
  // unclamped: (2, 1, 1, 0.5) stays as it is, while (2, 1, 1, 1) became plain white above.
  KGraphicBase::setColor(r, g, b, a);
}

// Splits the picture's tint into the form the library takes: colour as integers, with 1.0 as 255,
// and alpha as a float that callers multiply in or sign themselves.
void KGraphicSoftware::libraryTint(int32_t rgb[3], float* alpha) const {
  float rgba[4];
  tint(rgba);
  rgb[0] = channel(rgba[0]);
  rgb[1] = channel(rgba[1]);
  rgb[2] = channel(rgba[2]);
  *alpha = rgba[3];
}

// The library has no separate blend argument in these calls: the sign of alpha carries the mode.
// An alpha of 0.5 is sent as -0.5 in additive mode and as 0.5 otherwise.
float KGraphicSoftware::blendSigned(float alpha) const { return blendMode() == K_BLEND_ADDITIVE ? -alpha : alpha; }

// --- Colour shapes -------------------------------------------------------------------------------

void KGraphicSoftware::renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  const KSoftwareState& s = state();
  const float w = x2 - x1, h = y2 - y1;
  // Written as !(w >= 1) so that a NaN size is refused along with sizes below one pixel and
  // reversed corners.
  if (!s.ready() || !s.whiteSpriteMade || !(w >= 1) || !(h >= 1)) return;
  // Stretches the whole white sprite (source 0, 0, 1, 1) over the rectangle. Colour and alpha come
  // from the arguments and not from the picture's tint; the picture supplies only its blend mode
  // and flag, so it needs no image of its own.
  s.api.gfxRenderSpriteSubArea(x1 / s.drawingWidth, y1 / s.drawingHeight, w / s.drawingWidth, h / s.drawingHeight, 0,
                               0, 1, 1, blendSigned(a), false, false, flag, channel(r), channel(g), channel(b),
                               &s.whiteSprite);
}

void KGraphicSoftware::renderLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  const KSoftwareState& s = state();
  if (!s.ready()) return;
  // Both ends are scaled by the drawing size, and one alpha serves the whole line; as with the
  // rectangle, the tint plays no part.
  s.api.gfxRenderLine(x1 / s.drawingWidth, y1 / s.drawingHeight, x2 / s.drawingWidth, y2 / s.drawingHeight,
                      blendSigned(a), channel(r), channel(g), channel(b));
}

void KGraphicSoftware::renderColorQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                       float r, float g, float b, float a) {
  const KSoftwareState& s = state();
  if (!s.ready()) return;
  const float dw = s.drawingWidth, dh = s.drawingHeight, alpha = blendSigned(a);
  // The library takes an alpha for each corner; here all four get the same value, so the quad has
  // no gradient.
  s.api.gfxRenderColorQuad(x1 / dw, y1 / dh, alpha, x2 / dw, y2 / dh, alpha, x3 / dw, y3 / dh, alpha, x4 / dw,
                           y4 / dh, alpha, channel(r), channel(g), channel(b));
}

// --- Drawing the image ---------------------------------------------------------------------------

void KGraphicSoftware::renderSubArea(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                                     bool flipY) {
  // The unblended variants end in renderSubAreaTransformedF; short positions widen to float
  // without loss. Angle 0 and zoom 1 let drawImage take its untransformed path.
  renderSubAreaTransformedF(sx1, sy1, sx2, sy2, dx, dy, 0, 1, flipX, flipY, 0, 0);
}

void KGraphicSoftware::renderSubAreaF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                                      bool flipY) {
  renderSubAreaTransformedF(sx1, sy1, sx2, sy2, dx, dy, 0, 1, flipX, flipY, 0, 0);
}

void KGraphicSoftware::renderSubAreaTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                                float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  renderSubAreaTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy);
}

void KGraphicSoftware::renderSplicedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                                float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  // A picture is a single sprite here, so a spliced draw is the same as an ordinary one.
  renderSubAreaTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy);
}

void KGraphicSoftware::renderSplicedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                 float angle, float zoom, bool flipX, bool flipY, float cx,
                                                 float cy) {
  renderSubAreaTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy);
}

void KGraphicSoftware::renderSubAreaBlended(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                                            bool flipY) {
  // The blended variants end in renderSubAreaBlendedTransformedF. The alpha of 1 leaves
  // transparency to the tint, but still becomes -1 in additive mode.
  renderSubAreaBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, 0, 1, 1, flipX, flipY, 0, 0);
}

void KGraphicSoftware::renderSubAreaBlendedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                             bool flipX, bool flipY) {
  renderSubAreaBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, 0, 1, 1, flipX, flipY, 0, 0);
}

void KGraphicSoftware::renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                                       float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                       float cx, float cy) {
  renderSubAreaBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
}

void KGraphicSoftware::renderSplicedBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                                       float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                       float cx, float cy) {
  renderSubAreaBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
}

void KGraphicSoftware::renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx,
                                                        float dy, float angle, float zoom, float alpha, bool flipX,
                                                        bool flipY, float cx, float cy) {
  renderSubAreaBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
}

namespace {

// One draw of the picture's sprite as the two families place it: the whole sprite, a sub-area,
// or a sub-area turned and scaled about the pivot.
struct SpriteDraw {
  // A reference to the shared state and a borrowed sprite pointer: the struct is meant to live for
  // a single draw and owns nothing.
  const KSoftwareState& s;
  const SoftwareSprite* sprite;
  float imageW, imageH;
  uint8_t flag;
  // Starts at zero, which is black; the caller must fill it through libraryTint before subArea or
  // turned is used.
  int32_t rgb[3];

  // Takes neither source area, mirroring nor colour, so it fits only an untinted draw of the
  // complete image. A 64 x 48 image at (160, 120) on a 640 x 480 target is sent as position (0.25,
  // 0.25) and size (0.1, 0.1).
  void whole(float dx, float dy, float w, float h, float alpha) const {
    s.api.gfxRenderSprite(dx / s.drawingWidth, dy / s.drawingHeight, w / s.drawingWidth, h / s.drawingHeight, alpha,
                          flag, sprite);
  }
  /** The source area (sx1, sy1, sw, sh) onto (dx, dy, w, h). */
  void subArea(float dx, float dy, float w, float h, float sx1, float sy1, float sw, float sh, float alpha, bool flipX,
               bool flipY) const {
    s.api.gfxRenderSpriteSubArea(dx / s.drawingWidth, dy / s.drawingHeight, w / s.drawingWidth, h / s.drawingHeight,
                                 sx1 / imageW, sy1 / imageH, sw / imageW, sh / imageH, alpha, flipX, flipY, flag,
                                 rgb[0], rgb[1], rgb[2], sprite);
  }
  // The pivot is given as an offset from the middle of the source area and sent as a fraction of
  // the full image. For a 64 wide area of a 256 wide image with cx 0, it is 32 / 256 = 0.125; with
  // cx 16 it is 48 / 256 = 0.1875.
  void turned(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom, float alpha,
              bool flipX, bool flipY, float cx, float cy) const {
    const float w = sx2 - sx1, h = sy2 - sy1;
    s.api.gfxRenderRotatedSpriteArbitrary(sx1 / imageW, sy1 / imageH, sx2 / imageW, sy2 / imageH, dx / s.drawingWidth,
                                          dy / s.drawingHeight, angle * kDegreesToLibraryRadians,
                                          (w / 2 + cx) / imageW, (h / 2 + cy) / imageH, zoom, alpha, flipX, flipY,
                                          flag, rgb[0], rgb[1], rgb[2], sprite);
  }
};

}  // namespace

void KGraphicSoftware::renderSubAreaTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                 float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  drawImage(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, 1, false, flipX, flipY, cx, cy);
}

void KGraphicSoftware::renderSubAreaBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx,
                                                        float dy, float angle, float zoom, float alpha, bool flipX,
                                                        bool flipY, float cx, float cy) {
  drawImage(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, true, flipX, flipY, cx, cy);
}

// The two families differ in three points: the blended one signs its alpha for the additive
// mode, multiplies it by the tint's, and sends a mirrored draw through the turning entry point.
void KGraphicSoftware::drawImage(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                 float zoom, float alpha, bool blended, bool flipX, bool flipY, float cx, float cy) {
  const SoftwareSprite* image = spriteRecord();
  const float w = sx2 - sx1, h = sy2 - sy1;
  // Areas under one pixel, reversed corners and NaN sizes are dropped here, before any of the
  // three entry points is reached.
  if (!image || !(w >= 1) || !(h >= 1)) return;
  SpriteDraw draw{state(), image, imageWidth(), imageHeight(), flag, {}};
  float tintAlpha;
  libraryTint(draw.rgb, &tintAlpha);
  // The sign is applied before the tint's alpha is multiplied in, and survives it: alpha 0.5 in
  // additive mode with a tint alpha of 0.5 gives -0.25.
  const float a = blended ? blendSigned(alpha) : 1.0f;
  if (zoom == 1.0f && angle == 0 && (!blended || (!flipX && !flipY))) {
    const bool whole = sx1 == 0 && sy1 == 0 && sx2 == imageWidth() && sy2 == imageHeight();
    // The direct path skips the tint, so it is taken only when there is none; it also requires the
    // exact image bounds, no mirroring and the identity view. An untinted part of the image goes
    // through subArea instead.
    if (whole && !flipX && !flipY && !isTinted() && state().identityView) return draw.whole(dx, dy, w, h, a);
    return draw.subArea(dx, dy, w, h, sx1, sy1, w, h, a * tintAlpha, flipX, flipY);
  }
  // Reached by any zoom other than 1, any angle other than 0, and blended draws mirrored on either
  // axis, even if they are neither turned nor scaled.
  draw.turned(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, a * tintAlpha, flipX, flipY, cx, cy);
}

void KGraphicSoftware::renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                           float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                           float dx4, float dy4) {
  const SoftwareSprite* image = spriteRecord();
  if (!image) return;
  const KSoftwareState& s = state();
  const float iw = imageWidth(), ih = imageHeight(), dw = s.drawingWidth, dh = s.drawingHeight;
  int32_t rgb[3];
  float tintAlpha;
  libraryTint(rgb, &tintAlpha);
  // Source and destination corners are paired by their order, so the first source point lands on
  // the first destination point. The sprite is stretched between them without angle or zoom.
  s.api.gfxRenderArbitraryRect(sx1 / iw, sy1 / ih, sx2 / iw, sy2 / ih, sx3 / iw, sy3 / ih, sx4 / iw, sy4 / ih, dx1 / dw,
                               dy1 / dh, dx2 / dw, dy2 / dh, dx3 / dw, dy3 / dh, dx4 / dw, dy4 / dh,
                               blendSigned(tintAlpha), flag, rgb[0], rgb[1], rgb[2], image);
}

void KGraphicSoftware::renderStretched(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                       float dy2, float alpha, float, bool flipX, bool flipY, float, float) {
  const SoftwareSprite* image = spriteRecord();
  const float sw = sx2 - sx1, sh = sy2 - sy1, dw = dx2 - dx1, dh = dy2 - dy1;
  // Both areas must be at least one pixel each way. Mirroring is therefore asked for through the
  // flags, not by swapping corners.
  if (!image || !(sw >= 1) || !(sh >= 1) || !(dw >= 1) || !(dh >= 1)) return;
  SpriteDraw draw{state(), image, imageWidth(), imageHeight(), flag, {}};
  float tintAlpha;
  libraryTint(draw.rgb, &tintAlpha);
  draw.subArea(dx1, dy1, dw, dh, sx1, sy1, sw, sh, alpha * tintAlpha, flipX, flipY);
}

// --- Copies of the screen and render targets -----------------------------------------------------

bool KGraphicSoftware::copyBackBuffer(PixelFilter) {
  KSoftwareState& s = state();
  if (!s.ready() || !(s.drawingWidth >= 1) || !(s.drawingHeight >= 1)) return false;
  // A sprite that is still valid is reused at the size it has; a new one, as large as the current
  // drawing area, is reserved only when there is none.
  if (!spriteRecord()) {
    releaseImage();
    const int w = static_cast<int>(s.drawingWidth), h = static_cast<int>(s.drawingHeight);
    sprite = SoftwareSprite{};
    if (!s.api.gfxReserveSprite(w, h, &sprite)) {
      sprite = SoftwareSprite{};
      return false;
    }
    spriteLoad = s.loadNumber;
    adoptImage(static_cast<float>(w), static_cast<float>(h), static_cast<float>(w), static_cast<float>(h));
  }
  // Runs on each successful call, so a reused sprite gets the fresh contents too.
  s.api.gfxCopyBackBufferToSprite(&sprite);
  return true;
}

bool KGraphicSoftware::reserveRenderTarget(int width, int height, bool, bool alpha, bool) {
  // Must come before the record is emptied below: the planes of the former sprite could not be
  // freed afterwards.
  releaseImage();
  KSoftwareState& s = state();
  sprite = SoftwareSprite{};
  // A refused reserve leaves an empty picture: no sprite and no image size.
  if (!s.ready() || !s.api.gfxReserveSprite(width, height, &sprite)) {
    sprite = SoftwareSprite{};
    return false;
  }
  spriteLoad = s.loadNumber;
  // Without alpha the picture must draw as opaque, so its alpha plane, one byte per pixel, is
  // filled with 255.
  if (sprite.alpha && !alpha) std::memset(sprite.alpha, 255, size_t(width) * size_t(height));
  targetAlpha = alpha;
  adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(width),
             static_cast<float>(height));
  return true;
}

void KGraphicSoftware::setRenderingTarget() {
  KSoftwareState& s = state();
  if (!spriteRecord()) return;  // nothing to draw into: drawing stays where it is
  // A full stack gives up its oldest entry, the one at the far end, to make room; nested targets
  // beyond the limit do not return to it.
  if (s.targetCount == KSoftwareState::kMaxTargets) --s.targetCount;
  // Runs from the end so that no entry is overwritten before it is moved; index 0 is then free for
  // this picture.
  for (int i = s.targetCount; i > 0; --i) s.targets[i] = s.targets[i - 1];
  s.targets[0] = this;
  ++s.targetCount;
  if (clearRequested) {
    const size_t count = size_t(sprite.width) * size_t(sprite.height);
    // The colour plane has three bytes per pixel and the alpha plane one: a 64 x 32 target clears
    // 6144 and 2048 bytes. An opaque target keeps its alpha plane at 255.
    std::memset(sprite.colour, 0, count * 3);
    if (targetAlpha && sprite.alpha) std::memset(sprite.alpha, 0, count);
    // The request is used up, so going back to this target after a nested one keeps what was
    // already drawn.
    clearRequested = false;
  }
  beginTarget();
}

// Rendering is ended before the target is switched and begun again after it. The drawing size
// follows last, so that later positions are scaled to this picture and not to the former target.
void KGraphicSoftware::beginTarget() {
  KSoftwareState& s = state();
  s.api.gfxEndRendering(false);
  s.api.gfxSetRenderingTarget(targetAlpha, &sprite);
  s.api.gfxBeginRendering();
  s.drawInto(imageWidth(), imageHeight());
}

void KGraphicSoftware::stopRenderingTarget() {
  KSoftwareState& s = state();
  if (!s.ready()) return;
  s.api.gfxEndRendering(false);
  s.api.gfxStopRenderingTarget();
  s.api.gfxBeginRendering();
  // The screen is restored first even if an outer target waits; that one is begun again below.
  s.drawOnScreen();
  if (s.targetCount == 0) return;
  for (int i = 0; i + 1 < s.targetCount; ++i) s.targets[i] = s.targets[i + 1];
  --s.targetCount;
  if (s.targetCount > 0) {
    // Drawing returns to the enclosing target, which is begun again (and so pushed back).
    KGraphicSoftware* outer = s.targets[0];
    // The outer target is taken off before it is begun again, or it would be on the stack twice.
    // From [B, A], stopping B leaves [A]; A is removed and setRenderingTarget puts it back, so the
    // count ends at 1.
    for (int i = 0; i + 1 < s.targetCount; ++i) s.targets[i] = s.targets[i + 1];
    --s.targetCount;
    outer->setRenderingTarget();
  }
}
