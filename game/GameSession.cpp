#include "GameSession.h"

#include <cstdio>
#include <cstring>

#include "AppController.h"
#include "GamePaths.h"
#include "GamePictures.h"
#include "KInput.h"
#include "KeyValueReader.h"
#include "KWindow.h"
#include "MapManager.h"
#include "ProgramObjects.h"
#include "TextFields.h"

namespace {
GameSession* gameSession = nullptr;
}  // namespace

GameSession* GetGameSession() { return gameSession; }
void NewGameSession() { gameSession = new GameSession(); }
void DeleteGameSession() {
  delete gameSession;
  gameSession = nullptr;
}

GameSession::GameSession() = default;

GameSession::~GameSession() {
  if (mapAndPlayersExist) UnloadMapAndPlayers();
  if (gameDataExists) UnloadGameData();
  DeletePicture(splashPicture);
  DeletePicture(backgroundPicture);
}

bool GameSession::ClearMapLoaded() {
  mapAndPlayersExist = 0;
  return true;
}

bool GameSession::ClearRequests() {
  unloadGameDataRequested = createGameDataRequested = unloadMapAndPlayersRequested = 0;
  resetMapAndPlayersRequested = loadMapAndPlayersRequested = loadSavedGameRequested = 0;
  gameDataExists = 0;
  return true;
}

void GameSession::done(uint8_t& flag) {
  flag = 0;
  if (AppController* app = GetAppController()) app->busyCursor = 0;
}

bool GameSession::ProcessRequests() {
  if (unloadMapAndPlayersRequested) {
    UnloadMapAndPlayers();
    done(unloadMapAndPlayersRequested);
  }
  if (unloadGameDataRequested) {
    UnloadGameData();
    done(unloadGameDataRequested);
  }
  if (loadMapAndPlayersRequested) {
    LoadMapAndPlayers();
    done(loadMapAndPlayersRequested);
  }
  if (createGameDataRequested) {
    // Game data is made for a freshly reset map.
    if (resetMapAndPlayersRequested) {
      ResetMapAndPlayers();
      done(resetMapAndPlayersRequested);
    }
    CreateGameData();
    done(createGameDataRequested);
  }
  if (resetMapAndPlayersRequested) {
    ResetMapAndPlayers();
    done(resetMapAndPlayersRequested);
  }
  if (loadSavedGameRequested) {
    LoadSavedGame();
    done(loadSavedGameRequested);
  }
  return false;
}

void GameSession::showMapNameInCaption() const {
  MapManager* map = GetMapManager();
  KWindow* window = GetGameWindow();
  if (!map || !window) return;
  char caption[256];
  CopyText(caption, map->mapName);
  window->setTitle(caption);
}

bool GameSession::UnloadMapAndPlayers() {
  trace("UnloadMapAndPlayers");
  mapAndPlayersExist = 0;
  if (MapManager* map = GetMapManager()) {
    map->ReleaseMap();
    DeleteMapManager();
  }
  return true;
}

bool GameSession::UnloadGameData() {
  trace("UnloadGameData");
  mapAndPlayersExist = 0;
  gameDataExists = 0;
  return true;
}

bool GameSession::LoadMapAndPlayers() {
  trace("LoadMapAndPlayers");
  mapAndPlayersExist = 1;
  // A map already loaded is replaced, never leaked.
  if (GetMapManager()) {
    GetMapManager()->ReleaseMap();
    DeleteMapManager();
  }
  NewMapManager()->LoadMap();
  showMapNameInCaption();
  return true;
}

bool GameSession::CreateGameData() {
  trace("CreateGameData");
  gameDataExists = 1;
  if (AppController* app = GetAppController()) app->StampActionTime();
  return true;
}

bool GameSession::ResetMapAndPlayers() {
  trace("ResetMapAndPlayers");
  mapAndPlayersExist = 1;
  if (MapManager* map = GetMapManager()) map->ReloadMap();
  else NewMapManager()->LoadMap();
  showMapNameInCaption();
  return true;
}

bool GameSession::ChosenSaveFitsCurrentMap() const {
  if (ChosenSaveSlot < 0 || GameMode != 0 || !GetMapManager()) return false;
  char folder[kFolderTextSize];
  if (!GetSaveFolder(folder, -1)) return false;
  char name[kFolderTextSize + 16];
  std::snprintf(name, sizeof name, "%spreview.txt", folder);
  int savedMap = -1;
  KeyValueReader reader;
  const bool read = reader.Read(GameFilePath(name), [&savedMap](const char* line) {
    if (const char* value = AfterKey(line, "CurrentMap:")) savedMap = ParseDecimal(value);
  });
  return read && savedMap == MapNumber;
}

bool GameSession::LoadSavedGame() {
  trace("LoadSavedGame");
  MapManager* map = GetMapManager();
  if (!map) return true;
  map->LoadCurrentRegions();
  map->LoadSavedRegions();
  map->loadedFromSave = 1;
  return true;
}

bool GameSession::Update() {
  ProcessRequests();
  AppController* app = GetAppController();
  const bool started = GetMapManager() && GetMapManager()->started;

  if (started && app) app->PollInput();

  if (KInput::isKeyDown(K_L)) {
    KInput::waitKeyReleased(K_L);
    if (ChosenSaveFitsCurrentMap()) {
      loadSavedGameRequested = 1;
      if (app) app->busyCursor = 1;
    }
  }

  if (MapManager* map = GetMapManager()) {
    map->DrawBackground();
    map->DrawForeground();
  }
  if (started && app) app->DrawCursor();
  return true;
}
