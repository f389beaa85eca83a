/*
 * Keeps the window and the font in two file-level pointers; GameFontIn recolours the one shared
 * font, so a colour holds until the next change.
 */
#include "ProgramObjects.h"

#include "KFont.h"
#include "KWindow.h"

namespace {
KWindow* gameWindow = nullptr;
KFont* gameFont = nullptr;
}  // namespace

KWindow* GetGameWindow() { return gameWindow; }
void SetGameWindow(KWindow* window) { gameWindow = window; }
void DeleteGameWindow() {
  delete gameWindow;
  gameWindow = nullptr;
}

KFont* GetGameFont() { return gameFont; }
KFont* GameFontIn(const Vec3& colour) {
  if (gameFont) gameFont->setColor(colour.x, colour.y, colour.z, 1.0f);
  return gameFont;
}
void SetGameFont(KFont* font) { gameFont = font; }
