// The engine's window: the program's one top-level window together with the rendering device
// behind it, its message handling, the frame presentation and the 2D view in which pictures are
// drawn. One implementation per renderer; the window factory (KFactory.h) makes the right one.
// This header is portable: it names the Win32 types it needs without including windows.h.
#pragma once

#include <cstdint>

// The Win32 window handle, declared exactly as windows.h declares it, so both may be included.
struct HWND__;
typedef HWND__* HWND;

class KPixelShader;

/** What a KWindowEvent reports; the Win32 message(s) behind each value are listed. */
enum KWindowEventType : int32_t {
  KEVENT_OTHER = 0,         ///< any message not below (also WM_MBUTTONDBLCLK and WM_COMMAND)
  KEVENT_MOUSEMOVE = 1,     ///< WM_MOUSEMOVE
  KEVENT_MOUSEUP = 2,       ///< WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP
  KEVENT_MOUSEDOWN = 3,     ///< WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN
  KEVENT_CHAR = 5,          ///< WM_CHAR
  KEVENT_KEYDOWN = 6,       ///< WM_KEYDOWN
  KEVENT_KEYUP = 7,         ///< WM_KEYUP
  KEVENT_DOUBLECLICK = 8,   ///< WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK
  KEVENT_WHEEL = 11,        ///< WM_MOUSEWHEEL
  KEVENT_CONTEXTMENU = 12,  ///< WM_CONTEXTMENU
  KEVENT_ACTIVATED = 13,    ///< WM_ACTIVATE with WA_ACTIVE or WA_CLICKACTIVE
  KEVENT_DEACTIVATED = 14,  ///< WM_ACTIVATE with WA_INACTIVE
};

/** One window message as the game's callback sees it; valid only during the call. */
struct KWindowEvent {
  int32_t type;        ///< KWindowEventType
  int32_t mouseX;      ///< mouse x in game pixels, cut to 16 bits and sign-extended
  int32_t mouseY;      ///< mouse y in game pixels, likewise
  int32_t button;      ///< 1 left, 2 right, 3 middle; 0 for other messages
  int16_t wheelDelta;  ///< WM_MOUSEWHEEL: the high word of wParam (multiples of 120)
  uint8_t character;   ///< WM_CHAR: the character; WM_KEYDOWN: the scan code; WM_KEYUP: the key
  int32_t virtualKey;  ///< WM_KEYDOWN, WM_KEYUP: wParam
  uint32_t message;    ///< the Win32 message number
  int32_t keyCode;     ///< KKeyCode of the key for WM_KEYDOWN, WM_KEYUP; K_NONE (100) otherwise
  int32_t lParam;      ///< the message's lParam
};

/** The game's event callback; returning false stops the message (the window answers 0). */
typedef bool (*KWindowEventCallback)(KWindowEvent* event);
/**
 * A hook run before the callback with the raw message (window, message, wParam, lParam);
 * returning false stops the message likewise, and no event is built.
 */
typedef bool (*KWindowMessageHook)(HWND window, unsigned int message, uintptr_t wParam, intptr_t lParam);

/** Result codes of KWindow::createGameWindow. */
enum KWindowResult : int {
  K_WINDOW_OK = 0,
  K_WINDOW_NO_DEVICE = 1,        ///< no window, rendering interface or rendering context
  K_WINDOW_NO_MODE = 2,          ///< no usable display mode, depth-buffer format or device
  K_WINDOW_REQUIREMENTS = 3,     ///< the device falls short of the requirements
};

/** Command of the two accelerator keys (Alt+Return, F10); arrives as WM_COMMAND. */
constexpr int K_WINDOW_ACCELERATOR_COMMAND = 1024;

class KWindow {
 public:
  KWindow() = default;
  KWindow(const KWindow&) = delete;
  KWindow& operator=(const KWindow&) = delete;

  /** setWorldView(0, 0, 0, 1, false): game pixels 1:1, origin top-left, y downward. */
  virtual void setDefaultView() = 0;
  /** Translates by (tx, ty), turns by angle degrees and scales by zoom about the game area's
      centre; depth testing off; with clearScreen the target is cleared first. */
  virtual void setWorldView(float tx, float ty, float angle, float zoom, bool clearScreen) = 0;
  virtual void setWorldViewForSize(float viewWidth, float viewHeight, float tx, float ty, float angle, float zoom) = 0;
  virtual void setViewport(float x, float y, float width, float height) = 0;
  virtual void setClearColor(float red, float green, float blue, float alpha) = 0;
  virtual void beginDepthMode(bool clearDepth, bool writeDepth) = 0;
  virtual void endDepthMode() = 0;
  virtual ~KWindow() = default;
  /** Creates the OS window and the device; a KWindowResult. */
  virtual int createGameWindow(short width, short height, short depth, bool windowed, const char* title,
                               short displayWidth, short displayHeight) = 0;
  virtual void terminate() = 0;
  virtual void setFullScreen(bool fullScreen) = 0;
  virtual bool hasFocus() = 0;
  virtual void setTitle(const char* title) = 0;
  /** Presents the frame and handles messages; see the variants for the inactive wait. */
  virtual void flipBackBuffer(bool waitWhileInactive, bool resetView) = 0;
  virtual void processEvents() = 0;
  virtual bool isQuit() = 0;
  virtual void setQuit(bool quit) = 0;
  virtual HWND getWindowHandle() = 0;
  /** > 0 caps the frame rate, 0 removes the cap, < 0 removes it and turns vertical sync off. */
  virtual void setMaxFrameRate(int framesPerSecond) = 0;
  virtual bool supportsNonSquareTextures() = 0;
  virtual bool isHardwareAccelerated() = 0;
  virtual void setNonSquareTextures(bool enable) = 0;
  /** format 0 BMP, 1 JPEG, 2 TGA, 3 PNG; width, height > 0 save a scaled copy. */
  virtual bool saveBackBuffer(const char* fileName, int format, int width, int height) = 0;
  virtual void setFadeLevel(float level) = 0;
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
  virtual int getDepth() = 0;
  virtual int getDisplayWidth() = 0;
  virtual int getDisplayHeight() = 0;
  virtual void restoreWindow() = 0;
  virtual void minimizeWindow() = 0;
  virtual void setSoftwareCursor(bool enable) = 0;
  virtual int getTotalVideoMemoryKB() = 0;
  virtual int getFreeTextureMemoryKB() = 0;
  virtual int getUsedTextureMemoryKB() = 0;
  /** Texture objects the renderer holds on its device now; -1 where it does not count them. */
  virtual int liveDeviceTextures() { return -1; }
  virtual void setAspectCorrection(bool enable) = 0;
  /** Copies the device's name, cut to bufferSize - 1 characters; nothing for bufferSize 0. */
  virtual void getRendererName(char* buffer, int bufferSize) = 0;
  virtual bool getMaxTextureSize(int* width, int* height) = 0;
  virtual void setRequirements(int minTextureSize, int minVideoMemoryBytes, int flags) = 0;
  virtual void setMessageHook(KWindowMessageHook hook) = 0;
  virtual void setEventCallback(KWindowEventCallback callback) = 0;
  virtual void setPixelShader(KPixelShader* shader) = 0;
  virtual void setPixelShaderConstant(int registerIndex, const float* values) = 0;
  virtual void clearPixelShader() = 0;
};

/**
 * Copies `text` into `buffer` cut to bufferSize - 1 characters and ended with a zero byte;
 * nothing when bufferSize is 0 or less or buffer is null. Serves getRendererName of every variant.
 */
void copyRendererName(const char* text, char* buffer, int bufferSize);
