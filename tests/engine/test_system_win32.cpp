// The Win32 side of the system utilities, run under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KLog.h"
#include "KSystem.h"

namespace {

std::vector<std::string> logged;
void collect(void*, const char* line) { logged.push_back(line); }

TEST(Win32System, ProgramFolderIsTheExecutablesFolder) {
  char exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(nullptr, exe, MAX_PATH), 0u);
  std::string folder(exe);
  folder.erase(folder.rfind('\\'));
  EXPECT_EQ(std::string(makeFilePath("data/font.png")), folder + "\\data\\font.png");
  EXPECT_EQ(std::string(makeFilePath("C:/games/x.png")), "C:\\games\\x.png");
}

TEST(Win32System, TimerAnnouncesOnceAndAdvances) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  setLogOutput(f, collect, nullptr);
  initEngineSystem();  // may already have announced through makeFilePath in another test
  const size_t afterFirst = logged.size();
  initTimer();
  initTimer();
  EXPECT_EQ(logged.size(), afterFirst) << "a second initTimer must log nothing";
  setLogOutput(nullptr);
  std::fclose(f);

  const uint32_t start = getMilliseconds();
  Sleep(30);
  const int32_t waited = static_cast<int32_t>(getMilliseconds() - start);
  EXPECT_GE(waited, 25);
  EXPECT_LT(waited, 5000);
}

// Under Wine a thread's affinity passes to the threads it starts, among them the GL driver's
// rasterizer threads: the timer's set-up must leave the main thread, and so them, on every
// processor of the process.
TEST(Win32System, TimerLeavesEveryThreadOnAllProcessors) {
  DWORD_PTR processMask = 0, systemMask = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
  initEngineSystem();
  initTimer();
  // Setting the process's mask gives back the mask the thread had.
  EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), processMask), processMask) << "main thread";

  struct Probe {
    DWORD_PTR mask;
    DWORD_PTR seen = 0;
  } probe{processMask};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        Probe* probe = static_cast<Probe*>(p);
        probe->seen = SetThreadAffinityMask(GetCurrentThread(), probe->mask);
        return 0;
      },
      &probe, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_EQ(probe.seen, processMask) << "a thread started after the timer's set-up";
}

TEST(Win32System, CreateDirectoryReportsNewFoldersOnly) {
  char temp[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
  const std::string dir = std::string(temp) + "kelvarn_test_dir_" + std::to_string(GetCurrentProcessId());
  RemoveDirectoryA(dir.c_str());
  EXPECT_TRUE(createDirectory(dir.c_str()));
  EXPECT_FALSE(createDirectory(dir.c_str()));  // exists
  EXPECT_FALSE(createDirectory((dir + "\\missing\\deeper").c_str()));
  EXPECT_FALSE(createDirectory(""));
  EXPECT_TRUE(RemoveDirectoryA(dir.c_str()));
}

TEST(Win32System, WaitWithEventsHandlesMessagesWhenAsked) {
  static int seen = 0;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_APP) ++seen;
    return DefWindowProcA(h, m, w, l);
  };
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "KelvarnWaitTest";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND w = CreateWindowA("KelvarnWaitTest", "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(w, nullptr);

  PostMessageA(w, WM_APP, 0, 0);
  waitWithEvents(20, false);
  EXPECT_EQ(seen, 0) << "without pumping no message is handled";
  waitWithEvents(20, true);
  EXPECT_EQ(seen, 1);
  DestroyWindow(w);
  UnregisterClassA("KelvarnWaitTest", wc.hInstance);
}

}  // namespace
