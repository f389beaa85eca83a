// What every fuzz target shares: the run's private folder and the one way an input reaches a
// reader that takes a path (the bytes written to a file of that folder).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

/**
 * The run's own folder, made on first use and removed at exit: below KELVARN_FUZZ_TMP when it is
 * set, else below /dev/shm where it exists, else below the system's temporary folder.
 */
const std::string& RunFolder();

/** Writes `size` bytes to `path` as they stand, making its folders; aborts when it cannot. */
void WriteBytes(const std::string& path, const uint8_t* data, size_t size);

/** Writes the input to `name` in the run folder and gives the file's full path. */
std::string InputFile(const std::string& name, const uint8_t* data, size_t size);

}  // namespace fuzz
