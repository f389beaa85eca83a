/*
 * Turns printf-style calls into time-stamped lines for one file and an optional callback.
 * setLogOutput stores the destination that logMessage checks first; the text then passes through
 * two shared static buffers, and each line is flushed before the callback sees it. KLogFiles works
 * apart from this path and owns the files it opens.
 */
#include "KLog.h"

#include <cstdarg>
#include <initializer_list>

#include "platform/KPlatform.h"

namespace {

constexpr size_t kBufferSize = 1024;

bool logEnabled = false;
std::FILE* logFile = nullptr;
KLogCallback logCallback = nullptr;
void* logCallbackUser = nullptr;
char messageBuffer[kBufferSize];
char lineBuffer[kBufferSize];

// The program-wide instance; it opens no files.
KLogFiles programLogFiles(2);

}  // namespace

void setLogOutput(std::FILE* file, KLogCallback callback, void* userData) {
  logFile = file;
  // The file alone decides: a callback given without a file receives nothing.
  logEnabled = file != nullptr;
  logCallback = callback;
  logCallbackUser = userData;
}

size_t formatLogLine(char* out, size_t size, int hour, int minute, int second, const char* message) {
  if (size == 0) return 0;
  const int n = std::snprintf(out, size, "%02d:%02d:%02d: %s\n", hour, minute, second, message);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  // snprintf returns the untruncated length. With size 1024, a message of 1013 characters makes n
  // 1024, so 1023 is returned and the newline is cut off.
  return static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
}

void logMessage(const char* format, ...) {
  if (!logEnabled || logFile == nullptr) return;

  va_list args;
  va_start(args, format);
  if (std::vsnprintf(messageBuffer, sizeof messageBuffer, format, args) < 0) messageBuffer[0] = '\0';
  va_end(args);

  int hour = 0, minute = 0, second = 0;
  kplatform::localTime(&hour, &minute, &second);
  const size_t length = formatLogLine(lineBuffer, sizeof lineBuffer, hour, minute, second, messageBuffer);

  std::fwrite(lineBuffer, 1, length, logFile);
  std::fflush(logFile);
  // The next message overwrites this buffer, so a callback must copy a line it wants to keep.
  if (logCallback) logCallback(logCallbackUser, lineBuffer);
}

KLogFiles::KLogFiles(int mode) : mode_(mode) {
  if (mode_ != 1) return;
  infos_ = std::fopen("infos.log", "wt");
  errors_ = std::fopen("errors.log", "wt");
  fatals_ = std::fopen("fatals.log", "wt");
  debug_ = std::fopen("debug.log", "wt");
}

KLogFiles::~KLogFiles() {
  if (mode_ != 1) return;
  for (std::FILE** f : {&infos_, &errors_, &fatals_, &debug_}) {
    // A file that failed to open is null here.
    if (*f) std::fclose(*f);
    *f = nullptr;
  }
}
