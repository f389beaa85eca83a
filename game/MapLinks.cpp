#include "MapLinks.h"

namespace {

void defaultScreenSize(int* width, int* height) {
  *width = 1024;
  *height = 768;
}
const char* defaultResolutionText() { return "1024x768"; }
void defaultViewScroll(float* x, float* y) {
  *x = 0.0f;
  *y = 0.0f;
}
GameSettings defaultChosenSettings() { return GameSettings(); }
bool defaultListedMapName(char*, size_t) { return false; }

const MapLinks kDefaults = {defaultScreenSize, defaultResolutionText, defaultViewScroll, defaultChosenSettings,
                            defaultListedMapName};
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
}
