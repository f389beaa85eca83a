// What the renderers' pictures and draw batches do differently. The portable picture core
// (KGraphicBase) and the draw-batch queue (KDrawBatchQueue) hold what every renderer shares;
// where the renderers part, they ask their renderer's own rules, one named entry each: how
// textures are made and loads go (KLoadRules), how the drawing forms reach the primitives
// (KDrawRules) and how a draw batch queues (KBatchRules). Every renderer fills its sets in its
// own rules source (KOpenGLRules, KD3D7Rules, KD3D9Rules, KSoftwareRules) and the renderer
// table (KRendererTable.h) lists them beside its objects, so that each set is tested natively
// with a recording back end. Portable.
#pragma once

/** The texture (or surface) that holds an unspliced loaded picture. */
enum class KTextureSize {
  /** Square: the smallest power of two, at least 4, not below the larger side. */
  SquareFrom4,
  /** Each side its own smallest power of two (at least 1) where the device takes non-square
      textures; otherwise both sides the power of two of the larger one. */
  PowerOfTwoSides,
  /** The image's own size. */
  ImageSize,
};

/** What a load phase does. */
enum class KLoadPhases {
  /** 0 decodes and uploads; 1 and below 0 only decode; 2 only uploads; above 2 nothing. */
  DecodeThenUpload,
  /** 1 and below load whole; above 1 nothing. */
  OneStep,
};

/** Where a spliced picture is cut into its pages, and so whose splicing arguments count. */
enum class KSpliceCut {
  AtDecoding,  ///< by the decoding call; the upload takes the pages as they were cut
  AtUpload,    ///< the decoded image waits whole; the uploading call's splice flag and list cut it
};

/** What a load of bytes of a known type that do not decode answers. */
enum class KUndecodable {
  EmptyPicture,  ///< true, with a picture of 0 x 0
  Refused,       ///< false
};

/** The colour that modulates an unspliced opaque draw (the spliced walk always takes the tint). */
enum class KOpaqueColour {
  White,  ///< opaque white, whatever the tint
  Tint,   ///< the tint's red, green and blue
};

/** Where the drawing forms round their positions. */
enum class KPositions {
  /** The shapes, the corners of renderArbitraryRect and renderStretched and the quads of the
      integer forms lie on whole pixels; a blended transformed form that neither turns nor zooms
      is placed like the untransformed ones. */
  WholePixels,
  /** Positions as given. The integer transformed forms round the pivot and destination:
      renderSubAreaTransformed draws at trunc(dx + A), trunc(dy + B) with A and B as they are,
      renderSubAreaBlendedTransformed truncates A and B first and draws at the 16-bit
      trunc(dx + A), trunc(dy + B); renderStretched floors its pivot offsets. */
  PivotAndDestination,
};

/** The zoom with which an opaque transformed form draws nothing. */
enum class KZoomGuard {
  NotPositive,  ///< zoom 0 or below
  Zero,         ///< only zoom 0: a negative zoom draws mirrored through the pivot
};

/** How renderTiled maps the texture onto its rectangle. */
enum class KTiling {
  /** Turned by 180 degrees about the rectangle's centre, half sizes in whole pixels
      (texture coordinate (repeat, repeat) at the top-left corner), moved like every quad. */
  TurnedHalfSizes,
  /** Upright from x to x + width: (0, 0) at the top-left corner, (repeat, repeat) at the
      bottom-right, turned about (x + width / 2, y + height / 2) in whole halves; no half-pixel
      move. The texture repeats only where the picture's wrap mode repeats it. */
  Upright,
  /** Nothing is drawn. */
  None,
};

/** What the integer renderSplicedBlendedTransformed draws for a picture that is not spliced. */
enum class KIntegerSplicedBlended {
  AsBlendedTransformed,  ///< the picture as renderSubAreaBlendedTransformed draws it
  SplicedOnly,           ///< nothing: it is the float spliced form with its positions made float
};

/** The log lines of a load; a null text is not logged. Each takes the arguments named. */
struct KLoadTexts {
  /** Splicing asked for a size without a list: name, width, height. */
  const char* noSplicing;
  /** An entry after the first that starts at the image's corner: width, height. */
  const char* dubiousList;
  /** An entry that reaches past its page: line (from 1), width, height. */
  const char* outOfBounds;
  /** A texture side above the device's quiet limit: name, texture width, texture height. */
  const char* largeTexture;
  /** The two list checks run for masked loads too (else only for file and memory loads). */
  bool checkListsOfMaskedLoads;
};

/** How a renderer's pictures make their textures from images and pixel buffers. */
struct KLoadRules {
  KTextureSize textureSize;
  KLoadPhases phases;
  KSpliceCut spliceCut;
  KUndecodable undecodable;
  /** The colour key makes the uploads of loaded images transparent where it matches. */
  bool keysLoadedImages;
  /** The colour key makes the pixels given to createFromPixels transparent, in the caller's
      buffer. */
  bool keysPixelBuffers;
  KLoadTexts texts;
};

/** How the core's drawing forms reach a renderer's primitives. A renderer whose library takes
    whole drawing forms has none: its picture draws them itself. */
struct KDrawRules {
  /** Every textured quad's corners move this much left and up (y downward), so that texel
      centres fall on pixel centres; 0 where the device's pixel centres need no move. */
  float texelCentreShift;
  KOpaqueColour opaqueColour;
  KPositions positions;
  /** The untransformed blits (and the opaque transformed forms, which draw through them) take
      their texels from the source corners truncated to whole pixels. */
  bool truncatesBlitSource;
  KZoomGuard opaqueZoomGuard;
  /** renderStretched mirrors the source by flipX and flipY. */
  bool stretchedFlips;
  KTiling tiling;
  KIntegerSplicedBlended integerSplicedBlended;
};

/** How much each kind of queued primitive moves left and up (y downward), texel centres on
    pixel centres. */
struct KBatchShifts {
  float sprite;          ///< renderSubAreaBlended, renderSubAreaBlendedTransformed, renderSubAreaScaled
  float arbitraryRect;
  float colourRect;      ///< where renderColorRect is queued
  float colourTriangle;
  float triangle;        ///< renderTriangle and renderTriangleColored
};

/** The depth a queued triangle's corner carries after the division by its weight. */
enum class KTriangleDepth {
  OneMinusZ,  ///< 1 - z
  Z,          ///< z as given
};

/** What a draw batch does with renderColorRect. */
enum class KBatchColourRect {
  /** Filled at once; what is queued is drawn later, over it. */
  FilledBeneathTheQueue,
  /** Queued like a sprite in its own colour, textured by the texel at the picture's origin (or
      untextured without a picture). */
  Queued,
  /** Queued as Queued, but only while the batch has a picture. */
  QueuedWithPicture,
};

struct KBatchRules {
  KBatchShifts shifts;
  /** renderTriangle and renderTriangleColored queue only on a batch of transformed vertices. */
  bool trianglesOnTransformedOnly;
  KTriangleDepth triangleDepth;
  /** The zoom with which a transformed or scaled sprite is not queued (alpha 0 or below never is). */
  KZoomGuard spriteZoomGuard;
  KBatchColourRect colourRect;
};
