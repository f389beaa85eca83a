#include "KSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "KLog.h"
#include "platform/KPlatform.h"

namespace {

char programFolder[K_MAX_PATH];
char pathBuffer[K_MAX_PATH];
bool counterPresent = false;
int64_t counterFrequency = 0;
bool timerAnnounced = false;
KMessageBoxHook messageBoxHook = nullptr;
void* messageBoxHookUser = nullptr;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool composeFilePath(char* out, size_t outSize, const char* folder, const char* name, char separator) {
  if (outSize == 0) return false;
  out[0] = '\0';
  if (name == nullptr) name = "";
  if (folder == nullptr) folder = "";
  if (name[0] == '\\' || name[0] == '/' || name[0] == ':') ++name;

  // A drive letter ("C:...") names a file outside the program folder: take it as it is.
  const bool absolute = name[0] != '\0' && name[1] == ':';
  const int written = absolute ? std::snprintf(out, outSize, "%s", name)
                               : std::snprintf(out, outSize, "%s%c%s", folder, separator, name);
  if (written < 0 || static_cast<size_t>(written) >= outSize) {
    out[0] = '\0';
    return false;
  }
  for (char* p = out; *p; ++p) {
    if (isSeparator(*p)) *p = separator;
  }
  return true;
}

void cutFileName(char* path) {
  char* last = nullptr;
  for (char* p = path; *p; ++p) {
    if (isSeparator(*p)) last = p;
  }
  if (last) *last = '\0';
}

uint32_t countsToMilliseconds(int64_t counter, int64_t frequency) {
  if (frequency <= 0) return 0;
  // Split the product so that counter * 1000 cannot overflow for a large counter.
  const int64_t whole = counter / frequency;
  const int64_t rest = counter % frequency;
  const uint64_t ms = static_cast<uint64_t>(whole) * 1000u +
                      static_cast<uint64_t>(rest * 1000 / frequency);
  return static_cast<uint32_t>(ms);
}

int parseYearFromTimeText(const char* text) {
  if (text == nullptr) return 0;
  const size_t length = std::strlen(text);
  if (length < 5) return 0;
  return std::atoi(text + length - 5);
}

void initEngineSystem() {
  if (!kplatform::programFileName(programFolder, sizeof programFolder)) programFolder[0] = '\0';
  cutFileName(programFolder);
  initTimer();
}

const char* makeFilePath(const char* name) {
  pathBuffer[0] = '\0';
  if (programFolder[0] == '\0') initEngineSystem();
  if (!composeFilePath(pathBuffer, sizeof pathBuffer, programFolder, name, kplatform::pathSeparator())) {
    logMessage("Path: %.64s... is longer than %d characters, refused FAILED", name ? name : "", K_MAX_PATH - 1);
  }
  return pathBuffer;
}

void setMessageBoxHook(KMessageBoxHook hook, void* user) {
  messageBoxHook = hook;
  messageBoxHookUser = user;
}

KMessageBoxHook getMessageBoxHook(void** user) {
  if (user) *user = messageBoxHookUser;
  return messageBoxHook;
}

int showMessageBox(const char* caption, const char* text) {
  if (messageBoxHook) return messageBoxHook(messageBoxHookUser, caption, text);
  return kplatform::messageBox(caption, text);
}

void waitWithEvents(int ms, bool pumpMessages) {
  const uint32_t start = getMilliseconds();
  int32_t elapsed = static_cast<int32_t>(getMilliseconds() - start);
  while (elapsed >= 0) {
    if (pumpMessages) kplatform::pumpOneMessage();
    if (elapsed >= ms) break;
    elapsed = static_cast<int32_t>(getMilliseconds() - start);
  }
}

int getCurrentYear() {
  const std::time_t now = std::time(nullptr);
  char text[256] = {0};
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return 0;
  std::snprintf(text, sizeof text, "%s", std::asctime(local));
  return parseYearFromTimeText(text);
}

void initTimer() {
  int64_t frequency = 0;
  counterPresent = kplatform::counterFrequency(&frequency);
  counterFrequency = counterPresent ? frequency : 0;
  if (timerAnnounced) return;
  // The counter is not pinned to one processor. The 64-bit Windows versions that run this
  // program keep the performance counter consistent across processors (an invariant time-stamp
  // counter or a platform timer behind it), so readings taken on any processor compare. A pin
  // would cost far more than it protects: threads created afterwards inherit it under Wine,
  // among them the GL driver's rasterizer threads, which then draw on a single core. The
  // renderer, the sound thread and every driver thread keep all of the process's processors.
  logMessage("Timer: Using %s", counterPresent ? kplatform::counterName() : kplatform::coarseTimerName());
  timerAnnounced = true;
}

uint32_t getMilliseconds() {
  if (counterPresent) return countsToMilliseconds(kplatform::counterValue(), counterFrequency);
  return kplatform::coarseMilliseconds();
}

bool createDirectory(const char* path) {
  return path != nullptr && path[0] != '\0' && kplatform::makeDirectory(path);
}

bool directoryExists(const char* path) {
  return path != nullptr && path[0] != '\0' && kplatform::isDirectory(path);
}

bool pathExists(const char* path) { return path != nullptr && path[0] != '\0' && kplatform::pathExists(path); }

bool replaceFile(const char* from, const char* to) {
  return from != nullptr && to != nullptr && from[0] != '\0' && to[0] != '\0' && kplatform::replaceFile(from, to);
}

bool readProcessFigures(KProcessFigures* out) {
  KProcessFigures read;
  if (out == nullptr || !kplatform::processFigures(&read.workingSet, &read.privateBytes, &read.handles)) return false;
  *out = read;
  return true;
}

const char* getWindowClassName() { return "KWindowClass"; }
