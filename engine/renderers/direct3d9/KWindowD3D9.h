// The Direct3D 9 window: the Win32 window base with a Direct3D 9 device (d3d9.dll loaded at run
// time), its set-up against the requirements, the frame that keeps one scene open between
// flips, device loss and Reset, the switch between windowed and fullscreen, the 2D views and
// their matrices, the screenshot, and the queries. Windows build only.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include "KDirect3D9Device.h"
#include "platform/KWindowWin32.h"

class KPixelShaderDeviceD3D9;

class KWindowD3D9 : public KWindowWin32 {
 public:
  explicit KWindowD3D9(bool useDepthBuffer);
  ~KWindowD3D9() override;

  void setDefaultView() override;
  void setWorldView(float tx, float ty, float angle, float zoom, bool clearScreen) override;
  void setWorldViewForSize(float viewWidth, float viewHeight, float tx, float ty, float angle, float zoom) override;
  void setViewport(float x, float y, float width, float height) override;
  void setClearColor(float red, float green, float blue, float alpha) override;
  void beginDepthMode(bool clearDepth, bool writeDepth) override;
  void endDepthMode() override;
  void setFullScreen(bool fullScreen) override;
  void flipBackBuffer(bool waitWhileInactive, bool resetView) override;
  void setMaxFrameRate(int) override {}
  bool supportsNonSquareTextures() override;
  bool isHardwareAccelerated() override { return true; }
  void setNonSquareTextures(bool) override {}
  bool saveBackBuffer(const char* fileName, int format, int width, int height) override;
  void setFadeLevel(float) override {}
  int getDisplayWidth() override { return scaledDisplay ? viewportWidth : width; }
  int getDisplayHeight() override { return scaledDisplay ? viewportHeight : height; }
  void setSoftwareCursor(bool) override {}
  int getTotalVideoMemoryKB() override;
  int getFreeTextureMemoryKB() override;
  int getUsedTextureMemoryKB() override;
  void getRendererName(char* buffer, int bufferSize) override;
  bool getMaxTextureSize(int* width, int* height) override;
  void setRequirements(int minTextureSize, int minVideoMemoryBytes, int flags) override;
  void setPixelShader(KPixelShader* shader) override;
  void setPixelShaderConstant(int registerIndex, const float* values) override;
  void clearPixelShader() override;

  /**
   * What a picture does before an upload while the device is not available: the device is
   * tested (and reset when it can be) and messages are handled, without presenting the frame
   * that is being drawn; the open scene stays open.
   */
  void awaitDevice();

  /**
   * Makes `colour` the surface drawn into (with `depth` as its depth surface when given), the
   * open scene ended and begun again around the switch and a closed one left closed, then sets
   * the default view of what is drawn into: a render target's w x h pixels when `target`, else
   * the game area.
   */
  void drawInto(IDirect3DSurface9* colour, IDirect3DSurface9* depth, int w, int h, bool target);
  /** A scene is open on the device. */
  bool inScene() const { return sceneOpen; }

  bool usesDepthBuffer() const { return useDepthBuffer; }
  IDirect3DDevice9* getDevice() const { return device; }
  /** The back buffer's size as the device was made or last reset. */
  int backBufferWidth() const { return static_cast<int>(presentParameters.BackBufferWidth); }
  int backBufferHeight() const { return static_cast<int>(presentParameters.BackBufferHeight); }
  /** Where the game is drawn in the back buffer, and at what scale. */
  bool isMapped() const { return mapped; }
  float getMapScale() const { return mapScale; }
  int areaX() const { return viewportX; }
  int areaY() const { return viewportY; }
  int areaWidth() const { return viewportWidth; }
  int areaHeight() const { return viewportHeight; }

 protected:
  int createWindowAndDevice(short width, short height, short depth, bool windowed, const char* title,
                            short displayWidth, short displayHeight) override;
  void messageArrived(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  /** The size of the surface being drawn into and whether it is a render target; the game size
      and false until this renderer's render targets switch them. */
  int viewWidth = 0, viewHeight = 0;
  bool renderTargetActive = false;

  int initDevice();
  void releaseDevice();
  /** The desktop test of the base for a back buffer of w x h; the view mapping follows it. */
  void fitBackBuffer(int* w, int* h);
  /** Tests the device; resets it when it can be. False while it stays lost. */
  bool recoverDevice();
  /** Reset with the present parameters around the release and restore of the default pool. */
  bool resetDevice();
  void releaseDeviceObjects();
  void restoreDeviceObjects();
  void setupClassWide();
  void blankFrames(int count);
  void setFullViewport(int w, int h);
  void beginScene();
  void endScene();
  void clipCursorIfCorrected();

  bool useDepthBuffer = false;
  bool scaledDisplay = false;
  bool mapped = false;
  float mapScale = 1.0f;
  IDirect3D9* direct3D = nullptr;
  IDirect3DDevice9* device = nullptr;
  HMODULE d3d9Library = nullptr;
  D3DPRESENT_PARAMETERS presentParameters = {};
  bool sceneOpen = false;
  D3DCOLOR clearColor = 0xFF000000;
  char adapterName[256] = {};
  uint32_t textureMemoryBytes = 0;
  uint32_t maxTextureWidth = 0, maxTextureHeight = 0;
  bool cursorClipReleased = false;
  KPixelShaderDeviceD3D9* shaderDevice = nullptr;
};

/** Total video memory through DirectDraw in bytes; 0 when unknown. */
uint32_t getDirectDrawVideoMemory();
