// Do-nothing window, picture and draw batch: what the factories make where no renderer is built
// (the native build, and draw batches until a renderer has its own). Loads fail, sizes are 0,
// drawing does nothing and createGameWindow answers K_WINDOW_NO_DEVICE; the quit flag, the
// callback and the stored settings behave as on a real window so that game code can be driven.
#pragma once

#include "KDrawBatch.h"
#include "KGraphic.h"
#include "KWindow.h"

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

class KGraphicNull : public KGraphic {
 public:
  bool loadImageFile(const char*, bool, bool, bool, int, const SpliceRect*) override { return false; }
  bool loadImageFromMemory(const char*, const unsigned char*, unsigned long, bool, bool, bool, int,
                           const SpliceRect*) override {
    return false;
  }
  bool loadImageWithAlphaMask(const char*, const char*, bool, bool, bool, int, const SpliceRect*) override {
    return false;
  }
  void releaseImage() override {}
  float imageWidth() override { return 0; }
  float imageHeight() override { return 0; }
  float textureWidth() override { return 0; }
  float textureHeight() override { return 0; }
  void setLinearFiltering(bool) override {}
  void setOneBitAlphaFormat(bool) override {}
  bool isSpliced() override { return false; }
  void renderColorRect(float, float, float, float, float, float, float, float) override {}
  void renderLine(float, float, float, float, float, float, float, float) override {}
  void renderPoint(float, float, float, float, float, float) override {}
  void renderColorQuad(float, float, float, float, float, float, float, float, float, float, float, float) override {}
  void renderSubArea(float, float, float, float, short, short, bool, bool) override {}
  void renderSubAreaTransformed(float, float, float, float, short, short, float, float, bool, bool, float,
                                float) override {}
  void renderSubAreaBlended(float, float, float, float, short, short, bool, bool) override {}
  void renderSubAreaBlendedTransformed(float, float, float, float, short, short, float, float, float, bool, bool,
                                       float, float) override {}
  void renderTiled(short, short, short, short, float, float) override {}
  void renderSplicedTransformed(float, float, float, float, short, short, float, float, bool, bool, float,
                                float) override {}
  void renderSplicedBlendedTransformed(float, float, float, float, short, short, float, float, float, bool, bool,
                                       float, float) override {}
  void renderSubAreaF(float, float, float, float, float, float, bool, bool) override {}
  void renderSubAreaTransformedF(float, float, float, float, float, float, float, float, bool, bool, float,
                                 float) override {}
  void renderSubAreaBlendedF(float, float, float, float, float, float, bool, bool) override {}
  void renderSubAreaBlendedTransformedF(float, float, float, float, float, float, float, float, float, bool, bool,
                                        float, float) override {}
  void renderMasked(float, float, float, float, KGraphic*, float, float, float, float, float, float, float, float,
                    bool, bool) override {}
  void renderSplicedTransformedF(float, float, float, float, float, float, float, float, bool, bool, float,
                                 float) override {}
  void renderSplicedBlendedTransformedF(float, float, float, float, float, float, float, float, float, bool, bool,
                                        float, float) override {}
  void renderArbitraryRect(float, float, float, float, float, float, float, float, float, float, float, float, float,
                           float, float, float) override {}
  void setBlendMode(int) override {}
  void renderStretched(float, float, float, float, float, float, float, float, float, float, bool, bool, float,
                       float) override {}
  bool copyBackBuffer(PixelFilter) override { return false; }
  bool copyWholeBackBuffer() override { return false; }
  void setColorKey(bool, unsigned char, unsigned char, unsigned char) override {}
  void setTextureWrap(int) override {}
  void setColor(float, float, float, float) override {}
  bool createFromPixels(uint32_t*, int, int, bool) override { return false; }
  void reuploadPixels() override {}
  void bindTexture() override {}
  bool reserveRenderTarget(int, int, bool, bool, bool) override { return false; }
  void requestTargetClear() override {}
  void setRenderingTarget() override {}
  void stopRenderingTarget() override {}
  bool wasRenderTargetLost() override { return false; }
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
