// The in-game interface: its layouts, the side panel's slide and tabs, the map view's scroll,
// the players panel, the status bar's messages, the territory bar and the end of a turn.

#include <gtest/gtest.h>

#include "InterfaceFixture.h"

using uitest::input;
using uitest::InterfaceWorld;

namespace {

// The expected coordinates are literals, so a changed layout table shows up here as a failing row.
// At 800 x 600 the labels start at 800 - 158 + 16 = 658, at 1024 x 768 at 1024 - 202 + 37 = 859.
struct LayoutCase {
  int width, height, panelWidth, tabsY, tabHeight, tabStep, firstLabelY, secondLabelY;
  int labelX, hitLeft, hitRight;  // from W - panelWidth (label, hit) and from W (hit's right)
};
// At 800 x 600 the tabs and their labels lie inside the screen, over the tab pictures of the
// backdrop; at 1024 x 768 where the hit rectangle's formula puts them.
const LayoutCase kLayouts[] = {
    {800, 600, 158, 532, 31, 34, 536, 570, 16, 14, -6},
    {1024, 768, 202, 683, 40, 40, 695, 735, 37, -10, 20},
};

TEST(GameInterface, StartsHiddenOnTheWarehouseAndLoadsItsTwelvePictures) {
  InterfaceWorld world;
  // The size has to be in place before load, since the slide checked below is the panel width of
  // the loaded layout: 158 here, 202 at 1024 x 768. A slide of that width means fully hidden.
  input().width = 800;
  input().height = 600;
  world.load();
  GameInterface& ui = world.ui();
  EXPECT_EQ(ui.panelSlide, 158);
  EXPECT_EQ(ui.panelSlideStep, 0);
  EXPECT_EQ(ui.sidePanelMode, kWarehousePanel);
  EXPECT_EQ(ui.warehouseTab, kUnitsTab);
  EXPECT_EQ(ui.playersPanelState, 1);
  EXPECT_TRUE(ui.tooltipsOn);
  EXPECT_FALSE(ui.gameStarted);
  // The menu box and the move-mode buttons are the 800 x 600 screen's own.
  for (const char* file : {"interface800x600.png", "800x600/maxi_msg_box.png", "messbox_text.png", "dirs.png",
                           "status.png", "map0/resources.png", "map0/cards.png", "up-down.png", "800x600/ENM.png",
                           "tab_text.png", "buy_tab.png", "warehouse_title.png"}) {
    // The fourth character is '0' in the two map0 names alone, so those are looked up under
    // data/QuickBattle/ and the other ten directly under data/.
    EXPECT_TRUE(world.pictures.loaded(std::string("data/") + (file[3] == '0' ? "QuickBattle/" : "") + file)) << file;
  }
  const int live = world.pictures.live();
  DeleteGameInterface();
  EXPECT_EQ(world.pictures.live(), live - 12);
}

TEST(GameInterface, SlidesTenPixelsAFrameAndTabAddsOneWithoutTurningBack) {
  InterfaceWorld world;
  world.load();
  GameInterface& ui = world.ui();
  // The step's sign gives the direction: -1 takes the slide down to 0 (panel shown), 1 takes it up
  // to the panel width (panel hidden), and 0 is rest.
  ui.panelSlideStep = -1;  // the game's first frame shows the panel
  std::vector<int> seen;
  // From 202, twenty frames of 10 leave 2, the twenty-first is cut to those last 2 pixels and
  // clears the step, and the twenty-second runs with the panel at rest.
  for (int frame = 0; frame < 22; ++frame) {
    ui.HandleSidePanelSlide();
    seen.push_back(ui.panelSlide);
  }
  EXPECT_EQ(seen[0], 192);
  EXPECT_EQ(seen[19], 2);
  EXPECT_EQ(seen[20], 0);  // stops exactly at 0
  EXPECT_EQ(ui.panelSlideStep, 0);

  input().keys = {K_TAB};  // shown: Tab slides it out, 11 pixels on the frame of the press
  // One pixel comes from the key and ten from the ordinary slide, because the press sets the step
  // to 1 and the panel already moves in the same call: 0 + 1 + 10 = 11.
  ui.HandleSidePanelSlide();
  EXPECT_EQ(ui.panelSlide, 11);
  EXPECT_EQ(ui.panelSlideStep, 1);
  EXPECT_TRUE(input().keys.empty());  // the key was waited for

  input().keys = {K_TAB};  // while moving: the direction stays, one more pixel
  ui.HandleSidePanelSlide();
  EXPECT_EQ(ui.panelSlide, 22);
  EXPECT_EQ(ui.panelSlideStep, 1);
  // From 22 the width is reached after 18 frames, 22 + 180 = 202; the remaining twelve prove that
  // the slide stays there instead of running past it.
  for (int frame = 0; frame < 30; ++frame) ui.HandleSidePanelSlide();
  EXPECT_EQ(ui.panelSlide, 202);  // stops exactly at the width
  EXPECT_EQ(ui.panelSlideStep, 0);

  input().keys = {K_TAB};  // hidden: Tab slides it in
  ui.HandleSidePanelSlide();
  EXPECT_EQ(ui.panelSlide, 202 - 11);
}

TEST(GameInterface, TabsSitWhereTheLayoutPutsThemInBothLayouts) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.width);
    InterfaceWorld world;
    input().width = c.width;
    input().height = c.height;
    world.load();
    world.started();
    GameInterface& ui = world.ui();
    world.clearDraws();
    ui.DrawSidePanel();
    // Both labels come from one picture, cut into two halves of 20 rows. Index 0 is the region
    // view's tab and index 1 the warehouse's, the order TabRect uses too.
    const auto labels = world.callsOf(ui.tabLabelsPicture, "scaled");
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].x, c.width - c.panelWidth + c.labelX);
    EXPECT_EQ(labels[0].y, c.firstLabelY);
    EXPECT_EQ(labels[0].b, 0);  // the top half
    EXPECT_EQ(labels[0].d, 20);
    EXPECT_EQ(labels[1].x, c.width - c.panelWidth + c.labelX);
    EXPECT_EQ(labels[1].y, c.secondLabelY);
    EXPECT_EQ(labels[1].b, 20);
    EXPECT_EQ(labels[1].d, 40);
    // The warehouse is the current mode: its tab white, the other black.
    EXPECT_EQ(labels[1].r + labels[1].g + labels[1].bl, 3.0f);
    EXPECT_EQ(labels[0].r + labels[0].g + labels[0].bl, 0.0f);

    // The backdrop of the warehouse mode, 2 margins wider than the panel, left of it by one margin.
    const auto backdrop = world.callsOf(ui.interfacePicture, "scaled");
    ASSERT_EQ(backdrop.size(), 1u);
    const InterfaceLayout& l = InterfaceLayoutTable(LayoutIndex(c.width, c.height));
    EXPECT_EQ(backdrop[0].a, l.panelBackdropX + l.panelBackdropStep);
    EXPECT_EQ(backdrop[0].c - backdrop[0].a, 2 * l.panelBackdropMargin + c.panelWidth);
    EXPECT_EQ(backdrop[0].d, c.height);
    EXPECT_EQ(backdrop[0].x, c.width - c.panelWidth - l.panelBackdropMargin);

    // Hit rectangles at rest and half slid: x from W - pw + 2s + left to W + s + right.
    for (int s : {0, c.panelWidth / 2}) {
      // The left edge moves twice as fast as the right one, so the rectangle narrows as the panel
      // leaves: at 1024 with s = 101 it runs from 1014 to 1145, 131 wide instead of the 232 at
      // rest.
      ui.panelSlide = s;
      const ScreenRect region = ui.TabRect(0), warehouse = ui.TabRect(1);
      EXPECT_EQ(region.x1, c.width - c.panelWidth + 2 * s + c.hitLeft);
      EXPECT_EQ(region.x2, c.width + s + c.hitRight);
      EXPECT_EQ(region.y1, c.tabsY);
      EXPECT_EQ(region.y2, c.tabsY + c.tabHeight);
      EXPECT_EQ(warehouse.y1, c.tabsY + c.tabStep);
      EXPECT_EQ(warehouse.y2, c.tabsY + c.tabStep + c.tabHeight);
    }
  }
}

TEST(GameInterface, TabClicksSwitchModeOnlyForAHumanPlayerWithNothingShown) {
  InterfaceWorld world;
  world.load();
  world.started();
  GameInterface& ui = world.ui();
  const ScreenRect tab = ui.TabRect(0);

  // Tab bounds are exclusive, so x1 misses and x1 + 1 hits, unlike the end-turn button, whose
  // edges count as inside. A miss must leave the latch clear.
  InterfaceWorld::clickAt(tab.x1, tab.y1 + 5);  // on the bound: outside
  ui.HandleSidePanel();
  EXPECT_EQ(ui.sidePanelMode, kWarehousePanel);
  EXPECT_FALSE(input().latch);

  // This one press serves the three calls below. Each refusal leaves the mode alone and the press
  // usable, so once the message is gone and the player is human again the same click is accepted
  // without another clickAt.
  InterfaceWorld::clickAt(tab.x1 + 1, tab.y1 + 5);
  world.turns().messageShown = 1;  // busy
  ui.HandleSidePanel();
  EXPECT_EQ(ui.sidePanelMode, kWarehousePanel);
  world.turns().messageShown = 0;

  world.player(0).playingType = COMPUTER;
  ui.HandleSidePanel();
  EXPECT_EQ(ui.sidePanelMode, kWarehousePanel);
  world.player(0).playingType = HUMAN;

  ui.HandleSidePanel();
  EXPECT_EQ(ui.sidePanelMode, kRegionViewPanel);
  EXPECT_TRUE(input().latch);

  // Drawn white while it is the mode, even under the mouse; the other tab hovers.
  world.clearDraws();
  ui.DrawSidePanel();
  auto labels = world.callsOf(ui.tabLabelsPicture, "scaled");
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].r + labels[0].g + labels[0].bl, 3.0f);
  const ScreenRect other = ui.TabRect(1);
  input().my = other.y1 + 5;
  world.clearDraws();
  ui.DrawSidePanel();
  labels = world.callsOf(ui.tabLabelsPicture, "scaled");
  EXPECT_EQ(labels[1].r, ui.hoverTint.x);
  EXPECT_EQ(labels[1].bl, ui.hoverTint.z);
}

// slide and start are panelSlide and viewScrollX before the call; limit and after are the expected
// scrollLimitX and viewScrollX. A mouse at (-1, -1) is on neither arrow.
struct ScrollCase {
  const char* what;
  float mapWidth;
  int slide;
  std::vector<int> keys;
  int mx, my;
  int start;
  int limit, after;
};

TEST(GameInterface, ScrollsByArrowsAndKeysWithinTheClamp) {
  // The limit is the screen width less the map's width less the visible part of the panel: 1024 -
  // 1200 - 202 = -378 for the wide map. One call moves by 10 and is then held between the limit
  // and 0, so -375 - 10 = -385 ends at -378. Keys are taken before arrows. For the narrow map the
  // limit is 1024 - 600 = 424, above 0, and the view lands on it although no key is pressed.
  const ScrollCase cases[] = {
      {"wide map, right key", 1200, 0, {K_RIGHT}, -1, -1, 0, 1024 - 1200 - 202, -10},
      {"wide map, right key at the limit", 1200, 0, {K_RIGHT}, -1, -1, -375, -378, -378},
      {"wide map, left key at the left edge", 1200, 0, {K_LEFT}, -1, -1, 0, -378, 0},
      {"left key wins over the right arrow", 1200, 0, {K_LEFT}, 780, 350, -100, -378, -90},
      {"right arrow wins over the left arrow's key-less rest", 1200, 0, {}, 780, 350, -100, -378, -110},
      {"left arrow", 1200, 0, {}, 20, 340, -100, -378, -90},
      {"right key wins over the left arrow", 1200, 0, {K_RIGHT}, 20, 340, -100, -378, -110},
      {"map as wide as the screen, panel hidden", 1024, 202, {K_RIGHT}, -1, -1, 0, 0, 0},
      {"map as wide as the screen, panel shown", 1024, 0, {K_RIGHT}, -1, -1, -200, -202, -202},
      {"narrow map is shown shifted right", 600, 202, {}, -1, -1, 0, 424, 424},
  };
  for (const ScrollCase& c : cases) {
    SCOPED_TRACE(c.what);
    InterfaceWorld world;
    // Entry 0 of the fixture's sizes belongs to the map picture; its width is replaced before load
    // so that the map comes in with the width of the case.
    world.pictures.sizes[0].second.first = c.mapWidth;
    world.load();
    GameInterface& ui = world.ui();
    ui.panelSlide = c.slide;
    ui.viewScrollX = c.start;
    ui.viewScrollY = 7;
    input().keys = c.keys;
    input().mx = c.mx;
    input().my = c.my;
    ui.HandleScrolling();
    EXPECT_EQ(ui.scrollLimitX, c.limit);
    EXPECT_EQ(ui.viewScrollX, c.after);
    EXPECT_EQ(ui.viewScrollY, 0);
  }
}

TEST(GameInterface, ArrowsAreHiddenOnlyForAScreenWideMapWithThePanelAway) {
  InterfaceWorld world;
  world.pictures.sizes[0].second.first = 1024;
  world.load();
  GameInterface& ui = world.ui();
  // After load the panel is still hidden and the map is exactly as wide as the screen, so nothing
  // is left to scroll to and no arrow is drawn.
  world.clearDraws();
  ui.DrawScrollArrows();
  EXPECT_TRUE(world.callsOf(ui.scrollArrowsPicture, "scaled").empty());
  // The shown panel covers 202 pixels of the same map, which makes scrolling useful again. No
  // clearDraws is needed in between, because the first call drew no arrows.
  ui.panelSlide = 0;
  ui.DrawScrollArrows();
  const auto arrows = world.callsOf(ui.scrollArrowsPicture, "scaled");
  ASSERT_EQ(arrows.size(), 2u);
  EXPECT_EQ(arrows[0].a, 32);  // left arrow cell
  EXPECT_EQ(arrows[0].x, 10);
  EXPECT_EQ(arrows[0].y, 768 / 2 - 50);
  EXPECT_EQ(arrows[1].b, 32);  // right arrow cell
  EXPECT_EQ(arrows[1].x, 768);
  EXPECT_GE(arrows[0].alpha, 0.2f);
  EXPECT_LE(arrows[0].alpha, 1.0f);
}

TEST(GameInterface, TerritoryCellsShareTwoHundredFortyPixels) {
  // 240 pixels are divided by the regions in whole numbers, at most 20 each: 240 / 42 gives 5, 240
  // / 13 gives 18, and a single region is cut from 240 to 20. Zero and negative counts give 20 as
  // well, so a count of 0 must not reach the division.
  const int32_t cases[][2] = {{42, 5}, {12, 20}, {13, 18}, {1, 20}, {0, 20}, {-3, 20}};
  for (const auto& c : cases) EXPECT_EQ(GameInterface::TerritoryCellWidth(c[0]), c[1]) << c[0];

  InterfaceWorld world;  // regions 0 and 1 of player 0, 2 of player 1, 3 nobody's
  world.load();
  world.started();
  world.clearDraws();
  world.ui().DrawTerritoryBar();
  const auto cells = world.callsOf(world.ui().interfacePicture, "fill");
  // Four regions would give 60 pixels each and are cut to 20. The region without an owner gets no
  // cell, hence three and not four.
  ASSERT_EQ(cells.size(), 3u);
  const int y = 768 - 3 * 37 + 9;
  const float expected[3][2] = {{20, 39}, {40, 58}, {60, 78}};  // a player's last cell ends 2 short
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(cells[k].a, expected[k][0]);
    EXPECT_EQ(cells[k].c, expected[k][1]);
    EXPECT_EQ(cells[k].b, y);
    EXPECT_EQ(cells[k].d, y + 20);
  }
  EXPECT_EQ(cells[2].bl, 1.0f);  // player 1 is blue
  EXPECT_EQ(cells[0].r, 1.0f);
}

TEST(GameInterface, AMapWithoutRegionsDrawsItsBarsWithoutDividing) {
  InterfaceWorld world(0);
  // Replaces regions.txt before load with a map name and three resources but no regions, which
  // would make both the cell width and the players' shares a division by 0.
  world.write("regions.txt", rulestest::file({"MapName:Empty", "resource0:Wood", "resource1:Iron", "resource2:Gold"}));
  world.load();
  world.started();
  world.clearDraws();
  world.ui().DrawTerritoryBar();
  world.ui().DrawPlayersPanel();
  EXPECT_TRUE(world.callsOf(world.ui().interfacePicture, "fill").empty());
  EXPECT_EQ(uitest::find(world.fontLog, "0%").size(), 1u);
}

TEST(GameInterface, PlayersPanelShowsTheCurrentPlayerOrEveryPlayer) {
  InterfaceWorld world;
  world.load();
  world.started();
  GameInterface& ui = world.ui();
  world.stocks(0, 12, 3, 4, 5);
  world.player(0).Kills = 2;
  world.player(0).Losts = 1;
  ui.DrawPlayersPanel();
  EXPECT_EQ(uitest::find(world.fontLog, "Red").size(), 1u);
  EXPECT_EQ(uitest::find(world.fontLog, "Blue").size(), 0u);
  const auto stock = uitest::find(world.fontLog, "12(0)");
  ASSERT_EQ(stock.size(), 1u);
  EXPECT_EQ(stock[0].x, 300);
  EXPECT_EQ(stock[0].y, 15);
  EXPECT_EQ(uitest::find(world.fontLog, "Kills(2) Losts(1)").size(), 1u);
  EXPECT_EQ(uitest::find(world.fontLog, "50%").size(), 1u);  // 2 of 4 regions

  ui.playersPanelState = 2;
  world.clearDraws();
  ui.DrawPlayersPanel();
  const auto blue = uitest::find(world.fontLog, "Blue");
  ASSERT_EQ(blue.size(), 1u);
  EXPECT_EQ(blue[0].y, 37 + 15);
  EXPECT_EQ(blue[0].b, 1.0f);
  EXPECT_EQ(uitest::find(world.fontLog, "25%").size(), 1u);
  const auto strips = world.callsOf(ui.statusPicture, "draw");
  ASSERT_EQ(strips.size(), 2u);
  EXPECT_EQ(strips[1].b, 37);
  EXPECT_EQ(strips[1].dy, 37);

  // While the resources are delivered, the item being counted in is white; the last two columns
  // keep the recruits' colour.
  TurnLinks turn = GetTurnLinks();
  turn.resourceDelivery = [](int32_t remaining[4]) {
    // An entry of 0 has been counted in, and the first that is not 0 is the one under way; so here
    // item 1 turns white while items 2 and 3 wait.
    const int32_t left[4] = {0, 5, 3, 2};
    for (int k = 0; k < 4; ++k) remaining[k] = left[k];
    return true;
  };
  SetTurnLinks(&turn);
  ui.playersPanelState = 1;
  world.clearDraws();
  ui.DrawPlayersPanel();
  const float whites[4] = {0, 1, 0, 0};
  const char* items[4] = {"12(0)", "3(0)", "4(0)", "5(0)"};
  for (int k = 0; k < 4; ++k) {
    const auto item = uitest::find(world.fontLog, items[k]);
    ASSERT_EQ(item.size(), 1u) << items[k];
    EXPECT_EQ(item[0].g, whites[k]) << items[k];  // red player: green only in white
  }
  turn.resourceDelivery = [](int32_t remaining[4]) {
    const int32_t left[4] = {0, 0, 0, 2};
    for (int k = 0; k < 4; ++k) remaining[k] = left[k];
    return true;
  };
  SetTurnLinks(&turn);
  world.clearDraws();
  ui.DrawPlayersPanel();
  EXPECT_EQ(uitest::find(world.fontLog, "5(0)").at(0).g, 1.0f);
  EXPECT_EQ(uitest::find(world.fontLog, "Kills(2) Losts(1)").at(0).g, 1.0f);
  EXPECT_EQ(uitest::find(world.fontLog, "50%").at(0).g, 1.0f);
  turn.resourceDelivery = nullptr;
  SetTurnLinks(&turn);
  ui.playersPanelState = 2;

  // A resource's tooltip under the mouse: the second icon of the second row.
  input().mx = 1024 * 250 / 1024 + 80 + 40;
  // The mouse is at x 250 + 80 + 40 = 370, in the second 80-pixel column, and y 47 lies in Blue's
  // row, 37 to 74. The tooltip hangs below the mouse, its box from 87 to 117 and its text at 97.
  input().my = 37 + 10;
  world.clearDraws();
  ui.DrawPlayersPanel();
  const auto tip = uitest::find(world.fontLog, "Iron:0(0)");
  ASSERT_EQ(tip.size(), 1u);
  EXPECT_EQ(tip[0].y, input().my + 50);
  EXPECT_EQ(tip[0].r + tip[0].g + tip[0].b, 0.0f);
  const auto box = world.callsOf(ui.interfacePicture, "fill");
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].b, input().my + 40);
  EXPECT_EQ(box[0].d, input().my + 70);
  EXPECT_EQ(box[0].bl, 0.5f);
}

TEST(GameInterface, AMessagePulsesForTenSecondsAndThenVanishes) {
  InterfaceWorld world;
  world.load();
  world.started();
  GameInterface& ui = world.ui();
  // The tick is fixed by hand, so the message's age is exact and the test does not wait: posted at
  // 50000, it is 9999 old at the first draw and 10000 at the second.
  SetGameTickOverride(true, 50000);
  world.turns().PostMessage(kMsgEndTurn, kInfoMessage, 1);
  ASSERT_TRUE(world.turns().newestInfoShown);
  const char* text = GameMessageText(kMsgEndTurn);

  SetGameTickOverride(true, 59999);
  ui.DrawStatusBar();
  auto shown = uitest::find(world.fontLog, text);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].x, 17);
  EXPECT_EQ(shown[0].y, 768 - 24);
  EXPECT_EQ(shown[0].b, 1.0f);  // player 1's colour
  EXPECT_LT(shown[0].a, 1.0f);  // pulsing
  EXPECT_TRUE(world.turns().newestInfoShown);

  SetGameTickOverride(true, 60000);  // 10 s old: drawn once more in full, then put away
  world.clearDraws();
  ui.DrawStatusBar();
  shown = uitest::find(world.fontLog, text);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].a, 1.0f);
  EXPECT_FALSE(world.turns().newestInfoShown);
  world.clearDraws();
  ui.DrawStatusBar();
  EXPECT_TRUE(uitest::find(world.fontLog, text).empty());

  // A refusal, with one status line: the strip only, never a message.
  world.turns().PostMessage(kMsgEndTurn, kRefusalMessage, -1);
  input().statusLines = 1;
  world.clearDraws();
  ui.DrawStatusBar();
  EXPECT_TRUE(world.fontLog.calls.empty());
  const auto strips = world.callsOf(ui.statusPicture, "draw");
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].dy, 768 - 37);
  EXPECT_EQ(ui.BarLine(), 768 - 28);
  // The refusal survived the draw with one status line. With three lines it appears one strip
  // above the info message's place: 768 - 24 - 37 = 768 - 61.
  input().statusLines = 3;
  world.clearDraws();
  ui.DrawStatusBar();
  shown = uitest::find(world.fontLog, text);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].y, 768 - 61);
  EXPECT_EQ(shown[0].r + shown[0].g + shown[0].b, 0.0f);  // nobody's message is black
}

TEST(GameInterface, EndTurnButtonBoundsAreIncludedAndWaitForFightsAndWindows) {
  // Each refusing row has one obstacle and leaves the rest clear, so a failure names the guard
  // that broke. dx and dy count from the button's top left corner.
  struct Case {
    const char* what;
    int dx, dy;
    bool busy, details, computer, overlay;
    bool ends;
  };
  const Case cases[] = {
      {"top left corner", 0, 0, false, false, false, false, true},
      {"bottom right corner", 110, 20, false, false, false, false, true},
      {"left of it", -1, 5, false, false, false, false, false},
      {"below it", 50, 21, false, false, false, false, false},
      {"while a fight is played out", 50, 10, true, false, false, false, false},
      {"while the fight window is open", 50, 10, false, true, false, false, false},
      {"a computer's turn", 50, 10, false, false, true, false, false},
      {"the menu open", 50, 10, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InterfaceWorld world;
    world.load();
    world.started();
    GameInterface& ui = world.ui();
    const int y = ui.BarLine();
    input().fightBusy = c.busy;
    input().detailsOpen = c.details;
    ui.menuOpen = c.overlay;
    if (c.computer) world.player(0).playingType = COMPUTER;
    InterfaceWorld::clickAt(695 + c.dx, y + c.dy);
    ui.HandleEndTurn();
    EXPECT_EQ(world.turns().currentPlayer, c.ends ? 1 : 0);
    EXPECT_EQ(input().latch, c.ends);
    // The accepted sound comes last (the next turn's start may add its own before it).
    EXPECT_EQ(!world.record.sounds.empty() && world.record.sounds.back(), c.ends);
    if (!c.ends) {
      EXPECT_TRUE(world.record.sounds.empty());
    }
  }
}

TEST(GameInterface, PlayersPanelFoldsOnAClickAndStaysFoldedWhileTheFightWindowIsOpen) {
  InterfaceWorld world;
  world.load();
  world.started();
  GameInterface& ui = world.ui();
  // The panel's clicks go through HandleEndTurn as well, and a click on a visible row switches
  // between states 1 and 2.
  InterfaceWorld::clickAt(100, 20);
  ui.HandleEndTurn();
  EXPECT_EQ(ui.playersPanelState, 2);
  InterfaceWorld::clickAt(100, 60);  // the second row
  ui.HandleEndTurn();
  EXPECT_EQ(ui.playersPanelState, 1);
  // y 60 was inside the second row, 37 to 74, while two rows were shown; after folding, the first
  // row ends at 37 and the same click hits nothing, so it is not latched either.
  InterfaceWorld::clickAt(100, 60);  // one row only now
  ui.HandleEndTurn();
  EXPECT_EQ(ui.playersPanelState, 1);
  EXPECT_FALSE(input().latch);
  InterfaceWorld::clickAt(1024 * 815 / 1024, 20);  // right of it
  ui.HandleEndTurn();
  EXPECT_EQ(ui.playersPanelState, 1);

  // With the fight window open a click can still fold the panel, 2 to 1, but not unfold it, so the
  // second click leaves 1.
  ui.playersPanelState = 2;
  input().detailsOpen = true;
  InterfaceWorld::clickAt(100, 20);
  ui.HandleEndTurn();
  EXPECT_EQ(ui.playersPanelState, 1);
  InterfaceWorld::clickAt(100, 20);
  ui.HandleEndTurn();
  EXPECT_EQ(ui.playersPanelState, 1);
}

TEST(GameInterface, EndTurnBarShowsTheSummaryAndTheTurnClock) {
  InterfaceWorld world;
  world.load();
  world.started();
  GameInterface& ui = world.ui();
  TurnLinks turn = GetTurnLinks();
  turn.eventCount = [](int32_t) { return 3; };
  turn.eventAt = [](int32_t, int32_t index, int32_t* condition, int32_t* state) {
    // Event 0 supplies the clock's text and is no victory condition; the two victory events supply
    // the summary, their briefs joined by " / ".
    const int32_t kinds[3] = {0, kTurnVictory, kConquerRegionVictory};
    *condition = kinds[index];
    *state = 0;
    return true;
  };
  turn.eventBrief = [](int32_t, int32_t index) {
    static const char* briefs[3] = {"12s", "turn 5", "all"};
    return briefs[index];
  };
  SetTurnLinks(&turn);
  input().timeover = true;
  ui.DrawEndTurnBar();
  const int y = ui.BarLine();
  const auto button = uitest::find(world.fontLog, "end turn");
  ASSERT_EQ(button.size(), 1u);
  // The fixture's font is 8 pixels per character, which the x checks here rest on: "end turn" is
  // 64 wide and starts at 695 + 23 = 718.
  EXPECT_EQ(button[0].x, 695 + (110 - 8 * 8) / 2);
  EXPECT_EQ(button[0].y, y + 3);
  const auto summary = uitest::find(world.fontLog, "turn 5 / all");
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].x + 8 * 12, 685);
  const auto clock = uitest::find(world.fontLog, "12s");
  ASSERT_EQ(clock.size(), 1u);
  // The clock ends 5 pixels before the summary, at 584, so its place moves with the summary's
  // length. Without a summary the same gap gives the 680 expected below.
  EXPECT_EQ(clock[0].x + 8 * 3, 685 - 8 * 12 - 5);
  EXPECT_EQ(clock[0].r + clock[0].g + clock[0].b, 0.0f);

  world.player(0).playingType = COMPUTER;  // only the clock, right-aligned to 680
  world.clearDraws();
  ui.DrawEndTurnBar();
  EXPECT_TRUE(uitest::find(world.fontLog, "end turn").empty());
  EXPECT_TRUE(world.callsOf(ui.interfacePicture, "fill").empty());
  const auto alone = uitest::find(world.fontLog, "12s");
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(alone[0].x + 8 * 3, 680);
}

}  // namespace
