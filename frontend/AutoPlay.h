// A test seam of the program, off unless the environment sets it: quick battles played to their
// end with no input, the same on every run and on both builds.
//
//   KELVARN_TEST_SEED=n        the game's random generator starts from n instead of the tick count
//   KELVARN_TEST_AUTOPLAY=n    plays n quick battles in a row, then the program ends
//   KELVARN_TEST_AUTOPLAY_MAP=m    ... on quick battle map m (default 0)
//   KELVARN_TEST_AUTOPLAY_FRAMES=f ... each ending within f frames (default 20000), else the run
//                                  stops and the program ends with exit code 3
//
// While autoplay runs, the game reads no input, every human player's turn ends at once, the
// game's clock advances 20 ms a frame instead of following the timer and the local clock stands
// at one fixed date, so that the save files depend on the frames alone. At each game's end the game is saved (while the load
// screen has room), its result and the process's memory and handle figures go to the log, and
// the end-of-game window's OK leaves the game. Each battle starts as a player's does: the main
// menu's Quick Battle, then the map and Start on the quick battle menu.
#pragma once

#include <cstdint>

#include "AppController.h"

class TurnManager;

/** The seam's choices, as the environment gave them. */
struct AutoPlaySettings {
  bool seeded = false;
  uint32_t seed = 0;
  int32_t games = 0;  // 0: autoplay is off
  int32_t mapNumber = 0;
  int32_t frameLimit = 20000;
};

/**
 * The settings from a variable reader (`get` answers a variable's value or null). A value that
 * is not a whole number in range is logged and leaves its choice off (or at its default).
 */
AutoPlaySettings ReadAutoPlaySettings(const char* (*get)(const char* name));
/** The settings from the process's environment. */
AutoPlaySettings AutoPlaySettingsFromEnvironment();

/** The game's clock step, in milliseconds, of one autoplay frame. */
constexpr uint32_t kAutoPlayFrameMs = 20;

/**
 * The seam's rule for a human player, before each frame of a started game: the turn ends at
 * once, unless a fight or a delivery must first be played out. True when a turn was ended. The
 * whole-game fuzz targets play by the same rule.
 */
bool EndHumanTurnAtOnce();

class AutoPlay {
 public:
  explicit AutoPlay(const AutoPlaySettings& settings);
  /** Gives the game back its timer and local clock. */
  ~AutoPlay();
  AutoPlay(const AutoPlay&) = delete;
  AutoPlay& operator=(const AutoPlay&) = delete;

  bool Playing() const { return settings_.games > 0; }
  /** The seed of the game's random generator: the seam's, else `fallback`. */
  uint32_t Seed(uint32_t fallback) const { return settings_.seeded ? settings_.seed : fallback; }

  /**
   * Before each frame of the loop after the first: the clock's step, then starting the next
   * battle, ending a human player's turn or finishing an ended game. False once the run is over
   * (every game played, or a failure logged): the program should quit after this frame.
   */
  bool BeforeFrame();

  /**
   * The input the game reads while autoplay runs: no button, no key and the mouse off the
   * screen, so that a pointer left over the window or a button left down by an earlier program
   * cannot play. Null while autoplay is off.
   */
  AppController::InputSource* Input() { return Playing() ? &noInput_ : nullptr; }

  /** 0, or 3 when a game did not end within its frames or could not be started. */
  int ExitCode() const { return failed_ ? 3 : 0; }
  int32_t GamesPlayed() const { return gamesPlayed_; }

 private:
  enum class Stage { ToMenu, ToStart, Playing, Done };
  bool startGame();
  bool stop(bool failed);
  void finishGame(TurnManager& turns);
  void logEngineFigures(int32_t game);

  struct NoInput : AppController::InputSource {
    bool LeftButtonDown() override { return false; }
    int MouseX() override { return -1; }
    int MouseY() override { return -1; }
    bool KeyDown(int) override { return false; }
    void WaitKeyReleased(int) override {}
  };

  AutoPlaySettings settings_;
  NoInput noInput_;
  Stage stage_ = Stage::ToMenu;
  uint32_t tick_ = 0;
  int32_t gameFrames_ = 0;
  int32_t gamesPlayed_ = 0;
  bool failed_ = false;
};
