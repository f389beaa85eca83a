// System utilities of the engine: the program folder and the path builder through which every
// data file is named, the message box, a busy wait, directory creation, the window class name
// and the millisecond timer. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

/** Size of every path buffer of the engine, terminating zero included. */
constexpr int K_MAX_PATH = 260;

/** Records the program folder (the folder of the running program file) and sets up the timer. */
void initEngineSystem();

/**
 * Full path of a program file: the program folder joined with `name`. One leading '\', '/' or
 * ':' of `name` is skipped; a name whose second character is ':' (a drive) is taken unchanged.
 * Separators become the platform's. Returns one buffer that the next call overwrites.
 * A path that would not fit K_MAX_PATH is refused (logged) and gives an empty string, never a
 * truncated name that could open another file.
 */
const char* makeFilePath(const char* name);

/** Modal box with an OK button owned by the foreground window; returns the box's result. */
int showMessageBox(const char* caption, const char* text);

/**
 * Test seam: while set, showMessageBox calls `hook` instead of opening a modal box and returns
 * what it returns. Pass nullptr to restore the real box.
 */
using KMessageBoxHook = int (*)(void* user, const char* caption, const char* text);
void setMessageBoxHook(KMessageBoxHook hook, void* user);
/** The hook in force (nullptr: the real box), and its user pointer through `user`. */
KMessageBoxHook getMessageBoxHook(void** user);

/** Spins for `ms` milliseconds; with `pumpMessages` it handles one thread message per pass. */
void waitWithEvents(int ms, bool pumpMessages);

/** The current year of the local time. */
int getCurrentYear();

/**
 * Chooses the time source; the first call logs the choice. No thread is pinned to a processor:
 * the main thread and every thread started after it keep all of the process's processors.
 */
void initTimer();

/** Milliseconds of the chosen time source; compare only as differences (wraps at 2^32). */
uint32_t getMilliseconds();

/** Creates one folder; true when it was created (false when it exists or on any failure). */
bool createDirectory(const char* path);
/** `path` (a full path) names an existing folder; false for a file, nothing or an empty path. */
bool directoryExists(const char* path);
/**
 * Something of the name `path` (a full path) exists: a file, a folder or a link, whether or not
 * it could be opened now (another program may hold it); false for nothing or an empty path.
 */
bool pathExists(const char* path);
/**
 * Moves file `from` over file `to` in one step (full paths): `to` then holds either its old
 * content or all of `from`'s, never nothing. False when the move failed; both are then as they were.
 */
bool replaceFile(const char* from, const char* to);

/** The running process's memory in bytes and its open handles, as the system counts them. */
struct KProcessFigures {
  uint64_t workingSet = 0;
  uint64_t privateBytes = 0;
  uint32_t handles = 0;
};
/** Reads the figures now; false (and `out` untouched) when the system gave none. */
bool readProcessFigures(KProcessFigures* out);

/** Name under which every engine window registers its Win32 window class. */
const char* getWindowClassName();

// --- Pure helpers behind the functions above (no system calls; tested directly) ---------------

/**
 * Builds into `out` (size `outSize`) the path of `name` below `folder` as makeFilePath does,
 * using `separator` for every '\' and '/'. Returns false, leaving `out` empty, when the result
 * would not fit.
 */
bool composeFilePath(char* out, size_t outSize, const char* folder, const char* name, char separator);

/** Cuts a program file name at its last separator, leaving its folder; unchanged without one. */
void cutFileName(char* path);

/** counter * 1000 / frequency without overflowing 64 bits, cut to the low 32 bits. */
uint32_t countsToMilliseconds(int64_t counter, int64_t frequency);

/** The year at the end of an asctime-style text ("Sat Mar  1 10:00:00 2031\n"); 0 if none. */
int parseYearFromTimeText(const char* text);
