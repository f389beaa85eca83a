// Rules the Direct3D windows apply to what their device reports, kept apart from the API so that
// they are tested natively: the colour depth that little video memory forces, the memory held
// against the requirement, the sizes reported in KB and MB, the packed clear colour and the view
// mapping of a view of another size than the game area. Portable.
#pragma once

#include <cstdint>

/** Below this much video memory a Direct3D device starts at 16 bits. */
constexpr uint32_t K_D3D_LOW_VIDEO_MEMORY = 0x800000;

/** The depth the device starts at: 16 when 0 < vram < 8 MB, else the depth asked for. */
int depthForVideoMemory(uint32_t videoMemoryBytes, int depth);
/** The memory held against the requirement: the total video memory when known, else the texture memory. */
uint32_t comparedVideoMemory(uint32_t totalVideoMemoryBytes, uint32_t textureMemoryBytes);
/** Whole MB, rounded up (for the requirement's log line). */
uint32_t wholeMegabytes(uint32_t bytes);
/** Whole KB, rounded up, as the memory queries answer them (no overflow near 4 GB). */
int wholeKilobytes(uint32_t bytes);
/** getTotalVideoMemoryKB: -1 when nothing is known, else whole KB. */
int totalVideoMemoryKB(uint32_t bytes);

/** ARGB of a colour of four floats 0..1: each channel the float x 255 truncated, its low 8 bits. */
uint32_t packClearColour(float red, float green, float blue, float alpha);

/** How the transformed vertices of a view reach the game area. */
struct KViewMapping {
  bool scaled = false;
  float scale = 1.0f;
};
/**
 * The mapping of a view `viewWidth` wide shown in a game area `areaWidth` wide: unscaled when
 * the two agree, else scaled by area / view. A view without width gives no mapping rather than
 * a scale of zero or infinity.
 */
KViewMapping viewMappingForSize(float viewWidth, int areaWidth);

/** The back-buffer formats of a Direct3D 9 device, by their Direct3D numbers. */
enum : int {
  K_D3D9_FORMAT_R8G8B8 = 20,
  K_D3D9_FORMAT_X8R8G8B8 = 22,
  K_D3D9_FORMAT_R5G6B5 = 23,
  K_D3D9_FORMAT_X1R5G5B5 = 24,
};
/**
 * The fullscreen back-buffer format for a depth: R8G8B8 at 32 bits, else R5G6B5, while the
 * adapter accepts it; from R8G8B8 then X8R8G8B8 or R5G6B5, each when accepted; X1R5G5B5 last,
 * unchecked. `accepts` answers whether the adapter takes a format.
 */
int fullscreenBackBufferFormat(int depth, bool (*accepts)(void* context, int format), void* context);
/** 32 for the 24- and 32-bit back-buffer formats, else 16. */
int depthOfBackBufferFormat(int format);
/** Adapters whose hardware vertex processing fails get software vertex processing at once. */
bool wantsSoftwareVertexProcessing(const char* adapterName);
