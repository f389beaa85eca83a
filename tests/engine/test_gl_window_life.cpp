// The life of an OpenGL window object under Wine, each case with windows of its own: a second
// createGameWindow on one object, what the object leaves behind when it is deleted, and a
// fullscreen window with aspect correction on the test display.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>

#include <cstring>
#include <memory>

#include "KFactory.h"
#include "KInput.h"
#include "KSystem.h"
#include "KWindow.h"

namespace {

// Answers engine message boxes with OK, so an error cannot halt an unattended run waiting for a
// click.
int answerBox(void*, const char*, const char*) { return IDOK; }

int countEngineWindows() {
  struct Count {
    int windows = 0;
  } count;
  // Looks only at top-level windows of this thread. The callback must be a plain function pointer,
  // so the lambda captures nothing and reaches the counter through the context value.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM context) -> BOOL {
        char name[256];
        // A length of 0 means the name could not be read, and the buffer is then not compared.
        if (GetClassNameA(window, name, sizeof(name)) && std::strcmp(name, getWindowClassName()) == 0) {
          ++reinterpret_cast<Count*>(context)->windows;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.windows;
}

void pump(KWindow* window) {
  // A fixed number of calls rather than a wait: each handles one message, so a close behind a few
  // others is still reached.
  for (int i = 0; i < 100; ++i) window->processEvents();
}

TEST(GLWindowLife, ASecondCreateGameWindowIsRefusedAndTheFirstWindowStaysInUse) {
  setMessageBoxHook(answerBox, nullptr);
  std::unique_ptr<KWindow> window(createWindow(K_RENDERER_OPENGL, false));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->createGameWindow(640, 480, 32, true, "first", 0, 0), K_WINDOW_OK);
  const HWND first = window->getWindowHandle();
  ASSERT_TRUE(IsWindow(first));

  // A refusal must leave everything of the first window as it was: handle, size and the link from
  // the OS window to the object.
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
  // The flip below should run as in normal play, not with a close pending.
  window->setQuit(false);
  window->flipBackBuffer(false, true);

  // The handle was copied earlier, so it can still be tested once the object is gone.
  window.reset();
  EXPECT_FALSE(IsWindow(first)) << "deleting the object takes its window with it";
  EXPECT_EQ(countEngineWindows(), 0);
  setMessageBoxHook(nullptr, nullptr);
}

TEST(GLWindowLife, AWindowCanBeMadeAgainAfterTheFirstObjectIsGone) {
  for (int round = 0; round < 2; ++round) {
    // The window object dies at the end of each round. A count of 1 in the second round therefore
    // shows that the first left no window behind and that its class can be used again.
    std::unique_ptr<KWindow> window(createWindow(K_RENDERER_OPENGL, false));
    ASSERT_EQ(window->createGameWindow(320, 240, 32, true, "again", 0, 0), K_WINDOW_OK) << "round " << round;
    EXPECT_EQ(countEngineWindows(), 1);
    window->flipBackBuffer(false, true);
  }
  EXPECT_EQ(countEngineWindows(), 0);
}

TEST(GLWindowLife, AspectCorrectionOnANarrowerDesktopKeepsTheWholeGameOnTheScreen) {
  const int desktopW = GetSystemMetrics(SM_CXSCREEN), desktopH = GetSystemMetrics(SM_CYSCREEN);
  // The numbers below hold for this size only. The check comes before the message box hook is set,
  // so skipping leaves nothing to undo.
  if (desktopW != 1280 || desktopH != 1024) GTEST_SKIP() << "the case needs a 1280 x 1024 display";
  setMessageBoxHook(answerBox, nullptr);
  std::unique_ptr<KWindow> window(createWindow(K_RENDERER_OPENGL, false));
  window->setAspectCorrection(true);
  ASSERT_EQ(window->createGameWindow(1024, 768, 32, false, "corrected", 0, 0), K_WINDOW_OK);
  // A 4:3 game on a 5:4 desktop fills the width: 1280 x 960, 32 rows above and below. At full
  // height it would be 1365 wide, its sides off the screen.
  GLint viewport[4] = {};
  // The smaller scale wins: 1280 / 1024 = 1.25 against 1024 / 768 = 1.33. The height is 768 * 1.25
  // = 960, and (1024 - 960) / 2 = 32 rows remain at each end.
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 32);
  EXPECT_EQ(viewport[2], 1280);
  EXPECT_EQ(viewport[3], 960);
  CURSORINFO cursor = {};
  cursor.cbSize = sizeof(cursor);
  if (GetCursorInfo(&cursor) && (cursor.flags & CURSOR_SHOWING)) {
    const HWND hwnd = window->getWindowHandle();
    // The first pixel of the picture lies below the upper bar and must map to game pixel 0, 0.
    POINT corner = {0, 32};
    ClientToScreen(hwnd, &corner);
    SetCursorPos(corner.x, corner.y);
    EXPECT_EQ(KInput::getMouseX(), 0);
    EXPECT_EQ(KInput::getMouseY(), 0);
    // The last pixel: 1279 / 1.25 = 1023.2 and (991 - 32) / 1.25 = 767.2, cut to 1023 and 767,
    // still inside the game.
    POINT last = {1279, 991};
    ClientToScreen(hwnd, &last);
    SetCursorPos(last.x, last.y);
    EXPECT_EQ(KInput::getMouseX(), 1023);
    EXPECT_EQ(KInput::getMouseY(), 767);
  }
  window.reset();
  RECT clip;
  GetClipCursor(&clip);
  EXPECT_EQ(clip.right - clip.left, desktopW) << "the window frees the cursor when it goes";
  EXPECT_EQ(clip.bottom - clip.top, desktopH);
  // Frees the cursor even if the checks above failed, so a leftover clip cannot hold it for other
  // tests.
  ClipCursor(nullptr);
  setMessageBoxHook(nullptr, nullptr);
}

}  // namespace
