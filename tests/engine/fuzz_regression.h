// The inputs of past findings of the fuzz targets, kept in tests/fuzz/regressions/<target>/,
// read by the native and Windows tests that pin the mend of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

/** The bytes of `file` among the regressions of `target`; empty (and a test failure) when unreadable. */
std::vector<uint8_t> fuzzRegression(const std::string& target, const std::string& file);

}  // namespace fixtures
