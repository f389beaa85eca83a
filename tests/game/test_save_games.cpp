// Saved quick battles: the preview's exact text, reading previews back and listing the saves,
// the save's files and their order, the refusals, and a round trip over the default data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CardManager.h"
#include "DateUtils.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "GameTestSupport.h"
#include "KeyValueReader.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "SaveGames.h"
#include "TextFields.h"
#include "GameLinks.h"
#include "TurnManager.h"
#include "UnitManager.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

LocalTime clockReading;
bool testClock(LocalTime* out) {
  *out = clockReading;
  return true;
}

GameSettings linkedSettings;
GameSettings chosenSettings() { return linkedSettings; }

/** A private root with a fixed local clock and the settings the links give. */
class SavePreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gametest::selectQuickBattle(3);
    clockReading = LocalTime{2026, 348, 9, 5, 3};  // Tuesday 15 December 2026, 9:05:03
    SetLocalClock(testClock);
    linkedSettings = GameSettings{3, 1, 2};
    MapLinks links{};
    links.chosenSettings = chosenSettings;
    SetMapLinks(&links);
  }
  void TearDown() override {
    SetLocalClock(nullptr);
    SetMapLinks(nullptr);
    DeleteMapManager();
    DeletePlayerManager();
  }
  void makeMapAndPlayers(const char* mapName, int32_t players) {
    NewMapManager();
    CopyText(GetMapManager()->mapName, mapName);
    NewPlayerManager();
    GetPlayerManager()->playerCount = players;
  }

  gametest::SelectionGuard selection;
  gametest::TempRoot root;
  gametest::FakePictures pictures;
  gametest::TestHost host;
};

std::string previewOf(const gametest::TempRoot& root, int n) {
  return root.read("save\\QuickBattle\\save" + std::to_string(n) + "\\preview.txt");
}

TEST_F(SavePreviewTest, ThePreviewTextByteForByte) {
  makeMapAndPlayers("Twin Rivers", 4);
  ASSERT_TRUE(WriteSavePreview("Evening game"));
  EXPECT_EQ(previewOf(root, 0),
            "CurrentMap:3\rName:Twin Rivers\rNickName:Evening game\rnbPlayers:4\rActive:true\r"
            "SaveTime:Tuesday 15 December 2026 - 9:5:3\rInitRes:Highest\rUnitStrength:Weak\rRegRes:Normal\r---\r");
  // The folder is now in use: the next preview goes into the next one.
  clockReading = LocalTime{2027, 0, 0, 0, 0};
  linkedSettings = GameSettings{0, 2, 4};
  ASSERT_TRUE(WriteSavePreview(""));
  EXPECT_EQ(previewOf(root, 1),
            "CurrentMap:3\rName:Twin Rivers\rNickName:\rnbPlayers:4\rActive:true\r"
            "SaveTime:Friday 1 January 2027 - 0:0:0\rInitRes:error\rUnitStrength:Normal\rRegRes:error\r---\r");
}

TEST_F(SavePreviewTest, TheSaveNameFitsItsFieldAndStaysOnItsLine) {
  makeMapAndPlayers("Twin Rivers", 2);
  const std::string longName(300, 'n');
  ASSERT_TRUE(WriteSavePreview(longName.c_str()));
  ASSERT_TRUE(WriteSavePreview("mine\rActive:false"));
  KeyValueReader reader(kSavePreviewLimit);
  SaveSlot slots[kMaxListedSaves];
  ASSERT_EQ(ListSavePreviews(reader, slots, kMaxListedSaves), 2);
  EXPECT_EQ(std::string(slots[0].nickName), std::string(127, 'n'));
  EXPECT_STREQ(slots[1].nickName, "mine");
  EXPECT_EQ(slots[1].Active, 1);
}

TEST_F(SavePreviewTest, ReadingPreviewsBack) {
  root.write("save\\QuickBattle\\save0\\preview.txt",
             gametest::crLines({"CurrentMap:7", "Name:Old Coast", "NickName:first", "nbPlayers:5", "Active:true",
                                "SaveTime:Monday 2 March 2026 - 10:0:59", "InitRes:Highest", "UnitStrength:High",
                                "RegRes:Low", "---"}));
  // Keys are case-sensitive; words that match nothing leave the level; "Active:" other than
  // true or false leaves the flag; a missing key leaves the record's value.
  root.write("save\\QuickBattle\\save1\\preview.txt",
             gametest::crLines({"currentmap:9", "Name:" + std::string(400, 'x'), "Active:TRUE", "InitRes:Huge",
                                "UnitStrength:Weakest", "SaveTime:" + std::string(300, 't')}));
  // Larger than the reader takes: listed, but it cannot be loaded.
  root.write("save\\QuickBattle\\save2\\preview.txt", "Active:true\r" + std::string(5000, 'z'));
  root.write("save\\QuickBattle\\save4\\preview.txt", gametest::crLines({"Active:true"}));  // after a gap

  CampaignMap = 2;
  CampaignMapChoice = 1;
  GameMode = 1;
  KeyValueReader reader(kSavePreviewLimit);
  SaveSlot slots[kMaxListedSaves];
  std::memset(static_cast<void*>(slots), 0x5a, sizeof slots);  // whatever an earlier listing left
  ASSERT_EQ(ListSavePreviews(reader, slots, kMaxListedSaves), 3);
  EXPECT_EQ(GameMode, 0);
  EXPECT_EQ(CampaignMap, -1);
  EXPECT_EQ(CampaignMapChoice, -1);

  EXPECT_EQ(slots[0].mapNumber, 0);
  EXPECT_EQ(slots[0].currentMap, 7);
  EXPECT_STREQ(slots[0].Name, "Old Coast");
  EXPECT_STREQ(slots[0].nickName, "first");
  EXPECT_EQ(slots[0].nbPlayers, 5);
  EXPECT_EQ(slots[0].Active, 1);
  EXPECT_STREQ(slots[0].saveTime, "Monday 2 March 2026 - 10:0:59");
  EXPECT_EQ(slots[0].settings.InitRes, 3);
  EXPECT_EQ(slots[0].settings.UnitStrength, 3);
  EXPECT_EQ(slots[0].settings.RegRes, 1);

  EXPECT_EQ(slots[1].mapNumber, 1);
  EXPECT_EQ(slots[1].currentMap, 0);
  EXPECT_EQ(slots[1].nbPlayers, -1);
  EXPECT_EQ(slots[1].Active, 0);
  EXPECT_EQ(std::string(slots[1].Name), std::string(255, 'x'));
  EXPECT_EQ(std::string(slots[1].saveTime), std::string(255, 't'));
  EXPECT_STREQ(slots[1].nickName, "");
  EXPECT_EQ(slots[1].settings.InitRes, 1);
  EXPECT_EQ(slots[1].settings.UnitStrength, 1);  // "Weakest" begins with "Weak"
  EXPECT_EQ(slots[1].settings.RegRes, 2);

  EXPECT_EQ(slots[2].Active, 0);
  EXPECT_EQ(slots[2].mapNumber, 2);
}

TEST_F(SavePreviewTest, TheListingStopsAtItsRoom) {
  for (int n = 0; n < 25; ++n) {
    root.write("save\\QuickBattle\\save" + std::to_string(n) + "\\preview.txt", gametest::crLines({"Active:true"}));
  }
  gametest::LogCapture log;
  KeyValueReader reader(kSavePreviewLimit);
  SaveSlot slots[kMaxListedSaves + 1];
  slots[kMaxListedSaves].Clear(99);
  EXPECT_EQ(ListSavePreviews(reader, slots, kMaxListedSaves), kMaxListedSaves);
  EXPECT_EQ(slots[kMaxListedSaves].mapNumber, 99);  // nothing written beyond the room
  EXPECT_TRUE(log.contains("only the first 20 saves"));
}

TEST(SaveRows, EightRowsAt1024AndNineAt800) {
  auto shown = [](int width) {
    int count = 0;
    for (int k = 0; k < kMaxListedSaves; ++k) count += SaveRowShown(width, k) ? 1 : 0;
    return count;
  };
  EXPECT_EQ(shown(1024), 8);
  EXPECT_TRUE(SaveRowShown(1024, 7));
  EXPECT_FALSE(SaveRowShown(1024, 8));
  EXPECT_EQ(shown(800), 9);
  EXPECT_FALSE(SaveRowShown(800, 9));
  EXPECT_FALSE(SaveRowShown(1024, -1));
  EXPECT_EQ(SaveRowTop(1024, 0), 83);
  EXPECT_EQ(SaveRowTop(1024, 2), 143);
  EXPECT_EQ(SaveRowTop(800, 1), 98);
}

// --- The save over the default data -------------------------------------------------------------

void record(void* user, const char* work) { static_cast<std::vector<std::string>*>(user)->push_back(work); }

/** A private root with a copy of the default data's map 0; the session makes its game. */
class QuickBattleSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string data = gametest::testDataFolder();
    ASSERT_FALSE(data.empty());
    const fs::path map = fs::path(root.path()) / "data" / "QuickBattle" / "map0";
    fs::create_directories(map);
    fs::copy(fs::path(data) / "QuickBattle" / "map0", map, fs::copy_options::recursive);
    gametest::selectQuickBattle(0);
    NewGameSession();
    GetGameSession()->ClearRequests();
    GetGameSession()->SetTraceHook(record, &works);
    GameSession* s = GetGameSession();
    s->loadMapAndPlayersRequested = 1;
    s->createGameDataRequested = 1;
    s->ProcessRequests();
    ASSERT_NE(GetMapManager(), nullptr);
    ASSERT_NE(GetUnitManager(), nullptr);
  }
  void TearDown() override { DeleteGameSession(); }

  std::string saved(int n, const std::string& file) const {
    return root.read("save\\QuickBattle\\save" + std::to_string(n) + "\\" + file);
  }
  bool savedExists(int n, const std::string& file) const {
    return root.exists("save\\QuickBattle\\save" + std::to_string(n) + "\\" + file);
  }

  gametest::SelectionGuard selection;
  gametest::TempRoot root;
  gametest::FakePictures pictures;
  gametest::TestHost host;
  std::vector<std::string> works;
};

TEST_F(QuickBattleSaveTest, EveryFileInItsOrderThenThePreview) {
  size_t count = 0;
  const SaveStep* steps = QuickBattleSaveSteps(&count);
  std::vector<std::string> files;
  for (size_t i = 0; i < count; ++i) files.push_back(steps[i].file);
  const std::vector<std::string> expected = {
      "units.txt",           "units_info.txt", "units_to_be_added.txt", "cards.txt",  "cards_info.txt",
      "cards_to_be_added.txt", "current_regions.txt", "regions.txt", "currents_players.txt", "colors.txt",
      "current_turn.txt", "current_events.txt", "current_reinforcements.txt"};
  EXPECT_EQ(files, expected);

  int32_t number = -1;
  ASSERT_EQ(SaveQuickBattle(GetMapManager()->mapName, &number), SaveOutcome::Saved);
  EXPECT_EQ(number, 0);
  for (const std::string& file : expected) EXPECT_TRUE(savedExists(0, file)) << file;
  EXPECT_NE(saved(0, "preview.txt").find(std::string("NickName:") + GetMapManager()->mapName + "\r"), std::string::npos);

  // A second save of the same game finds the first one's preview and takes the next folder.
  ASSERT_EQ(SaveQuickBattle("again", &number), SaveOutcome::Saved);
  EXPECT_EQ(number, 1);
  EXPECT_TRUE(savedExists(1, "preview.txt"));
  EXPECT_EQ(saved(0, "units.txt"), saved(1, "units.txt"));
}

TEST_F(QuickBattleSaveTest, AFailedFileLeavesNoPreviewAndTheSaveIsNotListed) {
  // A folder where cards.txt should go: that file cannot be created.
  root.makeFolder("save\\QuickBattle\\save0\\cards.txt");
  gametest::LogCapture log;
  int32_t number = -1;
  EXPECT_EQ(SaveQuickBattle("broken", &number), SaveOutcome::WriteFailed);
  EXPECT_EQ(number, 0);
  EXPECT_FALSE(savedExists(0, "preview.txt"));
  EXPECT_TRUE(savedExists(0, "regions.txt"));  // the writers after it still ran
  EXPECT_TRUE(log.contains("cards.txt of save 0 was not written"));
  EXPECT_TRUE(log.contains("not listed"));
  KeyValueReader reader(kSavePreviewLimit);
  SaveSlot slots[kMaxListedSaves];
  EXPECT_EQ(ListSavePreviews(reader, slots, kMaxListedSaves), 0);
}

/**
 * Save `n`'s preview there but not to be opened for the object's life, as while another program
 * holds it: on Windows a handle that shares nothing, elsewhere a link to no file in its place.
 */
class UnopenablePreview {
 public:
  UnopenablePreview(const gametest::TempRoot& root, int n)
      : path_(root.full("save\\QuickBattle\\save" + std::to_string(n) + "\\preview.txt")) {
#ifdef _WIN32
    handle_ = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
    fs::rename(path_, path_ + ".kept");
    fs::create_symlink("no such file", path_);
#endif
  }
  ~UnopenablePreview() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
#else
    fs::remove(path_);
    fs::rename(path_ + ".kept", path_);
#endif
  }
  bool opens() const {
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
  }

 private:
  std::string path_;
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};

TEST_F(QuickBattleSaveTest, APreviewThatCannotBeOpenedStillMarksItsFolderAsUsed) {
  ASSERT_EQ(SaveQuickBattle("older"), SaveOutcome::Saved);
  size_t count = 0;
  const SaveStep* steps = QuickBattleSaveSteps(&count);
  std::vector<std::string> older;
  for (size_t i = 0; i < count; ++i) older.push_back(saved(0, steps[i].file));
  GetMapManager()->regions[0].owner = 1;  // the game goes on
  {
    UnopenablePreview held(root, 0);
    ASSERT_FALSE(held.opens());
    EXPECT_EQ(FirstFreeSaveNumber(), 1);
    int32_t number = -1;
    EXPECT_EQ(SaveQuickBattle("newer", &number), SaveOutcome::Saved);
    EXPECT_EQ(number, 1);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(saved(0, steps[i].file), older[i]) << steps[i].file;
    // Listed, as a save that cannot be loaded now; the list goes on after it.
    KeyValueReader reader(kSavePreviewLimit);
    SaveSlot slots[kMaxListedSaves];
    EXPECT_EQ(ListSavePreviews(reader, slots, kMaxListedSaves), 2);
    EXPECT_EQ(slots[0].Active, 0);
    EXPECT_EQ(slots[1].Active, 1);
  }
  EXPECT_NE(saved(0, "preview.txt").find("NickName:older\r"), std::string::npos);
}

TEST_F(QuickBattleSaveTest, AFailedPreviewLeavesNoPreviewAndTakesNothingElse) {
  ASSERT_EQ(SaveQuickBattle("first"), SaveOutcome::Saved);
  const std::string first = saved(0, "preview.txt");
  // The new file of save 1's preview cannot be made: a folder has its name.
  root.makeFolder("save\\QuickBattle\\save1\\preview.txt.new");
  int32_t number = -1;
  EXPECT_EQ(SaveQuickBattle("second", &number), SaveOutcome::WriteFailed);
  EXPECT_EQ(number, 1);
  EXPECT_FALSE(savedExists(1, "preview.txt"));
  EXPECT_TRUE(savedExists(1, "units.txt")) << "what it wrote before the preview is left for the next save to replace";
  EXPECT_EQ(saved(0, "preview.txt"), first);
}

TEST_F(QuickBattleSaveTest, SavesTheLoadScreenCouldNeverOfferAreRefused) {
  for (int n = 0; n < 8; ++n) {
    root.write("save\\QuickBattle\\save" + std::to_string(n) + "\\preview.txt", gametest::crLines({"Active:true"}));
  }
  int32_t number = 5;
  EXPECT_EQ(SaveQuickBattle("ninth", &number), SaveOutcome::NoRoom);  // 8 rows at 1024
  EXPECT_EQ(number, -1);
  EXPECT_FALSE(savedExists(8, "units.txt"));
  host.width = 800;  // 9 rows
  EXPECT_EQ(SaveQuickBattle("ninth", &number), SaveOutcome::Saved);
  EXPECT_EQ(number, 8);
  EXPECT_EQ(SaveQuickBattle("tenth", &number), SaveOutcome::NoRoom);

  // Only a quick battle is saved: a campaign map would send the files to the campaign's folder.
  host.width = 1024;
  CampaignMap = 0;
  EXPECT_EQ(SaveQuickBattle("campaign", &number), SaveOutcome::NotQuickBattle);
  CampaignMap = -1;
  GameMode = 1;
  EXPECT_EQ(SaveQuickBattle("campaign", &number), SaveOutcome::NotQuickBattle);
}

TEST_F(QuickBattleSaveTest, ALoadedSaveIsTheSameGame) {
  MapManager* map = GetMapManager();
  UnitManager* units = GetUnitManager();
  PlayerManager* players = GetPlayerManager();
  ASSERT_GE(map->RegionCount(), 3);
  // A game under way: owners changed, units placed, stocks spent, the turn moved on.
  map->regions[0].owner = 1;
  map->regions[2].owner = 0;
  ASSERT_TRUE(units->AddUnitToRegion(0, 0, 1));
  ASSERT_TRUE(units->AddUnitToRegion(0, 0, 1));
  ASSERT_TRUE(units->AddUnitToRegion(2, 0, 0));
  players->players[0].resources[1] = 1234;
  players->players[1].recruits = 17;
  GetTurnManager()->turn = 4;
  GetTurnManager()->phase = kMovePhase;

  ASSERT_EQ(SaveQuickBattle("round trip"), SaveOutcome::Saved);
  const int32_t stackCount = units->stackCount;

  // What the load screen asks of the session with a game running.
  ChosenSaveSlot = 0;
  GameSession* s = GetGameSession();
  works.clear();
  s->unloadGameDataRequested = 1;
  s->resetMapAndPlayersRequested = 1;
  s->createGameDataRequested = 1;
  s->loadSavedGameRequested = 1;
  s->ProcessRequests();
  const std::vector<std::string> order = {"UnloadGameData", "ResetMapAndPlayers", "CreateGameData", "LoadSavedGame"};
  EXPECT_EQ(works, order);

  map = GetMapManager();
  EXPECT_EQ(map->loadedFromSave, 1);
  EXPECT_EQ(map->regions[0].owner, 1);
  EXPECT_EQ(map->regions[2].owner, 0);
  EXPECT_EQ(GetUnitManager()->stackCount, stackCount);
  EXPECT_EQ(GetPlayerManager()->players[0].resources[1], 1234);
  EXPECT_EQ(GetPlayerManager()->players[1].recruits, 17);
  EXPECT_EQ(GetTurnManager()->turn, 4);
  EXPECT_EQ(GetTurnManager()->phase, kPlacementPhase);  // a loaded game goes on with the round's placement

  // Saved again, the loaded game writes the same files.
  ASSERT_EQ(SaveQuickBattle("round trip"), SaveOutcome::Saved);
  // Lines that count time as it passes: the turn's time, each player's time played, the time an
  // event has waited.
  auto withoutTime = [](const std::string& text) {
    std::string out;
    size_t begin = 0;
    while (begin < text.size()) {
      size_t end = text.find('\r', begin);
      end = end == std::string::npos ? text.size() : end + 1;
      const std::string line = text.substr(begin, end - begin);
      if (line.rfind("Time:", 0) != 0 && line.rfind("playing time:", 0) != 0 && line.rfind("start_time:", 0) != 0) {
        out += line;
      }
      begin = end;
    }
    return out;
  };
  size_t count = 0;
  const SaveStep* steps = QuickBattleSaveSteps(&count);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(withoutTime(saved(0, steps[i].file)), withoutTime(saved(1, steps[i].file))) << steps[i].file;
  }
  EXPECT_NE(saved(1, "current_turn.txt").find("CurrentTurn:4\r"), std::string::npos);
}

}  // namespace
