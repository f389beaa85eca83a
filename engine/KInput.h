// The engine's polled view of the keyboard and mouse: whether keys and buttons are down now and
// where the mouse is, in game pixels. Static functions over module-wide state. The windows
// configure it when they are created or change mode; their window procedures translate virtual
// keys through it and store wheel movements in it. It also owns the built-in 16 x 16 software
// cursor. Portable header; the system queries live in the Win32 source (natively no key is
// down and the mouse stands at the origin).
#pragma once

#include <cstdint>

#include "KWindow.h"  // HWND

/** The engine's key codes; K_NONE is no key. */
enum KKeyCode : int32_t {
  K_LEFT = 0, K_UP, K_DOWN, K_RIGHT, K_SPACE,
  K_LSHIFT = 5, K_RSHIFT, K_RETURN, K_RCONTROL, K_LCONTROL,
  K_F1 = 10, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_F11, K_F12,
  K_BACKSPACE = 22, K_TAB, K_ESCAPE,
  K_A = 25, K_B, K_C, K_D, K_E, K_F, K_G, K_H, K_I, K_J, K_K, K_L, K_M,
  K_N, K_O, K_P, K_Q, K_R, K_S, K_T, K_U, K_V, K_W, K_X, K_Y, K_Z,
  K_0 = 51, K_1, K_2, K_3, K_4, K_5, K_6, K_7, K_8, K_9,
  K_NUMPAD0 = 61, K_NUMPAD1, K_NUMPAD2, K_NUMPAD3, K_NUMPAD4,
  K_NUMPAD5, K_NUMPAD6, K_NUMPAD7, K_NUMPAD8, K_NUMPAD9,
  K_MULTIPLY = 71, K_ADD, K_SUBTRACT, K_DECIMAL, K_DIVIDE,
  K_CLEAR = 76, K_ALT, K_LWIN, K_RWIN, K_NUMLOCK, K_SCROLLLOCK,
  K_OEM_1 = 82, K_OEM_PLUS, K_OEM_COMMA, K_OEM_MINUS, K_OEM_PERIOD, K_OEM_2, K_OEM_3,
  K_OEM_4, K_OEM_5, K_OEM_6, K_OEM_7,
  K_END = 93, K_HOME, K_DELETE, K_INSERT, K_PRINTSCREEN, K_PAGEUP, K_PAGEDOWN,
  K_NONE = 100,
};

/** One row of the key table: a key code and its Windows virtual key. */
struct KInputKeyRow {
  int32_t code;
  uint16_t virtualKey;
  uint16_t unused;
};

/** Rows of the key table: codes 0 to 99 in order, then the end row {K_NONE, 9999}. */
constexpr int K_KEY_TABLE_ROWS = 101;
/** The key table, indexed by key code. Writable: init adapts the Shift and Control rows. */
extern KInputKeyRow KInputKeyTable[K_KEY_TABLE_ROWS];

class KInput {
 public:
  /** Remembers the window and the mapping from client pixels to game pixels. */
  static void init(HWND window, float mouseScale, int offsetX, int offsetY);
  static bool isKeyDown(KKeyCode key);
  /** Spins until the key is released. */
  static void waitKeyReleased(KKeyCode key);
  /** The code of the first table row with this virtual key; K_NONE when none. */
  static KKeyCode keyCodeFromVirtualKey(int virtualKey);
  static int getMouseX();
  static int getMouseY();
  /** The physical buttons, honouring swapped buttons. */
  static bool isLeftButtonDown();
  static bool isRightButtonDown();
  static void setWheelDelta(short delta);
  /** The stored wheel delta; reading clears it. */
  static short getWheelDelta();
  /** Shows (hides) the system cursor however often it was hidden (shown) before. */
  static void showCursor();
  static void hideCursor();
  static void createSoftwareCursor();
  static void destroySoftwareCursor();
  /** Draws the 16 x 16 arrow with its point at the mouse position (made on first use). */
  static void drawSoftwareCursor();

  // --- Pure helpers (no system calls), shared by the implementations and tested directly ----

  /** (clientPosition - offset) * scale, truncated towards zero. */
  static int mapMouseCoordinate(int clientPosition, int offset, float scale);
  /** Rows 5, 6 become VK_SHIFT and 8, 9 VK_CONTROL on systems that do not tell left from right;
      the other rows (and these on NT systems) keep the standard virtual keys. */
  static void adaptKeyTable(bool distinguishesLeftRight);
  /** The software cursor's 16 x 16 pixels, bytes red, green, blue, alpha, top row first. */
  static const uint32_t* softwareCursorPixels();
};
