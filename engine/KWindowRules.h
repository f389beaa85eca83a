// The rules every engine window applies the same way, whatever draws its frames: the frame cap,
// the desktop test that keeps the game's aspect ratio on a wider fullscreen desktop, the mouse
// mapping that goes with it, the display modes asked of the system and the window's placement.
// Portable: the Win32 window base (platform/KWindowWin32.h) feeds them the system's answers.
#pragma once

#include <cstdint>

/** The frame cap of the windows that have one: a minimum time between two flips. */
class KFrameCap {
 public:
  /** > 0: 1000 / fps milliseconds; 0: no cap; < 0: no cap and no vertical sync. */
  void setMaxFrameRate(int framesPerSecond);
  /** Milliseconds per frame; 0 = no cap, negative = no cap and vertical sync off. */
  int frameTime() const { return frameTimeMs; }
  /** Vertical sync is asked for while the frame time is not negative. */
  bool wantsVerticalSync() const { return frameTimeMs >= 0; }

  /**
   * Ends a flip that began at `flipStart`: when the cap is on and the previous flip ended at
   * most a frame time before `flipStart`, spins on `clock` until a frame time has passed since
   * that previous flip; then the flip's end is the clock's time. A flip that comes later than
   * the frame time does not wait. Differences are unsigned 32-bit, so the wrap of the
   * millisecond counter does not stall the loop.
   */
  void endFlip(uint32_t flipStart, uint32_t (*clock)(void* context), void* context);
  uint32_t lastFlipTime() const { return lastFlip; }

 private:
  int frameTimeMs = 0;
  uint32_t lastFlip = 0;
};

/** Where the game area lies on a fullscreen desktop, and what the display mode must be. */
struct KDesktopFit {
  bool wide = false;            ///< the desktop passed the widescreen test
  bool corrected = false;       ///< aspect correction is in force (wide, allowed, fullscreen)
  int modeWidth = 0, modeHeight = 0;  ///< the size to ask of the display (the desktop's when corrected)
  int areaX = 0, areaY = 0;           ///< the game area in the back buffer / window
  int areaWidth = 0, areaHeight = 0;
  float scale = 1.0f;                 ///< back-buffer pixels per game pixel (1 unless corrected)
};

/**
 * The desktop test: a desktop higher and wider than the game, at most 1200 pixels high and with
 * a ratio below 2.0 counts as wide. On a wide desktop, with aspect correction allowed and a
 * fullscreen window, the game is drawn at full desktop height (full width when the desktop is
 * narrower than the game's ratio), centred, keeping its ratio, and the display keeps the
 * desktop's own mode. Otherwise the game area is the game size at (0, 0)
 * and the mode the game size. A game size of 0 or less is never corrected.
 */
KDesktopFit fitGameToDesktop(int desktopWidth, int desktopHeight, int gameWidth, int gameHeight,
                             bool aspectCorrectionAllowed, bool windowed);

/**
 * Game pixels per window pixel for a game area `areaWidth` wide: (game width + 0.5) / area
 * width, so that the area's last pixel still maps into the game; 1.0 for an empty area.
 */
float mouseScaleForArea(int gameWidth, int areaWidth);

/** One display mode asked of the system; 0 leaves the size or the frequency as they are. */
struct KDisplayModeRequest {
  int bitsPerPixel = 0;
  int width = 0, height = 0;
  int frequency = 0;
};

/**
 * The two attempts of a display-mode change, in order: with a size (both > 0) first at 75 Hz,
 * without one first at the desktop's current frequency; the second attempt asks the same
 * without a frequency. A depth below 1 counts as 16 bits.
 */
void displayModeAttempts(int width, int height, int depth, int currentFrequency, KDisplayModeRequest attempts[2]);

/** The top-left corner that centres an outer size on the desktop (halves rounded toward zero). */
int centredPosition(int desktopSize, int outerSize);
