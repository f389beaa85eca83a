#include "KeyValueReader.h"

#include <cstdio>

#include "KLog.h"

bool KeyValueReader::ReadFile(const char* path, LineParser parse, void* owner) {
  if (path == nullptr || path[0] == '\0') return false;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;

  buffer_.clear();
  bool refused = false;
  char chunk[4096];
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, file);
    if (n == 0) break;
    if (buffer_.size() + n > limit_) {
      refused = true;
      break;
    }
    buffer_.insert(buffer_.end(), chunk, chunk + n);
  }
  const bool readFailed = !refused && std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    // The end of what could be read is not the end of the file: nothing of it is handed over.
    logMessage("Reader: %s could not be read, FAILED", path);
    buffer_.clear();
    return false;
  }
  if (refused) {
    logMessage("Reader: %s is larger than %lu bytes, not read FAILED", path, static_cast<unsigned long>(limit_));
    buffer_.clear();
    return false;
  }

  buffer_.push_back('\0');
  char* text = buffer_.data();
  const size_t size = buffer_.size() - 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') continue;
    text[i] = '\0';
    parse(owner, text + lineStart);
    if (c == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;  // CR LF ends one line
    lineStart = i + 1;
  }
  parse(owner, text + lineStart);
  return true;
}
