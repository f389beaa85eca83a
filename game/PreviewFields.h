// The fields that the map previews of the quick battle menu and the save previews of the load
// screen share: the three levels and their words, and the lines "Name:", "nbPlayers:",
// "Active:", "InitRes:", "UnitStrength:" and "RegRes:".
#pragma once

#include <cstdint>

#include "GameTypes.h"

/**
 * The words of a level in the preview files ("Normal", "High", "Highest" for the initial
 * resources), `level` 1 to 3; "error" for any other level.
 */
const char* LevelWord(int setting, int32_t level);
/**
 * The level a preview value gives for setting 0 (initial resources), 1 (unit strength) or 2
 * (regional resources): the longest level word the value begins with, so "Highest" is not
 * taken for "High". 0 when none matches.
 */
int32_t LevelOfWord(int setting, const char* value);
/** "InitRes:", "UnitStrength:" or "RegRes:". */
const char* LevelKey(int setting);
/** The level of setting 0, 1 or 2 in `settings`. */
int32_t& SettingLevel(GameSettings& settings, int setting);

/**
 * The lines every map preview has, quick battle or campaign: "Name:", "nbPlayers:" and
 * "Active:" ("true" or "false" as written; another value leaves the flag). False for any other line.
 */
bool ApplyPreviewNameLine(MapPreview& record, const char* line);
/** Those lines and the three levels' into `record`; false when no shared key matches. */
bool ApplyPreviewLine(MapPreview& record, const char* line);
