// What the engine's system utilities need from the operating system. One implementation per
// build: Win32 for the product, POSIX for the native test build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kplatform {

/** Separator of the platform's paths. */
char pathSeparator();
/** Full file name of the running program; false on failure. */
bool programFileName(char* out, size_t size);
/** The high-resolution counter's frequency (counts per second); false when there is none. */
bool counterFrequency(int64_t* frequency);
int64_t counterValue();
/** Milliseconds of the coarse system timer (used without the high-resolution counter). */
uint32_t coarseMilliseconds();
/** Name of the high-resolution counter, as the timer's log line gives it. */
const char* counterName();
const char* coarseTimerName();
/** Takes, translates and dispatches at most one message of the thread. */
void pumpOneMessage();
int messageBox(const char* caption, const char* text);
bool makeDirectory(const char* path);
/** `path` names an existing folder (not a file). */
bool isDirectory(const char* path);
/** An entry of the name `path` exists (a file, a folder or a link), openable or not. */
bool pathExists(const char* path);
void localTime(int* hour, int* minute, int* second);

/**
 * Moves file `from` over file `to` in one step: `to` holds either its old content or all of
 * `from`'s, never nothing (the old file is replaced, not removed first). False when the move
 * failed; both files are then as they were.
 */
bool replaceFile(const char* from, const char* to);

/**
 * The running process's memory and handles: the working set and the private bytes, and the
 * open handles (on the native build: the resident set, the data segment and the open file
 * descriptors). False when the system gave no figures; the outputs are then left as they were.
 */
bool processFigures(uint64_t* workingSet, uint64_t* privateBytes, uint32_t* handles);

}  // namespace kplatform
