/*
 * Loads a file in chunks into one reused buffer, then cuts it into lines in place by overwriting
 * line ends with '\0'. Parsers receive pointers into that buffer, so a parser must not start
 * another read on the same reader.
 */
#include "KeyValueReader.h"

#include <cstdio>

#include "KLog.h"

const char* KeyValueReader::ReadWhole(const char* path, size_t* size) {
  *size = 0;
  if (path == nullptr || path[0] == '\0') return nullptr;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return nullptr;

  buffer_.clear();
  bool refused = false;
  char chunk[4096];
  for (;;) {
    const size_t n = std::fread(chunk, 1, sizeof chunk, file);
    if (n == 0) break;
    // Tested before the append, so the buffer never outgrows the limit; exactly limit_ bytes still
    // pass.
    if (buffer_.size() + n > limit_) {
      refused = true;
      break;
    }
    buffer_.insert(buffer_.end(), chunk, chunk + n);
  }
  // fread returns 0 at the end and on an error alike; ferror tells them apart and needs the file
  // still open.
  const bool readFailed = !refused && std::ferror(file) != 0;
  std::fclose(file);
  if (readFailed) {
    // The end of what could be read is not the end of the file: nothing of it is handed over.
    logMessage("Reader: %s could not be read, FAILED", path);
    buffer_.clear();
    return nullptr;
  }
  if (refused) {
    logMessage("Reader: %s is larger than %lu bytes, not read FAILED", path, static_cast<unsigned long>(limit_));
    buffer_.clear();
    return nullptr;
  }
  *size = buffer_.size();
  // Not counted in *size; it ends the last line and keeps data() non-null for an empty file.
  buffer_.push_back('\0');
  return buffer_.data();
}

bool KeyValueReader::ReadFile(const char* path, LineParser parse, void* owner) {
  size_t size = 0;
  if (ReadWhole(path, &size) == nullptr) return false;
  char* text = buffer_.data();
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
