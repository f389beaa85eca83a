// skarnel.dll as the engine uses it: loaded at run time, every entry point found by its plain
// name, and a frame presented into a real window through GDI.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skarnel.h"

namespace {

const char* const kEntryPoints[] = {
    "gfxInitializeRenderer",   "gfxLoadSprite",
    "gfxCreateSpriteFromRAW",  "gfxReserveSprite",
    "gfxDisposeSprite",        "gfxBeginRendering",
    "gfxClearScreen",          "gfxSetTransformationMatrix",
    "gfxGetRotationAndTranslationMatrix", "gfxRenderSprite",
    "gfxRenderSpriteSubArea",  "gfxRenderRotatedSpriteArbitrary",
    "gfxRenderArbitraryRect",  "gfxRenderColorQuad",
    "gfxRenderLine",           "gfxCopyBackBufferToSprite",
    "gfxSetRenderingTarget",   "gfxStopRenderingTarget",
    "gfxRenderTriangle",       "gfxEndRendering",
    "gfxUnInitializeRenderer",
};

class SkarnelDll : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string path = SKARNEL_DLL_PATH;
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
    library = LoadLibraryA(path.c_str());
    ASSERT_NE(library, nullptr) << path;
  }
  void TearDown() override {
    if (library) FreeLibrary(library);
  }
  template <typename F>
  F entry(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  }
  HMODULE library = nullptr;
};

TEST_F(SkarnelDll, EveryEntryPointResolvesByItsPlainName) {
  for (const char* name : kEntryPoints) EXPECT_NE(entry<FARPROC>(name), nullptr) << name;
  EXPECT_EQ(sizeof(kEntryPoints) / sizeof(kEntryPoints[0]), 21u);
  EXPECT_EQ(entry<FARPROC>("gfxNoSuchFunction"), nullptr);
}

TEST_F(SkarnelDll, PresentsAFrameIntoTheWindow) {
  // A window of a system class: the library only needs its handle and device context.
  HWND window = CreateWindowExA(0, "STATIC", "skarnel", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  UpdateWindow(window);

  auto init = entry<decltype(&gfxInitializeRenderer)>("gfxInitializeRenderer");
  auto begin = entry<decltype(&gfxBeginRendering)>("gfxBeginRendering");
  auto clear = entry<decltype(&gfxClearScreen)>("gfxClearScreen");
  auto create = entry<decltype(&gfxCreateSpriteFromRAW)>("gfxCreateSpriteFromRAW");
  auto draw = entry<decltype(&gfxRenderSprite)>("gfxRenderSprite");
  auto end = entry<decltype(&gfxEndRendering)>("gfxEndRendering");
  auto dispose = entry<decltype(&gfxDisposeSprite)>("gfxDisposeSprite");
  auto uninit = entry<decltype(&gfxUnInitializeRenderer)>("gfxUnInitializeRenderer");
  ASSERT_TRUE(init && begin && clear && create && draw && end && dispose && uninit);

  ASSERT_TRUE(init(64, 48, window, false, "", 0));
  std::vector<uint8_t> green(8 * 8 * 4);
  for (size_t i = 0; i < green.size(); i += 4) {
    green[i] = 0, green[i + 1] = 255, green[i + 2] = 0, green[i + 3] = 255;
  }
  SoftwareSprite sprite = {};
  ASSERT_TRUE(create(8, 8, green.data(), &sprite));
  // Shown a few times: a window just mapped on the virtual display may miss the first one.
  COLORREF inside = 0, outside = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    // The window paints itself first; the frame goes over it.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    begin();
    clear(0, 0, 1, 1);
    draw(0, 0, 8 / 64.0f, 8 / 48.0f, 1, 0, &sprite);
    end(true);
    HDC dc = GetDC(window);
    inside = GetPixel(dc, 3, 3);
    outside = GetPixel(dc, 40, 30);
    ReleaseDC(window, dc);
    if (inside == RGB(0, 255, 0) && outside == RGB(0, 0, 255)) break;
    Sleep(50);
  }
  EXPECT_EQ(inside, RGB(0, 255, 0));
  EXPECT_EQ(outside, RGB(0, 0, 255));
  dispose(&sprite);
  uninit();
  DestroyWindow(window);
}

}  // namespace
