#include "ScreenChain.h"

#include "AppController.h"
#include "CampaignMenu.h"
#include "LoadMenu.h"
#include "MainMenu.h"
#include "MessageTable.h"
#include "OptionsMenu.h"
#include "QuickBattleMenu.h"

void CreateScreens() {
  NewMainMenu();
  NewQuickBattleMenu();
  NewOptionsMenu();
  NewLoadMenu();
  NewCampaignMenu();
  NewMessageTable();
}

void InitScreens() {
  GetMainMenu()->LoadImages();  // the main menu becomes the active screen
  GetQuickBattleMenu()->LoadImages();
  GetOptionsMenu()->LoadImages();
  GetLoadMenu()->LoadImages();
  GetCampaignMenu()->Init();
  GetMessageTable()->LoadImages();
}

bool RunActiveScreen(AppController* app, float power) {
  // The menu screens play the menu track at the music volume.
  app->wantedMenuVolume = power;
  app->wantedCampaignVolume = 0;
  if (GetMainMenu()->Run()) return true;
  if (GetQuickBattleMenu()->Run()) return true;
  if (GetOptionsMenu()->Run()) return true;
  if (GetLoadMenu()->Run()) return true;
  // The campaign screen plays the campaign track.
  app->wantedMenuVolume = 0;
  app->wantedCampaignVolume = power;
  if (GetCampaignMenu()->Update()) return true;
  return false;
}

void DeleteScreens() {
  DeleteMainMenu();
  DeleteQuickBattleMenu();
  DeleteOptionsMenu();
  DeleteLoadMenu();
  DeleteCampaignMenu();
  DeleteMessageTable();
}
