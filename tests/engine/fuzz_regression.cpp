/*
 * Reads a regression file byte by byte from the configured root; a failed open and a file without
 * bytes both register a test failure.
 */
#include "fuzz_regression.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace fixtures {

std::vector<uint8_t> fuzzRegression(const std::string& target, const std::string& file) {
  std::string path = std::string(KELVARN_FUZZ_REGRESSIONS) + "/" + target + "/" + file;
#ifdef _WIN32
  if (path[0] == '/') path = "Z:" + path;  // under Wine the build machine's root is drive Z:
#endif
  std::vector<uint8_t> bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int keeps byte 0xFF distinct from EOF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  if (bytes.empty()) ADD_FAILURE() << "cannot read " << path;
  return bytes;
}

}  // namespace fixtures
