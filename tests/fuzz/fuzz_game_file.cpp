// A file of a map or of a save, read by its reader in the game of map 0 (FuzzWorld). The target's
// name (FUZZ_READER) chooses the row: the file the input becomes, and what reads it. After a
// save's file is read the map is drawn and the events are evaluated once, as the first frame of
// the loaded game would, so that what the file put into the game is used as well as parsed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CardManager.h"
#include "EventManager.h"
#include "FuzzWorld.h"
#include "GamePaths.h"
#include "KeyValueReader.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "SaveGames.h"
#include "TurnManager.h"
#include "UnitManager.h"

#ifndef FUZZ_READER
#error "FUZZ_READER names the row of the table, e.g. \"regions\""
#endif

namespace {

using fuzz::GameWorld;
using fuzz::kMapFolder;
using fuzz::kSaveFolder;

void playFrame() {
  if (MapManager* map = GetMapManager()) map->Draw();
  if (EventManager* events = GetEventManager()) events->Update();
}

void loadSavedUnits() {
  GameWorld::Get().renew(GameWorld::Units);
  UnitManager& units = *GetUnitManager();
  units.LoadSavedTypes();
  units.LoadStacks();
  units.LoadUnitsToBeAdded();
  playFrame();
}

void loadSavedCards() {
  GameWorld::Get().renew(GameWorld::Cards);
  CardManager& cards = *GetCardManager();
  cards.LoadSavedCatalogue();
  cards.LoadInstances();
  cards.LoadWarehouses();
  playFrame();
}

void loadSavedMap() {
  GameWorld::Get().renew(GameWorld::Map);
  GetMapManager()->LoadCurrentRegions();
  GetMapManager()->LoadSavedRegions();
  GetMapManager()->loadedFromSave = 1;
  playFrame();
}

void loadSavedPlayers() {
  GameWorld::Get().renew(GameWorld::Players);
  GetPlayerManager()->LoadPlayers();
  GetPlayerManager()->LoadColors();
  playFrame();
}

void loadSavedTurn() {
  GameWorld::Get().renew(GameWorld::Turns);
  GetTurnManager()->LoadTurn();
  playFrame();
}

void loadSavedEvents() {
  GameWorld::Get().renew(GameWorld::Events);
  GetEventManager()->LoadEvents();
  GetEventManager()->LoadReinforcements();
  playFrame();
}

void readSavePreview() {
  KeyValueReader reader;
  SaveSlot slot;
  slot.Clear(0);
  ReadSavePreview(reader, 0, slot);
  SaveSlot listed[kMaxListedSaves];
  ListSavePreviews(reader, listed, kMaxListedSaves);
  ChosenSaveSlot = 0;
}

struct Reader {
  const char* name;
  const char* folder;  // kMapFolder, kSaveFolder, or "" for a name from the program folder
  const char* file;
  void (*read)();
};

// The map's own files are read when its game is made: each row makes again the manager that
// reads it.
const Reader kReaders[] = {
    {"regions", kMapFolder, "regions.txt", [] { GameWorld::Get().renew(GameWorld::Map); }},
    {"connections", kMapFolder, "connections.txt", [] { GameWorld::Get().renew(GameWorld::Map); }},
    {"drawing", kMapFolder, "1024x768\\drawing.svg", [] { GameWorld::Get().renew(GameWorld::Map); }},
    {"players", kMapFolder, "playerinfo.txt", [] { GameWorld::Get().renew(GameWorld::Players); }},
    {"units", kMapFolder, "units_info.txt", [] { GameWorld::Get().renew(GameWorld::Units); }},
    {"cards", kMapFolder, "cards_info.txt", [] { GameWorld::Get().renew(GameWorld::Cards); }},
    {"events", kMapFolder, "event_info.txt",
     [] {
       GameWorld::Get().renew(GameWorld::Events);
       playFrame();
     }},
    {"save_units", kSaveFolder, "units.txt", loadSavedUnits},
    {"save_unit_types", kSaveFolder, "units_info.txt", loadSavedUnits},
    {"save_units_to_be_added", kSaveFolder, "units_to_be_added.txt", loadSavedUnits},
    {"save_cards", kSaveFolder, "cards.txt", loadSavedCards},
    {"save_card_kinds", kSaveFolder, "cards_info.txt", loadSavedCards},
    {"save_cards_to_be_added", kSaveFolder, "cards_to_be_added.txt", loadSavedCards},
    {"save_current_regions", kSaveFolder, "current_regions.txt", loadSavedMap},
    {"save_regions", kSaveFolder, "regions.txt", loadSavedMap},
    {"save_players", kSaveFolder, "currents_players.txt", loadSavedPlayers},
    {"save_colors", kSaveFolder, "colors.txt", loadSavedPlayers},
    {"save_turn", kSaveFolder, "current_turn.txt", loadSavedTurn},
    {"save_events", kSaveFolder, "current_events.txt", loadSavedEvents},
    {"save_reinforcements", kSaveFolder, "current_reinforcements.txt", loadSavedEvents},
    {"save_preview", kSaveFolder, "preview.txt", readSavePreview},
};

const Reader& chosen() {
  for (const Reader& r : kReaders) {
    if (std::strcmp(r.name, FUZZ_READER) == 0) return r;
  }
  std::fprintf(stderr, "fuzz: no reader named %s\n", FUZZ_READER);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Reader& reader = chosen();
  GameWorld& world = GameWorld::Get();
  world.write(std::string(reader.folder) + reader.file, data, size);
  reader.read();
  return 0;
}
