/*
 * Runs the options screen: one frame draws the backdrop, the two toggles and the notice box, and
 * then takes the clicks. The zones are worked out anew from the current layout and the size of the
 * toggles picture at each use, so drawing and click tests agree. A click flips a flag on the
 * AppController and marks the options as changed. The full-screen switch can also raise a notice,
 * which stays in the object from frame to frame until its box is answered.
 */
#include "OptionsMenu.h"

#include "AppController.h"
#include "KGraphic.h"
#include "KSound.h"
#include "GamePaths.h"
#include "MenuLayouts.h"
#include "MessageTable.h"

namespace {

OptionsMenu* optionsMenu = nullptr;

}  // namespace

OptionsMenu* GetOptionsMenu() { return optionsMenu; }
// Call DeleteOptionsMenu before a second call: the pointer is overwritten, not freed.
void NewOptionsMenu() { optionsMenu = new OptionsMenu(); }
void DeleteOptionsMenu() {
  delete optionsMenu;
  optionsMenu = nullptr;
}

OptionsLayout ComputeOptionsLayout(int layoutIndex, int menuWidth, int menuHeight) {
  const MenuLayout& l = MenuLayoutTable(layoutIndex);
  OptionsLayout layout;
  layout.rowWidth = menuWidth;
  // Whole-number division: a picture 240 pixels high gives rows of 30, and a remainder would be
  // dropped.
  layout.rowHeight = menuHeight / OptionsMenu::kRows;
  layout.fullscreen = RectAt(l.togglesX, l.fullscreenY, layout.rowWidth, layout.rowHeight);
  layout.sound = RectAt(l.togglesX, l.soundY, layout.rowWidth, layout.rowHeight);
  layout.back = l.back;
  return layout;
}

// The screen list gets the address of active, so the object must stay in place until the
// destructor unregisters it.
OptionsMenu::OptionsMenu() : hoverTint(MenuHoverTint()) { RegisterScreen(ScreenId::Options, &active); }

OptionsMenu::~OptionsMenu() {
  UnregisterScreen(ScreenId::Options);
  delete backgroundPicture;
  delete menuPicture;
}

bool OptionsMenu::LoadImages() {
  active = false;
  hoverTint = MenuHoverTint();
  // The old pictures go first so that the call can be repeated; on the first call both pointers
  // are null and delete does nothing.
  delete backgroundPicture;
  delete menuPicture;
  backgroundPicture = LoadScreenPicture(LayoutPictureName(CurrentLayoutIndex(), "data\\options.png"));
  menuPicture = LoadScreenPicture("data\\options_menu.png");
  return true;
}

OptionsLayout OptionsMenu::Layout() const {
  return ComputeOptionsLayout(CurrentLayoutIndex(), PictureWidthOf(menuPicture), PictureHeightOf(menuPicture));
}

bool OptionsMenu::Run() {
  if (!active) return false;
  AppController* app = GetAppController();
  if (!app) return false;

  BeginScreenFrame();
  DrawFullScreen(backgroundPicture, app->screenWidth, app->screenHeight);
  const OptionsLayout layout = Layout();
  if (MouseInside(*app, layout.back)) DrawHoveredArea(backgroundPicture, layout.back, hoverTint);
  Draw();
  // The box before the toggles: the press that closes it does not also switch a toggle.
  DrawNoticeBox();
  HandleInput();
  EndScreenFrame(*app);
  return true;
}

void OptionsMenu::drawToggle(AppController& app, const ScreenRect& zone, int row, const OptionsLayout& layout) {
  // Cuts one row out of the picture: with rows 30 high, row 6 is the strip from 180 to 210. Only
  // the top left corner of the zone places it.
  const float rh = static_cast<float>(layout.rowHeight);
  DrawImage(menuPicture, 0, rh * row, static_cast<float>(layout.rowWidth), rh * (row + 1), static_cast<float>(zone.x1),
            static_cast<float>(zone.y1), MouseInside(app, zone) ? hoverTint : Vec3::One);
}

bool OptionsMenu::Draw() {
  AppController* app = GetAppController();
  if (!app || !menuPicture) return true;
  const OptionsLayout layout = Layout();
  drawToggle(*app, layout.fullscreen, app->fullscreen ? kFullscreenOn : kFullscreenOff, layout);
  drawToggle(*app, layout.sound, app->soundOn ? kSoundOn : kSoundOff, layout);
  return true;
}

bool OptionsMenu::DrawNoticeBox() {
  AppController* app = GetAppController();
  MessageTable* table = GetMessageTable();
  if (notice <= kNoNotice || !app || !table) return true;
  MessageBoxView view;
  view.shift = MessageBoxView::kMenuShift;
  view.textColour = hoverTint;
  view.lines[0] = table->TextOf(notice == kFullscreenChosen ? "FULLSCREEN" : "WINDOWED");
  view.lines[1] = table->TextOf("EFFECTIVE");
  view.lineOffsets[1] = 20;
  // Any other result leaves the notice set, so the box is drawn again in the next frame.
  if (table->RunBox(*app, view) == MessageBoxPress::Ok) notice = kNoNotice;
  return true;
}

bool OptionsMenu::HandleInput() {
  HandleToggles();
  HandleBackButton();
  return true;
}

bool OptionsMenu::HandleToggles() {
  AppController* app = GetAppController();
  if (!app) return true;
  const OptionsLayout layout = Layout();

  if (TakeClickIn(*app, layout.fullscreen)) {
    // Stored only: the window takes the mode when it is made at the next start.
    app->fullscreen = !app->fullscreen;
    // The flag has already been flipped here, so the notice names the newly chosen mode.
    if (app->msgboxOn) notice = app->fullscreen ? kFullscreenChosen : kWindowedChosen;
    app->optionsChanged = 1;
    app->PlayInterfaceSound(true);
  }

  if (TakeClickIn(*app, layout.sound)) {
    // The music plays on silently while sound is off; without a music stream there is nothing
    // to set, and the frame loop's music switch starts one once sound is on.
    if (app->music) app->music->setVolume(app->soundOn ? 0 : app->SoundVolume());
    // Flipped after the volume was set, because that line reads the old state: sound that was on
    // gets volume 0, sound that was off gets SoundVolume().
    app->soundOn = !app->soundOn;
    app->optionsChanged = 1;
    app->PlayInterfaceSound(true);
  }
  return true;
}

bool OptionsMenu::HandleBackButton() {
  AppController* app = GetAppController();
  if (!active || !app) return true;
  if (!TakeClickIn(*app, Layout().back)) return true;
  SwitchToScreen(ScreenId::MainMenu);
  ClearChosenCampaign();
  app->PlayInterfaceSound(true);
  return true;
}
