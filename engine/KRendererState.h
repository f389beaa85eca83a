// What the renderers keep beyond the life of one window: the requirements a Direct3D window
// demands of its device and the texture formats that its device accepted, read by the pictures
// of the same renderer. One object for the process (rendererState()); each renderer reads and
// writes only its own part. Portable.
#pragma once

#include <cstdint>

/** What createGameWindow demands of a Direct3D device (setRequirements); result 3 otherwise. */
struct KRendererRequirements {
  float minTextureSize = 512.0f;             ///< smallest acceptable maximum texture side
  uint32_t minVideoMemoryBytes = 0x500000;   ///< smallest acceptable video memory (5 MB)
  int32_t flags = 0;                         ///< bit 0: test a 256 x 256 render target at set-up
};
constexpr int32_t K_REQUIRE_RENDER_TARGET = 1;

/** The texture (and render-target) formats the Direct3D 9 device accepted at its set-up. */
struct KD3D9FormatSupport {
  bool textureARGB8888 = false, textureARGB1555 = false, textureARGB4444 = false;
  bool textureRGB555 = false, textureRGB565 = false;
  bool nonSquareTextures = false;
  bool targetARGB8888 = false, targetARGB1555 = false, targetARGB4444 = false;
  bool targetRGB555 = false, targetRGB565 = false;
};

/** The texture formats the Direct3D 7 device enumerated at its last set-up. */
struct KD3D7FormatSupport {
  bool argb8888 = false, argb1555 = false, argb4444 = false, rgb555 = false, rgb565 = false;
};

struct KRendererState {
  struct Direct3D9 {
    KRendererRequirements requirements;
    KD3D9FormatSupport formats;
  } direct3D9;
  struct Direct3D7 {
    KRendererRequirements requirements;
    /** Copy of requirements.flags taken by createGameWindow, cleared by a successful set-up. */
    int32_t pendingRequirementFlags = 0;
    KD3D7FormatSupport formats;
    bool nonSquareTextures = false;
    bool zBufferInSystemMemory = false;
    uint32_t totalVideoMemory = 0xFFFFFFFFu;  ///< 0xFFFFFFFF = unknown
  } direct3D7;

  /** Back to the values of program start (for tests). */
  void reset() { *this = KRendererState{}; }
};

/** The process's renderer state. */
KRendererState& rendererState();
