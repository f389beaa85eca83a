/*
 * Answers the engine's system queries with direct Win32 calls, each function standing on its own
 * with no state kept between calls. Where a function can report failure, it does so by its return
 * value, and the counter frequency and memory figures are written only after their system calls
 * have succeeded. Paths and texts go through the ANSI entry points.
 */
#include <windows.h>
#include <mmsystem.h>
// Version 2 names the kernel32 entry of the memory figures, so the program needs no psapi.dll.
#define PSAPI_VERSION 2
#include <psapi.h>

#include "KPlatform.h"

namespace kplatform {

char pathSeparator() { return '\\'; }

bool programFileName(char* out, size_t size) {
  const DWORD n = GetModuleFileNameA(nullptr, out, static_cast<DWORD>(size));
  // A name that does not fit is cut and the call returns the full buffer size: with 260 bytes, 259
  // characters pass and a result of 260 fails.
  if (n == 0 || n >= size) {
    if (size) out[0] = '\0';
    return false;
  }
  return true;
}

bool counterFrequency(int64_t* frequency) {
  LARGE_INTEGER f;
  if (!QueryPerformanceFrequency(&f) || f.QuadPart <= 0) return false;
  *frequency = f.QuadPart;
  return true;
}

int64_t counterValue() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

// Wraps to 0 after 2^32 ms, about 49.7 days.
uint32_t coarseMilliseconds() { return timeGetTime(); }
const char* counterName() { return "QueryPerformanceCounter"; }
const char* coarseTimerName() { return "timeGetTime"; }

void pumpOneMessage() {
  MSG msg;
  if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

int messageBox(const char* caption, const char* text) {
  return MessageBoxA(GetForegroundWindow(), text, caption, MB_OK);
}

bool makeDirectory(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }

bool isDirectory(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so it must be ruled
  // out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The attributes come from the folder's entry: a file another program holds open still has them.
bool pathExists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void localTime(int* hour, int* minute, int* second) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  *hour = t.wHour;
  *minute = t.wMinute;
  *second = t.wSecond;
}

}  // namespace kplatform

// --- Replacing a file -----------------------------------------------------------------------------

namespace kplatform {

bool replaceFile(const char* from, const char* to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails; write-through returns only once
  // the move is on disk.
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace kplatform

// --- The process's figures ------------------------------------------------------------------------

namespace kplatform {

bool processFigures(uint64_t* workingSet, uint64_t* privateBytes, uint32_t* handles) {
  PROCESS_MEMORY_COUNTERS_EX memory{};
  // The size tells the call which structure it got; PrivateUsage exists only in the extended one.
  memory.cb = sizeof memory;
  DWORD open = 0;
  HANDLE self = GetCurrentProcess();
  if (!GetProcessMemoryInfo(self, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) return false;
  if (!GetProcessHandleCount(self, &open)) return false;
  *workingSet = memory.WorkingSetSize;
  *privateBytes = memory.PrivateUsage;
  *handles = open;
  return true;
}

}  // namespace kplatform
