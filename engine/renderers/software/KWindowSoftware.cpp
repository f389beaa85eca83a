/*
 * Opens the game window, loads the drawing library into the shared table and runs its frame cycle
 * until the window is destroyed. Creation sets the display mode and the window first, because the
 * library is initialised with the window handle, and then begins the first frame. From then on a
 * frame stays open between flips, and each flip ends it and begins the next. Flips and views check
 * that the shared table is complete before calling the library, so they skip those calls once it
 * is unloaded.
 */
#include "KWindowSoftware.h"

#include <cstdio>
#include <new>

#include "KInput.h"
#include "KLog.h"
#include "KGraphicSoftware.h"
#include "KSoftwareFactory.h"
#include "KSoftwareState.h"
#include "KSystem.h"

namespace {

// Converts degrees to radians and reverses the direction of the turn: 90 degrees becomes about
// -1.5708.
constexpr float kDegreesToLibraryRadians = -0.017453292f;
constexpr int kInitValue = 0;

void* lookUpEntry(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

/** Display device 0 when it is the primary display; an empty name otherwise. */
bool primaryDisplayName(char name[32]) {
  // cb has to hold the structure size before the call, or EnumDisplayDevices fails.
  DISPLAY_DEVICEA device = {};
  device.cb = sizeof(device);
  name[0] = '\0';
  if (!EnumDisplayDevicesA(nullptr, 0, &device, 0) || !(device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE)) return false;
  std::snprintf(name, 32, "%s", device.DeviceName);
  return true;
}

}  // namespace

KWindow* newWindowSoftware(bool useDepthBuffer) { return new (std::nothrow) KWindowSoftware(useDepthBuffer); }

KWindowSoftware::KWindowSoftware(bool) : KWindowWin32(kSoftware) { initTimer(); }

KWindowSoftware::~KWindowSoftware() {
  // Runs before the base destroys the window, whose handle the library was given at
  // initialisation.
  unloadLibrary();
  // The base destroys the accelerators and the window and unregisters the class.
}

void KWindowSoftware::useLibrary(const char* fileName) {
  // A null name is stored as an empty string, and a name too long for the buffer is cut to
  // MAX_PATH - 1 characters.
  std::snprintf(libraryName, sizeof(libraryName), "%s", fileName ? fileName : "");
}

bool KWindowSoftware::getMaxTextureSize(int* w, int* h) {
  // The library's largest sprite, which is also the pictures' limit.
  if (w) *w = SK_MAX_SIZE;
  if (h) *h = SK_MAX_SIZE;
  return true;
}

// --- Creation ------------------------------------------------------------------------------------

int KWindowSoftware::createWindowAndDevice(short w, short h, short d, bool wantWindowed, const char* title, short,
                                           short) {
  createAccelerators();
  // The colour depth is recorded as 32 whatever depth the caller asked for.
  recordGameSize(w, h, 32);
  windowed = wantWindowed;
  DWORD style = K_CAPTIONED_STYLE;
  if (!windowed) {
    char device[32];
    if (primaryDisplayName(device)) {
      DEVMODEA mode = {};
      mode.dmSize = sizeof(mode);
      mode.dmPelsWidth = static_cast<DWORD>(w);
      mode.dmPelsHeight = static_cast<DWORD>(h);
      mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
      if (ChangeDisplaySettingsExA(device, &mode, nullptr, CDS_FULLSCREEN, nullptr) == DISP_CHANGE_SUCCESSFUL) {
        style = K_FULLSCREEN_STYLE;
      } else {
        // Setting the flag here also makes fullScreen false below and tells the library at
        // initialisation that it draws in a window.
        windowed = true;  // the mode was refused: a captioned window of the game size
      }
    }
    // Without a primary display device 0 the mode is left alone and the window keeps its caption.
  }
  fullScreen = !windowed;
  if (!openWindow(getWindowClassName(), title, style, w, h, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                  false)) {
    return K_WINDOW_NO_DEVICE;
  }
  // SWP_NOSIZE makes the zero width and height ignored, so the window only moves to the top left
  // corner and keeps its size.
  if (style == K_FULLSCREEN_STYLE) SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  KSoftwareState& state = softwareState();
  state.viewWidth = w;
  state.viewHeight = h;
  showWindow(title, SW_SHOWDEFAULT);
  KInput::init(window, 1.0f, 0, 0);
  return loadLibrary();
}

int KWindowSoftware::loadLibrary() {
  KSoftwareState& state = softwareState();
  library = LoadLibraryA(libraryName);
  if (!library) {
    logMessage("Software: loading skarnel.dll FAILED");
    return K_WINDOW_NO_DEVICE;
  }
  // When a name is missing, fill leaves the table empty, so unloadLibrary finds the state not
  // ready, makes no library calls and just frees the module.
  if (!state.api.fill(lookUpEntry, library)) {
    logMessage("Software: missing function in skarnel.dll; FAILED");
    unloadLibrary();
    return K_WINDOW_NO_DEVICE;
  }
  // Counted only once the table is complete and before any sprite of this load is made, so a
  // sprite's stored load number tells whether it belongs to the library now loaded.
  ++state.loadNumber;
  state.whiteSpriteMade = false;
  frameOpen = false;
  if (!state.api.gfxInitializeRenderer(width, height, window, !windowed, "", kInitValue)) {
    logMessage("Software: gfxInitializeRenderer FAILED");
    unloadLibrary();
    return K_WINDOW_NO_DEVICE;
  }
  // No frame is open yet, so this flip skips gfxEndRendering and only begins the first frame. The
  // false keeps creation from waiting while the window is inactive.
  flipBackBuffer(false, true);
  KGraphicSoftware::SetScreenSize(width, height);
  logMessage("Software: initialized successfully for %s mode", windowed ? "windowed" : "fullscreen");
  return K_WINDOW_OK;
}

// The order matters: the open frame is ended, then the pictures' sprites and the white sprite are
// freed through the library, then the renderer is shut down and the module freed. The early return
// makes a second call harmless, as when the destructor runs after a failed load.
void KWindowSoftware::unloadLibrary() {
  if (!library) return;
  KSoftwareState& state = softwareState();
  if (state.ready()) {
    if (frameOpen) state.api.gfxEndRendering(true);
    KGraphicSoftware::releaseAll();
    state.disposeWhiteSprite();
    state.api.gfxUnInitializeRenderer();
  }
  frameOpen = false;
  FreeLibrary(library);
  library = nullptr;
  // Nothing may call into the freed library: pictures released later, a flip or a view find an
  // empty table and leave the library alone.
  state.forgetLibrary();
  logMessage("Software: cleaned up");
}

// --- The frame -----------------------------------------------------------------------------------

void KWindowSoftware::flipBackBuffer(bool waitWhileInactiveToo, bool) {
  KSoftwareState& state = softwareState();
  if (state.ready()) {
    if (frameOpen) state.api.gfxEndRendering(true);
    frameOpen = false;
    // The target stack is emptied between the two frames, so a picture left as target in the old
    // frame does not receive the drawing of the new one.
    KGraphicSoftware::resetRenderTargets();
    state.api.gfxBeginRendering();
    frameOpen = true;
  }
  // Events are handled even without a library, so the window keeps responding.
  processEvents();
  if (waitWhileInactiveToo) waitWhileInactive();
  focusLost = false;
}

// --- Views ---------------------------------------------------------------------------------------

void KWindowSoftware::setDefaultView() { setWorldView(0, 0, 0, 1.0f, false); }

void KWindowSoftware::setWorldView(float tx, float ty, float angle, float zoom, bool clearScreen) {
  KSoftwareState& state = softwareState();
  if (state.ready()) {
    float matrix[9];
    // The library takes the move as a fraction of the view, so tx = 200 in a view 800 wide becomes
    // 0.25. The view size follows the render target being drawn into, and 1 replaces a size not
    // yet set to avoid dividing by zero.
    const float viewW = state.viewWidth > 0 ? static_cast<float>(state.viewWidth) : 1.0f;
    const float viewH = state.viewHeight > 0 ? static_cast<float>(state.viewHeight) : 1.0f;
    state.api.gfxGetRotationAndTranslationMatrix(angle * kDegreesToLibraryRadians, zoom, tx / viewW, ty / viewH,
                                                 matrix);
    state.api.gfxSetTransformationMatrix(matrix);
    if (clearScreen) state.api.gfxClearScreen(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
  }
  // Updated even when the library is absent. The comparison is exact, so an angle of 360 does not
  // count as the identity.
  state.identityView = angle == 0 && zoom == 1.0f && tx == 0 && ty == 0;
}

// --- Fullscreen and windowed ---------------------------------------------------------------------

bool KWindowSoftware::changeDisplay(bool toFullScreen) {
  char device[32];
  primaryDisplayName(device);
  // A null device name makes ChangeDisplaySettingsEx act on the default display, so the switch is
  // still tried when the primary name was not found.
  const char* name = device[0] ? device : nullptr;
  if (!toFullScreen) return ChangeDisplaySettingsExA(name, nullptr, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL;
  DEVMODEA mode = {};
  mode.dmSize = sizeof(mode);
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  return ChangeDisplaySettingsExA(name, &mode, nullptr, CDS_FULLSCREEN, nullptr) == DISP_CHANGE_SUCCESSFUL;
}

void KWindowSoftware::setFullScreen(bool wanted) {
  // wanted == !windowed means the window is already in the requested mode: with windowed false,
  // asking for fullscreen returns here.
  if (!window || wanted == !windowed) return;
  logMessage("Software: Switch to %s mode", wanted ? "fullscreen" : "windowed");
  // A refused mode leaves the window as it was, windowed flag included.
  if (!changeDisplay(wanted)) return;
  windowed = !wanted;
  fullScreen = wanted;
  const DWORD style = wanted ? K_FULLSCREEN_STYLE : K_CAPTIONED_STYLE;
  SetWindowLongPtrA(window, GWL_STYLE, style);
  // AdjustWindowRect grows the game-size rectangle by the borders and caption of the new style, so
  // the drawing area stays width x height and the outer size is what gets centred.
  RECT outer = {0, 0, width, height};
  AdjustWindowRect(&outer, style, FALSE);
  const int outerW = outer.right - outer.left, outerH = outer.bottom - outer.top;
  const int x = wanted ? 0 : centredPosition(GetSystemMetrics(SM_CXSCREEN), outerW);
  const int y = wanted ? 0 : centredPosition(GetSystemMetrics(SM_CYSCREEN), outerH);
  SetWindowPos(window, HWND_BOTTOM, x, y, outerW, outerH, 0);
  SetForegroundWindow(window);
  ShowWindow(window, SW_SHOWDEFAULT);
  UpdateWindow(window);
}
