/*
 * Saves the running quick battle and returns to the main menu with the game still loaded; the F11
 * handler uses the same routine, but only while its environment variable is exactly "1".
 */
#include "InGameSave.h"

#include <cstdlib>
#include <cstring>

#include "AppController.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "KInput.h"
#include "MapManager.h"
#include "Screens.h"

SaveOutcome SaveAndLeaveQuickBattle() {
  const GameSession* session = GetGameSession();
  const MapManager* map = GetMapManager();
  if (!session || !session->gameDataExists || !map) return SaveOutcome::NotQuickBattle;
  const SaveOutcome outcome = SaveQuickBattle(map->mapName);
  // A quick battle is left loaded, whatever became of its save.
  DeactivateAllScreens();
  SwitchToScreen(ScreenId::MainMenu);
  CampaignMap = -1;
  if (AppController* app = GetAppController()) {
    app->leftClickLatch = 1;
    app->PlayInterfaceSound(true);
  }
  return outcome;
}

bool InGameSaveKey() {
  AppController* app = GetAppController();
  if (!app || !app->KeyDown(K_F11)) return true;
  const char* seam = std::getenv("KELVARN_TEST_SAVE_KEY");
  if (seam == nullptr || std::strcmp(seam, "1") != 0) return true;
  // Waits for the release before saving, so that a key held over several frames does not save
  // again.
  app->WaitKeyReleased(K_F11);
  SaveAndLeaveQuickBattle();
  return true;
}
