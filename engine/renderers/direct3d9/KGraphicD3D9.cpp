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

template <class T>
void releaseRef(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// A released texture's address may come back for a new one: the bind cache must not match it.
void releaseTexture(IDirect3DTexture9*& texture) {
  if (texture && texture == KDirect3D9Device::instance().boundTexture) {
    KDirect3D9Device::instance().forgetBoundTexture();
  }
  releaseRef(texture);
}

bool fourByteFormat(D3DFORMAT format) {
  return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Position, colour and one or two texture coordinates, as the pictures send their vertices.
struct TexturedVertex {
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

D3DCOLOR colourOf(const float rgba[4]) { return KDirect3D9Device::packColour(rgba); }

void blendFactors(int mode, DWORD* source, DWORD* destination) {
  switch (mode) {
    case K_BLEND_ADDITIVE: *source = D3DBLEND_SRCALPHA; *destination = D3DBLEND_ONE; break;
    case K_BLEND_PREMULTIPLIED: *source = D3DBLEND_ONE; *destination = D3DBLEND_INVSRCALPHA; break;
    case K_BLEND_ERASE: *source = D3DBLEND_ZERO; *destination = D3DBLEND_INVSRCALPHA; break;
    default: *source = D3DBLEND_SRCALPHA; *destination = D3DBLEND_INVSRCALPHA; break;
  }
}

// Texel packings of the 16-bit formats, from bytes red, green, blue, alpha.
uint16_t packR5G6B5(const uint8_t* p) { return uint16_t(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3)); }
uint16_t packX1R5G5B5(const uint8_t* p) { return uint16_t(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3)); }
uint16_t packA1R5G5B5(const uint8_t* p) { return uint16_t(((p[3] >> 7) << 15) | packX1R5G5B5(p)); }
uint16_t packA4R4G4B4(const uint8_t* p) {
  return uint16_t(((p[3] >> 4) << 12) | ((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[2] >> 4));
}

/** Writes width x height texels of bytes red, green, blue, alpha (rows `sourcePitch` bytes apart) in `format`. */
void writeTexels(D3DFORMAT format, const uint8_t* source, int width, int height, size_t sourcePitch, uint8_t* out,
                 size_t pitch) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = source + size_t(y) * sourcePitch;
    uint8_t* row = out + size_t(y) * pitch;
    for (int x = 0; x < width; ++x, in += 4) {
      switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
          row[x * 4 + 0] = in[2];
          row[x * 4 + 1] = in[1];
          row[x * 4 + 2] = in[0];
          row[x * 4 + 3] = format == D3DFMT_A8R8G8B8 ? in[3] : 255;
          break;
        default: {
          uint16_t texel = 0;
          if (format == D3DFMT_R5G6B5) texel = packR5G6B5(in);
          else if (format == D3DFMT_A1R5G5B5) texel = packA1R5G5B5(in);
          else if (format == D3DFMT_A4R4G4B4) texel = packA4R4G4B4(in);
          else texel = packX1R5G5B5(in);
          std::memcpy(row + x * 2, &texel, 2);
          break;
        }
      }
    }
  }
}

bool fillTexture(IDirect3DTexture9* texture, D3DFORMAT format, const uint8_t* source, int width, int height,
                 size_t sourcePitch) {
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return false;
  writeTexels(format, source, width, height, sourcePitch, static_cast<uint8_t*>(locked.pBits),
              static_cast<size_t>(locked.Pitch));
  texture->UnlockRect(0);
  return true;
}

int powerOfTwoAtLeast(int n) {
  int side = 1;
  while (side < n && side < (1 << 30)) side <<= 1;
  return side;
}

}  // namespace

// --- The picture -------------------------------------------------------------------------------------

KGraphicD3D9::KGraphicD3D9() : KGraphicBase(kD3D9LoadRules, &kD3D9DrawRules) { classWide().pictures.push_back(this); }

KGraphicD3D9::~KGraphicD3D9() {
  std::vector<KGraphicD3D9*>& list = classWide().pictures;
  const auto found = std::find(list.begin(), list.end(), this);
  if (found != list.end()) list.erase(found);
  for (KGraphicD3D9*& entry : classWide().renderTargetStack) {
    if (entry == this) entry = nullptr;
  }
  releaseDeviceImage();
}

KGraphic* newGraphicD3D9() { return new (std::nothrow) KGraphicD3D9(); }

IDirect3DTexture9* KGraphicD3D9::textureOf(int page) const {
  if (page == kSingleTexture) return texture;
  if (page < 0 || page >= kMaxPages) return nullptr;
  return pageTextures[page];
}

void KGraphicD3D9::awaitDevice() {
  KDirect3D9Device& state = d3d();
  if (!state.window || !state.device) return;
  if (state.deviceLost || state.testCooperativeLevel() != D3D_OK) {
    logMessage("D3D9: Waiting for access");
    state.window->awaitDevice();
  }
}

IDirect3DTexture9* KGraphicD3D9::makeTexture(int width, int height, bool trueColour, bool alpha) {
  const KD3D9FormatSupport& formats = rendererState().direct3D9.formats;
  D3DFORMAT format;
  if (trueColour && formats.textureARGB8888) {
    format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  } else if (alpha) {
    format = (oneBitAlphaOn() && formats.textureARGB1555) ? D3DFMT_A1R5G5B5 : D3DFMT_A4R4G4B4;
  } else {
    format = formats.textureRGB565 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5;
  }
  const float largest = rendererState().direct3D9.requirements.minTextureSize;
  if (width > largest || height > largest) {
    logMessage("D3D9: Creating %dx%d texture, WARNING.", width, height);
  }
  IDirect3DTexture9* made = nullptr;
  d3d().createTexture(static_cast<UINT>(width), static_cast<UINT>(height), 0, format, D3DPOOL_MANAGED, &made);
  return made;
}

bool KGraphicD3D9::uploadPage(int page, const uint8_t* texels, int width, int height, const KUploadFormat& format) {
  // The core numbers pages from 0 and the single texture -1; nothing else has a slot.
  if (page < kSingleTexture || page >= kMaxPages || !texels || width < 1 || height < 1) return false;
  if (!d3d().device) return false;
  awaitDevice();
  const bool trueColour = format.trueColour && rendererState().direct3D9.formats.textureARGB8888;
  IDirect3DTexture9* made = makeTexture(width, height, trueColour, format.alpha);
  if (!made) return false;
  D3DSURFACE_DESC desc;
  made->GetLevelDesc(0, &desc);
  fillTexture(made, desc.Format, texels, width, height, size_t(width) * 4);
  IDirect3DTexture9*& slot = page == kSingleTexture ? texture : pageTextures[page];
  releaseTexture(slot);
  slot = made;
  return true;
}

bool KGraphicD3D9::uploadPixels(const uint32_t* pixels, int width, int height, bool, bool reuse) {
  if (!pixels || width < 1 || height < 1 || !d3d().device) return false;
  // The picture keeps its own copy, sized for these pixels: a copy of another size is made anew.
  const size_t count = size_t(width) * size_t(height);
  if (keptCopyWidth != width || keptCopyHeight != height || keptCopy.size() != count) {
    keptCopy.assign(count, 0);
    keptCopyWidth = width;
    keptCopyHeight = height;
  }
  std::memcpy(keptCopy.data(), pixels, count * sizeof(uint32_t));
  awaitDevice();
  const KD3D9FormatSupport& formats = rendererState().direct3D9.formats;
  int w = powerOfTwoAtLeast(width), h = powerOfTwoAtLeast(height);
  if (!formats.nonSquareTextures) w = h = std::max(w, h);
  if (!(reuse && texture && textureW == w && textureH == h)) {
    releaseTexture(texture);
    IDirect3DTexture9* made = nullptr;
    d3d().createTexture(static_cast<UINT>(w), static_cast<UINT>(h), 0,
                        formats.textureARGB8888 ? D3DFMT_A8R8G8B8 : D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &made);
    if (!made) return false;
    texture = made;
    textureW = w;
    textureH = h;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
      std::memset(locked.pBits, 0, size_t(locked.Pitch) * size_t(h));
      texture->UnlockRect(0);
    }
  }
  D3DSURFACE_DESC desc;
  texture->GetLevelDesc(0, &desc);
  return fillTexture(texture, desc.Format, reinterpret_cast<const uint8_t*>(keptCopy.data()), width, height,
                     size_t(width) * 4);
}

bool KGraphicD3D9::createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) {
  if (!KGraphicBase::createFromPixels(pixels, width, height, trueColour)) return false;
  // The texture is a power of two; the core's texture coordinates must reach only the picture.
  adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(textureW),
             static_cast<float>(textureH));
  return true;
}

void KGraphicD3D9::releaseDeviceImage() {
  releaseRef(targetZBuffer);
  releaseRef(targetSurface);
  releaseTexture(texture);
  for (IDirect3DTexture9*& page : pageTextures) releaseTexture(page);
  textureW = textureH = 0;
  flushed.clear();
  // A target's contents are gone with its texture; its owner must draw it again.
  if (renderTarget) targetLost = true;
}

// --- Drawing primitives ------------------------------------------------------------------------------

bool KGraphicD3D9::applyDrawStates(IDirect3DTexture9* tex, bool blended, int blend, bool linear, int wrap) {
  KDirect3D9Device& state = d3d();
  if (!state.device || state.deviceLost) return false;
  IDirect3DDevice9* device = state.device;
  if (blended) {
    DWORD source, destination;
    blendFactors(blend, &source, &destination);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, source);
    device->SetRenderState(D3DRS_DESTBLEND, destination);
  } else {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
  if (!tex) {
    state.forgetBoundTexture();
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    return true;
  }
  if (!state.bindTexture(tex)) return false;
  const DWORD filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
  device->SetSamplerState(0, D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, filter);
  DWORD address = D3DTADDRESS_CLAMP;
  if (wrap == 1) address = D3DTADDRESS_WRAP;
  else if (wrap != 0) address = D3DTADDRESS_MIRROR;
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, address);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, address);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  return true;
}

bool KGraphicD3D9::prepareDraw(IDirect3DTexture9* tex, bool blended, bool wrap) {
  return applyDrawStates(tex, blended, blendMode(), linearFilteringOn(), wrap ? 1 : textureWrap());
}

void KGraphicD3D9::drawQuad(const KQuadCorner corners[4], int page, const float rgba[4], KQuadMode mode) {
  IDirect3DTexture9* tex = textureOf(page);
  if (!tex || !prepareDraw(tex, mode == KQuadMode::Blended, mode == KQuadMode::Tiled)) return;
  const D3DCOLOR colour = colourOf(rgba);
  TexturedVertex v[4];
  for (int i = 0; i < 4; ++i) v[i] = {corners[i].x, corners[i].y, 0, colour, corners[i].u, corners[i].v};
  IDirect3DDevice9* device = d3d().device;
  device->SetFVF(kTexturedFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(TexturedVertex));
}

void KGraphicD3D9::drawMaskedQuad(const KQuadCorner corners[4], KGraphicBase* mask, const float maskUV[8],
                                  const float rgba[4]) {
  KGraphicD3D9* maskPicture = dynamic_cast<KGraphicD3D9*>(mask);
  IDirect3DTexture9* maskTexture = maskPicture ? maskPicture->textureOf(kSingleTexture) : nullptr;
  if (!texture || !maskTexture || !prepareDraw(texture, true, false)) return;
  IDirect3DDevice9* device = d3d().device;
  device->SetTexture(1, maskTexture);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  const D3DCOLOR colour = colourOf(rgba);
  MaskedVertex v[4];
  for (int i = 0; i < 4; ++i) {
    v[i] = {corners[i].x, corners[i].y, 0, colour, corners[i].u, corners[i].v, maskUV[i * 2], maskUV[i * 2 + 1]};
  }
  device->SetFVF(kMaskedFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(MaskedVertex));
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

void KGraphicD3D9::drawUntextured(D3DPRIMITIVETYPE type, int primitives, const float* x, const float* y, int count,
                                  int blend, const float rgba[4]) {
  if (!applyDrawStates(nullptr, true, blend, false, 0)) return;
  const D3DCOLOR colour = colourOf(rgba);
  ColourVertex v[4];
  for (int i = 0; i < count && i < 4; ++i) v[i] = {x[i], y[i], 0, colour};
  IDirect3DDevice9* device = d3d().device;
  device->SetFVF(kColourFvf);
  device->DrawPrimitiveUP(type, static_cast<UINT>(primitives), v, sizeof(ColourVertex));
}

void KGraphicD3D9::fillColour(float left, float top, float right, float bottom, int blend, const float rgba[4]) {
  const float x[4] = {left - 0.5f, left - 0.5f, right - 0.5f, right - 0.5f};
  const float y[4] = {top + 0.5f, bottom + 0.5f, bottom + 0.5f, top + 0.5f};
  drawUntextured(D3DPT_TRIANGLEFAN, 2, x, y, 4, blend, rgba);
}

void KGraphicD3D9::fillRect(float left, float top, float right, float bottom, const float rgba[4]) {
  fillColour(left, top, right, bottom, blendMode(), rgba);
}

void KGraphicD3D9::fillQuad(const float xs[4], const float ys[4], const float rgba[4]) {
  float x[4], y[4];
  for (int i = 0; i < 4; ++i) {
    x[i] = xs[i] - 0.5f;
    y[i] = ys[i] + 0.5f;
  }
  drawUntextured(D3DPT_TRIANGLEFAN, 2, x, y, 4, blendMode(), rgba);
}

void KGraphicD3D9::drawLine(float x1, float y1, float x2, float y2, const float rgba[4]) {
  const float x[2] = {x1, x2}, y[2] = {y1, y2};
  drawUntextured(D3DPT_LINELIST, 1, x, y, 2, blendMode(), rgba);
}

void KGraphicD3D9::drawPoint(float x, float y, const float rgba[4]) {
  drawUntextured(D3DPT_POINTLIST, 1, &x, &y, 1, blendMode(), rgba);
}

// --- Class-wide operations -----------------------------------------------------------------------------

const std::vector<KGraphicD3D9*>& KGraphicD3D9::pictures() { return classWide().pictures; }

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
  state.forgetBoundTexture();
  if (!device) return;
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  D3DMATRIX identity = {};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  device->SetTransform(D3DTS_WORLD, &identity);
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

void KGraphicD3D9::releaseAll(bool all) {
  ClassWide& shared = classWide();
  releaseRef(shared.windowZBuffer);
  releaseRef(shared.backBuffer);
  d3d().forgetBoundTexture();
  // The managed pool outlives a Reset; only the render targets, in the default pool, must go
  // before it. The device going takes everything.
  for (KGraphicD3D9* picture : shared.pictures) {
    if (all || picture->renderTarget) picture->releaseImage();
  }
  if (all && shared.pictures.empty()) std::vector<KGraphicD3D9*>().swap(shared.pictures);
}

void KGraphicD3D9::restoreAll() {
  // The managed textures come back with the device itself; the render targets are made again,
  // empty, and cleared at their next use. What the pictures bound is stale.
  for (KGraphicD3D9* picture : classWide().pictures) {
    if (!picture->renderTarget) continue;
    picture->releaseImage();
    picture->setupRenderToTexture(picture->targetWidth, picture->targetHeight, picture->targetTrueColour,
                                  picture->targetAlpha, false);
    picture->clearRequested = true;
  }
  d3d().forgetBoundTexture();
  if (d3d().device) d3d().device->SetTexture(0, nullptr);
}

void KGraphicD3D9::resetRenderTargets() {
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
  state.deviceLost = false;
  resetRenderTargets();
}

uint32_t KGraphicD3D9::videoMemoryEstimate() {
  uint64_t bytes = 0;
  for (KGraphicD3D9* picture : classWide().pictures) {
    for (int page = kSingleTexture; page < kMaxPages; ++page) {
      IDirect3DTexture9* tex = picture->textureOf(page);
      D3DSURFACE_DESC desc;
      if (!tex || FAILED(tex->GetLevelDesc(0, &desc))) continue;
      bytes += uint64_t(desc.Width) * desc.Height * (fourByteFormat(desc.Format) ? 4 : 2);
    }
  }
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
  if (result == D3DERR_OUTOFVIDEOMEMORY) {
    logMessage("D3D9: Out of video memory for %dx%d render target, flushing", width, height);
    // As few managed pictures as it takes leave video memory, in list order; they are made
    // again from their kept texels once the target holds its memory.
    std::vector<KGraphicD3D9*>& list = classWide().pictures;
    int last = -1;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i]->renderTarget) continue;
      list[i]->flushTextures();
      last = static_cast<int>(i);
      result = d3d().createRenderTarget(w, h, format, &made);
      if (result != D3DERR_OUTOFVIDEOMEMORY) break;
    }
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
    for (UINT y = 0; y < desc.Height; ++y) {
      std::memcpy(kept.texels.data() + kept.rowBytes * y, static_cast<const uint8_t*>(locked.pBits) + size_t(locked.Pitch) * y,
                  kept.rowBytes);
    }
    slot->UnlockRect(0);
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
  flushed.clear();
}

bool KGraphicD3D9::reserveRenderTarget(int width, int height, bool trueColour, bool alpha, bool) {
  if (width < 1 || height < 1 || width > kMaxTextureSide || height > kMaxTextureSide || !d3d().device) return false;
  awaitDevice();
  return setupRenderToTexture(width, height, trueColour, alpha, true);
}

bool KGraphicD3D9::setupRenderToTexture(int width, int height, bool trueColour, bool alpha, bool testTarget) {
  const KD3D9FormatSupport& formats = rendererState().direct3D9.formats;
  if (!formats.textureARGB8888) trueColour = false;
  targetTrueColour = trueColour;
  targetAlpha = alpha;
  releaseImage();
  int w = powerOfTwoAtLeast(width), h = powerOfTwoAtLeast(height);
  if (!formats.nonSquareTextures) w = h = std::max(w, h);
  const float largest = rendererState().direct3D9.requirements.minTextureSize;
  if (w > largest || h > largest) {
    logMessage("D3D9: Creating %dx%d render target as %dx%d, WARNING.", width, height, w, h);
  }
  D3DFORMAT format;
  if (trueColour) format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  else if (alpha) format = D3DFMT_A4R4G4B4;
  else format = formats.textureRGB565 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5;
  texture = makeTargetTexture(w, h, format);
  if (!texture) return false;
  HRESULT result = texture->GetSurfaceLevel(0, &targetSurface);
  if (FAILED(result)) {
    targetSurface = nullptr;
    logMessage("D3D9: GetSurfaceLevel FAILED during render-to-texture setup: 0x%08X", static_cast<unsigned>(result));
    return false;
  }
  KDirect3D9Device& state = d3d();
  if (testTarget && state.window) {
    // The device must accept the texture as a surface to draw into; the scene stays as it was.
    IDirect3DSurface9* previous = nullptr;
    state.device->GetRenderTarget(0, &previous);
    result = state.device->SetRenderTarget(0, targetSurface);
    if (previous) {
      state.device->SetRenderTarget(0, previous);
      previous->Release();
    }
    if (FAILED(result)) {
      logMessage("D3D9: SetRenderTarget (texture) FAILED during render-to-texture setup: 0x%08X",
                 static_cast<unsigned>(result));
      releaseImage();
      return false;
    }
  }
  renderTarget = true;
  // A target made again after a Reset keeps its loss to report; a newly reserved one has none.
  if (testTarget) targetLost = false;
  clearRequested = true;
  targetWidth = width;
  targetHeight = height;
  textureW = w;
  textureH = h;
  adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(w), static_cast<float>(h));
  if (state.window && state.window->usesDepthBuffer()) makeTargetDepthSurface();
  return true;
}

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

void KGraphicD3D9::beginDrawingInto() {
  KDirect3D9Device& state = d3d();
  if (!state.window || !state.device) return;
  state.window->drawInto(targetSurface, targetZBuffer, targetWidth, targetHeight, true);
  if (clearRequested && !state.deviceLost) {
    D3DVIEWPORT9 whole = {0, 0, static_cast<DWORD>(textureW), static_cast<DWORD>(textureH), 0.0f, 1.0f};
    state.device->SetViewport(&whole);
    state.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    D3DVIEWPORT9 picture = {0, 0, static_cast<DWORD>(targetWidth), static_cast<DWORD>(targetHeight), 0.0f, 1.0f};
    state.device->SetViewport(&picture);
    clearRequested = false;
  }
  state.forgetBoundTexture();
}

void KGraphicD3D9::setRenderingTarget() {
  if (!targetSurface) return;
  KGraphicD3D9** stack = classWide().renderTargetStack;
  for (int i = ClassWide::kTargetStackSize - 1; i > 0; --i) stack[i] = stack[i - 1];
  stack[0] = this;
  beginDrawingInto();
}

void KGraphicD3D9::stopRenderingTarget() {
  if (!targetSurface) return;
  ClassWide& shared = classWide();
  KDirect3D9Device& state = d3d();
  KGraphicD3D9** stack = shared.renderTargetStack;
  for (int i = 0; i + 1 < ClassWide::kTargetStackSize; ++i) stack[i] = stack[i + 1];
  stack[ClassWide::kTargetStackSize - 1] = nullptr;
  if (stack[0]) {
    // The enclosing target becomes the surface drawn into again, without going through the back buffer.
    stack[0]->beginDrawingInto();
    return;
  }
  if (!state.window) return;
  state.window->drawInto(shared.backBuffer, state.window->usesDepthBuffer() ? shared.windowZBuffer : nullptr, 0, 0,
                         false);
  state.forgetBoundTexture();
}

bool KGraphicD3D9::wasRenderTargetLost() {
  if (!renderTarget) return false;
  const bool lost = targetLost;
  targetLost = false;
  return lost;
}
