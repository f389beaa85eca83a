// The OpenGL renderer's rules for the picture core and the draw-batch queue (KPictureRules.h).
// Portable, so that they are tested natively with the rest of the core.
#pragma once

#include "KPictureRules.h"

extern const KLoadRules kOpenGLLoadRules;
extern const KDrawRules kOpenGLDrawRules;
extern const KBatchRules kOpenGLBatchRules;
