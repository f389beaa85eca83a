#include "FuzzInput.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

std::string* folder = nullptr;

void removeFolder() {
  std::error_code error;
  if (folder != nullptr) fs::remove_all(*folder, error);
}

}  // namespace

const std::string& RunFolder() {
  if (folder == nullptr) {
    // Each process its own folder: parallel jobs of one target never share their inputs. Every
    // input is a file written and read again, so a folder in memory, where there is one, keeps
    // the disk out of each run's time.
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (const char* chosen = std::getenv("KELVARN_FUZZ_TMP"); chosen && *chosen) base = chosen;
    else if (fs::is_directory("/dev/shm", error)) base = "/dev/shm";
    std::string pattern = (base / "kelvarn-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("fuzz: no temporary folder");
      std::abort();
    }
    folder = new std::string(pattern);
    // KELVARN_FUZZ_KEEP keeps the folder (the game files a target made: seeds for its corpus).
    if (const char* keep = std::getenv("KELVARN_FUZZ_KEEP"); keep && *keep == '1') {
      std::fprintf(stderr, "fuzz: the run's files are kept in %s\n", folder->c_str());
    } else {
      std::atexit(removeFolder);
    }
  }
  return *folder;
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  std::error_code error;
  fs::create_directories(fs::path(path).parent_path(), error);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  const bool written = out != nullptr && (size == 0 || std::fwrite(data, 1, size, out) == size);
  if (out == nullptr || std::fclose(out) != 0 || !written) {
    // A harness that cannot hand over its input would report every reader as sound.
    std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
    std::abort();
  }
}

std::string InputFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = (fs::path(RunFolder()) / name).string();
  WriteBytes(path, data, size);
  return path;
}

}  // namespace fuzz
