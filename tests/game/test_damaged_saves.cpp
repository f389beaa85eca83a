// Saves that were damaged or made by hand, loaded as the load screen loads them and played on by
// computer players: every turn passes, whatever the files hold, and the numbers they give are
// kept within the game's limits, so that no sum overflows and no order or delivery plays out for
// ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "EventManager.h"
#include "FightManager.h"
#include "GameClock.h"
#include "GameLimits.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "GameTestSupport.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "SaveGames.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kNow = 500000;

class DamagedSave : public ::testing::Test {
 public:  // the table of damages works on the fixture
  void SetUp() override {
    const std::string data = gametest::testDataFolder();
    ASSERT_FALSE(data.empty());
    const fs::path target = fs::path(root.path()) / "data" / "QuickBattle";
    fs::create_directories(target);
    fs::copy(fs::path(data) / "QuickBattle", target, fs::copy_options::recursive);
    SetGameTickOverride(true, kNow);
    NewGameSession();
    GetGameSession()->ClearRequests();
    gametest::selectQuickBattle(0);
    SeedGameRandom(7);
  }
  void TearDown() override {
    DeleteGameSession();
    SetGameTickOverride(false);
  }

  /** A quick battle of map 0 started and saved in save0 as it stands after its first frame. */
  void saveNewGame() {
    fs::remove_all(root.full("save\\QuickBattle"));
    GameSession& s = *GetGameSession();
    if (s.mapAndPlayersExist) s.unloadMapAndPlayersRequested = 1;
    if (s.gameDataExists) s.unloadGameDataRequested = 1;
    s.loadMapAndPlayersRequested = 1;
    s.createGameDataRequested = 1;
    s.ProcessRequests();
    ASSERT_NE(GetMapManager(), nullptr);
    s.Update();  // the map's first frame starts the game
    int32_t number = -1;
    ASSERT_EQ(SaveQuickBattle("damaged", &number), SaveOutcome::Saved);
    ASSERT_EQ(number, 0);
  }

  std::string savePath(const std::string& file) const { return "save\\QuickBattle\\save0\\" + file; }
  std::string read(const std::string& file) const { return root.read(savePath(file)); }
  void write(const std::string& file, const std::string& text) const { root.write(savePath(file), text); }
  /** Every match of `pattern` in a save file replaced by `replacement`. */
  void replace(const std::string& file, const std::string& pattern, const std::string& replacement) const {
    write(file, std::regex_replace(read(file), std::regex(pattern), replacement));
  }

  /** What the load screen asks of the session with a game running: save 0 in fresh managers. */
  void loadSave() {
    ChosenSaveSlot = 0;
    GameSession& s = *GetGameSession();
    s.unloadGameDataRequested = 1;
    s.resetMapAndPlayersRequested = 1;
    s.createGameDataRequested = 1;
    s.loadSavedGameRequested = 1;
    s.ProcessRequests();
    ASSERT_NE(GetTurnManager(), nullptr);
    // Computer players only, so that every turn has to end by itself.
    PlayerManager& players = *GetPlayerManager();
    for (int p = 0; p < players.playerCount; ++p) players.players[p].playingType = COMPUTER;
  }

  struct Course {
    int turnsPassed = 0;
    int movePhaseTurns = 0;  // computer turns of the move phase that passed
    int longestTurn = 0;     // frames
    std::string stalled;     // the turn that did not pass, when one did not
  };

  /** The in-game frames, `frames` of them; a turn that lasts `turnLimit` frames stops the play. */
  Course play(int frames, int turnLimit) {
    Course course;
    TurnManager& turns = *GetTurnManager();
    int32_t player = turns.currentPlayer, phase = turns.phase, round = turns.turn;
    int since = 0;
    for (int f = 0; f < frames; ++f) {
      GetGameSession()->Update();
      ++since;
      if (turns.currentPlayer != player || turns.phase != phase || turns.turn != round) {
        ++course.turnsPassed;
        if (phase == kMovePhase) ++course.movePhaseTurns;
        course.longestTurn = std::max(course.longestTurn, since);
        player = turns.currentPlayer;
        phase = turns.phase;
        round = turns.turn;
        since = 0;
      } else if (since >= turnLimit) {
        course.stalled = "player " + std::to_string(player) + (phase == kMovePhase ? ", move" : ", placement") +
                         " phase, round " + std::to_string(round);
        break;
      }
    }
    return course;
  }

  gametest::SelectionGuard selection;
  gametest::TempRoot root;
  gametest::FakePictures pictures;
  gametest::TestHost host;
};

// The computer's move turn used to wait for ever on a region whose list named stacks that hold no
// units: the turn saw units to send, the order found none, and the same order came every 10
// frames. Whatever the damage, the turns go on through several move phases.
TEST_F(DamagedSave, TheComputersTurnsPassWhateverTheUnitFilesHold) {
  struct Case {
    const char* what;
    std::function<void(DamagedSave&)> damage;
  };
  const Case cases[] = {
      {"units.txt missing", [](DamagedSave& t) { fs::remove(t.root.full(t.savePath("units.txt"))); }},
      {"units.txt empty", [](DamagedSave& t) { t.write("units.txt", ""); }},
      {"units.txt cut in half",
       [](DamagedSave& t) {
         const std::string text = t.read("units.txt");
         t.write("units.txt", text.substr(0, text.size() / 2));
       }},
      {"units.txt over 1 MiB",
       [](DamagedSave& t) { t.write("units.txt", t.read("units.txt") + std::string(1u << 20, '\r')); }},
      {"regions list stacks that do not exist",
       [](DamagedSave& t) { t.replace("current_regions.txt", "Units:[0-9,]*", "Units:199,200,"); }},
      {"every stack killed", [](DamagedSave& t) { t.replace("units.txt", "amount:[0-9]+", "killed:true"); }},
      {"every amount negative", [](DamagedSave& t) { t.replace("units.txt", "amount:[0-9]+", "amount:-5"); }},
      {"every amount zero", [](DamagedSave& t) { t.replace("units.txt", "amount:[0-9]+", "amount:0"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    saveNewGame();
    c.damage(*this);
    loadSave();
    const Course course = play(12000, 3000);
    EXPECT_EQ(course.stalled, "");
    EXPECT_GE(course.movePhaseTurns, 4);
    EXPECT_LT(course.longestTurn, 3000);
  }
}

// Huge numbers in every file that gives one: each is read within its limit, with a log line,
// and the game plays on without an overflow (the sanitizers' build stops at one).
TEST_F(DamagedSave, HugeNumbersAreReadWithinTheGamesLimits) {
  saveNewGame();
  const std::string huge = "2147483647", low = "-2147483648";
  replace("units.txt", "amount:[0-9]+", "amount:" + huge);
  replace("units_info.txt", "hp:[0-9]+", "hp:" + huge);
  replace("units_info.txt", "attack:[0-9]+", "attack:" + huge);
  replace("units_info.txt", "defense:[0-9]+", "defense:" + low);
  replace("units_info.txt", "speed:[0-9]+", "speed:" + huge);
  replace("regions.txt", "defense:[0-9]+", "defense:" + huge);
  replace("cards_info.txt", "increase:[0-9]+", "increase:" + huge);
  replace("currents_players.txt", "(Wood|Iron|Gold|recruits):[0-9]+", "$1:" + huge);
  replace("current_turn.txt", "CurrentTurn:[0-9]+", "CurrentTurn:" + huge);
  gametest::LogCapture log;
  loadSave();

  const UnitManager& units = *GetUnitManager();
  ASSERT_GT(units.stackCount, 0);
  for (int s = 0; s < units.stackCount; ++s) {
    if (!units.stacks[s].killed) {
      EXPECT_EQ(units.stacks[s].amount, kMaxStackAmount) << s;
    }
  }
  ASSERT_GT(units.typeCount, 0);
  for (int t = 0; t < units.typeCount; ++t) {
    EXPECT_EQ(units.types[t].GetHitPoints(), static_cast<float>(kMaxUnitHitPoints)) << t;
    EXPECT_EQ(units.types[t].attack, kMaxUnitValue) << t;
    EXPECT_EQ(units.types[t].defense, -kMaxUnitValue) << t;
    EXPECT_EQ(units.types[t].speed, kMaxUnitValue) << t;
  }
  const MapManager& map = *GetMapManager();
  for (int k = 0; k < map.RegionCount(); ++k) EXPECT_EQ(map.regionInfos[k].defense, kMaxRegionDefence) << k;
  const PlayerRecord& first = GetPlayerManager()->players[0];
  EXPECT_EQ(first.resources[0], kMaxResourceAmount);
  EXPECT_EQ(first.recruits, kMaxResourceAmount);
  EXPECT_EQ(GetTurnManager()->turn, kMaxRound);
  EXPECT_TRUE(log.contains("saved stack amount 2147483647 is outside 0..250"));
  EXPECT_TRUE(log.contains("region defence 2147483647 is outside"));

  // Fights of the largest stacks, and rounds, incomes and purchases on the largest stocks.
  const Course course = play(20000, 20000);
  EXPECT_EQ(course.stalled, "");
  EXPECT_GE(course.movePhaseTurns, 1);
}

// A reinforcement of resources gives one unit a frame: one that a save made huge delivered for
// billions of frames, while the turn could not pass. It is read within its limit and its
// delivery ends in the frames that limit allows.
TEST_F(DamagedSave, AHugeReinforcementOfResourcesIsDeliveredWithinItsFrames) {
  saveNewGame();
  replace("current_reinforcements.txt", "resources_amount:[0-9,]*", "resources_amount:2147483647,2147483647,"
          "2147483647,2147483647,");
  replace("current_reinforcements.txt", "type:[A-Z]+", "type:RESOURCES");
  replace("current_reinforcements.txt", "Applied:[A-Z]+", "Applied:FALSE");
  loadSave();
  EventManager& events = *GetEventManager();
  ASSERT_FALSE(events.reinforcements[0].empty());
  for (const int32_t amount : events.reinforcements[0][0].amounts) EXPECT_EQ(amount, kMaxReinforcementResources);
  ASSERT_TRUE(events.StartDelivery(0, 0));
  int frames = 0;
  while (events.IsDelivering() && frames <= kDeliveryFrames) {
    events.Update();
    ++frames;
  }
  EXPECT_FALSE(events.IsDelivering());
  EXPECT_LE(frames, kDeliveryFrames);
  EXPECT_EQ(GetPlayerManager()->players[0].recruits, kMaxReinforcementResources);
}

}  // namespace
