#include "KD3D9Rules.h"

#include "KGraphic.h"

// Textures of a power of two per side where the device takes non-square ones; the decoded image
// waits whole between the two phases and the uploading call's splicing arguments cut it; bytes
// that do not decode are refused; the colour key is ignored. The list checks run for every load.
const KLoadRules kD3D9LoadRules = {
    KTextureSize::PowerOfTwoSides,
    KLoadPhases::DecodeThenUpload,
    KSpliceCut::AtUpload,
    KUndecodable::Refused,
    /*keysLoadedImages=*/false,
    /*keysPixelBuffers=*/false,
    {"D3D9: No splicing found for \"%s\" (%dx%d)", "D3D9: Dubious splicing list for %dx%d texture, WARNING.",
     "D3D9: Out of bounds on line %d in splicing list for %dx%d texture, WARNING.",
     "D3D9: Loading %s as %dx%d texture, WARNING.", /*checkListsOfMaskedLoads=*/true},
};

// Texel centres lie half a pixel in from a pixel's corner: the textured quads move half a pixel
// up and left (the shapes do not). The texture is always modulated by the vertex colour, so the
// tint colours the opaque forms too. Positions are taken as given, the transformed forms round
// their pivot and destination, an opaque form of negative zoom draws mirrored, renderStretched
// mirrors, renderTiled draws nothing and the integer spliced forms are the float ones.
const KDrawRules kD3D9DrawRules = {
    /*texelCentreShift=*/0.5f,
    KOpaqueColour::Tint,
    KPositions::PivotAndDestination,
    /*truncatesBlitSource=*/false,
    KZoomGuard::Zero,
    /*stretchedFlips=*/true,
    KTiling::None,
    KIntegerSplicedBlended::SplicedOnly,
};

// Sprites and triangles move half a pixel; the arbitrary corners, colour rectangles and colour
// triangles do not. Triangles need a batch of transformed vertices and keep their depth; a
// sprite of zoom 0 or below is not queued; colour rectangles are queued in the order they come,
// but only while the batch has a picture.
const KBatchRules kD3D9BatchRules = {
    {0.5f, 0.0f, 0.0f, 0.0f, 0.5f},
    /*trianglesOnTransformedOnly=*/true,
    KTriangleDepth::Z,
    KZoomGuard::NotPositive,
    KBatchColourRect::QueuedWithPicture,
};

namespace {

int powerOfTwoSide(int n) {
  int side = 1;
  while (side < n && side < (1 << 30)) side <<= 1;
  return side;
}

// Direct3D's numbers of the states the pictures set.
enum : int {
  kBlendZero = 1,
  kBlendOne = 2,
  kBlendSourceAlpha = 5,
  kBlendInverseSourceAlpha = 6,
  kFilterPoint = 1,
  kFilterLinear = 2,
  kAddressWrap = 1,
  kAddressMirror = 2,
  kAddressClamp = 3,
};

}  // namespace

void d3d9TextureSize(int width, int height, bool nonSquare, int* textureWidth, int* textureHeight) {
  if (nonSquare) {
    *textureWidth = powerOfTwoSide(width);
    *textureHeight = powerOfTwoSide(height);
    return;
  }
  *textureWidth = *textureHeight = powerOfTwoSide(width > height ? width : height);
}

KD3D9Format d3d9TextureFormat(const KD3D9FormatSupport& f, bool renderTarget, bool trueColour, bool alpha,
                              bool imageAlpha, bool oneBitAlpha) {
  const bool argb8888 = renderTarget ? f.targetARGB8888 : f.textureARGB8888;
  const bool argb1555 = renderTarget ? f.targetARGB1555 : f.textureARGB1555;
  const bool rgb565 = renderTarget ? f.targetRGB565 : f.textureRGB565;
  if (trueColour && argb8888) return alpha ? KD3D9Format::A8R8G8B8 : KD3D9Format::X8R8G8B8;
  if (alpha && imageAlpha) return (oneBitAlpha && argb1555) ? KD3D9Format::A1R5G5B5 : KD3D9Format::A4R4G4B4;
  return rgb565 ? KD3D9Format::R5G6B5 : KD3D9Format::X1R5G5B5;
}

KD3D9Format d3d9PixelBufferFormat(const KD3D9FormatSupport& formats) {
  return formats.textureARGB8888 ? KD3D9Format::A8R8G8B8 : KD3D9Format::A4R4G4B4;
}

int d3d9FormatBytes(KD3D9Format format) {
  return (format == KD3D9Format::A8R8G8B8 || format == KD3D9Format::X8R8G8B8) ? 4 : 2;
}

uint32_t d3d9PackTexel(KD3D9Format format, const uint8_t p[4]) {
  const uint32_t r = p[0], g = p[1], b = p[2], a = p[3];
  switch (format) {
    case KD3D9Format::A8R8G8B8: return a << 24 | r << 16 | g << 8 | b;
    case KD3D9Format::X8R8G8B8: return 0xFF000000u | r << 16 | g << 8 | b;
    case KD3D9Format::R5G6B5: return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case KD3D9Format::X1R5G5B5: return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case KD3D9Format::A1R5G5B5: return (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case KD3D9Format::A4R4G4B4: return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
  }
  return 0;
}

uint32_t d3d9VertexColour(const float rgba[4]) {
  // Truncated, as the device's colours are packed; a value outside 0..1 (or not a number) is held
  // at the nearer end rather than wrapping into another colour.
  auto channel = [](float value) {
    if (!(value > 0)) return 0u;
    if (value >= 1) return 255u;
    return static_cast<uint32_t>(value * 255.0f);
  };
  return channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

KD3D9PictureStates d3d9PictureStates(int blendMode, bool linearFiltering, int wrapMode) {
  KD3D9PictureStates states;
  switch (blendMode) {
    case K_BLEND_ADDITIVE: states.srcBlend = kBlendSourceAlpha, states.destBlend = kBlendOne; break;
    case K_BLEND_PREMULTIPLIED: states.srcBlend = kBlendOne, states.destBlend = kBlendInverseSourceAlpha; break;
    case K_BLEND_ERASE: states.srcBlend = kBlendZero, states.destBlend = kBlendInverseSourceAlpha; break;
    default: states.srcBlend = kBlendSourceAlpha, states.destBlend = kBlendInverseSourceAlpha; break;
  }
  states.filter = linearFiltering ? kFilterLinear : kFilterPoint;
  states.address = wrapMode == 0 ? kAddressClamp : wrapMode == 1 ? kAddressWrap : kAddressMirror;
  return states;
}

// --- The device-state caches -----------------------------------------------------------------------

void KD3D9StateCaches::blending(KD3D9StateTarget& device, bool on, bool cached) {
  if (cached && blendingEnabled == on) return;
  blendingEnabled = on;
  device.setAlphaBlending(on);
}

void KD3D9StateCaches::pictureStates(KD3D9StateTarget& device, const KD3D9PictureStates& s, Textured how) {
  if (how == Textured::Cached) {
    if (filterCache != s.filter) {
      filterCache = s.filter;
      device.setFilters(s.filter);
    }
  } else {
    filterCache = kUnknown;
    device.setFilters(s.filter);
  }
  if (how == Textured::Sent || addressModeCache != s.address) {
    addressModeCache = s.address;
    device.setAddressModes(s.address);
  }
  if (how == Textured::Cached) {
    if (srcBlendCache != s.srcBlend || destBlendCache != s.destBlend) {
      srcBlendCache = s.srcBlend;
      destBlendCache = s.destBlend;
      device.setBlendFactors(s.srcBlend, s.destBlend);
    }
  } else {
    srcBlendCache = destBlendCache = kUnknown;
    device.setBlendFactors(s.srcBlend, s.destBlend);
  }
}

void KD3D9StateCaches::shapeStates(KD3D9StateTarget& device, const KD3D9PictureStates& s, Shape shape) {
  if (shape == Shape::Point) return;
  if (shape == Shape::Quad) {
    filterCache = kUnknown;
    addressModeCache = kUnknown;
    device.setFilters(s.filter);
  }
  srcBlendCache = destBlendCache = kUnknown;
  device.setBlendFactors(s.srcBlend, s.destBlend);
}

bool KD3D9StateCaches::bind(KD3D9StateTarget& device, const void* texture) {
  if (texture && texture == boundTexture) return true;
  const bool bound = device.setTexture(texture);
  boundTexture = bound ? texture : nullptr;
  return bound;
}

void KD3D9StateCaches::unbind(KD3D9StateTarget& device) {
  boundTexture = nullptr;
  device.setTexture(nullptr);
}

void KD3D9StateCaches::forgetAll() {
  blendingEnabled = false;
  boundTexture = nullptr;
  filterCache = addressModeCache = srcBlendCache = destBlendCache = kUnknown;
}

void KD3D9StateCaches::targetSwitched(KD3D9StateTarget& device) {
  blending(device, false, false);
  boundTexture = nullptr;
  filterCache = srcBlendCache = destBlendCache = kUnknown;
}
