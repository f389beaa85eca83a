// The Win32 window base under Wine with a back end that has no device: how each renderer's
// window answers closing, terminate and a focus loss, how many messages processEvents takes, the
// window class and style, and that a second createGameWindow is refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "KSystem.h"
#include "platform/KWindowWin32.h"

namespace {

// A window of the base with nothing behind it: the device operations do nothing.
class BareWindow : public KWindowWin32 {
 public:
  // The behaviour chosen here is all that distinguishes one renderer's window from another in
  // these tests; everything below is the same for all four.
  explicit BareWindow(const Behaviour& behaviour) : KWindowWin32(behaviour) {}
  // Counts entries into createWindowAndDevice, so a test can tell a refused creation from one that
  // was tried and failed: both return K_WINDOW_NO_DEVICE.
  int creations = 0;

  void setDefaultView() override {}
  void setWorldView(float, float, float, float, bool) override {}
  void setWorldViewForSize(float, float, float, float, float, float) override {}
  void setViewport(float, float, float, float) override {}
  void setClearColor(float, float, float, float) override {}
  void beginDepthMode(bool, bool) override {}
  void endDepthMode() override {}
  void setFullScreen(bool) override {}
  // With nothing to present, a flip only handles pending messages.
  void flipBackBuffer(bool, bool) override { processEvents(); }
  bool supportsNonSquareTextures() override { return false; }
  bool isHardwareAccelerated() override { return false; }
  void setNonSquareTextures(bool) override {}
  bool saveBackBuffer(const char*, int, int, int) override { return false; }
  int getTotalVideoMemoryKB() override { return -1; }
  int getFreeTextureMemoryKB() override { return 0; }
  int getUsedTextureMemoryKB() override { return 0; }
  void getRendererName(char* buffer, int size) override { copyRendererName("bare", buffer, size); }
  bool getMaxTextureSize(int*, int*) override { return false; }
  void setRequirements(int, int, int) override {}
  void setPixelShader(KPixelShader*) override {}
  void setPixelShaderConstant(int, const float*) override {}
  void clearPixelShader() override {}

 protected:
  // Opens a plain window with a black background and no device behind it. The count goes up before
  // anything can fail, and a failed openWindow returns before showWindow, so only a window that
  // exists is shown.
  int createWindowAndDevice(short w, short h, short d, bool, const char* title, short, short) override {
    ++creations;
    recordGameSize(w, h, d);
    createAccelerators();
    if (!openWindow(getWindowClassName(), title, K_WINDOWED_STYLE, w, h,
                    static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), false)) {
      return K_WINDOW_NO_DEVICE;
    }
    showWindow(title);
    return K_WINDOW_OK;
  }
};

// What one renderer's window is expected to do: closeResult is the answer to WM_CLOSE, the two
// quit flags tell whether WM_QUIT is then in the queue, oneMessage whether processEvents stops
// after a single message, and wakes whether a focus loss posts WM_APP.
struct Kind {
  const char* name;
  const KWindowWin32::Behaviour* behaviour;
  LRESULT closeResult;
  bool quitOnClose, quitOnTerminate, oneMessage, wakes;
};
// OpenGL is the odd one out: closing it queues no WM_QUIT but terminate does, while the other
// three do the reverse.
const Kind kKinds[] = {
    {"OpenGL", &KWindowWin32::kOpenGL, 0, false, true, true, false},
    {"Direct3D 7", &KWindowWin32::kDirect3D7, 0, true, false, false, false},
    {"Direct3D 9", &KWindowWin32::kDirect3D9, 1, true, false, false, true},
    {"software", &KWindowWin32::kSoftware, 1, true, false, false, true},
};

// Takes WM_QUIT (and every other queued message) off the thread's queue; true when one was there.
bool takeQuit() {
  bool quitSeen = false;
  MSG m;
  // The null window handle matters: WM_QUIT belongs to the thread and not to a window, so a filter
  // on the window would miss it. PeekMessage returns nonzero for WM_QUIT too, so the loop runs on
  // until the queue is empty. Nothing taken here is dispatched.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) quitSeen = true;
  }
  return quitSeen;
}

// Global because the callback is a plain function without a context argument; a test sets it to 0
// before each window it counts for.
int userMessagesSeen = 0;
bool countUser(KWindowEvent* e) {
  if (e->message == WM_USER + 7) ++userMessagesSeen;
  return true;
}

// Drains the queue after creation, so that no start-up message is mistaken for a result: with
// OpenGL's one message per call, a leftover would be taken in place of the test's own. EXPECT is
// used because ASSERT cannot return from a function with a result.
std::unique_ptr<BareWindow> makeWindow(const Kind& kind) {
  std::unique_ptr<BareWindow> window(new BareWindow(*kind.behaviour));
  EXPECT_EQ(window->createGameWindow(320, 200, 32, true, kind.name, 0, 0), K_WINDOW_OK) << kind.name;
  takeQuit();
  return window;
}

TEST(WindowBase, ClosingAndTerminatingAnswerAsEachRendererDoes) {
  for (const Kind& kind : kKinds) {
    std::unique_ptr<BareWindow> window = makeWindow(kind);
    const HWND hwnd = window->getWindowHandle();
    // SendMessage calls the window procedure directly and returns its answer, so no message loop
    // is needed.
    EXPECT_EQ(SendMessageA(hwnd, WM_CLOSE, 0, 0), kind.closeResult) << kind.name;
    EXPECT_TRUE(window->isQuit()) << kind.name;
    EXPECT_TRUE(IsWindow(hwnd)) << kind.name << ": closing does not destroy the window";
    EXPECT_EQ(takeQuit(), kind.quitOnClose) << kind.name;
    // Clears the flag set by closing, and takeQuit has just emptied the queue, so the next two
    // checks see the effect of terminate alone.
    window->setQuit(false);
    window->terminate();
    EXPECT_TRUE(window->isQuit()) << kind.name;
    EXPECT_EQ(takeQuit(), kind.quitOnTerminate) << kind.name;
    EXPECT_EQ(SendMessageA(hwnd, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0) << kind.name;
    EXPECT_EQ(SendMessageA(hwnd, WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0) << kind.name;
  }
}

TEST(WindowBase, ProcessEventsTakesOneOrEveryPendingMessage) {
  for (const Kind& kind : kKinds) {
    std::unique_ptr<BareWindow> window = makeWindow(kind);
    window->setEventCallback(countUser);
    userMessagesSeen = 0;
    // Posted, not sent, so that all three wait in the queue: one processEvents call then counts 1
    // for OpenGL and 3 for the others.
    for (int i = 0; i < 3; ++i) PostMessageA(window->getWindowHandle(), WM_USER + 7, 0, 0);
    window->processEvents();
    EXPECT_EQ(userMessagesSeen, kind.oneMessage ? 1 : 3) << kind.name;
    takeQuit();
  }
}

TEST(WindowBase, AFocusLossWhileWindowedIsKeptAndWakesTheWindowsThatWait) {
  for (const Kind& kind : kKinds) {
    std::unique_ptr<BareWindow> window = makeWindow(kind);
    SendMessageA(window->getWindowHandle(), WM_KILLFOCUS, 0, 0);
    MSG m;
    // The range WM_APP to WM_APP picks out the wake-up message from whatever else the focus loss
    // queued.
    EXPECT_EQ(PeekMessageA(&m, window->getWindowHandle(), WM_APP, WM_APP, PM_REMOVE) != 0, kind.wakes) << kind.name;
    takeQuit();
  }
}

TEST(WindowBase, EveryWindowClassAsksForDoubleClicksAndTheWindowIsCentred) {
  for (const Kind& kind : kKinds) {
    std::unique_ptr<BareWindow> window = makeWindow(kind);
    const HWND hwnd = window->getWindowHandle();
    EXPECT_NE(GetClassLongPtrA(hwnd, GCL_STYLE) & CS_DBLCLKS, 0) << kind.name;
    EXPECT_EQ(GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX, 0) << kind.name;
    RECT client, outer;
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &outer);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height: the size
    // asked for excludes the frame.
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 200);
    // Centring goes by the outer size, frame included: an outer width of 330 on a 1280 pixel
    // screen gives left 475.
    const int outerW = outer.right - outer.left, outerH = outer.bottom - outer.top;
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - outerW) / 2) << kind.name;
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - outerH) / 2) << kind.name;
  }
}

TEST(WindowBase, ASecondCreateGameWindowIsRefusedWithoutAnotherCreation) {
  std::unique_ptr<BareWindow> window = makeWindow(kKinds[1]);
  // Kept as a copy, since the handle is still needed after the window object is gone.
  const HWND first = window->getWindowHandle();
  EXPECT_EQ(window->createGameWindow(640, 480, 32, true, "again", 0, 0), K_WINDOW_NO_DEVICE);
  EXPECT_EQ(window->creations, 1);
  EXPECT_EQ(window->getWindowHandle(), first);
  // Still the first window's width, not the 640 of the refused call.
  EXPECT_EQ(window->getWidth(), 320);
  // Deleting the object must also destroy its system window.
  window.reset();
  EXPECT_FALSE(IsWindow(first));
}

}  // namespace
