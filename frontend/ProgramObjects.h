// The two program-wide engine objects that have no singleton of their own: the game's window
// and its bitmap font. Both are made by the program entry and live for the whole run.
#pragma once

#include "Vec3.h"

class KWindow;
class KFont;

/** The one window (null until the entry made it). */
KWindow* GetGameWindow();
void SetGameWindow(KWindow* window);
/** Destroys the window; the pointer is cleared so nothing draws into a dead window. */
void DeleteGameWindow();

/** The one font (null until the end of the first frame). */
KFont* GetGameFont();
/** The font with its colour set to `colour` (alpha 1), ready to draw; null before the font exists. */
KFont* GameFontIn(const Vec3& colour);
void SetGameFont(KFont* font);

/** The entry's own view of the window, as the rest of the game reaches it through the controller. */
struct WindowHolder {
  static KWindow* GetWindow() { return GetGameWindow(); }
};
struct FontHolder {
  static KFont* GetFont() { return GetGameFont(); }
};
