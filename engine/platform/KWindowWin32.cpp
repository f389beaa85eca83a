/*
 * Runs the Win32 side of a game window: creation, message pump, cursor clip, display mode and
 * teardown. openWindow stores the object in the window's user data, and windowProcedure reads it
 * back for each message, then calls messageArrived, the hook, the callback and handleMessage in
 * that order. processEvents and waitWhileInactive both feed dispatch, which tries the accelerators
 * before normal delivery. Closing only raises the shared quit flag and, for some renderers, posts
 * WM_QUIT; the destructor does the actual destroying.
 */
#include "KWindowWin32.h"

#include <cstdio>

#include "KInput.h"
#include "KLog.h"
#include "KSystem.h"

namespace {

// Keeps the low 16 bits and reads them as signed, so -5 stays -5 while 40000 becomes -25536 and
// 70000 becomes 4464.
int32_t cutTo16Bits(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

}  // namespace

// The mouse position comes from KInput for every message, not from lParam, whose meaning changes
// with the message. A message without a case keeps KEVENT_OTHER, and the receiver can still tell
// it apart by the raw message number.
void fillWindowEvent(KWindowEvent* event, UINT message, WPARAM wParam, LPARAM lParam) {
  *event = KWindowEvent{};
  event->type = KEVENT_OTHER;
  event->keyCode = K_NONE;
  event->mouseX = cutTo16Bits(KInput::getMouseX());
  event->mouseY = cutTo16Bits(KInput::getMouseY());
  event->message = message;
  // On a 64-bit build LPARAM is wider than this field, so only its low 32 bits survive; a pointer
  // passed in lParam can't be recovered from the event.
  event->lParam = static_cast<int32_t>(lParam);
  switch (message) {
    case WM_MOUSEMOVE: event->type = KEVENT_MOUSEMOVE; break;
    case WM_LBUTTONUP: event->type = KEVENT_MOUSEUP; event->button = 1; break;
    case WM_RBUTTONUP: event->type = KEVENT_MOUSEUP; event->button = 2; break;
    case WM_MBUTTONUP: event->type = KEVENT_MOUSEUP; event->button = 3; break;
    case WM_LBUTTONDOWN: event->type = KEVENT_MOUSEDOWN; event->button = 1; break;
    case WM_RBUTTONDOWN: event->type = KEVENT_MOUSEDOWN; event->button = 2; break;
    case WM_MBUTTONDOWN: event->type = KEVENT_MOUSEDOWN; event->button = 3; break;
    case WM_LBUTTONDBLCLK: event->type = KEVENT_DOUBLECLICK; event->button = 1; break;
    case WM_RBUTTONDBLCLK: event->type = KEVENT_DOUBLECLICK; event->button = 2; break;
    case WM_CHAR:
      event->type = KEVENT_CHAR;
      event->character = static_cast<uint8_t>(wParam & 0xFF);
      break;
    case WM_KEYDOWN:
      event->type = KEVENT_KEYDOWN;
      event->virtualKey = static_cast<int32_t>(wParam);
      event->keyCode = KInput::keyCodeFromVirtualKey(static_cast<int>(wParam));
      // Bits 16 to 23 of lParam hold the keyboard scan code, so a key-down event carries that in
      // `character`, whereas key-up carries the low byte of the virtual key. Text input belongs to
      // KEVENT_CHAR.
      event->character = static_cast<uint8_t>((lParam >> 16) & 0xFF);
      break;
    case WM_KEYUP:
      event->type = KEVENT_KEYUP;
      event->virtualKey = static_cast<int32_t>(wParam);
      event->keyCode = KInput::keyCodeFromVirtualKey(static_cast<int>(wParam));
      event->character = static_cast<uint8_t>(wParam & 0xFF);
      break;
    case WM_MOUSEWHEEL: {
      // HIWORD is unsigned, and the cast to short brings back the sign: 0xFF88 becomes -120, one
      // notch towards the user.
      const short delta = static_cast<short>(HIWORD(wParam));
      event->type = KEVENT_WHEEL;
      event->wheelDelta = delta;
      KInput::setWheelDelta(delta);
      break;
    }
    case WM_CONTEXTMENU: event->type = KEVENT_CONTEXTMENU; break;
    case WM_ACTIVATE:
      // The high word of wParam tells whether the window is minimised, so only the low word may be
      // compared with the WA_ values.
      switch (LOWORD(wParam)) {
        case WA_ACTIVE:
        case WA_CLICKACTIVE: event->type = KEVENT_ACTIVATED; break;
        case WA_INACTIVE: event->type = KEVENT_DEACTIVATED; break;
        default: break;
      }
      break;
    default: break;
  }
}

bool passMessageToGame(HWND window, UINT message, WPARAM wParam, LPARAM lParam, KWindowMessageHook hook,
                       KWindowEventCallback callback) {
  if (hook && !hook(window, message, static_cast<uintptr_t>(wParam), static_cast<intptr_t>(lParam))) return false;
  if (callback) {
    // The event lives on the stack, so the callback must copy whatever it wants to keep after it
    // returns.
    KWindowEvent event;
    fillWindowEvent(&event, message, wParam, lParam);
    if (!callback(&event)) return false;
  }
  return true;
}

// The caller owns the table and frees it with DestroyAcceleratorTable. A matching key press
// reaches the window procedure as WM_COMMAND with K_WINDOW_ACCELERATOR_COMMAND.
HACCEL createWindowAccelerators() {
  ACCEL keys[2] = {};
  keys[0].fVirt = FVIRTKEY | FNOINVERT | FALT;
  keys[0].key = VK_RETURN;
  keys[0].cmd = K_WINDOW_ACCELERATOR_COMMAND;
  keys[1].fVirt = FVIRTKEY;
  keys[1].key = VK_F10;
  keys[1].cmd = K_WINDOW_ACCELERATOR_COMMAND;
  return CreateAcceleratorTableA(keys, 2);
}

bool registerEngineWindowClass(const char* className, WNDPROC procedure, HBRUSH background) {
  HINSTANCE module = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = module;
  windowClass.hIcon = LoadIconA(module, MAKEINTRESOURCEA(160));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = className;
  if (RegisterClassA(&windowClass)) return true;
  // When the class exists already, Windows keeps the first registration, so the procedure and
  // brush given here take no effect.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Until this is called, getWindowObject gives null, which windowProcedure takes as a window
// without an object.
void setWindowObject(HWND window, void* object) {
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
}

void* getWindowObject(HWND window) { return reinterpret_cast<void*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }

// --- The window base -----------------------------------------------------------------------------

namespace {

uint32_t systemClock(void*) { return getMilliseconds(); }

}  // namespace

//                                        prefix      close quitOnClose quitOnTerminate wheel oneMessage wake
const KWindowWin32::Behaviour KWindowWin32::kOpenGL = {"OpenGL: ", 0, false, true, true, true, false};
const KWindowWin32::Behaviour KWindowWin32::kDirect3D7 = {"D3D7: ", 0, true, false, true, false, false};
const KWindowWin32::Behaviour KWindowWin32::kDirect3D9 = {"D3D9: ", 1, true, false, false, false, true};
const KWindowWin32::Behaviour KWindowWin32::kSoftware = {"Software: ", 1, true, false, false, false, true};

KWindowWin32::KWindowWin32(const Behaviour& b) : behaviour(b) {}

// The derived part of the object is already gone here, so no message may reach it any more: the
// hook and callback are dropped first, then the window is detached and destroyed.
KWindowWin32::~KWindowWin32() {
  messageHook = nullptr;
  eventCallback = nullptr;
  if (accelerators) {
    DestroyAcceleratorTable(accelerators);
    accelerators = nullptr;
  }
  if (window && IsWindow(window)) {
    // DestroyWindow sends WM_DESTROY before it returns. With the object detached, that message
    // goes to DefWindowProcA instead of handleMessage, which could post a WM_QUIT meant for
    // closing by the user.
    setWindowObject(window, nullptr);
    DestroyWindow(window);
  }
  window = nullptr;
  // The cursor is free again once the game area it was confined to is gone.
  if (cursorClipped) ClipCursor(nullptr);
  // Windows refuses to unregister a class that still has windows, hence the place after
  // DestroyWindow. The name from getWindowClassName serves when openWindow never recorded one.
  UnregisterClassA(registeredClass[0] ? registeredClass : getWindowClassName(), GetModuleHandleA(nullptr));
  restoreDisplayMode();
  quit = true;
}

int KWindowWin32::createGameWindow(short w, short h, short d, bool windowed, const char* title, short displayWidth,
                                   short displayHeight) {
  if (window) {
    // One object drives one OS window and one device: a second window would leave the first
    // one pointing at this object after it is deleted.
    logMessage("%screateGameWindow on a window that exists already, refused", behaviour.logPrefix);
    return K_WINDOW_NO_DEVICE;
  }
  return createWindowAndDevice(w, h, d, windowed, title ? title : "", displayWidth, displayHeight);
}

void KWindowWin32::terminate() {
  quit = true;
  if (behaviour.postQuitOnTerminate) PostQuitMessage(0);
}

bool KWindowWin32::hasFocus() { return window && GetForegroundWindow() == window; }

void KWindowWin32::setTitle(const char* title) {
  if (window) SetWindowTextA(window, title ? title : "");
}

void KWindowWin32::restoreWindow() {
  if (window) ShowWindow(window, SW_SHOWNORMAL);
}

void KWindowWin32::minimizeWindow() {
  if (window) ShowWindow(window, SW_MINIMIZE);
}

// The cap is stored first because wantsVerticalSync answers from the new value. This method only
// ever switches vertical sync off, never on.
void KWindowWin32::setMaxFrameRate(int framesPerSecond) {
  frameCap.setMaxFrameRate(framesPerSecond);
  if (!frameCap.wantsVerticalSync()) setVerticalSync(false);
}

void KWindowWin32::processEvents() {
  MSG message;
  // With this set, further messages stay queued until the next call, so a burst of input is spread
  // over several calls.
  if (behaviour.oneMessagePerEvents) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) dispatch(&message);
    return;
  }
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) dispatch(&message);
}

void KWindowWin32::dispatch(MSG* message) {
  // A translated accelerator has already been delivered as WM_COMMAND; dispatching the key message
  // too would handle the press twice. TranslateMessage is what produces the WM_CHAR behind
  // KEVENT_CHAR.
  if (!accelerators || !TranslateAcceleratorA(window, accelerators, message)) {
    TranslateMessage(message);
    DispatchMessageA(message);
  }
}

// --- Creation ------------------------------------------------------------------------------------

void KWindowWin32::recordGameSize(short w, short h, short d) {
  width = w;
  height = h;
  depth = d;
  // Must follow the assignments above, since the game area is copied from width and height.
  resetGameArea();
}

void KWindowWin32::resetGameArea() {
  viewportX = viewportY = 0;
  viewportWidth = width;
  viewportHeight = height;
  viewportScale = 1.0f;
  aspectCorrectionActive = false;
}

void KWindowWin32::createAccelerators() {
  if (accelerators) DestroyAcceleratorTable(accelerators);
  accelerators = createWindowAccelerators();
}

bool KWindowWin32::openWindow(const char* className, const char* title, DWORD style, int clientWidth,
                              int clientHeight, HBRUSH background, bool hiddenTestPopup) {
  // The destructor needs this copy to unregister the class; the buffer holds names of up to 63
  // characters.
  std::snprintf(registeredClass, sizeof(registeredClass), "%s", className);
  if (!registerEngineWindowClass(className, windowProcedure, background)) {
    // Logged only: CreateWindowExA below decides whether opening succeeds.
    logMessage("%sRegisterClass FAILED (error %lu)", behaviour.logPrefix, static_cast<unsigned long>(GetLastError()));
  }
  HINSTANCE module = GetModuleHandleA(nullptr);
  // Clears any error left by registration, so that the code logged below belongs to the window
  // creation.
  SetLastError(0);
  if (hiddenTestPopup) {
    // WS_POPUP has no border, so the client size is also the outer size, and without WS_VISIBLE
    // the window stays hidden.
    window = CreateWindowExA(0, className, title, WS_POPUP, 30, 30, clientWidth, clientHeight, nullptr, nullptr, module,
                             nullptr);
  } else {
    RECT outer = {0, 0, clientWidth, clientHeight};
    // The rectangle grows outwards from the client area, so left and top can turn negative. If
    // 800x600 became {-8, -31, 808, 608}, the outer size would be 816x639.
    AdjustWindowRect(&outer, style, FALSE);
    const int outerW = outer.right - outer.left, outerH = outer.bottom - outer.top;
    window = CreateWindowExA(0, className, title, style, centredPosition(GetSystemMetrics(SM_CXSCREEN), outerW),
                             centredPosition(GetSystemMetrics(SM_CYSCREEN), outerH), outerW, outerH, nullptr, nullptr,
                             module, nullptr);
  }
  if (!window) {
    logMessage("%sCreateWindowEx FAILED (error %lu)", behaviour.logPrefix, static_cast<unsigned long>(GetLastError()));
    return false;
  }
  // Messages sent while CreateWindowExA runs arrive before this line and take the branch of
  // windowProcedure that has no object.
  setWindowObject(window, this);
  return true;
}

void KWindowWin32::showWindow(const char* title, int showCommand) {
  setTitle(title);
  ShowWindow(window, showCommand);
  UpdateWindow(window);
}

void KWindowWin32::moveCentred(DWORD style, int clientWidth, int clientHeight) {
  RECT outer = {0, 0, clientWidth, clientHeight};
  AdjustWindowRect(&outer, style, FALSE);
  const int outerW = outer.right - outer.left, outerH = outer.bottom - outer.top;
  MoveWindow(window, centredPosition(GetSystemMetrics(SM_CXSCREEN), outerW),
             centredPosition(GetSystemMetrics(SM_CYSCREEN), outerH), outerW, outerH, TRUE);
}

// Width and height are rewritten only when correction applies; a wide desktop without it still
// returns true and leaves them alone. Calling recordGameSize afterwards would reset the corrected
// area.
bool KWindowWin32::checkWidescreen(int* w, int* h, bool windowed) {
  const int desktopW = GetSystemMetrics(SM_CXSCREEN), desktopH = GetSystemMetrics(SM_CYSCREEN);
  aspectCorrectionActive = false;
  logMessage("%sDesktop is %dx%d", behaviour.logPrefix, desktopW, desktopH);
  const KDesktopFit fit = fitGameToDesktop(desktopW, desktopH, *w, *h, aspectCorrectionAllowed, windowed);
  if (!fit.wide) {
    logMessage("%sWidescreen not detected", behaviour.logPrefix);
    return false;
  }
  logMessage("%sWidescreen detected", behaviour.logPrefix);
  if (fit.corrected) {
    aspectCorrectionActive = true;
    viewportX = fit.areaX;
    viewportY = fit.areaY;
    viewportWidth = fit.areaWidth;
    viewportHeight = fit.areaHeight;
    viewportScale = fit.scale;
    logMessage("%sEnabling aspect correction, game window resized to %dx%d", behaviour.logPrefix, viewportWidth,
               viewportHeight);
    *w = fit.modeWidth;
    *h = fit.modeHeight;
  }
  return true;
}

void KWindowWin32::clipCursorAndMapMouse(bool mapWhenHidden) {
  CURSORINFO info = {};
  info.cbSize = sizeof(info);
  // A failed query counts as a hidden cursor. The answer is kept so that reclipCursor can repeat
  // the same choice later.
  clipToGameArea = GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING);
  reclipCursor();
  if (!clipToGameArea && mapWhenHidden) KInput::init(window, 1.0f, 0, 0);
}

void KWindowWin32::reclipCursor() {
  cursorClipped = true;
  // ClipCursor keeps the cursor left of the rectangle's right edge and above its bottom edge,
  // so those edges lie one past the area's last column and row, which stay reachable.
  if (clipToGameArea) {
    // ClipCursor works in screen coordinates, so this fits a window whose client area starts at
    // the desktop's top left corner. With viewportX 240 and viewportWidth 1440 the right edge is
    // 1680 and the cursor reaches column 1679.
    RECT clip = {viewportX, viewportY, viewportX + viewportWidth, viewportY + viewportHeight};
    ClipCursor(&clip);
    KInput::init(window, mouseScaleForArea(width, viewportWidth), viewportX, viewportY);
  } else {
    RECT clip = {0, 0, width, height};
    ClipCursor(&clip);
  }
}

bool KWindowWin32::setDisplayMode(short w, short h, short d) {
  DEVMODEA current = {};
  current.dmSize = sizeof(current);
  const bool known = EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current) != 0;
  KDisplayModeRequest attempts[2];
  // An unknown refresh rate is passed as 0. The attempts are tried in order and the first one
  // Windows accepts ends the loop.
  displayModeAttempts(w, h, d, known ? static_cast<int>(current.dmDisplayFrequency) : 0, attempts);
  for (const KDisplayModeRequest& attempt : attempts) {
    // The mode restored later is the one in force just before the change.
    current = {};
    current.dmSize = sizeof(current);
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current)) {
      savedDisplayMode = current;
      displayModeSaved = true;
    }
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmBitsPerPel = static_cast<DWORD>(attempt.bitsPerPixel);
    // Windows reads only the members named in dmFields, so a width or frequency of 0 is left out
    // rather than requested as zero.
    mode.dmFields = DM_BITSPERPEL;
    if (attempt.width > 0) {
      mode.dmPelsWidth = static_cast<DWORD>(attempt.width);
      mode.dmPelsHeight = static_cast<DWORD>(attempt.height);
      mode.dmFields |= DM_PELSWIDTH | DM_PELSHEIGHT;
    }
    if (attempt.frequency > 0) {
      mode.dmDisplayFrequency = static_cast<DWORD>(attempt.frequency);
      mode.dmFields |= DM_DISPLAYFREQUENCY;
    }
    // CDS_FULLSCREEN makes the change temporary: it isn't written to the registry as the user's
    // setting.
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return true;
  }
  return false;
}

void KWindowWin32::restoreDisplayMode() {
  if (displayModeSaved) ChangeDisplaySettingsA(&savedDisplayMode, CDS_FULLSCREEN);
}

// --- The frame -----------------------------------------------------------------------------------

void KWindowWin32::endFlipUnderCap(uint32_t flipStart) { frameCap.endFlip(flipStart, systemClock, nullptr); }

// Reading clears the flag, so one focus loss is reported to one caller only.
bool KWindowWin32::takeFocusLost() {
  const bool lost = focusLost;
  focusLost = false;
  return lost;
}

void KWindowWin32::waitWhileInactive() {
  // The wait ends when the window is in front again, is gone, or the program quits.
  while (window && IsWindow(window) && GetForegroundWindow() != window && !quit &&
         !(behaviour.wakeOnFocusLoss && focusLost)) {
    MSG message;
    // Blocks until a message is queued, and the loop condition is tested only after that. A focus
    // loss is sent, not queued, and would not end the call by itself, which is why windowProcedure
    // posts WM_APP.
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      quit = true;  // WM_QUIT
      break;
    }
    // GetMessageA returns -1 on an error; going on would dispatch an unfilled message.
    if (got < 0) break;
    dispatch(&message);
  }
}

// --- Window procedure ----------------------------------------------------------------------------

LRESULT CALLBACK KWindowWin32::windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  KWindowWin32* self = static_cast<KWindowWin32*>(getWindowObject(hwnd));
  if (self) {
    // Recorded before the hook runs, so a hook that stops WM_KILLFOCUS can't hide the loss from
    // the next flip.
    if (message == WM_KILLFOCUS && !self->fullScreen) {
      self->focusLost = true;
      if (self->behaviour.wakeOnFocusLoss) PostMessageA(hwnd, WM_APP, 0, 0);
    }
    self->messageArrived(message, wParam, lParam);
    if (!passMessageToGame(hwnd, message, wParam, lParam, self->messageHook, self->eventCallback)) return 0;
    return self->handleMessage(message, wParam, lParam);
  }
  if (message == WM_PAINT) {
    // Before the object is known the frame loop cannot paint; the region is validated so the
    // paint does not repeat.
    ValidateRect(hwnd, nullptr);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT KWindowWin32::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:
      // Closing does not destroy the window: the game leaves its loop and deletes the object.
      quit = true;
      if (behaviour.postQuitOnClose) PostQuitMessage(0);
      return behaviour.closeResult;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wParam internally, so they are masked off before
      // comparing: 0xF142 becomes 0xF140. Answering 0 keeps the screen saver and monitor
      // power-down from starting.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
      break;
    case WM_MOUSEWHEEL:
      // fillWindowEvent stores the delta only when a callback is set, so it is stored here as well
      // for windows without one.
      KInput::setWheelDelta(static_cast<short>(HIWORD(wParam)));
      if (behaviour.wheelAnswered) return 0;
      break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
