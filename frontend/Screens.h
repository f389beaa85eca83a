// What every menu screen shares. Each screen is a singleton with an active flag; the frame
// loop offers the frame to the screens in a fixed order and the first active one takes it (none
// active: the game runs). A screen switches to another by clearing every active flag and
// setting the new screen's. Screens register their flag here when they are made, so a switch
// to a screen that does not exist (yet) is refused and changes nothing.
//
// Also here: the strict screen rectangle and the hover and click helpers of the screens' buttons,
// the frame's start and end that every screen's run shares, and the loading of screen pictures.
#pragma once

#include <cstdint>

#include "Vec3.h"

class AppController;
class KGraphic;

enum class ScreenId : int { MainMenu = 0, QuickBattle, Options, Campaign, Load };
constexpr int kScreenCount = 5;

/** Registers the screen's active flag (a byte or a bool) and, optionally, what to do on entry. */
void RegisterScreen(ScreenId id, uint8_t* activeFlag, void (*prepareEntry)() = nullptr);
void RegisterScreen(ScreenId id, bool* activeFlag, void (*prepareEntry)() = nullptr);
void UnregisterScreen(ScreenId id);
bool ScreenExists(ScreenId id);
bool IsScreenActive(ScreenId id);
/** Runs the entry preparation the screen registered (the load screen lists its saves). */
void PrepareScreenEntry(ScreenId id);
/**
 * Makes `id` the only active screen. False, with every flag as it was, when that screen does
 * not exist.
 */
bool SwitchToScreen(ScreenId id);
/** Clears every active flag: the game takes the frame. */
void DeactivateAllScreens();

/** The campaign screen's chosen campaign, cleared (-1) by every switch away from it. */
void RegisterCampaignChoice(int32_t* chosenCampaign);
void ClearChosenCampaign();

/** The hover tint of every menu screen, also the text colour of their boxes. */
Vec3 MenuHoverTint();

/** A screen rectangle; a point on its border is outside. */
struct ScreenRect {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool Contains(int x, int y) const { return x1 < x && x < x2 && y1 < y && y < y2; }
};
ScreenRect RectAt(int x, int y, int width, int height);

/** The mouse of the last snapshot is inside `rect`. */
bool MouseInside(const AppController& app, const ScreenRect& rect);
/**
 * A new press of the left button with the mouse inside `rect`: the press is latched (used once)
 * and true is answered.
 */
bool TakeClickIn(AppController& app, const ScreenRect& rect);

/** Sets a picture's tint, alpha 1; tolerates a null picture. */
void SetTint(KGraphic* picture, const Vec3& tint);
void SetWhite(KGraphic* picture, float alpha = 1.0f);
/** The source rectangle drawn at (x, y) in `tint` (alpha 1); the picture is left white. */
void DrawImage(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, float x, float y, const Vec3& tint);
/**
 * A button's image: the source rectangle drawn at (x, y) in white and, when `hovered`, once
 * more in `tint`; the picture is left white.
 */
void DrawButtonImage(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, float x, float y, bool hovered,
                     const Vec3& tint);
/** The part of a full-screen picture under `rect` drawn again in place with `tint` (a hovered button). */
void DrawHoveredArea(KGraphic* picture, const ScreenRect& rect, const Vec3& tint);
/** The whole screen (0, 0, W, H) of a picture at (0, 0), in white. */
void DrawFullScreen(KGraphic* picture, int width, int height);
/** Width and height of a picture truncated to whole pixels; 0 for none. */
int PictureWidthOf(KGraphic* picture);
int PictureHeightOf(KGraphic* picture);

/** The start of every active screen's frame: the game session performs pending requests. */
void BeginScreenFrame();
/** The end of every active screen's frame: the mouse snapshot, then the cursor. */
void EndScreenFrame(AppController& app);

/**
 * A new picture loaded from a game file ("data\mainmenu.png"); never null. Tests install their
 * own maker (nullptr restores the engine's).
 */
KGraphic* LoadScreenPicture(const char* relative);
void SetScreenPictureMaker(KGraphic* (*maker)(const char* relative));

/** Told of every picture that LoadScreenPicture loads from a file while it is installed. */
class PictureLoadWatch {
 public:
  virtual ~PictureLoadWatch() = default;
  /** `loaded` is false for a file that is missing or gave no picture (nothing, or 0 pixels). */
  virtual void PictureLoaded(const char* relative, bool loaded) = 0;
};
/**
 * Installs the watch (nullptr: none). A test's picture maker stands in for the files, so its
 * pictures are not reported.
 */
void SetPictureLoadWatch(PictureLoadWatch* watch);
