#include "KWindowWin32.h"

#include "KInput.h"

namespace {

int32_t cutTo16Bits(int value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

}  // namespace

void fillWindowEvent(KWindowEvent* event, UINT message, WPARAM wParam, LPARAM lParam) {
  *event = KWindowEvent{};
  event->type = KEVENT_OTHER;
  event->keyCode = K_NONE;
  event->mouseX = cutTo16Bits(KInput::getMouseX());
  event->mouseY = cutTo16Bits(KInput::getMouseY());
  event->message = message;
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
      event->character = static_cast<uint8_t>((lParam >> 16) & 0xFF);
      break;
    case WM_KEYUP:
      event->type = KEVENT_KEYUP;
      event->virtualKey = static_cast<int32_t>(wParam);
      event->keyCode = KInput::keyCodeFromVirtualKey(static_cast<int>(wParam));
      event->character = static_cast<uint8_t>(wParam & 0xFF);
      break;
    case WM_MOUSEWHEEL: {
      const short delta = static_cast<short>(HIWORD(wParam));
      event->type = KEVENT_WHEEL;
      event->wheelDelta = delta;
      KInput::setWheelDelta(delta);
      break;
    }
    case WM_CONTEXTMENU: event->type = KEVENT_CONTEXTMENU; break;
    case WM_ACTIVATE:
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
    KWindowEvent event;
    fillWindowEvent(&event, message, wParam, lParam);
    if (!callback(&event)) return false;
  }
  return true;
}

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
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void setWindowObject(HWND window, void* object) {
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
}

void* getWindowObject(HWND window) { return reinterpret_cast<void*>(GetWindowLongPtrA(window, GWLP_USERDATA)); }
