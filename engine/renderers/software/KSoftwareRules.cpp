#include "KSoftwareRules.h"

// The library holds every picture at the image's own size; the loads go through the core's
// phases, the colour key reaches loaded images and pixel buffers, and bytes that do not decode
// give an empty picture.
const KLoadRules kSoftwareLoadRules = {
    KTextureSize::ImageSize,
    KLoadPhases::DecodeThenUpload,
    KSpliceCut::AtDecoding,
    KUndecodable::EmptyPicture,
    /*keysLoadedImages=*/true,
    /*keysPixelBuffers=*/true,
    {nullptr, nullptr, nullptr, nullptr, false},
};
