// The input of the native build, which has no window system: no key or button is ever down and
// the mouse stands at the origin of the game area.
#include "KInput.h"

namespace {
float mouseScale = 1.0f;
int offsetX = 0;
int offsetY = 0;
}  // namespace

void KInput::init(HWND, float scale, int x, int y) {
  mouseScale = scale;
  offsetX = x;
  offsetY = y;
  adaptKeyTable(true);
}

bool KInput::isKeyDown(KKeyCode) { return false; }
void KInput::waitKeyReleased(KKeyCode) {}
int KInput::getMouseX() { return mapMouseCoordinate(offsetX, offsetX, mouseScale); }
int KInput::getMouseY() { return mapMouseCoordinate(offsetY, offsetY, mouseScale); }
bool KInput::isLeftButtonDown() { return false; }
bool KInput::isRightButtonDown() { return false; }
void KInput::showCursor() {}
void KInput::hideCursor() {}
