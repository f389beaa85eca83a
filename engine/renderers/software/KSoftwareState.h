// What the software renderer's window, pictures and draw batches share for the whole process:
// the table of the library's entry points (filled when the window loads skarnel.dll, cleared when
// it unloads it), the sizes that destination coordinates are measured against, the opaque white
// sprite the colour shapes draw with, the stack of render targets and whether the view is the
// identity. Portable: natively the table can be filled with the static library's own functions or
// with recording stand-ins.
#pragma once

#include <cstdint>
#include <vector>

#include "skarnel.h"  // the entry points' types and SoftwareSprite; the engine never links it

class KGraphicSoftware;

/** The library's entry points in the order they are resolved. */
#define K_SOFTWARE_ENTRY_POINTS(X)                                                                          \
  X(gfxInitializeRenderer) X(gfxLoadSprite) X(gfxCreateSpriteFromRAW) X(gfxReserveSprite) X(gfxDisposeSprite) \
  X(gfxBeginRendering) X(gfxClearScreen) X(gfxSetTransformationMatrix) X(gfxGetRotationAndTranslationMatrix)  \
  X(gfxRenderSprite) X(gfxRenderSpriteSubArea) X(gfxRenderRotatedSpriteArbitrary) X(gfxRenderArbitraryRect)   \
  X(gfxRenderColorQuad) X(gfxRenderLine) X(gfxCopyBackBufferToSprite) X(gfxSetRenderingTarget)                \
  X(gfxStopRenderingTarget) X(gfxRenderTriangle) X(gfxEndRendering) X(gfxUnInitializeRenderer)

struct SoftwareRendererApi {
#define K_SOFTWARE_API_MEMBER(name) decltype(&::name) name = nullptr;
  K_SOFTWARE_ENTRY_POINTS(K_SOFTWARE_API_MEMBER)
#undef K_SOFTWARE_API_MEMBER

  static constexpr int kEntryCount = 21;

  /**
   * Resolves every entry point through `lookUp` (a name to an address, null when missing), in
   * order. False, with the table cleared, when any is missing: a half-filled table is never left.
   */
  bool fill(void* (*lookUp)(void* context, const char* name), void* context);
  /** Every entry point is there: the library is loaded and may be called. */
  bool complete() const;
  void clear() { *this = SoftwareRendererApi{}; }
};

struct KSoftwareState {
  SoftwareRendererApi api;
  /** Counts the loads of the library: a sprite made under another load is not the library's to free. */
  uint32_t loadNumber = 0;

  /** The window's game size, and the size destination coordinates are divided by (the screen,
      or the render target being drawn into). */
  float screenWidth = 0, screenHeight = 0;
  float drawingWidth = 0, drawingHeight = 0;
  /** The size the window's view measures its translation against. */
  int viewWidth = 0, viewHeight = 0;
  /** The current view is the identity (no turn, zoom or move). */
  bool identityView = true;

  /** The 2 x 2 opaque white sprite of the colour shapes; belongs to the loaded library. */
  SoftwareSprite whiteSprite = {};
  bool whiteSpriteMade = false;

  /** Every software picture alive, in creation order: their sprites are the library's, freed
      through it before it is unloaded. */
  std::vector<KGraphicSoftware*> pictures;

  static constexpr int kMaxTargets = 4;
  /** The pictures most recently begun as targets, newest first. */
  KGraphicSoftware* targets[kMaxTargets] = {};
  int targetCount = 0;

  /** Destinations are measured against the screen again, or against a target of w x h. */
  void drawOnScreen() { drawInto(screenWidth, screenHeight); }
  void drawInto(float width, float height) {
    drawingWidth = width;
    drawingHeight = height;
    viewWidth = static_cast<int>(width);
    viewHeight = static_cast<int>(height);
  }

  /** The library may be called. */
  bool ready() const { return api.complete(); }
  /** Frees the white sprite through the library, before the library ends. */
  void disposeWhiteSprite();
  /** The library went away: the table and what belonged to the library are forgotten. */
  void forgetLibrary();
  /** Back to the state of program start (for tests). */
  void reset() { *this = KSoftwareState{}; }
};

/** The process's software-renderer state. */
KSoftwareState& softwareState();
