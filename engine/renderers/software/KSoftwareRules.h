// The software renderer's rules for the picture core (KPictureRules.h): how its pictures load.
// Its library takes whole drawing forms, so it has no drawing rules for the core, and its draw
// batch draws every call at once, so it has no queue. Portable.
#pragma once

#include "KPictureRules.h"

extern const KLoadRules kSoftwareLoadRules;
