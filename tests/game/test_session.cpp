#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "GameInterface.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "GameTestSupport.h"
#include "KInput.h"
#include "CardManager.h"
#include "ComputerPlayer.h"
#include "FightManager.h"
#include "GamePictures.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "EventManager.h"
#include "GameClock.h"
#include "GameRandom.h"
#include "SavedGameFixture.h"
#include "TurnManager.h"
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


}  // namespace

namespace {

std::vector<std::string>* frameSteps = nullptr;

TEST_F(SessionTest, TheClickUpdateRunsAfterTheComputersStepAndBeforeTheXKey) {
  GameSession* s = GetGameSession();
  s->loadMapAndPlayersRequested = 1;
  s->createGameDataRequested = 1;
  s->ProcessRequests();
  std::vector<std::string> steps;
  frameSteps = &steps;
  const GameHost before = GetGameHost();
  GameHost withSteps = before;
  withSteps.clickUpdate = [] { frameSteps->push_back("click update"); };
  withSteps.keyDown = [](int key) { return key == K_X; };
  withSteps.waitKeyReleased = [](int key) {
    if (key == K_X) frameSteps->push_back("X");
  };
  SetGameHost(&withSteps);
  s->Update();
  EXPECT_EQ(steps, (std::vector<std::string>{"click update", "X"}));
  SetGameHost(&before);
  frameSteps = nullptr;
}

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

// --- Key L: the chosen save again ------------------------------------------------------------------

namespace {

using savetest::SavedGameTest;

/** What a game holds, as one text: two texts are equal when the two games are. */
std::string gameState() {
  std::ostringstream s;
  const MapManager& map = *GetMapManager();
  for (int k = 0; k < map.RegionCount(); ++k) {
    const RegionState& r = map.regions[k];
    s << "region " << k << ": owner " << r.owner << " acts " << int(r.mayAct) << " mode " << int(r.moveMode)
      << " selected " << int(r.selected) << " units";
    for (int i = 0; i < kMaxStacksPerRegion && r.units[i] != -1; ++i) s << " " << r.units[i];
    s << " cards";
    for (int i = 0; i < kMaxCardsPerRegion && r.cards[i] != -1; ++i) s << " " << r.cards[i];
    s << "\n";
  }
  const UnitManager& units = *GetUnitManager();
  for (int id = 0; id < units.stackCount; ++id) {
    const UnitStack& u = units.stacks[id];
    s << "stack " << id << ": " << int(u.killed) << " " << u.type << " " << u.amount << " " << u.movable << "\n";
  }
  const PlayerManager& players = *GetPlayerManager();
  for (int p = 0; p < players.playerCount; ++p) {
    const PlayerRecord& r = players.players[p];
    s << "player " << p << ": " << r.resources[0] << " " << r.resources[1] << " " << r.resources[2] << " "
      << r.recruits << " " << r.Losts << " " << r.playingTime << "\n";
  }
  const TurnManager& turns = *GetTurnManager();
  s << "turn: phase " << turns.phase << " player " << turns.currentPlayer << " round " << turns.turn << "\n";
  const EventManager& events = *GetEventManager();
  for (int p = 0; p < kMaxPlayers; ++p) {
    s << "events " << p << ":";
    for (const EventRecord& e : events.events[p]) s << " " << e.condition << "/" << e.state << "/" << e.region;
    s << " reinforcements " << events.reinforcements[p].size() << "\n";
  }
  const FightManager& fight = *GetFightManager();
  s << "fight: busy " << fight.IsBusy() << " box " << fight.BoxOpen() << " source " << fight.sourceRegion
    << " delivering " << events.IsDelivering() << "\n";
  return s.str();
}

class KeyL : public SavedGameTest {
 public:
  void SetUp() override {
    SetGameTickOverride(true, 500000);
    SavedGameTest::SetUp();
  }
  void TearDown() override {
    SavedGameTest::TearDown();
    SetGameTickOverride(false);
  }
  /** A frame of the game with the L key down. */
  void pressL() {
    host.keysDown = {K_L};
    session->Update();
  }
  int requests() const {
    return session->unloadGameDataRequested + session->resetMapAndPlayersRequested + session->loadMapAndPlayersRequested +
           session->createGameDataRequested + session->loadSavedGameRequested;
  }
};

TEST_F(KeyL, AsksForTheChosenSaveOnlyWhenItIsOfTheMapInPlayAndWhole) {
  ChosenSaveSlot = -1;
  pressL();
  EXPECT_EQ(requests(), 0) << "no save chosen: key L does nothing";
  EXPECT_TRUE(host.keysDown.empty()) << "the key was waited for all the same";

  ChosenSaveSlot = save();
  pressL();
  EXPECT_EQ(session->loadSavedGameRequested, 1);
  EXPECT_EQ(session->unloadGameDataRequested, 1);
  EXPECT_EQ(session->resetMapAndPlayersRequested, 1);
  EXPECT_EQ(session->createGameDataRequested, 1);
  EXPECT_TRUE(host.busyCursor);
  session->Update();
  EXPECT_EQ(requests(), 0);
  EXPECT_EQ(GetMapManager()->loadedFromSave, 1);

  // A damaged save is refused as a whole: the failure sound and a log line, and the game goes on.
  remove(ChosenSaveSlot, "current_regions.txt");
  gametest::LogCapture log;
  host.sounds.clear();
  pressL();
  EXPECT_EQ(requests(), 0);
  EXPECT_NE(std::find(host.sounds.begin(), host.sounds.end(), false), host.sounds.end()) << "the failure sound";
  EXPECT_TRUE(log.contains("current_regions.txt could not be read"));
}

TEST_F(KeyL, DoesNothingButTheFailureSoundWhileSomethingIsUnderWay) {
  ChosenSaveSlot = save();
  struct Case {
    const char* what;
    std::function<void(FightManager&, EventManager&)> start;
  };
  const Case cases[] = {
      {"a fight being played out",
       [](FightManager& fight, EventManager&) {
         // A fallen attacker still to be taken off region 0, some forty frames from now.
         fight.sourceRegion = 0;
         fight.targetRegion = 4;
         fight.resultPending = 1;
         fight.killQueue.emplace_back(1, 0);
         fight.attackerLosses = {1, 1, 2.0f};
       }},
      {"a reinforcement being delivered",
       [](FightManager&, EventManager& events) {
         ReinforcementRecord f;
         f.player = GetTurnManager()->currentPlayer;
         f.where = kDeliverToWarehouse;
         f.type = kResourcesReinforcement;
         f.amounts[0] = 500;
         events.reinforcements[f.player].push_back(f);
         ASSERT_TRUE(events.StartDelivery(f.player, static_cast<int32_t>(events.reinforcements[f.player].size()) - 1));
       }},
      {"the step-by-step window",
       [](FightManager& fight, EventManager&) {
         fight.details.detailWindowOpen = 1;
         fight.details.openedFor = GetTurnManager()->currentPlayer;
       }},
      {"the fight manager's box", [](FightManager& fight, EventManager&) { fight.ShowBox("ONLY_AVAILABLE"); }},
      {"the bomb question", [](FightManager& fight, EventManager&) { fight.ShowMessage(0); }},
      {"the bomb's target choice",
       [](FightManager& fight, EventManager&) {
         fight.ShowMessage(0);
         fight.boxShown = 0;
         fight.bombQuestion = 0;
         fight.bombTargetMode = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    // Stocks to spend: the turn stays with its player (a change of player ends the bomb question).
    for (PlayerRecord& record : GetPlayerManager()->players) record.resources[0] = record.resources[1] = record.resources[2] = 5000;
    c.start(*GetFightManager(), *GetEventManager());
    ASSERT_TRUE(SomethingUnderWay());
    // A save is refused under the same rule.
    int32_t number = -1;
    EXPECT_EQ(SaveQuickBattle("under way", &number), SaveOutcome::Busy);
    host.sounds.clear();
    gametest::LogCapture log;
    pressL();
    EXPECT_EQ(requests(), 0);
    EXPECT_FALSE(host.busyCursor);
    EXPECT_NE(std::find(host.sounds.begin(), host.sounds.end(), false), host.sounds.end()) << "the failure sound";
    EXPECT_TRUE(log.contains("key L refused"));
    session->Update();
    EXPECT_EQ(GetMapManager()->loadedFromSave, 0) << "nothing was loaded";
  }
  restart();
  ASSERT_FALSE(SomethingUnderWay());
  pressL();
  EXPECT_EQ(session->loadSavedGameRequested, 1);
}

TEST_F(KeyL, PressedWhenIdleGivesTheGameThatTheLoadScreenGives) {
  ChosenSaveSlot = save();
  // The game goes on from where it was saved: the move phase, other owners, regions that acted.
  GetTurnManager()->phase = kMovePhase;
  GetTurnManager()->turn = 3;
  GetMapManager()->regions[0].mayAct = 0;
  GetMapManager()->regions[4].owner = 1;
  GetPlayerManager()->players[1].resources[2] = 999;
  GetFightManager()->sourceRegion = 2;

  pressL();
  ASSERT_EQ(session->loadSavedGameRequested, 1);
  SeedGameRandom(9);
  session->Update();  // the requests, then the loaded game's first frame
  const std::string byKey = gameState();

  // The load screen's way, from another game of the same map.
  restart();
  GetMapManager()->regions[2].owner = 0;
  ASSERT_TRUE(session->RequestSavedGame(ChosenSaveSlot).accepted);
  SeedGameRandom(9);
  session->Update();
  EXPECT_EQ(byKey, gameState());
  EXPECT_NE(byKey.find("turn: phase 0"), std::string::npos) << "a loaded game goes on with the round's placement";
}

TEST_F(KeyL, EveryLoadStartsTheFightManagerTheWindowAndTheDeliveriesIdle) {
  ChosenSaveSlot = save();
  FightManager& fight = *GetFightManager();
  EventManager& events = *GetEventManager();
  // What a fight, a strike, a window, a box and a delivery leave while under way.
  fight.resultPending = 1;
  fight.conquered = 1;
  fight.sourceRegion = 0;
  fight.targetRegion = 4;
  fight.killQueue.emplace_back(1, 0);
  fight.attackerLosses = {1, 1, 1.0f};
  fight.transfer = {1, 2, 2.0f};
  fight.details.detailWindowOpen = 1;
  fight.boxShown = fight.bombQuestion = fight.bombTargetMode = 1;
  events.resourcesDelivering = true;
  events.unitsToRegion.position = 0;
  session->LoadSavedGame();
  EXPECT_FALSE(fight.IsBusy());
  EXPECT_FALSE(fight.BoxOpen());
  EXPECT_FALSE(fight.DetailsOpen());
  EXPECT_EQ(fight.transfer.remaining, -1);
  EXPECT_EQ(fight.sourceRegion, -1);
  EXPECT_FALSE(events.IsDelivering());
  // The loaded regions are the save's: region 4 (no owner) is not taken over by the old fight.
  for (int frame = 0; frame < 200; ++frame) session->Update();
  EXPECT_EQ(GetMapManager()->regions[4].owner, -1);
}

}  // namespace

// --- The fight box over the map ----------------------------------------------------------------------

namespace {

/** The left button as a hand holds it: it goes down while the frame polls the input. */
struct Button {
  bool down = false, latch = false, pressOnPoll = false;
};
Button button;

class FightBoxPress : public savetest::SavedGameTest {
 public:
  void SetUp() override {
    savetest::SavedGameTest::SetUp();
    using Size = std::pair<std::string, std::pair<float, float>>;
    pictures.sizes = {Size{"msgbox.png", {280.0f, 250.0f}}, Size{"buttonOK.png", {80.0f, 32.0f}}};
    boxPicture = LoadPicture("msgbox.png");
    okPicture = LoadPicture("buttonOK.png");
    FightLinks links = GetFightLinks();
    links.boxPictures = [](KGraphic** box, KGraphic** check, KGraphic** ok) {
      *box = boxPicture;
      *check = nullptr;
      *ok = okPicture;
    };
    SetFightLinks(&links);
    previous = GetGameHost();
    GameHost h = previous;
    h.mousePosition = [](int* x, int* y) {
      *x = 440;  // on the box's OK button: (372 + 30, 134 + 200), 80 x 32
      *y = 350;
    };
    h.pollInput = [] {
      if (!button.down) button.latch = false;
      if (button.pressOnPoll) button.down = true;
      button.pressOnPoll = false;
    };
    h.newLeftPress = [] { return button.down && !button.latch; };
    h.takeLeftClick = [] {
      if (!button.down || button.latch) return false;
      button.latch = true;
      return true;
    };
    SetGameHost(&h);
    button = Button();
  }
  void TearDown() override {
    SetGameHost(&previous);
    SetFightLinks(nullptr);
    DeletePicture(boxPicture);
    DeletePicture(okPicture);
    savetest::SavedGameTest::TearDown();
  }
  static KGraphic* boxPicture;
  static KGraphic* okPicture;
  GameHost previous{};
};
KGraphic* FightBoxPress::boxPicture = nullptr;
KGraphic* FightBoxPress::okPicture = nullptr;

TEST_F(FightBoxPress, APressOnItsOkIsTheBoxsAlsoWhenItComesAfterTheBoxReadThePresses) {
  // Stocks to spend: the human's turn stays, and its map takes presses.
  for (PlayerRecord& record : GetPlayerManager()->players) record.resources[0] = record.resources[1] = record.resources[2] = 5000;
  GetTurnManager()->currentPlayer = 0;
  FightManager& fight = *GetFightManager();
  fight.ShowBox("ONLY_AVAILABLE");
  const int32_t selected = GetMapManager()->selectedRegion;
  // The press comes in the frame after the box's input was read, before the map's.
  button.pressOnPoll = true;
  session->Update();
  EXPECT_EQ(fight.boxShown, 1);
  EXPECT_EQ(GetMapManager()->selectedRegion, selected) << "the map under the box took no press";
  session->Update();  // held: the box's OK takes it
  EXPECT_EQ(fight.boxShown, 0);
  EXPECT_TRUE(button.latch);
  // Without the box, the same press on the map selects there.
  button = Button();
  button.pressOnPoll = true;
  session->Update();
  EXPECT_TRUE(button.latch) << "the map took the press";
}

}  // namespace
