// What the whole-game targets share: the files of a save folder or of a map folder framed in one
// input, and a game played on headless from them for a bounded number of frames as the autoplay
// seam plays one (every human turn ended at once, the clock 20 ms a frame).
//
// Beyond the sanitizers the play checks that the game goes on and holds together. Each order
// ends within the frames its fight and move take at the rules' pace, each delivery within
// kDeliveryFrames, and each turn passes within the frames of the actions its player has left
// (a computer acts once every kComputerActionFrames). After every frame each stack and card on a
// region or in a waiting list exists, holds at least one and is listed once, every region's owner
// is a player of the game or none, and the current player is one of the game's. A check that
// fails ends the process with what stalled or broke, so that libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fuzz {

/** One file of a framed input. */
struct FramedFile {
  std::string name;
  std::string bytes;
};

/**
 * The files of an input. Each begins with a line "@@ name" at the input's start or after a
 * "\n"; its bytes run up to the "\n" before the next such line, or to the input's end. A name
 * given twice keeps its last bytes. The caller takes only the names it knows: a name never
 * steers a path.
 */
std::vector<FramedFile> Unframe(const uint8_t* data, size_t size);
/** The input that Unframe reads back into `files`. */
std::string Frame(const std::vector<FramedFile>& files);

/** A file of a folder that an input gives: its name in the input and in the folder. */
struct NamedFile {
  const char* framed;
  const char* file;
};
/**
 * Writes the framed files that `names` lists into `folder` (a game folder named with '\'
 * separators, ending with one) and removes the listed files that the input does not give.
 */
void WriteFramedFiles(const std::vector<FramedFile>& files, const std::string& folder, const NamedFile* names,
                      size_t count);

/**
 * A fresh program on the way into the quick battle menu or the load screen: the game selection,
 * the random sequence, the clock and the headless host's options as at its start, a new game
 * session, the quick battle menu with its list read from the maps' previews (its pictures draw
 * nothing), and map 0 with its players loaded as the main menu's buttons load them. Every input
 * starts from the same state.
 */
void StartFreshGame();
/** The menu, the session and every manager it made go. */
void EndGame();

/** How far a game is played: until it is over, `turns` turns have passed or `frames` were played. */
struct PlayBounds {
  int32_t frames;
  int32_t turns;
};

/** What a play reached. */
struct PlayCourse {
  int32_t frames = 0;
  int32_t turnsPassed = 0;
  int32_t orders = 0;      // orders played out: moves and fights
  int32_t fights = 0;      // of those, the fights (an order into another's region)
  int64_t falls = 0;       // units fallen in the fights
  int32_t deliveries = 0;  // reinforcements delivered
  int32_t computerTurns = 0;
  bool over = false;
};

/**
 * Plays the session's game within `bounds`, checking every frame (see above); a failed check
 * aborts. `afterFrame`, when given, runs after the checks of each frame in which
 * nothing plays out.
 */
PlayCourse PlayAndCheck(const PlayBounds& bounds, const std::function<void(const PlayCourse&)>& afterFrame = nullptr);

/** The course of a play on stderr, when KELVARN_FUZZ_TRACE=1 (for choosing the bounds). */
void TraceCourse(const char* what, const PlayCourse& course);

}  // namespace fuzz
