#include "FuzzWorld.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CardManager.h"
#include "EventManager.h"
#include "FuzzInput.h"
#include "GamePaths.h"
#include "GamePictures.h"
#include "GameTestSupport.h"
#include "GameRandom.h"
#include "GameSession.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "SaveGames.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

#ifndef KELVARN_FUZZ_DATA
#error "KELVARN_FUZZ_DATA names the default data folder"
#endif

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// Stand-in pictures: a size and nothing else. Every picture has the same size, so a drawing's
// background gives the map a size and regions can be drawn against it.
struct StandIn {
  float width = 64, height = 64;
};
StandIn* standIn(KGraphic* p) { return reinterpret_cast<StandIn*>(p); }

const PictureOps kStandIns = {
    [] { return reinterpret_cast<KGraphic*>(new StandIn()); },
    [](KGraphic*, const char*) {},
    [](KGraphic* p) { return p ? standIn(p)->width : 0.0f; },
    [](KGraphic* p) { return p ? standIn(p)->height : 0.0f; },
    [](KGraphic*, float, float, float, float, float, float, float, float) {},
    [](KGraphic*, float, float, float, float, int16_t, int16_t) {},
    [](KGraphic* p) { delete standIn(p); },
    [](KGraphic*, float, float, float, float, float, float, float, float, float, float, float) {},
    [](KGraphic*, float, float, float, float, float, float, float, float, float, float, float, float) {},
    nullptr,
    nullptr,
};

/** The text files of the data folder (the pictures and sounds are not read by these targets). */
void copyTexts(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::recursive_directory_iterator it(from, error), end;
  if (error) fail("the default data folder cannot be read (KELVARN_TEST_DATA)");
  for (; it != end; it.increment(error)) {
    if (error) fail("the default data folder cannot be listed");
    if (!it->is_regular_file()) continue;
    const std::string ext = it->path().extension().string();
    if (ext != ".txt" && ext != ".svg") continue;
    const fs::path target = to / fs::relative(it->path(), from);
    fs::create_directories(target.parent_path());
    fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, error);
    if (error) fail("a data file cannot be copied");
  }
}

/** The regions a drawing file names ("region_0" ...), -1 when there is no such file. */
int regionsOfDrawing(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int regions = 0;
  for (size_t at = text.find("id=\"region_"); at != std::string::npos; at = text.find("id=\"region_", at + 1)) {
    ++regions;
  }
  return regions;
}

template <typename Make, typename Drop>
void remake(bool renew, bool exists, Make make, Drop drop) {
  if (exists && !renew) return;
  if (exists) drop();
  make();
}

}  // namespace

GameWorld& GameWorld::Get() {
  static GameWorld* world = new GameWorld();  // kept to the end: the managers refer to its files
  return *world;
}

GameWorld::GameWorld() {
  root_ = (fs::path(RunFolder()) / "game").string();
  const char* data = std::getenv("KELVARN_TEST_DATA");
  copyTexts(data && *data ? data : KELVARN_FUZZ_DATA, fs::path(root_) / "data");
  // Each quick battle map's drawing made of squares, one per region of the default one: the
  // targets of the other files spend their time in those files, not in the long outlines (the
  // drawing has a target of its own, seeded with the default drawing).
  for (int map = 0;; ++map) {
    const std::string relative = "data\\QuickBattle\\map" + std::to_string(map) + "\\1024x768\\drawing.svg";
    const int regions = regionsOfDrawing(full(relative));
    if (regions < 0) break;
    const std::string drawing = gametest::squaresDrawing(regions);
    WriteBytes(full(relative), reinterpret_cast<const uint8_t*>(drawing.data()), drawing.size());
  }
  SetGameFileRoot(root_.c_str());
  SetPictureOps(&kStandIns);
  ChooseQuickBattleMap0();

  // A save of the map's game as it starts: the seeds of the save files, and the files that the
  // readers of a save which are not under test find.
  SeedGameRandom(1);
  NewGameSession();
  GameSession& session = *GetGameSession();
  session.LoadMapAndPlayers();
  session.CreateGameData();
  int32_t number = -1;
  if (SaveQuickBattle("fuzz", &number) != SaveOutcome::Saved || number != 0) fail("the game of map 0 cannot be saved");
  DeleteGameSession();
  ChosenSaveSlot = 0;
  renew(All);
}

void ChooseQuickBattleMap0() {
  GameMode = 0;
  MapNumber = 0;
  CampaignMapChoice = -1;
  CampaignMap = -1;
  ChosenSaveSlot = -1;
}

std::string GameWorld::full(const std::string& relative) const {
  std::string name = relative;
  for (char& c : name) {
    if (c == '\\') c = static_cast<char>(fs::path::preferred_separator);
  }
  return (fs::path(root_) / name).string();
}

void GameWorld::write(const std::string& relative, const uint8_t* data, size_t size) const {
  WriteBytes(full(relative), data, size);
}

void GameWorld::renew(unsigned managers) {
  SeedGameRandom(1);
  remake((managers & Players) != 0, GetPlayerManager() != nullptr, [] { NewPlayerManager()->Init(); },
         [] {
           GetPlayerManager()->Release();
           DeletePlayerManager();
         });
  remake((managers & Map) != 0, GetMapManager() != nullptr, [] { NewMapManager()->LoadMap(); },
         [] {
           GetMapManager()->ReleaseMap();
           DeleteMapManager();
         });
  remake((managers & Units) != 0, GetUnitManager() != nullptr, [] { NewUnitManager()->Init(); },
         [] { DeleteUnitManager(); });
  remake((managers & Cards) != 0, GetCardManager() != nullptr, [] { NewCardManager()->Init(); },
         [] { DeleteCardManager(); });
  remake((managers & Turns) != 0, GetTurnManager() != nullptr, [] { NewTurnManager()->Init(); },
         [] {
           GetTurnManager()->Release();
           DeleteTurnManager();
         });
  remake((managers & Events) != 0, GetEventManager() != nullptr, [] { NewEventManager()->Init(); },
         [] {
           GetEventManager()->Clear();
           DeleteEventManager();
         });
}

}  // namespace fuzz
