#include "KD3D7Rules.h"

#include <cmath>

// Surfaces of a power of two per side where the device takes non-square ones; the decoded
// image waits whole between the two phases and the uploading call's splicing arguments cut it;
// bytes that do not decode are refused; the colour key reaches the uploads of loaded images
// only, never a pixel buffer.
const KLoadRules kD3D7LoadRules = {
    KTextureSize::PowerOfTwoSides,
    KLoadPhases::DecodeThenUpload,
    KSpliceCut::AtUpload,
    KUndecodable::Refused,
    /*keysLoadedImages=*/true,
    /*keysPixelBuffers=*/false,
    {"D3D7: No splicing found for \"%s\" (%dx%d)", "D3D7: Dubious splicing list for %dx%d texture, WARNING.",
     "D3D7: Out of bounds on line %d in splicing list for %dx%d texture, WARNING.",
     "D3D7: Loading %s as %dx%d texture, WARNING.", /*checkListsOfMaskedLoads=*/false},
};

// Texel centres lie half a pixel in from a pixel's corner: the textured quads move half a pixel
// up and left (the shapes and renderTiled do not). The texture is always modulated by the vertex
// colour, so the tint colours the opaque forms too. Positions are taken as given, the blits read
// whole texels, the transformed forms round their pivot and destination, renderStretched mirrors.
const KDrawRules kD3D7DrawRules = {
    /*texelCentreShift=*/0.5f,
    KOpaqueColour::Tint,
    KPositions::PivotAndDestination,
    /*truncatesBlitSource=*/true,
    KZoomGuard::Zero,
    /*stretchedFlips=*/true,
    KTiling::Upright,
    KIntegerSplicedBlended::SplicedOnly,
};

// Sprites, colour triangles and triangles move half a pixel; the arbitrary corners and the
// queued colour rectangles do not. Triangles need a batch of transformed vertices and keep
// their depth; a sprite of zoom 0 or below is not queued.
const KBatchRules kD3D7BatchRules = {
    {0.5f, 0.0f, 0.0f, 0.5f, 0.5f},
    /*trianglesOnTransformedOnly=*/true,
    KTriangleDepth::Z,
    KZoomGuard::NotPositive,
    KBatchColourRect::Queued,
};

int d3d7SurfaceSide(int n) {
  if (n > (1 << 30)) return 0;
  int side = 1;
  while (side < n) side <<= 1;
  return side;
}

void d3d7SurfaceSize(int width, int height, bool nonSquare, int* surfaceWidth, int* surfaceHeight) {
  if (nonSquare) {
    *surfaceWidth = d3d7SurfaceSide(width);
    *surfaceHeight = d3d7SurfaceSide(height);
    return;
  }
  *surfaceWidth = *surfaceHeight = d3d7SurfaceSide(width > height ? width : height);
}

KD3D7Format d3d7TextureFormat(const KD3D7FormatSupport& formats, bool trueColour, bool alpha, bool oneBitAlpha,
                              bool renderTarget) {
  if (trueColour && formats.argb8888) return (renderTarget && !alpha) ? KD3D7Format::X8R8G8B8 : KD3D7Format::A8R8G8B8;
  if (alpha) return (oneBitAlpha && formats.argb1555) ? KD3D7Format::A1R5G5B5 : KD3D7Format::A4R4G4B4;
  return formats.rgb565 ? KD3D7Format::R5G6B5 : KD3D7Format::X1R5G5B5;
}

KD3D7Format d3d7PixelBufferFormat(const KD3D7FormatSupport& formats) {
  return formats.argb8888 ? KD3D7Format::A8R8G8B8 : KD3D7Format::A4R4G4B4;
}

int d3d7FormatBits(KD3D7Format format) {
  return (format == KD3D7Format::X8R8G8B8 || format == KD3D7Format::A8R8G8B8) ? 32 : 16;
}

void d3d7FormatMasks(KD3D7Format format, uint32_t masks[4]) {
  static const uint32_t kMasks[6][4] = {
      {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0},            // X8R8G8B8
      {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u},  // A8R8G8B8
      {0x7C00u, 0x03E0u, 0x001Fu, 0x8000u},                  // A1R5G5B5
      {0x0F00u, 0x00F0u, 0x000Fu, 0xF000u},                  // A4R4G4B4
      {0xF800u, 0x07E0u, 0x001Fu, 0},                        // R5G6B5
      {0x7C00u, 0x03E0u, 0x001Fu, 0},                        // X1R5G5B5
  };
  for (int i = 0; i < 4; ++i) masks[i] = kMasks[static_cast<int>(format)][i];
}

uint32_t d3d7PackPixel(KD3D7Format format, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  switch (format) {
    case KD3D7Format::X8R8G8B8: return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    case KD3D7Format::A8R8G8B8: return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    case KD3D7Format::A1R5G5B5: return uint32_t(a >> 7) << 15 | uint32_t(r >> 3) << 10 | uint32_t(g >> 3) << 5 | (b >> 3);
    case KD3D7Format::A4R4G4B4: return uint32_t(a >> 4) << 12 | uint32_t(r >> 4) << 8 | uint32_t(g >> 4) << 4 | (b >> 4);
    case KD3D7Format::R5G6B5: return uint32_t(r >> 3) << 11 | uint32_t(g >> 2) << 5 | (b >> 3);
    case KD3D7Format::X1R5G5B5: return uint32_t(r >> 3) << 10 | uint32_t(g >> 3) << 5 | (b >> 3);
  }
  return 0;
}

bool d3d7ReadScreenPixel(uint32_t pixel, int bitsPerPixel, uint32_t greenMask, int* red, int* green, int* blue) {
  if (bitsPerPixel == 32) {
    *blue = static_cast<int>(pixel & 0xFF);
    *green = static_cast<int>((pixel >> 8) & 0xFF);
    *red = static_cast<int>((pixel >> 16) & 0xFF);
    return true;
  }
  if (bitsPerPixel != 16) return false;
  if (greenMask == 0x07E0u) {
    *red = static_cast<int>((pixel >> 11) & 0x1F) * 8;
    *green = static_cast<int>((pixel >> 5) & 0x3F) * 4;
  } else {
    *red = static_cast<int>((pixel >> 10) & 0x1F) * 8;
    *green = static_cast<int>((pixel >> 5) & 0x1F) * 8;
  }
  *blue = static_cast<int>(pixel & 0x1F) * 8;
  return true;
}

uint32_t d3d7MegabytesRoundedUp(uint32_t bytes) { return static_cast<uint32_t>((uint64_t(bytes) + 0xFFFFF) >> 20); }

int d3d7DepthForVideoMemory(uint32_t totalVideoMemory, int depth) {
  if (depth == 32 && totalVideoMemory > 0 && totalVideoMemory < 8u * 1024u * 1024u) return 16;
  return depth;
}

float d3d7FadeLevel(float level) { return level < 0 ? 0.0f : level; }

uint32_t d3d7FadeColour(float level) {
  float a = 1.0f - level;
  if (!(a > 0)) a = 0;  // also a level that is not a number
  if (a > 1) a = 1;
  return static_cast<uint32_t>(static_cast<int>(a * 255.0f)) << 24;
}

void d3d7ViewMatrix(KMatrix& out, float ax, float ay, float angle, float zoom, float tx, float ty, float bx,
                    float by) {
  KMatrix rotation;
  MatrixSetRotationZ(rotation, angle);
  const float c = rotation._11, s = rotation._12;
  // T(a) . Rz . S(zoom, zoom, 0) turns the moved point and scales it, dropping z; the two
  // translations after it add up.
  MatrixSetScaling(out, c * zoom, c * zoom, 0);
  out._12 = s * zoom;
  out._21 = -s * zoom;
  out._41 = (ax * c - ay * s) * zoom + tx + bx;
  out._42 = (ax * s + ay * c) * zoom + ty + by;
}
