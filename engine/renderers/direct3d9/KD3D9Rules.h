// The rules of the Direct3D 9 renderer that need no device: its rules for the picture core and
// the draw-batch queue, texture sizes, the texture format a request gets from the formats the
// device accepted, the vertex colour, the device states a picture's settings give, and the
// device-state caches that its pictures and draw batches share. Portable, so that they are tested
// natively; the renderer's sources send what they decide to the device.
#pragma once

#include <cstdint>

#include "KPictureRules.h"
#include "KRendererState.h"

extern const KLoadRules kD3D9LoadRules;
extern const KDrawRules kD3D9DrawRules;
extern const KBatchRules kD3D9BatchRules;

/** The texture formats the pictures make, by their Direct3D numbers. */
enum class KD3D9Format : int {
  A8R8G8B8 = 21,
  X8R8G8B8 = 22,
  R5G6B5 = 23,
  X1R5G5B5 = 24,
  A1R5G5B5 = 25,
  A4R4G4B4 = 26,
};

/** The texture of a w x h picture: the smallest power of two per side (1 for 1 or less), each
    side its own where the device takes non-square textures, else both that of the larger side. */
void d3d9TextureSize(int width, int height, bool nonSquare, int* textureWidth, int* textureHeight);

/**
 * The format of a texture (or of a render target, by the target flags): 32 bits when trueColour
 * and ARGB8888 is offered (X8R8G8B8 without alpha), else 16 bits: with alpha and an image of 32
 * bits (`imageAlpha`: its own alpha channel, an alpha mask, or no image at all) A1R5G5B5 when one
 * alpha bit is asked and offered, else A4R4G4B4; otherwise R5G6B5 when offered, else X1R5G5B5.
 */
KD3D9Format d3d9TextureFormat(const KD3D9FormatSupport& formats, bool renderTarget, bool trueColour, bool alpha,
                              bool imageAlpha, bool oneBitAlpha);
/** The format of a picture made from a pixel buffer: A8R8G8B8 where offered, else A4R4G4B4. */
KD3D9Format d3d9PixelBufferFormat(const KD3D9FormatSupport& formats);
/** 4 or 2. */
int d3d9FormatBytes(KD3D9Format format);
/** One texel of bytes red, green, blue, alpha in the format (the top bits of each channel), as the
    format's bytes in memory: four for the 32-bit formats, two (the low bytes) for the others. */
uint32_t d3d9PackTexel(KD3D9Format format, const uint8_t rgba[4]);

/** The ARGB a vertex carries: each channel 0..1 times 255, truncated. */
uint32_t d3d9VertexColour(const float rgba[4]);

/** The device states a picture's settings give its draws, by their Direct3D numbers. */
struct KD3D9PictureStates {
  int srcBlend, destBlend;  ///< D3DBLEND_*: the blend mode's factors
  int filter;               ///< D3DTEXF_POINT (1) or D3DTEXF_LINEAR (2)
  int address;              ///< D3DTADDRESS_CLAMP (3), _WRAP (1) or _MIRROR (2)
};
/** Blend mode 0 additive, 2 premultiplied, 3 erase, anything else alpha blending; wrap 0 clamp,
    1 repeat, anything else mirrored. */
KD3D9PictureStates d3d9PictureStates(int blendMode, bool linearFiltering, int wrapMode);

/** Where the caches send the states a draw must set: the device, or a test's record. */
class KD3D9StateTarget {
 public:
  virtual void setAlphaBlending(bool on) = 0;
  virtual void setBlendFactors(int source, int destination) = 0;
  /** The magnification and minification filters of stage 0. */
  virtual void setFilters(int filter) = 0;
  /** The U and V address modes of stage 0. */
  virtual void setAddressModes(int address) = 0;
  /** Stage 0's texture (null: none); false when the device refused it. */
  virtual bool setTexture(const void* texture) = 0;

 protected:
  ~KD3D9StateTarget() = default;
};

/**
 * The states the Direct3D 9 pictures and draw batches last sent to the device, shared by them
 * all. Only the most frequent draws skip a state because its cache already holds the value:
 * the direct transform (renderSubAreaBlendedTransformed) and the draw batch skip each of their
 * states, the blended spliced walk the blending switch, renderArbitraryRect the address modes, and
 * every textured draw the texture. The other draws send their states and leave the caches
 * knowing what they sent, or not knowing it (-1), so that a cached draw after them sends again.
 */
class KD3D9StateCaches {
 public:
  static constexpr int kUnknown = -1;

  /** How a textured draw sets its picture's filters, address modes and blend factors. */
  enum class Textured {
    /** Sent; the filter and blend caches unknown afterwards, the address cache the mode sent
        (plain blits, matrix transforms, the pieces of the spliced walk, renderStretched,
        renderMasked). */
    Sent,
    /** Each through its cache (the direct transform, the draw batch). */
    Cached,
    /** Filters and blend factors sent, their caches unknown; address modes through their cache
        (renderArbitraryRect). */
    AddressCached,
  };
  /** The shapes, which draw no texture. */
  enum class Shape {
    RectOrLine,  ///< the blend factors sent, their caches unknown
    Quad,        ///< the blend factors and the filters sent, those caches and the address cache unknown
    Point,       ///< no blend factors: the last ones sent apply
  };

  /** Blending on or off; `cached`, sent only when the cache does not hold it already. */
  void blending(KD3D9StateTarget& device, bool on, bool cached);
  void pictureStates(KD3D9StateTarget& device, const KD3D9PictureStates& states, Textured how);
  void shapeStates(KD3D9StateTarget& device, const KD3D9PictureStates& states, Shape shape);
  /** Binds the texture unless it is bound already. A bind the device refused is not remembered, so
      that the next draw asks again. */
  bool bind(KD3D9StateTarget& device, const void* texture);
  /** Stage 0 without a texture (the untextured draws). */
  void unbind(KD3D9StateTarget& device);

  /** The device was set up or reset: nothing it holds is known (blending taken as off). */
  void forgetAll();
  /** A render target begun or left: blending sent off, the texture, filter and blend caches forgotten. */
  void targetSwitched(KD3D9StateTarget& device);
  /** A texture went away: its address may come back for a new one. */
  void textureReleased(const void* texture) {
    if (texture && texture == boundTexture) boundTexture = nullptr;
  }

  bool blendingEnabled = false;
  int filterCache = kUnknown;
  int addressModeCache = 3;
  int srcBlendCache = kUnknown, destBlendCache = kUnknown;
  /** The texture on stage 0; null when none or unknown. */
  const void* boundTexture = nullptr;
};
