// The Direct3D 7 picture: surfaces, uploads, the rebuild after a device loss, render targets,
// screen copies and the primitives that the picture core draws through.
#include "KGraphicD3D7.h"

#include "KDirect3D7Factory.h"

#include <algorithm>
#include <cstring>

#include "KLog.h"
#include "KMatrix.h"
#include "KRendererState.h"
#include "KRendererStateD3D7.h"
#include "KWindowD3D7.h"

namespace {

KRendererStateD3D7& state() { return KRendererStateD3D7::instance(); }
// The device's answers (formats, non-square textures, size limit, z-buffer memory) come from here;
// state() holds the interfaces, the caches and the lists of pictures and targets.
KRendererState::Direct3D7& shared() { return rendererState().direct3D7; }

// Nulling the slot makes a second release of it do nothing, so cleanup paths may overlap.
template <typename T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

/** Longest splicing list kept for the rebuild; a list is read up to its end entry. */
constexpr size_t kMaxKeptSpliceEntries = 256;

// The layout of D3DFVF_LVERTEX, which drawVertices names: position, a reserved word, diffuse,
// specular, one pair of texture coordinates. The reserved word has to stay although nothing reads
// it.
struct LitVertex {
  float x, y, z;
  DWORD reserved;
  DWORD color, specular;
  float u, v;
};

// Clamps each channel to 0..1, cuts off the fraction and puts alpha on top: {1, 0.5, 0, 1} gives
// 255, 127, 0 and 255, so 0xFFFF7F00.
DWORD packColour(const float rgba[4]) {
  auto channel = [](float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<DWORD>(static_cast<int>(v * 255.0f));
  };
  return channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

void setMatrix(IDirect3DDevice7* device, D3DTRANSFORMSTATETYPE which, const KMatrix& matrix) {
  D3DMATRIX m;
  MatrixCopyLayout(m, matrix);
  device->SetTransform(which, &m);
}

/** The format of a surface made by the pictures, read back from its pixel format. */
KD3D7Format formatOf(const DDPIXELFORMAT& format) {
  // Tells apart just the six formats of KD3D7Format, by bit count, alpha flag and one mask. A new
  // format there needs a test here too, or fillSurface would pack its pixels in the wrong layout.
  if (format.dwRGBBitCount == 32) {
    return (format.dwFlags & DDPF_ALPHAPIXELS) ? KD3D7Format::A8R8G8B8 : KD3D7Format::X8R8G8B8;
  }
  if (format.dwFlags & DDPF_ALPHAPIXELS) {
    return format.dwRGBAlphaBitMask == 0x8000 ? KD3D7Format::A1R5G5B5 : KD3D7Format::A4R4G4B4;
  }
  return format.dwRBitMask == 0xF800 ? KD3D7Format::R5G6B5 : KD3D7Format::X1R5G5B5;
}

// The filter and address values of a picture's settings.
int filterOf(const KGraphicBase& picture) { return picture.linearFilteringOn() ? D3DTFG_LINEAR : D3DTFG_POINT; }
int addressOf(const KGraphicBase& picture) {
  const int wrap = picture.textureWrap();
  return wrap == 0 ? D3DTADDRESS_CLAMP : (wrap == 1 ? D3DTADDRESS_WRAP : D3DTADDRESS_MIRROR);
}

// Additive adds the source, weighted by its alpha, to what is there. Premultiplied takes the
// source colour as already weighted. Erase adds nothing and scales the destination by 1 - alpha: a
// source alpha of 0.25 leaves three quarters of it. Any other mode is ordinary alpha blending.
void blendFactors(int mode, DWORD* source, DWORD* destination) {
  switch (mode) {
    case K_BLEND_ADDITIVE: *source = D3DBLEND_SRCALPHA; *destination = D3DBLEND_ONE; break;
    case K_BLEND_PREMULTIPLIED: *source = D3DBLEND_ONE; *destination = D3DBLEND_INVSRCALPHA; break;
    case K_BLEND_ERASE: *source = D3DBLEND_ZERO; *destination = D3DBLEND_INVSRCALPHA; break;
    default: *source = D3DBLEND_SRCALPHA; *destination = D3DBLEND_INVSRCALPHA; break;
  }
}

}  // namespace

KGraphic* newGraphicD3D7() { return new (std::nothrow) KGraphicD3D7(); }

// The shared list lets the class-wide operations and flushAndCreate reach each picture, also to
// release or rebuild it while another one is being made.
KGraphicD3D7::KGraphicD3D7() : KGraphicBase(kD3D7LoadRules, &kD3D7DrawRules) { state().pictures.push_back(this); }

KGraphicD3D7::~KGraphicD3D7() {
  // A target deleted while it is drawn into sends drawing back first: the device must not go on
  // drawing into a released surface, nor the window keep the target's view.
  if (state().targets.top() == this && state().device) leaveTarget();
  releaseDeviceImage();
  std::vector<KGraphicD3D7*>& list = state().pictures;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
  // leaveTarget takes only the newest entry off the stack. The picture may also stand further
  // down, where leaving a later target would enter it again after its deletion.
  state().targets.forget(this);
}

// --- Class-wide operations -----------------------------------------------------------------------

void KGraphicD3D7::setupDevice(IDirectDraw7* directDraw, IDirect3D7* direct3D, IDirect3DDevice7* device,
                               IDirectDrawSurface7* backBuffer, int screenWidth, int screenHeight, bool viewScaled,
                               float viewScale, float viewOffsetX, float viewOffsetY, KWindowD3D7* window) {
  // Interfaces are stored as given, without AddRef, so they must outlive their use here or be
  // replaced by another call. A null device is accepted: the state is recorded and the device
  // calls below are left out.
  KRendererStateD3D7& s = state();
  s.directDraw = directDraw;
  s.direct3D = direct3D;
  s.device = device;
  s.backBuffer = backBuffer;
  s.window = window;
  s.screenWidth = screenWidth;
  s.screenHeight = screenHeight;
  s.screenOffsetX = static_cast<int>(viewOffsetX);
  s.screenOffsetY = static_cast<int>(viewOffsetY);
  // The view is kept twice. enterTargetView overwrites the current values while a target is drawn
  // into; the window's own values stay untouched for the return to the back buffer.
  s.windowViewScaled = s.viewScaled = viewScaled;
  s.windowViewScale = s.viewScale = viewScale;
  s.windowViewOffsetX = s.viewOffsetX = viewOffsetX;
  s.windowViewOffsetY = s.viewOffsetY = viewOffsetY;
  s.deviceLost = false;
  // A new device draws into its back buffer and knows none of the states set on an earlier one, so
  // neither the target stack nor the drawing caches may carry over.
  s.targets.clear();
  s.resetDrawingCaches();
  s.worldMatrixDirty = true;
  if (!device) return;
  device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRENDERSTATE_COLORVERTEX, TRUE);
  // The alpha arguments of stage 0 are set here and not again by prepareStates, which changes only
  // the alpha operation. Code that alters them for a special draw has to put them back.
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
  // Stage 1 stays off except within drawMaskedQuad, which switches it on for one quad and off
  // again.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  // Starting factors for draws that set none of their own: points, and batches without a texture,
  // which blend with whatever the device holds.
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
  device->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, TRUE);
  device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_CLIPPING, TRUE);
  device->SetRenderState(D3DRENDERSTATE_ANTIALIAS, D3DANTIALIAS_NONE);
  device->SetRenderState(D3DRENDERSTATE_EDGEANTIALIAS, FALSE);
}

// Gives each picture except `exclude` the chance to rebuild itself. The exception serves a picture
// that is itself being made while access is regained: waitForAccess hands it to the window for
// this.
void KGraphicD3D7::restoreAll(KGraphicD3D7* exclude) {
  KRendererStateD3D7& s = state();
  // Without a device nothing can be made again: every picture keeps what it is made from until
  // a later re-creation rebuilds it.
  if (!s.device) return;
  // A rebuild may make or delete no picture, but the list is read afresh at every step.
  for (size_t i = 0; i < s.pictures.size(); ++i) {
    if (s.pictures[i] != exclude) s.pictures[i]->restoreIfLost();
  }
  // Lowered only after the whole walk, because restoreIfLost reads the flag for each picture to
  // rebuild even surfaces that are not reported lost.
  s.restoreEverything = false;
}

// Drops the device's objects but not the record of what a picture was made from, so restoreAll can
// rebuild it on the next device. Pictures without surfaces are passed over: one that waits between
// its load phases has nothing to release and is not marked for a rebuild.
void KGraphicD3D7::releaseAll() {
  KRendererStateD3D7& s = state();
  for (KGraphicD3D7* picture : s.pictures) {
    if (!picture->hasSurfaces()) continue;
    picture->releaseDeviceImage();
    picture->needsRebuild = true;
  }
  s.targets.clear();
  s.boundTexture = nullptr;
}

// Unlike leaveTarget, this does not go back to an enclosing target: the whole stack is dropped and
// drawing ends up on the back buffer, however deep the targets were nested.
void KGraphicD3D7::resetRenderTargets() {
  KRendererStateD3D7& s = state();
  if (s.targets.top() && s.device && s.backBuffer) {
    // A target still drawn into at the flip: drawing goes back to the back buffer, so that the
    // frame presents what was drawn there and the next frame does not draw into the target.
    s.device->EndScene();
    s.device->SetRenderTarget(s.backBuffer, 0);
    s.device->BeginScene();
    s.resetDrawingCaches();
    s.useWindowView();
    if (s.window) {
      s.window->drawIntoBackBuffer();
    }
  }
  s.targets.clear();
}

// --- Loading and the record of what the picture was made from -----------------------------------

bool KGraphicD3D7::load(Origin kind, const char* name, const char* maskName, const unsigned char* buffer,
                        unsigned long size, bool trueColour, bool alpha, bool splice, int phase,
                        const SpliceRect* list) {
  // Phase 0 is a whole load, 1 the decoding and 2 the upload. The source is recorded with the
  // decoding and the splicing with the upload, since those are the calls whose arguments count. A
  // load in two phases therefore fills the record in two steps, and rebuild later replays it as
  // one phase 0 load.
  if (phase <= 1) {
    origin = kind;
    path = name ? name : "";
    maskPath = maskName ? maskName : "";
    if (kind == Origin::Memory && buffer) {
      // The caller's buffer may be gone by the time a lost device calls for a rebuild, so the
      // encoded bytes are copied.
      memory.assign(buffer, buffer + size);
    } else {
      memory.clear();
    }
    madeTrueColour = trueColour;
    madeAlpha = alpha;
    needsRebuild = false;
    isRenderTarget = false;
  }
  if (phase == 0 || phase == 2) {
    madeSplice = splice;
    madeWithList = list != nullptr;
    madeList.clear();
    // The list has no length: an entry of zero width ends it and is kept as the end mark. Only the
    // record is capped; the load below still gets the caller's own list.
    for (size_t i = 0; list && i < kMaxKeptSpliceEntries; ++i) {
      madeList.push_back(list[i]);
      if (list[i].x2 - list[i].x1 == 0) break;
    }
    // A list cut off by the cap has no end mark, and the rebuild would read past it. Of 300
    // entries 256 are kept, and an empty one is added as number 257.
    if (madeWithList && (madeList.empty() || madeList.back().x2 - madeList.back().x1 != 0)) {
      madeList.push_back(SpliceRect{});
    }
  }
  bool ok = true;
  switch (kind) {
    case Origin::Memory:
      ok = KGraphicBase::loadImageFromMemory(name, buffer, size, trueColour, alpha, splice, phase, list);
      break;
    case Origin::Masked:
      ok = KGraphicBase::loadImageWithAlphaMask(name, maskName, trueColour, alpha, splice, phase, list);
      break;
    default: ok = KGraphicBase::loadImageFile(name, trueColour, alpha, splice, phase, list); break;
  }
  // A failed rebuild keeps what the picture is made from, for the next restore to try again.
  if (!ok && phase <= 2 && !rebuilding) origin = Origin::None;
  return ok;
}

bool KGraphicD3D7::loadImageFile(const char* fileName, bool trueColour, bool alpha, bool splice, int phase,
                                 const SpliceRect* list) {
  // Later phases go straight to the base class, so they cannot overwrite the record that a rebuild
  // needs. The other two loaders do the same.
  if (phase > 2) return KGraphicBase::loadImageFile(fileName, trueColour, alpha, splice, phase, list);
  return load(Origin::File, fileName, nullptr, nullptr, 0, trueColour, alpha, splice, phase, list);
}

bool KGraphicD3D7::loadImageFromMemory(const char* nameForType, const unsigned char* buffer,
                                       unsigned long bufferSize, bool trueColour, bool alpha, bool splice, int phase,
                                       const SpliceRect* list) {
  if (phase > 2) {
    return KGraphicBase::loadImageFromMemory(nameForType, buffer, bufferSize, trueColour, alpha, splice, phase, list);
  }
  return load(Origin::Memory, nameForType, nullptr, buffer, bufferSize, trueColour, alpha, splice, phase, list);
}

bool KGraphicD3D7::loadImageWithAlphaMask(const char* colourFileName, const char* alphaFileName, bool trueColour,
                                          bool alpha, bool splice, int phase, const SpliceRect* list) {
  if (phase > 2) {
    return KGraphicBase::loadImageWithAlphaMask(colourFileName, alphaFileName, trueColour, alpha, splice, phase, list);
  }
  return load(Origin::Masked, colourFileName, alphaFileName, nullptr, 0, trueColour, alpha, splice, phase, list);
}

// Uploads from the picture's own copy of the pixels, which stays for a rebuild after a device
// loss. adoptImage gets both sizes: a 100 x 60 picture on a 128 x 64 surface ends at u = 100 /
// 128, about 0.78, not at 1. If the upload fails outside a rebuild, the origin is cleared and no
// later restore tries these pixels again.
bool KGraphicD3D7::createFromPixels(uint32_t* pixels, int width, int height, bool trueColour) {
  if (!pixels || width < 1 || height < 1) return false;
  const size_t count = size_t(width) * size_t(height);
  // The picture's own copy is reused only when it has the size of the new pixels.
  if (keptPixels.size() != count) {
    std::vector<uint32_t> fresh(pixels, pixels + count);
    keptPixels.swap(fresh);
  } else if (keptPixels.data() != pixels) {
    std::memcpy(keptPixels.data(), pixels, count * sizeof(uint32_t));
  }
  keptWidth = width;
  keptHeight = height;
  if (!KGraphicBase::createFromPixels(keptPixels.data(), width, height, trueColour)) {
    if (!rebuilding) origin = Origin::None;
    return false;
  }
  origin = Origin::Pixels;
  madeTrueColour = trueColour;
  needsRebuild = false;
  isRenderTarget = false;
  // The surface is a power of two; texture coordinates are taken against its size.
  adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(surfaceWidth),
             static_cast<float>(surfaceHeight));
  return true;
}

// --- The rebuild -----------------------------------------------------------------------------------

bool KGraphicD3D7::hasSurfaces() const {
  if (surface) return true;
  for (IDirectDrawSurface7* page : pages) {
    if (page) return true;
  }
  return false;
}

bool KGraphicD3D7::surfacesLost() const {
  if (surface && surface->IsLost() == DDERR_SURFACELOST) return true;
  for (IDirectDrawSurface7* page : pages) {
    if (page && page->IsLost() != DD_OK) return true;
  }
  return false;
}

bool KGraphicD3D7::pagesLost() const {
  for (IDirectDrawSurface7* page : pages) {
    if (page && page->IsLost() == DDERR_SURFACELOST) return true;
  }
  return false;
}

// Rebuilds for one of three reasons: a surface is reported lost, an earlier release or failure
// left needsRebuild set, or everything is to be restored and this picture holds surfaces.
// Otherwise it costs only the loss queries, so it can be called before drawing.
void KGraphicD3D7::restoreIfLost() {
  const bool lost = hasSurfaces() && surfacesLost();
  if (!lost && !needsRebuild && !(state().restoreEverything && hasSurfaces())) return;
  rebuild();
}

// Makes the surfaces again from the record that matches the origin. needsRebuild is lowered first
// and raised again at the end if the attempt fails, so a failure is retried at the next restore
// and not forgotten.
void KGraphicD3D7::rebuild() {
  needsRebuild = false;
  // Surfaces are about to be replaced, and a new one could even get the address of an old one.
  // With no texture recorded as bound, the next textured draw binds for certain.
  state().boundTexture = nullptr;
  // While this is set, a failing load or createFromPixels leaves the origin alone; otherwise one
  // failed attempt would wipe the record that the next one needs.
  rebuilding = true;
  bool ok = true;
  switch (origin) {
    case Origin::Target: {
      releaseDeviceImage();
      targetLost = true;
      // What was drawn into a target cannot be recreated, only an empty surface of the same size
      // and settings. So the loss is noted for wasRenderTargetLost and a clear is requested. The
      // last argument skips the trial scene, which keeps the rebuild from switching the device's
      // current target.
      ok = setupRenderToTexture(targetWidth, targetHeight, madeTrueColour, madeAlpha, targetDepth, false);
      clearRequested = true;
      break;
    }
    case Origin::Pixels: {
      // createFromPixels writes to keptPixels, so it is handed a separate copy and not its own
      // storage.
      std::vector<uint32_t> copy(keptPixels);
      ok = createFromPixels(copy.data(), keptWidth, keptHeight, madeTrueColour);
      break;
    }
    case Origin::ScreenCopy: {
      releaseDeviceImage();
      // The kept pixels are used, not a new reading of the screen, which by now shows something
      // else.
      ok = makeScreenCopySurface();
      break;
    }
    case Origin::File:
    case Origin::Memory:
    case Origin::Masked: {
      // The load records what it is given, so it is given copies.
      const Origin kind = origin;
      const std::string name = path, mask = maskPath;
      const std::vector<unsigned char> bytes = memory;
      const std::vector<SpliceRect> list = madeList;
      // An empty mask name or buffer goes in as null, and phase 0 decodes and uploads in one call,
      // also for a picture first loaded in two phases.
      ok = load(kind, name.c_str(), mask.empty() ? nullptr : mask.c_str(), bytes.empty() ? nullptr : bytes.data(),
                static_cast<unsigned long>(bytes.size()), madeTrueColour, madeAlpha, madeSplice, 0,
                madeWithList ? list.data() : nullptr);
      break;
    }
    case Origin::None: releaseDeviceImage(); break;
  }
  rebuilding = false;
  // The device could not make it now (it was lost again, or could not be made): a later restore
  // tries again with what the picture is made from.
  if (!ok) needsRebuild = true;
}

// --- Surfaces and uploads --------------------------------------------------------------------------

bool KGraphicD3D7::waitForAccess() {
  KRendererStateD3D7& s = state();
  if (!s.window) return s.device != nullptr;
  if (s.device && !s.deviceLost && s.testCooperativeLevel() == DD_OK) return true;
  return s.window->regainAccess(this);
}

// Ordinary textures are left to Direct3D's texture manager, which moves them in and out of video
// memory. Render targets cannot be managed and ask for video memory themselves, so only they take
// the way through flushAndCreate when it runs out.
IDirectDrawSurface7* KGraphicD3D7::createSurface(int width, int height, KD3D7Format format, bool renderTarget) {
  uint32_t masks[4];
  d3d7FormatMasks(format, masks);
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  description.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
  description.dwWidth = static_cast<DWORD>(width);
  description.dwHeight = static_cast<DWORD>(height);
  description.dwTextureStage = 0;
  description.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
  // The alpha flag follows from the mask table: a format with alpha mask 0 is declared without
  // alpha, and formatOf reads the same flag back when the surface is filled.
  description.ddpfPixelFormat.dwFlags = DDPF_RGB | (masks[3] ? DDPF_ALPHAPIXELS : 0);
  description.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(d3d7FormatBits(format));
  description.ddpfPixelFormat.dwRBitMask = masks[0];
  description.ddpfPixelFormat.dwGBitMask = masks[1];
  description.ddpfPixelFormat.dwBBitMask = masks[2];
  description.ddpfPixelFormat.dwRGBAlphaBitMask = masks[3];
  if (renderTarget) {
    description.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  } else {
    description.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    description.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE;
  }
  IDirectDrawSurface7* made = nullptr;
  const HRESULT result = state().createSurface(&description, &made, renderTarget);
  if (SUCCEEDED(result)) return made;
  if (!renderTarget) return nullptr;
  if (result == DDERR_OUTOFVIDEOMEMORY) return flushAndCreate(&description, width, height);
  logMessage("D3D7: CreateSurface (render target) FAILED, 0x%08X", static_cast<unsigned>(result));
  return nullptr;
}

// Frees video memory one picture at a time and tries the creation again after each, so no more
// pictures are released than needed. Other render targets are spared, since their contents could
// not be restored.
IDirectDrawSurface7* KGraphicD3D7::flushAndCreate(DDSURFACEDESC2* description, int width, int height) {
  KRendererStateD3D7& s = state();
  logMessage("D3D7: Out of video memory for %dx%d render target, flushing", width, height);
  HRESULT result = DDERR_OUTOFVIDEOMEMORY;
  IDirectDrawSurface7* made = nullptr;
  int last = -1;
  // Only pictures that hold surfaces give way: a picture between its two load phases holds its
  // decoded image and nothing of the device, and keeps it for its second phase.
  for (size_t i = 0; i < s.pictures.size() && result == DDERR_OUTOFVIDEOMEMORY; ++i) {
    KGraphicD3D7* picture = s.pictures[i];
    if (picture == this || picture->isRenderTarget || !picture->hasSurfaces()) continue;
    picture->releaseDeviceImage();
    picture->needsRebuild = true;
    last = static_cast<int>(i);
    result = s.createSurface(description, &made, true);
  }
  const bool keptEverything = s.restoreEverything;
  s.restoreEverything = true;
  // Runs whether or not the target could be made, so the pictures that gave way come back in
  // either case. Only the stretch of the list walked above is visited, and a picture whose rebuild
  // fails keeps needsRebuild for a later restore.
  for (int i = 0; i <= last && i < static_cast<int>(s.pictures.size()); ++i) {
    KGraphicD3D7* picture = s.pictures[i];
    if (picture != this && !picture->isRenderTarget && picture->needsRebuild) picture->rebuild();
  }
  s.restoreEverything = keptEverything;
  if (FAILED(result) || !made) {
    logMessage("D3D7: CreateSurface (render target) FAILED after flush, 0x%08X", static_cast<unsigned>(result));
    return nullptr;
  }
  logMessage("D3D7: Render target created after %d flush%s", last + 1, last + 1 > 1 ? "es" : "");
  return made;
}

// Converts 8-bit RGBA pixels to the surface's format and fills the rest with zeros. A 100 x 60
// image on a 128 x 64 surface leaves columns 100 to 127 and rows 60 to 63 zero. pitchPixels is the
// source's row length in pixels, while the surface's lPitch is in bytes and set by the driver, so
// rows are addressed through it.
bool KGraphicD3D7::fillSurface(IDirectDrawSurface7* target, int surfaceW, int surfaceH, const uint8_t* rgba,
                               int width, int height, int pitchPixels) {
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  if (FAILED(target->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)) || !description.lpSurface) {
    return false;
  }
  const KD3D7Format format = formatOf(description.ddpfPixelFormat);
  const int bytes = d3d7FormatBits(format) / 8;
  for (int y = 0; y < surfaceH; ++y) {
    uint8_t* row = static_cast<uint8_t*>(description.lpSurface) + size_t(y) * description.lPitch;
    for (int x = 0; x < surfaceW; ++x) {
      uint32_t value = 0;
      if (x < width && y < height) {
        const uint8_t* p = rgba + (size_t(y) * pitchPixels + x) * 4;
        // In R5G6B5 the pixel (255, 128, 0) becomes 31 << 11 | 32 << 5 | 0, which is 0xFC00; the
        // low bits are dropped, not rounded.
        value = d3d7PackPixel(format, p[0], p[1], p[2], p[3]);
      }
      if (bytes == 4) {
        std::memcpy(row + x * 4, &value, 4);
      } else {
        const uint16_t half = static_cast<uint16_t>(value);
        std::memcpy(row + x * 2, &half, 2);
      }
    }
  }
  target->Unlock(nullptr);
  return true;
}

// A negative page means the single surface of an unspliced picture, others a place in pages. The
// new surface is made and filled before the old one is released, so a failure leaves the slot as
// it was.
bool KGraphicD3D7::uploadPage(int page, const uint8_t* texels, int width, int height, const KUploadFormat& format) {
  if (page >= kMaxPages) return false;
  // Only the single surface or the first page waits for the device; the later pages of the same
  // image rely on that wait.
  if (page <= 0) waitForAccess();
  KRendererStateD3D7& s = state();
  if (!s.device || !s.directDraw) return false;
  // The 16-bit formats with alpha need an image that has alpha: a 24-bit image stays opaque,
  // keyed pixels too.
  const KD3D7Format surfaceFormat = d3d7TextureFormat(shared().formats, format.trueColour,
                                                      format.alpha && format.imageAlpha, oneBitAlphaOn(), false);
  IDirectDrawSurface7* made = createSurface(width, height, surfaceFormat, false);
  if (!made) return false;
  if (!fillSurface(made, width, height, texels, width, height, width)) {
    made->Release();
    return false;
  }
  s.device->PreLoad(made);
  IDirectDrawSurface7*& slot = page < 0 ? surface : pages[page];
  release(slot);
  slot = made;
  surfaceWidth = width;
  surfaceHeight = height;
  return true;
}

bool KGraphicD3D7::uploadPixels(const uint32_t* pixels, int width, int height, bool, bool) {
  waitForAccess();
  KRendererStateD3D7& s = state();
  if (!s.device || !s.directDraw) return false;
  int sw = 0, sh = 0;
  d3d7SurfaceSize(width, height, shared().nonSquareTextures, &sw, &sh);
  // A size of 0 is how d3d7SurfaceSide reports a side above 2^30.
  if (sw == 0 || sh == 0) return false;
  // The same size refills the surface the picture has; another size makes a new one.
  if (!surface || isRenderTarget || sw != surfaceWidth || sh != surfaceHeight) {
    releaseDeviceImage();
    // Going over this side only logs a warning, and the creation is still tried. A 300 x 200
    // picture is checked as 512 x 256, or as 512 x 512 where textures must be square.
    if (sw > static_cast<int>(shared().requirements.minTextureSize) ||
        sh > static_cast<int>(shared().requirements.minTextureSize)) {
      logMessage("D3D7: Creating %dx%d texture from buffer as %dx%d, WARNING.", width, height, sw, sh);
    }
    surface = createSurface(sw, sh, d3d7PixelBufferFormat(shared().formats), false);
    if (!surface) return false;
    surfaceWidth = sw;
    surfaceHeight = sh;
  }
  if (!fillSurface(surface, sw, sh, reinterpret_cast<const uint8_t*>(pixels), width, height, width)) {
    release(surface);
    return false;
  }
  return true;
}

// Releases what belongs to the device and leaves the record of the origin alone, so a rebuild
// stays possible. Works on a picture that holds nothing as well.
void KGraphicD3D7::releaseDeviceImage() {
  KRendererStateD3D7& s = state();
  // Noted before the surface goes, because afterwards nothing shows that the target had contents
  // to lose.
  if (isRenderTarget && surface) targetLost = true;
  auto forget = [&s](IDirectDrawSurface7*& slot) {
    if (slot && s.boundTexture == slot) {
      // The device lets go of it too: no later draw can take texels of a released surface.
      if (s.device) s.device->SetTexture(0, nullptr);
      s.boundTexture = nullptr;
    }
    release(slot);
  };
  release(targetZBuffer);
  forget(surface);
  for (IDirectDrawSurface7*& page : pages) forget(page);
}

KTextureLimits KGraphicD3D7::textureLimits() {
  KTextureLimits limits;
  limits.nonSquare = shared().nonSquareTextures;
  limits.quietSide = static_cast<int>(shared().requirements.minTextureSize);
  return limits;
}

// --- Screen copies ---------------------------------------------------------------------------------

bool KGraphicD3D7::copyBackBuffer(PixelFilter pixelFilter) {
  // Reads the display area into a new picture. The old image and origin are given up first, so a
  // failure at any step leaves no origin from which a later restore would rebuild the former
  // picture.
  KRendererStateD3D7& s = state();
  KWindowD3D7* window = s.window;
  releaseImage();
  origin = Origin::None;
  if (!window || !s.device) return false;
  const int w = window->displayAreaWidth(), h = window->displayAreaHeight();
  if (w < 1 || h < 1) return false;
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  const bool inScene = window->inSceneNow();
  // The scene is closed around the reading and the surface creation, and opened again below on
  // success and failure alike, but only if it was open on entry.
  if (inScene) s.device->EndScene();
  bool ok = window->readDisplayArea(rgba.data());
  if (ok && pixelFilter) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        int r = p[0], g = p[1], b = p[2];
        pixelFilter(x, y, &r, &g, &b);
        // The filter works on ints and the results are cut to a byte, not clamped: 300 becomes 44
        // and -1 becomes 255, so a filter has to stay within 0..255.
        p[0] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(b);
      }
    }
  }
  if (ok) {
    // Kept after filtering, so a rebuild shows the filtered picture without calling the filter
    // again; the function may no longer be valid by then.
    keptPixels.assign(reinterpret_cast<const uint32_t*>(rgba.data()),
                      reinterpret_cast<const uint32_t*>(rgba.data()) + size_t(w) * size_t(h));
    keptWidth = w;
    keptHeight = h;
    ok = makeScreenCopySurface();
  }
  if (ok) {
    origin = Origin::ScreenCopy;
    needsRebuild = false;
  }
  if (inScene && s.device) s.device->BeginScene();
  return ok;
}

bool KGraphicD3D7::makeScreenCopySurface() {
  // The copy's surface has the screen's own size (no power of two), in 32 bits whatever the
  // device's other formats.
  KRendererStateD3D7& s = state();
  if (!s.device || !s.directDraw || keptWidth < 1 || keptHeight < 1) return false;
  // The pointer is overwritten without a release, so both callers let go of the former surface
  // first.
  surface = createSurface(keptWidth, keptHeight, KD3D7Format::A8R8G8B8, false);
  if (!surface) return false;
  if (!fillSurface(surface, keptWidth, keptHeight, reinterpret_cast<const uint8_t*>(keptPixels.data()), keptWidth,
                   keptHeight, keptWidth)) {
    release(surface);
    return false;
  }
  surfaceWidth = keptWidth;
  surfaceHeight = keptHeight;
  adoptImage(static_cast<float>(keptWidth), static_cast<float>(keptHeight), static_cast<float>(keptWidth),
             static_cast<float>(keptHeight));
  return true;
}

// --- Render targets --------------------------------------------------------------------------------

bool KGraphicD3D7::reserveRenderTarget(int width, int height, bool trueColour, bool alpha, bool depthBuffer) {
  if (width < 1 || height < 1) return false;
  waitForAccess();
  return setupRenderToTexture(width, height, trueColour, alpha, depthBuffer, true);
}

// Makes the surface of a render target and records its settings. With testTarget a trial scene
// first shows whether the device will draw into it; rebuild passes false. A device without
// ARGB8888 turns trueColour off before it is recorded, so the rebuild asks for the same kind of
// surface.
bool KGraphicD3D7::setupRenderToTexture(int width, int height, bool trueColour, bool alpha, bool depthBuffer,
                                        bool testTarget) {
  KRendererStateD3D7& s = state();
  trueColour = trueColour && shared().formats.argb8888;
  // Both values are read before releaseImage, which may change them. A picture that already was a
  // target loses its contents here, and a rebuild must also keep an earlier loss that
  // wasRenderTargetLost has not yet reported.
  const bool wasTarget = isRenderTarget;
  const bool wasLost = targetLost;
  releaseImage();
  if (wasTarget) targetLost = true;
  if (!testTarget) targetLost = wasLost || targetLost;
  if (!s.device || !s.directDraw) return false;
  int sw = 0, sh = 0;
  d3d7SurfaceSize(width, height, shared().nonSquareTextures, &sw, &sh);
  if (sw == 0 || sh == 0) return false;
  const int limit = static_cast<int>(shared().requirements.minTextureSize);
  if (sw > limit || sh > limit) {
    logMessage("D3D7: Creating %dx%d render target as %dx%d, WARNING.", width, height, sw, sh);
  }
  surface = createSurface(sw, sh, d3d7TextureFormat(shared().formats, trueColour, alpha, oneBitAlphaOn(), true), true);
  if (!surface) return false;
  surfaceWidth = sw;
  surfaceHeight = sh;
  if (testTarget) {
    IDirect3DDevice7* device = s.device;
    bool ok = true;
    HRESULT result = device->SetRenderTarget(surface, 0);
    if (FAILED(result)) {
      logMessage("D3D7: SetRenderTarget (texture) FAILED during render-to-texture setup: %08X",
                 static_cast<unsigned>(result));
      release(surface);
      return false;
    }
    device->EndScene();
    result = device->BeginScene();
    if (FAILED(result)) {
      logMessage("D3D7: BeginScene FAILED during render-to-texture setup: %08X", static_cast<unsigned>(result));
      ok = false;
    } else {
      // The drawing below goes through the picture itself, so it needs its size before the target
      // is accepted. What the trial leaves on the surface does not matter: the clear requested
      // further down wipes it at first use.
      adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(sw), static_cast<float>(sh));
      renderColorRect(0, 0, 512, 512, 0, 0, 0, 0);
      result = device->EndScene();
      if (FAILED(result)) {
        logMessage("D3D7: EndScene FAILED during render-to-texture setup: %08X", static_cast<unsigned>(result));
        ok = false;
      }
    }
    // Done even when the trial failed, as is the BeginScene after it: the caller goes on drawing
    // into the back buffer within an open scene.
    result = device->SetRenderTarget(s.backBuffer, 0);
    if (FAILED(result)) {
      logMessage("D3D7: SetRenderTarget (backbuffer) FAILED during render-to-texture setup: %08X",
                 static_cast<unsigned>(result));
      ok = false;
    }
    device->BeginScene();
    if (!ok) {
      releaseImage();
      return false;
    }
  }
  isRenderTarget = true;
  clearRequested = true;
  origin = Origin::Target;
  targetWidth = width;
  targetHeight = height;
  madeTrueColour = trueColour;
  madeAlpha = alpha;
  targetDepth = depthBuffer;
  needsRebuild = false;
  adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(sw), static_cast<float>(sh));

  KWindowD3D7* window = s.window;
  IDirectDrawSurface7* windowDepth = window ? window->depthBufferSurface() : nullptr;
  // A depth buffer is made only if it was asked for and the window has one, whose pixel format it
  // copies. It takes the size of the surface, not of the picture, because a depth buffer may not
  // be smaller than its target: a 300 x 200 target on a 512 x 256 surface needs 512 x 256.
  if (window && window->hasDepthBuffer() && depthBuffer && windowDepth) {
    DDSURFACEDESC2 depthDescription;
    std::memset(&depthDescription, 0, sizeof(depthDescription));
    depthDescription.dwSize = sizeof(depthDescription);
    depthDescription.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    windowDepth->GetPixelFormat(&depthDescription.ddpfPixelFormat);
    depthDescription.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    depthDescription.dwWidth = static_cast<DWORD>(sw);
    depthDescription.dwHeight = static_cast<DWORD>(sh);
    depthDescription.ddsCaps.dwCaps =
        DDSCAPS_ZBUFFER | (shared().zBufferInSystemMemory ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);
    const HRESULT result = s.directDraw->CreateSurface(&depthDescription, &targetZBuffer, nullptr);
    if (FAILED(result)) {
      // Not fatal: the target stays usable without depth, and the method still reports success.
      targetZBuffer = nullptr;
      logMessage("D3D7: CreateSurface (z-buffer) FAILED, 0x%08X", static_cast<unsigned>(result));
    } else {
      const HRESULT attached = surface->AddAttachedSurface(targetZBuffer);
      if (FAILED(attached)) {
        logMessage("D3D7: error attaching z-buffer to render target: %08X", static_cast<unsigned>(attached));
      }
    }
  }
  return true;
}

void KGraphicD3D7::enterTargetView() {
  KRendererStateD3D7& s = state();
  s.resetDrawingCaches();
  s.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
  // A target is drawn in its own pixels. With scaling off, KDrawBatchD3D7 also leaves the
  // positions of transformed vertices as they are.
  s.viewScaled = false;
  s.viewScale = 1.0f;
  s.viewOffsetX = s.viewOffsetY = 0;
  KWindowD3D7* window = s.window;
  if (!window) return;
  const int w = static_cast<int>(imageWidth()), h = static_cast<int>(imageHeight());
  D3DVIEWPORT7 viewport = {0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0.0f, 1.0f};
  s.device->SetViewport(&viewport);
  KMatrix m;
  MatrixSetOrtho(m, imageWidth(), imageHeight(), -100.0f, 100.0f);
  setMatrix(s.device, D3DTRANSFORMSTATE_PROJECTION, m);
  // The projection has its origin in the middle and y upwards; this moves the picture's top left
  // corner there. For a 200 x 100 target, (0, 0) goes to (-100, 50) and the bottom right corner,
  // given as (200, -100), to (100, -50).
  MatrixSetTranslation(m, -imageWidth() * 0.5f, imageHeight() * 0.5f, 0);
  setMatrix(s.device, D3DTRANSFORMSTATE_VIEW, m);
  window->setDrawingSurface(w, h, true);
}

// Puts this picture on top of the stack and sends drawing into it; calls may be nested, and each
// stopRenderingTarget returns to the target before. The target is changed between EndScene and
// BeginScene, and the view follows once the surface is set.
void KGraphicD3D7::setRenderingTarget() {
  KRendererStateD3D7& s = state();
  if (!surface || !isRenderTarget || !s.device) return;
  s.targets.push(this);
  s.device->EndScene();
  if (clearRequested) {
    DDBLTFX effects;
    std::memset(&effects, 0, sizeof(effects));
    effects.dwSize = sizeof(effects);
    // The zeroed effects make the fill colour 0, transparent black where the format has alpha. It
    // runs once after a set-up or rebuild; later entries keep what has been drawn.
    surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects);
    clearRequested = false;
  }
  s.device->SetRenderTarget(surface, 0);
  s.device->BeginScene();
  enterTargetView();
}

void KGraphicD3D7::stopRenderingTarget() {
  if (!surface || !isRenderTarget || !state().device) return;
  leaveTarget();
}

// Goes back to the back buffer and the window's view first, then into the enclosing target if
// there is one. That order holds even if the enclosing picture has lost its surface:
// setRenderingTarget then returns at once and drawing stays on the back buffer.
void KGraphicD3D7::leaveTarget() {
  KRendererStateD3D7& s = state();
  s.device->EndScene();
  s.device->SetRenderTarget(s.backBuffer, 0);
  s.device->BeginScene();
  s.resetDrawingCaches();
  s.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
  s.useWindowView();
  if (KWindowD3D7* window = s.window) {
    window->drawIntoBackBuffer();
    window->setWorldView(0, 0, 0, 1.0f, false);
  }
  s.targets.pop();
  // The enclosing target is popped because setRenderingTarget pushes it again. With B drawn inside
  // A the stack is B, A; both pops empty it and the call leaves just A. Reading it with top()
  // would put A there twice.
  if (KGraphicD3D7* enclosing = s.targets.pop()) enclosing->setRenderingTarget();
}

// Answers a loss once and clears it, so the caller has to redraw the contents on that answer; the
// next call says false unless the target was lost again.
bool KGraphicD3D7::wasRenderTargetLost() {
  if (!isRenderTarget) return false;
  const bool lost = targetLost;
  targetLost = false;
  return lost;
}

// --- Drawing primitives ----------------------------------------------------------------------------

void KGraphicD3D7::bindTexture() {
  KRendererStateD3D7& s = state();
  if (!s.device || s.boundTexture == surface) return;
  bindStage0(surface);
}

bool KGraphicD3D7::bindStage0(IDirectDrawSurface7* texture) {
  KRendererStateD3D7& s = state();
  if (FAILED(s.device->SetTexture(0, texture))) {
    // The stage keeps whatever it held: recorded as none, so the next textured draw binds again
    // (untextured draws take no texel).
    s.boundTexture = nullptr;
    return false;
  }
  s.boundTexture = texture;
  return true;
}

DWORD KGraphicD3D7::packedColour(const float rgba[4]) { return packColour(rgba); }

// A batch takes its texels from the picture's single surface. Without one it is drawn in plain
// vertex colours, and since no picture supplies a blend mode, the factors stay as they are.
bool KGraphicD3D7::prepareBatchDraw(KGraphicD3D7* picture) {
  if (picture && picture->surface) return picture->prepareDraw(picture->surface, true);
  return prepareStates(nullptr, nullptr, true, false);
}

bool KGraphicD3D7::prepareDraw(IDirectDrawSurface7* texture, bool blended, bool setFactors) {
  KRendererStateD3D7& s = state();
  if (!s.device) return false;
  // Once lost, the flag spares further draws the query, and they are skipped until setupDevice or
  // the window clears it.
  if (s.deviceLost || s.testCooperativeLevel() != DD_OK) {
    s.deviceLost = true;
    return false;
  }
  if (texture && texture->IsLost() == DDERR_SURFACELOST) {
    // The rebuild may release the very surface the caller passed in, so this draw is given up; the
    // next one fetches the new surface.
    restoreIfLost();
    return false;
  }
  return prepareStates(this, texture, blended, setFactors);
}

// Brings the device to the state a draw needs and sends cached states only when they differ. Code
// that changes blending, factors, filter, address mode or the stage 0 texture elsewhere must reset
// the caches, or the next draw will trust a stale value.
bool KGraphicD3D7::prepareStates(const KGraphicD3D7* picture, IDirectDrawSurface7* texture, bool blended,
                                 bool setFactors) {
  KRendererStateD3D7& s = state();
  IDirect3DDevice7* device = s.device;
  if (!device || s.deviceLost) return false;
  if (s.worldMatrixDirty) {
    KMatrix identity;
    MatrixSetIdentity(identity);
    setMatrix(device, D3DTRANSFORMSTATE_WORLD, identity);
    s.worldMatrixDirty = false;
  }
  if (s.blendingEnabled != blended) {
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, blended ? TRUE : FALSE);
    s.blendingEnabled = blended;
  }
  if (blended && setFactors && picture) {
    DWORD source, destination;
    blendFactors(picture->blendMode(), &source, &destination);
    if (static_cast<int>(source) != s.srcBlendCache || static_cast<int>(destination) != s.destBlendCache) {
      device->SetRenderState(D3DRENDERSTATE_SRCBLEND, source);
      device->SetRenderState(D3DRENDERSTATE_DESTBLEND, destination);
      s.srcBlendCache = static_cast<int>(source);
      s.destBlendCache = static_cast<int>(destination);
    }
  }
  if (s.boundTexture != texture && !bindStage0(texture)) return false;
  // Textured draws modulate the texture by the vertex colour; untextured ones take the colour.
  device->SetTextureStageState(0, D3DTSS_COLOROP, texture ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, texture ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
  if (texture && picture) {
    const int filter = filterOf(*picture);
    if (filter != s.filterCache) {
      device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
      // Direct3D 7 has separate constants for magnifying (D3DTFG) and minifying (D3DTFN), so the
      // cached value is translated here and not passed on.
      device->SetTextureStageState(0, D3DTSS_MINFILTER, filter == D3DTFG_LINEAR ? D3DTFN_LINEAR : D3DTFN_POINT);
      s.filterCache = filter;
    }
    const int address = addressOf(*picture);
    if (address != s.addressModeCache) {
      device->SetTextureStageState(0, D3DTSS_ADDRESS, address);
      device->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
      device->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
      s.addressModeCache = address;
    }
  }
  return true;
}

void KGraphicD3D7::drawVertices(D3DPRIMITIVETYPE type, void* vertices, int count) {
  state().device->DrawPrimitive(type, D3DFVF_LVERTEX, vertices, static_cast<DWORD>(count), 0);
}

// The corners must run around the quad, since the fan draws them as triangles 0 1 2 and 0 2 3;
// crossed corners would fold it. A page without a surface draws nothing.
void KGraphicD3D7::drawQuad(const KQuadCorner corners[4], int page, const float rgba[4], KQuadMode mode) {
  IDirectDrawSurface7* texture = surfaceOf(page);
  if (!texture || !prepareDraw(texture, mode == KQuadMode::Blended)) return;
  const DWORD colour = packColour(rgba);
  LitVertex vertices[4];
  for (int i = 0; i < 4; ++i) vertices[i] = {corners[i].x, corners[i].y, 0, 0, colour, 0, corners[i].u, corners[i].v};
  drawVertices(D3DPT_TRIANGLEFAN, vertices, 4);
}

void KGraphicD3D7::drawMaskedQuad(const KQuadCorner corners[4], KGraphicBase* mask, const float maskUV[8],
                                  const float rgba[4]) {
  // Pictures and batches of one program are all of the window's renderer.
  const KGraphicD3D7* maskPicture = static_cast<KGraphicD3D7*>(mask);
  IDirectDrawSurface7* maskSurface = maskPicture->surface;
  if (!surface || !maskSurface || !prepareDraw(surface, true)) return;
  IDirect3DDevice7* device = state().device;
  // Stage 1 keeps the colour of stage 0 and multiplies its alpha by the mask's, sampled with the
  // mask's own filter and address mode.
  device->SetTexture(1, maskSurface);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  // The mask reads the second pair of texture coordinates, so it can cover the quad at another
  // scale or offset than the picture. A picture alpha of 0.5 under a mask alpha of 0.5 blends with
  // 0.25.
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  const int filter = filterOf(*maskPicture), address = addressOf(*maskPicture);
  device->SetTextureStageState(1, D3DTSS_MAGFILTER, filter);
  device->SetTextureStageState(1, D3DTSS_MINFILTER, filter == D3DTFG_LINEAR ? D3DTFN_LINEAR : D3DTFN_POINT);
  device->SetTextureStageState(1, D3DTSS_ADDRESS, address);
  device->SetTextureStageState(1, D3DTSS_ADDRESSU, address);
  device->SetTextureStageState(1, D3DTSS_ADDRESSV, address);
  struct TwoTextureVertex {
    float x, y, z;
    DWORD color;
    float u0, v0, u1, v1;
  };
  const DWORD colour = packColour(rgba);
  TwoTextureVertex vertices[4];
  for (int i = 0; i < 4; ++i) {
    vertices[i] = {corners[i].x, corners[i].y, 0, colour, corners[i].u, corners[i].v, maskUV[i * 2], maskUV[i * 2 + 1]};
  }
  device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2, vertices, 4, 0);
  // Stage 1 is emptied and switched off again because the other draws do not touch it and would be
  // masked as well. It also drops the device's hold on the mask, which boundTexture, a record of
  // stage 0 only, does not show.
  device->SetTexture(1, nullptr);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// The shapes take their positions as given and no texture.
void KGraphicD3D7::fillRect(float left, float top, float right, float bottom, const float rgba[4]) {
  // Top left, bottom left, bottom right, top right: around the rectangle, as the fan in fillQuad
  // needs.
  const float x[4] = {left, left, right, right};
  const float y[4] = {top, bottom, bottom, top};
  fillQuad(x, y, rgba);
}

void KGraphicD3D7::fillQuad(const float x[4], const float y[4], const float rgba[4]) {
  if (!prepareDraw(nullptr, true)) return;
  const DWORD colour = packColour(rgba);
  LitVertex vertices[4];
  for (int i = 0; i < 4; ++i) vertices[i] = {x[i], y[i], 0, 0, colour, 0, 0, 0};
  drawVertices(D3DPT_TRIANGLEFAN, vertices, 4);
}

void KGraphicD3D7::drawLine(float x1, float y1, float x2, float y2, const float rgba[4]) {
  if (!prepareDraw(nullptr, true)) return;
  const DWORD colour = packColour(rgba);
  LitVertex vertices[2] = {{x1, y1, 0, 0, colour, 0, 0, 0}, {x2, y2, 0, 0, colour, 0, 0, 0}};
  drawVertices(D3DPT_LINELIST, vertices, 2);
}

void KGraphicD3D7::drawPoint(float x, float y, const float rgba[4]) {
  // A point blends with the factors the device holds from the last draw.
  if (!prepareDraw(nullptr, true, false)) return;
  LitVertex vertex = {x, y, 0, 0, packColour(rgba), 0, 0, 0};
  drawVertices(D3DPT_POINTLIST, &vertex, 1);
}

// --- The spliced walk ----------------------------------------------------------------------------

void KGraphicD3D7::renderSplicedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                             float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  // Lost pages are rebuilt before the walk starts. If prepareDraw met one on the way, it would
  // rebuild too but skip that draw, leaving a hole in the picture for this frame. A zoom of 0
  // draws nothing and is not worth the check.
  if (isSpliced() && zoom != 0 && pagesLost()) restoreIfLost();
  KGraphicBase::renderSplicedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy);
}

void KGraphicD3D7::renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                    float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                    float cx, float cy) {
  if (isSpliced() && zoom != 0 && pagesLost()) restoreIfLost();
  KGraphicBase::renderSplicedBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx,
                                                 cy);
}
