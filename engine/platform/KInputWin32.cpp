// Keyboard and mouse queries of the input on Win32.
#include <windows.h>

#include "KInput.h"

namespace {

HWND inputWindow = nullptr;
HKL keyboardLayout = nullptr;
float mouseScale = 1.0f;
int offsetX = 0;
int offsetY = 0;

// With no window set the point stays in screen coordinates, and a failed cursor query starts from
// 0, 0.
POINT clientCursor() {
  POINT p = {0, 0};
  GetCursorPos(&p);
  if (inputWindow) ScreenToClient(inputWindow, &p);
  return p;
}

// The top bit says the key is down now; the low bit, pressed since an earlier call, is masked out.
bool asyncDown(int virtualKey) { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

void KInput::init(HWND window, float scale, int x, int y) {
  inputWindow = window;
  mouseScale = scale;
  offsetX = x;
  offsetY = y;
  BYTE keys[256] = {};
  SetKeyboardState(keys);
  keyboardLayout = GetKeyboardLayout(0);
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  if (GetVersionExA(&version)) adaptKeyTable(version.dwPlatformId == VER_PLATFORM_WIN32_NT);
}

bool KInput::isKeyDown(KKeyCode key) {
  // K_NONE itself passes, so the key table needs an entry at that index too.
  if (key < 0 || key > K_NONE) return false;
  // There and back through the scan code: left and right Shift / Control become the generic key.
  const UINT scanCode = MapVirtualKeyExA(KInputKeyTable[key].virtualKey, 0, keyboardLayout);
  const UINT virtualKey = MapVirtualKeyExA(scanCode, 1, keyboardLayout);
  return virtualKey != 0 && asyncDown(static_cast<int>(virtualKey));
}

void KInput::waitKeyReleased(KKeyCode key) {
  while (isKeyDown(key)) {
  }
}

int KInput::getMouseX() { return mapMouseCoordinate(clientCursor().x, offsetX, mouseScale); }
int KInput::getMouseY() { return mapMouseCoordinate(clientCursor().y, offsetY, mouseScale); }

// The asynchronous state follows the physical buttons, so with swapped buttons the logical left
// one is read as VK_RBUTTON.
bool KInput::isLeftButtonDown() { return asyncDown(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON); }
bool KInput::isRightButtonDown() { return asyncDown(GetSystemMetrics(SM_SWAPBUTTON) ? VK_LBUTTON : VK_RBUTTON); }

void KInput::showCursor() {
  // ShowCursor moves a display counter by one and the cursor shows from 0 up: a counter at -3
  // takes three calls.
  while (ShowCursor(TRUE) < 0) {
  }
}

void KInput::hideCursor() {
  while (ShowCursor(FALSE) >= 0) {
  }
}
