// The reader of the game's text files: the key:value files line by line, the drawings whole.
// The whole file is read into the reader's buffer, which grows to the file's size, and cut into
// lines at every carriage return, line feed or carriage return + line feed; each line, and the
// text after the last line end, goes to the owner's parser. A file that cannot be opened is
// skipped and the owner keeps what it had; one larger than the reader's limit is refused whole
// with a log line, never read in part.
#pragma once

#include <cstddef>
#include <vector>

class KeyValueReader {
 public:
  using LineParser = void (*)(void* owner, const char* line);

  /** Files beyond this size are refused (no file of the game comes near it). */
  static constexpr size_t kDefaultLimit = 1u << 20;

  explicit KeyValueReader(size_t limit = kDefaultLimit) : limit_(limit) {}

  /**
   * Reads the file at the full path `path` (from GameFilePath) and hands each line to `parse`.
   * True when the file was read; false when it could not be opened, read whole or was refused
   * (no line is handed over then).
   */
  bool ReadFile(const char* path, LineParser parse, void* owner);

  /**
   * Reads the whole file at `path` into the reader's buffer under the same rules: its text, ended
   * by a '\0' after `*size` bytes, until the next read; null when the file could not be opened,
   * read whole or was refused.
   */
  const char* ReadWhole(const char* path, size_t* size);

  /** The same with any callable taking `const char* line`. */
  template <typename F>
  bool Read(const char* path, F&& onLine) {
    return ReadFile(path, [](void* self, const char* line) { (*static_cast<F*>(self))(line); }, &onLine);
  }

  size_t limit() const { return limit_; }
  void setLimit(size_t limit) { limit_ = limit; }

 private:
  size_t limit_;
  std::vector<char> buffer_;
};
