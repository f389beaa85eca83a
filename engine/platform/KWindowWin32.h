// What every Win32 window of the engine shares, whatever renderer draws its frames: the event
// record built from a message, the window class, the window's style, size and centring, the
// desktop test with its aspect correction, display-mode changes and their restoring, the frame
// cap, the inactive wait, the accelerators and the window procedure's common steps. Each
// renderer's window derives from KWindowWin32 and supplies its device, its frame, its view and
// its full-screen switch (display settings, DirectDraw's exclusive mode or a Direct3D 9 Reset):
// the renderers present, handle messages, cap and wait in different orders, so the base gives
// those steps as building blocks and each flip puts them in its own order. Windows build only.
#pragma once

#include <windows.h>

#include "KWindow.h"
#include "KWindowRules.h"

/** Fills `event` from one message as the window procedures hand it to the game's callback. */
void fillWindowEvent(KWindowEvent* event, UINT message, WPARAM wParam, LPARAM lParam);

/**
 * Runs the hook, then (with an event built by fillWindowEvent) the callback. False when either
 * stopped the message: the window procedure then answers 0 without its own handling.
 */
bool passMessageToGame(HWND window, UINT message, WPARAM wParam, LPARAM lParam, KWindowMessageHook hook,
                       KWindowEventCallback callback);

/** The two-entry accelerator table (Alt+Return and F10, both K_WINDOW_ACCELERATOR_COMMAND). */
HACCEL createWindowAccelerators();

/**
 * Registers an engine window class: CS_DBLCLKS (so that double clicks arrive as messages), the
 * arrow cursor, the program's icon resource 160, `background` as brush. False when it failed
 * for another reason than an existing class of that name.
 */
bool registerEngineWindowClass(const char* className, WNDPROC procedure, HBRUSH background);

/** Stores (or, with null, forgets) the window object of an engine window. */
void setWindowObject(HWND window, void* object);
void* getWindowObject(HWND window);

/** The windowed style (caption, system menu, minimise box, no maximise box) and the fullscreen one. */
constexpr DWORD K_WINDOWED_STYLE = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD K_FULLSCREEN_STYLE = WS_POPUP | WS_VISIBLE;
/** The windowed style of the Direct3D 9 and software windows: a caption and the system menu only,
    shown once the window is made. */
constexpr DWORD K_CAPTIONED_STYLE = WS_CAPTION | WS_SYSMENU;

class KWindowWin32 : public KWindow {
 public:
  /** How a renderer's window answers where the renderers differ. */
  struct Behaviour {
    const char* logPrefix;       ///< "OpenGL: ", "D3D7: ", ...
    LRESULT closeResult;         ///< what WM_CLOSE and WM_DESTROY answer (0 or 1)
    bool postQuitOnClose;        ///< WM_CLOSE and WM_DESTROY also post WM_QUIT
    bool postQuitOnTerminate;    ///< terminate() also posts WM_QUIT
    bool wheelAnswered;          ///< WM_MOUSEWHEEL answers 0 (else it goes on to DefWindowProcA)
    bool oneMessagePerEvents;    ///< processEvents takes one message (else every pending one)
    bool wakeOnFocusLoss;        ///< losing the focus posts WM_APP, which ends a waiting flip
  };

  /** How each renderer's window answers: the OpenGL window answers WM_CLOSE with 0 and posts
      WM_QUIT only from terminate; the Direct3D 7 window answers 0 and posts it; the Direct3D 9
      and software windows answer 1, post it, and let the wheel go on to DefWindowProcA. */
  static const Behaviour kOpenGL, kDirect3D7, kDirect3D9, kSoftware;

  ~KWindowWin32() override;

  /**
   * Creates the OS window and the device once per object: a second call while the first
   * window exists is refused with K_WINDOW_NO_DEVICE and leaves the first window as it was.
   */
  int createGameWindow(short width, short height, short depth, bool windowed, const char* title,
                       short displayWidth, short displayHeight) final;

  void terminate() override;
  bool hasFocus() override;
  void setTitle(const char* title) override;
  void processEvents() override;
  bool isQuit() override { return quit; }
  void setQuit(bool q) override { quit = q; }
  HWND getWindowHandle() override { return window; }
  void setMaxFrameRate(int framesPerSecond) override;
  void setFadeLevel(float level) override { fadeLevel = level; }
  int getWidth() override { return width; }
  int getHeight() override { return height; }
  int getDepth() override { return depth; }
  int getDisplayWidth() override { return width; }
  int getDisplayHeight() override { return height; }
  void restoreWindow() override;
  void minimizeWindow() override;
  void setSoftwareCursor(bool enable) override { softwareCursor = enable; }
  void setAspectCorrection(bool enable) override { aspectCorrectionAllowed = enable; }
  void setMessageHook(KWindowMessageHook hook) override { messageHook = hook; }
  void setEventCallback(KWindowEventCallback callback) override { eventCallback = callback; }

  /** Frame time of the frame cap in milliseconds (0 no cap, negative no cap and no vsync). */
  int frameTime() const { return frameCap.frameTime(); }
  bool isFullScreen() const { return fullScreen; }

 protected:
  explicit KWindowWin32(const Behaviour& behaviour);

  /** The renderer's creation of window and device (called once per object); a KWindowResult. */
  virtual int createWindowAndDevice(short width, short height, short depth, bool windowed, const char* title,
                                    short displayWidth, short displayHeight) = 0;
  /**
   * The renderer's own answer to a message that the hook and the callback let through. The
   * base answers what every window shares (closing, screen saver, wheel); a renderer handles
   * its own messages first and passes the rest on.
   */
  virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  /**
   * Sees every message of the window before the hook and the callback, which may stop it (the
   * Direct3D 9 window lifts its cursor clip on deactivation there); nothing by default. The
   * focus-lost flag is already set by then.
   */
  virtual void messageArrived(UINT, WPARAM, LPARAM) {}
  /** Called when vertical sync is to be switched on (true) or off (false); nothing by default. */
  virtual void setVerticalSync(bool) {}

  // --- Building blocks of creation ----------------------------------------------------------
  /** Records the game size; the view and the game area become the game size at (0, 0). */
  void recordGameSize(short width, short height, short depth);
  /** (Re)creates the accelerator table of this window. */
  void createAccelerators();
  /**
   * Registers `className` and creates a window of it with `style` whose client area is
   * clientWidth x clientHeight, centred on the desktop; the window object is stored with it.
   * `hiddenTestPopup` places a hidden popup of that size at (30, 30) instead (the test windows).
   */
  bool openWindow(const char* className, const char* title, DWORD style, int clientWidth, int clientHeight,
                  HBRUSH background, bool hiddenTestPopup);
  /** Shows the window (`showCommand` of ShowWindow), sets its title and maps the mouse 1:1. */
  void showWindow(const char* title, int showCommand = SW_SHOW);

  /**
   * The desktop test for a size (which may become the desktop's): logs what it found; with
   * aspect correction allowed and not `windowed`, the game area becomes the centred full-height
   * area. True when the desktop counts as wide.
   */
  bool checkWidescreen(int* width, int* height, bool windowed);
  /** The game area back to the game size at (0, 0), aspect correction off. */
  void resetGameArea();
  /** With aspect correction: clips the cursor to the game area and maps the mouse into it
      (only while the system cursor shows; else the cursor is clipped to the game size, and with
      `mapWhenHidden` the mouse mapped 1:1). */
  void clipCursorAndMapMouse(bool mapWhenHidden = false);
  /** The clip of the last clipCursorAndMapMouse set again, without asking whether the cursor shows. */
  void reclipCursor();

  /** Changes the display through GDI (size 0: depth only); the current mode is saved first. */
  bool setDisplayMode(short width, short height, short depth);
  /** Re-applies the mode saved by the last setDisplayMode, when there is one. */
  void restoreDisplayMode();

  /** The outer size of a client area in `style`, and a move of the window centred with it. */
  void moveCentred(DWORD style, int clientWidth, int clientHeight);

  // --- Building blocks of the frame ---------------------------------------------------------
  /** Ends a flip that began at `flipStart` under the frame cap. */
  void endFlipUnderCap(uint32_t flipStart);
  /** The focus-lost flag is cleared and returned (a flip after a focus loss skips its wait). */
  bool takeFocusLost();
  /** Handles messages (blocking) until the window is in front again, is gone or quits (or, for
      the windows that wake on a focus loss, loses the focus while windowed). */
  void waitWhileInactive();
  /** One message through the accelerators, else translated and dispatched. */
  void dispatch(MSG* message);

  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  const Behaviour behaviour;
  HWND window = nullptr;
  HACCEL accelerators = nullptr;
  KWindowMessageHook messageHook = nullptr;
  KWindowEventCallback eventCallback = nullptr;
  bool quit = false;
  bool fullScreen = false;
  /** Set by losing the focus while windowed; the next flip skips its inactive wait once. */
  bool focusLost = false;
  short width = 0, height = 0, depth = 0;
  bool aspectCorrectionAllowed = false;
  bool aspectCorrectionActive = false;
  /** Where the game area lies in the window; the game size at (0, 0) unless corrected. */
  int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
  /** Window pixels per game pixel in the game area: 1 unless aspect correction is in force. */
  float viewportScale = 1.0f;
  /** The fullscreen mode asked for; set again when the program is activated. */
  int displayModeWidth = 0, displayModeHeight = 0;
  KFrameCap frameCap;
  float fadeLevel = 1.0f;
  bool softwareCursor = false;

 private:
  bool cursorClipped = false;
  /** The last clip took the game area (the system cursor showed then), not the game size. */
  bool clipToGameArea = false;
  DEVMODEA savedDisplayMode = {};
  bool displayModeSaved = false;
  /** The class this window registered, unregistered with the window. */
  char registeredClass[64] = {};
};
