// The map's play: the start of the game, hover and press-select, the single and double clicks,
// the click feedback and the choice of the active region.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FightManager.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "GameTestSupport.h"
#include "TextFields.h"
#include "MapPlayFixture.h"

namespace {

using mapplay::input;
using mapplay::PlayWorld;
using rulestest::file;
using rulestest::ids;
using rulestest::Posted;

// Shorthands for the expected messages. The kind is compared as well as the code, so a refusal
// does not match an info with the same number.
constexpr Posted refusal(int32_t code, int32_t player = 0) { return {code, kRefusalMessage, player}; }
constexpr Posted info(int32_t code, int32_t player = 0) { return {code, kInfoMessage, player}; }

// Player 0 is the human and player 1 the computer. Tests that need a computer's turn therefore
// switch to player 1.
std::string humanAndComputer() {
  return file({"NBPLAYERS:2", "PLAYERSNAMES:Red,Blue,", "PLAYERSTYPES:HUMAN,COMPUTER,"});
}

// --- The start of the game -------------------------------------------------------------------

TEST(MapStart, StartingTypesBecomeStacksAndTheGameStarts) {
  PlayWorld world(4);
  // Three starting ids in region 0 but two types, so two stacks are expected there: two units of
  // type 2 and one of type 5.
  world.write("regions.txt", file({"resource0:Wood", "Region:0", "Player:0", "Wood:4", "units:2,2,5,", "---", "Region:1",
                                   "Player:1", "units:1,", "---"}));
  world.write("playerinfo.txt", humanAndComputer());
  world.load();
  // Stocks other than zero, so that the reset at the start of a new game can be seen below.
  world.stocks(0, 9, 9, 9, 9);
  MapManager& map = world.map();
  EXPECT_FALSE(map.IsGameStarted());
  EXPECT_FALSE(map.Update());  // the first call starts the game
  EXPECT_TRUE(map.IsGameStarted());
  UnitManager& units = world.units();
  ASSERT_EQ(units.stackCount, 3);
  // A region's list holds indices into the manager's stacks, not unit types: 0 and 1 are the first
  // two stacks built, and region 1 gets index 2.
  ASSERT_EQ(ids(map.regions[0].units, kMaxStacksPerRegion), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(units.stacks[0].type, 2);
  EXPECT_EQ(units.stacks[0].amount, 2);
  EXPECT_EQ(units.stacks[1].type, 5);
  EXPECT_EQ(units.stacks[1].amount, 1);
  EXPECT_EQ(ids(map.regions[1].units, kMaxStacksPerRegion), (std::vector<int32_t>{2}));
  // Built without units to move; then the active region's stacks are wholly movable.
  EXPECT_EQ(units.stacks[0].movable, 2);
  EXPECT_EQ(units.stacks[1].movable, 1);
  // Region 1 is not the active region, so its stack keeps the 0 it was built with.
  EXPECT_EQ(units.stacks[2].movable, 0);
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{0, 0, 0, 0}));
  // The income comes from "Wood:4" of region 0, the player's single region.
  EXPECT_EQ(world.player(0).incomes[0], 4);

  const TurnStandInState& standIns = TurnStandIns();
  EXPECT_EQ(standIns.events.randomized, 1);
  EXPECT_EQ(standIns.events.reinforcementsBuilt, 1);
  EXPECT_TRUE(standIns.ui.gameStarted);
  EXPECT_EQ(standIns.ui.panelSlideStep, -1);
  EXPECT_EQ(standIns.ui.sidePanelMode, 1);
  EXPECT_EQ(standIns.ui.warehouseTab, 0);
  EXPECT_EQ(world.turns().computerStep, -1);  // a human begins
  EXPECT_EQ(map.selectedRegion, 0);           // player 0's active region
  EXPECT_EQ(standIns.fight.sourceRegion, 0);

  EXPECT_TRUE(map.Update());  // later calls follow the mouse
  // A second start would build the starting units again and raise the count above 3.
  EXPECT_EQ(units.stackCount, 3);
}

TEST(MapStart, LoadedGameKeepsItsUnitsAndStocksAndAComputerStartsPlaying) {
  PlayWorld world(4);
  world.write("regions.txt", file({"Region:0", "Player:1", "units:2,", "---"}));
  world.write("playerinfo.txt", humanAndComputer());
  world.load();
  // The saved stack stands in region 2 while the file gives region 0 a starting unit. That tells
  // the two sources apart: region 0 must stay empty.
  world.stack(2, 1, 3);
  world.stocks(1, 5, 5, 5, 5);
  // This flag makes the start keep what was loaded: no starting units are built and the stocks are
  // not zeroed.
  world.map().loadedFromSave = 1;
  world.turn(1, kPlacementPhase);
  world.map().Update();
  EXPECT_EQ(world.units().stackCount, 1);
  EXPECT_EQ(ids(world.map().regions[0].units, kMaxStacksPerRegion), std::vector<int32_t>{});
  EXPECT_EQ(world.stocksOf(1), (std::vector<int32_t>{5, 5, 5, 5}));
  // Player 1 is the computer, so the start also puts its play at step 1 with a fresh timer; with a
  // human to begin the step is -1.
  EXPECT_EQ(world.turns().computerStep, 1);
  EXPECT_EQ(world.turns().computerTimer, 0.0f);
}

TEST(MapStart, MoreStartingTypesThanARegionHoldsAreSkippedWithALogLine) {
  PlayWorld world(4);
  // Thirteen ids of twelve types for a region with ten stack slots. Types 10 and 11 find no slot,
  // but the second 0 needs none, because it joins a stack that exists.
  world.write("regions.txt", file({"Region:0", "Player:0", "units:0,1,2,3,4,5,6,7,8,9,10,11,0,", "---"}));
  world.load();
  gametest::LogCapture log;
  world.map().StartGame();
  EXPECT_EQ(ids(world.map().regions[0].units, kMaxStacksPerRegion).size(), 10u);
  // The slot after the tenth stack belongs to the terminator and must survive the overflow.
  EXPECT_EQ(world.map().regions[0].units[kMaxStacksPerRegion], -1);
  EXPECT_EQ(world.units().stackCount, 10);
  EXPECT_EQ(world.units().stacks[0].amount, 2);  // the last 0 joins the first stack
  EXPECT_TRUE(log.contains("starting unit type 10 skipped"));
  EXPECT_TRUE(log.contains("starting unit type 11 skipped"));
}

// --- The mouse -------------------------------------------------------------------------------

TEST(MapMouse, PressSelectsTheRegionUnderTheMouseOnceAndHoverFollowsEveryFrame) {
  PlayWorld world(4);
  world.load();
  MapManager& map = world.map();
  world.stack(1, 0, 3);
  PlayWorld::mouseOn(1);
  map.UpdateMouse();
  EXPECT_EQ(map.selectedRegion, -1);  // no press yet
  EXPECT_EQ(map.regions[1].hovered, 1);
  // This holds the hover state of the frame before, so it follows one call later: 0 here and 1
  // after the next call.
  EXPECT_EQ(map.regions[1].hoveredBefore, 0);
  input().buttonDown = true;
  map.UpdateMouse();
  EXPECT_EQ(map.selectedRegion, 1);
  EXPECT_EQ(map.regions[1].selected, 1);
  EXPECT_EQ(map.regions[1].hoveredBefore, 1);
  // Selecting a region also frees its units to move, here the whole stack of three.
  EXPECT_EQ(world.units().stacks[map.regions[1].units[0]].movable, 3);
  EXPECT_TRUE(input().latch);

  // Held: the latch keeps the press from selecting again.
  PlayWorld::mouseOn(2);
  map.UpdateMouse();
  EXPECT_EQ(map.selectedRegion, 1);
  EXPECT_EQ(map.regions[2].hovered, 1);
  EXPECT_EQ(map.regions[1].hovered, 0);

  // A press on no region clears every selection and keeps the selected region.
  input().latch = false;
  input().mx = 500;
  input().my = 500;
  map.UpdateMouse();
  EXPECT_EQ(map.regions[1].selected, 0);
  // The selected flags and the selected index are separate: the flags are cleared, but the index
  // still names region 1.
  EXPECT_EQ(map.selectedRegion, 1);
}

TEST(MapMouse, NoSelectionOverPanelsWindowsComputerTurnsOrOutsideTheMapView) {
  struct Case {
    const char* name;
    void (*set)(PlayWorld&);
  };
  // The mouse stays on region 1 in all cases. The last three move the panel edges over it, through
  // the player count or the window size.
  const std::vector<Case> cases = {
      {"overlay open", [](PlayWorld&) { TurnStandIns().ui.briefingShown = true; }},
      {"message window", [](PlayWorld& w) { w.turns().messageShown = 1; }},
      {"game over", [](PlayWorld& w) { w.turns().gameOver = 1; }},
      {"computer's turn", [](PlayWorld& w) { w.turn(1, kPlacementPhase); }},
      {"under the players panel", [](PlayWorld& w) {
         TurnStandIns().ui.playersPanelState = 2;
         w.players().playerCount = 3;  // the panel ends at y 111
       }},
      {"above the status bar", [](PlayWorld&) { input().height = 147; }},  // 147 - 37 = 110
      {"under the side panel", [](PlayWorld&) { input().width = 202 + 40; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, since the flags set by one case would block the next for the
    // wrong reason.
    PlayWorld world(4);
    world.write("playerinfo.txt", humanAndComputer());
    world.load();
    c.set(world);
    PlayWorld::mouseOn(1);
    input().buttonDown = true;
    world.map().UpdateMouse();
    EXPECT_EQ(world.map().selectedRegion, -1);
    // A press that selects nothing must stay unlatched, so that the panel or window over the map
    // can still take it.
    EXPECT_FALSE(input().latch);
    EXPECT_EQ(world.map().regions[1].hovered, 1);  // hover follows the mouse all the same
  }
}

// --- The single click ------------------------------------------------------------------------

// Region 0 and 1 are player 0's, 2 is player 1's. The click is on `selected`.
struct ClickCase {
  const char* name;
  int selected;
  int units;  // in one stack
  bool mayAct;
  MoveMode mode;
  // -1 means that no source is chosen yet, which is when the click asks whether the region can
  // give an order.
  int source;  // the fight's source region before the click
  int phase;
  void (*extra)();
  int sourceAfter;
  // In the order they are posted: a click on another player's region gives two refusals, and
  // swapping them fails the test.
  std::vector<Posted> messages;
  std::vector<bool> sounds;
  // -1 goes together with side panel mode 2; a click that is ignored leaves the step at 0.
  int slideStep;  // 0: untouched
};

TEST(MapClick, SingleClickTable) {
  // An empty action for the rows without an extra condition, so the loop can call it without
  // testing for null.
  auto none = [] {};
  // Without a source in the move phase, an own region needs two units and leave to act, or an
  // entrenchment made this turn, which passes with one unit. With a source set, another own region
  // takes over without the unit test; if it has acted it does so silently. In placement a source
  // that is set stays. Busy fights, bomb targeting and open windows stop the click before any
  // message or sound.
  const std::vector<ClickCase> cases = {
      {"first own region that may give an order", 0, 2, true, MoveMode::Normal, -1, kMovePhase, none, 0, {info(19)}, {true}, -1},
      {"one unit only", 0, 1, true, MoveMode::Normal, -1, kMovePhase, none, -1, {refusal(36)}, {false}, -1},
      {"has acted", 0, 3, false, MoveMode::Normal, -1, kMovePhase, none, -1, {refusal(36)}, {false}, -1},
      {"entrenched this turn", 0, 1, false, MoveMode::EntrenchedThisTurn, -1, kMovePhase, none, 0, {info(19)}, {true}, -1},
      {"another player's", 2, 3, true, MoveMode::Normal, -1, kMovePhase, none, -1, {refusal(36), refusal(5)},
       {false, false}, -1},
      {"placement: own", 0, 2, true, MoveMode::Normal, -1, kPlacementPhase, none, 0, {info(20)}, {true}, -1},
      {"placement: another's", 2, 2, true, MoveMode::Normal, -1, kPlacementPhase, none, -1, {refusal(36), refusal(4)},
       {false, false}, -1},
      {"source set: own region, no test of units", 0, 1, true, MoveMode::Normal, 1, kMovePhase, none, 0, {info(19)},
       {true}, -1},
      {"source set: own region that has acted", 0, 1, false, MoveMode::Normal, 1, kMovePhase, none, 0, {}, {}, -1},
      {"source set: another's", 2, 3, true, MoveMode::Normal, 1, kMovePhase, none, 1, {refusal(36), refusal(5)},
       {false, false}, -1},
      {"source set: placement", 0, 2, true, MoveMode::Normal, 1, kPlacementPhase, none, 1, {}, {}, 0},
      {"source set: busy", 0, 2, true, MoveMode::Normal, 1, kMovePhase, [] { TurnStandIns().fight.busy = true; }, 1,
       {}, {}, 0},
      {"source set: bomb target", 0, 2, true, MoveMode::Normal, 1, kMovePhase,
       [] { TurnStandIns().fight.bombTargetMode = true; }, 1, {}, {}, 0},
      {"source set: fight window open", 0, 2, true, MoveMode::Normal, 1, kMovePhase,
       [] { TurnStandIns().fight.detailsOpen = true; }, 1, {}, {}, 0},
      {"overlay open", 0, 2, true, MoveMode::Normal, -1, kMovePhase, [] { TurnStandIns().ui.menuOpen = true; },
       -1, {}, {}, 0},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlayWorld world(4);
    world.load();
    MapManager& map = world.map();
    world.stack(c.selected, 0, c.units);
    map.regions[c.selected].mayAct = c.mayAct ? 1 : 0;
    map.regions[c.selected].moveMode = c.mode;
    map.selectedRegion = c.selected;
    world.turn(0, c.phase);
    world.fight().sourceRegion = c.source;
    // Any value but -1 will do: it shows whether a change of source drops the via region, which
    // belonged to the route of the old source.
    world.fight().viaRegion = 3;
    c.extra();
    map.HandleClick();
    EXPECT_EQ(world.fight().sourceRegion, c.sourceAfter);
    if (c.sourceAfter != c.source) {
      EXPECT_EQ(world.fight().viaRegion, -1);
    }
    EXPECT_EQ(world.record.messages, c.messages);
    EXPECT_EQ(world.record.sounds, c.sounds);
    EXPECT_EQ(TurnStandIns().ui.panelSlideStep, c.slideStep);
    if (c.slideStep == -1) {
      EXPECT_EQ(TurnStandIns().ui.sidePanelMode, 2);
    }
  }
}

TEST(MapClick, NoSelectedRegionDoesNothing) {
  PlayWorld world(4);
  world.load();
  world.turn(0, kMovePhase);
  world.map().HandleClick();
  // The report is called directly as well, because it has to bear the index -1 on its own.
  world.map().ReportRegionClick(-1);
  EXPECT_TRUE(world.record.messages.empty());
  EXPECT_EQ(TurnStandIns().ui.panelSlideStep, 0);
}

// --- The double click ------------------------------------------------------------------------

class MapDoubleClick : public ::testing::Test {
 protected:
  // Sets the move phase after the load, so a case that needs another phase must change it after
  // this call. Each region gets three units, enough to give an order, so the connections and the
  // modes decide the outcome. Without a players text no players file is written.
  void load(const std::vector<std::string>& connections, const std::string& players = "") {
    world.write("connections.txt", file(connections));
    if (!players.empty()) world.write("playerinfo.txt", players);
    world.load();
    world.turn(0, kMovePhase);
    for (int k = 0; k < 6; ++k) world.stack(k, 0, 3);
  }
  /** A double click on `target` with `source` giving the order. */
  void doubleClick(int source, int target) {
    world.fight().sourceRegion = source;
    world.map().selectedRegion = target;
    world.map().HandleDoubleClick();
  }
  // A running total, not a count for the last click: tests compare it with the number of orders
  // expected so far, or reset it between cases.
  int orders() const { return TurnStandIns().fight.orders; }
  PlayWorld world{6};
};

TEST_F(MapDoubleClick, TheTargetsOwnListDecides) {
  load({"3:4,", "4:3,", "1:5,"});
  doubleClick(3, 4);
  EXPECT_EQ(orders(), 1);
  EXPECT_EQ(world.fight().orderSource, 3);
  EXPECT_EQ(world.fight().orderTarget, 4);
  doubleClick(1, 5);  // 1 lists 5, 5 does not list 1
  EXPECT_EQ(orders(), 1);
  EXPECT_EQ(world.fight().targetRegion, 5);  // named also when refused
  // A double click on the source is ignored before a target is named, so the 5 of the refused
  // attempt is still there.
  doubleClick(3, 3);  // the source itself
  EXPECT_EQ(orders(), 1);
  EXPECT_EQ(world.fight().targetRegion, 5);
}

TEST_F(MapDoubleClick, ForcedMarchThroughAViaRegionNeverToANeighbour) {
  // Routes are read backward from the target: 3 lists 2 and 2 lists 1, so 1 can march to 3 through
  // 2. Region 5 has the same way through 2, but 1 also lists 5 directly.
  load({"3:2,", "2:1,", "5:2,", "1:5,"});
  world.map().regions[1].moveMode = MoveMode::ForcedMarch;
  doubleClick(1, 2);
  EXPECT_EQ(world.fight().viaRegion, 2);  // the first double click names the via region
  EXPECT_EQ(orders(), 0);
  doubleClick(1, 5);  // 5 lists 2 and 2 lists 1, but 1 lists 5
  EXPECT_EQ(orders(), 0);
  EXPECT_EQ(world.fight().viaRegion, 2);  // kept for another try
  // This completes the march begun two double clicks earlier: the refused try on 5 did not cost
  // the via region, so no new one has to be named.
  doubleClick(1, 3);
  EXPECT_EQ(orders(), 1);
  EXPECT_EQ(world.fight().orderVia, 2);
  EXPECT_EQ(world.fight().orderTarget, 3);
}

TEST_F(MapDoubleClick, TeamMatesAreNoTarget) {
  struct Case {
    const char* name;
    bool teams;
    const char* teamLine;
    int targetOwner;
    bool ordered;
  };
  // A target is refused just when team play is on, the file puts both players in one team and the
  // region has an owner. Each other row removes one of these conditions and must give an order.
  const std::vector<Case> cases = {
      {"same team", true, "TEAMCONTENT:0,1,", 1, false},
      {"no teams", true, "NBTEAMS:0", 1, true},
      {"unowned target", true, "TEAMCONTENT:0,1,", -1, true},
      {"team play off", false, "TEAMCONTENT:0,1,", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one world, so the order count of the previous case has to be cleared first.
    ResetTurnStandIns();
    load({"1:0,", "0:1,"}, file({"NBPLAYERS:2", "PLAYERSTYPES:HUMAN,HUMAN,", c.teamLine}));
    world.record.teams = c.teams;
    // Set after the load, which would replace it with the owner from the map.
    world.map().regions[1].owner = c.targetOwner;
    doubleClick(0, 1);
    EXPECT_EQ(orders(), c.ordered ? 1 : 0);
  }
}

TEST_F(MapDoubleClick, AcceptedOrderEndsEntrenchmentsShiftOpensTheFightWindow) {
  load({"2:0,", "1:0,"});
  MapManager& map = world.map();
  // Region 4 takes no part in the orders. Its mode shows whether an accepted order turns
  // entrenchments of this turn into lasting ones.
  map.regions[4].moveMode = MoveMode::EntrenchedThisTurn;
  map.regions[5].moveMode = MoveMode::Entrenched;

  world.turns().newestRefusalShown = 1;
  doubleClick(0, 2);  // an attack: the order reports false
  EXPECT_EQ(orders(), 1);
  EXPECT_EQ(map.regions[4].moveMode, MoveMode::EntrenchedThisTurn);
  EXPECT_TRUE(world.record.sounds.empty());
  // With the order reporting false, the three follow-ups stay out: no change of entrenchments, no
  // sound, and the messages remain on screen.
  EXPECT_EQ(world.turns().newestRefusalShown, 1);

  input().shift = true;  // the step-by-step window instead of the order
  doubleClick(0, 2);
  EXPECT_EQ(orders(), 1);
  EXPECT_TRUE(world.fight().detailsOpen);
  EXPECT_EQ(map.regions[4].moveMode, MoveMode::Entrenched);
  EXPECT_EQ(world.record.sounds, std::vector<bool>{true});
  EXPECT_EQ(world.turns().newestRefusalShown, 0);  // the shown messages are hidden

  // A move between two own regions is taken too.
  world.fight().detailsOpen = false;
  input().shift = false;
  map.regions[4].moveMode = MoveMode::EntrenchedThisTurn;
  world.turns().newestInfoShown = 1;
  // Regions 0 and 1 have the same owner, so this is a move and the order reports true. The
  // follow-ups that the attack did not bring happen now.
  doubleClick(0, 1);
  EXPECT_EQ(orders(), 2);
  EXPECT_EQ(map.regions[4].moveMode, MoveMode::Entrenched);
  EXPECT_EQ(world.turns().newestInfoShown, 0);
}

TEST_F(MapDoubleClick, BombTargetNeedsUnitsToSpareOnTheBombRegion) {
  load({"2:0,"});
  world.fight().bombTargetMode = true;
  world.fight().bombRegion = 3;
  // The unit has the type of the stack already there, so it joins it: the region has one stack of
  // four, not two stacks.
  ASSERT_TRUE(world.units().AddUnitToRegion(3, 0, 0));  // region 3: one stack of 4
  doubleClick(0, 2);
  EXPECT_EQ(world.fight().bombTarget, 2);
  // In bomb mode the double click names the bomb's target and gives no order, although region 2
  // lists the source.
  EXPECT_EQ(orders(), 0);

  // Ending the list at its first slot empties the region, and the next stack is then the single
  // one in it.
  world.map().regions[3].units[0] = -1;
  world.stack(3, 1, 1);  // one stack of one unit
  // Cleared so that the earlier target cannot be mistaken for a new one when the refusal comes.
  world.fight().bombTarget = -1;
  doubleClick(0, 2);
  EXPECT_EQ(world.fight().bombTarget, -1);
  EXPECT_STREQ(world.fight().boxKey, "NOT_ENOUGH_UNITS");
  // The refusal also ends the bomb mode, so the next double click counts as an ordinary one.
  EXPECT_FALSE(world.fight().bombTargetMode);
}

TEST_F(MapDoubleClick, NothingOutsideAHumanMovePhaseWithAFreeFightManager) {
  const std::vector<std::pair<const char*, void (*)(PlayWorld&)>> cases = {
      {"placement", [](PlayWorld& w) { w.turn(0, kPlacementPhase); }},
      {"computer", [](PlayWorld& w) { w.turn(1, kMovePhase); }},
      {"busy", [](PlayWorld&) { TurnStandIns().fight.busy = true; }},
      {"window open", [](PlayWorld&) { TurnStandIns().fight.detailsOpen = true; }},
      {"overlay", [](PlayWorld&) { TurnStandIns().ui.objectivesShown = true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    // Some cases set flags outside the world object. Without this reset, "busy" would still block
    // the cases after it and hide what they test.
    ResetTurnStandIns();
    load({"2:0,"}, humanAndComputer());
    // Applied after load(), which sets the human's move phase and would undo the first two cases.
    c.second(world);
    doubleClick(0, 2);
    EXPECT_EQ(orders(), 0);
    // Stricter than a refusal for a missing connection, which still names the target: here the
    // double click stops before it looks at the target at all.
    EXPECT_EQ(world.fight().targetRegion, -1);
  }
  ResetTurnStandIns();
  load({"2:0,"});
  doubleClick(-1, 2);  // no source region
  doubleClick(9, 2);   // one the map does not have
  EXPECT_EQ(world.fight().targetRegion, -1);
}

// --- The active region -----------------------------------------------------------------------

/** A seed whose first draw is `draw`. */
uint32_t seedFor(int draw) {
  for (uint32_t seed = 0;; ++seed) {
    SeedGameRandom(seed);
    if (GameRandom() == draw) return seed;
  }
}

TEST(MapActiveRegion, CandidateByTheDrawModuloTheirCount) {
  // The candidates in index order are 4, 9 and 17. 32767 % 3 is 1, which picks 9, and 32766 % 3 is
  // 0, which picks 4.
  for (const auto& drawAndRegion : std::vector<std::pair<int, int>>{{32767, 9}, {32766, 4}}) {
    SCOPED_TRACE("draw " + std::to_string(drawAndRegion.first));
    PlayWorld world(18);
    world.write("regions.txt", file({"Region:0", "Player:-1", "---", "Region:1", "Player:-1", "---", "Region:2",
                                     "Player:-1", "---", "Region:4", "Player:0", "---", "Region:9", "Player:0", "---",
                                     "Region:17", "Player:0", "---", "Region:12", "Player:0", "---"}));
    // 12 is full already; 4, 9 and 17 still need units and reach region 0.
    world.write("connections.txt", file({"4:0,", "9:0,", "17:0,", "12:0,"}));
    world.load();
    world.stack(12, 0, 2);
    // One unit is not yet enough to fill region 9, so it stays a candidate and has a stack whose
    // movable count can be checked below.
    world.stack(9, 1, 1);
    world.turn(0, kPlacementPhase);
    SeedGameRandom(seedFor(drawAndRegion.first));
    world.map().PickActiveRegion();
    const int chosen = drawAndRegion.second;
    EXPECT_EQ(world.map().selectedRegion, chosen);
    // Exactly one flag may be set, since the drawing and the later picks read the flags and not
    // just the index.
    for (int k = 0; k < 18; ++k) EXPECT_EQ(world.map().regions[k].selected, k == chosen ? 1 : 0) << k;
    EXPECT_EQ(world.fight().sourceRegion, chosen);
    EXPECT_EQ(world.fight().viaRegion, -1);
    EXPECT_EQ(world.record.messages, std::vector<Posted>{info(20)});
    if (chosen == 9) {
      // Picking a region frees its units, as a selection by mouse does.
      EXPECT_EQ(world.units().stacks[world.map().regions[9].units[0]].movable, 1);
    }
  }
}

TEST(MapActiveRegion, FallbackSortsByUnitTotalAndTakesOneUnusedDraw) {
  struct Case {
    int phase;
    int chosen;
  };
  // The totals are 5, 3 and 5. The move phase takes the largest and, of the two equal ones, region
  // 2; placement takes the smallest, region 1.
  for (const Case& c : {Case{kMovePhase, 2}, Case{kPlacementPhase, 1}}) {
    SCOPED_TRACE(c.phase == kMovePhase ? "move" : "placement");
    PlayWorld world(4);
    world.write("regions.txt", file({"Region:0", "Player:0", "---", "Region:1", "Player:0", "---", "Region:2",
                                     "Player:0", "---", "Region:3", "Player:1", "---"}));
    world.write("playerinfo.txt", humanAndComputer());
    world.write("connections.txt", file({"0:3,", "1:3,", "2:3,"}));
    world.load();
    world.stack(0, 0, 5);  // A
    world.stack(1, 0, 3);  // B
    world.stack(2, 0, 5);  // C
    // The owners are exchanged after the load, so that the three regions belong to the computer
    // player whose turn is set below.
    for (int k = 0; k < 3; ++k) world.map().regions[k].owner = 1;
    world.map().regions[3].owner = 0;
    for (int k = 0; k < 3; ++k) world.map().regions[k].mayAct = 0;  // no candidate in the move phase
    world.turn(1, c.phase);  // the computer player
    SeedGameRandom(77);
    // The first two draws are noted and the generator is set back. If the pick takes one draw, the
    // next one after it must be the second.
    const int first = GameRandom();
    const int second = GameRandom();
    SeedGameRandom(77);
    world.map().PickActiveRegion();
    EXPECT_EQ(world.map().selectedRegion, c.chosen);
    EXPECT_EQ(GameRandom(), second) << first;  // one draw taken
  }
}

TEST(MapActiveRegion, ComputerWithFullRegionsTakesTheLowestIndexAndAPlayerWithoutRegionsNone) {
  PlayWorld world(4);
  world.write("playerinfo.txt", humanAndComputer());
  world.write("regions.txt", file({"Region:0", "Player:1", "---", "Region:1", "Player:1", "---", "Region:2", "Player:1",
                                   "---", "Region:3", "Player:0", "---"}));
  world.write("connections.txt", file({"0:3,", "1:3,", "2:3,"}));
  world.load();
  // Three units fill each region, so placement has no candidate left and the pick falls back to
  // the totals. They are equal here, and the lowest index wins.
  for (int k = 0; k < 3; ++k) world.stack(k, 0, 3);
  world.turn(1, kPlacementPhase);
  world.map().PickActiveRegion();
  EXPECT_EQ(world.map().selectedRegion, 0);

  world.map().regions[3].owner = -1;  // player 0 has nothing left
  world.turn(0, kPlacementPhase);
  SeedGameRandom(5);
  const int next = GameRandom();
  SeedGameRandom(5);
  // Drops the messages from the computer's pick, so that the empty list below speaks for player 0
  // alone.
  world.record.clear();
  world.map().PickActiveRegion();
  // The 0 is left over from the computer's pick: a player without regions changes nothing.
  EXPECT_EQ(world.map().selectedRegion, 0);
  EXPECT_EQ(GameRandom(), next);  // no draw
  EXPECT_TRUE(world.record.messages.empty());
}

TEST(MapActiveRegion, HumanKeepsASelectedRegionAndMissingConnectionsOpenTheWindow) {
  PlayWorld world(4);
  world.write("connections.txt", file({"0:2,", "1:2,"}));
  world.load();
  MapManager& map = world.map();
  // Both the flag and the index are set, as a mouse selection does; the flag is what makes the
  // pick leave the choice alone.
  map.regions[1].selected = 1;
  map.selectedRegion = 1;
  world.turn(0, kPlacementPhase);
  map.PickActiveRegion();
  EXPECT_EQ(world.fight().sourceRegion, -1);  // kept: the player's click sets the source
  EXPECT_EQ(map.selectedRegion, 1);

  // Move phase: region 0 may act and lists a region the map does not have.
  world.stack(0, 0, 3);
  world.stack(1, 0, 3);
  // Added directly to the list, because the reading of connections.txt would refuse a 4 on a map
  // with regions 0 to 3.
  map.regions[0].neighbours.push_back(4);
  world.turn(0, kMovePhase);
  map.PickActiveRegion();
  EXPECT_TRUE(world.turns().IsMessageShown());
  // The missing connection is reported before the kept selection ends the pick, so the window
  // opens although no source is chosen.
  EXPECT_EQ(world.fight().sourceRegion, -1);  // region 1 is still selected

  // Not selected any more: a candidate is drawn, the missing entry is passed over.
  map.regions[1].selected = 0;
  map.regions[1].neighbours = {4};  // leads nowhere: no candidate
  // Region 0 still has the valid neighbour 2 beside the missing one, so it is the one candidate
  // and any draw leads to it; no seed is needed.
  map.PickActiveRegion();
  EXPECT_EQ(world.fight().sourceRegion, 0);
}

TEST(MapActiveRegion, NothingWhileBusyOrDeliveringAndTeamMatesAreNoWayOut) {
  PlayWorld world(4);
  world.write("playerinfo.txt", file({"NBPLAYERS:2", "PLAYERSTYPES:HUMAN,HUMAN,", "TEAMCONTENT:0,1,"}));
  world.write("connections.txt", file({"0:2,", "1:3,"}));
  world.load();
  world.turn(0, kPlacementPhase);
  // Each flag is tested alone, with the other cleared, so that one cannot cover for the other.
  TurnStandIns().fight.busy = true;
  world.map().PickActiveRegion();
  TurnStandIns().fight.busy = false;
  TurnStandIns().events.delivering = true;
  world.map().PickActiveRegion();
  EXPECT_EQ(world.map().selectedRegion, -1);
  TurnStandIns().events.delivering = false;

  world.record.teams = true;  // region 0 reaches only the team-mate's region 2; 1 reaches unowned 3
  // A first draw of 0 takes the first candidate. If region 0 wrongly counted as one, it would be
  // picked, so the answer 1 shows that it was left out.
  SeedGameRandom(seedFor(0));
  world.map().PickActiveRegion();
  EXPECT_EQ(world.map().selectedRegion, 1);
}

}  // namespace

namespace {

TEST(MapWithoutRegions, StartsDrawsAndPicksNothingWithoutADraw) {
  PlayWorld world(0);
  world.write("regions.txt", "");
  world.load();
  MapManager& map = world.map();
  ASSERT_EQ(map.RegionCount(), 0);
  SeedGameRandom(3);
  const int next = GameRandom();
  SeedGameRandom(3);
  input().buttonDown = true;
  // A pressed button over an empty map: the search for a region under the mouse has to end without
  // finding one, in each frame.
  input().mx = input().my = 300;
  // The first frame starts the game and the others follow the mouse, so both paths run without
  // regions.
  for (int frame = 0; frame < 3; ++frame) {
    map.Draw();
    map.Update();
  }
  map.HandleClick();
  map.HandleDoubleClick();
  // The generator still gives the first number after the seed. A draw taken modulo a candidate
  // count of 0 would have shown here or divided by zero.
  EXPECT_EQ(GameRandom(), next);
  EXPECT_EQ(map.selectedRegion, -1);
  EXPECT_EQ(world.fight().sourceRegion, -1);
  EXPECT_TRUE(world.record.messages.empty());
}

}  // namespace

// --- The turn manager's windows --------------------------------------------------------------

namespace {

// Holds 1 for each return to the campaign and 0 for each other way out. It is a static inside a
// function so that the host's hook, which has no captures, can reach it.
std::vector<int>& leftGame() {
  static std::vector<int> calls;
  return calls;
}

/** The map's world with the box pictures, a press that is new until latched, and the way out. */
class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    // The positions checked in the tests below are worked out from these two sizes.
    world.size("msgbox.png", 300, 250);
    world.size("buttonOK.png", 80, 30);
    world.load();
    box = LoadPicture("msgbox.png");
    ok = LoadPicture("buttonOK.png");
    // The picture hook below captures nothing, so it fetches the pictures from these static slots.
    pictures()[0] = box;
    pictures()[1] = ok;
    FightLinks links{};
    links.boxPictures = [](KGraphic** b, KGraphic** c, KGraphic** o) {
      *b = pictures()[0];
      *c = nullptr;
      *o = pictures()[1];
    };
    SetFightLinks(&links);
    // Starts from the host already in place and replaces three hooks, so the others keep working
    // as the world set them.
    host = GetGameHost();
    host.newLeftPress = [] { return input().buttonDown && !input().latch; };
    // Answers each key with a T in front of it, which tells a translated text from a raw key. The
    // strings live in a static map whose entries do not move, so the returned pointers stay valid
    // while more keys are added.
    host.messageText = [](const char* key) -> const char* {
      static std::map<std::string, std::string> texts;
      return texts.emplace(key, std::string("T") + key).first->second.c_str();
    };
    host.leaveGame = [](bool toCampaign) {
      leftGame().push_back(toCampaign ? 1 : 0);
      // Latching uses up the press, so the same held button cannot leave the game twice.
      input().latch = true;
    };
    SetGameHost(&host);
    leftGame().clear();
    // Drops what was drawn during the loading; the tests compare the complete list of draws.
    world.log().clear();
  }
  void TearDown() override {
    DeletePicture(box);
    DeletePicture(ok);
    SetFightLinks(nullptr);
    // A global that outlives the test: -1 means no campaign, and later tests expect it.
    CampaignMap = -1;
  }
  static KGraphic** pictures() {
    static KGraphic* both[2] = {};
    return both;
  }
  /** The picture draws, each as {name, x, y, blue tint}. */
  std::vector<std::string> pictureDraws() {
    std::vector<std::string> out;
    for (const testsupport::DrawCall& call : world.log().calls) {
      if (call.picture == "font") continue;
      out.push_back(call.picture + "@" + std::to_string(static_cast<int>(call.dx)) + "," +
                    std::to_string(static_cast<int>(call.dy)) + (call.b == 0 ? " lit" : ""));
    }
    return out;
  }
  // Clears the latch as well, so each call is a new press even if an earlier one was used up.
  void pressAt(int x, int y) {
    input().mx = x;
    input().my = y;
    input().buttonDown = true;
    input().latch = false;
  }

  PlayWorld world;
  GameHost host{};
  KGraphic* box = nullptr;
  KGraphic* ok = nullptr;
};

// 1024 x 768 with a 300 x 250 box: the box at (362, 134), its OK button at (392, 334), 80 x 30.

TEST_F(Windows, TheEndOfGameWindowShowsTwoLinesOrThreeAfterALossInItsColour) {
  TurnManager& turns = world.turns();
  turns.gameOver = 1;
  CopyText(turns.endLines[0], "TWINNER");
  CopyText(turns.endLines[1], "TGLOBALVICTORY");
  // Filled on purpose: after a win the third line must stay hidden even when it holds text.
  CopyText(turns.endLines[2], "ignored");
  turns.Draw();
  // The fractions are 215, 164 and 38 over 256. A float holds them exactly, so the labels can be
  // compared with plain equality.
  const float r = 0.83984375f, g = 0.640625f, b = 0.1484375f;
  EXPECT_EQ(mapplay::labels(world.log()),
            (std::vector<mapplay::Label>{{"TWINNER", 512, 192, r, g, b}, {"TGLOBALVICTORY", 512, 222, r, g, b}}));
  EXPECT_EQ(pictureDraws(), (std::vector<std::string>{"msgbox.png@362,134", "buttonOK.png@392,334"}));

  world.log().clear();
  // The first line decides whether the third is shown: it equals the translated LOSER text, which
  // the host here gives as "TLOSER".
  CopyText(turns.endLines[0], "TLOSER");
  CopyText(turns.endLines[2], "TLAST");
  turns.Draw();
  const std::vector<mapplay::Label> shown = mapplay::labels(world.log());
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2], (mapplay::Label{"TLAST", 512, 252, r, g, b}));

  turns.gameOver = 0;
  world.log().clear();
  turns.Draw();
  EXPECT_TRUE(world.log().calls.empty());
}

TEST_F(Windows, TheMessageWindowIsRedSkipsEmptyLinesAndLiesOverTheEndOfGameWindow) {
  TurnManager& turns = world.turns();
  turns.gameOver = 1;
  turns.messageShown = 1;
  CopyText(turns.endLines[0], "TWINNER");
  CopyText(turns.endLines[1], "TGLOBAL");
  // The middle line is left empty. It must not be drawn, but it keeps its place: the third line
  // stays at y 252 and does not move up to 222.
  CopyText(turns.messageLines[0], "first");
  CopyText(turns.messageLines[2], "third");
  // The middle of the OK button, which lies at the same place in both windows, so both draw it
  // lit.
  input().mx = 392 + 40;
  input().my = 334 + 15;
  turns.Draw();
  // The order is the point: the end-of-game window first with its button, then the message window,
  // which therefore covers it.
  EXPECT_EQ(pictureDraws(), (std::vector<std::string>{"msgbox.png@362,134", "buttonOK.png@392,334",
                                                      "buttonOK.png@392,334 lit", "msgbox.png@362,134",
                                                      "buttonOK.png@392,334", "buttonOK.png@392,334 lit"}));
  std::vector<mapplay::Label> shown = mapplay::labels(world.log());
  ASSERT_EQ(shown.size(), 4u);  // the end lines under it, then its two lines
  EXPECT_EQ(shown[2], (mapplay::Label{"first", 512, 192, 1, 0, 0}));
  EXPECT_EQ(shown[3], (mapplay::Label{"third", 512, 252, 1, 0, 0}));
}

TEST_F(Windows, OkTakesOnlyANewPressStrictlyInsideTheButton) {
  struct Case {
    int x, y;
    bool hit;
  };
  // The button spans x 392 to 472 and y 334 to 364, and the edges do not count. So 393 and 471 hit
  // while 392 and 472 miss; the same holds for 335 and 363 against 334 and 364.
  const std::vector<Case> cases = {{392, 349, false}, {393, 349, true},  {471, 349, true}, {472, 349, false},
                                   {432, 334, false}, {432, 335, true},  {432, 363, true}, {432, 364, false}};
  TurnManager& turns = world.turns();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    turns.messageShown = 1;
    pressAt(c.x, c.y);
    // Draw also handles the press, so the window can close within the frame that shows it.
    turns.Draw();
    EXPECT_EQ(turns.IsMessageShown(), !c.hit);
    EXPECT_FALSE(input().latch);  // the message window leaves the press to others
  }
  // A press already used by another handler does not close it.
  turns.messageShown = 1;
  pressAt(432, 349);
  input().latch = true;
  turns.Draw();
  EXPECT_TRUE(turns.IsMessageShown());
  EXPECT_TRUE(leftGame().empty());
  EXPECT_TRUE(world.record.sounds.empty());
}

TEST_F(Windows, OkOnTheEndOfGameWindowLeavesTheGame) {
  // The way out files its requests with the session, so one must exist before the first press.
  NewGameSession();
  for (const bool campaign : {false, true}) {
    SCOPED_TRACE(campaign ? "campaign" : "quick battle");
    leftGame().clear();
    GameSession& session = *GetGameSession();
    // The requests are counted from a clean state, since the checks below expect exact values.
    session.ClearRequests();
    CampaignMap = campaign ? 3 : -1;
    TurnManager& turns = world.turns();
    turns.gameOver = 1;
    pressAt(432, 349);
    turns.Draw();
    EXPECT_FALSE(turns.IsGameOver());
    EXPECT_EQ(leftGame(), std::vector<int>{campaign ? 1 : 0});
    EXPECT_EQ(session.unloadGameDataRequested, 1);
    // After a campaign game the map and players are to be loaded again, after a quick battle they
    // are to be unloaded; in both the game data goes.
    EXPECT_EQ(session.loadMapAndPlayersRequested, campaign ? 1 : 0);
    EXPECT_EQ(session.unloadMapAndPlayersRequested, campaign ? 0 : 1);
    EXPECT_EQ(CampaignMap, -1);
    // The window is gone: the next frame's press is not taken again.
    turns.Draw();
    EXPECT_EQ(leftGame().size(), 1u);
    session.ClearRequests();
  }
  DeleteGameSession();  // it takes the game's managers with it
}

}  // namespace
