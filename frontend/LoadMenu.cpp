/*
 * Shows the saved quick battles and starts the chosen one. Entering the screen relists the saves
 * through the registered PrepareEntry hook; Run then draws the rows and, in the same frame, gives
 * the mouse either to the refusal box or to the list. Slot and back clicks leave the screen
 * through the shared screen functions, not by writing active here. saveCount bounds the rows and
 * is also the slot index that ReadPreview and ParsePreviewLine fill.
 */
#include "LoadMenu.h"

#include <cstdio>

#include "AppController.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "KFont.h"
#include "KGraphic.h"
#include "MenuLayouts.h"
#include "MessageTable.h"
#include "ProgramObjects.h"
#include "QuickBattleMenu.h"

namespace {

LoadMenu* loadMenu = nullptr;

void PrepareEntry() {
  if (LoadMenu* menu = GetLoadMenu()) menu->ListSaves();
}

}  // namespace

LoadMenu* GetLoadMenu() { return loadMenu; }
void NewLoadMenu() { loadMenu = new LoadMenu(); }
void DeleteLoadMenu() {
  delete loadMenu;
  loadMenu = nullptr;
}

LoadMenu::LoadMenu() : hoverTint(MenuHoverTint()) {
  for (int k = 0; k < kMaxListedSaves; ++k) saves[k].Clear(k);
  // The registration holds the address of active, so the object must stay in place until the
  // destructor unregisters it; copying is deleted for the class.
  RegisterScreen(ScreenId::Load, &active, PrepareEntry);
}

LoadMenu::~LoadMenu() {
  UnregisterScreen(ScreenId::Load);
  delete backgroundPicture;
  delete sliderPicture;
}

bool LoadMenu::LoadImages() {
  active = false;
  hoverTint = MenuHoverTint();
  // Deleting the earlier pictures first lets this run again without leaking them; on the first run
  // both are null, which delete accepts.
  delete backgroundPicture;
  delete sliderPicture;
  backgroundPicture = LoadScreenPicture(LayoutPictureName(CurrentLayoutIndex(), "data\\loadscreen.png"));
  sliderPicture = LoadScreenPicture("data\\slider.png");
  for (int k = 0; k < kMaxListedSaves; ++k) saves[k].Clear(k);
  return ListSaves();
}

bool LoadMenu::WritePreview(const char* nickName) { return WriteSavePreview(nickName); }

bool LoadMenu::ListSaves() {
  saveCount = ListSavePreviews(reader, saves, kMaxListedSaves);
  return true;
}

// Fills the slot numbered saveCount, the one just after the listed rows, and does not raise the
// count. With the array full there is no such slot, and nothing is read.
bool LoadMenu::ReadPreview() {
  if (saveCount < 0 || saveCount >= kMaxListedSaves) return true;
  ReadSavePreview(reader, saveCount, saves[saveCount]);
  return true;
}

bool LoadMenu::ParsePreviewLine(const char* line) {
  if (saveCount >= 0 && saveCount < kMaxListedSaves) ApplySavePreviewLine(saves[saveCount], line);
  return true;
}

ScreenRect LoadMenu::BackButton() const { return CurrentMenuLayout().back; }

ScreenRect LoadMenu::SlotZone(int k) const {
  const MenuLayout& l = CurrentMenuLayout();
  const int top = l.saveRowsTop + l.saveRowStep * k;
  return ScreenRect{l.saveRowLeft, top, l.saveZoneRight, top + l.saveRowHeight};
}

bool LoadMenu::Run() {
  AppController* app = GetAppController();
  if (!active || !app) return false;
  BeginScreenFrame();
  DrawFullScreen(backgroundPicture, app->screenWidth, app->screenHeight);
  const ScreenRect back = BackButton();
  if (MouseInside(*app, back)) DrawHoveredArea(backgroundPicture, back, hoverTint);
  DrawSlots();
  // While the box is open the list and the back button get no input. A box opened by HandleInput
  // is first run in the next frame.
  if (refusalBoxOpen) RunRefusalBox();
  else HandleInput();
  EndScreenFrame(*app);
  return true;
}

bool LoadMenu::RunRefusalBox() {
  MessageTable* table = GetMessageTable();
  AppController* app = GetAppController();
  if (!refusalBoxOpen || !table || !app) return true;
  MessageBoxView view;
  view.shift = MessageBoxView::kMenuShift;
  view.textColour = hoverTint;
  view.hasCloseArea = true;
  const char* keys[3] = {"SAVE_REFUSED_0", "SAVE_REFUSED_1", "SAVE_REFUSED_2"};
  for (int i = 0; i < 3; ++i) view.lines[i] = table->TextOf(keys[i]);
  if (table->RunBox(*app, view) != MessageBoxPress::None) refusalBoxOpen = 0;
  return true;
}

bool LoadMenu::DrawSlots() {
  AppController* app = GetAppController();
  if (!app) return true;
  const MenuLayout& l = CurrentMenuLayout();
  for (int k = 0; k < saveCount && k < kMaxListedSaves; ++k) {
    if (!SaveRowShown(app->screenWidth, k)) continue;
    const SaveSlot& save = saves[k];
    const ScreenRect zone = SlotZone(k);
    if (backgroundPicture) {
      // A save that cannot be chosen gets the lighter grey, 0.7 instead of 0.5.
      const float grey = save.Active ? 0.5f : 0.7f;
      backgroundPicture->renderColorRect(static_cast<float>(zone.x1), static_cast<float>(zone.y1),
                                         static_cast<float>(l.saveRowRight), static_cast<float>(zone.y2), grey, grey,
                                         grey, 1);
    }
    KFont* font = GetGameFont();
    if (!font) continue;
    const Vec3 colour = MouseInside(*app, zone) ? hoverTint : Vec3::One;
    font->setColor(colour.x, colour.y, colour.z, 1.0f);
    const int top = zone.y1 + l.saveTextTop;
    char text[300];
    std::snprintf(text, sizeof text, "%s", save.nickName);
    font->drawLeft(text, l.saveNameX, top, 0);
    std::snprintf(text, sizeof text, "saved time: %s", save.saveTime);
    font->drawLeft(text, l.saveTimeX, zone.y1 + l.saveTimeTop, 0);
    std::snprintf(text, sizeof text, "map: %s", save.Name);
    font->drawLeft(text, l.saveMapX, top, 0);
    std::snprintf(text, sizeof text, "%d players", save.nbPlayers);
    font->drawLeft(text, l.savePlayersX, top, 0);
  }
  // The list does not scroll: the thumb rests at the top of its track.
  DrawImage(sliderPicture, 0, 0, 26, 26, static_cast<float>(l.saveThumbX), static_cast<float>(l.saveThumbY), hoverTint);
  return true;
}

bool LoadMenu::HandleInput() {
  HandleSlotClick();
  HandleBackButton();
  return true;
}

bool LoadMenu::HandleSlotClick() {
  AppController* app = GetAppController();
  if (!active || !app) return true;
  for (int k = 0; k < saveCount && k < kMaxListedSaves; ++k) {
    // A row that is not shown cannot be chosen.
    if (!SaveRowShown(app->screenWidth, k) || !TakeClickIn(*app, SlotZone(k))) continue;
    const SaveSlot& save = saves[k];
    // An inactive save gives only the refusal sound; the box is kept for a save that the session
    // turned down.
    if (!save.Active) {
      app->PlayInterfaceSound(false);
      return true;
    }
    GameSession* session = GetGameSession();
    // The whole save is checked before anything of the running game is touched.
    if (session == nullptr || !session->RequestSavedGame(save.mapNumber).accepted) {
      refusalBoxOpen = 1;
      app->PlayInterfaceSound(false);
      return true;
    }
    // Copied only after acceptance, so a refused save leaves the quick battle menu's levels
    // unchanged.
    if (QuickBattleMenu* quickBattle = GetQuickBattleMenu()) quickBattle->chosenSettings = save.settings;
    app->StampActionTime();
    app->busyCursor = 1;
    DeactivateAllScreens();
    ClearChosenCampaign();
    app->PlayInterfaceSound(true);
    return true;
  }
  return true;
}

bool LoadMenu::HandleBackButton() {
  AppController* app = GetAppController();
  // active is tested again because HandleSlotClick runs just before this in the same frame and may
  // have closed the screen.
  if (!active || !app || !TakeClickIn(*app, BackButton())) return true;
  SwitchToScreen(ScreenId::MainMenu);
  ClearChosenCampaign();
  app->PlayInterfaceSound(true);
  return true;
}
