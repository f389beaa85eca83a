// The OpenGL window: the Win32 window base with a WGL rendering context, the 2D views, the frame
// flip with its fade and software cursor, vertical sync, the fullscreen switch through display
// settings, the screenshot, and the painting and activation the window procedure handles.
// Windows build only.
#pragma once

#include <windows.h>

#include "KRendererStateGL.h"
#include "platform/KWindowWin32.h"

class KGraphicGL;

class KWindowGL : public KWindowWin32 {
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
  void setFullScreen(bool fullScreen) override;
  void flipBackBuffer(bool waitWhileInactive, bool resetView) override;
  bool supportsNonSquareTextures() override;
  bool isHardwareAccelerated() override;
  void setNonSquareTextures(bool enable) override { rectangleTextures = enable; }
  bool saveBackBuffer(const char* fileName, int format, int width, int height) override;
  int getTotalVideoMemoryKB() override { return -1; }
  int getFreeTextureMemoryKB() override { return 0; }
  int getUsedTextureMemoryKB() override { return 0; }
  int liveDeviceTextures() override { return KRendererStateGL::instance().liveTextures; }
  void getRendererName(char* buffer, int bufferSize) override;
  bool getMaxTextureSize(int* width, int* height) override;
  void setRequirements(int, int, int) override {}
  void setPixelShader(KPixelShader* shader) override;
  void setPixelShaderConstant(int registerIndex, const float* values) override;
  void clearPixelShader() override;

  /** The picture being drawn into, or null while drawing goes to this window; the views of a
      target take its size from the picture itself. */
  KGraphicGL* drawingTarget() const;

  bool createContext(short depth);
  int FillAndSelectPixelFormat(HDC dc, PIXELFORMATDESCRIPTOR* descriptor, short depth);

 protected:
  int createWindowAndDevice(short width, short height, short depth, bool windowed, const char* title,
                            short displayWidth, short displayHeight) override;
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void setVerticalSync(bool on) override;

 private:
  typedef BOOL(WINAPI* SwapIntervalProc)(int interval);

  void drawFade();
  /** Clears to black and presents, keeping the focus-lost flag (a new or switched window). */
  void presentBlack(int frames);

  // The points where the window drives the OpenGL pictures' shared state.
  void picturesTakeScreenSize();
  void picturesTakeContext();
  void picturesForgetWindow();
  void picturesReleaseAll();
  void picturesDropRenderTargets();
  void picturesUseRectangleTextures(bool available);
  /** Draws the quads the pictures queued: before the window reads or changes what they draw into. */
  void picturesFlush();

  float clearColor[4] = {0, 0, 0, 0};
  HGLRC context = nullptr;
  HDC dc = nullptr;
  bool testMode = false;
  bool accelerationKnown = false;
  bool verticalSyncAvailable = false;
  SwapIntervalProc swapInterval = nullptr;
  bool rectangleTextures = false;
  bool hardwareAccelerated = false;
  bool useDepthBuffer = false;
  KPixelShader* boundPixelShader = nullptr;
};
