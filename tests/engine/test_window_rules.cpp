// The window rules every renderer's window shares, without a window: the frame cap against a
// clock that the test moves, the desktop test with its aspect correction and the mouse mapping,
// the display modes asked of the system and the centring.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "KWindowRules.h"

namespace {

// A clock that moves by `step` milliseconds each time it is read, and counts the reads.
struct SteppingClock {
  uint32_t now = 0;
  uint32_t step = 1;
  int reads = 0;
  static uint32_t read(void* context) {
    SteppingClock* clock = static_cast<SteppingClock*>(context);
    ++clock->reads;
    clock->now += clock->step;
    return clock->now;
  }
};

TEST(FrameCap, RatesGiveTheirFrameTimeAndVerticalSyncFollowsTheSign) {
  struct Case {
    int fps, frameTime;
    bool vsync;
  };
  for (const Case c : {Case{60, 16, true}, Case{30, 33, true}, Case{1000, 1, true}, Case{5000, 0, true},
                       Case{0, 0, true}, Case{-1, -1, false}, Case{-60, -1, false}}) {
    KFrameCap cap;
    cap.setMaxFrameRate(c.fps);
    EXPECT_EQ(cap.frameTime(), c.frameTime) << c.fps << " fps";
    EXPECT_EQ(cap.wantsVerticalSync(), c.vsync) << c.fps << " fps";
  }
}

TEST(FrameCap, AQuickFlipWaitsOutTheFrameTimeSinceThePreviousOne) {
  KFrameCap cap;
  cap.setMaxFrameRate(60);
  SteppingClock clock;
  clock.now = 1000;
  cap.endFlip(1000, SteppingClock::read, &clock);  // the first flip sets the time
  const uint32_t previous = cap.lastFlipTime();
  cap.endFlip(previous + 3, SteppingClock::read, &clock);
  EXPECT_GE(cap.lastFlipTime() - previous, 16u) << "the flip ended a frame time after the previous one";
  EXPECT_LE(cap.lastFlipTime() - previous, 17u) << "and not much later";
}

TEST(FrameCap, ALateFlipOrNoCapDoesNotWait) {
  for (const int fps : {60, 0, -1}) {
    KFrameCap cap;
    cap.setMaxFrameRate(fps);
    SteppingClock clock;
    clock.now = 500;
    cap.endFlip(500, SteppingClock::read, &clock);
    clock.reads = 0;
    // Later than the frame time after the previous flip (or no cap at all): one read for the end time.
    cap.endFlip(cap.lastFlipTime() + (fps > 0 ? 40 : 1), SteppingClock::read, &clock);
    EXPECT_EQ(clock.reads, 1) << fps << " fps";
  }
}

TEST(FrameCap, TheWrapOfTheMillisecondCounterDoesNotStallTheWait) {
  KFrameCap cap;
  cap.setMaxFrameRate(50);  // 20 ms
  SteppingClock clock;
  clock.now = 0xFFFFFFF0u;
  cap.endFlip(0xFFFFFFF0u, SteppingClock::read, &clock);
  const uint32_t previous = cap.lastFlipTime();
  clock.reads = 0;
  cap.endFlip(previous + 2, SteppingClock::read, &clock);
  EXPECT_GE(cap.lastFlipTime() - previous, 20u);
  EXPECT_LE(cap.lastFlipTime() - previous, 21u);
  EXPECT_LT(clock.reads, 40) << "the wait ended across the wrap";
}

TEST(DesktopFit, TheDesktopTestAndTheCorrectedGameArea) {
  struct Case {
    int desktopW, desktopH, gameW, gameH;
    bool allowed, windowed;
    bool wide, corrected;
    int areaX, areaY, areaW, areaH, modeW, modeH;
    float scale;
  };
  const Case cases[] = {
      // 1680 x 1050 corrects a 1024 x 768 fullscreen game to 1400 x 1050 at x 140.
      {1680, 1050, 1024, 768, true, false, true, true, 140, 0, 1400, 1050, 1680, 1050, 1050.0f / 768},
      // 1920 x 1080: 1440 x 1080 at x 240 (scale 1.40625).
      {1920, 1080, 1024, 768, true, false, true, true, 240, 0, 1440, 1080, 1920, 1080, 1.40625f},
      // 1920 x 1200 is still corrected (height 1200 allowed).
      {1920, 1200, 1024, 768, true, false, true, true, 160, 0, 1600, 1200, 1920, 1200, 1200.0f / 768},
      // 2560 x 1440 and 2560 x 1600 are too high; the game's own mode is kept.
      {2560, 1440, 1024, 768, true, false, false, false, 0, 0, 1024, 768, 1024, 768, 1.0f},
      {2560, 1600, 1024, 768, true, false, false, false, 0, 0, 1024, 768, 1024, 768, 1.0f},
      // 1280 x 1024 counts as wide (ratio 1.25); full height would make the game 1365 wide, off
      // both sides of the screen, so it fills the width: 1280 x 960 at y 32.
      {1280, 1024, 1024, 768, true, false, true, true, 0, 32, 1280, 960, 1280, 1024, 1.25f},
      // Wide, but correction not allowed or the window windowed: nothing changes.
      {1680, 1050, 1024, 768, false, false, true, false, 0, 0, 1024, 768, 1024, 768, 1.0f},
      {1680, 1050, 1024, 768, true, true, true, false, 0, 0, 1024, 768, 1024, 768, 1.0f},
      // Not larger than the game in both directions, or a ratio of 2.0 and more: not wide.
      {1024, 768, 1024, 768, true, false, false, false, 0, 0, 1024, 768, 1024, 768, 1.0f},
      {1680, 768, 1024, 768, true, false, false, false, 0, 0, 1024, 768, 1024, 768, 1.0f},
      {2400, 1000, 800, 600, true, false, false, false, 0, 0, 800, 600, 800, 600, 1.0f},
      // A desktop that reports no size, and a game without one.
      {0, 0, 1024, 768, true, false, false, false, 0, 0, 1024, 768, 1024, 768, 1.0f},
      {1680, 1050, 0, 0, true, false, true, false, 0, 0, 0, 0, 0, 0, 1.0f},
  };
  for (const Case& c : cases) {
    const KDesktopFit fit = fitGameToDesktop(c.desktopW, c.desktopH, c.gameW, c.gameH, c.allowed, c.windowed);
    const std::string at = std::to_string(c.desktopW) + "x" + std::to_string(c.desktopH) + " for " +
                           std::to_string(c.gameW) + "x" + std::to_string(c.gameH);
    EXPECT_EQ(fit.wide, c.wide) << at;
    EXPECT_EQ(fit.corrected, c.corrected) << at;
    EXPECT_EQ(fit.areaX, c.areaX) << at;
    EXPECT_EQ(fit.areaY, c.areaY) << at;
    EXPECT_EQ(fit.areaWidth, c.areaW) << at;
    EXPECT_EQ(fit.areaHeight, c.areaH) << at;
    EXPECT_EQ(fit.modeWidth, c.modeW) << at;
    EXPECT_EQ(fit.modeHeight, c.modeH) << at;
    EXPECT_FLOAT_EQ(fit.scale, c.scale) << at;
  }
}

TEST(DesktopFit, TheMouseMapsFromTheCorrectedAreaIntoTheGame) {
  const KDesktopFit fit = fitGameToDesktop(1680, 1050, 1024, 768, true, false);
  const float scale = mouseScaleForArea(1024, fit.areaWidth);
  EXPECT_FLOAT_EQ(scale, 1024.5f / 1400.0f);
  // Client x 140 is the game's 0, the area's last pixel its 1023; left of the area is negative.
  EXPECT_EQ(static_cast<int>((140 - fit.areaX) * scale), 0);
  EXPECT_EQ(static_cast<int>((1539 - fit.areaX) * scale), 1023);
  EXPECT_EQ(static_cast<int>((100 - fit.areaX) * scale), -29);
  EXPECT_FLOAT_EQ(mouseScaleForArea(1024, 0), 1.0f) << "an empty area maps 1:1";
}

TEST(DisplayModes, TwoAttemptsFirstWithAFrequencyThenWithout) {
  KDisplayModeRequest attempts[2];
  displayModeAttempts(1024, 768, 32, 60, attempts);
  EXPECT_EQ(attempts[0].bitsPerPixel, 32);
  EXPECT_EQ(attempts[0].width, 1024);
  EXPECT_EQ(attempts[0].height, 768);
  EXPECT_EQ(attempts[0].frequency, 75) << "a size is first asked at 75 Hz";
  EXPECT_EQ(attempts[1].width, 1024);
  EXPECT_EQ(attempts[1].frequency, 0);

  displayModeAttempts(-1, -1, 32, 60, attempts);  // the desktop's depth only
  EXPECT_EQ(attempts[0].width, 0);
  EXPECT_EQ(attempts[0].height, 0);
  EXPECT_EQ(attempts[0].frequency, 60) << "the desktop's own frequency";
  EXPECT_EQ(attempts[1].frequency, 0);

  for (const int depth : {0, -1}) {
    displayModeAttempts(800, 600, depth, 60, attempts);
    EXPECT_EQ(attempts[0].bitsPerPixel, 16) << "depth " << depth;
    EXPECT_EQ(attempts[1].bitsPerPixel, 16) << "depth " << depth;
  }
  displayModeAttempts(800, 0, 32, 60, attempts);
  EXPECT_EQ(attempts[0].width, 0) << "half a size is no size";
}

TEST(Placement, CentredOnTheDesktopRoundedTowardZero) {
  EXPECT_EQ(centredPosition(1280, 1030), 125);
  EXPECT_EQ(centredPosition(1280, 1031), 124);
  EXPECT_EQ(centredPosition(1024, 1030), -3) << "a window larger than the desktop";
}

}  // namespace
