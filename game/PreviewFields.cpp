/*
 * Turns single preview lines into fields of a map record and converts levels between numbers and
 * words. ApplyPreviewLine tries the name lines first, then the level keys, reading the value with
 * LevelOfWord and storing it through SettingLevel. The word table, the key table and SettingLevel
 * share one setting index, so their orders must agree.
 */
#include "PreviewFields.h"

#include <cstring>

#include "TextFields.h"

namespace {

// The level words of each setting, level 1 first. One table for reading and for writing.
const char* const kLevelWords[3][3] = {
    {"Normal", "High", "Highest"},  // initial resources
    {"Weak", "Normal", "High"},     // unit strength
    {"Low", "Normal", "High"},      // regional resources
};
const char* const kLevelKeys[3] = {"InitRes:", "UnitStrength:", "RegRes:"};

}  // namespace

const char* LevelWord(int setting, int32_t level) {
  if (setting < 0 || setting > 2 || level < 1 || level > 3) return "error";
  return kLevelWords[setting][level - 1];
}

int32_t LevelOfWord(int setting, const char* value) {
  if (setting < 0 || setting > 2 || !value) return 0;
  int32_t level = 0;
  size_t longest = 0;
  for (int32_t l = 1; l <= 3; ++l) {
    const char* word = kLevelWords[setting][l - 1];
    const size_t length = std::strlen(word);
    // Only the start of the value is compared, so text after the word is ignored. For "Highest" in
    // setting 0, "High" first gives level 2 at length 4, then "Highest" replaces it with level 3
    // at length 7.
    if (length > longest && std::strncmp(value, word, length) == 0) {
      level = l;
      longest = length;
    }
  }
  return level;
}

const char* LevelKey(int setting) { return kLevelKeys[setting < 0 || setting > 2 ? 0 : setting]; }

// The reference points into `settings`, so assigning to it changes the caller's record.
int32_t& SettingLevel(GameSettings& settings, int setting) {
  switch (setting) {
    case 0: return settings.InitRes;
    case 1: return settings.UnitStrength;
    default: return settings.RegRes;
  }
}

bool ApplyPreviewNameLine(MapPreview& record, const char* line) {
  if (const char* v = AfterKey(line, "Name:")) {
    CopyText(record.Name, v);
  } else if (const char* v = AfterKey(line, "nbPlayers:")) {
    record.nbPlayers = ParseDecimal(v);
  } else if (const char* v = AfterKey(line, "Active:")) {
    // Lower case only: "TRUE" is not a value of the format and leaves the flag as it was.
    if (std::strncmp(v, "true", 4) == 0) record.Active = 1;
    else if (std::strncmp(v, "false", 5) == 0) record.Active = 0;
  } else {
    return false;
  }
  return true;
}

bool ApplyPreviewLine(MapPreview& record, const char* line) {
  if (ApplyPreviewNameLine(record, line)) return true;
  for (int s = 0; s < 3; ++s) {
    if (const char* v = AfterKey(line, kLevelKeys[s])) {
      // An unknown word gives 0 and keeps the former level, yet the line still counts as handled.
      if (const int32_t level = LevelOfWord(s, v)) SettingLevel(record.settings, s) = level;
      return true;
    }
  }
  return false;
}
