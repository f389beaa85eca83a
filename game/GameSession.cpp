/*
 * Builds, replaces and tears down the game's managers and runs the frame. Loading a save works in
 * two stages: RequestSavedGame checks it, sets the selection globals and raises request flags, and
 * ProcessRequests carries them out at the start of the next Update. The managers are reached
 * through global getters, so a pointer to one is good only until a request replaces it. The exist
 * flags record what was asked for and can differ from which managers are really there.
 */
#include "GameSession.h"

#include <cstdio>
#include <cstring>

#include "CardManager.h"
#include "ComputerPlayer.h"
#include "EventManager.h"
#include "FightManager.h"
#include "GameHost.h"
#include "GameInterface.h"
#include "GamePaths.h"
#include "KGraphic.h"
#include "KInput.h"
#include "KLog.h"
#include "KeyValueReader.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "SaveGames.h"
#include "TextFields.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "UnitManager.h"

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
  // Whatever managers exist go, whatever the flags say (unloading the game data clears the map
  // flag while the map itself stays until its own request).
  if (mapAndPlayersExist || GetMapManager() || GetPlayerManager()) UnloadMapAndPlayers();
  if (gameDataExists || GetUnitManager() || GetCardManager() || GetTurnManager() || GetGameInterface() ||
      GetEventManager() || GetFightManager() || GetComputerPlayer()) {
    UnloadGameData();
  }
  // The entry made these two with the engine's factory; they are not pictures of the rules.
  delete splashPicture;
  delete backgroundPicture;
}

bool GameSession::ClearMapLoaded() {
  mapAndPlayersExist = 0;
  return true;
}

// Drops the pending requests without running them. gameDataExists goes to 0 although no manager is
// deleted, so Update draws just the map's background and foreground until the flag is set again.
bool GameSession::ClearRequests() {
  unloadGameDataRequested = createGameDataRequested = unloadMapAndPlayersRequested = 0;
  resetMapAndPlayersRequested = loadMapAndPlayersRequested = loadSavedGameRequested = 0;
  gameDataExists = 0;
  return true;
}

// Ends the busy cursor that RequestSavedGame switched on; the flag is passed by reference and
// cleared after its work has run.
void GameSession::done(uint8_t& flag) {
  flag = 0;
  GetGameHost().setBusyCursor(false);
}

// The order is a chain of needs: old data goes first, then the map and players are made, then the
// game data, and last the save, which is read into the managers just created. Loading a save over
// a running game thus runs unload, reset, create and load within one call, in whatever order the
// flags were raised.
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
      // Clearing the flag here keeps the test below from resetting the map again after game data
      // was built on it.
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
  if (!map) return;
  char caption[256];
  CopyText(caption, map->mapName);
  GetGameHost().setCaption(caption);
}

bool GameSession::UnloadMapAndPlayers() {
  trace("UnloadMapAndPlayers");
  mapAndPlayersExist = 0;
  if (PlayerManager* players = GetPlayerManager()) {
    players->Release();
    DeletePlayerManager();
  }
  if (MapManager* map = GetMapManager()) {
    map->ReleaseMap();
    DeleteMapManager();
  }
  return true;
}

bool GameSession::UnloadGameData() {
  trace("UnloadGameData");
  // With this at 0 a later RequestSavedGame asks for LoadMapAndPlayers instead of a reset; that
  // releases the map and players still there before loading.
  mapAndPlayersExist = 0;
  gameDataExists = 0;
  if (UnitManager* units = GetUnitManager()) {
    units->Release();
    DeleteUnitManager();
  }
  if (CardManager* cards = GetCardManager()) {
    cards->Release();
    DeleteCardManager();
  }
  if (GameInterface* ui = GetGameInterface()) {
    ui->Release();
    DeleteGameInterface();
  }
  if (FightManager* fights = GetFightManager()) {
    fights->Release();
    DeleteFightManager();
  }
  if (ComputerPlayer* computer = GetComputerPlayer()) {
    computer->Release();
    DeleteComputerPlayer();
  }
  if (TurnManager* turns = GetTurnManager()) {
    turns->Release();
    DeleteTurnManager();
  }
  if (EventManager* events = GetEventManager()) {
    events->Clear();
    DeleteEventManager();
  }
  return true;
}

bool GameSession::LoadMapAndPlayers() {
  trace("LoadMapAndPlayers");
  mapAndPlayersExist = 1;
  // A map and players already loaded are replaced, never leaked.
  if (GetPlayerManager()) {
    GetPlayerManager()->Release();
    DeletePlayerManager();
  }
  if (GetMapManager()) {
    GetMapManager()->ReleaseMap();
    DeleteMapManager();
  }
  NewPlayerManager()->Init();
  NewMapManager()->LoadMap();
  showMapNameInCaption();
  return true;
}

bool GameSession::CreateGameData() {
  trace("CreateGameData");
  gameDataExists = 1;
  GetGameHost().stampActionTime();
  // Game data replaces any that exists.
  if (GetUnitManager()) DeleteUnitManager();
  if (GetCardManager()) DeleteCardManager();
  if (GetTurnManager()) DeleteTurnManager();
  if (GetGameInterface()) DeleteGameInterface();
  if (FightManager* fights = GetFightManager()) {
    fights->Release();
    DeleteFightManager();
  }
  if (GetComputerPlayer()) DeleteComputerPlayer();
  NewUnitManager()->Init();
  NewCardManager()->Init();
  NewTurnManager()->Init();
  ResetTurnStandIns();  // what the later managers will hold starts afresh with each game
  NewGameInterface()->Init();
  if (GetEventManager()) DeleteEventManager();
  NewEventManager()->Init();
  NewFightManager()->Init();
  NewComputerPlayer()->Init();
  return true;
}

// Unlike LoadMapAndPlayers, this keeps existing manager objects and refills them, so pointers to
// them stay valid. A missing one is made, so it also works when nothing is loaded.
bool GameSession::ResetMapAndPlayers() {
  trace("ResetMapAndPlayers");
  mapAndPlayersExist = 1;
  if (PlayerManager* players = GetPlayerManager()) players->Reset();
  else NewPlayerManager()->Init();
  if (MapManager* map = GetMapManager()) map->ReloadMap();
  else NewMapManager()->LoadMap();
  showMapNameInCaption();
  return true;
}

// Compares the map number in the save's preview with the current one: with MapNumber 3, a preview
// saying 3 gives true and 5 gives false. Campaigns and an unset slot are turned down before any
// file is read.
bool GameSession::ChosenSaveFitsCurrentMap() const {
  if (ChosenSaveSlot < 0 || GameMode != 0 || !GetMapManager()) return false;
  char folder[kFolderTextSize];
  if (!GetSaveFolder(folder, -1)) return false;
  // The folder takes at most 255 characters and "preview.txt" 11, so the 272 here hold both and
  // the terminator.
  char name[kFolderTextSize + 16];
  std::snprintf(name, sizeof name, "%spreview.txt", folder);
  // Stays -1 when the preview has no such key, which matches no real map number.
  int savedMap = -1;
  KeyValueReader reader;
  const bool read = reader.Read(GameFilePath(name), [&savedMap](const char* line) {
    if (const char* value = AfterKey(line, "CurrentMap:")) savedMap = ParseDecimal(value);
  });
  return read && savedMap == MapNumber;
}

bool GameSession::LoadSavedGame() {
  trace("LoadSavedGame");
  // What was under way belongs to the game being replaced, never to the one read: a fight's
  // counters and kill queue would be played out on the loaded regions.
  if (FightManager* fights = GetFightManager()) fights->StartIdle();
  if (EventManager* events = GetEventManager()) events->StopDeliveries();
  // A file that cannot be read is logged, but the map is still marked as loaded from a save and
  // the result is still true.
  if (const char* file = ReadSavedGameFiles()) {
    logMessage("Load: %s of save %d could not be read FAILED", file, ChosenSaveSlot);
  }
  if (MapManager* map = GetMapManager()) map->loadedFromSave = 1;
  return true;
}

SaveCheck GameSession::RequestSavedGame(int32_t number) {
  const SaveCheck check = CheckSavedGame(number);
  // A refusal returns before any global or flag changes, so the running game goes on untouched.
  if (!check.accepted) {
    logMessage("Load: save %d is refused: %s FAILED", number, check.reason);
    return check;
  }
  logMessage("Load: save %d of map %d is checked whole and loaded", number, check.mapNumber);
  GameMode = 0;
  CampaignMapChoice = -1;
  CampaignMap = -1;
  MapNumber = check.mapNumber;
  ChosenSaveSlot = number;
  if (gameDataExists) unloadGameDataRequested = 1;
  // The choice is made now because UnloadGameData will clear mapAndPlayersExist before the map
  // request is reached.
  if (mapAndPlayersExist) resetMapAndPlayersRequested = 1;
  else loadMapAndPlayersRequested = 1;
  createGameDataRequested = 1;
  loadSavedGameRequested = 1;
  GetGameHost().setBusyCursor(true);
  return check;
}

bool GameSession::ReloadChosenSave() {
  const GameHost& host = GetGameHost();
  // No save holds what is under way: a load now would play it out on the loaded game.
  if (SomethingUnderWay()) {
    logMessage("Load: key L refused: an order, a delivery or a box is under way FAILED");
    host.playSound(false);
    return false;
  }
  // No chosen save, a campaign or a save of another map ends here quietly, without a sound or a
  // log line.
  if (!ChosenSaveFitsCurrentMap()) return false;
  if (!RequestSavedGame(ChosenSaveSlot).accepted) {
    host.playSound(false);
    return false;
  }
  return true;
}

bool GameSession::Update() {
  // Comes before the manager pointers are fetched, because it may delete and recreate the
  // managers; pointers taken earlier would dangle.
  ProcessRequests();
  const GameHost& host = GetGameHost();
  const TurnLinks& links = GetTurnLinks();
  TurnManager* turns = GetTurnManager();
  MapManager* map = GetMapManager();
  // Taken once per frame: when map->Update starts the game further down, the interface and turn
  // drawing begin with the next frame.
  const bool started = map && map->IsGameStarted();
  const bool busy = links.fightBusy();
  const bool delivering = links.delivering();
  // During a fight or a delivery on a human player's turn the mouse stays as it was.
  const bool frozen = (busy || delivering) && turns != nullptr && IsHumanPlayer(turns->currentPlayer);
  GameInterface* ui = GetGameInterface();

  FightManager* fights = GetFightManager();
  if (ui) ui->Update();
  if (fights) {
    fights->HandleMessageInput();
    fights->HandleDetailsInput();
  }
  // The turn's update waits for a busy fight, while ComputerStep near the end of the frame is
  // called regardless.
  if (started && !busy && turns) turns->Update();
  if (started && !frozen) host.pollInput();

  if (host.keyDown(K_L)) {
    host.waitKeyReleased(K_L);
    // This raises requests at most, so the managers fetched above stay valid for the rest of the
    // frame.
    ReloadChosenSave();
  }

  if (map && gameDataExists) {
    map->Draw();
    map->Update();  // its first call starts the game
  } else if (map) {
    // Without game data the map is drawn but not updated, so the game cannot start from here.
    map->DrawBackground();
    map->DrawForeground();
  }
  if (fights) {
    fights->Update();
    fights->DrawMessage();
    fights->DrawDetails();
  }
  if (started && ui) ui->Draw();
  if (started && turns) turns->Draw();
  // Drawn after the map, fights, interface and turn so that the cursor lies on top of them.
  if (started && !frozen) host.drawCursor();
  if (turns) turns->ComputerStep();
  host.clickUpdate();  // the single click pending since a release, once its time is up
  if (host.keyDown(K_X)) {
    host.waitKeyReleased(K_X);
    if (ui) ui->playersPanelState = 2;
  }
  return true;
}
