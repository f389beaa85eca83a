// The side panel's region view: the move-mode buttons and their refusals, the forced march, the
// unit rows' plus, minus and toggle, the region cards, and where the page draws its parts.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "InterfaceFixture.h"

using uitest::find;
using uitest::input;
using uitest::InterfaceWorld;

namespace {

/** Regions 0 and 1 of player 0, 2 of player 1, 3 of nobody; region 0 selected in the move phase. */
class RegionViewWorld : public InterfaceWorld {
 public:
  explicit RegionViewWorld(int width = 1024, int height = 768) {
    ResetTurnStandIns();
    root.write("data\\QuickBattle\\map0\\800x600\\drawing.svg", gametest::squaresDrawing(4));
    input().width = width;
    input().height = height;
    load();
    started();
    ui().sidePanelMode = kRegionViewPanel;
    turns().phase = kMovePhase;
    for (int k = 0; k < 4; ++k) {
      map().regions[k].moveMode = MoveMode::Normal;
      map().regions[k].mayAct = 1;
      map().regions[k].neighbours.clear();
    }
    select(0);
    record.clear();
  }
  // TurnStandIns() is reached without a world object, so what a test changed there would outlive
  // this world and leak into the next one.
  ~RegionViewWorld() { ResetTurnStandIns(); }

  // Keeps the per-region flag and the map's index in step. With -1 no region matches, so every
  // flag is cleared and nothing is selected.
  void select(int k) {
    for (int r = 0; r < 4; ++r) map().regions[r].selected = r == k ? 1 : 0;
    map().selectedRegion = k;
  }
  // The button bounds are strict, so one pixel in from the corner is the first point that hits.
  // The rectangle comes from the interface itself, so this works in every layout; the rectangle's
  // own numbers are checked in a separate test.
  void clickButton(int k) {
    const ScreenRect r = ui().MoveModeButtonRect(k);
    clickAt(r.x1 + 1, r.y1 + 1);
    ui().HandleRegionOrders();
  }
  /** The one message posted, as {code, kind}; {-1, -1} when none was. */
  std::pair<int, int> lastMessage() {
    // An information message wins over a refusal: the refusal queue is looked at only when the
    // other one is empty. Tests that care about the number of messages use messageCount() as well.
    const GameMessage* info = turns().infoMessages.Newest();
    const GameMessage* m = info ? info : turns().refusalMessages.Newest();
    return m ? std::pair<int, int>{m->code, m->kind} : std::pair<int, int>{-1, -1};
  }
  int messageCount() { return turns().infoMessages.Size() + turns().refusalMessages.Size(); }
  // j is a place in the region's own unit list, whose entries are indices into the common stack
  // table; it is neither a stack index nor a unit type.
  UnitStack& stackOf(int region, int j) { return units().stacks[map().regions[region].units[j]]; }
};

// --- Move-mode buttons -----------------------------------------------------------------------

struct ButtonCase {
  const char* name;
  int selected;     // -1: none
  MoveMode mode;    // of the selected region before
  bool mayAct;
  // Not a field of the game: the test turns it into neighbour lists that do or do not offer a way.
  bool forcedMarchPossible;
  int button;
  int code, kind;   // the message posted; -1: none
  MoveMode modeAfter;
  bool mayActAfter;
};

// The cases where several refusals would fit fix the order of the checks. An enemy region that is
// entrenched and has played gives 37, so ownership comes first; an own one entrenched for good
// that has played gives 39 and not 34. For a region entrenched this turn, a missing way is refused
// with 32 even though it may not act, while with a way the click posts nothing.
TEST(RegionViewButtons, RefuseInTheOrderTheyAreCheckedAndOtherwiseSetTheMode) {
  const MoveMode E = MoveMode::Entrenched, N = MoveMode::Normal, F = MoveMode::ForcedMarch,
                 T = MoveMode::EntrenchedThisTurn;
  const int R = kRefusalMessage, I = kInfoMessage;
  const ButtonCase cases[] = {
      {"no selected region", -1, N, true, true, 1, 35, R, N, true},
      {"another player's region, even entrenched for good", 2, E, false, true, 1, 37, R, E, false},
      {"entrenched for good refuses normal", 0, E, false, true, 1, 39, R, E, false},
      {"entrenched for good refuses entrenched", 0, E, true, true, 0, 39, R, E, true},
      {"entrenched for good refuses forced march", 0, E, true, true, 2, 39, R, E, true},
      {"already played", 0, N, false, true, 1, 34, R, N, false},
      {"already played, forced march", 0, F, false, true, 2, 34, R, F, false},
      {"entrench", 0, N, true, true, 0, 33, I, T, false},
      {"normal", 0, F, true, true, 1, 38, I, N, true},
      {"entrenched this turn back to normal", 0, T, false, true, 1, 38, I, N, true},
      {"entrenched this turn: entrench again does nothing", 0, T, false, true, 0, -1, -1, T, false},
      {"entrenched this turn: forced march waits until it may act", 0, T, false, true, 2, -1, -1, T, false},
      {"forced march", 0, N, true, true, 2, 31, I, F, true},
      {"forced march without a way", 0, N, true, false, 2, 32, R, N, true},
      {"forced march without a way, entrenched this turn", 0, T, false, false, 2, 32, R, T, false},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case, since a button changes the mode, the right to act, the
    // selection and the message queues.
    RegionViewWorld world;
    // 0 - 1 - 3 with 1 own: 3 lies beyond; without 1 -> 3 there is nowhere further.
    world.map().regions[0].neighbours = {1, 2};
    // Region 3 is neither region 0 nor in its list {1, 2}, so 1 -> 3 is a way onward. With {0, 2}
    // everything region 1 reaches is region 0 or already next to it.
    world.map().regions[1].neighbours = c.forcedMarchPossible ? NeighbourList{0, 3} : NeighbourList{0, 2};
    world.map().regions[2].neighbours = {0};
    world.select(c.selected);
    TurnStandIns().fight.sourceRegion = 1;
    // The case without a selection has -1 here, which must not be used as an index into the
    // regions.
    if (c.selected >= 0) {
      world.map().regions[c.selected].moveMode = c.mode;
      world.map().regions[c.selected].mayAct = c.mayAct ? 1 : 0;
    }
    world.clickButton(c.button);
    // The click counts as used in every case, also when it is refused or changes nothing.
    EXPECT_TRUE(input().latch);
    if (c.code < 0) {
      EXPECT_EQ(world.messageCount(), 0);
      EXPECT_TRUE(world.record.sounds.empty());
    } else {
      // Entrenching lets the map pick the next active region, which tells about it first.
      EXPECT_EQ(world.messageCount(), c.code == 33 ? 2 : 1);
      const MessageQueue& queue = c.kind == I ? world.turns().infoMessages : world.turns().refusalMessages;
      ASSERT_NE(queue.Newest(), nullptr);
      // When entrenching posts two messages, the one about the next region came earlier, so the
      // newest is still the one this case expects.
      EXPECT_EQ(queue.Newest()->code, c.code);
      EXPECT_EQ(queue.Newest()->player, 0);
      EXPECT_EQ(world.turns().newestInfoShown, c.kind == I ? 1 : 0);
      EXPECT_EQ(world.turns().newestRefusalShown, c.kind == R ? 1 : 0);
      ASSERT_FALSE(world.record.sounds.empty());
      // The recorded value is true for an accepted order and false for a refusal. Only the last
      // sound is compared, as picking the next region may come before it.
      EXPECT_EQ(world.record.sounds.back(), c.kind == I);
    }
    if (c.selected >= 0) {
      EXPECT_EQ(world.map().regions[c.selected].moveMode, c.modeAfter);
      EXPECT_EQ(world.map().regions[c.selected].mayAct != 0, c.mayActAfter);
    }
  }
}

TEST(RegionViewButtons, EntrenchingDropsTheOrderSourceAndNormalMakesTheRegionIt) {
  RegionViewWorld world;
  // The order source is the very region about to be entrenched; a region that may no longer act
  // must not stay the source.
  TurnStandIns().fight.sourceRegion = 0;
  TurnStandIns().events.delivering = true;  // the map keeps its choice while a delivery runs
  world.clickButton(0);
  EXPECT_EQ(TurnStandIns().fight.sourceRegion, -1);
  EXPECT_EQ(world.map().regions[0].moveMode, MoveMode::EntrenchedThisTurn);
  EXPECT_EQ(world.map().regions[0].mayAct, 0);
  // Region 0 is still selected because the delivery kept the map from moving on, so the second
  // click reaches the same region and takes the entrenching back, including its right to act.
  world.clickButton(1);
  EXPECT_EQ(TurnStandIns().fight.sourceRegion, 0);
  EXPECT_EQ(world.map().regions[0].moveMode, MoveMode::Normal);
  EXPECT_EQ(world.map().regions[0].mayAct, 1);

  // Otherwise the map picks the player's next region at once: here its other one.
  TurnStandIns().events.delivering = false;
  world.clickButton(0);
  // Region 1 is the only other region of player 0 and may still act, so both the selection and the
  // order source move there.
  EXPECT_EQ(world.map().selectedRegion, 1);
  EXPECT_EQ(TurnStandIns().fight.sourceRegion, 1);
}

// Each gate closes one condition on a world that is otherwise ready for orders. The latch must
// stay open as well: a click that the panel does not take is not used up. Entrenching is the
// button tried because, if it got through, it would change both the mode and the right to act.
TEST(RegionViewButtons, WaitWhileAnythingIsUnderWayOrItIsNotAHumanMoveTurn) {
  const std::pair<const char*, std::function<void(RegionViewWorld&)>> gates[] = {
      {"placement phase", [](RegionViewWorld& w) { w.turns().phase = kPlacementPhase; }},
      {"computer player", [](RegionViewWorld& w) { w.player(0).playingType = COMPUTER; }},
      {"menu open", [](RegionViewWorld& w) { w.ui().menuOpen = true; }},
      {"briefing shown", [](RegionViewWorld& w) { w.ui().briefingShown = true; }},
      {"message window", [](RegionViewWorld& w) { w.turns().messageShown = 1; }},
      {"game over", [](RegionViewWorld& w) { w.turns().gameOver = 1; }},
      {"fight played out", [](RegionViewWorld&) { input().fightBusy = true; }},
      {"warehouse shown", [](RegionViewWorld& w) { w.ui().sidePanelMode = kWarehousePanel; }},
  };
  for (const auto& gate : gates) {
    SCOPED_TRACE(gate.first);
    RegionViewWorld world;
    // Applied after the constructor, which sets the move phase and the region view itself and
    // would otherwise undo the gate.
    gate.second(world);
    world.clickButton(0);
    EXPECT_FALSE(input().latch);
    EXPECT_EQ(world.messageCount(), 0);
    EXPECT_EQ(world.map().regions[0].moveMode, MoveMode::Normal);
    EXPECT_EQ(world.map().regions[0].mayAct, 1);
  }
}

TEST(RegionViewButtons, HitRectanglesAreStrictAndFollowTheSlide) {
  struct Case {
    int width, height, step, top, bottom;
  };
  // The step is the distance between buttons, and the first 10 pixels of each step are a gap. With
  // step 60, button 1 spans regionUnitsX + 70 to regionUnitsX + 120; with the panel slid by 30, it
  // spans + 100 to + 150.
  for (const Case& c : {Case{800, 600, 47, 25, 65}, Case{1024, 768, 60, 32, 83}}) {
    SCOPED_TRACE(c.width);
    RegionViewWorld world(c.width, c.height);
    const int x = InterfaceLayoutTable(LayoutIndex(c.width, c.height)).regionUnitsX;
    for (int s : {0, 30}) {
      world.ui().panelSlide = s;
      for (int k = 0; k < 3; ++k) {
        const ScreenRect r = world.ui().MoveModeButtonRect(k);
        EXPECT_EQ(r.x1, x + s + c.step * k + 10);
        EXPECT_EQ(r.x2, x + s + c.step * (k + 1));
        EXPECT_EQ(r.y1, c.top);
        EXPECT_EQ(r.y2, c.bottom);
      }
    }
    world.ui().panelSlide = 0;
    const ScreenRect normal = world.ui().MoveModeButtonRect(1);
    // The y lies well inside, so only the left bound can be the reason for the miss.
    InterfaceWorld::clickAt(normal.x1, normal.y1 + 5);  // on the bound
    world.ui().HandleRegionOrders();
    EXPECT_FALSE(input().latch);
    InterfaceWorld::clickAt(normal.x2 - 1, normal.y2 - 1);
    // The region starts in normal mode, where a hit on the "normal" button could not be told from
    // a miss; from forced march the change shows.
    world.map().regions[0].moveMode = MoveMode::ForcedMarch;
    world.ui().HandleRegionOrders();
    EXPECT_EQ(world.map().regions[0].moveMode, MoveMode::Normal);
  }
}

TEST(RegionViewButtons, ForcedMarchNeedsAnOwnNeighbourReachingBeyondTheRegion) {
  struct Case {
    const char* name;
    // Neighbour lists of regions 0, 1 and 2. Region 3 keeps the empty list from the constructor,
    // so it never offers a way itself.
    NeighbourList of0, of1, of2;
    bool possible;
  };
  const Case cases[] = {
      {"own neighbour reaches a region 0 does not", {1}, {0, 3}, {}, true},
      {"own neighbour reaches only back", {1}, {0, 0}, {}, false},
      {"own neighbour reaches only 0's neighbours", {1, 3}, {0, 3}, {}, false},
      {"only the enemy neighbour reaches beyond", {2}, {}, {0, 3}, false},
      {"the own neighbour does not list 0 back and still reaches beyond", {1}, {3}, {}, true},
      {"no neighbours", {}, {}, {}, false},
      {"a neighbour outside the map is skipped", {41, 1}, {0, 3}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegionViewWorld world;
    world.map().regions[0].neighbours = c.of0;
    world.map().regions[1].neighbours = c.of1;
    world.map().regions[2].neighbours = c.of2;
    // The rule behind the table: some neighbour with the same owner must list a region that is
    // neither the start nor one of the start's neighbours. With {1} and {0, 3}, region 3
    // qualifies; with {1, 3} it is already adjacent and does not. Index 41 is passed over and the
    // search goes on to region 1.
    EXPECT_EQ(GameInterface::ForcedMarchPossible(0), c.possible);
  }
  RegionViewWorld world;
  // Indices outside the table, including the -1 that stands for no selection, answer false instead
  // of being looked up.
  EXPECT_FALSE(GameInterface::ForcedMarchPossible(-1));
  EXPECT_FALSE(GameInterface::ForcedMarchPossible(kMaxRegions));
}

// --- Unit rows -------------------------------------------------------------------------------

TEST(RegionViewRows, PlusAndMinusStayWithinTheStackAndTheRestOfTheRowToggles) {
  // Zones relative to the plus/minus buttons' x (P) and the row's y; bounds included. The row
  // ends at the buttons' right end (800 x 600) or beyond it, so only their left part is tested.
  struct Case {
    const char* name;
    // Plus and minus stand one above the other, so dy tells them apart: 11 is still plus, 20 to 28
    // minus, and 29 falls through to the toggle. The toggle clears any movable count above 0 and
    // otherwise sets it to the whole amount.
    int dx, dy, movable, amount, after;
  };
  const Case cases[] = {
      {"plus", 0, 5, 1, 3, 2},
      {"plus at its left bound", -5, 1, 1, 3, 2},
      {"plus at its lower bound", 10, 11, 1, 3, 2},
      {"plus stops at the amount", 10, 5, 3, 3, 3},
      {"minus", 10, 20, 2, 3, 1},
      {"minus at its lower bound", 10, 28, 2, 3, 1},
      {"minus stops at 0", 10, 20, 0, 3, 0},
      {"left of the buttons toggles all to none", -6, 5, 3, 3, 0},
      {"left of the buttons toggles some to none", -6, 20, 1, 3, 0},
      {"below the minus toggles none to all", 10, 29, 0, 3, 3},
  };
  for (int layout = 0; layout < 2; ++layout) {
    const int w = layout == 0 ? 800 : 1024, h = layout == 0 ? 600 : 768;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(w) + " " + c.name);
      RegionViewWorld world(w, h);
      world.stack(0, 0, c.amount);
      world.stackOf(0, 0).movable = c.movable;
      const ScreenRect row = world.ui().UnitRowRect(0);
      // The x at which the plus/minus picture is drawn in each layout. The plus zone begins 5
      // pixels left of it, hence the cases at -5 and -6.
      const int p = InterfaceLayoutTable(layout).regionUnitsX + (layout == 0 ? 129 : 150);
      InterfaceWorld::clickAt(p + c.dx, row.y1 + c.dy);
      // Guards the table itself: a point outside the row would hit nothing, and the failure would
      // look like one of the click handling.
      ASSERT_TRUE(row.x1 < p + c.dx && row.y1 + c.dy < row.y2) << "the case lies outside the row";
      world.ui().HandleRegionOrders();
      EXPECT_EQ(world.stackOf(0, 0).movable, c.after);
      EXPECT_TRUE(input().latch);
      // Message and sound come with every hit in the row, even where the count is already at its
      // limit, such as plus at 3 of 3 or minus at 0.
      EXPECT_EQ(world.lastMessage(), (std::pair<int, int>{22, kInfoMessage}));
      EXPECT_EQ(world.record.sounds, std::vector<bool>{true});
    }
  }
}

TEST(RegionViewRows, EachRowActsOnItsOwnStackEvenInThePlacementPhase) {
  RegionViewWorld world;
  // Unlike the move-mode buttons, the rows also take clicks in the placement phase.
  world.turns().phase = kPlacementPhase;
  world.stack(0, 0, 2);
  world.stack(0, 1, 4);
  ASSERT_EQ(world.map().UnitTotal(0), 6);
  const ScreenRect second = world.ui().UnitRowRect(1);
  // Rows are 50 apart at 1024 x 768, so the second starts at 180.
  EXPECT_EQ(second.y1, 130 + 50);
  InterfaceWorld::clickAt(second.x1 + 1, second.y1 + 1);  // the icon: a toggle
  world.ui().HandleRegionOrders();
  EXPECT_EQ(world.stackOf(0, 0).movable, 0);
  EXPECT_EQ(world.stackOf(0, 1).movable, 4);
  EXPECT_EQ(world.lastMessage(), (std::pair<int, int>{22, kInfoMessage}));

  // One click, one change: the latch keeps the next frame's same press from acting again.
  world.ui().HandleRegionOrders();
  // Acting twice would toggle the 4 back to 0.
  EXPECT_EQ(world.stackOf(0, 1).movable, 4);

  // The row's bounds are strict.
  InterfaceWorld::clickAt(second.x1, second.y1 + 1);
  world.ui().HandleRegionOrders();
  // The earlier click had set the latch; clickAt starts a new press with it open, so a closed
  // latch here could only come from a hit on the bound.
  EXPECT_FALSE(input().latch);
}

TEST(RegionViewRows, AnotherPlayersUnitsAreRefusedAndAHiddenPanelTakesNoClick) {
  RegionViewWorld world;
  world.stack(2, 2, 3);
  // All 3 are movable, so an accepted toggle would show as 0.
  world.stackOf(2, 0).movable = 3;
  world.select(2);
  const ScreenRect row = world.ui().UnitRowRect(0);
  InterfaceWorld::clickAt(row.x1 + 1, row.y1 + 1);
  world.ui().HandleRegionOrders();
  EXPECT_EQ(world.stackOf(2, 0).movable, 3);
  // A refused click is still used up, in contrast to the click under the hidden panel further
  // down.
  EXPECT_TRUE(input().latch);
  EXPECT_EQ(world.lastMessage(), (std::pair<int, int>{3, kRefusalMessage}));
  EXPECT_EQ(world.record.sounds, std::vector<bool>{false});

  // Own units under a panel slid away: the click belongs to the map.
  world.select(0);
  world.stack(0, 0, 2);
  world.stackOf(0, 0).movable = 2;
  world.ui().panelSlide = CurrentLayout().panelWidth;
  // The row rectangle was taken before the slide, so this is the screen point where the row used
  // to be and no longer is.
  InterfaceWorld::clickAt(row.x1 + 1, row.y1 + 1);
  world.ui().HandleRegionOrders();
  EXPECT_EQ(world.stackOf(0, 0).movable, 2);
  EXPECT_FALSE(input().latch);
}

// --- Region cards ----------------------------------------------------------------------------

TEST(RegionViewCards, AnAtomicCardAsksTheBombQuestionOnlyWhereItCanBeUsed) {
  struct Case {
    const char* name;
    // The bomb question needs an own region, the move phase and at least two units; each refused
    // case breaks just one of these.
    int region, phase, units;
    const char* box;  // "" for the bomb question
  };
  const Case cases[] = {
      {"placement phase", 0, kPlacementPhase, 3, "ONLY_AVAILABLE"},
      {"move phase, one unit", 0, kMovePhase, 1, "NOT_ENOUGH_UNITS"},
      {"move phase, more units", 0, kMovePhase, 2, ""},
      {"another player's region", 2, kMovePhase, 3, "DONT_BELONG"},
  };
  for (int layout = 0; layout < 2; ++layout) {
    const int w = layout == 0 ? 800 : 1024, h = layout == 0 ? 600 : 768;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(w) + " " + c.name);
      RegionViewWorld world(w, h);
      world.turns().phase = c.phase;
      world.stack(c.region, 0, c.units);
      // The last argument makes the card available, which the drawing test shows as full instead
      // of faint.
      ASSERT_TRUE(world.cards().AddCardToRegion(c.region, 2, 1));  // ATOMIC
      world.select(c.region);
      const ScreenRect card = world.ui().RegionCardRect(0);
      InterfaceWorld::clickAt(card.x2 - 1, card.y2 - 1);  // clickable over the whole icon
      world.ui().HandleRegionOrders();
      EXPECT_TRUE(input().latch);
      const auto& fight = TurnStandIns().fight;
      EXPECT_STREQ(fight.boxKey, c.box);
      EXPECT_EQ(fight.bombQuestion, c.box[0] == '\0');
      // A box is shown in all four cases; only its key and the question flag tell a refusal from
      // the bomb question.
      EXPECT_EQ(fight.boxShown, 1);
      if (c.box[0] == '\0') {
        EXPECT_EQ(fight.bombRegion, c.region);
      }
    }
  }
}

TEST(RegionViewCards, CellsTakeTheIconsSizeAndTheCardOnTopTakesTheClick) {
  struct Case {
    int width, height, x0, y0, stepX, stepY;
  };
  // Four cards to a row, 50 apart, at 1024 x 768; three at 800 x 600, where four would not fit
  // the panel.
  struct Columns {
    Case c;
    int columns;
  };
  for (const Columns& layout : {Columns{Case{800, 600, 645, 360, 50, 73}, 3}, Columns{Case{1024, 768, 826, 410, 50, 66}, 4}}) {
    const Case& c = layout.c;
    SCOPED_TRACE(c.width);
    RegionViewWorld world(c.width, c.height);
    for (int j : {0, 3, 5}) {
      // Cells fill row by row. Card 5 is in column 2 of row 1 with three columns, at 745, 433, and
      // in column 1 of row 1 with four, at 876, 476.
      const ScreenRect r = world.ui().RegionCardRect(j);
      EXPECT_EQ(r.x1, c.x0 + c.stepX * (j % layout.columns));
      EXPECT_EQ(r.y1, c.y0 + c.stepY * (j / layout.columns));
      EXPECT_EQ(r.x2 - r.x1, 40);
      EXPECT_EQ(r.y2 - r.y1, 58);
    }
    // A sawmill, then an ATOMIC card: where the cells overlap the later, drawn on top, is hit.
    ASSERT_TRUE(world.cards().AddCardToRegion(0, 0, 1));
    ASSERT_TRUE(world.cards().AddCardToRegion(0, 2, 1));
    // A single unit makes the ATOMIC card answer with a refusal box, while a sawmill opens none,
    // so the box key reveals which card took the click.
    world.stack(0, 0, 1);
    const ScreenRect second = world.ui().RegionCardRect(1);
    InterfaceWorld::clickAt(second.x1 + 1, second.y1 + 1);
    world.ui().HandleRegionOrders();
    EXPECT_TRUE(input().latch);
    EXPECT_STREQ(TurnStandIns().fight.boxKey, "NOT_ENOUGH_UNITS");

    // The sawmill alone does nothing, but the click is used.
    TurnStandIns().fight.boxKey[0] = '\0';
    const ScreenRect first = world.ui().RegionCardRect(0);
    InterfaceWorld::clickAt(first.x1 + 1, first.y1 + 1);
    if (c.stepX > 40) {
      world.ui().HandleRegionOrders();
      EXPECT_TRUE(input().latch);
      EXPECT_STREQ(TurnStandIns().fight.boxKey, "");
    }
  }
}

// --- Drawing ---------------------------------------------------------------------------------

TEST(RegionViewDrawing, NothingWithoutASelectedRegionOrOutsideTheRegionView) {
  // Variant 0 has the right panel but no selection, variant 1 a selection but the wrong panel, so
  // each condition must stop the drawing by itself.
  for (int variant = 0; variant < 2; ++variant) {
    RegionViewWorld world;
    world.stack(0, 0, 2);
    if (variant == 0) world.select(-1);
    else world.ui().sidePanelMode = kWarehousePanel;
    world.clearDraws();
    world.ui().DrawRegionView();
    EXPECT_TRUE(world.pictures.calls().empty());
    EXPECT_TRUE(uitest::texts(world.fontLog).empty());
  }
}

TEST(RegionViewDrawing, PartsSitWhereTheLayoutPutsThemInBothLayouts) {
  struct Case {
    int width, height, x, rowY, rowStep, flagX, plusX, countCentre, cardX, cardY;
    int nameY, defenceY, productionY, productionStep, labelX, labelStep, labelY;
  };
  // At 800 x 600 the row's parts side by side within the panel, the cards three to a row
  // above the texts, the texts clear of the tabs; at 1024 x 768 the places of the formulas.
  const Case cases[] = {
      {800, 600, 645, 101, 39, 645 + 101, 645 + 129, 645 + 78, 645 + 50, 360, 432, 451, 470, 19, 10, 47, 25},
      {1024, 768, 826, 130, 50, 826 + 100 + 5, 826 + 150, 826 + 90 - 7, 826 + 50, 410, 570, 595, 620, 20, 11, 61, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    RegionViewWorld world(c.width, c.height);
    using Size = std::pair<std::string, std::pair<float, float>>;
    world.pictures.sizes.push_back(Size{"flag.png", {52.0f, 26.0f}});
    world.pictures.sizes.push_back(Size{"ENM.png", {168.0f, 80.0f}});
    world.load();  // again, for the sizes
    world.started();
    // The second load starts a new game, so the panel mode and the selection made by the
    // constructor are set again.
    world.ui().sidePanelMode = kRegionViewPanel;
    world.select(0);
    world.map().regions[0].moveMode = MoveMode::EntrenchedThisTurn;
    world.stack(0, 0, 3);
    world.stack(0, 1, 2);
    world.stackOf(0, 0).movable = 2;
    // One stack with movable units and one with none give both the full and the faint drawing.
    world.stackOf(0, 1).movable = 0;
    // Ten cards of one kind and two of another must give two cells, not twelve, with the amounts
    // "10" and "2". The ten are not available, the two are.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(world.cards().AddCardToRegion(0, 1, 0));
    ASSERT_TRUE(world.cards().AddCardToRegion(0, 2, 1));
    ASSERT_TRUE(world.cards().AddCardToRegion(0, 2, 1));
    world.player(0).tintArmy = 1;
    // Keeps the mouse off the rows and buttons, as a tooltip would add texts to the log.
    input().mx = input().my = 1;
    world.clearDraws();
    world.ui().DrawRegionView();
    GameInterface& ui = world.ui();

    // The texts hang on the right screen edge and not on the row x: 610 at 800 x 600, 834 at 1024
    // x 768.
    const int left = c.width - 190;
    for (const auto& expected : std::vector<std::pair<std::string, int>>{
             {"A", c.nameY},
             {"defense bonus : 0", c.defenceY},
             {"Wood : " + std::to_string(world.map().regionInfos[0].resources.GetScaledResource0()), c.productionY},
             {"Gold : " + std::to_string(world.map().regionInfos[0].resources.GetScaledResource2()),
              c.productionY + 2 * c.productionStep}}) {
      const auto found = find(world.fontLog, expected.first);
      ASSERT_EQ(found.size(), 1u) << expected.first;
      EXPECT_EQ(found[0].x, left);
      EXPECT_EQ(found[0].y, expected.second);
      EXPECT_EQ(found[0].r + found[0].g + found[0].b, 0.0f);
    }

    // The stacks: icon, flag, plus/minus and "movable/amount"; none chosen is drawn faint.
    const PlayerManager& players = world.players();
    // The drawing falls back to the shared picture when the player has none of its own, so the
    // calls must be looked up under the same one.
    KGraphic* army = world.player(0).armyPicture ? world.player(0).armyPicture : players.sharedArmyPicture;
    const auto icons = world.callsOf(army, "scaled");
    const auto flags = world.callsOf(world.map().flagPicture, "scaled");
    const auto buttons = world.callsOf(ui.plusMinusPicture, "draw");
    ASSERT_EQ(icons.size(), 2u);
    ASSERT_EQ(flags.size(), 2u);
    ASSERT_EQ(buttons.size(), 2u);
    const Vec3 red = players.ColorOf(0);
    for (int j = 0; j < 2; ++j) {
      // For the second row at 1024 x 768, y is 180: icon at 167, flag at 172, plus/minus at 175.
      const int y = c.rowY + c.rowStep * j;
      EXPECT_EQ(icons[j].x, c.x);
      EXPECT_EQ(icons[j].y, y - 13);
      // The unit icons stand in one column of the picture, 55 pixels each, so type 1 is cut out
      // from y 55 on.
      EXPECT_EQ(icons[j].b, 55 * j);  // the types' icons 0 and 1
      EXPECT_EQ(icons[j].alpha, j == 0 ? 1.0f : 0.25f);
      EXPECT_EQ(flags[j].x, c.flagX);
      EXPECT_EQ(flags[j].y, y - 8);
      EXPECT_EQ(flags[j].a, 26);  // the right half
      EXPECT_EQ(flags[j].c, 52);
      EXPECT_EQ(flags[j].r, red.x);
      EXPECT_EQ(flags[j].bl, red.z);
      EXPECT_EQ(flags[j].alpha, icons[j].alpha);
      EXPECT_EQ(buttons[j].dx, c.plusX);
      EXPECT_EQ(buttons[j].dy, y - 5);
      EXPECT_EQ(buttons[j].c, 24);
      EXPECT_EQ(buttons[j].d, 33);
    }
    const auto first = find(world.fontLog, "2/3");
    ASSERT_EQ(first.size(), 1u);
    // Texts are centred by length, 4 pixels back per character: "2/3" starts 12 left of the
    // centre, a lone "2" only 4.
    EXPECT_EQ(first[0].x, c.countCentre - 12);
    EXPECT_EQ(first[0].y, c.rowY + 7);
    ASSERT_EQ(find(world.fontLog, "0/2").size(), 1u);

    // The cards: an icon cell per kind, faint unless available, and the amount in its square.
    const auto cardIcons = world.callsOf(ui.cardIconsPicture, "scaled");
    ASSERT_EQ(cardIcons.size(), 2u);
    // Icon cells are 40 wide and ordered by kind, so kind 1 starts at 40 and kind 2 at 80.
    EXPECT_EQ(cardIcons[0].a, 40);
    EXPECT_EQ(cardIcons[0].alpha, 0.25f);
    EXPECT_EQ(cardIcons[1].a, 80);
    EXPECT_EQ(cardIcons[1].x, c.cardX);
    EXPECT_EQ(cardIcons[1].y, c.cardY - 13);
    EXPECT_EQ(cardIcons[1].alpha, 1.0f);
    const auto squares = world.callsOf(ui.interfacePicture, "fill");
    ASSERT_EQ(squares.size(), 2u);
    // The amount's square is 20 x 20 and ends at the right edge of the 40-wide cell; its middle,
    // 30, is where the number is centred.
    EXPECT_EQ(squares[1].a, c.cardX + 20);
    EXPECT_EQ(squares[1].b, c.cardY + 32);
    EXPECT_EQ(squares[1].c, c.cardX + 40);
    EXPECT_EQ(squares[1].d, c.cardY + 52);
    ASSERT_EQ(find(world.fontLog, "10").size(), 1u);
    const auto amount = find(world.fontLog, "2");
    ASSERT_EQ(amount.size(), 1u);
    EXPECT_EQ(amount[0].x, c.cardX + 30 - 4);
    EXPECT_EQ(amount[0].y, c.cardY + 32);

    // The buttons: three plain cells, the entrenched one lit for "entrenched this turn".
    const auto cells = world.callsOf(ui.moveModePicture, "draw");
    // Four calls for three buttons: the lit cell is drawn right after the plain cell it covers. It
    // therefore has index 1, and the plain cells are 0, 2 and 3, which is what the index
    // expression below skips over.
    ASSERT_EQ(cells.size(), 4u);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(cells[k < 1 ? k : k + 1].a, 56 * k);
      EXPECT_EQ(cells[k < 1 ? k : k + 1].b, 0);
      EXPECT_EQ(cells[k < 1 ? k : k + 1].dx, c.x + c.labelStep * k + c.labelX);
      EXPECT_EQ(cells[k < 1 ? k : k + 1].dy, c.labelY);
    }
    EXPECT_EQ(cells[1].a, 0);
    // The lit cells form the second row of the picture, from y 40 to 80, in the same columns as
    // the plain ones.
    EXPECT_EQ(cells[1].b, 40);
    EXPECT_EQ(cells[1].d, 80);
  }
}

TEST(RegionViewDrawing, TooltipsNameTheUnitAndTheButtonUnderTheMouse) {
  RegionViewWorld world;
  world.stack(0, 1, 2);
  const ScreenRect row = world.ui().UnitRowRect(0);
  input().mx = row.x1 + 3;
  input().my = row.y1 + 3;
  world.clearDraws();
  world.ui().DrawRegionView();
  ASSERT_EQ(find(world.fontLog, "Archers").size(), 1u);
  // The tooltip stands 50 below the mouse, and the mouse is 3 below the top of the row.
  EXPECT_EQ(find(world.fontLog, "Archers")[0].y, row.y1 + 3 + 50);

  TurnStandIns().events.delivering = true;  // no unit tooltip while a delivery runs
  world.clearDraws();
  world.ui().DrawRegionView();
  EXPECT_TRUE(find(world.fontLog, "Archers").empty());

  // In the order of the buttons, so index k is both the button and its text.
  const char* names[] = {"Entrenched", "Normal mode", "Forced March"};
  for (int k = 0; k < 3; ++k) {
    const ScreenRect r = world.ui().MoveModeButtonRect(k);
    input().mx = r.x1 + 1;
    input().my = r.y1 + 1;
    world.clearDraws();
    world.ui().DrawRegionView();
    // The delivery flag is still set from above, so button tooltips do not depend on it. Each
    // position must show its own name and neither of the others.
    for (int n = 0; n < 3; ++n) EXPECT_EQ(find(world.fontLog, names[n]).size(), n == k ? 1u : 0u) << names[n];
  }
}

}  // namespace
