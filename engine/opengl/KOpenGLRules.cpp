#include "KOpenGLRules.h"

// Square textures of at least 4 x 4, cut into pages as the image is decoded; the colour key
// reaches loaded images and, in the caller's own buffer, the pixels of createFromPixels. Bytes
// that do not decode give an empty picture. Nothing is logged.
const KLoadRules kOpenGLLoadRules = {
    KTextureSize::SquareFrom4,
    KLoadPhases::DecodeThenUpload,
    KSpliceCut::AtDecoding,
    KUndecodable::EmptyPicture,
    /*keysLoadedImages=*/true,
    /*keysPixelBuffers=*/true,
    {nullptr, nullptr, nullptr, nullptr, false},
};

// OpenGL's pixel centres need no move. The opaque forms set no colour of their own and draw in
// opaque white; quads, shapes and corners lie on whole pixels, and renderStretched ignores the
// flips. renderTiled shows the texture turned by 180 degrees.
const KDrawRules kOpenGLDrawRules = {
    /*texelCentreShift=*/0.0f,
    KOpaqueColour::White,
    KPositions::WholePixels,
    /*truncatesBlitSource=*/false,
    KZoomGuard::NotPositive,
    /*stretchedFlips=*/false,
    KTiling::TurnedHalfSizes,
    KIntegerSplicedBlended::AsBlendedTransformed,
};

// The batch draws its colour rectangles at once and triangles of either kind of vertices,
// placed as given with the depth 1 - z.
const KBatchRules kOpenGLBatchRules = {
    {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    /*trianglesOnTransformedOnly=*/false,
    KTriangleDepth::OneMinusZ,
    KZoomGuard::Zero,
    KBatchColourRect::FilledBeneathTheQueue,
};
