// The Direct3D 7 window: creation and destruction, the device set-up in both modes, the frame
// with its loss test and re-creation, the views, the fullscreen switch and the screenshot.
#include "KWindowD3D7.h"

#include "KDirect3D7Factory.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "KDrawBatchD3D7.h"
#include "KGraphicD3D7.h"
#include "KImage.h"
#include "KInput.h"
#include "KLog.h"
#include "KMatrix.h"
#include "KRendererState.h"
#include "KRendererStateD3D7.h"
#include "KSystem.h"

namespace {

/** Waits for cooperative access at most this many times 100 ms before the set-up goes on. */
constexpr int kAccessWaitSteps = 30;
/** After a re-creation failed, the frames try again no sooner than this (each try logs its set-up). */
constexpr uint32_t kRecreationRetryMs = 500;

const char* supported(bool yes) { return yes ? "supported" : "not supported"; }

// Gives back one reference and clears the pointer, so a second release of the same member does
// nothing and later null tests tell the truth.
template <typename T>
void release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

KRendererState::Direct3D7& shared() { return rendererState().direct3D7; }

void setMatrix(IDirect3DDevice7* device, D3DTRANSFORMSTATETYPE which, const KMatrix& matrix) {
  D3DMATRIX m;
  MatrixCopyLayout(m, matrix);
  device->SetTransform(which, &m);
}

/** The lit vertex of D3DFVF_LVERTEX. */
struct LitVertex {
  float x, y, z;
  // DrawPrimitive steps through the array by the size that D3DFVF_LVERTEX implies, 12 + 4 + 8 + 8
  // = 32 bytes. This unused field and the order of the others must therefore stay as they are.
  DWORD reserved;
  DWORD color, specular;
  float u, v;
};

}  // namespace

// Gives null when the memory for the object cannot be had. The device is not made here but in
// createWindowAndDevice.
KWindow* newWindowD3D7(bool useDepthBuffer) { return new (std::nothrow) KWindowD3D7(useDepthBuffer); }

// Sets a 640 x 480 x 16 game size as a starting point, before resetGameArea is called.
// createWindowAndDevice records the real size later.
KWindowD3D7::KWindowD3D7(bool depthBuffer) : KWindowWin32(kDirect3D7), useDepthBuffer(depthBuffer) {
  initTimer();
  width = 640;
  height = 480;
  depth = 16;
  resetGameArea();
}

KWindowD3D7::~KWindowD3D7() {
  // Pictures and batches can outlive the window object, so they give up what its device made
  // before the interfaces go.
  KGraphicD3D7::releaseAll();
  KDrawBatchD3D7::releaseAll();
  softwareCursor = false;
  releaseDevice();
  // The base destroys the accelerators and the window and unregisters the class.
}

// --- Creation ------------------------------------------------------------------------------------

int KWindowD3D7::createWindowAndDevice(short w, short h, short d, bool windowed, const char* title, short displayW,
                                       short displayH) {
  recordGameSize(w, h, d);
  drawIntoBackBuffer();
  fullScreen = !windowed;
  scaledDisplay = false;
  // The flags are copied so that the render-target test in initDevice runs for this creation and
  // is not repeated at each later re-creation.
  shared().pendingRequirementFlags = shared().requirements.flags;
  // The display size counts only when it is smaller than the game in both directions. A 320 x 240
  // display for a 640 x 480 game is taken, while 320 x 480 is ignored and the game keeps its own
  // size.
  if (displayW > 0 && displayH > 0 && displayW < w && displayH < h) {
    scaledDisplay = true;
    viewportWidth = displayW;
    viewportHeight = displayH;
  }
  applyDisplayArea();

  createAccelerators();
  // A depth of -1 leaves the display mode alone. Any other value is passed on with -1 for width
  // and height.
  if (d != -1) setDisplayMode(-1, -1, d);
  const DWORD style = fullScreen ? K_FULLSCREEN_STYLE : K_WINDOWED_STYLE;
  const int clientW = scaledDisplay ? viewportWidth : w, clientH = scaledDisplay ? viewportHeight : h;
  if (!openWindow(getWindowClassName(), title, style, clientW, clientH, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                  false)) {
    return K_WINDOW_NO_DEVICE;
  }
  showWindow(title);
  // Input takes the inverse of the drawing scale: with a 640 wide game shown 320 wide, viewScale
  // is 0.5 and the mouse factor is 2. applyDisplayArea must therefore have run before this line.
  KInput::init(window, scaledDisplay ? 1.0f / viewScale : 1.0f, 0, 0);
  return initDevice();
}

// Derives the drawing scale from the viewport and game sizes, so it has to run again after either
// changes. A scaled display goes by the widths, 320 / 640 = 0.5, and an aspect-corrected one by
// the heights, 720 / 480 = 1.5. Otherwise the scale is off and held at 1.
void KWindowD3D7::applyDisplayArea() {
  if (scaledDisplay) {
    viewportX = viewportY = 0;
    viewScaled = true;
    viewScale = static_cast<float>(viewportWidth) / static_cast<float>(width);
  } else if (aspectCorrectionActive) {
    viewScaled = true;
    viewScale = static_cast<float>(viewportHeight) / static_cast<float>(height);
  } else {
    viewScaled = false;
    viewScale = 1.0f;
  }
}

// Runs the whole set-up in order: surfaces for the current mode, the device on the back buffer,
// then the checks against the requirements. Creation, re-creation after a loss and the fullscreen
// switch all come through here, so nothing in it may assume a first run.
int KWindowD3D7::initDevice() {
  const int setup = fullScreen ? setupFullscreen() : setupWindowed();
  if (setup != K_WINDOW_OK) return setup;
  createDevice();
  if (!device) return K_WINDOW_NO_DEVICE;

  D3DVIEWPORT7 viewport = {static_cast<DWORD>(viewportX), static_cast<DWORD>(viewportY),
                           static_cast<DWORD>(viewportWidth), static_cast<DWORD>(viewportHeight), 0.0f, 1.0f};
  if (FAILED(device->SetViewport(&viewport))) return K_WINDOW_REQUIREMENTS;
  D3DDEVICEDESC7 caps;
  std::memset(&caps, 0, sizeof(caps));
  if (FAILED(device->GetCaps(&caps))) return K_WINDOW_REQUIREMENTS;
  logMessage("D3D7: Device supports %dx%d textures", static_cast<int>(caps.dwMaxTextureWidth),
             static_cast<int>(caps.dwMaxTextureHeight));
  const unsigned required = static_cast<unsigned>(static_cast<int>(shared().requirements.minTextureSize));
  if (caps.dwMaxTextureWidth < required || caps.dwMaxTextureHeight < required) {
    logMessage("D3D7: Minimum texture size requirements (%dx%d) FAILED", static_cast<int>(required),
               static_cast<int>(required));
    return K_WINDOW_REQUIREMENTS;
  }
  // The driver reports the restriction, not the ability, so a cleared bit means that width and
  // height may differ.
  shared().nonSquareTextures = (caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_SQUAREONLY) == 0;
  logMessage("D3D7: Non-square textures are %s", supported(shared().nonSquareTextures));

  if (shared().pendingRequirementFlags & K_REQUIRE_RENDER_TARGET) {
    // The test makes a real 256 x 256 target with alpha and without a depth buffer through the
    // picture class. This works only after createDevice has handed the device to the pictures. The
    // test picture is destroyed at the end of the block.
    std::unique_ptr<KGraphicD3D7> test(new (std::nothrow) KGraphicD3D7());
    if (!test || !test->reserveRenderTarget(256, 256, true, true, false)) {
      logMessage("D3D7: Render targets not supported, FAILED");
      return K_WINDOW_REQUIREMENTS;
    }
    logMessage("D3D7: Render targets are supported");
  }
  // Cleared only once everything has passed, so an attempt that failed earlier leaves the test due
  // for the next one.
  shared().pendingRequirementFlags = 0;
  return K_WINDOW_OK;
}

// Sleeps for at most 30 x 100 ms, about 3 seconds, and handles messages between the steps so that
// the window stays responsive. False means only that the program is quitting; running out of steps
// still gives true.
bool KWindowD3D7::waitForCooperativeAccess(const char* mode) {
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  // The level test goes through the shared state, which receives the new DirectDraw object from
  // setupDevice only much later. Without this line the test would answer DDERR_NOTINITIALIZED at
  // the first set-up.
  state.directDraw = directDraw;
  // The wait ends when access comes, when the program quits, or after a bound: then the set-up
  // goes on and the cooperative level itself tells whether the device can be had.
  for (int step = 0; step < kAccessWaitSteps && state.testCooperativeLevel() != DD_OK; ++step) {
    if (quit) return false;
    Sleep(100);
    // Handling messages can set quit, which is why it is tested at the head of the next step and
    // once more after the loop.
    processEvents();
  }
  if (quit) return false;
  if (state.testCooperativeLevel() != DD_OK) logMessage("D3D7: No cooperative access yet (%s), going on", mode);
  return true;
}

bool KWindowD3D7::checkVideoMemory(const char* mode) {
  KRendererStateD3D7::instance().directDraw = directDraw;
  DWORD total = 0, free = 0;
  const HRESULT result = KRendererStateD3D7::instance().availableVideoMemory(&total, &free);
  if (FAILED(result)) {
    logMessage("D3D7: GetAvailableVidMem FAILED (%s), 0x%08X", mode, static_cast<unsigned>(result));
    // All bits set marks the amount as unknown, and getTotalVideoMemoryKB turns that mark into -1.
    shared().totalVideoMemory = 0xFFFFFFFFu;
    return false;
  }
  // Stored before the comparison, so the amount can be queried even when it falls short of the
  // requirement. The fullscreen set-up also chooses its colour depth from it.
  shared().totalVideoMemory = total;
  logMessage("D3D7: %u bytes of VRAM detected", static_cast<unsigned>(total));
  if (total < shared().requirements.minVideoMemoryBytes) {
    logMessage("D3D7: Minimum VRAM requirements (%u MB) FAILED",
               static_cast<unsigned>(d3d7MegabytesRoundedUp(shared().requirements.minVideoMemoryBytes)));
    return false;
  }
  return true;
}

bool KWindowD3D7::createInterfaces(const char* mode) {
  // Interfaces that survived a loss or a mode switch are used again. Only releaseAllInterfaces and
  // releaseDevice let them go.
  if (directDraw) return true;
  if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&directDraw), IID_IDirectDraw7, nullptr))) {
    directDraw = nullptr;
    logMessage("D3D7: DirectDrawCreateEx FAILED (%s)", mode);
    return false;
  }
  if (FAILED(directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D)))) {
    direct3D = nullptr;
    logMessage("D3D7: QueryInterface for IID_IDirect3D7 FAILED (%s)", mode);
    return false;
  }
  return true;
}

int KWindowD3D7::setupWindowed() {
  logMessage("D3D7: Begin windowed setup");
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  // The old surfaces go before anything new is made. After releaseSurfaces these pointers are
  // already null and the lines do nothing.
  release(backBuffer);
  release(zBuffer);
  release(primarySurface);
  state.directDraw = directDraw;
  if (directDraw && state.testCooperativeLevel() == DDERR_WRONGMODE) {
    // The desktop mode changed under the program: every surface belongs to a DirectDraw object
    // that must go, so every picture is rebuilt at the next restore.
    logMessage("D3D7: Re-create interfaces");
    // The flag has to outlast the release below, because the pictures are rebuilt only after
    // initDevice has finished. releaseAllInterfaces leaves directDraw null, and that is what makes
    // createInterfaces build new objects.
    state.restoreEverything = true;
    releaseAllInterfaces();
    state.interfacesRemade();
  }
  if (!createInterfaces("windowed")) return K_WINDOW_NO_DEVICE;
  if (!waitForCooperativeAccess("windowed")) return K_WINDOW_NO_DEVICE;
  if (FAILED(directDraw->SetCooperativeLevel(window, DDSCL_NORMAL))) {
    logMessage("D3D7: SetCooperativeLevel FAILED (windowed)");
    return K_WINDOW_NO_DEVICE;
  }
  if (!scaledDisplay) {
    // w and h are working copies that nothing reads afterwards. The back buffer below is sized
    // from viewportWidth and viewportHeight.
    int w = width, h = height;
    checkWidescreen(&w, &h, true);
  } else {
    logMessage("D3D7: Adjusting %dx%d display for coordinates of %dx%d", viewportWidth, viewportHeight, width, height);
  }
  // Runs after the widescreen check, since that may have changed the viewport and the aspect
  // correction on which the scale depends.
  applyDisplayArea();
  if (!checkVideoMemory("windowed")) return K_WINDOW_REQUIREMENTS;

  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  // No size is given for a primary surface: it is the visible desktop and takes its dimensions and
  // pixel format from the current mode.
  description.dwFlags = DDSD_CAPS;
  description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
  if (FAILED(directDraw->CreateSurface(&description, &primarySurface, nullptr))) {
    primarySurface = nullptr;
    logMessage("D3D7: Frontbuffer CreateSurface FAILED (windowed)");
    return K_WINDOW_REQUIREMENTS;
  }
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  description.dwWidth = static_cast<DWORD>(viewportWidth);
  description.dwHeight = static_cast<DWORD>(viewportHeight);
  // A windowed program cannot flip, so the back buffer is a plain surface that present copies to
  // the screen. DDSCAPS_3DDEVICE is what allows a Direct3D device to render into it.
  description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  if (FAILED(directDraw->CreateSurface(&description, &backBuffer, nullptr))) {
    backBuffer = nullptr;
    logMessage("D3D7: Backbuffer CreateSurface FAILED (windowed)");
    return K_WINDOW_REQUIREMENTS;
  }
  surfaceWidth = viewportWidth;
  surfaceHeight = viewportHeight;
  // The Z-buffer is attached before createDevice runs, because a device takes up the depth buffer
  // that its target has at creation.
  if (useDepthBuffer && !createZBuffer(viewportWidth, viewportHeight)) return K_WINDOW_REQUIREMENTS;

  IDirectDrawClipper* clipper = nullptr;
  if (FAILED(directDraw->CreateClipper(0, &clipper, nullptr))) {
    logMessage("D3D7: CreateClipper FAILED (windowed)");
    return K_WINDOW_REQUIREMENTS;
  }
  // The clipper limits copies to the primary surface to the visible part of this window, so that
  // other windows lying over it are not painted.
  clipper->SetHWnd(0, window);
  primarySurface->SetClipper(clipper);
  clipper->Release();  // the primary surface keeps its own reference

  // Clearing comes after the clipper is set. A fill of the primary surface without a rectangle
  // would otherwise blacken the whole desktop.
  clearSurface(primarySurface);
  clearSurface(backBuffer);
  logMessage("D3D7: Windowed context initialized successfully");
  return K_WINDOW_OK;
}

int KWindowD3D7::setupFullscreen() {
  logMessage("D3D7: Begin fullscreen setup");
  if (!createInterfaces("fullscreen")) return K_WINDOW_NO_DEVICE;
  release(zBuffer);
  release(backBuffer);
  release(primarySurface);
  if (!waitForCooperativeAccess("fullscreen")) return K_WINDOW_NO_DEVICE;
  // Exclusive access comes first, since the mode change and the flipping surfaces below depend on
  // it. DDSCL_FPUSETUP tells DirectDraw that the program keeps the floating-point unit set up for
  // Direct3D.
  if (FAILED(directDraw->SetCooperativeLevel(window, DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE |
                                                         DDSCL_FPUSETUP))) {
    logMessage("D3D7: SetCooperativeLevel FAILED (fullscreen)");
    return K_WINDOW_NO_DEVICE;
  }
  int modeW = width, modeH = height;
  // The game area is reset before the widescreen check, so a correction left from an earlier
  // set-up is not built upon. The check works on modeW and modeH, which then give the display
  // mode. A scaled display skips both steps and takes its own size as the mode.
  if (!scaledDisplay) {
    resetGameArea();
    checkWidescreen(&modeW, &modeH, false);
  } else {
    logMessage("D3D7: Adjusting %dx%d display for coordinates of %dx%d", viewportWidth, viewportHeight, width, height);
    modeW = viewportWidth;
    modeH = viewportHeight;
  }
  applyDisplayArea();
  if (depth <= 0) depth = 16;
  if (FAILED(directDraw->SetDisplayMode(modeW, modeH, depth, 0, 0))) {
    logMessage("D3D7: SetDisplayMode %dx%dx%d FAILED (fullscreen)", modeW, modeH, static_cast<int>(depth));
    // Only 32 bits has a fallback: the same size is tried again with 16 bits. Any other depth that
    // is refused ends the set-up at once.
    if (depth != 32) return K_WINDOW_NO_MODE;
    depth = 16;
    if (FAILED(directDraw->SetDisplayMode(modeW, modeH, depth, 0, 0))) {
      logMessage("D3D7: SetDisplayMode %dx%dx%d FAILED (fullscreen)", modeW, modeH, static_cast<int>(depth));
      return K_WINDOW_NO_MODE;
    }
  }
  logMessage("D3D7: Set screen mode to %dx%dx%d", modeW, modeH, static_cast<int>(depth));
  if (!checkVideoMemory("fullscreen")) return K_WINDOW_REQUIREMENTS;
  // The video memory may be too small for the depth just set. The mode is then changed again here,
  // before any surface exists, because the primary surface and its back buffer take their format
  // from the mode.
  const int keptDepth = d3d7DepthForVideoMemory(shared().totalVideoMemory, depth);
  if (keptDepth != depth) {
    depth = static_cast<short>(keptDepth);
    if (FAILED(directDraw->SetDisplayMode(modeW, modeH, depth, 0, 0))) {
      logMessage("D3D7: SetDisplayMode %dx%dx%d FAILED (fullscreen)", modeW, modeH, static_cast<int>(depth));
      return K_WINDOW_NO_MODE;
    }
  }

  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  // One back buffer gives a chain of two surfaces, which present swaps with Flip. DDSCAPS_COMPLEX
  // makes DirectDraw create the back buffer together with the primary surface.
  description.dwBackBufferCount = 1;
  description.ddsCaps.dwCaps =
      DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  if (FAILED(directDraw->CreateSurface(&description, &primarySurface, nullptr))) {
    primarySurface = nullptr;
    logMessage("D3D7: CreateSurface FAILED (fullscreen)");
    return K_WINDOW_REQUIREMENTS;
  }
  DDSCAPS2 backCaps;
  std::memset(&backCaps, 0, sizeof(backCaps));
  backCaps.dwCaps = DDSCAPS_BACKBUFFER;
  // The attached back buffer comes with a reference of its own, released with the surfaces.
  if (FAILED(primarySurface->GetAttachedSurface(&backCaps, &backBuffer))) {
    backBuffer = nullptr;
    logMessage("D3D7: GetAttachedSurface FAILED (fullscreen)");
    return K_WINDOW_REQUIREMENTS;
  }
  surfaceWidth = modeW;
  surfaceHeight = modeH;
  if (useDepthBuffer && !createZBuffer(modeW, modeH)) return K_WINDOW_REQUIREMENTS;
  // Flipping surfaces cover the whole exclusive screen, so no window clipping applies to them.
  primarySurface->SetClipper(nullptr);
  backBuffer->SetClipper(nullptr);
  clearSurface(primarySurface);
  clearSurface(backBuffer);
  // A widescreen mode can be larger than the game. With a 640 x 480 game in an 854 x 480 mode the
  // window is stretched to 854 x 480, so that it covers the side areas too.
  if (modeW > width || modeH > height) SetWindowPos(window, nullptr, 0, 0, modeW, modeH, SWP_NOZORDER | SWP_NOREDRAW);
  if (aspectCorrectionActive) clipCursorAndMapMouse();
  logMessage("D3D7: Fullscreen context initialized successfully");
  return K_WINDOW_OK;
}

// Called by Direct3D once for each texture format. It only ever switches flags on, and it asks for
// the next format every time, because one format tells nothing about the others.
HRESULT WINAPI KWindowD3D7::enumTextureFormat(DDPIXELFORMAT* format, void*) {
  KD3D7FormatSupport& formats = shared().formats;
  if (!format || !(format->dwFlags & DDPF_RGB)) return D3DENUMRET_OK;
  const bool alphaPixels = (format->dwFlags & DDPF_ALPHAPIXELS) != 0;
  if (format->dwRGBBitCount == 32) {
    formats.argb8888 = true;
  } else if (format->dwRGBBitCount == 16 && alphaPixels) {
    // The alpha mask tells the two layouts apart: 0x8000 is a single top bit, 0xF000 is four bits.
    if (format->dwRGBAlphaBitMask == 0x8000) formats.argb1555 = true;
    if (format->dwRGBAlphaBitMask == 0xF000) formats.argb4444 = true;
  } else if (format->dwRGBBitCount == 16) {
    // Without alpha the red mask decides. 0x7C00 is five bits below an unused top bit, while
    // 0xF800 begins at the top and leaves six bits for green.
    if (format->dwRBitMask == 0x7C00) formats.rgb555 = true;
    if (format->dwRBitMask == 0xF800) formats.rgb565 = true;
  }
  return D3DENUMRET_OK;
}

// Replaces the device on the current back buffer and hands it to the pictures and the batches.
// directDraw, direct3D and backBuffer must already exist.
bool KWindowD3D7::createDevice() {
  if (device) {
    // A scene still open on the old device is closed before that device is released.
    if (inScene) device->EndScene();
    inScene = false;
    release(device);
  }
  DDDEVICEIDENTIFIER2 identifier;
  std::memset(&identifier, 0, sizeof(identifier));
  directDraw->GetDeviceIdentifier(&identifier, 0);
  logMessage("D3D7: Adapter is %s (%04X:%04X:%08X)", identifier.szDescription, static_cast<unsigned>(identifier.dwVendorId),
             static_cast<unsigned>(identifier.dwDeviceId), static_cast<unsigned>(identifier.dwSubSysId));
  logMessage("D3D7: Driver is %s", identifier.szDriver);

  struct DeviceType {
    const GUID* id;
    const char* text;
  };
  static const DeviceType kTypes[3] = {{&IID_IDirect3DTnLHalDevice, "D3D7: Created TnL device"},
                                       {&IID_IDirect3DHALDevice, "D3D7: Created HAL device"},
                                       {&IID_IDirect3DRGBDevice, "D3D7: Created RGB device"}};
  // The types are tried from the most capable to the slowest: hardware transform and lighting,
  // hardware rasterising, then software. The first that can be made on this back buffer is kept.
  for (const DeviceType& type : kTypes) {
    if (SUCCEEDED(direct3D->CreateDevice(*type.id, backBuffer, &device))) {
      logMessage("%s", type.text);
      break;
    }
    device = nullptr;
  }
  if (!device) {
    logMessage("D3D7: CreateDevice FAILED");
    return false;
  }
  // A new scene begins on the new device; the first flip ends it.
  inScene = SUCCEEDED(device->BeginScene());

  // The callback only sets flags, so the formats of the previous device must be wiped before the
  // new one is asked.
  shared().formats = KD3D7FormatSupport{};
  device->EnumTextureFormats(enumTextureFormat, nullptr);
  const KD3D7FormatSupport& formats = shared().formats;
  logMessage("D3D7: ARGB8888 textures are %s", supported(formats.argb8888));
  logMessage("D3D7: ARGB1555 textures are %s", supported(formats.argb1555));
  logMessage("D3D7: ARGB4444 textures are %s", supported(formats.argb4444));
  logMessage("D3D7: RGB555 textures are %s", supported(formats.rgb555));
  logMessage("D3D7: RGB565 textures are %s", supported(formats.rgb565));

  D3DVIEWPORT7 viewport = {static_cast<DWORD>(viewportX), static_cast<DWORD>(viewportY),
                           static_cast<DWORD>(viewportWidth), static_cast<DWORD>(viewportHeight), 0.0f, 1.0f};
  if (FAILED(device->SetViewport(&viewport))) return false;

  // The pictures receive the interfaces before the batches do. Only the batches are restored here;
  // the pictures wait for the caller's restoreAll, which can leave out one that is just being
  // loaded.
  KGraphicD3D7::setupDevice(directDraw, direct3D, device, backBuffer, viewportWidth, viewportHeight, viewScaled,
                            viewScale, static_cast<float>(viewportX), static_cast<float>(viewportY), this);
  KDrawBatchD3D7::setupDevice(direct3D, device);
  KDrawBatchD3D7::restoreAll();
  return true;
}

// Takes the first format whose flags are exactly DDPF_ZBUFFER and ends the enumeration there. A
// format that also carries stencil bits has a further flag set and is passed over.
HRESULT WINAPI KWindowD3D7::enumZBufferFormat(DDPIXELFORMAT* format, void* context) {
  if (!format || !context) return D3DENUMRET_CANCEL;
  if (format->dwFlags == DDPF_ZBUFFER) {
    *static_cast<DDPIXELFORMAT*>(context) = *format;
    return D3DENUMRET_CANCEL;
  }
  return D3DENUMRET_OK;
}

bool KWindowD3D7::createZBuffer(int w, int h) {
  DDPIXELFORMAT format;
  std::memset(&format, 0, sizeof(format));
  format.dwSize = sizeof(format);
  format.dwFlags = DDPF_ZBUFFER;
  struct DeviceType {
    const GUID* id;
    bool systemMemory;
  };
  // The device does not exist yet, so each device type is asked for its depth formats in turn. The
  // type that answers also decides whether the buffer lies in video or system memory.
  static const DeviceType kTypes[4] = {{&IID_IDirect3DTnLHalDevice, false},
                                       {&IID_IDirect3DHALDevice, false},
                                       {&IID_IDirect3DMMXDevice, true},
                                       {&IID_IDirect3DRGBDevice, true}};
  for (const DeviceType& type : kTypes) {
    DDPIXELFORMAT found = format;
    // Zero marks that nothing was found, since the callback overwrites the whole structure when it
    // accepts a format.
    found.dwZBufferBitDepth = 0;
    direct3D->EnumZBufferFormats(*type.id, enumZBufferFormat, &found);
    if (found.dwZBufferBitDepth != 0) {
      format = found;
      shared().zBufferInSystemMemory = type.systemMemory;
      break;
    }
  }
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  description.dwWidth = static_cast<DWORD>(w);
  description.dwHeight = static_cast<DWORD>(h);
  description.ddpfPixelFormat = format;
  description.ddsCaps.dwCaps =
      DDSCAPS_ZBUFFER | (shared().zBufferInSystemMemory ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY);
  HRESULT result = directDraw->CreateSurface(&description, &zBuffer, nullptr);
  if (FAILED(result)) {
    zBuffer = nullptr;
    logMessage("D3D7: CreateSurface FAILED for Z-buffer, error 0x%X", static_cast<unsigned>(result));
    return false;
  }
  // The back buffer keeps its own reference to the attached surface. When attaching fails, zBuffer
  // stays set and is released with the other surfaces.
  result = backBuffer->AddAttachedSurface(zBuffer);
  if (result != DD_OK) {
    logMessage("D3D7: AddAttachedSurface FAILED for Z-buffer, error 0x%X", static_cast<unsigned>(result));
    return false;
  }
  logMessage("D3D7: Enabled %d bits Z-buffer", static_cast<int>(format.dwZBufferBitDepth));
  return true;
}

// Fills the whole surface with black through the blitter and waits while it is busy. Null is
// accepted, so callers need not check whether the set-up succeeded.
void KWindowD3D7::clearSurface(IDirectDrawSurface7* surface) {
  if (!surface) return;
  DDBLTFX effects;
  std::memset(&effects, 0, sizeof(effects));
  effects.dwSize = sizeof(effects);
  effects.dwFillColor = 0;
  surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects);
}

// Drops the device and its screen surfaces but keeps directDraw and direct3D, from which the next
// set-up builds. The pictures keep their own surfaces here.
void KWindowD3D7::releaseSurfaces() {
  if (device && inScene) device->EndScene();
  inScene = false;
  release(device);
  release(zBuffer);
  // Windowed, the back buffer is the window's own; fullscreen, it holds the reference that
  // GetAttachedSurface gave. Either way it goes before the primary surface.
  release(backBuffer);
  release(primarySurface);
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  // The shared copies are cleared along with the members, because a picture or batch would
  // otherwise go on using released objects.
  state.device = nullptr;
  state.backBuffer = nullptr;
}

void KWindowD3D7::releaseAllInterfaces() {
  // The pictures' surfaces and the batches' vertex buffers were made by these interfaces: they
  // go first, so that nothing is used or released after its DirectDraw object.
  KGraphicD3D7::releaseAll();
  KDrawBatchD3D7::releaseAll();
  releaseSurfaces();
  release(direct3D);
  release(directDraw);
  KRendererStateD3D7::instance().forgetDevice();
}

void KWindowD3D7::releaseDevice() {
  KGraphicD3D7::releaseAll();
  KDrawBatchD3D7::releaseAll();
  inScene = false;  // no EndScene: the device goes as it is
  release(device);
  release(direct3D);
  release(zBuffer);
  release(backBuffer);
  release(primarySurface);
  // Remembered before the release, so that a second call, when nothing is left to release, does
  // not log again.
  const bool hadDirectDraw = directDraw != nullptr;
  release(directDraw);
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  state.forgetDevice();
  // The shared pointer is cleared only if it still names this window. Another window may have
  // registered itself since.
  if (state.window == this) state.window = nullptr;
  if (hadDirectDraw) logMessage("D3D7: Context released");
}

// --- Loss and re-creation --------------------------------------------------------------------------

bool KWindowD3D7::deviceIsLost() {
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  // Both tests are needed: after a switch back to the program, access can be granted again while
  // the primary surface is still lost.
  if (state.primaryLost(primarySurface) == DDERR_SURFACELOST) return true;
  return state.testCooperativeLevel() != DD_OK;
}

// Releases and rebuilds the device, then the pictures except the excluded one, which is in the
// middle of its own load. The recreating flag stops a nested call, which can arise because the
// set-up handles messages and the rebuilt pictures may ask for access.
void KWindowD3D7::recreateDevice(KGraphicD3D7* exclude) {
  if (recreating) return;
  recreating = true;
  logMessage("D3D7: Re-create device");
  releaseSurfaces();
  const bool made = initDevice() == K_WINDOW_OK && device;
  // Pictures are rebuilt only on a device that was made whole; otherwise each keeps what it is
  // made from, and the next re-creation (a flip, or a picture that needs the device) tries again.
  recreationPending = !made;
  // flipBackBuffer measures its pause before the next attempt from this moment.
  if (!made) lastRecreationFailure = getMilliseconds();
  if (made) KGraphicD3D7::restoreAll(exclude);
  recreating = false;
}

bool KWindowD3D7::regainAccess(KGraphicD3D7* loading) {
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  // A picture rebuilt by the re-creation under way waits for nothing: it fails and is rebuilt
  // by the next one, rather than starting a re-creation inside this one.
  if (recreating) return false;
  // The usual case: a device exists, no loss was reported and access is granted, so a load goes on
  // without delay.
  if (device && !state.deviceLost && state.testCooperativeLevel() == DD_OK) return true;
  logMessage("D3D7: Waiting for access");
  processEvents();
  const HRESULT level = state.testCooperativeLevel();
  // A wrong mode is let through although it is an error, because waiting does not cure it; the
  // windowed set-up answers it by making new interfaces. Any other refusal means the screen is
  // still taken, and the load fails for now.
  if (level != DD_OK && level != DDERR_WRONGMODE) return false;
  if (inScene && device) device->EndScene();
  inScene = false;
  recreateDevice(loading);
  // A device pointer alone is not enough. The loss flag must be down as well before the caller may
  // upload.
  return device != nullptr && !state.deviceLost;
}

// --- The frame -----------------------------------------------------------------------------------

void KWindowD3D7::flipBackBuffer(bool waitWhileInactiveToo, bool resetView) {
  // All conditions must hold before another try, which keeps a failing set-up from running and
  // logging on every frame. After a failure at 10000 ms, a frame at 10499 ms passes by and one at
  // 10500 ms tries again.
  if (!device && recreationPending && GetFocus() == window && !quit &&
      getMilliseconds() - lastRecreationFailure >= kRecreationRetryMs &&
      KRendererStateD3D7::instance().testCooperativeLevel() == DD_OK) {
    // The device was lost and could not be made again: this frame tries once more.
    recreateDevice(nullptr);
  }
  if (!device) {
    // Without a device there is nothing to present; the messages are still handled, so that
    // the window can be closed.
    processEvents();
    return;
  }
  // The cursor is drawn last, over the finished frame, and while the scene is still open. The
  // default view is set first so that the game's camera does not move it.
  if (softwareCursor) {
    setDefaultView();
    KInput::drawSoftwareCursor();
  }
  // Targets and batches start afresh on every frame, even if the game left a render target active.
  KGraphicD3D7::resetRenderTargets();
  KDrawBatchD3D7::rewindAll();
  if (inScene) device->EndScene();
  inScene = false;
  const uint32_t flipStart = getMilliseconds();

  if (deviceIsLost() && GetFocus() == window && !quit) {
    // The posted pair makes the window's message handler go through a deactivation and an
    // activation. Posted messages wait in the queue, so they are handled by a later processEvents
    // and not at this point.
    PostMessageA(window, WM_ACTIVATE, WA_INACTIVE, 0);
    PostMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
    SetForegroundWindow(window);
    SetFocus(window);
    recreateDevice(nullptr);
    // createDevice opened a scene on the new device. It is closed here because drawFade begins one
    // of its own and presenting takes place outside a scene.
    if (inScene && device) device->EndScene();
    inScene = false;
  }
  // Tested again, since the re-creation above may have left no device.
  if (device) {
    if (fadeLevel < 1.0f) drawFade();
    present();
    if (resetView) setDefaultView();
  }
  processEvents();
  // The scene for the next frame is opened here, so the game can draw as soon as this method
  // returns. It follows the message handling, which may itself change the device.
  beginScene();
  endFlipUnderCap(flipStart);
  if (takeFocusLost()) return;
  if (waitWhileInactiveToo) waitWhileInactive();
}

void KWindowD3D7::present() {
  if (!primarySurface || !backBuffer) return;
  if (fullScreen) {
    primarySurface->Flip(nullptr, DDFLIP_WAIT);
    return;
  }
  // The primary surface is addressed in screen coordinates. With the client corner at (100, 50)
  // and a 640 x 480 viewport, the destination runs from (100, 50) to (740, 530). Source and
  // destination have the same size, so nothing is stretched.
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  RECT source = {0, 0, viewportWidth, viewportHeight};
  RECT destination = {origin.x, origin.y, origin.x + viewportWidth, origin.y + viewportHeight};
  // The copy starts at the vertical blank to reduce tearing. Fullscreen, Flip does this timing
  // itself.
  directDraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
  primarySurface->Blt(&destination, backBuffer, &source, DDBLT_WAIT, nullptr);
}

void KWindowD3D7::beginScene() {
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  if (!device) return;
  const HRESULT result = device->BeginScene();
  inScene = SUCCEEDED(result);
  // Even a success code other than D3D_OK counts as a loss, and so does missing access after a
  // scene that began well. The flag sends the next regainAccess past its quick return.
  if (FAILED(result) || result != D3D_OK || state.testCooperativeLevel() != DD_OK) {
    state.deviceLost = true;
  } else {
    // A scene that begins on a device with access means the device is back.
    state.deviceLost = false;
  }
}

void KWindowD3D7::drawFade() {
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  setDefaultView();
  const DWORD colour = d3d7FadeColour(fadeLevel);
  const float w = width, h = height;
  // Two triangles cover the game area. The y axis points up with the origin at the top left, so
  // the lower edge lies at -h.
  LitVertex vertices[6] = {{0, 0, 0, 0, colour, 0, 0, 0},  {w, 0, 0, 0, colour, 0, 0, 0},
                           {w, -h, 0, 0, colour, 0, 0, 0}, {w, -h, 0, 0, colour, 0, 0, 0},
                           {0, -h, 0, 0, colour, 0, 0, 0}, {0, 0, 0, 0, colour, 0, 0, 0}};
  // The overlay draws untextured in the world's own place, blended with the factors the last
  // draw left (after an additive draw it adds its black, changing nothing); the caches then
  // tell the pictures what the device holds.
  KMatrix identity;
  MatrixSetIdentity(identity);
  setMatrix(device, D3DTRANSFORMSTATE_WORLD, identity);
  state.worldMatrixDirty = false;
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
  state.blendingEnabled = true;
  device->SetTexture(0, nullptr);
  state.boundTexture = nullptr;
  // The flip has already closed the frame's scene, so the overlay needs a short scene of its own.
  device->BeginScene();
  device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, vertices, 6, D3DDP_WAIT);
  device->EndScene();
}

// --- Views ---------------------------------------------------------------------------------------

void KWindowD3D7::setViewAndProjection(float viewW, float viewH, const float viewMatrix[16]) {
  KMatrix projection;
  // Depth runs from -100 to 100, so flat drawing at z = 0 lies well inside the range.
  MatrixSetOrtho(projection, viewW, viewH, -100.0f, 100.0f);
  setMatrix(device, D3DTRANSFORMSTATE_PROJECTION, projection);
  KMatrix view;
  // Copies 16 floats as they lie in memory, so the callers pass the address of a matrix's first
  // element and the array must have KMatrix's layout.
  std::memcpy(&view, viewMatrix, sizeof(view));
  setMatrix(device, D3DTRANSFORMSTATE_VIEW, view);
}

namespace {

KMatrix viewMatrix(float ax, float ay, float angle, float zoom, float tx, float ty, float bx, float by) {
  KMatrix m;
  d3d7ViewMatrix(m, ax, ay, angle, zoom, tx, ty, bx, by);
  return m;
}

}  // namespace

// Passes the view to the pictures. Inside a render target only the scaling is switched off; the
// scale and offsets keep their old values until the back buffer is in use again.
void KWindowD3D7::publishView() {
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  if (renderTargetActive) {
    state.viewScaled = false;
    return;
  }
  state.viewScaled = viewScaled;
  state.viewScale = viewScale;
  state.viewOffsetX = static_cast<float>(viewportX);
  state.viewOffsetY = static_cast<float>(viewportY);
}

void KWindowD3D7::setWorldView(float tx, float ty, float angle, float zoom, bool clearScreen) {
  if (!device) return;
  D3DVIEWPORT7 viewport;
  if (renderTargetActive) {
    // A render target is used whole from its own corner. The back buffer is confined to the
    // display area, which may leave bars around it.
    viewport = {0, 0, static_cast<DWORD>(viewWidth), static_cast<DWORD>(viewHeight), 0.0f, 1.0f};
  } else {
    // Makes sure drawing goes to the back buffer, whatever target the device held before. This
    // comes before SetViewport, because changing the target can also change the viewport.
    device->SetRenderTarget(backBuffer, 0);
    viewport = {static_cast<DWORD>(viewportX), static_cast<DWORD>(viewportY), static_cast<DWORD>(viewportWidth),
                static_cast<DWORD>(viewportHeight), 0.0f, 1.0f};
  }
  device->SetViewport(&viewport);
  // The vertices carry finished colours, so lighting stays off. Depth testing is off so that later
  // draws cover earlier ones, and culling is off because mirrored quads turn their winding round.
  device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRENDERSTATE_COLORVERTEX, TRUE);
  if (clearScreen) {
    // The rectangle takes edges and not sizes: x = 80 with a width of 640 gives 80 to 720. The
    // bars outside the display area are not cleared.
    D3DRECT area = {static_cast<LONG>(viewport.dwX), static_cast<LONG>(viewport.dwY),
                    static_cast<LONG>(viewport.dwX + viewport.dwWidth), static_cast<LONG>(viewport.dwY + viewport.dwHeight)};
    device->Clear(1, &area, D3DCLEAR_TARGET, clearColor, 1.0f, 0);
    if (useDepthBuffer) {
      // The transforms are identity only while the depth buffer is cleared. View and projection
      // are set again below, and the world matrix is reported as clean because the device now
      // holds identity.
      KMatrix identity;
      MatrixSetIdentity(identity);
      setMatrix(device, D3DTRANSFORMSTATE_VIEW, identity);
      setMatrix(device, D3DTRANSFORMSTATE_PROJECTION, identity);
      setMatrix(device, D3DTRANSFORMSTATE_WORLD, identity);
      KRendererStateD3D7::instance().worldMatrixDirty = false;
      device->Clear(1, &area, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    }
  }
  const float vw = viewWidth, vh = viewHeight;
  // The first pair uses integer halves, so a width of 641 gives -320. The last pair corrects for a
  // view of another size: a 640 x 480 game with an 800 x 600 view gives 320 - 400 = -80 and 300 -
  // 240 = 60.
  const KMatrix view = viewMatrix(static_cast<float>(-(width / 2)), static_cast<float>(height / 2), angle, zoom, tx, ty,
                                  width / 2.0f - vw / 2.0f, vh / 2.0f - height / 2.0f);
  setViewAndProjection(vw, vh, &view._11);
  publishView();
}

// Sets a view of the given size without touching the device's viewport or clearing anything. It
// takes its own size instead of viewWidth and viewHeight, and its result lasts until the next view
// is set.
void KWindowD3D7::setWorldViewForSize(float vw, float vh, float tx, float ty, float angle, float zoom) {
  if (!device) return;
  const KMatrix view = viewMatrix(-vw / 2.0f, vh / 2.0f, angle, zoom, tx, ty, 0, 0);
  setViewAndProjection(vw, vh, &view._11);
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  // Only the whole-number widths are compared. For a 640 wide viewport, 640.5 counts as equal and
  // turns scaling off, while a view 320 wide gets a scale of 2.
  if (static_cast<int>(vw) == viewportWidth) {
    state.viewScaled = false;
    state.viewScale = 1.0f;
  } else {
    state.viewScaled = true;
    state.viewScale = static_cast<float>(viewportWidth) / vw;
  }
}

void KWindowD3D7::setViewport(float x, float y, float w, float h) {
  if (!device) return;
  // The values go through int, which cuts off the fraction. The offsets stored below keep it.
  D3DVIEWPORT7 viewport = {static_cast<DWORD>(static_cast<int>(x)), static_cast<DWORD>(static_cast<int>(y)),
                           static_cast<DWORD>(static_cast<int>(w)), static_cast<DWORD>(static_cast<int>(h)), 0.0f, 1.0f};
  device->SetViewport(&viewport);
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  state.viewOffsetX = x;
  state.viewOffsetY = y;
  // An offset needs viewScaled on even at a scale of 1. The flag is not switched off for (0, 0);
  // the next publishView puts it back to the window's own value.
  if (static_cast<int>(x) != 0 || static_cast<int>(y) != 0) state.viewScaled = true;
}

void KWindowD3D7::setClearColor(float red, float green, float blue, float alpha) {
  // Packs alpha, red, green and blue from the top byte down: red 1, green 0.5, blue 0 and alpha 1
  // give 0xFFFF7F00, as 127.5 is cut to 127. The parts must lie within 0 to 1, because nothing is
  // clamped and a larger one would run into its neighbour's bits.
  clearColor = static_cast<uint32_t>(static_cast<int>(alpha * 255)) << 24 |
               static_cast<uint32_t>(static_cast<int>(red * 255)) << 16 |
               static_cast<uint32_t>(static_cast<int>(green * 255)) << 8 | static_cast<uint32_t>(static_cast<int>(blue * 255));
}

void KWindowD3D7::beginDepthMode(bool clearDepth, bool writeDepth) {
  if (!device) return;
  // Chooses the viewport as setWorldView does, so drawing with depth covers the same area as the
  // flat drawing around it.
  D3DVIEWPORT7 viewport = renderTargetActive
                              ? D3DVIEWPORT7{0, 0, static_cast<DWORD>(viewWidth), static_cast<DWORD>(viewHeight), 0.0f, 1.0f}
                              : D3DVIEWPORT7{static_cast<DWORD>(viewportX), static_cast<DWORD>(viewportY),
                                             static_cast<DWORD>(viewportWidth), static_cast<DWORD>(viewportHeight), 0.0f,
                                             1.0f};
  device->SetViewport(&viewport);
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, writeDepth ? TRUE : FALSE);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  // Clears to 1.0, the farthest depth, so the first pixel drawn at any place passes the test. The
  // colours stay as they are.
  if (clearDepth) device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

// Returns to drawing by order alone. The viewport that beginDepthMode set is kept.
void KWindowD3D7::endDepthMode() {
  if (!device) return;
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
}

// --- Fullscreen and windowed ---------------------------------------------------------------------

void KWindowD3D7::setFullScreen(bool wanted) {
  if (wanted == fullScreen) return;
  // The flipping chain and the windowed surfaces are of different kinds, so the old ones go before
  // the mode changes. The DirectDraw object stays and serves both modes.
  releaseSurfaces();
  fullScreen = wanted;
  // The area is reset before the scale is derived from it, so no correction from the previous mode
  // survives. A scaled display keeps its fixed size.
  if (!scaledDisplay) resetGameArea();
  applyDisplayArea();
  if (!wanted) {
    if (!window || !directDraw) return;
    logMessage("D3D7: Switch to windowed mode");
    // The desktop mode is restored while the exclusive level is still held, so this comes before
    // the change to DDSCL_NORMAL.
    directDraw->RestoreDisplayMode();
    directDraw->SetCooperativeLevel(window, DDSCL_NORMAL);
    SetWindowLongPtrA(window, GWL_STYLE, K_WINDOWED_STYLE);
    moveCentred(K_WINDOWED_STYLE, scaledDisplay ? viewportWidth : width, scaledDisplay ? viewportHeight : height);
    UpdateWindow(window);
    ClipCursor(nullptr);
    // A scaled display keeps the mouse mapping given at creation, since its factor is the same in
    // both modes.
    if (!scaledDisplay) KInput::init(window, 1.0f, 0, 0);
    initDevice();
    // The switch calls initDevice directly and not recreateDevice, so it has to rebuild the
    // pictures itself.
    KGraphicD3D7::restoreAll(nullptr);
    return;
  }
  if (!window) return;
  logMessage("D3D7: Switch to fullscreen mode");
  SetWindowLongPtrA(window, GWL_STYLE, K_FULLSCREEN_STYLE);
  MoveWindow(window, 0, 0, scaledDisplay ? viewportWidth : width, scaledDisplay ? viewportHeight : height, FALSE);
  if (!scaledDisplay) KInput::init(window, 1.0f, 0, 0);
  initDevice();  // the fullscreen set-up maps the mouse when it corrects the aspect
  clearSurface(primarySurface);
  clearSurface(backBuffer);
  KGraphicD3D7::restoreAll(nullptr);
  UpdateWindow(window);
}

// --- Screenshot and queries ----------------------------------------------------------------------

bool KWindowD3D7::readDisplayArea(uint8_t* pixels) {
  KRendererStateD3D7& state = KRendererStateD3D7::instance();
  if (!backBuffer) return false;
  DDSURFACEDESC2 description;
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  // Locking needs a closed scene, which saveBackBuffer sees to. The buffer passed in must hold
  // viewportWidth x viewportHeight x 4 bytes.
  if (FAILED(state.lockBackBuffer(&description)) || !description.lpSurface) return false;
  const int bits = static_cast<int>(description.ddpfPixelFormat.dwRGBBitCount);
  // At 16 bits the green mask tells a layout with six green bits from one with five.
  const uint32_t greenMask = description.ddpfPixelFormat.dwGBitMask;
  // For any other depth the loop is skipped, but the surface is still unlocked before false is
  // returned.
  bool ok = bits == 32 || bits == 16;
  const int w = viewportWidth, h = viewportHeight;
  for (int y = 0; ok && y < h; ++y) {
    // Rows are stepped by the surface's pitch, which may be larger than the visible width. The
    // display area's offset is added in bytes: viewportX = 80 at 16 bits skips 160 bytes.
    const uint8_t* row = static_cast<const uint8_t*>(description.lpSurface) +
                         size_t(viewportY + y) * description.lPitch + size_t(viewportX) * (bits / 8);
    for (int x = 0; x < w; ++x) {
      uint32_t value = 0;
      if (bits == 32) {
        std::memcpy(&value, row + x * 4, 4);
      } else {
        uint16_t half;
        std::memcpy(&half, row + x * 2, 2);
        value = half;
      }
      int r = 0, g = 0, b = 0;
      d3d7ReadScreenPixel(value, bits, greenMask, &r, &g, &b);
      uint8_t* out = pixels + (size_t(y) * w + x) * 4;
      out[0] = static_cast<uint8_t>(r);
      out[1] = static_cast<uint8_t>(g);
      out[2] = static_cast<uint8_t>(b);
      out[3] = 255;
    }
  }
  backBuffer->Unlock(nullptr);
  return ok;
}

bool KWindowD3D7::saveBackBuffer(const char* fileName, int format, int w, int h) {
  static const int kTypes[4] = {K_IMAGE_BMP, K_IMAGE_JPG, K_IMAGE_TGA, K_IMAGE_PNG};
  if (!fileName || format < 0 || format > 3 || !backBuffer) return false;
  const int areaW = viewportWidth, areaH = viewportHeight;
  // A width or height of zero or less asks for the display area at its full size.
  if (w <= 0 || h <= 0) {
    w = areaW;
    h = areaH;
  }
  // Both copies are allocated before anything is read: a reduced copy of any size asked for
  // fails here, as a whole one would.
  std::vector<uint8_t> area, out;
  try {
    area.resize(size_t(areaW) * size_t(areaH) * 4);
    out.resize(size_t(w) * size_t(h) * 4);
  } catch (...) {
    return false;
  }
  const bool wasInScene = inScene;
  // The back buffer is locked outside a scene. The scene is opened again before the result is
  // looked at, so a failed read does not leave the frame without one.
  if (inScene) device->EndScene();
  inScene = false;
  const bool read = readDisplayArea(area.data());
  if (wasInScene) inScene = SUCCEEDED(device->BeginScene());
  if (!read) return false;
  // A reduced copy is sampled from the read pixels, so the frame being drawn stays as it is.
  for (int y = 0; y < h; ++y) {
    // Takes the nearest earlier row: with 480 rows reduced to 240, row 239 reads row 478. The
    // product is formed in 64 bits so that large sizes cannot overflow, and y < h keeps the result
    // inside the area.
    const int sy = static_cast<int>(int64_t(y) * areaH / h);
    for (int x = 0; x < w; ++x) {
      const int sx = static_cast<int>(int64_t(x) * areaW / w);
      const uint8_t* s = &area[(size_t(sy) * areaW + sx) * 4];
      uint8_t* d = &out[(size_t(y) * w + x) * 4];
      // Red and blue change places here: the pixels were read as red, green, blue, and the image
      // is given blue first.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = 255;
    }
  }
  KImage image;
  // The pitch is w * 4 because the rows are packed without gaps. Nothing is saved when the image
  // cannot be made.
  return image.createFromArray(out.data(), w, h, 32, w * 4, true) && image.save(fileName, kTypes[format]);
}

int KWindowD3D7::getTotalVideoMemoryKB() {
  const uint32_t total = shared().totalVideoMemory;
  if (total == 0xFFFFFFFFu) return -1;
  // Rounds up to whole kilobytes, so 1025 bytes count as 2. The sum is formed in 64 bits, where
  // adding 1023 cannot wrap.
  return static_cast<int>((uint64_t(total) + 1023) / 1024);
}

// Asks DirectDraw afresh at every call, unlike the total, which is remembered from the set-up.
// Zero also stands for a missing interface or a failed query.
int KWindowD3D7::getFreeTextureMemoryKB() {
  if (!directDraw) return 0;
  DDSCAPS2 caps;
  std::memset(&caps, 0, sizeof(caps));
  caps.dwCaps = DDSCAPS_VIDEOMEMORY;
  DWORD total = 0, free = 0;
  if (FAILED(directDraw->GetAvailableVidMem(&caps, &total, &free))) return 0;
  return static_cast<int>((uint64_t(free) + 1023) / 1024);
}

void KWindowD3D7::getRendererName(char* buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return;
  if (!directDraw) {
    // Without DirectDraw the caller still gets a terminated, empty text.
    buffer[0] = '\0';
    return;
  }
  DDDEVICEIDENTIFIER2 identifier;
  std::memset(&identifier, 0, sizeof(identifier));
  directDraw->GetDeviceIdentifier(&identifier, 0);
  copyRendererName(identifier.szDescription, buffer, bufferSize);
}

bool KWindowD3D7::getMaxTextureSize(int* w, int* h) {
  if (!device) return false;
  D3DDEVICEDESC7 caps;
  std::memset(&caps, 0, sizeof(caps));
  if (FAILED(device->GetCaps(&caps))) return false;
  // Either pointer may be null when only one size is wanted. On failure neither is written.
  if (w) *w = static_cast<int>(caps.dwMaxTextureWidth);
  if (h) *h = static_cast<int>(caps.dwMaxTextureHeight);
  return true;
}

// Only stores the values. The size and memory limits are checked at each device set-up, while the
// flags take effect when createWindowAndDevice copies them, so this should be called before the
// window is made.
void KWindowD3D7::setRequirements(int minTextureSize, int minVideoMemoryBytes, int flags) {
  shared().requirements.minTextureSize = static_cast<float>(minTextureSize);
  shared().requirements.minVideoMemoryBytes = static_cast<uint32_t>(minVideoMemoryBytes);
  shared().requirements.flags = flags;
}
