// The OpenGL window under Wine: the factories, events from posted and from real input reaching
// the game's callback, the accelerators, the quit flag, keys and mouse through KInput, the frame
// cap, the fade, the screenshot and the inactive wait.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KImage.h"
#include "KInput.h"
#include "KLog.h"
#include "KRendererTable.h"
#include "KSystem.h"
#include "KWindow.h"
#include "gl_test_support.h"
#include "opengl/KGraphicGL.h"
#include "opengl/KWindowGL.h"
#include "platform/KWindowWin32.h"

using gltest::Rgba;

namespace {

// Shared by the factory test only. It is cleared before each step, so a match can only come from a
// line logged by the step under check.
std::vector<std::string> logged;
void collectLog(void*, const char* line) { logged.push_back(line); }
// Matches any part of a line, so the text asked for may stand anywhere within a longer log line.
bool loggedText(const std::string& text) {
  return std::any_of(logged.begin(), logged.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Runs first in this program, before the shared window exists: objects made by the factories and
// deleted without a window must not disturb the window made later.
TEST(GLFactories, EveryKindGivesTheWindowOfItsRowAndTheLogSaysWhich) {
  std::FILE* f = std::tmpfile();
  // Lines go to the temporary file and to collectLog alike. The output must be taken back before
  // the file is closed, or later log calls would write to a closed FILE.
  setLogOutput(f, collectLog, nullptr);
  struct Case {
    int kind;
    const char* line;
  };
  // Kind 7 stands for a number outside the named kinds used here and must log the same line as
  // OpenGL. The other kinds log their own "Create" line even when they then fall back.
  for (const Case c : {Case{K_RENDERER_OPENGL, "Create OpenGL window"}, Case{7, "Create OpenGL window"},
                       Case{K_RENDERER_D3D7, "Create D3D7 window"}, Case{K_RENDERER_SOFTWARE, "Create software window"},
                       Case{K_RENDERER_D3D9, "Create D3D9 window"}}) {
    logged.clear();
    // A kind whose renderer is part of the program gets its own window; the others fall back.
    const bool fallback = rendererRow(c.kind).kind != K_RENDERER_OPENGL && rendererRow(c.kind).makers == nullptr;
    // OpenGL is expected in two ways, as the row's own renderer or as the fallback, but only the
    // second may log "using OpenGL instead".
    const bool openGL = fallback || rendererRow(c.kind).kind == K_RENDERER_OPENGL;
    std::unique_ptr<KWindow> window(createWindow(c.kind, false));
    // The comparison works both ways: a renderer with makers of its own must not hand out a
    // KWindowGL either.
    EXPECT_EQ(dynamic_cast<KWindowGL*>(window.get()) != nullptr, openGL) << "kind " << c.kind;
    // The global keeps the kind that was asked for, even when the window made is the OpenGL
    // fallback.
    EXPECT_EQ(rendererKind, c.kind);
    EXPECT_TRUE(loggedText(c.line)) << "kind " << c.kind;
    EXPECT_EQ(loggedText("using OpenGL instead"), fallback) << "kind " << c.kind;
    // The call takes no kind, so it has to follow createWindow for the same case. Being declared
    // later, the batch is also destroyed before the window.
    std::unique_ptr<KDrawBatch> batch(createDrawBatch());
    EXPECT_NE(batch, nullptr);
  }
  // The acceleration test runs its hidden window once and keeps the answer.
  logged.clear();
  std::unique_ptr<KWindow> window(createWindow(K_RENDERER_OPENGL, false));
  EXPECT_TRUE(window->isHardwareAccelerated()) << "llvmpipe is not the system's software OpenGL";
  EXPECT_TRUE(loggedText("OpenGL: Context created")) << "the first question runs the hidden test window";
  // Without this the line from the first question would still be in the list and the check for a
  // second test window would fail.
  logged.clear();
  EXPECT_TRUE(window->isHardwareAccelerated());
  EXPECT_FALSE(loggedText("OpenGL: Context created")) << "the answer is kept, no second test window";
  EXPECT_FALSE(window->isQuit());
  // Detach first, close second: the log must not hold the file once it is closed.
  setLogOutput(nullptr);
  std::fclose(f);
}

// --- Events ------------------------------------------------------------------------------------

std::vector<KWindowEvent> events;
// Makes collect refuse WM_CLOSE. SetUp puts it back to false, so one test cannot change the answer
// in the next.
bool stopClose = false;
// Stores a copy of the event, so the list stays usable after the callback returns. A false result
// stops the message from being handled further, true lets it go on.
bool collect(KWindowEvent* e) {
  events.push_back(*e);
  return !(stopClose && e->message == WM_CLOSE);
}

// Holds the wParam beside the message, which the tests need for the command id of an accelerator.
std::vector<std::pair<UINT, WPARAM>> hooked;
// Records and lets everything through. The hook runs before the event is built, so it also sees
// messages the event callback may never get.
bool hookAll(HWND, unsigned int message, uintptr_t wParam, intptr_t) {
  hooked.push_back({message, static_cast<WPARAM>(wParam)});
  return true;
}
bool hookStopsClose(HWND, unsigned int message, uintptr_t, intptr_t) { return message != WM_CLOSE; }

class GLWindow : public ::testing::Test {
 protected:
  // The window is shared by the tests, so leftovers of the previous one are pumped out before the
  // lists are emptied and the callback goes in. In another order, old messages could be found as
  // if the new test had caused them.
  void SetUp() override {
    window = gltest::window();
    ASSERT_NE(window, nullptr);
    hwnd = window->getWindowHandle();
    drain();
    events.clear();
    hooked.clear();
    stopClose = false;
    window->setEventCallback(collect);
    window->setMessageHook(nullptr);
  }
  // Undoes what a test may have left on the shared window. KInput goes back to scale 1 and offset
  // 0, because the mapping test leaves a scale of 200 behind.
  void TearDown() override {
    window->setEventCallback(nullptr);
    window->setMessageHook(nullptr);
    window->setQuit(false);
    KInput::init(hwnd, 1.0f, 0, 0);
  }
  // Hands every queued message to the window, one per processEvents as the frame loop does.
  void drain(int rounds = 200) {
    MSG m;
    // PM_NOREMOVE only asks whether something is queued; processEvents does the removing. The
    // limit on rounds ends the loop even if new messages keep arriving.
    for (int i = 0; i < rounds && PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE); ++i) window->processEvents();
  }
  // Pumps for up to `ms` until an event with this message has arrived.
  const KWindowEvent* waitFor(UINT message, int ms = 3000) {
    const uint32_t start = getMilliseconds();
    // Unsigned subtraction keeps the elapsed time right even when the millisecond counter wraps
    // past zero.
    while (getMilliseconds() - start < static_cast<uint32_t>(ms)) {
      window->processEvents();
      // The whole list is searched, including events recorded before the call, so an old match
      // returns at once. The pointer leads into the vector and may dangle after the next event is
      // added: read its fields before pumping again.
      for (const KWindowEvent& e : events) {
        if (e.message == message) return &e;
      }
      Sleep(1);
    }
    return nullptr;
  }
  // Needs both values to match, so posted messages can be told apart by a distinct lParam. The
  // event keeps 32 bits of it, hence the cast. The pointer has the same short life as the one from
  // waitFor.
  const KWindowEvent* find(UINT message, LPARAM lParam) {
    for (const KWindowEvent& e : events) {
      if (e.message == message && e.lParam == static_cast<int32_t>(lParam)) return &e;
    }
    return nullptr;
  }
  // SetCursorPos and xdotool take screen coordinates, while the tests think in client coordinates.
  POINT toScreen(int x, int y) {
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }

  KWindow* window = nullptr;
  HWND hwnd = nullptr;
};

TEST_F(GLWindow, PostedMessagesReachTheCallbackAsEvents) {
  // Each row has its own lParam, counting up from 0x00110001 to 0x00110010. That is how find picks
  // the right one among the four WM_ACTIVATE rows.
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int type, button;
  };
  const Case cases[] = {
      {WM_MOUSEMOVE, 0, 0x00110001, KEVENT_MOUSEMOVE, 0},
      {WM_LBUTTONDOWN, 0, 0x00110002, KEVENT_MOUSEDOWN, 1},
      {WM_LBUTTONUP, 0, 0x00110003, KEVENT_MOUSEUP, 1},
      {WM_RBUTTONDOWN, 0, 0x00110004, KEVENT_MOUSEDOWN, 2},
      {WM_RBUTTONUP, 0, 0x00110005, KEVENT_MOUSEUP, 2},
      {WM_MBUTTONDOWN, 0, 0x00110006, KEVENT_MOUSEDOWN, 3},
      {WM_MBUTTONUP, 0, 0x00110007, KEVENT_MOUSEUP, 3},
      {WM_LBUTTONDBLCLK, 0, 0x00110008, KEVENT_DOUBLECLICK, 1},
      {WM_RBUTTONDBLCLK, 0, 0x00110009, KEVENT_DOUBLECLICK, 2},
      {WM_MBUTTONDBLCLK, 0, 0x0011000A, KEVENT_OTHER, 0},
      {WM_CONTEXTMENU, 0, 0x0011000B, KEVENT_CONTEXTMENU, 0},
      {WM_ACTIVATE, WA_ACTIVE, 0x0011000C, KEVENT_ACTIVATED, 0},
      {WM_ACTIVATE, WA_CLICKACTIVE, 0x0011000D, KEVENT_ACTIVATED, 0},
      {WM_ACTIVATE, WA_INACTIVE, 0x0011000E, KEVENT_DEACTIVATED, 0},
      {WM_ACTIVATE, 3, 0x0011000F, KEVENT_OTHER, 0},
      {WM_USER + 5, 0, 0x00110010, KEVENT_OTHER, 0},
  };
  // Everything is posted before the first pump, and the 16 rows stay well below the 200 rounds of
  // drain.
  for (const Case& c : cases) ASSERT_TRUE(PostMessageA(hwnd, c.message, c.wParam, c.lParam));
  drain();
  for (const Case& c : cases) {
    const KWindowEvent* e = find(c.message, c.lParam);
    ASSERT_NE(e, nullptr) << "message 0x" << std::hex << c.message;
    EXPECT_EQ(e->type, c.type) << "message 0x" << std::hex << c.message;
    EXPECT_EQ(e->button, c.button) << "message 0x" << std::hex << c.message;
    // The remaining fields must hold their neutral values, so nothing from a key or wheel message
    // may leak into these events.
    EXPECT_EQ(e->keyCode, K_NONE);
    EXPECT_EQ(e->wheelDelta, 0);
    EXPECT_EQ(e->character, 0);
  }
}

TEST_F(GLWindow, KeyCharacterAndWheelEventsCarryTheirFields) {
  // Layout of a key message's lParam: repeat count 1 in the low word, scan code 0x1E in bits 16 to
  // 23. The release adds 0xC000 in the high word, the bits for "was down" and "is being released".
  const LPARAM down = (0x1E << 16) | 1, up = (0xC01E << 16) | 1;
  PostMessageA(hwnd, WM_KEYDOWN, 'A', down);
  PostMessageA(hwnd, WM_KEYUP, 'A', up);
  // A distinct lParam keeps this character apart from one that the posted key press might itself
  // produce.
  PostMessageA(hwnd, WM_CHAR, 'q', 0x00220001);
  PostMessageA(hwnd, WM_KEYDOWN, 0x07, (0x33 << 16) | 1);  // a key missing from the table
  // The wheel turn travels in the high word of wParam; 120 is one notch forward.
  PostMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0x00220002);
  drain();
  const KWindowEvent* keyDown = find(WM_KEYDOWN, down);
  ASSERT_NE(keyDown, nullptr);
  EXPECT_EQ(keyDown->type, KEVENT_KEYDOWN);
  EXPECT_EQ(keyDown->virtualKey, 'A');
  EXPECT_EQ(keyDown->keyCode, K_A);
  // The field changes its meaning with the message: scan code on a press, virtual key on a
  // release, the character itself on WM_CHAR.
  EXPECT_EQ(keyDown->character, 0x1E) << "the scan code";
  const KWindowEvent* keyUp = find(WM_KEYUP, up);
  ASSERT_NE(keyUp, nullptr);
  EXPECT_EQ(keyUp->type, KEVENT_KEYUP);
  EXPECT_EQ(keyUp->keyCode, K_A);
  EXPECT_EQ(keyUp->character, 'A') << "the virtual key";
  const KWindowEvent* character = find(WM_CHAR, 0x00220001);
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->type, KEVENT_CHAR);
  EXPECT_EQ(character->character, 'q');
  const KWindowEvent* unknown = find(WM_KEYDOWN, (0x33 << 16) | 1);
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->keyCode, K_NONE);
  const KWindowEvent* wheel = find(WM_MOUSEWHEEL, 0x00220002);
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->type, KEVENT_WHEEL);
  EXPECT_EQ(wheel->wheelDelta, 120);
  // The wheel event also adds to KInput's own counter, which hands out 120 once and is then empty.
  EXPECT_EQ(KInput::getWheelDelta(), 120);
  EXPECT_EQ(KInput::getWheelDelta(), 0) << "reading clears it";
}

TEST_F(GLWindow, F10ArrivesOnlyAsTheAcceleratorCommand) {
  window->setMessageHook(hookAll);
  PostMessageA(hwnd, WM_KEYDOWN, VK_F10, (0x44 << 16) | 1);
  drain();
  // An accelerator's WM_COMMAND carries an lParam of 0, since no control sent it.
  const KWindowEvent* command = find(WM_COMMAND, 0);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->type, KEVENT_OTHER);
  const auto seen = std::find_if(hooked.begin(), hooked.end(), [](const std::pair<UINT, WPARAM>& m) { return m.first == WM_COMMAND; });
  ASSERT_NE(seen, hooked.end());
  // Only the low word is the command id. The high word is 1 for an accelerator, so comparing the
  // whole wParam would fail.
  EXPECT_EQ(LOWORD(seen->second), K_WINDOW_ACCELERATOR_COMMAND);
  EXPECT_EQ(find(WM_KEYDOWN, (0x44 << 16) | 1), nullptr) << "the key itself is swallowed";
}

TEST_F(GLWindow, ClosingSetsTheQuitFlagUnlessTheGameStopsTheMessage) {
  // Three closes follow, each with one obstacle fewer: stopped by the callback, stopped by the
  // hook, then let through. Only the last may set the flag.
  stopClose = true;
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  drain();
  EXPECT_FALSE(window->isQuit()) << "the callback stopped WM_CLOSE";
  stopClose = false;
  window->setMessageHook(hookStopsClose);
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  drain();
  EXPECT_FALSE(window->isQuit()) << "the hook stopped WM_CLOSE";
  // The one event comes from the first close, which reached collect before being refused.
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const KWindowEvent& e) { return e.message == WM_CLOSE; }), 1)
      << "a message stopped by the hook builds no event";
  window->setMessageHook(nullptr);
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  drain();
  EXPECT_TRUE(window->isQuit());
  EXPECT_TRUE(IsWindow(hwnd)) << "closing does not destroy the window";
  // The flag stays set until it is cleared by hand; the window itself lives on for the tests that
  // follow.
  window->setQuit(false);
  EXPECT_FALSE(window->isQuit());
}

// Sends only a button change. The zeroed movement leaves the cursor in place, so the click lands
// wherever SetCursorPos put it.
void sendMouse(DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof(input));
}

void sendKey(WORD virtualKey, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  // Type 0 turns the virtual key into its scan code, so the injected key carries both, as a key
  // from a keyboard does.
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, 0));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof(input));
}

TEST_F(GLWindow, RealClicksArriveWithTheirPositionAndDoubleClicksAreReported) {
  // Injected keys go to the foreground window, and clicks need this window uncovered at the
  // cursor.
  SetForegroundWindow(hwnd);
  const POINT at = toScreen(300, 200);
  SetCursorPos(at.x, at.y);
  drain();
  EXPECT_EQ(KInput::getMouseX(), 300);
  EXPECT_EQ(KInput::getMouseY(), 200);
  // Drops what moving the cursor and coming to the front caused, so waitFor can only find the new
  // click.
  events.clear();
  sendMouse(MOUSEEVENTF_LEFTDOWN);
  ASSERT_NE(waitFor(WM_LBUTTONDOWN), nullptr);
  EXPECT_TRUE(KInput::isLeftButtonDown());
  // Sent in one go without pumping between them, to keep the second press within the system's
  // double click time. Windows then delivers that press as WM_LBUTTONDBLCLK in place of a second
  // WM_LBUTTONDOWN.
  sendMouse(MOUSEEVENTF_LEFTUP);
  sendMouse(MOUSEEVENTF_LEFTDOWN);
  sendMouse(MOUSEEVENTF_LEFTUP);
  const KWindowEvent* dbl = waitFor(WM_LBUTTONDBLCLK);
  ASSERT_NE(dbl, nullptr) << "the window class must ask for double clicks";
  EXPECT_EQ(dbl->type, KEVENT_DOUBLECLICK);
  EXPECT_EQ(dbl->button, 1);
  EXPECT_EQ(dbl->mouseX, 300);
  EXPECT_EQ(dbl->mouseY, 200);
  ASSERT_NE(waitFor(WM_LBUTTONUP), nullptr);
  EXPECT_FALSE(KInput::isLeftButtonDown());
  EXPECT_FALSE(KInput::isRightButtonDown());
}

TEST_F(GLWindow, XdotoolClicksOnTheDisplayArriveAsDoubleClicks) {
  // Wine shows the Unix root as drive Z:, so this looks for the host's own program.
  if (GetFileAttributesA("Z:\\usr\\bin\\xdotool") == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no xdotool";
  SetForegroundWindow(hwnd);
  const POINT at = toScreen(400, 300);
  char command[256];
  // Unlike SendInput, this click comes in through the display server. The two clicks are 50 ms
  // apart, close enough to count as a double click.
  std::snprintf(command, sizeof(command), "start.exe /unix /usr/bin/xdotool mousemove %ld %ld click --repeat 2 --delay 50 1",
                at.x, at.y);
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  // Closing the handles does not end the process; it only gives up our hold on it.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // Longer than the default wait, because starting the helper process takes time of its own.
  const KWindowEvent* dbl = waitFor(WM_LBUTTONDBLCLK, 8000);
  ASSERT_NE(dbl, nullptr);
  EXPECT_EQ(dbl->type, KEVENT_DOUBLECLICK);
  EXPECT_EQ(dbl->mouseX, 400);
  EXPECT_EQ(dbl->mouseY, 300);
}

TEST_F(GLWindow, KeysAreDownWhileHeldAndShiftCountsEitherSide) {
  SetForegroundWindow(hwnd);
  sendKey('A', false);
  const KWindowEvent* down = waitFor(WM_KEYDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(down->keyCode, K_A);
  EXPECT_TRUE(KInput::isKeyDown(K_A));
  EXPECT_FALSE(KInput::isKeyDown(K_B));
  sendKey('A', true);
  ASSERT_NE(waitFor(WM_KEYUP), nullptr);
  EXPECT_FALSE(KInput::isKeyDown(K_A));
  // Only the right key is pressed, yet both shift codes must read as down, so game code may ask
  // for either.
  sendKey(VK_RSHIFT, false);
  drain();
  EXPECT_TRUE(KInput::isKeyDown(K_LSHIFT));
  EXPECT_TRUE(KInput::isKeyDown(K_RSHIFT));
  sendKey(VK_RSHIFT, true);
  drain();
  EXPECT_FALSE(KInput::isKeyDown(K_LSHIFT));
  // K_NONE, the code given to keys missing from the table, and a number like 500 must answer false
  // rather than be looked up as a key.
  EXPECT_FALSE(KInput::isKeyDown(static_cast<KKeyCode>(K_NONE)));
  EXPECT_FALSE(KInput::isKeyDown(static_cast<KKeyCode>(500)));
}

TEST_F(GLWindow, MousePositionsAreMappedToGamePixelsAndCutInEvents) {
  const POINT at = toScreen(300, 200);
  SetCursorPos(at.x, at.y);
  // The offset is taken off before scaling: (300 - 100) * 0.5 = 100 and (200 - 50) * 0.5 = 75. No
  // message is pumped after SetCursorPos, so the position must be read at the time of asking.
  KInput::init(hwnd, 0.5f, 100, 50);
  EXPECT_EQ(KInput::getMouseX(), 100);
  EXPECT_EQ(KInput::getMouseY(), 75);
  KInput::init(hwnd, 200.0f, 0, 0);  // 60000 game pixels: negative once cut to 16 bits
  KWindowEvent e;
  // The lParam is 0, yet the mapped cursor position is expected: the event takes its position from
  // KInput, not from the message. Here 300 * 200 = 60000 becomes -5536 and 200 * 200 = 40000
  // becomes -25536.
  fillWindowEvent(&e, WM_MOUSEMOVE, 0, 0);
  EXPECT_EQ(e.mouseX, 60000 - 65536);
  EXPECT_EQ(e.mouseY, 40000 - 65536);
}

// --- Frame -------------------------------------------------------------------------------------

TEST_F(GLWindow, FrameCapAndVerticalSyncSettings) {
  KWindowGL* gl = static_cast<KWindowGL*>(window);
  window->setMaxFrameRate(60);
  // 1000 / 60 is 16.67, cut to whole milliseconds.
  EXPECT_EQ(gl->frameTime(), 16);
  // One flip ahead of the clock, so the first timed flip already has a recent one to keep its
  // distance from.
  window->flipBackBuffer(false, true);
  const uint32_t start = getMilliseconds();
  for (int i = 0; i < 5; ++i) window->flipBackBuffer(false, true);
  EXPECT_GE(getMilliseconds() - start, 5u * 16u) << "each capped flip lasts at least the frame time";
  // A negative rate must survive as a negative frame time, and 0 must give 0 without a division.
  // The rate stays at 0, so later tests on the shared window are not slowed down.
  window->setMaxFrameRate(-1);
  EXPECT_LT(gl->frameTime(), 0);
  window->setMaxFrameRate(0);
  EXPECT_EQ(gl->frameTime(), 0);
}

// The presented frame, read through GDI from the window on the display.
Rgba screenPixel(HWND window, int x, int y) {
  // Finishes the pending drawing, then gives the display a moment to show it before GDI reads the
  // pixel.
  glFinish();
  Sleep(20);
  HDC dc = GetDC(window);
  // A failed read returns CLR_INVALID, which has all bits set and so looks white. Only the case
  // with level 1 expects that colour.
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return Rgba{GetRValue(c), GetGValue(c), GetBValue(c), 255};
}

TEST_F(GLWindow, TheFadeDarkensThePresentedFrame) {
  struct Case {
    float level;
    int expected;
  };
  // On a white frame the result is the level times 255: 0.5 gives 127.5, close to 128 within the
  // tolerance of 2. A level of -1 must come out black, just like 0.
  for (const Case c : {Case{0.5f, 128}, Case{1.0f, 255}, Case{-1.0f, 0}, Case{0.0f, 0}}) {
    // Cleared anew for each level, so the darkening of one round does not carry into the next.
    gltest::clear(1, 1, 1);
    window->setFadeLevel(c.level);
    window->flipBackBuffer(false, true);
    const Rgba got = screenPixel(hwnd, 500, 400);
    EXPECT_NEAR(got.r, c.expected, 2) << "fade level " << c.level;
    EXPECT_NEAR(got.b, c.expected, 2) << "fade level " << c.level;
  }
  // The window is shared, and a level left at 0 would keep later frames black.
  window->setFadeLevel(1.0f);
}

TEST_F(GLWindow, ScreenshotsWriteTheFrameAndLeaveItOnScreen) {
  gltest::clear(0, 0, 0);
  std::unique_ptr<KGraphic> shapes(createGraphic());
  shapes->renderColorRect(0, 0, 512, 384, 1, 0, 0, 1);     // top-left quarter red
  shapes->renderColorRect(512, 384, 1024, 768, 0, 0, 1, 1);  // bottom-right quarter blue
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string png = std::string(folder) + "vorle_gl_shot.png", bmp = std::string(folder) + "vorle_gl_small.bmp";
  // Width and height 0 ask for the full frame, as the 1024 x 768 check below shows. Format 3 is
  // used for the PNG and 0 for the BMP.
  ASSERT_TRUE(window->saveBackBuffer(png.c_str(), 3, 0, 0));
  ASSERT_TRUE(window->saveBackBuffer(bmp.c_str(), 0, 160, 120));
  // Aimed at the file just written on purpose: the small picture is read back below and must still
  // be whole.
  EXPECT_FALSE(window->saveBackBuffer(bmp.c_str(), 9, 0, 0)) << "an unknown format writes nothing and says so";

  std::unique_ptr<KImage> whole(readImageFile(png.c_str()));
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->getWidth(), 1024);
  ASSERT_EQ(whole->getHeight(), 768);
  // KImage counts rows from the bottom, so screen row 100 is image row 767 - 100 = 667.
  const KImageColor topLeft = whole->getPixelColor(100, 767 - 100, true);
  EXPECT_EQ(topLeft.r, 255);
  EXPECT_EQ(topLeft.b, 0);
  EXPECT_EQ(topLeft.a, 255);
  const KImageColor bottomRight = whole->getPixelColor(900, 767 - 700, true);
  EXPECT_EQ(bottomRight.b, 255);

  std::unique_ptr<KImage> small(readImageFile(bmp.c_str()));
  ASSERT_TRUE(small);
  ASSERT_EQ(small->getWidth(), 160);
  ASSERT_EQ(small->getHeight(), 120);
  // The scale is 1024 / 160 = 6.4, so pixel 20, 20 stands for 128, 128 in the red quarter, and
  // 140, 100 for 896, 640 in the blue one.
  EXPECT_EQ(small->getPixelColor(20, 119 - 20, false).r, 255) << "the whole frame scaled down";
  EXPECT_EQ(small->getPixelColor(140, 119 - 100, false).b, 255);
  // The back buffer shows the full frame again.
  EXPECT_TRUE(gltest::similar(gltest::pixel(100, 700), Rgba{0, 0, 0, 255}));
  // These reads count rows from the top, unlike KImage. Saving the small picture must not leave a
  // shrunken frame behind.
  EXPECT_TRUE(gltest::similar(gltest::pixel(100, 100), Rgba{255, 0, 0, 255}));
  EXPECT_TRUE(gltest::similar(gltest::pixel(900, 700), Rgba{0, 0, 255, 255}));
  DeleteFileA(png.c_str());
  DeleteFileA(bmp.c_str());
}

TEST_F(GLWindow, SimpleOperations) {
  char name[64];
  std::memset(name, 'x', sizeof(name));
  // The size includes the terminator: 1 leaves room for an empty string only, 0 allows no write at
  // all, and 5 gives four characters.
  window->getRendererName(name, 1);
  EXPECT_EQ(name[0], '\0');
  EXPECT_EQ(name[1], 'x');
  name[0] = 'y';
  window->getRendererName(name, 0);
  EXPECT_EQ(name[0], 'y');
  window->getRendererName(name, 5);
  EXPECT_EQ(std::strlen(name), 4u);
  window->getRendererName(name, sizeof(name));
  EXPECT_NE(std::string(name).find("llvmpipe"), std::string::npos) << name;
  // Starting from 7 shows that the call really writes zeros, although it returns false.
  int w = 7, h = 7;
  EXPECT_FALSE(window->getMaxTextureSize(&w, &h));
  EXPECT_EQ(w + h, 0);
  EXPECT_EQ(window->getWidth(), 1024);
  EXPECT_EQ(window->getDisplayHeight(), 768);
  EXPECT_EQ(window->getDepth(), 32);
  EXPECT_EQ(window->getTotalVideoMemoryKB(), -1);
  window->setTitle("Kelvarn map");
  char title[64];
  GetWindowTextA(hwnd, title, sizeof(title));
  EXPECT_STREQ(title, "Kelvarn map");
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  EXPECT_EQ(GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX, 0);
  // Without this class style Windows sends no double click messages, and the tests above would
  // wait in vain.
  EXPECT_NE(GetClassLongPtrA(hwnd, GCL_STYLE) & CS_DBLCLKS, 0);
  window->setFullScreen(false);  // already windowed: nothing happens
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 1024);
}

TEST_F(GLWindow, TheInactiveWaitEndsWhenTheWindowIsClosed) {
  WNDCLASSA cls = {};
  // The default procedure is enough: this window only has to take the foreground away from the
  // game's window.
  cls.lpfnWndProc = DefWindowProcA;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.lpszClassName = "VorleOtherWindow";
  RegisterClassA(&cls);
  HWND other = CreateWindowExA(0, cls.lpszClassName, "other", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               cls.hInstance, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  // Activation may take a while to come through, so this waits up to 50 * 10 ms while still
  // serving the queue.
  for (int i = 0; i < 50 && GetForegroundWindow() != other; ++i) {
    drain();
    Sleep(10);
  }
  if (GetForegroundWindow() != other) {
    DestroyWindow(other);
    GTEST_SKIP() << "no other window can come to the front on this display";
  }
  // Lets the game's window handle its loss of focus before the first flip.
  drain();
  window->flipBackBuffer(true, true);  // the first flip after losing focus returns at once
  // The close is posted beforehand because the next flip keeps this thread busy. The ordinary
  // message ahead of it must not end the wait, or the close would stay in the queue and the flag
  // unset.
  PostMessageA(hwnd, WM_USER + 1, 0, 0);
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  window->flipBackBuffer(true, true);  // waits while inactive; the close must end the wait
  EXPECT_TRUE(window->isQuit());
  DestroyWindow(other);
  // Gives the focus back for whatever runs next; TearDown clears the quit flag.
  SetForegroundWindow(hwnd);
  drain();
}

}  // namespace
