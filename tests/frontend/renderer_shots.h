// What the tests that run the whole program on one renderer and compare its screens with
// OpenGL's share: frames as a player sees them, a renderer's window that takes a frame of each
// screen of a tour (switching to the next screen after each) and then ends the program, the run
// of the program with such a window, saving a frame as PNG and the comparison of two frames.
// Windows build only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "KFactory.h"
#include "KSystem.h"
#include "Screens.h"

class KWindow;

namespace shots {

/** One frame: red, green, blue, rows from the top. */
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

/** The back buffer of the current OpenGL context. */
Frame readOpenGLFrame(int width, int height);

/** A frame from `width` x `height` pixels of 0xXXRRGGBB, rows from the top (the Direct3D back buffers). */
Frame frameFromXrgb(int width, int height, const std::vector<uint32_t>& pixels);

/** A screen of the tour and how long it is shown before its frame is taken. */
struct Stop {
  ScreenId screen;
  uint32_t afterMs;
};

/** The tour of the menus: the main menu, the options screen and the quick battle menu. */
const std::vector<Stop>& menuTour();

/** The frames the tour's window took, one per stop (cleared by runGame). */
std::vector<Frame>& taken();

/**
 * A renderer's window that shows each stop of the tour for its time, keeps a copy of the frame
 * then (read by `read`), switches to the next stop's screen and, after the last, ends the
 * program. The first stop's screen is the one the program starts on.
 */
template <typename Base>
class TourWindow : public Base {
 public:
  TourWindow(Frame (*read)(TourWindow*), std::vector<Stop> tour) : Base(false), read(read), tour(std::move(tour)) {}
  void flipBackBuffer(bool waitWhileInactive, bool resetView) override {
    const uint32_t now = getMilliseconds();
    if (start == 0) start = now;
    if (next < tour.size() && now - start > tour[next].afterMs) {
      taken().push_back(read(this));
      start = now;
      if (++next < tour.size()) {
        SwitchToScreen(tour[next].screen);
        PrepareScreenEntry(tour[next].screen);
      } else {
        this->terminate();
      }
    }
    Base::flipBackBuffer(waitWhileInactive, resetView);
  }

 private:
  Frame (*read)(TourWindow*);
  std::vector<Stop> tour;
  size_t next = 0;
  uint32_t start = 0;
};

/** Runs the whole program from GAME_FOLDER with the window `make` gives; the frames it took. */
std::vector<Frame> runGame(KWindow* (*make)(int));

/**
 * The tour's window on the renderer of `kind`, its frames read by `read`: the factories are set
 * for the kind first (by a window of it made and deleted at once), so that the program's
 * pictures are of the same renderer.
 */
template <typename Base>
KWindow* makeTourWindow(RendererKind kind, Frame (*read)(TourWindow<Base>*), const std::vector<Stop>& tour) {
  delete createWindow(kind, false);
  return new TourWindow<Base>(read, tour);
}

/** The OpenGL window of a tour, the frames to compare with (the factories are set for OpenGL). */
KWindow* makeOpenGLTourWindow(const std::vector<Stop>& tour);
/** The menu tour run on OpenGL: the frames the other renderers' are compared with. */
std::vector<Frame> openGLMenuTour();

/** Saves the frame as a PNG. */
void save(const Frame& f, const char* fileName);

/** Pixels whose red, green or blue differ by more than `tolerance`. */
size_t differingPixels(const Frame& a, const Frame& b, int tolerance);
/** Distinct colours of the frame (a drawn screen has many; a cleared one, one). */
size_t colourCount(const Frame& f);

/**
 * Expects `seen` (drawn by `rendererName`) the size of the game and like `openGL`: many colours
 * (a screen is drawn, not a cleared frame) and fewer than one pixel in a hundred differing by
 * more than 8 in a channel, since edges of turned or scaled pieces may fall a pixel apart.
 */
void expectLikeOpenGL(const Frame& seen, const Frame& openGL, const char* rendererName, const char* screenName);

/**
 * The menu tour's frames of one renderer against OpenGL's: both saved in SHOT_DIR
 * (<filePrefix>-<screen>.png and opengl-<screen>.png), then each compared by expectLikeOpenGL.
 */
void expectMenuTourLikeOpenGL(const std::vector<Frame>& seen, const std::vector<Frame>& openGL,
                              const char* filePrefix, const char* rendererName);

}  // namespace shots
