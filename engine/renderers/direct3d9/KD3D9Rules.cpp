#include "KD3D9Rules.h"

// Square textures of at least 4 x 4, cut into pages as the image is decoded; the colour key
// reaches loaded images and the caller's pixel buffers; bytes that do not decode give an empty
// picture.
const KLoadRules kD3D9LoadRules = {
    KTextureSize::SquareFrom4,
    KLoadPhases::DecodeThenUpload,
    KSpliceCut::AtDecoding,
    KUndecodable::EmptyPicture,
    /*keysLoadedImages=*/true,
    /*keysPixelBuffers=*/true,
    {nullptr, nullptr, nullptr, nullptr, false},
};

// Direct3D 9 samples texel centres half a pixel in from a pixel's corner: every textured quad
// moves half a pixel up and left. The opaque forms draw in opaque white; positions lie on whole
// pixels as OpenGL places them, renderStretched ignores the flips, renderTiled turns the texture
// by 180 degrees.
const KDrawRules kD3D9DrawRules = {
    /*texelCentreShift=*/0.5f,
    KOpaqueColour::White,
    KPositions::WholePixels,
    /*truncatesBlitSource=*/false,
    KZoomGuard::NotPositive,
    /*stretchedFlips=*/false,
    KTiling::TurnedHalfSizes,
    KIntegerSplicedBlended::AsBlendedTransformed,
};

// Sprites and their corners move half a pixel; triangles take screen positions with a weight
// and only on a batch of transformed vertices, with their depth as given; colour rectangles are
// drawn at once.
const KBatchRules kD3D9BatchRules = {
    {0.5f, 0.5f, 0.0f, 0.0f, 0.0f},
    /*trianglesOnTransformedOnly=*/true,
    KTriangleDepth::Z,
    KZoomGuard::Zero,
    KBatchColourRect::FilledAfterTheQueue,
};
