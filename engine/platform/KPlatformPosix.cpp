// The native build's system layer: it lets the portable engine code and the game rules run and
// be tested on the build machine. It has no windows, so there are no messages to handle.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "KPlatform.h"

namespace kplatform {

char pathSeparator() { return '/'; }

bool programFileName(char* out, size_t size) {
  if (size == 0) return false;
  const ssize_t n = readlink("/proc/self/exe", out, size - 1);
  if (n <= 0 || static_cast<size_t>(n) >= size - 1) {
    out[0] = '\0';
    return false;
  }
  out[n] = '\0';
  return true;
}

bool counterFrequency(int64_t* frequency) {
  *frequency = 1000000000;
  return true;
}

int64_t counterValue() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

uint32_t coarseMilliseconds() { return static_cast<uint32_t>(counterValue() / 1000000); }
const char* counterName() { return "clock_gettime"; }
const char* coarseTimerName() { return "clock_gettime"; }
void pumpOneMessage() {}

int messageBox(const char* caption, const char* text) {
  std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
  return 1;  // IDOK
}

bool makeDirectory(const char* path) { return mkdir(path, 0777) == 0; }

bool isDirectory(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat: a link counts by itself, whatever it points to.
bool pathExists(const char* path) {
  struct stat info {};
  return lstat(path, &info) == 0;
}

void localTime(int* hour, int* minute, int* second) {
  const time_t now = time(nullptr);
  tm t{};
  localtime_r(&now, &t);
  *hour = t.tm_hour;
  *minute = t.tm_min;
  *second = t.tm_sec;
}

}  // namespace kplatform

// --- Replacing a file -----------------------------------------------------------------------------

namespace kplatform {

bool replaceFile(const char* from, const char* to) { return std::rename(from, to) == 0; }

}  // namespace kplatform

// --- The process's figures ------------------------------------------------------------------------

namespace kplatform {

bool processFigures(uint64_t* workingSet, uint64_t* privateBytes, uint32_t* handles) {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return false;
  unsigned long long size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
  const int read = std::fscanf(statm, "%llu %llu %llu %llu %llu %llu", &size, &resident, &shared, &text, &lib, &data);
  std::fclose(statm);
  if (read != 6) return false;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return false;
  uint32_t open = 0;
  while (const dirent* entry = readdir(fds)) {
    if (entry->d_name[0] != '.') ++open;
  }
  closedir(fds);
  const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  *workingSet = resident * page;
  *privateBytes = data * page;
  *handles = open > 0 ? open - 1 : 0;  // the listing's own descriptor is not the process's
  return true;
}

}  // namespace kplatform
