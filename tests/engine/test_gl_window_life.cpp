// The life of an OpenGL window object under Wine, each case with windows of its own: a second
// createGameWindow on one object, and what the object leaves behind when it is deleted.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "KFactory.h"
#include "KSystem.h"
#include "KWindow.h"

namespace {

int answerBox(void*, const char*, const char*) { return IDOK; }

int countEngineWindows() {
  struct Count {
    int windows = 0;
  } count;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM context) -> BOOL {
        char name[256];
        if (GetClassNameA(window, name, sizeof(name)) && std::strcmp(name, getWindowClassName()) == 0) {
          ++reinterpret_cast<Count*>(context)->windows;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.windows;
}

void pump(KWindow* window) {
  for (int i = 0; i < 100; ++i) window->processEvents();
}

TEST(GLWindowLife, ASecondCreateGameWindowIsRefusedAndTheFirstWindowStaysInUse) {
  setMessageBoxHook(answerBox, nullptr);
  std::unique_ptr<KWindow> window(createWindow(K_RENDERER_OPENGL, false));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->createGameWindow(640, 480, 32, true, "first", 0, 0), K_WINDOW_OK);
  const HWND first = window->getWindowHandle();
  ASSERT_TRUE(IsWindow(first));

  EXPECT_NE(window->createGameWindow(800, 600, 32, true, "second", 0, 0), K_WINDOW_OK);
  EXPECT_EQ(window->getWindowHandle(), first);
  EXPECT_EQ(window->getWidth(), 640);
  EXPECT_EQ(window->getHeight(), 480);
  EXPECT_EQ(countEngineWindows(), 1) << "no second OS window beside the first";
  RECT client;
  GetClientRect(first, &client);
  EXPECT_EQ(client.right, 640);

  // The first window still reaches its object.
  PostMessageA(first, WM_CLOSE, 0, 0);
  pump(window.get());
  EXPECT_TRUE(window->isQuit());
  window->setQuit(false);
  window->flipBackBuffer(false, true);

  window.reset();
  EXPECT_FALSE(IsWindow(first)) << "deleting the object takes its window with it";
  EXPECT_EQ(countEngineWindows(), 0);
  setMessageBoxHook(nullptr, nullptr);
}

TEST(GLWindowLife, AWindowCanBeMadeAgainAfterTheFirstObjectIsGone) {
  for (int round = 0; round < 2; ++round) {
    std::unique_ptr<KWindow> window(createWindow(K_RENDERER_OPENGL, false));
    ASSERT_EQ(window->createGameWindow(320, 240, 32, true, "again", 0, 0), K_WINDOW_OK) << "round " << round;
    EXPECT_EQ(countEngineWindows(), 1);
    window->flipBackBuffer(false, true);
  }
  EXPECT_EQ(countEngineWindows(), 0);
}

}  // namespace
