#include "LoadMenu.h"

#include <cstdio>

#include "AppController.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "KFont.h"
#include "KGraphic.h"
#include "MessageTable.h"
#include "ProgramObjects.h"
#include "QuickBattleMenu.h"

namespace {

LoadMenu* loadMenu = nullptr;

// The four texts of a row, from the row box's left; their tops are 88 + 30 k at every width.
constexpr int kNameX = 65, kTimeX = 215, kMapX = 665, kPlayersX = 865, kTextTop = 88, kRowStep = 30;
constexpr int kRowHeight = 26;

/** n/1024 of the screen width (vertical positions too follow the width). */
double Fraction(int screenWidth, int n) { return screenWidth * n / 1024.0; }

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
  delete backgroundPicture;
  delete sliderPicture;
  backgroundPicture = LoadScreenPicture("data\\loadscreen.png");
  sliderPicture = LoadScreenPicture("data\\slider.png");
  for (int k = 0; k < kMaxListedSaves; ++k) saves[k].Clear(k);
  return ListSaves();
}

bool LoadMenu::WritePreview(const char* nickName) { return WriteSavePreview(nickName); }

bool LoadMenu::ListSaves() {
  saveCount = ListSavePreviews(reader, saves, kMaxListedSaves);
  return true;
}

bool LoadMenu::ReadPreview() {
  if (saveCount < 0 || saveCount >= kMaxListedSaves) return true;
  ReadSavePreview(reader, saveCount, saves[saveCount]);
  return true;
}

bool LoadMenu::ParsePreviewLine(const char* line) {
  if (saveCount >= 0 && saveCount < kMaxListedSaves) ApplySavePreviewLine(saves[saveCount], line);
  return true;
}

ScreenRect LoadMenu::BackButton() const {
  const AppController* app = GetAppController();
  const int W = app ? app->screenWidth : 1024;
  return RectAt(static_cast<int>(Fraction(W, 786)), static_cast<int>(Fraction(W, 705)), 200, 32);
}

ScreenRect LoadMenu::SlotZone(int k) const {
  const AppController* app = GetAppController();
  const int W = app ? app->screenWidth : 1024;
  const int top = SaveRowTop(W, k);
  return ScreenRect{static_cast<int>(Fraction(W, 45) + 15), top, static_cast<int>(Fraction(W, 545) + 400),
                    top + kRowHeight};
}

bool LoadMenu::Run() {
  AppController* app = GetAppController();
  if (!active || !app) return false;
  BeginScreenFrame();
  DrawFullScreen(backgroundPicture, app->screenWidth, app->screenHeight);
  const ScreenRect back = BackButton();
  if (MouseInside(*app, back)) DrawHoveredArea(backgroundPicture, back, hoverTint);
  DrawSlots();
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
  const int W = app->screenWidth;
  for (int k = 0; k < saveCount && k < kMaxListedSaves; ++k) {
    if (!SaveRowShown(W, k)) continue;
    const SaveSlot& save = saves[k];
    const ScreenRect zone = SlotZone(k);
    if (backgroundPicture) {
      const float grey = save.Active ? 0.5f : 0.7f;
      backgroundPicture->renderColorRect(static_cast<float>(zone.x1), static_cast<float>(zone.y1),
                                         static_cast<float>(Fraction(W, 945) + 5), static_cast<float>(zone.y2), grey,
                                         grey, grey, 1);
    }
    KFont* font = GetGameFont();
    if (!font) continue;
    const Vec3 colour = MouseInside(*app, zone) ? hoverTint : Vec3::One;
    font->setColor(colour.x, colour.y, colour.z, 1.0f);
    const int top = kTextTop + kRowStep * k;
    char text[300];
    std::snprintf(text, sizeof text, "%s", save.nickName);
    font->drawLeft(text, kNameX, top, 0);
    std::snprintf(text, sizeof text, "saved time: %s", save.saveTime);
    font->drawLeft(text, kTimeX, top, 0);
    std::snprintf(text, sizeof text, "map: %s", save.Name);
    font->drawLeft(text, kMapX, top, 0);
    std::snprintf(text, sizeof text, "%d players", save.nbPlayers);
    font->drawLeft(text, kPlayersX, top, 0);
  }
  // The list does not scroll: the thumb rests at the top of its track.
  DrawImage(sliderPicture, 0, 0, 26, 26, static_cast<float>(static_cast<int>(Fraction(W, 949) + 7)),
            static_cast<float>(static_cast<int>(Fraction(W, 70) + 13)), hoverTint);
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
  if (!active || !app || !TakeClickIn(*app, BackButton())) return true;
  SwitchToScreen(ScreenId::MainMenu);
  ClearChosenCampaign();
  app->PlayInterfaceSound(true);
  return true;
}
