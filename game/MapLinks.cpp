#include "MapLinks.h"

#include <cstdio>

#include "AppController.h"
#include "GamePaths.h"
#include "KeyValueReader.h"
#include "TextFields.h"

namespace {

void defaultScreenSize(int* width, int* height) {
  const AppController* app = GetAppController();
  *width = app ? app->screenWidth : 1024;
  *height = app ? app->screenHeight : 768;
}
const char* defaultResolutionText() {
  const AppController* app = GetAppController();
  return app ? app->resolutionText : "1024x768";
}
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
    if (const char* value = AfterKey(line, "Name:"); value && !found) {
      CopyText(out, size, value);
      found = true;
    }
  });
  return found;
}

void noMouse(int* x, int* y) {
  *x = -1;
  *y = -1;
}
bool noPress() { return false; }
bool noShift() { return false; }
int32_t oneStatusLine() { return 1; }
KFont* noFont() { return nullptr; }

const MapLinks kDefaults = {defaultScreenSize, defaultResolutionText, defaultViewScroll, defaultChosenSettings,
                            defaultListedMapName, noMouse, noPress, noShift, oneStatusLine, noFont};
MapLinks installed = kDefaults;

}  // namespace

const MapLinks& GetMapLinks() { return installed; }

void SetMapLinks(const MapLinks* links) {
  installed = kDefaults;
  if (links == nullptr) return;
  if (links->screenSize) installed.screenSize = links->screenSize;
  if (links->resolutionText) installed.resolutionText = links->resolutionText;
  if (links->viewScroll) installed.viewScroll = links->viewScroll;
  if (links->chosenSettings) installed.chosenSettings = links->chosenSettings;
  if (links->listedMapName) installed.listedMapName = links->listedMapName;
  if (links->mousePosition) installed.mousePosition = links->mousePosition;
  if (links->takeLeftPress) installed.takeLeftPress = links->takeLeftPress;
  if (links->shiftDown) installed.shiftDown = links->shiftDown;
  if (links->statusLines) installed.statusLines = links->statusLines;
  if (links->font) installed.font = links->font;
}
