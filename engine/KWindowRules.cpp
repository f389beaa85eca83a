/*
 * Computes frame pacing, the game's place on the desktop, mouse scale and display mode requests by
 * arithmetic alone. The frame cap keeps state between calls: setMaxFrameRate sets the frame time,
 * and endFlip waits until that much has passed since the previous endFlip. The other functions
 * depend only on their arguments.
 */
#include "KWindowRules.h"

#include <cmath>

void KFrameCap::setMaxFrameRate(int framesPerSecond) {
  if (framesPerSecond > 0) {
    // Rounds down: 60 gives 16 ms; above 1000 gives 0, so no wait.
    frameTimeMs = 1000 / framesPerSecond;
  } else if (framesPerSecond == 0) {
    frameTimeMs = 0;
  } else {
    frameTimeMs = -1;
  }
}

void KFrameCap::endFlip(uint32_t flipStart, uint32_t (*clock)(void* context), void* context) {
  if (frameTimeMs > 0) {
    const uint32_t frame = static_cast<uint32_t>(frameTimeMs);
    // Unsigned differences survive the clock's wrap. A flip begun later than this skips the wait.
    if (flipStart - lastFlip <= frame) {
      while (clock(context) - lastFlip < frame) {
      }
    }
  }
  lastFlip = clock(context);
}

KDesktopFit fitGameToDesktop(int desktopWidth, int desktopHeight, int gameWidth, int gameHeight,
                             bool aspectCorrectionAllowed, bool windowed) {
  KDesktopFit fit;
  fit.modeWidth = fit.areaWidth = gameWidth;
  fit.modeHeight = fit.areaHeight = gameHeight;
  fit.wide = desktopHeight > gameHeight && desktopWidth > gameWidth && desktopHeight <= 1200 && desktopHeight > 0 &&
             static_cast<float>(desktopWidth) / static_cast<float>(desktopHeight) < 2.0f;
  if (!fit.wide || !aspectCorrectionAllowed || windowed || gameWidth <= 0 || gameHeight <= 0) return fit;
  fit.corrected = true;
  // Full desktop height, unless the game is wider than the desktop's ratio (a 4:3 game on a
  // 5:4 desktop): then full desktop width, so that no part of the game lies off the screen.
  const float byHeight = static_cast<float>(desktopHeight) / static_cast<float>(gameHeight);
  const float byWidth = static_cast<float>(desktopWidth) / static_cast<float>(gameWidth);
  // A 640x480 game on 1280x1024: 2.0 by width beats 2.13 by height, giving a 1280x960 area at y
  // 32.
  fit.scale = byWidth < byHeight ? byWidth : byHeight;
  fit.areaWidth = static_cast<int>(std::floor(gameWidth * fit.scale));
  fit.areaHeight = static_cast<int>(std::floor(gameHeight * fit.scale));
  fit.areaX = (desktopWidth - fit.areaWidth) / 2;
  fit.areaY = (desktopHeight - fit.areaHeight) / 2;
  fit.modeWidth = desktopWidth;
  fit.modeHeight = desktopHeight;
  return fit;
}

float mouseScaleForArea(int gameWidth, int areaWidth) {
  if (areaWidth <= 0) return 1.0f;
  // For 640 over 1280, x 1279 maps to 639.9996, still inside the game.
  return (static_cast<float>(gameWidth) + 0.5f) / static_cast<float>(areaWidth);
}

void displayModeAttempts(int width, int height, int depth, int currentFrequency, KDisplayModeRequest attempts[2]) {
  if (depth < 1) depth = 16;
  const bool withSize = width > 0 && height > 0;
  for (int i = 0; i < 2; ++i) {
    attempts[i] = KDisplayModeRequest{};
    attempts[i].bitsPerPixel = depth;
    if (withSize) {
      attempts[i].width = width;
      attempts[i].height = height;
    }
  }
  // The second attempt keeps the struct's default frequency.
  attempts[0].frequency = withSize ? 75 : currentFrequency;
}

// Negative when the window exceeds the desktop: 1024 and 1100 give -38.
int centredPosition(int desktopSize, int outerSize) { return (desktopSize - outerSize) / 2; }
