#include "KSoftwareRules.h"

// The library holds every picture at the image's own size; a load decodes and hands the image to
// the library in one step (a phase above 1 does nothing), bytes that do not decode are refused,
// and the colour key is ignored.
const KLoadRules kSoftwareLoadRules = {
    KTextureSize::ImageSize,
    KLoadPhases::OneStep,
    KSpliceCut::AtDecoding,
    KUndecodable::Refused,
    /*keysLoadedImages=*/false,
    /*keysPixelBuffers=*/false,
    {nullptr, nullptr, nullptr, nullptr, false},
};
