// The engine's log: one printf-style call becomes one time-stamped line "hh:mm:ss: text\n",
// written to the log file and handed to the log callback. Off until a program switches it on.
// Texts carry a component prefix ("Timer: ", "OpenGL: ", "Resource: ", ...) and end with
// "FAILED", "ERROR" or "WARNING" where they report a fault. Main thread only.
#pragma once

#include <cstddef>
#include <cstdio>

#if defined(__GNUC__)
#define K_PRINTF_FORMAT(a, b) __attribute__((format(printf, a, b)))
#else
#define K_PRINTF_FORMAT(a, b)
#endif

void logMessage(const char* format, ...) K_PRINTF_FORMAT(1, 2);

using KLogCallback = void (*)(void* userData, const char* line);

/**
 * Switches logging on (a non-null `file`) or off (nullptr). The file stays the caller's; the
 * callback, when given, receives each finished line as well.
 */
void setLogOutput(std::FILE* file, KLogCallback callback = nullptr, void* userData = nullptr);

/** Formats one log line into `out`; returns its length. Lines are at most 1023 characters. */
size_t formatLogLine(char* out, size_t size, int hour, int minute, int second, const char* message);

/** Four log files by level; mode 1 opens them in the current folder, any other mode none. */
class KLogFiles {
 public:
  explicit KLogFiles(int mode);
  ~KLogFiles();
  KLogFiles(const KLogFiles&) = delete;
  KLogFiles& operator=(const KLogFiles&) = delete;

  std::FILE* infos() const { return infos_; }
  std::FILE* errors() const { return errors_; }
  std::FILE* fatals() const { return fatals_; }
  std::FILE* debug() const { return debug_; }
  int mode() const { return mode_; }

 private:
  std::FILE* infos_ = nullptr;
  std::FILE* errors_ = nullptr;
  std::FILE* fatals_ = nullptr;
  std::FILE* debug_ = nullptr;
  int mode_;
};
