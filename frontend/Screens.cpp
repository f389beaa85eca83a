/*
 * Keeps one table entry per screen, pointing at the active flag inside that screen, and switches
 * screens by writing through those pointers. Registration fills an entry, and until then a switch
 * to that screen is refused. The drawing helpers share one convention: tint the picture, draw it,
 * then set it back to white, because the colour stays on the picture between draws. Picture
 * loading goes through a replaceable maker or the engine, and reports to an optional watch.
 */
#include "Screens.h"

#include <new>

#include "AppController.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KNullRenderer.h"

namespace {

// A screen registers either a byte or a bool flag, so one of the two pointers is set and the other
// stays null. With both null the entry counts as not registered, and set() does nothing.
struct ScreenEntry {
  uint8_t* byteFlag = nullptr;
  bool* boolFlag = nullptr;
  void (*prepareEntry)() = nullptr;
  bool exists() const { return byteFlag || boolFlag; }
  void set(bool on) const {
    if (byteFlag) *byteFlag = on ? 1 : 0;
    if (boolFlag) *boolFlag = on;
  }
  bool on() const { return (byteFlag && *byteFlag) || (boolFlag && *boolFlag); }
};

// Indexed by ScreenId. The flags belong to the screens, so a screen must unregister before its
// flag goes away, or the next switch writes through a dangling pointer.
ScreenEntry screens[kScreenCount];
int32_t* campaignChoice = nullptr;
KGraphic* (*pictureMaker)(const char*) = nullptr;
PictureLoadWatch* loadWatch = nullptr;

ScreenEntry& entry(ScreenId id) { return screens[static_cast<int>(id)]; }

}  // namespace

void RegisterScreen(ScreenId id, uint8_t* activeFlag, void (*prepareEntry)()) {
  entry(id) = ScreenEntry{activeFlag, nullptr, prepareEntry};
}

void RegisterScreen(ScreenId id, bool* activeFlag, void (*prepareEntry)()) {
  entry(id) = ScreenEntry{nullptr, activeFlag, prepareEntry};
}

void UnregisterScreen(ScreenId id) { entry(id) = ScreenEntry{}; }
bool ScreenExists(ScreenId id) { return entry(id).exists(); }
bool IsScreenActive(ScreenId id) { return entry(id).on(); }

void PrepareScreenEntry(ScreenId id) {
  if (entry(id).prepareEntry) entry(id).prepareEntry();
}

bool SwitchToScreen(ScreenId id) {
  if (!ScreenExists(id)) return false;
  // Comes after the existence test, so a refused switch leaves the current screen active, and
  // before set(), which would otherwise be undone. The entry preparation is not run here;
  // PrepareScreenEntry is a separate call.
  DeactivateAllScreens();
  entry(id).set(true);
  return true;
}

void DeactivateAllScreens() {
  for (const ScreenEntry& screen : screens) screen.set(false);
}

void RegisterCampaignChoice(int32_t* chosenCampaign) { campaignChoice = chosenCampaign; }

void ClearChosenCampaign() {
  if (campaignChoice) *campaignChoice = -1;
}

Vec3 MenuHoverTint() { return Vec3(0.83984375f, 0.640625f, 0.1484375f); }

// RectAt(10, 20, 30, 40) gives x2 = 40 and y2 = 60. As the border is outside, Contains accepts x
// from 11 to 39 and y from 21 to 59.
ScreenRect RectAt(int x, int y, int width, int height) { return ScreenRect{x, y, x + width, y + height}; }

bool MouseInside(const AppController& app, const ScreenRect& rect) { return rect.Contains(app.mouseX, app.mouseY); }

bool TakeClickIn(AppController& app, const ScreenRect& rect) {
  // The position is tested first, so a press outside this rectangle is not used up and can still
  // serve another button.
  if (!MouseInside(app, rect)) return false;
  return app.TakeLeftClick();
}

void SetTint(KGraphic* picture, const Vec3& tint) {
  if (picture) picture->setColor(tint.x, tint.y, tint.z, 1.0f);
}

void SetWhite(KGraphic* picture, float alpha) {
  if (picture) picture->setColor(1.0f, 1.0f, 1.0f, alpha);
}

void DrawImage(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, float x, float y, const Vec3& tint) {
  if (!picture) return;
  SetTint(picture, tint);
  picture->renderSubAreaBlendedF(sx1, sy1, sx2, sy2, x, y, false, false);
  SetWhite(picture);
}

void DrawButtonImage(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, float x, float y, bool hovered,
                     const Vec3& tint) {
  DrawImage(picture, sx1, sy1, sx2, sy2, x, y, Vec3::One);
  if (hovered) DrawImage(picture, sx1, sy1, sx2, sy2, x, y, tint);
}

// The rectangle serves as both source and destination, so the picture must be laid out in screen
// coordinates.
void DrawHoveredArea(KGraphic* picture, const ScreenRect& rect, const Vec3& tint) {
  const float x1 = static_cast<float>(rect.x1), y1 = static_cast<float>(rect.y1);
  DrawImage(picture, x1, y1, static_cast<float>(rect.x2), static_cast<float>(rect.y2), x1, y1, tint);
}

void DrawFullScreen(KGraphic* picture, int width, int height) {
  if (!picture) return;
  SetWhite(picture);
  picture->renderSubAreaBlended(0, 0, static_cast<float>(width), static_cast<float>(height), 0, 0, false, false);
}

int PictureWidthOf(KGraphic* picture) { return picture ? static_cast<int>(picture->imageWidth()) : 0; }
int PictureHeightOf(KGraphic* picture) { return picture ? static_cast<int>(picture->imageHeight()) : 0; }

void BeginScreenFrame() {
  if (GameSession* session = GetGameSession()) session->ProcessRequests();
}

void EndScreenFrame(AppController& app) {
  app.PollInput();
  app.DrawCursor();
}

KGraphic* LoadScreenPicture(const char* relative) {
  if (pictureMaker) return pictureMaker(relative);
  KGraphic* picture = createGraphic();
  // The null picture keeps the promise of a non-null result. This path returns before the watch is
  // told.
  if (!picture) return new KGraphicNull();
  // A file that decodes to no pixels loads "successfully" as an empty picture: that is a failure too.
  const bool loaded = picture->loadImageFile(GameFilePath(relative), true, true, false, 0, nullptr) &&
                      picture->imageWidth() > 0 && picture->imageHeight() > 0;
  if (loadWatch) loadWatch->PictureLoaded(relative, loaded);
  return picture;
}

void SetScreenPictureMaker(KGraphic* (*maker)(const char* relative)) { pictureMaker = maker; }

void SetPictureLoadWatch(PictureLoadWatch* watch) { loadWatch = watch; }
