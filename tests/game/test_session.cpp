#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameInterface.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "GameTestSupport.h"
#include "KInput.h"
#include "CardManager.h"
#include "ComputerPlayer.h"
#include "FightManager.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "TurnLinks.h"
#include "UnitManager.h"

namespace {

void record(void* user, const char* work) { static_cast<std::vector<std::string>*>(user)->push_back(work); }

/** The default data's folder as the game's file root, a test host and a session. */
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* data = std::getenv("KELVARN_TEST_DATA");
    ASSERT_NE(data, nullptr);
    std::string root = data;
    root.erase(root.find_last_of("/\\"));
    SetGameFileRoot(root.c_str());
    gametest::selectQuickBattle(0);
    NewGameSession();
    GetGameSession()->ClearRequests();
    GetGameSession()->SetTraceHook(record, &works);
  }
  void TearDown() override {
    DeleteGameSession();
    SetGameFileRoot(nullptr);
  }

  gametest::SelectionGuard selection;
  gametest::FakePictures pictures;  // no renderer: the map's pictures are recorded, not made
  gametest::TestHost host;
  std::vector<std::string> works;
};

TEST_F(SessionTest, PerformsAllPendingRequestsInTheirFixedOrder) {
  GameSession* s = GetGameSession();
  s->mapAndPlayersExist = 1;
  s->unloadMapAndPlayersRequested = s->unloadGameDataRequested = s->loadMapAndPlayersRequested = 1;
  s->createGameDataRequested = s->resetMapAndPlayersRequested = s->loadSavedGameRequested = 1;
  host.busyCursor = true;

  s->ProcessRequests();
  const std::vector<std::string> expected = {"UnloadMapAndPlayers", "UnloadGameData", "LoadMapAndPlayers",
                                             "ResetMapAndPlayers",  "CreateGameData", "LoadSavedGame"};
  EXPECT_EQ(works, expected);
  EXPECT_EQ(s->unloadMapAndPlayersRequested + s->unloadGameDataRequested + s->loadMapAndPlayersRequested +
                s->createGameDataRequested + s->resetMapAndPlayersRequested + s->loadSavedGameRequested,
            0);
  EXPECT_FALSE(host.busyCursor);
  EXPECT_EQ(s->mapAndPlayersExist, 1);
  EXPECT_EQ(s->gameDataExists, 1);

  // Nothing pending: nothing done.
  works.clear();
  s->ProcessRequests();
  EXPECT_TRUE(works.empty());
}

TEST_F(SessionTest, LoadingAndResettingTheMapShowItsNameInTheCaption) {
  GameSession* s = GetGameSession();
  s->loadMapAndPlayersRequested = 1;
  s->ProcessRequests();
  ASSERT_NE(GetMapManager(), nullptr);
  EXPECT_GT(GetMapManager()->RegionCount(), 0);
  ASSERT_EQ(host.captions.size(), 1u);
  EXPECT_EQ(host.captions[0], GetMapManager()->mapName);
  EXPECT_FALSE(host.captions[0].empty());

  // Unload game data and reset: the managers go first, then the map is reset and named again.
  s->gameDataExists = 1;
  s->unloadGameDataRequested = 1;
  s->resetMapAndPlayersRequested = 1;
  works.clear();
  s->ProcessRequests();
  EXPECT_EQ(works, (std::vector<std::string>{"UnloadGameData", "ResetMapAndPlayers"}));
  EXPECT_EQ(s->gameDataExists, 0);
  EXPECT_EQ(s->mapAndPlayersExist, 1);
  EXPECT_EQ(host.captions.size(), 2u);

  s->unloadMapAndPlayersRequested = 1;
  s->ProcessRequests();
  EXPECT_EQ(GetMapManager(), nullptr);
  EXPECT_EQ(s->mapAndPlayersExist, 0);
}

TEST_F(SessionTest, KeyLLoadsOnlyASaveOfTheMapInPlay) {
  gametest::TempRoot root;  // a private program folder for the saves
  GameSession* s = GetGameSession();
  s->loadMapAndPlayersRequested = 1;
  s->ProcessRequests();

  ChosenSaveSlot = -1;
  EXPECT_FALSE(s->ChosenSaveFitsCurrentMap()) << "no save chosen";

  root.write("save\\QuickBattle\\save0\\preview.txt", "Name:Twin\rCurrentMap:1\r");
  ChosenSaveSlot = 0;
  EXPECT_FALSE(s->ChosenSaveFitsCurrentMap()) << "the save is of another map";

  root.write("save\\QuickBattle\\save0\\preview.txt", "Name:Twin\rCurrentMap:0\r");
  EXPECT_TRUE(s->ChosenSaveFitsCurrentMap());
}

TEST_F(SessionTest, KeyLAsksForTheChosenSaveOnlyWhenItFits) {
  gametest::TempRoot root;
  GameSession* s = GetGameSession();
  s->loadMapAndPlayersRequested = 1;
  s->ProcessRequests();
  host.keysDown = {K_L};

  ChosenSaveSlot = -1;
  s->Update();
  EXPECT_EQ(s->loadSavedGameRequested, 0) << "no save chosen: key L does nothing";
  EXPECT_TRUE(host.keysDown.empty()) << "the key was waited for all the same";

  root.write("save\\QuickBattle\\save0\\preview.txt", "CurrentMap:0\r");
  ChosenSaveSlot = 0;
  host.keysDown = {K_L};
  s->Update();
  EXPECT_EQ(s->loadSavedGameRequested, 1);
  EXPECT_TRUE(host.busyCursor);
}

}  // namespace

namespace {

TEST_F(SessionTest, LeavingTheProgramDestroysWhateverManagersExist) {
  GameSession* s = GetGameSession();
  s->loadMapAndPlayersRequested = 1;
  s->createGameDataRequested = 1;
  s->ProcessRequests();
  // Unloading the game data clears the map flag while the map and players stay.
  s->UnloadGameData();
  ASSERT_EQ(s->mapAndPlayersExist, 0);
  ASSERT_NE(GetMapManager(), nullptr);
  works.clear();
  DeleteGameSession();
  EXPECT_EQ(GetMapManager(), nullptr);
  EXPECT_EQ(GetPlayerManager(), nullptr);
  EXPECT_EQ(GetUnitManager(), nullptr);
  EXPECT_EQ(GetCardManager(), nullptr);
  NewGameSession();  // for the fixture's tear-down
}

TEST_F(SessionTest, TheInterfaceComesAndGoesWithTheGameDataAndTakesTheLinksMeanwhile) {
  GameSession* s = GetGameSession();
  s->loadMapAndPlayersRequested = 1;
  s->createGameDataRequested = 1;
  s->ProcessRequests();
  GameInterface* ui = GetGameInterface();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->panelSlide, CurrentLayout().panelWidth);  // hidden until the game starts
  ui->menuOpen = true;
  ui->viewScrollX = -40;
  EXPECT_TRUE(GetTurnLinks().menuOpen());
  float x = 0, y = 0;
  GetMapLinks().viewScroll(&x, &y);
  EXPECT_EQ(x, -40.0f);

  // The in-game frame runs the interface, and the X key shows every player's line.
  host.keysDown = {K_X};
  s->Update();
  EXPECT_EQ(ui->playersPanelState, 2);
  EXPECT_TRUE(host.keysDown.empty());

  s->unloadGameDataRequested = 1;
  s->ProcessRequests();
  EXPECT_EQ(GetGameInterface(), nullptr);
  EXPECT_FALSE(GetTurnLinks().menuOpen());
  GetMapLinks().viewScroll(&x, &y);
  EXPECT_EQ(x, 0.0f);
}

TEST_F(SessionTest, TheGameDataHoldTheFightManagerAndTheComputerPlayer) {
  GameSession* s = GetGameSession();
  s->loadMapAndPlayersRequested = 1;
  s->createGameDataRequested = 1;
  s->ProcessRequests();
  ASSERT_NE(GetFightManager(), nullptr);
  ASSERT_NE(GetComputerPlayer(), nullptr);
  EXPECT_TRUE(pictures.loaded("explosion.png"));
  EXPECT_TRUE(pictures.loaded("bomb.png"));
  EXPECT_EQ(GetFightManager()->sourceRegion, -1);
  EXPECT_FALSE(GetFightManager()->IsBusy());
  const int livePictures = pictures.live();
  GetFightManager()->Release();  // its two pictures go; the unloading releases it once more
  EXPECT_EQ(pictures.live(), livePictures - 2);
  s->UnloadGameData();
  EXPECT_EQ(GetFightManager(), nullptr);
  EXPECT_EQ(GetComputerPlayer(), nullptr);
}

}  // namespace
