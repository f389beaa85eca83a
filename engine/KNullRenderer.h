// Do-nothing window, picture and draw batch: what the factories make where no renderer is built
// (the native build, and draw batches until a renderer has its own). The picture is the portable
// core with primitives that draw nothing; the window's createGameWindow answers
// K_WINDOW_NO_DEVICE; the quit flag, the callback and the stored settings behave as on a real
// window so that game code can be driven.
#pragma once

#include "KDrawBatch.h"
#include "KGraphicBase.h"
#include "KWindow.h"
#include "opengl/KOpenGLRules.h"

class KWindowNull : public KWindow {
 public:
  void setDefaultView() override {}
  void setWorldView(float, float, float, float, bool) override {}
  void setWorldViewForSize(float, float, float, float, float, float) override {}
  void setViewport(float, float, float, float) override {}
  void setClearColor(float, float, float, float) override {}
  void beginDepthMode(bool, bool) override {}
  void endDepthMode() override {}
  int createGameWindow(short width, short height, short depth, bool windowed, const char* title, short, short) override;
  void terminate() override { quit_ = true; }
  void setFullScreen(bool) override {}
  bool hasFocus() override { return false; }
  void setTitle(const char*) override {}
  void flipBackBuffer(bool, bool) override {}
  void processEvents() override {}
  bool isQuit() override { return quit_; }
  void setQuit(bool quit) override { quit_ = quit; }
  HWND getWindowHandle() override { return nullptr; }
  void setMaxFrameRate(int) override {}
  bool supportsNonSquareTextures() override { return false; }
  bool isHardwareAccelerated() override { return false; }
  void setNonSquareTextures(bool) override {}
  bool saveBackBuffer(const char*, int, int, int) override { return false; }
  void setFadeLevel(float) override {}
  int getWidth() override { return width_; }
  int getHeight() override { return height_; }
  int getDepth() override { return depth_; }
  int getDisplayWidth() override { return width_; }
  int getDisplayHeight() override { return height_; }
  void restoreWindow() override {}
  void minimizeWindow() override {}
  void setSoftwareCursor(bool) override {}
  int getTotalVideoMemoryKB() override { return -1; }
  int getFreeTextureMemoryKB() override { return 0; }
  int getUsedTextureMemoryKB() override { return 0; }
  void setAspectCorrection(bool) override {}
  void getRendererName(char* buffer, int bufferSize) override { copyRendererName("none", buffer, bufferSize); }
  bool getMaxTextureSize(int* width, int* height) override;
  void setRequirements(int, int, int) override {}
  void setMessageHook(KWindowMessageHook hook) override { hook_ = hook; }
  void setEventCallback(KWindowEventCallback callback) override { callback_ = callback; }
  void setPixelShader(KPixelShader*) override {}
  void setPixelShaderConstant(int, const float*) override {}
  void clearPixelShader() override {}

  KWindowEventCallback eventCallback() const { return callback_; }

 private:
  short width_ = 0, height_ = 0, depth_ = 0;
  bool quit_ = false;
  KWindowMessageHook hook_ = nullptr;
  KWindowEventCallback callback_ = nullptr;
};

/**
 * The picture core over empty primitives: loads decode, splice and keep their sizes, settings
 * are kept and the drawing forms fan out by the rules given (OpenGL's, whose objects every kind
 * without a renderer of its own gets), but nothing reaches a device. Tests derive from it to
 * record the primitives or the public forms, with any renderer's rules.
 */
class KGraphicNull : public KGraphicBase {
 public:
  explicit KGraphicNull(const KLoadRules& load = kOpenGLLoadRules, const KDrawRules* draw = &kOpenGLDrawRules)
      : KGraphicBase(load, draw) {}
  ~KGraphicNull() override { releaseImage(); }

 protected:
  float drawingHeight() override { return 0; }
  void drawQuad(const KQuadCorner*, int, const float*, KQuadMode) override {}
  void drawMaskedQuad(const KQuadCorner*, KGraphicBase*, const float*, const float*) override {}
  void fillRect(float, float, float, float, const float*) override {}
  void fillQuad(const float*, const float*, const float*) override {}
  void drawLine(float, float, float, float, const float*) override {}
  void drawPoint(float, float, const float*) override {}
  bool uploadPage(int, const uint8_t*, int, int, const KUploadFormat&) override { return true; }
  bool uploadPixels(const uint32_t*, int, int, bool, bool) override { return true; }
  void releaseDeviceImage() override {}
};

class KDrawBatchNull : public KDrawBatch {
 public:
  bool reserveSprites(int32_t) override { return false; }
  bool reserveVertices(int32_t, int32_t) override { return false; }
  void releaseBuffers() override {}
  void beginBatch(KGraphic*) override {}
  void endBatch() override {}
  void renderSubAreaBlended(int32_t, int32_t, int32_t, int32_t, float, float, bool, bool) override {}
  void renderSubAreaBlendedTransformed(float, float, float, float, float, float, float, float, float, bool, bool,
                                       float, float) override {}
  void renderColorRect(float, float, float, float, float, float, float, float) override {}
  void renderColorTriangle(float, float, float, float, float, float) override {}
  void renderSubAreaScaled(float, float, float, float, float, float, float, float, float, float) override {}
  void renderArbitraryRect(float, float, float, float, float, float, float, float, float, float, float, float, float,
                           float, float, float) override {}
  void renderTriangle(float, float, float, float, float, float, float, float, float, float, float, float, float,
                      float, float, float, float, float) override {}
  void renderTriangleColored(float, float, float, float, float, float, float, float, float, float, float, float,
                             float, float, float, float, float, float, float, float, float) override {}
};
