// The Direct3D 9 renderer's rules for the picture core and the draw-batch queue
// (KPictureRules.h). Portable, so that they are tested natively with the rest of the core.
#pragma once

#include "KPictureRules.h"

extern const KLoadRules kD3D9LoadRules;
extern const KDrawRules kD3D9DrawRules;
extern const KBatchRules kD3D9BatchRules;
