// A file that the program's screens read, in the game files of FuzzWorld: the options, the
// message texts, the quick battle maps' previews and the levels kept for a map, the campaign maps'
// previews, a campaign's progress and the campaign drawing. FUZZ_READER chooses the row.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AppController.h"
#include "CampaignMenu.h"
#include "FuzzInput.h"
#include "FuzzWorld.h"
#include "GamePaths.h"
#include "KGraphic.h"
#include "KNullRenderer.h"
#include "MapLinks.h"
#include "MessageTable.h"
#include "QuickBattleMenu.h"
#include "Screens.h"

#ifndef FUZZ_READER
#error "FUZZ_READER names the row of the table, e.g. \"options\""
#endif

namespace {

using fuzz::GameWorld;

/** What WriteOptions writes for these options. */
std::string writtenOptions(const AppController& app) {
  std::FILE* out = std::tmpfile();
  if (out == nullptr) std::abort();
  if (!app.WriteOptions(out)) std::abort();
  std::string text(static_cast<size_t>(std::ftell(out)), '\0');
  std::rewind(out);
  if (!text.empty() && std::fread(&text[0], 1, text.size(), out) != text.size()) std::abort();
  std::fclose(out);
  return text;
}

void readOptions() {
  // The controller reads data\options.txt when it is made. What it writes back must read back
  // as the same options: an option the file gave is never lost or changed by a save.
  AppController app;
  const std::string once = writtenOptions(app);
  const std::string path =
      fuzz::InputFile("options-again.txt", reinterpret_cast<const uint8_t*>(once.data()), once.size());
  AppController again;
  again.LoadOptionsFrom(path.c_str());
  if (writtenOptions(again) != once) {
    std::fprintf(stderr, "fuzz: the options do not read back as written:\n%s\n---\n%s\n", once.c_str(),
                 writtenOptions(again).c_str());
    std::abort();
  }
}

void readMessages() {
  MessageTable table;
  table.ReadTextsFrom(GameWorld::Get().full("data\\msgbox.txt").c_str());
  for (int slot = -1; slot <= MessageTable::kSlotCount; ++slot) {
    const char* text = table.Text(slot);
    if (text == nullptr) std::abort();
    volatile size_t length = std::strlen(text);
    (void)length;
  }
}

void listQuickBattleMaps() {
  NewQuickBattleMenu();
  QuickBattleMenu& menu = *GetQuickBattleMenu();
  menu.ListMaps();
  menu.sortByPlayers = true;
  menu.SortMaps();
  menu.sortByPlayers = false;
  menu.SortMaps();
  DeleteQuickBattleMenu();
  // Without the menu the rules name the current map (map 0) from its own preview.
  char name[64];
  GetMapLinks().listedMapName(name, sizeof name);
}

void listCampaignMaps() {
  NewCampaignMenu();
  CampaignMenu& menu = *GetCampaignMenu();
  menu.chosenCampaign = 0;
  menu.LoadPreviews();
  menu.LoadProgress();
  DeleteCampaignMenu();
}

void readCampaignDrawing() {
  NewCampaignMenu();
  GetCampaignMenu()->ParseDrawing(GameWorld::Get().full("data\\Campaign\\drawing.svg").c_str());
  DeleteCampaignMenu();
}

struct Reader {
  const char* name;
  const char* file;
  void (*read)();
};

const Reader kReaders[] = {
    {"options", "data\\options.txt", readOptions},
    {"msgbox", "data\\msgbox.txt", readMessages},
    {"map_preview", "data\\QuickBattle\\map0\\preview.txt", listQuickBattleMaps},
    {"map_settings", "save\\QuickBattle\\map1\\preview.txt", listQuickBattleMaps},
    {"campaign_map_preview", "data\\Campaign\\menu0_map0\\preview.txt", listCampaignMaps},
    {"campaign_preview", "save\\Campaign\\menu0\\preview.txt", listCampaignMaps},
    {"campaign_drawing", "data\\Campaign\\drawing.svg", readCampaignDrawing},
};

const Reader& chosen() {
  for (const Reader& r : kReaders) {
    if (std::strcmp(r.name, FUZZ_READER) == 0) return r;
  }
  std::fprintf(stderr, "fuzz: no reader named %s\n", FUZZ_READER);
  std::abort();
}

KGraphic* noPicture(const char*) { return new KGraphicNull(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Reader& reader = chosen();
  GameWorld& world = GameWorld::Get();
  SetScreenPictureMaker(noPicture);
  world.write(reader.file, data, size);
  reader.read();
  return 0;
}
