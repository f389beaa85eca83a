// The Direct3D 9 picture: textures, uploads, the drawing primitives of the picture core, and the
// class-wide operations of the window.
#include "KGraphicD3D9.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "KD3D9Rules.h"
#include "KDirect3D9Device.h"
#include "KLog.h"
#include "KRendererState.h"
#include "KWindowD3D9.h"

namespace {

// The two surfaces are counted references that this struct owns, and they must be released before
// a Reset. The pictures are plain pointers, entered by the constructor and removed by the
// destructor. Entry 0 of the stack is the target being drawn into, and the entries behind it are
// the ones that enclose it.
struct ClassWide {
  std::vector<KGraphicD3D9*> pictures;
  IDirect3DSurface9* backBuffer = nullptr;
  IDirect3DSurface9* windowZBuffer = nullptr;
  static constexpr int kTargetStackSize = 4;
  KGraphicD3D9* renderTargetStack[kTargetStackSize] = {};
};

ClassWide& classWide() {
  static ClassWide state;
  return state;
}

KDirect3D9Device& d3d() { return KDirect3D9Device::instance(); }

// The pointer is nulled after the release, so calling this twice on the same member gives back one
// reference only.
template <class T>
void releaseRef(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// A released texture's address may come back for a new one: the bind cache must not match it.
void releaseTexture(IDirect3DTexture9*& texture) {
  // The cache has to compare the address before the release, because releaseRef nulls the pointer
  // it would be compared with.
  KDirect3D9Device::instance().caches.textureReleased(texture);
  releaseRef(texture);
}

bool fourByteFormat(D3DFORMAT format) {
  return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Position, colour and one or two texture coordinates, as the pictures send their vertices.
struct TexturedVertex {
  // The field order of each vertex struct has to match the format constant that follows it, since
  // the device reads by offset. The sizes are 24 bytes here, 32 with mask coordinates and 16
  // without texture.
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kTexturedFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
struct MaskedVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v, mu, mv;
};
constexpr DWORD kMaskedFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2;
struct ColourVertex {
  float x, y, z;
  D3DCOLOR colour;
};
constexpr DWORD kColourFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

/** Writes width x height texels of bytes red, green, blue, alpha (rows `sourcePitch` bytes apart) in `format`. */
void writeTexels(KD3D9Format format, const uint8_t* source, int width, int height, size_t sourcePitch, uint8_t* out,
                 size_t pitch) {
  const int bytes = d3d9FormatBytes(format);
  for (int y = 0; y < height; ++y) {
    // Source and destination rows step by their own pitch, because the driver may pad a locked row
    // beyond width times the texel size.
    const uint8_t* in = source + size_t(y) * sourcePitch;
    uint8_t* row = out + size_t(y) * pitch;
    for (int x = 0; x < width; ++x, in += 4) {
      const uint32_t texel = d3d9PackTexel(format, in);
      std::memcpy(row + size_t(x) * bytes, &texel, size_t(bytes));  // little-endian: the low bytes
    }
  }
}

// Writes the top-left width x height texels and leaves the rest of a larger texture untouched,
// which is why uploadPixels clears a new texture first. A failed lock writes nothing and returns
// false.
bool fillTexture(IDirect3DTexture9* texture, KD3D9Format format, const uint8_t* source, int width, int height,
                 size_t sourcePitch) {
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return false;
  writeTexels(format, source, width, height, sourcePitch, static_cast<uint8_t*>(locked.pBits),
              static_cast<size_t>(locked.Pitch));
  texture->UnlockRect(0);
  return true;
}

/** Level 0 filled with zeros: what a texture shows where no pixel of the picture lies. */
void clearTexture(IDirect3DTexture9* texture, int height) {
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return;
  // Pitch times height covers whole rows with their padding, so the height passed in must be the
  // texture's own and not the picture's.
  std::memset(locked.pBits, 0, size_t(locked.Pitch) * size_t(height));
  texture->UnlockRect(0);
}

}  // namespace

// --- The picture -------------------------------------------------------------------------------------

KGraphicD3D9::KGraphicD3D9() : KGraphicBase(kD3D9LoadRules, &kD3D9DrawRules) { classWide().pictures.push_back(this); }

// Besides freeing the textures, releaseDeviceImage takes the picture off the target stack, so that
// no stack entry points to a destroyed object.
KGraphicD3D9::~KGraphicD3D9() {
  std::vector<KGraphicD3D9*>& list = classWide().pictures;
  const auto found = std::find(list.begin(), list.end(), this);
  if (found != list.end()) list.erase(found);
  releaseDeviceImage();
}

KGraphic* newGraphicD3D9() { return new (std::nothrow) KGraphicD3D9(); }

// Gives null for an empty slot as well as for a page number out of range; drawQuad then returns
// before it touches any state.
IDirect3DTexture9* KGraphicD3D9::textureOf(int page) const {
  if (page == kSingleTexture) return texture;
  if (page < 0 || page >= kMaxPages) return nullptr;
  return pageTextures[page];
}

// Worked out afresh for each draw, so a changed blend mode, filter or wrap takes effect at the
// next draw without any notice to the caches.
KD3D9PictureStates KGraphicD3D9::deviceStates() const {
  return d3d9PictureStates(blendMode(), linearFilteringOn(), textureWrap());
}

KTextureLimits KGraphicD3D9::textureLimits() {
  KTextureLimits limits;
  limits.nonSquare = rendererState().direct3D9.formats.nonSquareTextures;
  // Despite its name, minTextureSize serves as an upper mark here: uploadPixels and
  // setupRenderToTexture log a warning for sides above it and carry on.
  limits.quietSide = static_cast<int>(rendererState().direct3D9.requirements.minTextureSize);
  return limits;
}

// Called before textures are made, so that creation does not run against a lost device. Without a
// window there is nothing that could do the waiting, and the call returns at once.
void KGraphicD3D9::awaitDevice() {
  KDirect3D9Device& state = d3d();
  if (!state.window || !state.device) return;
  if (state.deviceLost || state.testCooperativeLevel() != D3D_OK) {
    logMessage("D3D9: Waiting for access");
    state.window->awaitDevice();
  }
}

// The managed pool keeps a system-memory copy, so these textures survive a Reset and restoreAll
// need not touch them. The result code can be dropped because createTexture leaves null on
// failure.
IDirect3DTexture9* KGraphicD3D9::makeTexture(int width, int height, KD3D9Format format) {
  IDirect3DTexture9* made = nullptr;
  d3d().createTexture(static_cast<UINT>(width), static_cast<UINT>(height), 0, static_cast<D3DFORMAT>(format),
                      D3DPOOL_MANAGED, &made);
  return made;
}

bool KGraphicD3D9::uploadPage(int page, const uint8_t* texels, int width, int height, const KUploadFormat& format) {
  // The core numbers pages from 0 and the single texture -1; nothing else has a slot.
  if (page < kSingleTexture || page >= kMaxPages || !texels || width < 1 || height < 1) return false;
  if (!d3d().device) return false;
  awaitDevice();
  const KD3D9FormatSupport& formats = rendererState().direct3D9.formats;
  // The image's own depth decides between the 16-bit formats: one without alpha of its own needs none.
  const KD3D9Format chosen = d3d9TextureFormat(formats, false, format.trueColour && formats.textureARGB8888,
                                               format.alpha, format.imageAlpha, oneBitAlphaOn());
  IDirect3DTexture9* made = makeTexture(width, height, chosen);
  // The old texture is still in its slot at this point, so a failed creation leaves the picture
  // showing what it had.
  if (!made) return false;
  fillTexture(made, chosen, texels, width, height, size_t(width) * 4);
  // A reference to the slot itself, so that releasing and assigning below change the member and
  // not a local copy of the pointer.
  IDirect3DTexture9*& slot = page == kSingleTexture ? texture : pageTextures[page];
  releaseTexture(slot);
  slot = made;
  // Keeps uploadPixels from reusing this texture, whose format was chosen by other rules than
  // those for pixel buffers.
  textureFromPixels = false;
  return true;
}

bool KGraphicD3D9::uploadPixels(const uint32_t* pixels, int width, int height, bool trueColour, bool) {
  if (!pixels || width < 1 || height < 1 || !d3d().device) return false;
  // The picture keeps its own copy, sized for these pixels: a copy of another size is made anew.
  const size_t count = size_t(width) * size_t(height);
  // The sides are compared as well as the count, because 20x10 and 10x20 both hold 200 pixels. The
  // count also catches a copy that was emptied while its sides stayed recorded.
  const bool sameSize = keptCopyWidth == width && keptCopyHeight == height && keptCopy.size() == count;
  if (!sameSize) {
    keptCopy.assign(count, 0);
    keptCopyWidth = width;
    keptCopyHeight = height;
  }
  std::memcpy(keptCopy.data(), pixels, count * sizeof(uint32_t));
  awaitDevice();
  const KD3D9FormatSupport& formats = rendererState().direct3D9.formats;
  int w = 0, h = 0;
  // A 100x50 buffer gets a 128x64 texture, or 128x128 where the device needs square ones.
  d3d9TextureSize(width, height, formats.nonSquareTextures, &w, &h);
  // A picture refreshed from pixels of the same size makes no new texture.
  const bool reused = texture && textureFromPixels && sameSize && textureW == w && textureH == h &&
                      pixelsTrueColour == trueColour;
  const KD3D9Format format = d3d9PixelBufferFormat(formats);
  if (!reused) {
    // Unlike uploadPage, this gives up the old texture before making the new one. If creation
    // fails the picture has no texture, and the cleared flag makes the next call start afresh.
    releaseTexture(texture);
    textureFromPixels = false;
    const float quiet = rendererState().direct3D9.requirements.minTextureSize;
    if (w > quiet || h > quiet) {
      logMessage("D3D9: Creating %dx%d texture from buffer as %dx%d, WARNING.", width, height, w, h);
    }
    IDirect3DTexture9* made = makeTexture(w, h, format);
    if (!made) return false;
    // Only a new texture needs clearing. A reused one has the same picture size, so the fill
    // overwrites exactly the texels written before.
    clearTexture(made, h);
    texture = made;
    textureW = w;
    textureH = h;
    textureFromPixels = true;
    pixelsTrueColour = trueColour;
  }
  // The 32-bit pixels are read as bytes in memory order, so on a little-endian machine red is the
  // lowest byte of each value and alpha the highest.
  return fillTexture(texture, format, reinterpret_cast<const uint8_t*>(keptCopy.data()), width, height,
                     size_t(width) * 4);
}

bool KGraphicD3D9::createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) {
  if (!KGraphicBase::createFromPixels(pixels, width, height, trueColour)) return false;
  // The texture is a power of two; the core's texture coordinates must reach only the picture.
  adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(textureW),
             static_cast<float>(textureH));
  return true;
}

// Order matters here: the picture leaves the target stack first, which moves the device to another
// surface, and only then do its depth surface, colour surface and textures go.
void KGraphicD3D9::releaseDeviceImage() {
  leaveTargetStack();
  if (targetSurface) {
    releaseRef(targetZBuffer);
    // A target's contents are gone with its surface; its owner must draw it again.
    if (renderTarget) targetLost = true;
    releaseRef(targetSurface);
  }
  releaseTexture(texture);
  for (IDirect3DTexture9*& page : pageTextures) releaseTexture(page);
  textureW = textureH = 0;
  textureFromPixels = false;
  // Texels still kept from a flush belong to the image being released; left here, a later
  // restoreFlushed would bring that image back.
  flushed.clear();
}

// --- Drawing primitives ------------------------------------------------------------------------------
//
// Each draw sets its states through the caches as its form does (KD3D9StateCaches), binds its
// texture, and tests the device just before it sends its primitives.

void KGraphicD3D9::bindTexture() {
  KDirect3D9Device& state = d3d();
  if (state.device && texture) state.caches.bind(state.states(), texture);
}

void KGraphicD3D9::renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                                   float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                   float cx, float cy) {
  // drawQuad reads this mark to choose which states may go through the caches. Without it the
  // picture would look the same, but every filter, address mode and blend state would be sent
  // again.
  FormScope scope(this, Form::DirectTransform);
  KGraphicBase::renderSubAreaBlendedTransformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
}

void KGraphicD3D9::renderSubAreaBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                    float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                    float cx, float cy) {
  FormScope scope(this, Form::DirectTransform);
  KGraphicBase::renderSubAreaBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx,
                                                 cy);
}

void KGraphicD3D9::renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                    float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                    float cx, float cy) {
  // This form caches less than the direct transform: the blending switch alone is skipped when
  // already set, while filters, address modes and blend factors are sent for each piece.
  FormScope scope(this, Form::SplicedWalk);
  KGraphicBase::renderSplicedBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx,
                                                 cy);
}

void KGraphicD3D9::renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                       float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                       float dx4, float dy4) {
  FormScope scope(this, Form::ArbitraryRect);
  KGraphicBase::renderArbitraryRect(sx1, sy1, sx2, sy2, sx3, sy3, sx4, sy4, dx1, dy1, dx2, dy2, dx3, dy3, dx4, dy4);
}

// Draws one textured quad in a single colour. Everything that can refuse comes before the
// vertices: a missing texture, a failed bind, then the device test. The form matters only in
// blended mode; in the other modes all states are sent.
void KGraphicD3D9::drawQuad(const KQuadCorner corners[4], int page, const float rgba[4], KQuadMode mode) {
  IDirect3DTexture9* tex = textureOf(page);
  KDirect3D9Device& state = d3d();
  if (!tex || !state.device) return;
  const bool blended = mode == KQuadMode::Blended;
  // The direct transform, the game's most used draw, sends only what its caches do not hold; the
  // blended spliced walk keeps only the blending switch, renderArbitraryRect the address modes.
  bool cachedBlending = false;
  // The default is the form that relies on no cache for the picture's states, so a draw without a
  // special mark is right whatever was drawn before it.
  KD3D9StateCaches::Textured how = KD3D9StateCaches::Textured::Sent;
  if (blended && form == Form::DirectTransform) {
    cachedBlending = true;
    how = KD3D9StateCaches::Textured::Cached;
  } else if (blended && form == Form::SplicedWalk) {
    cachedBlending = true;
  } else if (blended && form == Form::ArbitraryRect) {
    how = KD3D9StateCaches::Textured::AddressCached;
  }
  KD3D9StateCaches& caches = state.caches;
  caches.blending(state.states(), blended, cachedBlending);
  caches.pictureStates(state.states(), deviceStates(), how);
  // The device is asked last, and not at all when the bind has failed. States already sent stay
  // recorded in the caches even if no vertices follow.
  if (!caches.bind(state.states(), tex) || !state.answersDraws()) return;
  const D3DCOLOR colour = d3d9VertexColour(rgba);
  TexturedVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {corners[i].x, corners[i].y, 0, colour, corners[i].u, corners[i].v};
  IDirect3DDevice9* device = state.device;
  device->SetFVF(kTexturedFvf);
  // The fan makes triangles 0, 1, 2 and 0, 2, 3, so the corners have to run round the outline; a
  // crossed order would draw a bow tie.
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex));
}

// Draws a quad whose alpha is multiplied by that of a second picture, using both texture stages in
// one pass. Both pictures need a single texture, since pages are not considered. maskUV holds one
// u, v pair for each corner, in corner order.
void KGraphicD3D9::drawMaskedQuad(const KQuadCorner corners[4], KGraphicBase* mask, const float maskUV[8],
                                  const float rgba[4]) {
  KGraphicD3D9* maskPicture = dynamic_cast<KGraphicD3D9*>(mask);
  IDirect3DTexture9* maskTexture = maskPicture ? maskPicture->textureOf(kSingleTexture) : nullptr;
  KDirect3D9Device& state = d3d();
  if (!texture || !maskTexture || !state.device) return;
  KD3D9StateCaches& caches = state.caches;
  caches.blending(state.states(), true, false);
  caches.pictureStates(state.states(), deviceStates(), KD3D9StateCaches::Textured::Sent);
  if (!caches.bind(state.states(), texture)) return;
  // Stage 1 keeps the colour of stage 0 and multiplies its alpha by the mask's, sampled with the
  // mask's own filter and address mode.
  IDirect3DDevice9* device = state.device;
  const KD3D9PictureStates maskStates = maskPicture->deviceStates();
  // Stage 1 is set on the device directly because the caches follow stage 0 only. Everything
  // turned on here must therefore be turned off again by this method.
  device->SetTexture(1, maskTexture);
  device->SetSamplerState(1, D3DSAMP_MAGFILTER, static_cast<DWORD>(maskStates.filter));
  device->SetSamplerState(1, D3DSAMP_MINFILTER, static_cast<DWORD>(maskStates.filter));
  device->SetSamplerState(1, D3DSAMP_ADDRESSU, static_cast<DWORD>(maskStates.address));
  device->SetSamplerState(1, D3DSAMP_ADDRESSV, static_cast<DWORD>(maskStates.address));
  // Selects the second coordinate pair of MaskedVertex (mu, mv); stage 0 goes on reading the
  // first.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  // With an alpha of 0.5 from stage 0 and 0.5 in the mask, the pixel is blended with 0.25.
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  // A device that refuses skips the vertices but does not return, because stage 1 still has to be
  // switched off below.
  if (state.answersDraws()) {
    const D3DCOLOR colour = d3d9VertexColour(rgba);
    MaskedVertex v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = {corners[i].x, corners[i].y, 0, colour, corners[i].u, corners[i].v, maskUV[i * 2], maskUV[i * 2 + 1]};
    }
    device->SetFVF(kMaskedFvf);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(MaskedVertex));
  }
  // Left on, stage 1 would go on masking the draws that follow. Unbinding also drops the device's
  // reference to the mask's texture.
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Sets everything an untextured draw needs and returns whether it may go ahead. The callers must
// not call drawShape after false, because that uses the device pointer unchecked.
bool KGraphicD3D9::prepareShape(KD3D9StateCaches::Shape shape) {
  KDirect3D9Device& state = d3d();
  if (!state.device) return false;
  state.caches.blending(state.states(), true, false);
  state.caches.shapeStates(state.states(), deviceStates(), shape);
  state.caches.unbind(state.states());
  return state.answersDraws();
}

// The shapes take their positions as given: no half-pixel move and no texture; stage 0 then
// gives the vertex colour.
void KGraphicD3D9::drawShape(D3DPRIMITIVETYPE type, int primitives, const float* x, const float* y, int count,
                             const float rgba[4]) {
  const D3DCOLOR colour = d3d9VertexColour(rgba);
  ColourVertex v[4];
  // The second bound protects the four-element array. The callers pass 4, 2 or 1 positions, and
  // these must match the primitive type and count they name.
  for (int i = 0; i < count && i < 4; ++i) v[i] = {x[i], y[i], 0, colour};
  IDirect3DDevice9* device = d3d().device;
  device->SetFVF(kColourFvf);
  device->DrawPrimitiveUP(type, static_cast<UINT>(primitives), v, sizeof(ColourVertex));
}

void KGraphicD3D9::fillRect(float left, float top, float right, float bottom, const float rgba[4]) {
  if (!prepareShape(KD3D9StateCaches::Shape::RectOrLine)) return;
  // The corners run top-left, bottom-left, bottom-right, top-right. A rectangle from (0, 0) to
  // (10, 5) gives (0, 0), (0, 5), (10, 5), (10, 0), whose fan covers it without overlap.
  const float x[4] = {left, left, right, right};
  const float y[4] = {top, bottom, bottom, top};
  drawShape(D3DPT_TRIANGLEFAN, 2, x, y, 4, rgba);
}

void KGraphicD3D9::fillQuad(const float x[4], const float y[4], const float rgba[4]) {
  if (!prepareShape(KD3D9StateCaches::Shape::Quad)) return;
  drawShape(D3DPT_TRIANGLEFAN, 2, x, y, 4, rgba);
}

void KGraphicD3D9::drawLine(float x1, float y1, float x2, float y2, const float rgba[4]) {
  if (!prepareShape(KD3D9StateCaches::Shape::RectOrLine)) return;
  const float x[2] = {x1, x2}, y[2] = {y1, y2};
  drawShape(D3DPT_LINELIST, 1, x, y, 2, rgba);
}

void KGraphicD3D9::drawPoint(float x, float y, const float rgba[4]) {
  // A point blends with the factors the device holds from the last draw.
  if (!prepareShape(KD3D9StateCaches::Shape::Point)) return;
  drawShape(D3DPT_POINTLIST, 1, &x, &y, 1, rgba);
}

// --- Class-wide operations -----------------------------------------------------------------------------

const std::vector<KGraphicD3D9*>& KGraphicD3D9::pictures() { return classWide().pictures; }

// Takes over a device and brings it to the state the caches assume. It drops the surfaces of the
// previous setup, stores the view twice (the working values and the window's copy), empties the
// target stack and then sends the basic states. A null device stops after the bookkeeping.
void KGraphicD3D9::setupDevice(IDirect3D9* direct3D, IDirect3DDevice9* device, bool viewScaled, float viewScale,
                               float viewOffsetX, float viewOffsetY, KWindowD3D9* window) {
  ClassWide& shared = classWide();
  releaseRef(shared.windowZBuffer);
  releaseRef(shared.backBuffer);
  KDirect3D9Device& state = d3d();
  state.direct3D = direct3D;
  state.device = device;
  state.window = window;
  state.viewScaled = state.windowViewScaled = viewScaled;
  state.viewScale = state.windowViewScale = viewScale;
  state.viewOffsetX = state.windowViewOffsetX = viewOffsetX;
  state.viewOffsetY = state.windowViewOffsetY = viewOffsetY;
  for (KGraphicD3D9*& entry : shared.renderTargetStack) entry = nullptr;
  // A new or reset device holds the states set here and nothing the caches remember.
  state.caches.forgetAll();
  if (!device) return;
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  // Without culling, a quad is visible whichever way its corners turn.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Has to agree with forgetAll, which takes blending as off; otherwise a cached draw could skip a
  // switch the device still needs.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  // The vertices carry no normals, so with lighting on their colours would not come through as
  // given.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  // Clamp is address mode 3, the value addressModeCache starts with. Changing one without the
  // other would let a cached draw skip a mode the device does not have.
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // On stage 0 the current value is the vertex colour, so a texel alpha of 0.5 and a vertex alpha
  // of 0.5 give 0.25. This is how a draw's alpha fades a textured picture.
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  D3DMATRIX identity = {};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device->SetTransform(D3DTS_WORLD, &identity);
  // GetBackBuffer adds a reference that is ours to release, and one still held makes a later Reset
  // fail. A failure here is logged, and the rest of the setup stands.
  HRESULT result = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &shared.backBuffer);
  if (FAILED(result)) {
    shared.backBuffer = nullptr;
    logMessage("D3D9: GetBackBuffer returned 0x%08X, ERROR", static_cast<unsigned>(result));
  }
  if (window && window->usesDepthBuffer()) {
    result = device->GetDepthStencilSurface(&shared.windowZBuffer);
    if (FAILED(result)) {
      shared.windowZBuffer = nullptr;
      logMessage("D3D9: GetStencilDepthBuffer returned 0x%08X, ERROR", static_cast<unsigned>(result));
    }
  }
}

// With `all` false it frees what stands in the way of a Reset: the window's surfaces and the
// render targets. With `all` true every picture loses its image.
void KGraphicD3D9::releaseAll(bool all) {
  ClassWide& shared = classWide();
  // A target still drawn into gives the device back its back buffer before either goes.
  if (shared.renderTargetStack[0]) drawOnBackBuffer();
  // The stack is emptied before the images go, so leaveTargetStack finds no entry for a picture
  // being released and does not switch the device from one dying target to the next.
  resetRenderTargets();
  releaseRef(shared.windowZBuffer);
  releaseRef(shared.backBuffer);
  // The managed pool outlives a Reset; only the render targets, in the default pool, must go
  // before it. The device going takes everything.
  for (KGraphicD3D9* picture : shared.pictures) {
    if (all || picture->renderTarget) picture->releaseImage();
  }
  // Swapping with an empty vector also frees its storage, which clear() would keep.
  if (all && shared.pictures.empty()) std::vector<KGraphicD3D9*>().swap(shared.pictures);
}

void KGraphicD3D9::restoreAll() {
  // The managed textures come back with the device itself; the render targets are made again,
  // empty, and cleared at their next use. What the pictures bound is stale.
  for (KGraphicD3D9* picture : classWide().pictures) {
    // Relies on renderTarget and the target sizes outliving releaseAll, since they are all that
    // tells which pictures to make again and how large.
    if (!picture->renderTarget) continue;
    picture->releaseImage();
    // Passes the size and depth once asked for, not the rounded texture sides. The last argument
    // leaves out the trial draw, so no scene is opened or closed here.
    picture->setupRenderToTexture(picture->targetWidth, picture->targetHeight, picture->targetTrueColour,
                                  picture->targetAlpha, false);
    picture->clearRequested = true;
  }
}

void KGraphicD3D9::resetRenderTargets() {
  // Clears the entries without telling the device, so a caller with a target still active has to
  // switch surfaces itself beforehand, as releaseAll does.
  for (KGraphicD3D9*& entry : classWide().renderTargetStack) entry = nullptr;
}

void KGraphicD3D9::forgetDevice() {
  ClassWide& shared = classWide();
  releaseRef(shared.windowZBuffer);
  releaseRef(shared.backBuffer);
  KDirect3D9Device& state = d3d();
  state.direct3D = nullptr;
  state.device = nullptr;
  state.window = nullptr;
  // The loss belonged to the device that goes; left set, it would make answersDraws refuse the
  // next device from the start.
  state.deviceLost = false;
  resetRenderTargets();
}

uint32_t KGraphicD3D9::videoMemoryEstimate() {
  uint64_t bytes = 0;
  for (KGraphicD3D9* picture : classWide().pictures) {
    // A picture between its two load phases holds its decoded image in memory instead.
    bytes += picture->decodedBytes();
    // Starts at the single texture, which is numbered -1, and goes on through the pages, so one
    // loop covers both kinds of picture.
    for (int page = kSingleTexture; page < kMaxPages; ++page) {
      IDirect3DTexture9* tex = picture->textureOf(page);
      D3DSURFACE_DESC desc;
      if (!tex || FAILED(tex->GetLevelDesc(0, &desc))) continue;
      // Level 0 is counted from its real size: a 256x128 texture of four bytes a texel adds
      // 131072. Depth surfaces and driver padding are not in the sum.
      bytes += uint64_t(desc.Width) * desc.Height * (fourByteFormat(desc.Format) ? 4 : 2);
    }
  }
  // The sum runs in 64 bits and stops at the largest 32-bit value, so a huge total does not wrap
  // round to a small one.
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

KGraphicD3D9* KGraphicD3D9::renderTargetAt(int index) {
  if (index < 0 || index >= ClassWide::kTargetStackSize) return nullptr;
  return classWide().renderTargetStack[index];
}

// --- Render targets --------------------------------------------------------------------------------

IDirect3DTexture9* KGraphicD3D9::makeTargetTexture(int width, int height, D3DFORMAT format) {
  IDirect3DTexture9* made = nullptr;
  const UINT w = static_cast<UINT>(width), h = static_cast<UINT>(height);
  HRESULT result = d3d().createRenderTarget(w, h, format, &made);
  // Only a shortage of video memory is worth a flush; other errors would come back however many
  // pictures were released.
  if (result == D3DERR_OUTOFVIDEOMEMORY) {
    logMessage("D3D9: Out of video memory for %dx%d render target, flushing", width, height);
    // As few managed pictures as it takes leave video memory, in list order; they are made
    // again from their kept texels once the target holds its memory.
    std::vector<KGraphicD3D9*>& list = classWide().pictures;
    int last = -1;
    for (size_t i = 0; i < list.size(); ++i) {
      // Other render targets are passed over: they lie in the default pool, and flushTextures
      // brings textures back in the managed pool only.
      if (list[i]->renderTarget) continue;
      list[i]->flushTextures();
      last = static_cast<int>(i);
      result = d3d().createRenderTarget(w, h, format, &made);
      // Stops at success and equally at any different error. `last` then marks the end of the
      // stretch of the list that has to be restored.
      if (result != D3DERR_OUTOFVIDEOMEMORY) break;
    }
    // Runs whether or not the target could be made, since the flushed pictures need their textures
    // either way. Restoring any earlier could take back the memory just freed.
    for (int i = 0; i <= last; ++i) {
      if (!list[size_t(i)]->renderTarget) list[size_t(i)]->restoreFlushed();
    }
    if (FAILED(result)) {
      logMessage("D3D9: CreateSurface (render target) FAILED after flush, 0x%08X", static_cast<unsigned>(result));
    } else {
      logMessage("D3D9: Render target created after %d flush%s", last + 1, last + 1 > 1 ? "es" : "");
    }
  } else if (FAILED(result)) {
    logMessage("D3D9: CreateSurface (render target, %dx%d, format %d) FAILED, 0x%08X", width, height,
               static_cast<int>(format), static_cast<unsigned>(result));
  }
  if (FAILED(result)) {
    if (made) made->Release();
    return nullptr;
  }
  return made;
}

// Copies each texture of the picture into ordinary memory and then releases it. It has to be
// paired with restoreFlushed, because until then the picture has nothing to draw with.
void KGraphicD3D9::flushTextures() {
  for (int page = kSingleTexture; page < kMaxPages; ++page) {
    IDirect3DTexture9*& slot = page == kSingleTexture ? texture : pageTextures[page];
    D3DSURFACE_DESC desc;
    if (!slot || FAILED(slot->GetLevelDesc(0, &desc))) continue;
    FlushedTexture kept;
    kept.page = page;
    kept.format = desc.Format;
    kept.width = desc.Width;
    kept.height = desc.Height;
    kept.rowBytes = size_t(desc.Width) * (fourByteFormat(desc.Format) ? 4 : 2);
    D3DLOCKED_RECT locked;
    // A texture whose texels cannot be read stays: losing the picture is worse than a failed target.
    if (FAILED(slot->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) continue;
    kept.texels.resize(kept.rowBytes * desc.Height);
    // Rows are copied one at a time because the locked pitch may exceed rowBytes. A row of 64
    // texels in a 16-bit format is kept as 128 bytes without padding.
    for (UINT y = 0; y < desc.Height; ++y) {
      std::memcpy(kept.texels.data() + kept.rowBytes * y, static_cast<const uint8_t*>(locked.pBits) + size_t(locked.Pitch) * y,
                  kept.rowBytes);
    }
    slot->UnlockRect(0);
    // Comes after the copy is complete, so every path that skips a texture above leaves it in its
    // slot.
    releaseTexture(slot);
    flushed.push_back(std::move(kept));
  }
}

void KGraphicD3D9::restoreFlushed() {
  for (const FlushedTexture& kept : flushed) {
    IDirect3DTexture9* made = nullptr;
    d3d().createTexture(kept.width, kept.height, 0, kept.format, D3DPOOL_MANAGED, &made);
    if (!made) {
      logMessage("D3D9: Texture %ux%u not restored after flush, ERROR", kept.width, kept.height);
      // The slot stays null, so draws of this page are skipped, and the loop goes on to save the
      // remaining textures.
      continue;
    }
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(made->LockRect(0, &locked, nullptr, 0))) {
      for (UINT y = 0; y < kept.height; ++y) {
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(locked.Pitch) * y,
                    kept.texels.data() + kept.rowBytes * y, kept.rowBytes);
      }
      made->UnlockRect(0);
    }
    IDirect3DTexture9*& slot = kept.page == kSingleTexture ? texture : pageTextures[kept.page];
    releaseTexture(slot);
    slot = made;
  }
  // Frees the copies and makes a second call harmless.
  flushed.clear();
}

// Checks the size and waits for the device before setupRenderToTexture releases the old image, so
// a request refused here leaves an existing target untouched.
bool KGraphicD3D9::reserveRenderTarget(int width, int height, bool trueColour, bool alpha, bool) {
  if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide || !d3d().device) return false;
  awaitDevice();
  return setupRenderToTexture(width, height, trueColour, alpha, true);
}

// Makes the texture, its surface and, if the window uses one, a depth surface. restoreAll calls it
// with the values recorded here, so the depth and alpha are stored before anything can fail.
bool KGraphicD3D9::setupRenderToTexture(int width, int height, bool trueColour, bool alpha, bool test) {
  const KD3D9FormatSupport& formats = rendererState().direct3D9.formats;
  if (!formats.textureARGB8888) trueColour = false;
  targetTrueColour = trueColour;
  targetAlpha = alpha;
  // A target reserved again loses what it held, and says so through wasRenderTargetLost.
  releaseImage();
  int w = 0, h = 0;
  d3d9TextureSize(width, height, formats.nonSquareTextures, &w, &h);
  const float quiet = rendererState().direct3D9.requirements.minTextureSize;
  if (w > quiet || h > quiet) {
    logMessage("D3D9: Creating %dx%d render target as %dx%d, WARNING.", width, height, w, h);
  }
  // A target is made without an image: its depth counts as 32 bits, and the target flags decide.
  const KD3D9Format format = d3d9TextureFormat(formats, true, trueColour, alpha, true, oneBitAlphaOn());
  texture = makeTargetTexture(w, h, static_cast<D3DFORMAT>(format));
  if (!texture) return false;
  // The surface is a counted reference of its own next to the texture's, so releaseDeviceImage
  // gives back both.
  const HRESULT result = texture->GetSurfaceLevel(0, &targetSurface);
  if (FAILED(result)) {
    targetSurface = nullptr;
    logMessage("D3D9: GetSurfaceLevel FAILED during render-to-texture setup: 0x%08X", static_cast<unsigned>(result));
    return false;
  }
  textureW = w;
  textureH = h;
  // The trial draw reads the window's scene state, so it is left out when there is no window.
  if (test && d3d().window && !testTarget()) {
    releaseImage();
    return false;
  }
  renderTarget = true;
  clearRequested = true;
  targetWidth = width;
  targetHeight = height;
  // The picture keeps the size asked for inside the larger texture: a 300x200 target lies in
  // 512x256 where sides may differ.
  adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(w), static_cast<float>(h));
  // A missing depth surface does not fail the setup; it is logged, and targetZBuffer stays null
  // for drawInto.
  if (d3d().window && d3d().window->usesDepthBuffer()) makeTargetDepthSurface();
  return true;
}

// Finds out whether the device really draws into the new surface by opening a scene on it, drawing
// a fully transparent rectangle and closing it. The caller must have checked the device and the
// window, which are used here without a test.
bool KGraphicD3D9::testTarget() {
  KDirect3D9Device& state = d3d();
  IDirect3DDevice9* device = state.device;
  // The device's current surface and viewport come back afterwards, and the frame's scene is left
  // as it was: open when it was open, and none opened when there was none.
  IDirect3DSurface9* previous = nullptr;
  // Adds a reference, which is why both the early return and the normal end release it.
  device->GetRenderTarget(0, &previous);
  D3DVIEWPORT9 viewport;
  const bool haveViewport = SUCCEEDED(device->GetViewport(&viewport));
  const bool sceneWasOpen = state.window->inScene();
  HRESULT result = device->SetRenderTarget(0, targetSurface);
  if (FAILED(result)) {
    logMessage("D3D9: SetRenderTarget (texture) FAILED during render-to-texture setup: 0x%08X",
               static_cast<unsigned>(result));
    if (previous) previous->Release();
    return false;
  }
  bool ok = true;
  // Scenes cannot be nested, so an open one is closed before the trial and opened again at the
  // end.
  if (sceneWasOpen) device->EndScene();
  result = device->BeginScene();
  if (FAILED(result)) {
    logMessage("D3D9: BeginScene FAILED during render-to-texture setup: 0x%08X", static_cast<unsigned>(result));
    ok = false;
  } else {
    renderColorRect(0, 0, 512, 512, 0, 0, 0, 0);
    result = device->EndScene();
    if (FAILED(result)) {
      logMessage("D3D9: EndScene FAILED during render-to-texture setup: 0x%08X", static_cast<unsigned>(result));
      ok = false;
    }
  }
  result = device->SetRenderTarget(0, previous ? previous : classWide().backBuffer);
  if (FAILED(result)) {
    logMessage("D3D9: SetRenderTarget (backbuffer) FAILED during render-to-texture setup: 0x%08X",
               static_cast<unsigned>(result));
    ok = false;
  }
  if (previous) previous->Release();
  // Has to follow SetRenderTarget, which resets the viewport to the full size of the new surface.
  if (haveViewport) device->SetViewport(&viewport);
  if (sceneWasOpen) device->BeginScene();
  return ok;
}

// Tries the formats in order and keeps the first the device accepts. The size is that of the
// texture and not of the picture, because a depth surface must be at least as large as the colour
// surface.
void KGraphicD3D9::makeTargetDepthSurface() {
  static const D3DFORMAT kDepthFormats[] = {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X8,
                                            D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D24X4S4};
  HRESULT result = D3DERR_INVALIDCALL;
  for (D3DFORMAT format : kDepthFormats) {
    result = d3d().device->CreateDepthStencilSurface(static_cast<UINT>(textureW), static_cast<UINT>(textureH), format,
                                                     D3DMULTISAMPLE_NONE, 0, TRUE, &targetZBuffer, nullptr);
    if (SUCCEEDED(result)) return;
    targetZBuffer = nullptr;
  }
  logMessage("D3D9: CreateDepthStencilSurface FAILED during render-to-texture Z buffer setup: 0x%08X",
             static_cast<unsigned>(result));
}

// Makes this picture the surface drawn into and carries out a pending clear. It does not touch the
// stack, so it also serves to return to an enclosing target.
void KGraphicD3D9::beginDrawingInto() {
  KDirect3D9Device& state = d3d();
  if (!state.window || !state.device) return;
  state.window->drawInto(targetSurface, targetZBuffer, targetWidth, targetHeight, true);
  // On a lost device the request stays pending and is carried out at the next start.
  if (clearRequested && !state.deviceLost) {
    // Clear is limited to the viewport, so it is widened to the whole texture first. For a 300x200
    // picture in 512x256 this also empties the margin, which filtering at the edge could otherwise
    // pick up.
    D3DVIEWPORT9 whole = {0, 0, static_cast<DWORD>(textureW), static_cast<DWORD>(textureH), 0.0f, 1.0f};
    state.device->SetViewport(&whole);
    state.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    D3DVIEWPORT9 picture = {0, 0, static_cast<DWORD>(targetWidth), static_cast<DWORD>(targetHeight), 0.0f, 1.0f};
    state.device->SetViewport(&picture);
    clearRequested = false;
  }
  state.caches.targetSwitched(state.states());
}

// Returns the device to the window's surfaces. Both callers that change the stack use it once no
// target is left, and releaseAll uses it before those surfaces are released.
void KGraphicD3D9::drawOnBackBuffer() {
  ClassWide& shared = classWide();
  KDirect3D9Device& state = d3d();
  if (!state.window || !state.device) return;
  state.window->drawInto(shared.backBuffer, state.window->usesDepthBuffer() ? shared.windowZBuffer : nullptr, 0, 0,
                         false);
  state.caches.targetSwitched(state.states());
}

void KGraphicD3D9::setRenderingTarget() {
  if (!targetSurface) return;
  KGraphicD3D9** stack = classWide().renderTargetStack;
  // Moves from the far end so that no entry is overwritten before it is copied: with A and B
  // active, starting C gives C, A, B. The fifth nested target pushes the outermost off the stack.
  for (int i = ClassWide::kTargetStackSize - 1; i > 0; --i) stack[i] = stack[i - 1];
  stack[0] = this;
  beginDrawingInto();
}

void KGraphicD3D9::stopRenderingTarget() {
  if (!targetSurface) return;
  KGraphicD3D9** stack = classWide().renderTargetStack;
  // Drops the front entry whichever picture is asked, so targets have to be stopped in the reverse
  // order of their starts.
  for (int i = 0; i + 1 < ClassWide::kTargetStackSize; ++i) stack[i] = stack[i + 1];
  stack[ClassWide::kTargetStackSize - 1] = nullptr;
  if (stack[0]) {
    // The enclosing target becomes the surface drawn into again, without going through the back buffer.
    stack[0]->beginDrawingInto();
    return;
  }
  drawOnBackBuffer();
}

void KGraphicD3D9::leaveTargetStack() {
  KGraphicD3D9** stack = classWide().renderTargetStack;
  // Has to be read before the entries move, since afterwards the front may already be another
  // picture.
  const bool drawnInto = stack[0] == this;
  int kept = 0;
  for (int i = 0; i < ClassWide::kTargetStackSize; ++i) {
    // Closes the gaps while keeping the order, and removes repeated entries too: taking A out of
    // A, B, A leaves B alone.
    if (stack[i] != this) stack[kept++] = stack[i];
  }
  while (kept < ClassWide::kTargetStackSize) stack[kept++] = nullptr;
  if (!drawnInto) return;
  // The device must not go on drawing into a surface that is going away.
  if (stack[0]) {
    stack[0]->beginDrawingInto();
  } else {
    drawOnBackBuffer();
  }
}

// Reading the loss also clears it, so one loss is reported once and the caller has to draw the
// target again on that answer.
bool KGraphicD3D9::wasRenderTargetLost() {
  if (!renderTarget) return false;
  const bool lost = targetLost;
  targetLost = false;
  return lost;
}
