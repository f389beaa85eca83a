// The Direct3D 9 window: creation and device set-up, the frame with device loss and Reset, the
// fullscreen switch, the views, the screenshot and the queries.
#include "KWindowD3D9.h"

#include <ddraw.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "KDirect3DRules.h"
#include "KDrawBatchD3D9.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KGraphicD3D9.h"
#include "KImage.h"
#include "KInput.h"
#include "KLog.h"
#include "KMatrix.h"
#include "KPixelShader.h"
#include "KRendererState.h"
#include "KSystem.h"

// The shaders' device objects come from the window's device.
class KPixelShaderDeviceD3D9 : public KPixelShaderDevice {
 public:
  explicit KPixelShaderDeviceD3D9(IDirect3DDevice9* d) : device(d) {}
  // The new shader travels as an integer, so callers need no Direct3D types. A failed creation
  // sets the handle to 0, which setPixelShader would turn back into a null shader pointer.
  bool createShader(const uint32_t* byteCode, uintptr_t* handle) override {
    IDirect3DPixelShader9* shader = nullptr;
    const HRESULT result = device->CreatePixelShader(reinterpret_cast<const DWORD*>(byteCode), &shader);
    if (FAILED(result)) {
      logMessage("D3D9: Got result 0x%08X in CreatePixelShader, WARNING.", static_cast<unsigned>(result));
      *handle = 0;
      return false;
    }
    *handle = reinterpret_cast<uintptr_t>(shader);
    return true;
  }
  // The handle must be a non-zero one from createShader: it is used as a pointer without a check,
  // and the reference it stands for is given up.
  void releaseShader(uintptr_t handle) override { reinterpret_cast<IDirect3DPixelShader9*>(handle)->Release(); }

  // Held without a reference of its own. releaseDevice therefore detaches and deletes this object
  // around the release of the device.
  IDirect3DDevice9* device;
};

namespace {

// The entry point is looked up at run time, so the type has to match its WINAPI calling
// convention.
typedef IDirect3D9*(WINAPI* Direct3DCreate9Proc)(UINT version);

// Pi / 180: an angle of 90 becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;

KRendererState::Direct3D9& d3d9State() { return rendererState().direct3D9; }

void setTransform(IDirect3DDevice9* device, D3DTRANSFORMSTATETYPE which, const KMatrix& matrix) {
  D3DMATRIX m;
  MatrixCopyLayout(m, matrix);
  device->SetTransform(which, &m);
}

/** view = T(-w/2, h/2) x R(angle) x S(zoom) x T(tx, ty): the game area's centre at the origin. */
KMatrix viewMatrix(float w, float h, float tx, float ty, float angle, float zoom) {
  // In a 640x480 game the first step takes the point (320, -240) to the origin, so game y runs
  // downwards as negative values. With zoom 2 the point (420, -240) becomes (100, 0), then (200,
  // 0), and only then is tx added. Rotation and zoom thus turn about the centre, and the shift is
  // not itself zoomed.
  KMatrix view, step;
  MatrixTranslation(view, -w / 2, h / 2, 0);
  MatrixRotationZ(step, angle * kDegreesToRadians);
  MatrixMultiply(view, view, step);
  MatrixScaling(step, zoom, zoom, 0);
  MatrixMultiply(view, view, step);
  MatrixTranslation(step, tx, ty, 0);
  MatrixMultiply(view, view, step);
  return view;
}

bool formatProbe(IDirect3D9* direct3D, D3DFORMAT adapterFormat, DWORD usage, D3DFORMAT format) {
  return direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, adapterFormat, usage, D3DRTYPE_TEXTURE,
                                     format) == D3D_OK;
}

const char* supportWord(bool supported) { return supported ? "supported" : "not supported"; }

}  // namespace

// Creates a DirectDraw object just for this one question and releases it again. A result of 0
// means that the size could not be found out, not that there is no memory.
uint32_t getDirectDrawVideoMemory() {
  IDirectDraw7* directDraw = nullptr;
  if (FAILED(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&directDraw), IID_IDirectDraw7, nullptr)) ||
      !directDraw) {
    return 0;
  }
  DDSCAPS2 caps = {};
  caps.dwCaps = DDSCAPS_VIDEOMEMORY;
  DWORD total = 0, free = 0;
  const HRESULT result = directDraw->GetAvailableVidMem(&caps, &total, &free);
  directDraw->Release();
  return SUCCEEDED(result) ? static_cast<uint32_t>(total) : 0;
}

// Returns null when the allocation fails, so the caller has to test the result.
KWindow* newWindowD3D9(bool useDepthBuffer) { return new (std::nothrow) KWindowD3D9(useDepthBuffer); }

// No window or device exists yet after construction; createWindowAndDevice makes both.
KWindowD3D9::KWindowD3D9(bool depthBuffer) : KWindowWin32(kDirect3D9), useDepthBuffer(depthBuffer) { initTimer(); }

KWindowD3D9::~KWindowD3D9() {
  // This has to come first, because the device was created on the window that the base destroys
  // afterwards.
  releaseDevice();
  // The base destroys the accelerators and the window and unregisters the class.
}

// --- Creation ------------------------------------------------------------------------------------

int KWindowD3D9::createWindowAndDevice(short w, short h, short d, bool windowed, const char* title,
                                       short displayWidth, short displayHeight) {
  // A reduced display needs both sides smaller than the game: 1024x768 on 800x600 qualifies,
  // 1024x768 on 800x768 does not. Zero or negative display sizes mean that none was asked for.
  const bool scaled = displayWidth > 0 && displayHeight > 0 && displayWidth < w && displayHeight < h;
  recordGameSize(w, h, d);
  viewWidth = w;
  viewHeight = h;
  renderTargetActive = false;
  fullScreen = !windowed;
  createAccelerators();
  const DWORD style = windowed ? K_CAPTIONED_STYLE : K_FULLSCREEN_STYLE;
  if (!openWindow(getWindowClassName(), title, style, scaled ? displayWidth : w, scaled ? displayHeight : h,
                  static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), false)) {
    return K_WINDOW_NO_DEVICE;
  }
  // The unscaled state is the default; for a window that is not scaled, fitBackBuffer settles
  // mapped and mapScale later in initDevice.
  scaledDisplay = false;
  mapped = false;
  mapScale = 1.0f;
  if (scaled) {
    viewportX = viewportY = 0;
    viewportWidth = displayWidth;
    viewportHeight = displayHeight;
    scaledDisplay = true;
    mapped = true;
    // The width alone gives the scale, so the display should have the game's proportions: 800 /
    // 1024 = 0.78125, and 768 x 0.78125 = 600.
    mapScale = static_cast<float>(displayWidth) / static_cast<float>(w);
  }
  showWindow(title, SW_SHOWDEFAULT);
  // The mouse gets the inverse of the drawing scale, 1.28 for a 1024 wide game on an 800 wide
  // display, since its positions go from the display back to the game.
  KInput::init(window, scaled ? 1.0f / mapScale : 1.0f, 0, 0);
  return initDevice();
}

void KWindowD3D9::fitBackBuffer(int* w, int* h) {
  // w and h come in as the game size and go out as the back buffer size. The area is reset first
  // because setFullScreen calls this again, and the new mode must not start from the old mode's
  // result. A scaled display keeps its fixed area and does not come here.
  resetGameArea();
  checkWidescreen(w, h, !fullScreen);
  mapped = aspectCorrectionActive;
  // Without correction the game is drawn 1:1: the scale is never left at zero.
  mapScale = aspectCorrectionActive ? viewportScale : 1.0f;
}

// Each stage has its own result: no device for a missing library or interface, no mode for a
// format or device that cannot be had, requirements for a device that is too weak. What exists
// when a later stage fails stays in the members, and releaseDevice frees it at the latest in the
// destructor.
int KWindowD3D9::initDevice() {
  logMessage("D3D9: Begin %s setup", fullScreen ? "fullscreen" : "windowed");
  // Asked once and used twice: for the colour depth now and for the memory requirement once the
  // device exists.
  const uint32_t videoMemory = getDirectDrawVideoMemory();

  d3d9Library = LoadLibraryA("d3d9.dll");
  if (!d3d9Library) {
    logMessage("D3D9: Loading d3d9.dll FAILED");
    return K_WINDOW_NO_DEVICE;
  }
  // The step through void* keeps compilers from warning about a cast between unrelated function
  // types.
  const Direct3DCreate9Proc create =
      reinterpret_cast<Direct3DCreate9Proc>(reinterpret_cast<void*>(GetProcAddress(d3d9Library, "Direct3DCreate9")));
  if (!create) {
    logMessage("D3D9: Failed to get Direct3DCreate9 in d3d9.dll");
    releaseDevice();
    return K_WINDOW_NO_DEVICE;
  }
  // The runtime compares this constant with its own version and returns null when they do not fit.
  direct3D = create(D3D_SDK_VERSION);
  if (!direct3D) {
    logMessage("D3D9: Direct3DCreate9 FAILED");
    return K_WINDOW_NO_DEVICE;
  }
  // This must precede the choice of the fullscreen format, which starts from the depth. Once the
  // device exists, depth is replaced by that of the format really used.
  depth = static_cast<short>(depthForVideoMemory(videoMemory, depth));

  D3DDISPLAYMODE desktop = {};
  direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
  // A window shares the desktop, so it takes the desktop's format; only fullscreen replaces it
  // below.
  D3DFORMAT format = desktop.Format;

  int backW = width, backH = height;
  if (!scaledDisplay) {
    fitBackBuffer(&backW, &backH);
  } else {
    backW = viewportWidth;
    backH = viewportHeight;
    logMessage("D3D9: Adjusting %dx%d display for coordinates of %dx%d", viewportWidth, viewportHeight, width, height);
  }

  // Everything not set here stays zero: no multisampling, no depth buffer unless one is found
  // below, and the focus window as the target. The structure is a member because resetDevice
  // passes it again and setFullScreen changes it for the other mode.
  presentParameters = D3DPRESENT_PARAMETERS{};
  presentParameters.BackBufferWidth = static_cast<UINT>(backW);
  presentParameters.BackBufferHeight = static_cast<UINT>(backH);
  presentParameters.BackBufferCount = 1;
  // With this effect the back buffer's contents are undefined after Present, so each frame has to
  // be drawn in full.
  presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParameters.Windowed = !fullScreen;
  presentParameters.PresentationInterval = fullScreen ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;

  // The name stays empty if the adapter cannot be identified. It is read before the device is
  // created because it decides the vertex processing, and getRendererName hands it out later.
  adapterName[0] = '\0';
  D3DADAPTER_IDENTIFIER9 identifier;
  if (SUCCEEDED(direct3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, 0, &identifier))) {
    logMessage("D3D9: Adapter is %s (%04X:%04X:%08X)", identifier.Description, static_cast<unsigned>(identifier.VendorId),
               static_cast<unsigned>(identifier.DeviceId), static_cast<unsigned>(identifier.SubSysId));
    std::snprintf(adapterName, sizeof(adapterName), "%s", identifier.Description);
    logMessage("D3D9: Driver is %s", identifier.Driver);
  }
  const DWORD vertexProcessing = wantsSoftwareVertexProcessing(adapterName) ? D3DCREATE_SOFTWARE_VERTEXPROCESSING
                                                                           : D3DCREATE_HARDWARE_VERTEXPROCESSING;
  if (fullScreen) {
    // The lambda captures nothing and receives the IDirect3D9 as its context. A candidate counts
    // as accepted when the adapter can use it both as display format and as surface format.
    auto accepts = [](void* context, int f) {
      const D3DFORMAT candidate = static_cast<D3DFORMAT>(f);
      return SUCCEEDED(static_cast<IDirect3D9*>(context)->CheckDeviceFormat(
          D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, candidate, 0, D3DRTYPE_SURFACE, candidate));
    };
    format = static_cast<D3DFORMAT>(fullscreenBackBufferFormat(depth, accepts, direct3D));
  }
  presentParameters.BackBufferFormat = format;

  int depthBits = 0;
  if (useDepthBuffer) {
    // The order is the preference, and the first format that passes wins. If D16 and D15S1 are
    // refused and D24X8 is accepted, depthBits becomes 24 and the rest is not tried.
    static const struct {
      D3DFORMAT format;
      int bits;
    } kDepthFormats[] = {{D3DFMT_D16, 16},   {D3DFMT_D15S1, 15}, {D3DFMT_D24X8, 24},
                         {D3DFMT_D32, 32},   {D3DFMT_D24S8, 24}, {D3DFMT_D24X4S4, 24}};
    for (const auto& candidate : kDepthFormats) {
      // Two questions are needed: whether the depth format exists for this display format at all,
      // and whether it can be used together with a colour buffer of that format.
      if (direct3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, D3DUSAGE_DEPTHSTENCIL,
                                      D3DRTYPE_SURFACE, candidate.format) == D3D_OK &&
          direct3D->CheckDepthStencilMatch(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, format, format, candidate.format) ==
              D3D_OK) {
        presentParameters.EnableAutoDepthStencil = TRUE;
        presentParameters.AutoDepthStencilFormat = candidate.format;
        depthBits = candidate.bits;
        break;
      }
    }
    // depthBits doubles as the mark of success, as each entry in the table has a value above zero.
    if (!depthBits) {
      logMessage("D3D9: Unable to find Z-buffer format for display format %d, FAILED.", static_cast<int>(format));
      return K_WINDOW_NO_MODE;
    }
  }

  device = nullptr;
  HRESULT result = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, vertexProcessing,
                                          &presentParameters, &device);
  if (FAILED(result)) {
    device = nullptr;
    // The second attempt changes only the vertex processing, so an adapter without hardware
    // support for it can still open the same mode.
    result = direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &presentParameters, &device);
  }
  if (FAILED(result) || !device) {
    device = nullptr;
    logMessage("D3D9: CreateDevice (%dx%d, format %d) FAILED, 0x%08X", backW, backH, static_cast<int>(format),
               static_cast<unsigned>(result));
    // Released and cleared at once, so that a later releaseDevice does not release it again.
    direct3D->Release();
    direct3D = nullptr;
    return K_WINDOW_NO_MODE;
  }
  logMessage("D3D9: Created device");
  depth = static_cast<short>(depthOfBackBufferFormat(format));
  if (fullScreen) logMessage("D3D9: Set screen mode to %dx%dx%d", backW, backH, depth);
  else logMessage("D3D9: Initialized window as %dx%dx%d", width, height, depth);
  if (depthBits) logMessage("D3D9: Enabled %d bits Z-buffer", depthBits);

  // The device is asked instead of the requested flags being logged, since the second attempt may
  // have changed them.
  D3DDEVICE_CREATION_PARAMETERS creation;
  if (SUCCEEDED(device->GetCreationParameters(&creation))) {
    if (creation.BehaviorFlags & D3DCREATE_HARDWARE_VERTEXPROCESSING) {
      logMessage("D3D9: Device supports hardware vertex processing");
    }
    if (creation.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
      logMessage("D3D9: Device does software vertex processing");
    }
  }

  const KRendererRequirements& requirements = d3d9State().requirements;
  // The value at this moment, before any pictures are loaded, is kept as the basis for
  // getTotalVideoMemoryKB.
  textureMemoryBytes = device->GetAvailableTextureMem();
  logMessage("D3D9: %u bytes of texture VRAM detected", static_cast<unsigned>(textureMemoryBytes));
  if (videoMemory) logMessage("D3D9: %u total bytes VRAM detected", static_cast<unsigned>(videoMemory));
  if (comparedVideoMemory(videoMemory, textureMemoryBytes) < requirements.minVideoMemoryBytes) {
    logMessage("D3D9: Minimum VRAM requirements (%u MB) FAILED",
               static_cast<unsigned>(wholeMegabytes(requirements.minVideoMemoryBytes)));
    return K_WINDOW_REQUIREMENTS;
  }

  KD3D9FormatSupport& formats = d3d9State().formats;
  // A pointer to member lets one loop fill ten flags. Usage 0 asks for a plain texture,
  // D3DUSAGE_RENDERTARGET for one that can be drawn into; each line takes its ending from
  // supportWord.
  static const struct {
    bool KD3D9FormatSupport::*flag;
    D3DFORMAT format;
    DWORD usage;
    const char* line;
  } kProbes[] = {
      {&KD3D9FormatSupport::textureARGB8888, D3DFMT_A8R8G8B8, 0, "D3D9: ARGB8888 textures are %s"},
      {&KD3D9FormatSupport::textureARGB1555, D3DFMT_A1R5G5B5, 0, "D3D9: ARGB1555 textures are %s"},
      {&KD3D9FormatSupport::textureARGB4444, D3DFMT_A4R4G4B4, 0, "D3D9: ARGB4444 textures are %s"},
      {&KD3D9FormatSupport::textureRGB555, D3DFMT_X1R5G5B5, 0, "D3D9: RGB555 textures are %s"},
      {&KD3D9FormatSupport::textureRGB565, D3DFMT_R5G6B5, 0, "D3D9: RGB565 textures are %s"},
      {&KD3D9FormatSupport::targetARGB8888, D3DFMT_A8R8G8B8, D3DUSAGE_RENDERTARGET, "D3D9: ARGB8888 render targets are %s"},
      {&KD3D9FormatSupport::targetARGB1555, D3DFMT_A1R5G5B5, D3DUSAGE_RENDERTARGET, "D3D9: ARGB1555 render targets are %s"},
      {&KD3D9FormatSupport::targetARGB4444, D3DFMT_A4R4G4B4, D3DUSAGE_RENDERTARGET, "D3D9: ARGB4444 render targets are %s"},
      {&KD3D9FormatSupport::targetRGB555, D3DFMT_X1R5G5B5, D3DUSAGE_RENDERTARGET, "D3D9: RGB555 render targets are %s"},
      {&KD3D9FormatSupport::targetRGB565, D3DFMT_R5G6B5, D3DUSAGE_RENDERTARGET, "D3D9: RGB565 render targets are %s"},
  };
  for (const auto& probe : kProbes) {
    if (formatProbe(direct3D, format, probe.usage, probe.format)) formats.*probe.flag = true;
    logMessage(probe.line, supportWord(formats.*probe.flag));
  }

  D3DCAPS9 caps;
  if (FAILED(device->GetDeviceCaps(&caps))) return K_WINDOW_REQUIREMENTS;
  logMessage("D3D9: Device supports %dx%d textures", static_cast<int>(caps.MaxTextureWidth),
             static_cast<int>(caps.MaxTextureHeight));
  // The requirement is stored as a float and compared as a whole number; both sides of the largest
  // texture must reach it.
  const int minimum = static_cast<int>(requirements.minTextureSize);
  if (caps.MaxTextureWidth < static_cast<DWORD>(minimum) || caps.MaxTextureHeight < static_cast<DWORD>(minimum)) {
    logMessage("D3D9: Minimum texture size requirements (%dx%d) FAILED", minimum, minimum);
    return K_WINDOW_REQUIREMENTS;
  }
  maxTextureWidth = caps.MaxTextureWidth;
  maxTextureHeight = caps.MaxTextureHeight;
  // The capability bit states the restriction, so the flag is its opposite.
  formats.nonSquareTextures = (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) == 0;
  logMessage("D3D9: Non-square textures are %s", supportWord(formats.nonSquareTextures));

  // Clear reaches only as far as the viewport, and a new device's viewport covers the whole back
  // buffer. Blanking before the game area is set therefore blackens the borders too; two rounds
  // cover the back buffer and the picture on screen.
  blankFrames(2);
  D3DVIEWPORT9 area = {static_cast<DWORD>(viewportX), static_cast<DWORD>(viewportY),
                       static_cast<DWORD>(viewportWidth), static_cast<DWORD>(viewportHeight), 0.0f, 1.0f};
  if (FAILED(device->SetViewport(&area))) return K_WINDOW_REQUIREMENTS;
  // Must exist before setupClassWide, which passes it to the shaders. If the allocation fails they
  // are given null.
  shaderDevice = new (std::nothrow) KPixelShaderDeviceD3D9(device);
  setupClassWide();

  // Aspect correction can make the back buffer larger than the game; the window then grows to
  // match, so that the picture is not squeezed into the game's size.
  if (backW > width || backH > height) SetWindowPos(window, nullptr, 0, 0, backW, backH, SWP_NOZORDER | SWP_NOACTIVATE);
  clipCursorIfCorrected();

  if (requirements.flags & K_REQUIRE_RENDER_TARGET) {
    // A real target is tried, as the format flags alone do not prove that one can be made. This
    // relies on setupClassWide having run, and the trial picture is freed at the end of the block.
    std::unique_ptr<KGraphic> probe(createGraphic());
    if (!probe || !probe->reserveRenderTarget(256, 256, true, true, false)) {
      logMessage("D3D9: Render targets not supported, FAILED");
      return K_WINDOW_REQUIREMENTS;
    }
    logMessage("D3D9: Render targets are supported");
  }
  logMessage("D3D9: Context initialized successfully");
  return K_WINDOW_OK;
}

void KWindowD3D9::releaseDevice() {
  // Each pointer is cleared after its release, so calling this again, or after a set-up that
  // stopped halfway, releases nothing twice.
  if (device) {
    // Only the window whose device the pictures, batches and shaders use releases them; the
    // class-wide pointers go with the device, so that nothing reaches it any more.
    endScene();
    KGraphicD3D9::releaseAll(true);
    KDrawBatchD3D9::releaseAll();
    KPixelShader::releaseAll();
    // Another window may have made its own device the current one by now; its pointers must then
    // stay.
    if (KDirect3D9Device::instance().device == device) KGraphicD3D9::forgetDevice();
    KDrawBatchD3D9::forgetDevice(device);
    KPixelShader::setupDevice(nullptr);
    device->Release();
    device = nullptr;
  }
  // Deleted only after the shaders have been pointed at null above, so they hold no dangling
  // pointer to it.
  delete shaderDevice;
  shaderDevice = nullptr;
  if (direct3D) direct3D->Release();
  direct3D = nullptr;
  // The library goes last: the code behind the Release calls above lives in it.
  if (d3d9Library) FreeLibrary(d3d9Library);
  d3d9Library = nullptr;
  logMessage("D3D9: Context released");
}

void KWindowD3D9::setupClassWide() {
  // Runs after creation, after a successful recovery and after a mode switch, because the scale
  // and the offsets may differ each time.
  KGraphicD3D9::setupDevice(direct3D, device, mapped, mapScale, static_cast<float>(viewportX),
                            static_cast<float>(viewportY), this);
  KDrawBatchD3D9::setupDevice(direct3D, device);
  KPixelShader::setupDevice(shaderDevice);
}

void KWindowD3D9::clipCursorIfCorrected() {
  // A scaled display is left out: its mouse mapping was set when the window was created and covers
  // the whole display.
  if (mapped && !scaledDisplay) clipCursorAndMapMouse();
}

// --- The frame -----------------------------------------------------------------------------------

void KWindowD3D9::beginScene() {
  // sceneOpen follows the device's real state. Calling this twice opens one scene, and a refused
  // BeginScene leaves the flag false, so endScene does not close a scene that never began.
  if (device && !sceneOpen && SUCCEEDED(device->BeginScene())) sceneOpen = true;
}

void KWindowD3D9::endScene() {
  if (device && sceneOpen) device->EndScene();
  sceneOpen = false;
}

void KWindowD3D9::setFullViewport(int w, int h) {
  // The device is not tested here; callers make sure that it exists.
  D3DVIEWPORT9 whole = {0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0.0f, 1.0f};
  device->SetViewport(&whole);
}

void KWindowD3D9::blankFrames(int count) {
  // Opens and closes its own scenes without touching sceneOpen, so it must be called with no scene
  // open: callers end theirs first.
  for (int i = 0; i < count; ++i) {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

void KWindowD3D9::releaseDeviceObjects() {
  // Reset fails while resources in the default pool still exist, so everything that may hold some
  // lets go here.
  KGraphicD3D9::releaseAll(false);
  KDrawBatchD3D9::releaseAll();
  KPixelShader::releaseAll();
}

void KWindowD3D9::restoreDeviceObjects() {
  KGraphicD3D9::restoreAll();
  KDrawBatchD3D9::restoreAll();
  KPixelShader::restoreAll();
}

bool KWindowD3D9::resetDevice() {
  // Brings back only the device. After true the caller still has to blank the screen, call
  // restoreDeviceObjects and then setupClassWide; after false the objects stay released until a
  // later attempt succeeds.
  releaseDeviceObjects();
  const HRESULT result = device->Reset(&presentParameters);
  if (FAILED(result)) {
    // The device stays lost: nothing is presented or drawn, and the next flip tries again.
    logMessage("D3D9: Reset FAILED: 0x%08X", static_cast<unsigned>(result));
    KDirect3D9Device::instance().deviceLost = true;
    return false;
  }
  KDirect3D9Device::instance().deviceLost = false;
  return true;
}

bool KWindowD3D9::recoverDevice() {
  KDirect3D9Device& state = KDirect3D9Device::instance();
  // No scene may be open here, since a Reset can follow. True means that the device can be
  // presented and drawn with. An answer that is neither success nor D3DERR_DEVICENOTRESET, such as
  // a device still lost to another program, only sets the mark and waits for the next call.
  const HRESULT result = state.testCooperativeLevel();
  if (result >= 0 && !state.deviceLost) return true;
  if (result >= 0 || result == D3DERR_DEVICENOTRESET) {
    // A device that answers again after a failed Reset still needs one.
    logMessage("D3D9: Resetting device");
    if (!resetDevice()) return false;
    // Clear stops at the viewport's edge, so it is widened to the whole back buffer before the
    // borders are blanked.
    setFullViewport(backBufferWidth(), backBufferHeight());
    blankFrames(2);
    restoreDeviceObjects();
    setupClassWide();
    return true;
  }
  state.deviceLost = true;
  return false;
}

void KWindowD3D9::flipBackBuffer(bool waitWhileInactiveToo, bool) {
  // Present has to happen outside a scene, so the frame's scene ends first and the next one begins
  // as the last step; drawing takes place between two flips. Without a device the messages are
  // still handled.
  if (device) {
    endScene();
    KGraphicD3D9::resetRenderTargets();
    KDrawBatchD3D9::rewindAll();
    if (recoverDevice()) {
      device->Present(nullptr, nullptr, nullptr, nullptr);
      // Only a clip that messageArrived gave up is restored, and only when this window is in front
      // again; otherwise the cursor would be caught while another program is in use.
      if (window && GetForegroundWindow() == window && !focusLost && cursorClipReleased) {
        // The clip comes back as it was set, whether the cursor shows now or not.
        cursorClipReleased = false;
        if (mapped && !scaledDisplay) reclipCursor();
      }
    }
  }
  if (waitWhileInactiveToo) {
    waitWhileInactive();
    // Cleared after the wait, so the next flip may take the clip back.
    focusLost = false;
  }
  processEvents();
  beginScene();
}

void KWindowD3D9::awaitDevice() {
  if (!device) return;
  // The frame being drawn is not presented: only the device is tested and the messages handled.
  const bool wasOpen = sceneOpen;
  endScene();
  recoverDevice();
  processEvents();
  // A scene is opened again only if the caller had one, so the call leaves drawing as it found it.
  if (wasOpen) beginScene();
}

// --- Fullscreen and windowed ---------------------------------------------------------------------

void KWindowD3D9::setFullScreen(bool wanted) {
  if (!device || !window || wanted == fullScreen) return;
  fullScreen = wanted;
  // The stored parameters are changed before the Reset. If that fails, recoverDevice tries again
  // with the new mode and not the old one.
  presentParameters.Windowed = !wanted;
  presentParameters.PresentationInterval = wanted ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;
  int w = width, h = height;
  if (scaledDisplay) {
    w = viewportWidth;
    h = viewportHeight;
  } else {
    fitBackBuffer(&w, &h);
  }
  presentParameters.BackBufferWidth = static_cast<UINT>(w);
  presentParameters.BackBufferHeight = static_cast<UINT>(h);
  const DWORD style = wanted ? K_FULLSCREEN_STYLE : K_CAPTIONED_STYLE;
  SetWindowLongPtrA(window, GWL_STYLE, style);
  // The window changes below can cause messages; with this mark set, setWorldView and
  // beginDepthMode do not clear. A successful resetDevice takes the mark away, a failed one leaves
  // it for the next flip.
  KDirect3D9Device::instance().deviceLost = true;
  logMessage("D3D9: Switching to %s", wanted ? "fullscreen" : "windowed");
  // The old mode's clip no longer fits; aspect-corrected fullscreen sets a new one below.
  ClipCursor(nullptr);
  // Reset is refused inside a scene: the open one ends first and a new one begins afterwards.
  endScene();
  const bool reset = resetDevice();
  if (!wanted) {
    if (!scaledDisplay) KInput::init(window, 1.0f, 0, 0);
    // The rectangle starts as the client area and grows by the frame. With 3 pixel borders a width
    // of 640 gives left -3 and right 643, so the window is 646 wide and the picture keeps its 640.
    RECT outer = {0, 0, w, h};
    AdjustWindowRect(&outer, style, FALSE);
    // Going to the bottom also takes away a topmost state left from fullscreen; the next call
    // brings the window to the front as an ordinary one.
    SetWindowPos(window, HWND_BOTTOM, centredPosition(GetSystemMetrics(SM_CXSCREEN), w),
                 centredPosition(GetSystemMetrics(SM_CYSCREEN), h), outer.right - outer.left, outer.bottom - outer.top, 0);
    SetForegroundWindow(window);
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
  } else {
    if (w > width || h > height) SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // With the cursor hidden the clip is the game size and the mouse is mapped 1:1.
    if (mapped && !scaledDisplay) clipCursorAndMapMouse(true);
    else if (!mapped) KInput::init(window, 1.0f, 0, 0);
  }
  // The order matters: the whole back buffer is blanked first, and only then is the viewport
  // narrowed to the game area. After a failed Reset all this is skipped, and recoverDevice
  // restores the objects once the device answers.
  if (reset) {
    setFullViewport(w, h);
    blankFrames(2);
    restoreDeviceObjects();
    D3DVIEWPORT9 area = {static_cast<DWORD>(viewportX), static_cast<DWORD>(viewportY),
                         static_cast<DWORD>(viewportWidth), static_cast<DWORD>(viewportHeight), 0.0f, 1.0f};
    device->SetViewport(&area);
    setupClassWide();
  }
  beginScene();
}

// --- Views ---------------------------------------------------------------------------------------

void KWindowD3D9::drawInto(IDirect3DSurface9* colour, IDirect3DSurface9* depth, int w, int h, bool target) {
  if (!device) return;
  // SetRenderTarget is refused inside a scene on some drivers; the scene is closed around it.
  const bool wasOpen = sceneOpen;
  endScene();
  // A null surface leaves the current one bound, so colour and depth can be changed separately.
  if (colour) device->SetRenderTarget(0, colour);
  if (depth) device->SetDepthStencilSurface(depth);
  if (wasOpen) beginScene();
  // Without a target the view goes back to the game size, and w and h are ignored.
  viewWidth = target ? w : width;
  viewHeight = target ? h : height;
  renderTargetActive = target;
  // SetRenderTarget resets the viewport to the whole new surface, so the view has to be set after
  // it. Nothing is cleared, which keeps what the target already holds.
  setWorldView(0, 0, 0, 1.0f, false);
}

void KWindowD3D9::setDefaultView() { setWorldView(0, 0, 0, 1.0f, false); }

void KWindowD3D9::setWorldView(float tx, float ty, float angle, float zoom, bool clearScreen) {
  if (!device) return;
  const float W = width, H = height, VW = static_cast<float>(viewWidth), VH = static_cast<float>(viewHeight);
  KMatrix view = viewMatrix(W, H, tx, ty, angle, zoom), step, projection, identity;
  // Moves the game's top left corner to that of the view. For a 640x480 game and a 256x256 target
  // the step is (192, -112): the corner goes from (-320, 240) to (-128, 128), just the edge of a
  // projection 256 wide and high. In the window itself both sizes agree and the step is zero.
  MatrixTranslation(step, W / 2 - VW / 2, VH / 2 - H / 2, 0);
  MatrixMultiply(view, view, step);
  // One unit is one pixel of the view, and depth runs from 0 to 1.
  MatrixOrthoLH(projection, VW, VH, 0, 1);
  MatrixScaling(identity, 1, 1, 1);
  setTransform(device, D3DTS_VIEW, view);
  setTransform(device, D3DTS_PROJECTION, projection);
  setTransform(device, D3DTS_WORLD, identity);
  KDirect3D9Device& state = KDirect3D9Device::instance();
  D3DVIEWPORT9 port;
  // A target is drawn over its full size. The window uses only the game area, so the clear below
  // leaves the borders black.
  if (renderTargetActive) {
    port = {0, 0, static_cast<DWORD>(viewWidth), static_cast<DWORD>(viewHeight), 0.0f, 1.0f};
  } else {
    port = {static_cast<DWORD>(viewportX), static_cast<DWORD>(viewportY), static_cast<DWORD>(viewportWidth),
            static_cast<DWORD>(viewportHeight), 0.0f, 1.0f};
  }
  device->SetViewport(&port);
  // A lost device has nothing to clear (after a failed Reset it has no back buffer at all).
  if (clearScreen && !state.deviceLost) device->Clear(0, nullptr, D3DCLEAR_TARGET, clearColor, 1.0f, 0);
  // Shared with the code that draws through the class-wide device state. A target is drawn 1:1,
  // whatever scale the window has.
  if (renderTargetActive) {
    state.viewScaled = false;
    state.viewScale = 1.0f;
    state.viewOffsetX = state.viewOffsetY = 0;
  } else {
    state.viewScaled = mapped;
    state.viewScale = mapScale;
    state.viewOffsetX = static_cast<float>(viewportX);
    state.viewOffsetY = static_cast<float>(viewportY);
  }
}

void KWindowD3D9::setWorldViewForSize(float viewW, float viewH, float tx, float ty, float angle, float zoom) {
  if (!device) return;
  // Here the given size takes the place of the game size, and the viewport and the offsets stay as
  // they are. The projection therefore stretches the view over the current viewport: a width of
  // 320 in one 640 pixels wide doubles everything.
  KMatrix view = viewMatrix(viewW, viewH, tx, ty, angle, zoom), projection, identity;
  MatrixOrthoLH(projection, viewW, viewH, 0, 1);
  MatrixScaling(identity, 1, 1, 1);
  setTransform(device, D3DTS_VIEW, view);
  setTransform(device, D3DTS_PROJECTION, projection);
  setTransform(device, D3DTS_WORLD, identity);
  // The scale is worked out against the width of the game area, so it fits the stretch that the
  // projection causes there.
  const KViewMapping mapping = viewMappingForSize(viewW, viewportWidth);
  KDirect3D9Device& state = KDirect3D9Device::instance();
  state.viewScaled = mapping.scaled;
  state.viewScale = mapping.scale;
}

void KWindowD3D9::setViewport(float x, float y, float w, float h) {
  if (!device) return;
  // Fractions are cut off, as a viewport has whole pixels.
  const int ix = static_cast<int>(x), iy = static_cast<int>(y);
  D3DVIEWPORT9 port = {static_cast<DWORD>(ix), static_cast<DWORD>(iy), static_cast<DWORD>(static_cast<int>(w)),
                       static_cast<DWORD>(static_cast<int>(h)), 0.0f, 1.0f};
  device->SetViewport(&port);
  KDirect3D9Device& state = KDirect3D9Device::instance();
  state.viewOffsetX = x;
  state.viewOffsetY = y;
  // An origin other than zero needs the mapping even in an unscaled window. The flag is only ever
  // switched on here; the next setWorldView sets it anew.
  if (ix != 0 || iy != 0) state.viewScaled = true;
}

void KWindowD3D9::setClearColor(float red, float green, float blue, float alpha) {
  // Only stored: it shows at the next setWorldView that clears the screen.
  clearColor = packClearColour(red, green, blue, alpha);
}

void KWindowD3D9::beginDepthMode(bool clearDepth, bool writeDepth) {
  if (!device) return;
  // An earlier setViewport may have narrowed the area. It is set again in full because the depth
  // clear reaches no further than the viewport.
  D3DVIEWPORT9 port;
  if (renderTargetActive) {
    port = {0, 0, static_cast<DWORD>(viewWidth), static_cast<DWORD>(viewHeight), 0.0f, 1.0f};
  } else {
    port = {static_cast<DWORD>(viewportX), static_cast<DWORD>(viewportY), static_cast<DWORD>(viewportWidth),
            static_cast<DWORD>(viewportHeight), 0.0f, 1.0f};
  }
  device->SetViewport(&port);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // Without writing, what is drawn is still tested against the depths already there but does not
  // hide what comes later.
  device->SetRenderState(D3DRS_ZWRITEENABLE, writeDepth ? TRUE : FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // 1.0 is the farthest depth, so anything drawn afterwards can pass. The window must have been
  // created with a depth buffer.
  if (clearDepth && !KDirect3D9Device::instance().deviceLost) device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void KWindowD3D9::endDepthMode() {
  if (!device) return;
  // Sets fixed values and does not bring back earlier ones: drawing outside depth mode goes by
  // order alone.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

// --- Screenshot ----------------------------------------------------------------------------------

bool KWindowD3D9::saveBackBuffer(const char* fileName, int format, int w, int h) {
  // The picture is copied to system memory, cut to the game area, turned into 32 bit pixels,
  // resized if needed and saved. It has to be taken before the flip, as Present leaves the back
  // buffer undefined.
  if (!device || !fileName) return false;
  IDirect3DSurface9* back = nullptr;
  HRESULT result = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  if (FAILED(result) || !back) {
    logMessage("D3D9: GetBackBuffer returned 0x%08X for saveBackBuffer, ERROR", static_cast<unsigned>(result));
    return false;
  }
  D3DSURFACE_DESC desc;
  result = back->GetDesc(&desc);
  if (FAILED(result)) {
    logMessage("D3D9: GetDesc returned 0x%08X for saveBackBuffer, ERROR", static_cast<unsigned>(result));
    back->Release();
    return false;
  }
  IDirect3DTexture9* copy = nullptr;
  // GetRenderTargetData accepts only a system memory surface of the same size and format, hence
  // the values from the description.
  result = device->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  if (FAILED(result) || !copy) {
    logMessage("D3D9: CreateTexture returned 0x%08X for saveBackBuffer, ERROR", static_cast<unsigned>(result));
    back->Release();
    return false;
  }
  IDirect3DSurface9* level = nullptr;
  // The second call runs only if the first one delivered a surface. The copied pixels belong to
  // the texture, so the surface can be released straight away.
  const bool copied = SUCCEEDED(copy->GetSurfaceLevel(0, &level)) && SUCCEEDED(device->GetRenderTargetData(back, level));
  if (level) level->Release();
  back->Release();
  if (!copied) {
    copy->Release();
    return false;
  }
  // With mapping on, the borders are cut off: a 1280x720 back buffer with a 960x720 area at x =
  // 160 gives x0 = 160, x1 = 1120 and areaW = 960.
  int x0 = 0, y0 = 0, x1 = static_cast<int>(desc.Width), y1 = static_cast<int>(desc.Height);
  if (mapped) {
    x0 = viewportX;
    y0 = viewportY;
    x1 = viewportX + viewportWidth;
    y1 = viewportY + viewportHeight;
  }
  const int areaW = x1 - x0, areaH = y1 - y0;
  D3DLOCKED_RECT locked;
  result = copy->LockRect(0, &locked, nullptr, 0);
  if (FAILED(result)) {
    logMessage("D3D9: LockRect returned 0x%08X for saveBackBuffer, ERROR", static_cast<unsigned>(result));
    copy->Release();
    return false;
  }
  // Bytes blue, green, red, alpha, top row first; the screen is opaque whatever its alpha holds.
  std::vector<uint8_t> pixels(size_t(areaW) * size_t(areaH) * 4);
  bool known = true;
  for (int y = 0; y < areaH && known; ++y) {
    // Rows are Pitch bytes apart, which can be more than the width times the pixel size; the
    // output has no such gaps.
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y0 + y) * size_t(locked.Pitch);
    uint8_t* out = pixels.data() + size_t(y) * size_t(areaW) * 4;
    for (int x = 0; x < areaW; ++x, out += 4) {
      const int sx = x0 + x;
      uint16_t p = 0;
      switch (desc.Format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
          out[0] = row[sx * 4];
          out[1] = row[sx * 4 + 1];
          out[2] = row[sx * 4 + 2];
          break;
        case D3DFMT_R8G8B8:
          out[0] = row[sx * 3];
          out[1] = row[sx * 3 + 1];
          out[2] = row[sx * 3 + 2];
          break;
        case D3DFMT_R5G6B5:
          // Each channel moves to the top of its byte and the low bits stay zero. 0xFC00 gives red
          // 248, green 128 and blue 0; full white becomes 248, 252, 248.
          std::memcpy(&p, row + sx * 2, 2);
          out[2] = uint8_t((p >> 8) & 0xF8);
          out[1] = uint8_t((p >> 3) & 0xFC);
          out[0] = uint8_t((p << 3) & 0xF8);
          break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
          // Green has five bits here, so red and green sit one place lower than above: 0x7E00
          // again gives red 248 and green 128. The top bit is ignored.
          std::memcpy(&p, row + sx * 2, 2);
          out[2] = uint8_t((p >> 7) & 0xF8);
          out[1] = uint8_t((p >> 2) & 0xF8);
          out[0] = uint8_t((p << 3) & 0xF8);
          break;
        // The break leaves only the switch; the row is finished and the outer loop then stops.
        default: known = false; break;
      }
      out[3] = 255;
    }
  }
  // Done before the format is judged, so the way out for an unknown format leaves nothing locked
  // or allocated.
  copy->UnlockRect(0);
  copy->Release();
  if (!known) {
    logMessage("D3D9: unsupported backbuffer format 0x%X in saveBackBuffer, ERROR", static_cast<unsigned>(desc.Format));
    return false;
  }
  KImage image;
  if (!image.createFromArray(pixels.data(), areaW, areaH, 32, areaW * 4, true)) return false;
  // A size of zero or less means the game size, so a picture from a scaled or corrected screen
  // comes out in the game's own resolution.
  const int targetW = w > 0 ? w : width, targetH = h > 0 ? h : height;
  if ((targetW != areaW || targetH != areaH) && !image.resample(targetW, targetH)) return false;
  static const int kTypes[4] = {K_IMAGE_BMP, K_IMAGE_JPG, K_IMAGE_TGA, K_IMAGE_PNG};
  // A format number outside 0 to 3 is saved as BMP, which also keeps the table from being read out
  // of bounds.
  image.save(fileName, (format >= 0 && format <= 3) ? kTypes[format] : K_IMAGE_BMP);
  return true;
}

// --- Queries -------------------------------------------------------------------------------------

bool KWindowD3D9::supportsNonSquareTextures() { return d3d9State().formats.nonSquareTextures; }

// Rests on the amount measured when the device was created, so it does not shrink as pictures are
// loaded.
int KWindowD3D9::getTotalVideoMemoryKB() { return totalVideoMemoryKB(textureMemoryBytes); }

// Asks the device at each call, so the answer changes with use; without a device it is 0.
int KWindowD3D9::getFreeTextureMemoryKB() { return device ? wholeKilobytes(device->GetAvailableTextureMem()) : 0; }

// The estimate kept for the pictures, not a figure from the driver.
int KWindowD3D9::getUsedTextureMemoryKB() { return wholeKilobytes(KGraphicD3D9::videoMemoryEstimate()); }

void KWindowD3D9::getRendererName(char* buffer, int bufferSize) { copyRendererName(adapterName, buffer, bufferSize); }

bool KWindowD3D9::getMaxTextureSize(int* w, int* h) {
  // Either pointer may be null when only one side is wanted. The values come from initDevice.
  if (w) *w = static_cast<int>(maxTextureWidth);
  if (h) *h = static_cast<int>(maxTextureHeight);
  return true;
}

void KWindowD3D9::setRequirements(int minTextureSize, int minVideoMemoryBytes, int flags) {
  // Has to be called before createWindowAndDevice: initDevice reads these values once and refuses
  // a device that falls short. They lie in the shared renderer state, so they hold for later
  // Direct3D 9 windows too.
  KRendererRequirements& requirements = d3d9State().requirements;
  requirements.minTextureSize = static_cast<float>(minTextureSize);
  requirements.minVideoMemoryBytes = static_cast<uint32_t>(minVideoMemoryBytes);
  requirements.flags = flags;
}

void KWindowD3D9::setPixelShader(KPixelShader* shader) {
  // A null shader changes nothing; switching the current one off is the task of clearPixelShader.
  if (shader && device) device->SetPixelShader(reinterpret_cast<IDirect3DPixelShader9*>(shader->handle));
}

void KWindowD3D9::setPixelShaderConstant(int registerIndex, const float* values) {
  // One register is four floats, so values must point to at least four.
  if (device && values) device->SetPixelShaderConstantF(static_cast<UINT>(registerIndex), values, 1);
}

void KWindowD3D9::clearPixelShader() {
  if (device) device->SetPixelShader(nullptr);
}

// --- Messages ------------------------------------------------------------------------------------

void KWindowD3D9::messageArrived(UINT message, WPARAM wParam, LPARAM) {
  // The low word holds the activation state; the high word tells of a minimised window and must
  // not take part in the comparison. The clip is given up once, and the flag tells flipBackBuffer
  // to restore it when the window is in front again.
  if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE && !cursorClipReleased) {
    ClipCursor(nullptr);
    cursorClipReleased = true;
  }
}
