/*
 * Holds the map's one table of link functions, which starts as the defaults, so callers can call
 * any member without a null test. Installing goes back to the defaults before it takes the given
 * members.
 */
#include "MapLinks.h"

#include <cstdio>

#include "GamePaths.h"
#include "KeyValueReader.h"
#include "LinkTables.h"
#include "TextFields.h"

namespace {

void defaultViewScroll(float* x, float* y) {
  *x = 0.0f;
  *y = 0.0f;
}
GameSettings defaultChosenSettings() { return GameSettings(); }
/** The "Name:" of the current map's own preview, as the menus list it. */
bool defaultListedMapName(char* out, size_t size) {
  char folder[kFolderTextSize];
  if (!MapDataFolder(folder)) return false;
  char name[kFolderTextSize + 16];
  std::snprintf(name, sizeof name, "%spreview.txt", folder);
  bool found = false;
  KeyValueReader reader;
  reader.Read(GameFilePath(name), [&](const char* line) {
    // The first "Name:" line wins. Without one, `out` is left untouched and the result is false.
    if (const char* value = AfterKey(line, "Name:"); value && !found) {
      CopyText(out, size, value);
      found = true;
    }
  });
  return found;
}

KFont* noFont() { return nullptr; }

const MapLinks kDefaults = {defaultViewScroll, defaultChosenSettings, defaultListedMapName, noFont};
MapLinks installed = kDefaults;

}  // namespace

const MapLinks& GetMapLinks() { return installed; }

void SetMapLinks(const MapLinks* links) {
  // Reset first, so a member left null gets its default and not the function of an earlier
  // install.
  installed = kDefaults;
  if (links == nullptr) return;
  TakeLink(installed.viewScroll, links->viewScroll);
  TakeLink(installed.chosenSettings, links->chosenSettings);
  TakeLink(installed.listedMapName, links->listedMapName);
  TakeLink(installed.font, links->font);
}
