// The Direct3D 7 window: the Win32 window base with DirectDraw 7 surfaces (a primary surface
// with a clipper and an off-screen back buffer when windowed, a flipping chain in exclusive
// fullscreen) and a Direct3D 7 device on the back buffer; the device set-up with its display
// mode, aspect correction, video-memory and texture-size requirements and texture formats; the
// frame with its loss test and re-creation, the fade and the software cursor; the views; the
// fullscreen switch; the screenshot. Windows build only.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include "KD3D7Rules.h"
#include "platform/KWindowWin32.h"

class KGraphicD3D7;

class KWindowD3D7 : public KWindowWin32 {
 public:
  explicit KWindowD3D7(bool useDepthBuffer);
  ~KWindowD3D7() override;

  void setDefaultView() override { setWorldView(0, 0, 0, 1.0f, false); }
  void setWorldView(float tx, float ty, float angle, float zoom, bool clearScreen) override;
  void setWorldViewForSize(float viewWidth, float viewHeight, float tx, float ty, float angle, float zoom) override;
  void setViewport(float x, float y, float width, float height) override;
  void setClearColor(float red, float green, float blue, float alpha) override;
  /** A negative level is kept as 0: fully black. */
  void setFadeLevel(float level) override { fadeLevel = d3d7FadeLevel(level); }
  void beginDepthMode(bool clearDepth, bool writeDepth) override;
  void endDepthMode() override;
  void setFullScreen(bool fullScreen) override;
  void flipBackBuffer(bool waitWhileInactive, bool resetView) override;
  bool supportsNonSquareTextures() override { return true; }
  bool isHardwareAccelerated() override { return true; }
  void setNonSquareTextures(bool) override {}
  bool saveBackBuffer(const char* fileName, int format, int width, int height) override;
  int getDisplayWidth() override { return scaledDisplay ? viewportWidth : width; }
  int getDisplayHeight() override { return scaledDisplay ? viewportHeight : height; }
  int getTotalVideoMemoryKB() override;
  int getFreeTextureMemoryKB() override;
  int getUsedTextureMemoryKB() override { return 0; }
  void getRendererName(char* buffer, int bufferSize) override;
  bool getMaxTextureSize(int* width, int* height) override;
  void setRequirements(int minTextureSize, int minVideoMemoryBytes, int flags) override;
  void setPixelShader(KPixelShader*) override {}
  void setPixelShaderConstant(int, const float*) override {}
  void clearPixelShader() override {}

  /**
   * What a picture does when the device is lost or not available before it uploads: the
   * window handles its messages and, once the system gives access again, makes the device anew
   * and restores every picture but `loading` (the picture being loaded, which uploads itself).
   * No frame is presented. True when the device is usable afterwards.
   */
  bool regainAccess(KGraphicD3D7* loading);
  /** The back buffer's display area read into w x h pixels of bytes red, green, blue, alpha (255),
      rows from the top; false when there is no back buffer or it cannot be read. */
  bool readDisplayArea(uint8_t* pixels);
  int displayAreaWidth() const { return viewportWidth; }
  int displayAreaHeight() const { return viewportHeight; }
  bool hasDepthBuffer() const { return useDepthBuffer; }
  IDirectDrawSurface7* depthBufferSurface() const { return zBuffer; }
  bool inSceneNow() const { return inScene; }

  /** What is being drawn into: a render target of w x h, or (target false) the back buffer at
      the game size. The pictures' render targets tell the window as they switch. */
  void setDrawingSurface(int w, int h, bool target) {
    viewWidth = w;
    viewHeight = h;
    renderTargetActive = target;
  }
  void drawIntoBackBuffer() { setDrawingSurface(getWidth(), getHeight(), false); }

 protected:
  int createWindowAndDevice(short width, short height, short depth, bool windowed, const char* title,
                            short displayWidth, short displayHeight) override;

 private:
  int viewWidth = 640, viewHeight = 480;
  bool renderTargetActive = false;

  int initDevice();
  int setupWindowed();
  int setupFullscreen();
  /** The DirectDraw object and its Direct3D interface, unless they exist. */
  bool createInterfaces(const char* mode);
  /** Waits for the system to give cooperative access; false when it did not come in time or the
      program quits meanwhile. */
  bool waitForCooperativeAccess(const char* mode);
  bool checkVideoMemory(const char* mode);
  bool createDevice();
  bool createZBuffer(int width, int height);
  bool deviceIsLost();
  /** Releases the device, z-buffer, primary surface and back buffer (the DirectDraw object stays). */
  void releaseSurfaces();
  /** Re-creation after a loss: surfaces and device anew, then every picture restored. */
  void recreateDevice(KGraphicD3D7* exclude);
  /** Everything that the DirectDraw object made goes before the object itself. */
  void releaseAllInterfaces();
  void releaseDevice();
  void clearSurface(IDirectDrawSurface7* surface);
  void present();
  void beginScene();
  void drawFade();
  void applyDisplayArea();
  void setViewAndProjection(float viewW, float viewH, const float viewMatrix[16]);
  void publishView();

  static HRESULT WINAPI enumTextureFormat(DDPIXELFORMAT* format, void* context);
  static HRESULT WINAPI enumZBufferFormat(DDPIXELFORMAT* format, void* context);

  bool useDepthBuffer = false;
  IDirectDraw7* directDraw = nullptr;
  IDirectDrawSurface7* primarySurface = nullptr;
  IDirectDrawSurface7* backBuffer = nullptr;
  IDirectDrawSurface7* zBuffer = nullptr;
  IDirect3D7* direct3D = nullptr;
  IDirect3DDevice7* device = nullptr;
  uint32_t clearColor = 0;
  bool scaledDisplay = false;
  bool viewScaled = false;
  float viewScale = 1.0f;
  bool inScene = false;
  /** A re-creation is under way: nothing starts another inside it. */
  bool recreating = false;
  /** The device was lost and its re-creation failed: a later flip tries again. */
  bool recreationPending = false;
  uint32_t lastRecreationFailure = 0;
  /** The size of the surfaces made last (the back buffer's, the mode's when fullscreen). */
  int surfaceWidth = 0, surfaceHeight = 0;
};
