// The portable part of the input: the key table, the wheel delta, the mouse mapping and the
// software cursor. The system queries are in KInputWin32.cpp (KInputPosix.cpp natively).
#include "KInput.h"

#include <cmath>

#include "KFactory.h"
#include "KGraphic.h"

// Row i must hold the key code i, because adaptKeyTable indexes the rows by code; a key added in
// the middle has to shift the enumeration and the rows together.
KInputKeyRow KInputKeyTable[K_KEY_TABLE_ROWS] = {
    {K_LEFT, 0x25, 0}, {K_UP, 0x26, 0}, {K_DOWN, 0x28, 0}, {K_RIGHT, 0x27, 0}, {K_SPACE, 0x20, 0},
    {K_LSHIFT, 0xA0, 0}, {K_RSHIFT, 0xA1, 0}, {K_RETURN, 0x0D, 0}, {K_RCONTROL, 0xA3, 0}, {K_LCONTROL, 0xA2, 0},
    {K_F1, 0x70, 0}, {K_F2, 0x71, 0}, {K_F3, 0x72, 0}, {K_F4, 0x73, 0}, {K_F5, 0x74, 0}, {K_F6, 0x75, 0},
    {K_F7, 0x76, 0}, {K_F8, 0x77, 0}, {K_F9, 0x78, 0}, {K_F10, 0x79, 0}, {K_F11, 0x7A, 0}, {K_F12, 0x7B, 0},
    {K_BACKSPACE, 0x08, 0}, {K_TAB, 0x09, 0}, {K_ESCAPE, 0x1B, 0},
    {K_A, 0x41, 0}, {K_B, 0x42, 0}, {K_C, 0x43, 0}, {K_D, 0x44, 0}, {K_E, 0x45, 0}, {K_F, 0x46, 0},
    {K_G, 0x47, 0}, {K_H, 0x48, 0}, {K_I, 0x49, 0}, {K_J, 0x4A, 0}, {K_K, 0x4B, 0}, {K_L, 0x4C, 0},
    {K_M, 0x4D, 0}, {K_N, 0x4E, 0}, {K_O, 0x4F, 0}, {K_P, 0x50, 0}, {K_Q, 0x51, 0}, {K_R, 0x52, 0},
    {K_S, 0x53, 0}, {K_T, 0x54, 0}, {K_U, 0x55, 0}, {K_V, 0x56, 0}, {K_W, 0x57, 0}, {K_X, 0x58, 0},
    {K_Y, 0x59, 0}, {K_Z, 0x5A, 0},
    {K_0, 0x30, 0}, {K_1, 0x31, 0}, {K_2, 0x32, 0}, {K_3, 0x33, 0}, {K_4, 0x34, 0},
    {K_5, 0x35, 0}, {K_6, 0x36, 0}, {K_7, 0x37, 0}, {K_8, 0x38, 0}, {K_9, 0x39, 0},
    {K_NUMPAD0, 0x60, 0}, {K_NUMPAD1, 0x61, 0}, {K_NUMPAD2, 0x62, 0}, {K_NUMPAD3, 0x63, 0}, {K_NUMPAD4, 0x64, 0},
    {K_NUMPAD5, 0x65, 0}, {K_NUMPAD6, 0x66, 0}, {K_NUMPAD7, 0x67, 0}, {K_NUMPAD8, 0x68, 0}, {K_NUMPAD9, 0x69, 0},
    {K_MULTIPLY, 0x6A, 0}, {K_ADD, 0x6B, 0}, {K_SUBTRACT, 0x6D, 0}, {K_DECIMAL, 0x6E, 0}, {K_DIVIDE, 0x6F, 0},
    {K_CLEAR, 0x0C, 0}, {K_ALT, 0x12, 0}, {K_LWIN, 0x5B, 0}, {K_RWIN, 0x5C, 0}, {K_NUMLOCK, 0x90, 0},
    {K_SCROLLLOCK, 0x91, 0},
    {K_OEM_1, 0xBA, 0}, {K_OEM_PLUS, 0xBB, 0}, {K_OEM_COMMA, 0xBC, 0}, {K_OEM_MINUS, 0xBD, 0},
    {K_OEM_PERIOD, 0xBE, 0}, {K_OEM_2, 0xBF, 0}, {K_OEM_3, 0xC0, 0}, {K_OEM_4, 0xDB, 0}, {K_OEM_5, 0xDC, 0},
    {K_OEM_6, 0xDD, 0}, {K_OEM_7, 0xDE, 0},
    {K_END, 0x23, 0}, {K_HOME, 0x24, 0}, {K_DELETE, 0x2E, 0}, {K_INSERT, 0x2D, 0}, {K_PRINTSCREEN, 0x2C, 0},
    {K_PAGEUP, 0x21, 0}, {K_PAGEDOWN, 0x22, 0},
    {K_NONE, 9999, 0},
};

namespace {

short wheelDelta = 0;
// Owned here; null until the first creation and again after destroySoftwareCursor.
KGraphic* cursorPicture = nullptr;

// The arrow, one character per pixel: W white, B black, . transparent.
const char* const kCursorRows[16] = {
    "WW..............", "WBW.............", "WBBW............", "WBBBW...........",
    "WBBBBW..........", "WBBBBBW.........", "WBBBBBBW........", "WBBBBBBBW.......",
    "WBBBBBBBBW......", "WBBBBBBBW.......", "WBBBBBWW........", "WBBBBBW.........",
    "WBBWBW..........", "WBW.W...........", "WW..............", "................",
};

// Filled once from kCursorRows; the picture keeps a pointer to it, so it lives for the run.
uint32_t cursorPixels[16 * 16];
bool cursorPixelsMade = false;

void makeCursorPixels() {
  if (cursorPixelsMade) return;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const char c = kCursorRows[y][x];
      // Bytes red, green, blue, alpha in memory order (little-endian words).
      uint32_t pixel = 0;
      // Any character but W and B leaves the pixel 0, fully transparent. Black still needs its top
      // byte set, as that is the alpha: 0xFF000000 lies in memory as 0, 0, 0, 255.
      if (c == 'W') pixel = 0xFFFFFFFFu;
      if (c == 'B') pixel = 0xFF000000u;
      // Row by row from the top: y = 2, x = 1 is the first B of "WBBW" and lands at index 33.
      cursorPixels[y * 16 + x] = pixel;
    }
  }
  cursorPixelsMade = true;
}

}  // namespace

// Searches in code order and leaves out the end row, so where two rows share a virtual key the
// lower code wins. After adaptKeyTable(false), 0x10 gives K_LSHIFT and 0x11 gives K_RCONTROL;
// after adaptKeyTable(true) no row holds either value and both give K_NONE.
KKeyCode KInput::keyCodeFromVirtualKey(int virtualKey) {
  for (int i = 0; i < K_KEY_TABLE_ROWS - 1; ++i) {
    if (KInputKeyTable[i].virtualKey == virtualKey) return static_cast<KKeyCode>(KInputKeyTable[i].code);
  }
  return K_NONE;
}

// Both cases write all four rows, so a later call can undo an earlier one.
void KInput::adaptKeyTable(bool distinguishesLeftRight) {
  const uint16_t shift = 0x10, control = 0x11;
  KInputKeyTable[K_LSHIFT].virtualKey = distinguishesLeftRight ? 0xA0 : shift;
  KInputKeyTable[K_RSHIFT].virtualKey = distinguishesLeftRight ? 0xA1 : shift;
  KInputKeyTable[K_RCONTROL].virtualKey = distinguishesLeftRight ? 0xA3 : control;
  KInputKeyTable[K_LCONTROL].virtualKey = distinguishesLeftRight ? 0xA2 : control;
}

// Subtracts in double, where the difference of two ints is exact and cannot overflow. With offset
// 8 and scale 0.5, position 13 gives 2.5 and so 2, position 5 gives -1.5 and so -1.
int KInput::mapMouseCoordinate(int clientPosition, int offset, float scale) {
  const double mapped = std::trunc((double(clientPosition) - double(offset)) * double(scale));
  // Far outside any window only on nonsense input; keep the conversion defined.
  if (mapped > 2147483647.0) return 2147483647;
  if (mapped < -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(mapped);
}

// Replaces the stored value instead of adding to it: 120 stored twice between two reads is read as
// 120.
void KInput::setWheelDelta(short delta) { wheelDelta = delta; }

short KInput::getWheelDelta() {
  const short delta = wheelDelta;
  wheelDelta = 0;
  return delta;
}

const uint32_t* KInput::softwareCursorPixels() {
  makeCursorPixels();
  return cursorPixels;
}

// Keeps a picture that already exists. The pixels must be filled before createFromPixels gets the
// buffer; if createGraphic returns null, the pointer stays null and a later call tries again.
void KInput::createSoftwareCursor() {
  if (cursorPicture) return;
  makeCursorPixels();
  cursorPicture = createGraphic();
  if (cursorPicture) cursorPicture->createFromPixels(cursorPixels, 16, 16, false);
}

void KInput::destroySoftwareCursor() {
  delete cursorPicture;
  // Without this, a second destroy would delete the same picture twice, and drawSoftwareCursor
  // would draw with it instead of making a new one.
  cursorPicture = nullptr;
}

void KInput::drawSoftwareCursor() {
  if (!cursorPicture) createSoftwareCursor();
  // Creation can leave the pointer null; then this draw shows no cursor.
  if (!cursorPicture) return;
  cursorPicture->renderSubAreaBlended(0, 0, 16, 16, static_cast<short>(getMouseX()), static_cast<short>(getMouseY()),
                                      false, false);
}
