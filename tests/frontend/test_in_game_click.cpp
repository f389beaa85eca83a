// The in-game click dispatch: the timing of single and double clicks, the areas they count in,
// and the callback that passes them to the map or the shop only during a human player's turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameClock.h"
#include "GameLinks.h"
#include "GameSession.h"
#include "InGameClick.h"
#include "KNullRenderer.h"
#include "KWindow.h"
#include "GameHost.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "KInput.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "ProgramObjects.h"
#include "PlayerManager.h"
#include "ScreenTestSupport.h"
#include "Screens.h"

namespace {

// --- The timing ------------------------------------------------------------------------------

enum Step { Frame, Up, Down, Double };

// One step of a timeline. For a Frame step the area is not read, because OnMapFrame takes only the
// tick. The expected action is compared after every step, so a step where nothing may happen has
// to say kNone.
struct Event {
  Step step;
  uint32_t tick;
  ClickArea area;
  ClickAction expected;
};

// The load-screen flag holds for a whole case and goes to the mouse events only; frames are fed
// without it.
struct TimingCase {
  const char* name;
  std::vector<Event> events;
  bool loadScreen;
};

constexpr ClickArea kMap = ClickArea::Map;
constexpr ClickAction kNone = ClickAction::None;

TEST(ClickTiming, SingleAndDoubleClickTable) {
  const std::vector<TimingCase> cases = {
      {"a single click fires 301 ms after the last in-map frame before the release",
       {{Frame, 990, kMap, kNone},
        {Up, 1000, kMap, kNone},
        {Frame, 1100, kMap, kNone},
        {Frame, 1290, kMap, kNone},  // 300 after 990: not yet
        {Frame, 1291, kMap, ClickAction::MapSingleClick},
        {Frame, 1400, kMap, kNone}},  // once only
       false},
      {"a double click under 300 ms acts at once, and neither release fires a single click",
       {{Frame, 990, kMap, kNone},
        {Up, 1000, kMap, kNone},
        {Down, 1100, kMap, kNone},
        {Double, 1299, kMap, ClickAction::MapDoubleClick},
        {Up, 1310, kMap, kNone},
        {Frame, 1700, kMap, kNone},
        {Frame, 2500, kMap, kNone}},
       false},
      {"300 ms is too late for a double click: the single click fires instead",
       {{Frame, 990, kMap, kNone},
        {Up, 1000, kMap, kNone},
        {Double, 1300, kMap, kNone},
        {Frame, 1301, kMap, ClickAction::MapSingleClick}},
       false},
      {"the load screen keeps the double click from the map, and the single click with it",
       {{Up, 1000, kMap, kNone}, {Double, 1100, kMap, kNone}, {Up, 1150, kMap, kNone}, {Frame, 1600, kMap, kNone}},
       true},
      {"shop double clicks buy; the release there leaves a single click for the map",
       {{Frame, 990, kMap, kNone},
        {Up, 1000, ClickArea::ShopUnits, kNone},
        {Double, 1050, ClickArea::ShopUnits, ClickAction::BuyUnit},
        {Up, 1060, ClickArea::ShopCards, kNone},
        {Double, 1100, ClickArea::ShopCards, ClickAction::BuyCard},
        {Up, 1120, ClickArea::ShopCards, kNone},  // ends the double click
        {Frame, 1990, kMap, kNone},
        {Up, 2000, ClickArea::ShopCards, kNone},  // a single click now waits
        {Frame, 2290, kMap, kNone},
        {Frame, 2291, kMap, ClickAction::MapSingleClick}},
       false},
      {"elsewhere nothing counts",
       {{Up, 1000, ClickArea::Elsewhere, kNone}, {Frame, 2000, kMap, kNone}},
       false},
  };
  for (const TimingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own timing, so no pending click leaks into the next one. The start at 500
    // lies before the first event. In the last case no frame precedes the release, so the frame at
    // 2000 is far more than 300 past the start, and silence there shows that the release did not
    // count.
    ClickTiming timing(500);
    for (size_t i = 0; i < c.events.size(); ++i) {
      const Event& e = c.events[i];
      ClickAction action = kNone;
      // Two clocks are at work. The double click is measured from the last release: 1299 - 1000 =
      // 299 acts, 1300 - 1000 = 300 does not. The single click is measured from the last frame
      // before the release, and frames that come while it waits do not move that start: 1290 - 990
      // = 300 waits, 1291 - 990 = 301 fires.
      switch (e.step) {
        case Frame:
          action = timing.OnMapFrame(e.tick);
          break;
        case Up:
          action = timing.OnEvent(KEVENT_MOUSEUP, e.area, e.tick, c.loadScreen);
          break;
        case Down:
          action = timing.OnEvent(KEVENT_MOUSEDOWN, e.area, e.tick, c.loadScreen);
          break;
        case Double:
          action = timing.OnEvent(KEVENT_DOUBLECLICK, e.area, e.tick, c.loadScreen);
          break;
      }
      // The casts make a failure print the action's number, since googletest shows a scoped enum
      // without a printer as raw bytes.
      EXPECT_EQ(static_cast<int>(action), static_cast<int>(e.expected)) << "event " << i;
    }
  }
}

TEST(ClickTiming, StartsFromTheConstructionTickAndNegativeTicksCountAsZero) {
  // Read as int32 this tick is negative, so both stored ticks are expected to be 0 instead. The
  // frame at 5000 is then well over 300 past the start, and only the lack of a release keeps it
  // quiet.
  ClickTiming timing(0x80000010u);  // beyond the int32 range
  EXPECT_EQ(timing.state, -1);
  EXPECT_EQ(timing.frameTick, 0);
  EXPECT_EQ(timing.lastButtonUpTick, 0);
  // The first frames after the start fire nothing: no release is pending.
  EXPECT_EQ(static_cast<int>(timing.OnMapFrame(5000)), static_cast<int>(kNone));
  EXPECT_EQ(timing.OnEvent(KEVENT_OTHER, kMap, 5100, false), kNone);
  EXPECT_EQ(timing.state, -1);
}

// --- The areas -------------------------------------------------------------------------------

struct AreaInput {
  int width = 1024, height = 768, statusLines = 1;
};
// Kept outside the fixture so that the host's lambdas, which capture nothing, can read it. A test
// may change the size or the line count halfway, and the next ClickAreaAt call sees the new
// values.
AreaInput areaInput;

class ClickAreas : public ::testing::Test {
 protected:
  void SetUp() override {
    areaInput = AreaInput();
    GameHost host{};
    host.screenSize = [](int* w, int* h) {
      *w = areaInput.width;
      *h = areaInput.height;
    };
    // Only the status line count is the test's own; the other options are answered by the headless
    // host.
    host.option = [](HostOption o) -> int32_t {
      return o == HostOption::StatusLines ? areaInput.statusLines : HeadlessGameHost().option(o);
    };
    SetGameHost(&host);
    ResetTurnStandIns();
    // Four players fit the four lines that the opened players panel is expected to take below: 4 *
    // 37 = 148 pixels.
    NewPlayerManager()->playerCount = 4;
  }
  void TearDown() override {
    DeletePlayerManager();
    SetGameHost(nullptr);
    ResetTurnStandIns();
  }
};

TEST_F(ClickAreas, MapAndShopBoundsAreStrict) {
  struct Case {
    const char* name;
    int x, y;
    ClickArea area;
  };
  const std::vector<Case> cases = {
      {"inside the map", 400, 300, kMap},
      {"left of the side panel", 821, 300, kMap},
      {"at the side panel", 822, 300, ClickArea::Elsewhere},
      {"under the one-line players panel", 400, 38, kMap},
      {"on the players panel's edge", 400, 37, ClickArea::Elsewhere},
      {"above the status bar", 400, 730, kMap},
      {"on the status bar's edge", 400, 731, ClickArea::Elsewhere},
      {"shop, units tab", 834, 327, ClickArea::ShopUnits},
      {"shop's left edge", 833, 400, ClickArea::Elsewhere},
      {"shop's bottom edge", 900, 566, ClickArea::Elsewhere},
      {"shop's far corner", 1012, 565, ClickArea::ShopUnits},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(ClickAreaAt(c.x, c.y)), static_cast<int>(c.area)) << c.name;
  }
  // The point is inside the shop's bounds either way; the tab shown decides whether it counts as
  // units or cards.
  TurnStandIns().ui.warehouseTab = 1;
  EXPECT_EQ(ClickAreaAt(900, 400), ClickArea::ShopCards);
}

TEST_F(ClickAreas, PlayersPanelStatusLinesSlideAndTheSmallLayout) {
  TurnStandIns().ui.playersPanelState = 2;  // four lines: 148 pixels
  EXPECT_EQ(ClickAreaAt(400, 148), ClickArea::Elsewhere);
  EXPECT_EQ(ClickAreaAt(400, 149), kMap);
  areaInput.statusLines = 3;  // 111 pixels at the bottom
  EXPECT_EQ(ClickAreaAt(400, 657), ClickArea::Elsewhere);
  EXPECT_EQ(ClickAreaAt(400, 656), kMap);
  TurnStandIns().ui.panelSlide = 202;  // slid fully out: the map reaches the right edge
  EXPECT_EQ(ClickAreaAt(1023, 300), kMap);

  areaInput.width = 800;
  areaInput.height = 600;
  // The panel is put back for the small layout, while the four-line players panel and the three
  // status lines stay. The map is then open from y 148 to 600 - 111 = 489, so the probes at y 300
  // test the horizontal edges alone.
  TurnStandIns().ui.panelSlide = 0;
  EXPECT_EQ(ClickAreaAt(641, 300), kMap);  // 800 - 158
  EXPECT_EQ(ClickAreaAt(642, 300), ClickArea::Elsewhere);
  EXPECT_EQ(ClickAreaAt(646, 253), ClickArea::ShopUnits);  // the shop from (645, 252)
  EXPECT_EQ(ClickAreaAt(797, 300), ClickArea::Elsewhere);  // 645 + 152
  EXPECT_EQ(ClickAreaAt(700, 252), ClickArea::Elsewhere);
}

// --- The callback ----------------------------------------------------------------------------

class InGameClicks : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTurnStandIns();
    world.startGame();
    NewPlayerManager();
    GetPlayerManager()->playerCount = 2;
    GetPlayerManager()->players[0].playingType = HUMAN;
    GetPlayerManager()->players[1].playingType = COMPUTER;
    // A map of two regions: 1 lists 0, so a double click on 1 from 0 gives an order.
    MapManager* map = NewMapManager();
    map->regionGroups.resize(2);
    map->regionCounter = 2;
    map->regions[1].neighbours = {0};
    // With region 1 selected and region 0 as the source, a double click on the map has a valid
    // order to give. Without the neighbour entry above, the order tests would have nothing to
    // count.
    map->selectedRegion = 1;
    TurnStandIns().fight.sourceRegion = 0;
    links = GameLinks{};
    links.currentPlayer = [] { return current; };
    links.phase = [] { return kMovePhase; };
    SetGameLinks(&links);
    current = 0;
    world.mouse(400, 300, false);
    // Restarted after the world is set up, so every test begins with state -1 and a start tick
    // below the ticks it uses.
    world.app->clickTiming = ClickTiming(1000);
  }
  void TearDown() override {
    SetGameTickOverride(false);
    SetGameLinks(nullptr);
    DeleteMapManager();
    DeletePlayerManager();
    ResetTurnStandIns();
  }
  // The event carries no time of its own here, so the clock is overridden first and the dispatch
  // reads the tick from there. It must return true even when the click is ignored.
  void event(int32_t type, uint32_t tick) {
    SetGameTickOverride(true, tick);
    KWindowEvent e{};
    e.type = type;
    e.button = 1;
    EXPECT_TRUE(InGameClick(&e));
  }
  void frame(uint32_t tick) {
    SetGameTickOverride(true, tick);
    EXPECT_TRUE(InGameClickUpdate());
  }
  /** A click and a second press 100 ms later, then frames long after. */
  void doubleClickAt(uint32_t tick) {
    // With tick 5000 the frame is at 4990, the release at 5000 and the double click at 5100, which
    // is 100 after the release and so under the limit of 300. The release at 5150 ends the double
    // click, and the frame at 6000 would show any single click still waiting.
    frame(tick - 10);
    event(KEVENT_MOUSEDOWN, tick - 50);
    event(KEVENT_MOUSEUP, tick);
    event(KEVENT_DOUBLECLICK, tick + 100);
    event(KEVENT_MOUSEUP, tick + 150);
    frame(tick + 1000);
  }

  screentest::ScreenWorld world;
  GameLinks links{};
  // Static so that the currentPlayer lambda can read it without a capture. It outlives a test,
  // which is why SetUp sets it back to 0.
  static int32_t current;
};
int32_t InGameClicks::current = 0;

TEST_F(InGameClicks, DoubleClickGivesTheOrderAtOnceAndNoSingleClickFollows) {
  doubleClickAt(5000);
  EXPECT_EQ(TurnStandIns().fight.orders, 1);
  EXPECT_EQ(TurnStandIns().fight.orderTarget, 1);
  EXPECT_EQ(TurnStandIns().ui.panelSlideStep, 0);  // the single click's panel slide did not run
}

TEST_F(InGameClicks, SingleClickReachesTheMapAfterTheWindow) {
  frame(4990);
  event(KEVENT_MOUSEUP, 5000);
  frame(5200);
  EXPECT_EQ(TurnStandIns().ui.panelSlideStep, 0);
  // The wait counts from the frame at 4990, not from the release: 5200 is 210 later and too early,
  // 5291 is 301 later.
  frame(5291);
  EXPECT_EQ(TurnStandIns().ui.panelSlideStep, -1);  // HandleClick ran
  EXPECT_EQ(TurnStandIns().fight.orders, 0);
}

TEST_F(InGameClicks, AComputersTurnNoGameOrAMenuIgnoresClicks) {
  current = 1;
  doubleClickAt(5000);
  EXPECT_EQ(world.app->clickTiming.state, -1);  // not even noted

  // Each condition is undone before the next is tried, so only one of them blocks the clicks at a
  // time. The state can be compared with -1 again and again because no earlier round was noted.
  current = 0;
  world.session->gameDataExists = 0;
  doubleClickAt(7000);
  EXPECT_EQ(world.app->clickTiming.state, -1);
  world.session->gameDataExists = 1;

  uint8_t menuActive = 1;
  RegisterScreen(ScreenId::Options, &menuActive);
  doubleClickAt(9000);
  EXPECT_EQ(world.app->clickTiming.state, -1);
  UnregisterScreen(ScreenId::Options);

  // The campaign screen is not among the menus that stop the timing, but nothing reaches the
  // game while a screen runs.
  RegisterScreen(ScreenId::Campaign, &menuActive);
  // Here the state leaves -1, which shows that the timing ran. The order count at the end covers
  // all four rounds.
  doubleClickAt(11000);
  EXPECT_EQ(world.app->clickTiming.state, 1);
  UnregisterScreen(ScreenId::Campaign);
  EXPECT_EQ(TurnStandIns().fight.orders, 0);
}

TEST_F(InGameClicks, ShopDoubleClickBuysOnTheTabShown) {
  static int unitPurchases, cardPurchases;
  // Static counters keep their values when the test is repeated in one process, so they start from
  // zero here.
  unitPurchases = cardPurchases = 0;
  TurnLinks turn = GetTurnLinks();
  turn.buyUnitUnderMouse = [] { ++unitPurchases; };
  turn.buyCardUnderMouse = [] { ++cardPurchases; };
  SetTurnLinks(&turn);
  world.mouse(900, 400, false);
  doubleClickAt(5000);
  EXPECT_EQ(unitPurchases, 1);
  EXPECT_EQ(cardPurchases, 0);
  TurnStandIns().ui.warehouseTab = 1;
  doubleClickAt(7000);
  EXPECT_EQ(cardPurchases, 1);
  // The unit count staying at 1 shows that the second double click went to the card purchase
  // alone.
  EXPECT_EQ(unitPurchases, 1);
  EXPECT_EQ(TurnStandIns().fight.orders, 0);
  SetTurnLinks(nullptr);
}

}  // namespace

namespace {

TEST_F(InGameClicks, TheControllerFeedsTheMapAndTheWindowCallsTheDispatch) {
  InstallInGameInput(*world.app);
  // Compares the function's address, so a wrapper around the dispatch would fail here.
  EXPECT_EQ(world.window->eventCallback(), &InGameClick);
  EXPECT_EQ(GetMapLinks().font(), GetGameFont());
  // What the map reads of the mouse, the latch, the keys and the status lines is the controller's.
  world.mouse(123, 456, true);
  world.app->statusLines = 3;
  const GameHost& host = GetGameHost();
  int x = 0, y = 0;
  host.mousePosition(&x, &y);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 456);
  EXPECT_EQ(host.option(HostOption::StatusLines), 3);
  EXPECT_TRUE(host.takeLeftClick());
  EXPECT_FALSE(host.takeLeftClick());  // latched
  EXPECT_FALSE(host.keyDown(K_RSHIFT));
  world.input.keysDown.insert(K_RSHIFT);
  EXPECT_TRUE(host.keyDown(K_RSHIFT));
  // The fixture's TearDown does not reset the map links, so the test that installs them has to.
  SetMapLinks(nullptr);
}

}  // namespace
