// The software renderer's window: the Win32 window base with frames drawn by skarnel.dll, which
// it loads at creation (resolving every entry point into the shared table) and frees at its end.
// It runs the library's frame cycle at each flip, passes the view to the library as a matrix and
// switches the display through GDI for fullscreen. Windows build only.
#pragma once

#include <windows.h>

#include "platform/KWindowWin32.h"

class KWindowSoftware : public KWindowWin32 {
 public:
  explicit KWindowSoftware(bool useDepthBuffer);
  ~KWindowSoftware() override;

  /** Test seam: the library file to load instead of skarnel.dll; set before createGameWindow. */
  void useLibrary(const char* fileName);
  /** The window has a caption (false: fullscreen). */
  bool isWindowed() const { return windowed; }

  void setDefaultView() override;
  void setWorldView(float tx, float ty, float angle, float zoom, bool clearScreen) override;
  void setWorldViewForSize(float, float, float, float, float, float) override {}
  void setViewport(float, float, float, float) override {}
  void setClearColor(float, float, float, float) override {}
  void beginDepthMode(bool, bool) override {}
  void endDepthMode() override {}
  void setFullScreen(bool fullScreen) override;
  void flipBackBuffer(bool waitWhileInactive, bool resetView) override;
  void setMaxFrameRate(int) override {}
  bool supportsNonSquareTextures() override { return false; }
  bool isHardwareAccelerated() override { return false; }
  void setNonSquareTextures(bool) override {}
  bool saveBackBuffer(const char*, int, int, int) override { return false; }
  void setFadeLevel(float) override {}
  void setSoftwareCursor(bool) override {}
  void setAspectCorrection(bool) override {}
  int getTotalVideoMemoryKB() override { return -1; }
  int getFreeTextureMemoryKB() override { return 0; }
  int getUsedTextureMemoryKB() override { return 0; }
  void getRendererName(char* buffer, int bufferSize) override { copyRendererName("Software", buffer, bufferSize); }
  bool getMaxTextureSize(int* width, int* height) override;
  void setRequirements(int, int, int) override {}
  void setPixelShader(KPixelShader*) override {}
  void setPixelShaderConstant(int, const float*) override {}
  void clearPixelShader() override {}

 protected:
  int createWindowAndDevice(short width, short height, short depth, bool windowed, const char* title,
                            short displayWidth, short displayHeight) override;

 private:
  int loadLibrary();
  void unloadLibrary();
  /** Changes the display for fullscreen (true) or back to the registry mode; false when refused. */
  bool changeDisplay(bool toFullScreen);

  /** The clear colour; nothing changes it. */
  float clearColour[4] = {0, 0, 0, 1};
  HMODULE library = nullptr;
  char libraryName[MAX_PATH] = "skarnel.dll";
  bool windowed = false;
  bool frameOpen = false;
};
