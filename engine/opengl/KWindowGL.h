// The OpenGL window: a Win32 window with a WGL rendering context, the 2D views, the frame flip
// with its frame cap, fade and software cursor, the inactive wait, fullscreen display modes and
// the window procedure that hands messages to the game as events. Windows build only.
#pragma once

#include <windows.h>

#include "KWindow.h"

class KWindowGL : public KWindow {
 public:
  explicit KWindowGL(bool useDepthBuffer);
  /** The hidden acceleration-test window. */
  KWindowGL();
  ~KWindowGL() override;

  void setDefaultView() override;
  void setWorldView(float tx, float ty, float angle, float zoom, bool clearScreen) override;
  void setWorldViewForSize(float viewWidth, float viewHeight, float tx, float ty, float angle, float zoom) override;
  void setViewport(float, float, float, float) override {}
  void setClearColor(float red, float green, float blue, float alpha) override;
  void beginDepthMode(bool clearDepth, bool writeDepth) override;
  void endDepthMode() override;
  int createGameWindow(short width, short height, short depth, bool windowed, const char* title, short displayWidth,
                       short displayHeight) override;
  void terminate() override;
  void setFullScreen(bool fullScreen) override;
  bool hasFocus() override;
  void setTitle(const char* title) override;
  void flipBackBuffer(bool waitWhileInactive, bool resetView) override;
  void processEvents() override;
  bool isQuit() override { return quit; }
  void setQuit(bool q) override { quit = q; }
  HWND getWindowHandle() override { return window; }
  void setMaxFrameRate(int framesPerSecond) override;
  bool supportsNonSquareTextures() override;
  bool isHardwareAccelerated() override;
  void setNonSquareTextures(bool enable) override { rectangleTextures = enable; }
  bool saveBackBuffer(const char* fileName, int format, int width, int height) override;
  void setFadeLevel(float level) override { fadeLevel = level; }
  int getWidth() override { return width; }
  int getHeight() override { return height; }
  int getDepth() override { return depth; }
  int getDisplayWidth() override { return width; }
  int getDisplayHeight() override { return height; }
  void restoreWindow() override;
  void minimizeWindow() override;
  void setSoftwareCursor(bool enable) override { softwareCursor = enable; }
  int getTotalVideoMemoryKB() override { return -1; }
  int getFreeTextureMemoryKB() override { return 0; }
  int getUsedTextureMemoryKB() override { return 0; }
  void setAspectCorrection(bool enable) override { aspectCorrectionAllowed = enable; }
  void getRendererName(char* buffer, int bufferSize) override;
  bool getMaxTextureSize(int* width, int* height) override;
  void setRequirements(int, int, int) override {}
  void setMessageHook(KWindowMessageHook hook) override { messageHook = hook; }
  void setEventCallback(KWindowEventCallback callback) override { eventCallback = callback; }
  // The pixel-shader hooks belong to the pixel-shader support, which this program does not
  // contain; the bound shader is only remembered.
  void setPixelShader(KPixelShader* shader) override;
  void setPixelShaderConstant(int, const float*) override {}
  void clearPixelShader() override;

  bool checkWidescreen(int* width, int* height, bool windowed);
  bool createContext(short depth);
  int FillAndSelectPixelFormat(HDC dc, PIXELFORMATDESCRIPTOR* descriptor, short depth);
  bool setDisplayMode(short width, short height, short depth);
  void restoreDisplayMode();

  /** The size of the current drawing target, and whether a render target is active. */
  int viewWidth = 0, viewHeight = 0;
  bool renderTargetActive = false;

  /** Frame time of the frame cap in milliseconds (0 no cap, negative no cap and no vsync). */
  int frameTime() const { return frameTimeMs; }
  bool isFullScreen() const { return fullScreen; }

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void clipCursorAndMapMouse();
  void dispatch(MSG* message);
  void drawFade();

  float clearColor[4] = {0, 0, 0, 0};
  DEVMODEA savedDisplayMode = {};
  bool displayModeSaved = false;
  HGLRC context = nullptr;
  HDC dc = nullptr;
  HWND window = nullptr;
  KWindowMessageHook messageHook = nullptr;
  KWindowEventCallback eventCallback = nullptr;
  bool testMode = false;
  bool accelerationKnown = false;
  bool verticalSyncAvailable = false;
  bool fullScreen = false;
  short width = 0, height = 0, depth = 0;
  bool aspectCorrectionAllowed = false;
  int viewportWidth = 0, viewportHeight = 0, viewportX = 0, viewportY = 0;
  int displayModeWidth = 0, displayModeHeight = 0;
  bool aspectCorrectionActive = false;
  int frameTimeMs = 0;
  bool rectangleTextures = false;
  bool hardwareAccelerated = false;
  bool useDepthBuffer = false;
  float fadeLevel = 1.0f;
  bool quit = false;
  bool softwareCursor = false;
  /** The class this window registered (the test window registers its own). */
  char registeredClass[64] = {};
};
