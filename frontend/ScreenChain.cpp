#include "ScreenChain.h"

#include "AppController.h"
#include "MainMenu.h"
#include "MessageTable.h"
#include "OptionsMenu.h"

void CreateScreens() {
  NewMainMenu();
  NewOptionsMenu();
  NewMessageTable();
}

void InitScreens() {
  GetMainMenu()->LoadImages();  // the main menu becomes the active screen
  GetOptionsMenu()->LoadImages();
  GetMessageTable()->LoadImages();
}

bool RunActiveScreen(AppController* app, float power) {
  // The menu screens play the menu track at the music volume.
  app->wantedMenuVolume = power;
  app->wantedCampaignVolume = 0;
  if (GetMainMenu()->Run()) return true;
  if (GetOptionsMenu()->Run()) return true;
  return false;
}

void DeleteScreens() {
  DeleteMainMenu();
  DeleteOptionsMenu();
  DeleteMessageTable();
}
