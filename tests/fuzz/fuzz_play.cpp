// The whole game from a fuzzed folder, played on headless for a few turns and checked as it
// goes (GamePlay.h). FUZZ_PLAY chooses the folder:
// - play_save: every file of a save (save 0), loaded as the load screen loads it: the whole save
//   checked first (a refused save is a sound outcome and ends the input), then the requests of
//   the load and the save's levels as the game's;
// - play_map: the text files of quick battle map 0 and its drawing, started as the quick battle
//   menu starts a battle on it (a map the menu does not list, or lists as not playable, ends the
//   input).
//
// The world is FuzzWorld's, with the fixture game's map as quick battle map 3. With
// KELVARN_FUZZ_SEEDS set to a folder, the target first writes its seeds there (framed inputs;
// tools/fuzz_seeds.py puts them into the corpus): the four maps for play_map, and for play_save
// saves of their quick battles at several stages, played as the inputs are, and the fixture save.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzWorld.h"
#include "GameLimits.h"
#include "GamePaths.h"
#include "GamePlay.h"
#include "GameSession.h"
#include "PlayerManager.h"
#include "QuickBattleMenu.h"
#include "SaveCheck.h"
#include "SaveGames.h"

#ifndef FUZZ_PLAY
#error "FUZZ_PLAY is 0 (a save folder) or 1 (a map folder)"
#endif

namespace fs = std::filesystem;

namespace {

using fuzz::FramedFile;
using fuzz::GameWorld;
using fuzz::NamedFile;

// A few turns reach the computer's purchases, placements, orders and fights and the deliveries of
// a reinforcement, as the seeds show (KELVARN_FUZZ_TRACE=1); a whole game would only repeat them.
// The default data's games pass 12 turns in under 1000 frames; the frames leave room for twice
// the longest budget of what plays out without a fall (a delivery; a move), so that a delivery,
// a move or a turn that stalls meets its budget before the input ends.
constexpr fuzz::PlayBounds kBounds = {2 * std::max(kDeliveryFrames, kMoveFrames + kFightFramesExtra), 12};

using fuzz::kMapFolder;
using fuzz::kSaveFolder;

const NamedFile kMapFiles[] = {
    {"regions.txt", "regions.txt"},       {"connections.txt", "connections.txt"},
    {"playerinfo.txt", "playerinfo.txt"}, {"units_info.txt", "units_info.txt"},
    {"cards_info.txt", "cards_info.txt"}, {"event_info.txt", "event_info.txt"},
    {"preview.txt", "preview.txt"},       {"drawing.svg", "1024x768\\drawing.svg"},
};

/** The files of a save: those the game writes, then its preview. */
const std::vector<NamedFile>& saveFiles() {
  static const std::vector<NamedFile> files = [] {
    std::vector<NamedFile> named;
    size_t count = 0;
    const SaveStep* steps = QuickBattleSaveSteps(&count);
    for (size_t i = 0; i < count; ++i) named.push_back({steps[i].file, steps[i].file});
    named.push_back({"preview.txt", "preview.txt"});
    return named;
  }();
  return files;
}

/** No save and no saved map settings: what a save or a start of an earlier input left goes. */
void clearSaves() {
  std::error_code error;
  fs::remove_all(GameWorld::Get().full("save\\QuickBattle"), error);
}

/** The quick battle menu's Start on map 0; false when the menu does not offer it. */
bool startQuickBattle() {
  QuickBattleMenu* menu = GetQuickBattleMenu();
  return menu != nullptr && menu->StartBattleOn(0);
}

/** The load screen's press on save 0's row; false when the check refused the save. */
bool loadSave() {
  const SaveCheck check = GetGameSession()->RequestSavedGame(0);
  if (!check.accepted) return false;
  GetQuickBattleMenu()->chosenSettings = check.settings;
  return true;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/** The framed files of `folder` (a game folder), those that exist. */
std::string frameFolder(const std::string& folder, const NamedFile* names, size_t count) {
  std::vector<FramedFile> files;
  for (size_t n = 0; n < count; ++n) {
    const std::string path = GameWorld::Get().full(folder + names[n].file);
    if (fs::exists(path)) files.push_back({names[n].framed, readFile(path)});
  }
  return fuzz::Frame(files);
}

void writeSeed(const std::string& folder, const std::string& name, const std::string& input) {
  fuzz::WriteBytes((fs::path(folder) / name).string(), reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

#ifndef KELVARN_FUZZ_FIXTURES
#error "KELVARN_FUZZ_FIXTURES names the fixture folder (tests/fixtures)"
#endif

/**
 * Quick battle map 3 as the fixture game has it: map 0 with the fixture map's files laid over
 * it. Its game is fought out sooner than the default maps', and the fixture save is of it.
 */
void addFixtureMap() {
  const GameWorld& world = GameWorld::Get();
  const fs::path map0 = world.full("data\\QuickBattle\\map0"), map3 = world.full("data\\QuickBattle\\map3");
  fs::create_directories(map3);
  fs::copy(map0, map3, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const auto& entry : fs::directory_iterator(fs::path(KELVARN_FUZZ_FIXTURES) / "fixture_map")) {
    fs::copy_file(entry.path(), map3 / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
}

std::string mapFolder(int32_t map) { return "data\\QuickBattle\\map" + std::to_string(map) + "\\"; }

bool mapListed(int32_t map) { return fs::exists(GameWorld::Get().full(mapFolder(map) + "preview.txt")); }

/** The quick battle maps, as they stand in the world's data before any input. */
void writeMapSeeds(const std::string& folder) {
  for (int32_t map = 0; mapListed(map); ++map) {
    writeSeed(folder, "map" + std::to_string(map), frameFolder(mapFolder(map), kMapFiles, std::size(kMapFiles)));
  }
}

/**
 * Saves of each quick battle map's game, played as an input is: at its start, in the first
 * computer's placement, then in a computer's move turn every other round while the game lasts
 * (up to round 8);
 * and the fixture game's save, made at its end.
 */
constexpr int32_t kSaveStages = 7;  // the start, the first computer's turn, then rounds 0 to 8 every other one

void writeSaveSeeds(const std::string& folder) {
  const auto& files = saveFiles();
  for (int32_t map = 0; mapListed(map); ++map) {
    clearSaves();
    fuzz::StartFreshGame();
    QuickBattleMenu* menu = GetQuickBattleMenu();
    if (menu == nullptr || !menu->StartBattleOn(map)) {
      std::fprintf(stderr, "fuzz: quick battle map %d cannot be started for the seeds\n", map);
      std::abort();
    }
    int32_t stage = 0, saved = 0;
    fuzz::PlayAndCheck({50000, 1000}, [&](const fuzz::PlayCourse& course) {
      const int32_t players = CurrentPlayerCount();
      // Stage 0 and 1: the first two turns; stage s > 1: the first computer's move turn of round 2 (s - 2).
      const int32_t due = stage < 2 ? stage : 4 * players * (stage - 2) + players + 1;
      if (stage >= kSaveStages || course.turnsPassed < due) return;
      int32_t number = -1;
      if (SaveQuickBattle("seed", &number) != SaveOutcome::Saved) return;  // a frame later
      const std::string save = "save\\QuickBattle\\save" + std::to_string(number) + "\\";
      writeSeed(folder, "map" + std::to_string(map) + "_turn" + std::to_string(course.turnsPassed),
                frameFolder(save, files.data(), files.size()));
      std::error_code error;
      fs::remove_all(GameWorld::Get().full(save), error);
      ++stage;
      ++saved;
    });
    fuzz::EndGame();
    if (saved < 4) {
      std::fprintf(stderr, "fuzz: the game of map %d ended after %d of its seeds\n", map, saved);
      std::abort();
    }
  }
  clearSaves();
  std::vector<FramedFile> fixture;
  for (const NamedFile& file : files) {
    fixture.push_back({file.framed, readFile((fs::path(KELVARN_FUZZ_FIXTURES) / "fixture_save" / file.file).string())});
  }
  writeSeed(folder, "fixture_save", fuzz::Frame(fixture));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  addFixtureMap();
  if (const char* seeds = std::getenv("KELVARN_FUZZ_SEEDS"); seeds != nullptr && *seeds != '\0') {
    fs::create_directories(seeds);
    if (FUZZ_PLAY == 0) writeSaveSeeds(seeds);
    else writeMapSeeds(seeds);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<FramedFile> files = fuzz::Unframe(data, size);
  clearSaves();
  bool playing = false;
  if (FUZZ_PLAY == 0) {
    fuzz::WriteFramedFiles(files, kSaveFolder, saveFiles().data(), saveFiles().size());
    fuzz::StartFreshGame();
    playing = loadSave();
  } else {
    fuzz::WriteFramedFiles(files, kMapFolder, kMapFiles, std::size(kMapFiles));
    fuzz::StartFreshGame();
    playing = startQuickBattle();
  }
  if (playing) fuzz::TraceCourse(FUZZ_PLAY == 0 ? "save" : "map", fuzz::PlayAndCheck(kBounds));
  fuzz::EndGame();
  return 0;
}
