// The warehouse page: the waiting units and cards, placing them by click, the shop tab switch,
// the two shops with their icons, prices and descriptions, choosing by click and buying by
// double click.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InterfaceFixture.h"

namespace {

using uitest::input;
using uitest::InterfaceWorld;

// At 1024 x 768 the shop starts at (833, 326): icon n spans x 833 + 45 (n % 4) and y 346 + 60 (n / 4).
int iconX(int n) { return 833 + 45 * (n % 4) + 20; }
// The 346 is the shop's y 326 plus 20, and the last terms of iconX and iconY move the point from a
// cell's corner to well inside it. Place 5, in the second row, gives x 833 + 45 + 20 = 898 and y
// 346 + 60 + 30 = 436.
int iconY(int n) { return 346 + 60 * (n / 4) + 30; }

/** Type 1 is for player 1 only, so player 0's shop shows types 0 and 2. */
std::string unitsWithAGap() {
  // Archers have id 2 but icon 3, so a test can tell whether the drawing used the type's number,
  // its place in the shop or its icon. They cost no iron, which keeps them affordable where
  // Militia are not.
  return rulestest::file({"id:0", "name:Militia", "icon:0", "saleable:0,1,", "attack:2", "defense:3", "hp:10",
                          "speed:2", "Wood:2", "Iron:1", "Gold:0", "recruits:1", "---",
                          "id:1", "name:Knights", "icon:1", "saleable:1,", "attack:6", "defense:5", "hp:20",
                          "speed:4", "Wood:1", "Iron:1", "Gold:1", "recruits:1", "---",
                          "id:2", "name:Archers", "icon:3", "saleable:0,1,", "attack:4", "defense:2", "hp:7",
                          "speed:3", "Wood:4", "Iron:0", "Gold:0", "recruits:1", "---"});
}

// Fixture for the page. SetUp prepares the pictures and the unit file but loads nothing, so a test
// can still replace a data file before it calls load() itself.
class Warehouse : public testing::Test {
 protected:
  void SetUp() override {
    using Size = std::pair<std::string, std::pair<float, float>>;
    // The source rectangles expected below follow from these sizes: 280 / 7 = 40 for a card's
    // width, 52 / 2 = 26 for a shop tab's height, 40 / 2 = 20 for a title's height and 52 / 2 = 26
    // for a flag's width. Changing a size here shifts those numbers.
    for (const Size& size : {Size{"army.png", {55.0f, 275.0f}}, Size{"cards.png", {280.0f, 60.0f}},
                             Size{"buy_tab.png", {194.0f, 52.0f}}, Size{"warehouse_title.png", {176.0f, 40.0f}},
                             Size{"flag.png", {52.0f, 26.0f}}}) {
      world.pictures.sizes.push_back(size);
    }
    world.write("units_info.txt", unitsWithAGap());
  }
  // Call this after all data files are written and before touching stocks or the interface. It
  // leaves region 0 selected, which is player 0's, so a placing click has a target that accepts
  // it.
  void load() {
    world.load();
    world.started();
    world.map().selectedRegion = 0;
  }
  GameInterface& ui() { return world.ui(); }
  KGraphic* army() { return world.players().sharedArmyPicture; }
  /** The newest refusal's code; -1 when there is none. */
  int32_t newestRefusal() {
    // Newest() gives null while no refusal has been posted, so the pointer is tested before its
    // code is read.
    const GameMessage* m = world.turns().refusalMessages.Newest();
    return m ? m->code : -1;
  }
  /** The mouse at (x, y) with the button up. */
  static void hover(int x, int y) {
    // The latch is left as it was, so a test that depends on it has to set it itself or go through
    // clickAt.
    input().mx = x;
    input().my = y;
    input().buttonDown = false;
  }
  // Picks the texts that start exactly at x, in the order drawn. With x 850 this isolates the
  // description column from other text on the page.
  std::vector<uitest::Text> textsAt(int x) {
    std::vector<uitest::Text> out;
    for (const uitest::Text& t : uitest::texts(world.fontLog)) {
      if (t.x == x) out.push_back(t);
    }
    return out;
  }

  InterfaceWorld world;
};

TEST_F(Warehouse, AnUnsaleableTypeTakesNoPlaceInTheDrawingOrTheDoubleClick) {
  load();
  // After the player the amounts are wood, iron, gold and recruits. Fifty of each makes all prices
  // affordable, so the shop place alone decides what happens here.
  world.stocks(0, 50, 50, 50, 50);
  hover(iconX(1), iconY(1));
  ui().DrawUnitShop();
  auto icons = world.callsOf(army(), "scaled");
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].b, 0);  // Militia's icon 0
  // A unit picture starts 10 left of its cell: place 0 is drawn at 823 and place 1 at 868.
  EXPECT_EQ(icons[0].x, 833 - 10);
  EXPECT_EQ(icons[0].y, 346);
  // In these calls b and d are the top and bottom of the source rectangle. Icon 3 is cut from 165
  // to 220 in a picture of 55-high rows.
  EXPECT_EQ(icons[1].b, 3 * 55);  // Archers' icon 3 moved up into the second place
  EXPECT_EQ(icons[1].d, 4 * 55);
  EXPECT_EQ(icons[1].x, 833 + 45 - 10);
  EXPECT_EQ(uitest::find(world.fontLog, "Archers").size(), 1u);  // the hovered one's description

  ui().BuyUnitUnderMouse();  // the same place buys the type drawn there
  const auto waiting = rulestest::ids(world.units().pendingUnits[0], kWaitingCapacity);
  ASSERT_EQ(waiting.size(), 1u);
  // Type 2 proves that the purchase maps place 1 through the same list of saleable types as the
  // drawing. Using the place as the type would buy type 1, which player 0 may not have.
  EXPECT_EQ(world.units().stacks[waiting[0]].type, 2);
  EXPECT_EQ(world.units().shop[2].highlighted, world.units().shop[2].highlightValue);
  EXPECT_EQ(world.units().shop[0].highlighted, 0);

  // Player 0 has two saleable types, so place 2 is empty and the waiting list must stay at the one
  // unit bought above.
  hover(iconX(2), iconY(2));  // nothing in the third place
  ui().BuyUnitUnderMouse();
  EXPECT_EQ(ListLength(world.units().pendingUnits[0], kWaitingCapacity), 1);

  world.turns().currentPlayer = 1;  // player 1 sees all three
  // Draw calls pile up in the logs, so without this the two icons of player 0's drawing would be
  // counted with player 1's three.
  world.clearDraws();
  ui().DrawUnitShop();
  icons = world.callsOf(army(), "scaled");
  ASSERT_EQ(icons.size(), 3u);
  // Knights now fill the second place, with icon 1 cut from y 55, and the third place holds a type
  // again.
  EXPECT_EQ(icons[1].b, 55);
  EXPECT_EQ(ui().ShopIconCount(), 3);
}

TEST_F(Warehouse, WithNoSaleableTypeTheUnitShopShowsOnlyTheHint) {
  // Replaces the fixture's unit file, so it has to come before load(). The one type left is for
  // player 1, which makes player 0's shop empty.
  world.write("units_info.txt", rulestest::file({"id:0", "name:Militia", "icon:0", "saleable:1,", "Wood:1", "---"}));
  load();
  hover(iconX(0), iconY(0));
  ui().DrawUnitShop();
  EXPECT_TRUE(world.callsOf(army(), "scaled").empty());
  // Right-aligned to 20 left of the 1024 screen's edge by the widest line, 16 glyphs of 8.
  const char* lines[4] = {"move mouse over", "any icons above", "to see a", "description here"};
  // The four lines share one left edge, 1024 - 128 - 20 = 876, although they differ in length, and
  // stand at y 570, 590, 610 and 630.
  for (int k = 0; k < 4; ++k) {
    const auto line = uitest::find(world.fontLog, lines[k]);
    ASSERT_EQ(line.size(), 1u) << lines[k];
    EXPECT_EQ(line[0].x, 1024 - 16 * 8 - 20);
    EXPECT_EQ(line[0].y, 570 + 20 * k);
    EXPECT_EQ(line[0].r + line[0].g + line[0].b, 0.0f);
  }
  // With the mouse on place 0 of an empty shop, the purchase must find no type and add nothing to
  // the waiting list.
  ui().BuyUnitUnderMouse();
  EXPECT_EQ(ListLength(world.units().pendingUnits[0], kWaitingCapacity), 0);
}

TEST_F(Warehouse, UnitDescriptionShowsWhatTheTypeCostsAndWhatIsMissing) {
  load();
  world.stocks(0, 5, 0, 5, 5);  // one iron short of Militia's 1; Archers need none
  hover(iconX(0), iconY(0));
  ui().DrawUnitShop();
  const Vec3 tint = ui().hoverTint;
  struct Line {
    const char* text;
    int y;
    bool missing;
  };
  // The y values are part of the check: the name stands apart at 475, the abilities run from 500
  // in steps of 15, and the prices start again at 570 after a wider gap.
  const Line expected[] = {{"Militia", 475, false},   {"attack (2)", 500, false}, {"defense (3)", 515, false},
                           {"HP (10)", 530, false},   {"speed (2)", 545, false},  {"Wood (2)", 570, false},
                           {"Iron (1)", 585, true},  {"Gold (0)", 600, false},   {"recruits (1)", 615, false}};
  const auto lines = textsAt(850);
  // Stops the test when the count differs, because the loop below indexes expected by the position
  // in lines.
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(expected[k].text);
    EXPECT_EQ(lines[k].text, expected[k].text);
    EXPECT_EQ(lines[k].y, expected[k].y);
    // A missing resource is written in the hover tint and the others in black, so with no iron the
    // line "Iron (1)" is the single tinted one.
    EXPECT_EQ(lines[k].r, expected[k].missing ? tint.x : 0.0f);
    EXPECT_EQ(lines[k].b, expected[k].missing ? tint.z : 0.0f);
  }
  // Too dear: half intensity and half alpha, hovered or not; the affordable one stays white.
  const auto icons = world.callsOf(army(), "scaled");
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].r, 0.5f);
  EXPECT_EQ(icons[0].alpha, 0.5f);
  EXPECT_EQ(icons[1].r, 1.0f);
  EXPECT_EQ(icons[1].alpha, 1.0f);

  world.stocks(0, 9, 9, 9, 0);  // the recruits short; the player's pictures tinted: hover tint
  world.player(0).tintArmy = 1;
  hover(iconX(1), iconY(1));
  world.clearDraws();
  ui().DrawUnitShop();
  EXPECT_EQ(uitest::find(world.fontLog, "recruits (1)").at(0).r, tint.x);
  // The grey of a type that is too dear wins over the tint, even with tintArmy set and the mouse
  // on the icon.
  EXPECT_EQ(world.callsOf(army(), "scaled").at(1).r, 0.5f);
  // One of the recruits was the whole shortage, so with 9 of them the same hovered icon changes
  // from grey to the full tint.
  world.stocks(0, 9, 9, 9, 9);
  world.clearDraws();
  ui().DrawUnitShop();
  const auto hovered = world.callsOf(army(), "scaled").at(1);
  EXPECT_EQ(hovered.r, tint.x);
  EXPECT_EQ(hovered.bl, tint.z);
  EXPECT_EQ(hovered.alpha, 1.0f);
  world.player(0).tintArmy = 0;  // untinted pictures stay white under the mouse
  world.clearDraws();
  ui().DrawUnitShop();
  EXPECT_EQ(world.callsOf(army(), "scaled").at(1).bl, 1.0f);
}

TEST_F(Warehouse, CardPricesGrowWithTheCardsThePlayerHoldsOnRegionsAndInTheWarehouse) {
  load();
  world.stocks(0, 100, 100, 100, 0);
  ASSERT_TRUE(world.cards().AddCardToRegion(0, 0, 0));  // player 0's
  // If this card were counted too, the first wood price below would be 30 and not 20.
  ASSERT_TRUE(world.cards().AddCardToRegion(2, 0, 0));  // player 1's: no part of player 0's price
  ui().warehouseTab = kCardsTab;
  hover(iconX(0), iconY(0));
  const struct {
    const char* wood;
    const char* gold;
  } prices[] = {{"Wood(20)", "Gold(10)"}, {"Wood(30)", "Gold(15)"}, {"Wood(40)", "Gold(20)"}};
  // A price is the base times one more than the number of cards held. Sawmill's base wood is 10:
  // one held gives 20, and the two purchases that follow raise it to 30 and then 40.
  for (const auto& price : prices) {
    SCOPED_TRACE(price.wood);
    world.clearDraws();
    // Drawn before buying, so the price read is the one the next purchase charges. The stock check
    // after the loop relies on this order.
    ui().DrawCardShop();
    EXPECT_EQ(uitest::find(world.fontLog, price.wood).size(), 1u);
    EXPECT_EQ(uitest::find(world.fontLog, price.gold).size(), 1u);
    EXPECT_EQ(uitest::find(world.fontLog, "Iron(0)").size(), 1u);
    ui().BuyCardUnderMouse();  // one more in the warehouse
  }
  EXPECT_EQ(ListLength(world.cards().warehouses[0], kWaitingCapacity), 3);
  // Leaves 10 wood and 55 gold. Had a purchase charged the price as it stood after the new card
  // was added, these sums would not match.
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{100 - 20 - 30 - 40, 100, 100 - 10 - 15 - 20, 0}));
}

TEST_F(Warehouse, CardIconsAreGreyWhenTooDearAndTintedWhenHovered) {
  load();
  world.stocks(0, 9, 9, 9, 0);  // Sawmill (10) too dear, Iron Mine (3) and Bombard (8) affordable
  ui().warehouseTab = kCardsTab;
  hover(iconX(1), iconY(1));
  ui().DrawCardShop();
  auto icons = world.callsOf(ui().cardIconsPicture, "scaled");
  ASSERT_EQ(icons.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    // Cards lie side by side in their picture, so a and c, the left and right source edges, vary
    // with the kind. Units are stacked, and there b and d vary.
    EXPECT_EQ(icons[k].a, 40 * k);  // a seventh of the picture each
    EXPECT_EQ(icons[k].c, 40 * k + 40);
    EXPECT_EQ(icons[k].d, 60);
    // Card icons are drawn at the cell's own left edge, without the shift of 10 that unit icons
    // have.
    EXPECT_EQ(icons[k].x, 833 + 45 * k);
    EXPECT_EQ(icons[k].y, 346);
  }
  EXPECT_EQ(icons[0].r, 0.5f);
  EXPECT_EQ(icons[0].alpha, 0.5f);
  EXPECT_EQ(icons[1].r, ui().hoverTint.x);
  EXPECT_EQ(icons[1].alpha, 1.0f);
  EXPECT_EQ(icons[2].r, 1.0f);
  hover(iconX(0), iconY(0));  // too dear under the mouse: still grey, the missing prices tinted
  world.clearDraws();
  ui().DrawCardShop();
  EXPECT_EQ(world.callsOf(ui().cardIconsPicture, "scaled").at(0).r, 0.5f);
  EXPECT_EQ(uitest::find(world.fontLog, "Wood(10)").at(0).r, ui().hoverTint.x);
  // A price of 0 is met by any stock, so it stays black beside the tinted wood price.
  EXPECT_EQ(uitest::find(world.fontLog, "Iron(0)").at(0).r, 0.0f);
}

TEST_F(Warehouse, CardDescriptionsEffectLineFollowsTheCataloguePlace) {
  // Eight kinds; the effect words are deliberately out of their usual order.
  std::vector<std::string> lines;
  // Kinds 0 and 7 share the word SAWMILL but expect different effect lines, a range and none. This
  // shows that the line is picked by the kind's position in the catalogue and not by its word.
  const char* effects[8] = {"SAWMILL", "ATOMIC", "GOLD_MINE", "ATTACK_INCREASE", "CONSCRIPTION", "IRON_MINE",
                            "ARMOR_INCREASE", "SAWMILL"};
  for (int k = 0; k < 8; ++k) {
    // Each kind gets its own numbers, increase 10 + k and range 20 + k, so the number drawn tells
    // both the field and the kind it came from. Kind 3 must show 13, never 23.
    for (const std::string& line :
         {"id:" + std::to_string(k), std::string("name:") + effects[k], "display_name:Card" + std::to_string(k),
          std::string(k == 1 ? "kind:ONE_TURN" : "kind:UNLIMITED"), std::string("Wood:1"), std::string("Iron:2"),
          std::string("Gold:3"), "increase:" + std::to_string(10 + k), "shooting_range:" + std::to_string(20 + k),
          std::string("---")}) {
      lines.push_back(line);
    }
  }
  world.write("cards_info.txt", rulestest::file(lines));
  load();
  ui().warehouseTab = kCardsTab;
  struct Case {
    int index;
    const char* duration;
    const char* effect;  // "" for none
    int pricesY;
  };
  // The prices start 25 below the last description line: at 540 after an effect line at 515, or at
  // 525 when the duration at 500 is the last one.
  const Case cases[] = {
      {0, "unlimited", "range: (20)", 540}, {1, "one turn", "inc: (*11)", 540}, {2, "unlimited", "inc: (*12)", 540},
      {3, "unlimited", "inc: (+13)", 540},  {6, "unlimited", "inc: (+16)", 540}, {7, "unlimited", "", 525},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Kinds 6 and 7 lie in the second row. Kind 7 is hovered at x 833 + 135 + 20 = 988 and y 346 +
    // 60 + 30 = 436.
    hover(iconX(c.index), iconY(c.index));
    world.clearDraws();
    ui().DrawCardShop();
    std::vector<std::pair<std::string, int>> expected = {{"Card" + std::to_string(c.index), 475}, {c.duration, 500}};
    if (c.effect[0]) expected.push_back({c.effect, 515});
    expected.push_back({"Wood(1)", c.pricesY});
    expected.push_back({"Iron(2)", c.pricesY + 15});
    expected.push_back({"Gold(3)", c.pricesY + 30});
    std::vector<std::pair<std::string, int>> drawn;
    for (const uitest::Text& t : textsAt(850)) drawn.push_back({t.text, t.y});
    // Comparing the whole lists also catches an extra line, a wrong order and an effect line drawn
    // where none belongs.
    EXPECT_EQ(drawn, expected);
  }
}

TEST_F(Warehouse, ShopTabSwitchesOnlyInsideTheCurrentTabOfTheWarehousePage) {
  load();
  // The shop tabs picture is 52 high: halves of 26 from y 297.
  struct Case {
    const char* what;
    int tab, mx, my, mode;
    bool computer, menu;
    bool switches;
  };
  // The press has to land on the half belonging to the tab now shown, and this flips to the other.
  // Bounds are exclusive: x 927 and 1017 miss the units half, x 920 misses the cards half, and y
  // 323 = 297 + 26 is already below the upper half.
  const Case cases[] = {
      {"units tab, inside", 0, 1024 - 50, 310, kWarehousePanel, false, false, true},
      {"units tab, on its left bound", 0, 1024 - 97, 310, kWarehousePanel, false, false, false},
      {"units tab, right of it", 0, 1024 - 7, 310, kWarehousePanel, false, false, false},
      {"units tab, over the cards half", 0, 1024 - 150, 310, kWarehousePanel, false, false, false},
      {"units tab, below it", 0, 1024 - 50, 323, kWarehousePanel, false, false, false},
      {"cards tab, inside", 1, 1024 - 150, 310, kWarehousePanel, false, false, true},
      {"cards tab, its right bound", 1, 1024 - 104, 310, kWarehousePanel, false, false, false},
      {"cards tab, over the units half", 1, 1024 - 50, 310, kWarehousePanel, false, false, false},
      {"the region view", 0, 1024 - 50, 310, kRegionViewPanel, false, false, false},
      {"a computer's turn", 0, 1024 - 50, 310, kWarehousePanel, true, false, false},
      {"the menu open", 0, 1024 - 50, 310, kWarehousePanel, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All the state a case depends on is set again in each round, because the interface and the
    // player live on from one case to the next.
    ui().warehouseTab = c.tab;
    ui().sidePanelMode = c.mode;
    ui().menuOpen = c.menu;
    world.player(0).playingType = c.computer ? COMPUTER : HUMAN;
    InterfaceWorld::clickAt(c.mx, c.my);
    ui().HandleWarehouse();
    EXPECT_EQ(ui().warehouseTab, c.switches ? 1 - c.tab : c.tab);
    // The latch marks a press as used. It must stay clear when nothing switches, so that another
    // part of the interface can still take the press.
    EXPECT_EQ(input().latch, c.switches);
  }
}

TEST_F(Warehouse, BothShopsAreRefreshedEveryFrameWhateverThePageAndPlayer) {
  load();
  world.stocks(0, 0, 0, 0, 0);  // nothing affordable
  // Both shops begin with a chosen entry that zero stocks cannot pay for. The refresh has to drop
  // each choice to -1, although the region view is open and a computer is playing.
  world.units().chosenEntry = 0;
  world.cards().chosenKind = 0;
  ui().sidePanelMode = kRegionViewPanel;
  world.player(0).playingType = COMPUTER;
  ui().HandleWarehouse();
  EXPECT_EQ(world.units().chosenEntry, -1);
  EXPECT_EQ(world.cards().chosenKind, -1);
  // Just the newest message is read, so this also fixes the order: the card shop's refusal comes
  // last.
  EXPECT_EQ(newestRefusal(), kMsgUnavailableCard);
}

TEST_F(Warehouse, TabPicturesShowTheHalfOfTheTab) {
  load();
  for (int tab = 0; tab < 2; ++tab) {
    SCOPED_TRACE(tab);
    ui().warehouseTab = tab;
    world.clearDraws();
    ui().DrawWarehouse();
    const auto tabs = world.callsOf(ui().shopTabsPicture, "scaled");
    const auto title = world.callsOf(ui().warehouseTitlePicture, "scaled");
    ASSERT_EQ(tabs.size(), 1u);
    ASSERT_EQ(title.size(), 1u);
    // Tab 0 shows rows 0 to 26 of the picture and tab 1 rows 26 to 52. The title below is split
    // the same way, at 20.
    EXPECT_EQ(tabs[0].b, 26 * tab);
    EXPECT_EQ(tabs[0].d, 26 * (tab + 1));
    EXPECT_EQ(tabs[0].c, 194);
    EXPECT_EQ(tabs[0].x, 1024 - 194);
    EXPECT_EQ(tabs[0].y, 297);
    EXPECT_EQ(title[0].b, 20 * tab);
    EXPECT_EQ(title[0].d, 20 * (tab + 1));
    EXPECT_EQ(title[0].x, 1024 - 180);
    EXPECT_EQ(title[0].y, 10);
  }
  ui().sidePanelMode = kRegionViewPanel;  // nothing of the page in the region view
  // Removes what the loop above drew, since the checks below require both logs to be entirely
  // empty.
  world.clearDraws();
  ui().DrawWarehouse();
  ui().DrawDescription();
  EXPECT_TRUE(world.pictures.calls().empty());
  EXPECT_TRUE(world.fontLog.calls.empty());
}

TEST_F(Warehouse, AClickOnAWaitingUnitPlacesThatOneOnTheSelectedRegion) {
  load();
  world.stocks(0, 50, 50, 50, 50);
  // These are shop places, not types: place 1 sells Archers, type 2, because Knights are not for
  // player 0.
  for (int n : {0, 1}) {  // Militia, then Archers
    hover(iconX(n), iconY(n));
    ui().BuyUnitUnderMouse();
  }
  const auto waiting = rulestest::ids(world.units().pendingUnits[0], kWaitingCapacity);
  ASSERT_EQ(waiting.size(), 2u);

  // Entry 1 sits in the second column: x 826 + 7 + 66, y 20 + 17.
  const int ex = 826 + 7 + 66 + 10, ey = 20 + 17 + 10;
  // The point is (909, 47), ten inside the second entry in both directions.
  hover(ex, ey);
  world.clearDraws();
  ui().DrawWarehouseUnits();
  const auto icons = world.callsOf(army(), "scaled");
  ASSERT_EQ(icons.size(), 2u);
  // Waiting entries are 64 apart, so the second picture is drawn at x 826 + 64 + 5 = 895.
  EXPECT_EQ(icons[1].x, 826 + 64 + 5);
  EXPECT_EQ(icons[1].y, 20 + 10);
  EXPECT_EQ(icons[1].b, 3 * 55);
  const auto flags = world.callsOf(world.map().flagPicture, "scaled");
  ASSERT_EQ(flags.size(), 2u);
  EXPECT_EQ(flags[1].a, 26);  // the right half, in red
  EXPECT_EQ(flags[1].x, 826 + 35 + 64 + 10);
  EXPECT_EQ(flags[1].g, 0.0f);
  EXPECT_EQ(uitest::find(world.fontLog, "Archers").size(), 1u);  // its tooltip
  // While this is set the tooltip is held back even though the mouse has not moved. It is cleared
  // again before the clicks that follow.
  TurnStandIns().events.delivering = true;
  world.clearDraws();
  ui().DrawWarehouseUnits();
  EXPECT_TRUE(uitest::find(world.fontLog, "Archers").empty());
  TurnStandIns().events.delivering = false;

  world.turns().messageShown = 1;  // busy: nothing
  InterfaceWorld::clickAt(ex, ey);
  ui().HandleWarehouse();
  EXPECT_EQ(ListLength(world.units().pendingUnits[0], kWaitingCapacity), 2);
  world.turns().messageShown = 0;

  // No new click is made here. The press ignored while the message was shown is still unused, and
  // it places the unit once the message is gone.
  ui().HandleWarehouse();
  EXPECT_TRUE(input().latch);
  // The entry under the mouse has left and the first one remains, so the click did not simply take
  // the head of the list.
  EXPECT_EQ(rulestest::ids(world.units().pendingUnits[0], kWaitingCapacity), std::vector<int32_t>{waiting[0]});
  const RegionState& region = world.map().regions[0];
  bool archers = false;
  // A region's unit list ends at the first -1 or after 10 entries. It is searched whole, so the
  // test does not depend on where the new unit was put or on what stood there before.
  for (int j = 0; j < 10 && region.units[j] != -1; ++j) archers |= world.units().stacks[region.units[j]].type == 2;
  EXPECT_TRUE(archers);

  world.map().selectedRegion = 2;  // player 1's: the manager refuses, the unit keeps waiting
  InterfaceWorld::clickAt(826 + 7 + 10, ey);
  ui().HandleWarehouse();
  EXPECT_EQ(rulestest::ids(world.units().pendingUnits[0], kWaitingCapacity), std::vector<int32_t>{waiting[0]});
  EXPECT_EQ(world.turns().refusalMessages.Newest()->code, kMsgUnitsOnYourColour);
}

TEST_F(Warehouse, AClickOnAWarehouseCardPlacesItOnTheSelectedRegion) {
  load();
  world.stocks(0, 50, 50, 50, 0);
  ui().warehouseTab = kCardsTab;
  // Buying in this order puts Iron Mine, kind 1, first in the warehouse and Bombard, kind 2,
  // second. The checks below rely on it.
  for (int k : {1, 2}) {  // Iron Mine, then Bombard
    hover(iconX(k), iconY(k));
    ui().BuyCardUnderMouse();
  }
  ASSERT_EQ(ListLength(world.cards().warehouses[0], kWaitingCapacity), 2);
  const int ex = 826 + 5 + 10, ey = 20 + 15 + 10;  // the first card
  hover(ex, ey);
  world.clearDraws();
  ui().DrawWarehouseCards();
  const auto icons = world.callsOf(ui().cardIconsPicture, "scaled");
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].a, 40);  // Iron Mine's cell
  // A waiting card is cut to the top 54 rows of the picture, while the shop shows all 60.
  EXPECT_EQ(icons[0].d, 54);
  EXPECT_EQ(icons[0].x, 826 + 15);
  EXPECT_EQ(icons[1].x, 826 + 15 + 64);
  EXPECT_EQ(icons[1].y, 20 + 10);
  EXPECT_EQ(world.callsOf(world.map().flagPicture, "scaled").at(1).y, 20 + 5);
  EXPECT_EQ(uitest::find(world.fontLog, "Iron Mine").size(), 1u);

  InterfaceWorld::clickAt(ex, ey);  // the newest card is the chosen one, but the click picks the first
  ui().HandleWarehouse();
  EXPECT_TRUE(input().latch);
  ASSERT_EQ(ListLength(world.cards().warehouses[0], kWaitingCapacity), 1);
  // The card left waiting is Bombard, so the click took the one under the mouse and not the
  // newest.
  EXPECT_EQ(world.cards().instances[world.cards().warehouses[0][0]].type, 2);
  // Moving the card from the warehouse to the region must neither lose nor double it in the count
  // that prices are built on.
  EXPECT_EQ(world.cards().HeldCards(0, 1), 1);
  EXPECT_EQ(world.cards().instances[world.map().regions[0].cards[0]].type, 1);
}

TEST_F(Warehouse, AClickOnAShopIconChoosesItAndOnlyADoubleClickBuys) {
  load();
  world.stocks(0, 50, 50, 50, 50);
  InterfaceWorld::clickAt(iconX(1), iconY(1));
  world.turns().messageShown = 1;
  ui().HandleWarehouse();
  EXPECT_EQ(world.units().chosenEntry, -1);  // busy
  world.turns().messageShown = 0;
  // Runs again on the same press: the busy frame chose nothing and left it unused.
  ui().HandleWarehouse();
  EXPECT_TRUE(input().latch);
  EXPECT_EQ(world.units().chosenEntry, 2);  // the type in the second place
  EXPECT_EQ(world.units().shop[2].highlighted, world.units().shop[2].highlightValue);
  // A single click chooses and highlights but buys nothing. Buying is left to BuyUnitUnderMouse.
  EXPECT_EQ(ListLength(world.units().pendingUnits[0], kWaitingCapacity), 0);

  ui().warehouseTab = kCardsTab;
  // A fresh press is needed, as the one above was latched when it chose the unit.
  InterfaceWorld::clickAt(iconX(2), iconY(2));
  ui().HandleWarehouse();
  EXPECT_TRUE(input().latch);
  EXPECT_EQ(world.cards().shop[2].highlighted, world.cards().shop[2].highlightValue);
  EXPECT_EQ(ListLength(world.cards().warehouses[0], kWaitingCapacity), 0);
}

TEST_F(Warehouse, ARefusedPurchasePostsRefusalSeventeenWithTheRefusedSound) {
  load();
  world.stocks(0, 0, 0, 0, 0);
  for (int tab : {kUnitsTab, kCardsTab}) {
    SCOPED_TRACE(tab);
    ui().warehouseTab = tab;
    hover(iconX(0), iconY(0));
    // Forgets the sounds of the previous tab, so that back() can come only from this purchase.
    world.record.clear();
    ui().sidePanelMode = kWarehousePanel;
    tab == kUnitsTab ? ui().BuyUnitUnderMouse() : ui().BuyCardUnderMouse();
    EXPECT_EQ(newestRefusal(), kMsgNotEnoughResources);
    ASSERT_FALSE(world.record.sounds.empty());
    // The recorded sounds are true or false, and false stands for the refused one.
    EXPECT_FALSE(world.record.sounds.back());
    EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{0, 0, 0, 0}));
  }
}

TEST_F(Warehouse, ACardIsBoughtOnTheDoubleClickWhateverTheButtonAndLatchSay) {
  load();
  world.stocks(0, 100, 100, 100, 0);
  ui().warehouseTab = kCardsTab;
  const struct {
    bool down, latch;
  } frames[] = {{false, false}, {true, true}, {true, false}};
  int bought = 0;
  // Neither the button nor the latch may block or repeat a purchase. Button down with the latch
  // set would look like a press already used, yet it still has to buy exactly one card.
  for (const auto& f : frames) {
    input().mx = iconX(1);
    input().my = iconY(1);
    input().buttonDown = f.down;
    input().latch = f.latch;
    ui().BuyCardUnderMouse();  // one call per double click, one card
    EXPECT_EQ(ListLength(world.cards().warehouses[0], kWaitingCapacity), ++bought);
  }
}

TEST_F(Warehouse, NothingIsBoughtFromAShopThatIsNotShown) {
  load();
  // Ample stocks rule out a refusal for lack of resources, so the page or the menu must be what
  // stops each purchase.
  world.stocks(0, 100, 100, 100, 100);
  hover(iconX(0), iconY(0));
  ui().sidePanelMode = kRegionViewPanel;  // a double click on the region view's rows
  ui().BuyUnitUnderMouse();
  ui().warehouseTab = kCardsTab;
  ui().BuyCardUnderMouse();
  ui().sidePanelMode = kWarehousePanel;
  // Now the right page and tab are shown and the open menu alone has to prevent the purchase.
  ui().menuOpen = true;
  ui().BuyCardUnderMouse();
  EXPECT_EQ(ListLength(world.units().pendingUnits[0], kWaitingCapacity), 0);
  EXPECT_EQ(ListLength(world.cards().warehouses[0], kWaitingCapacity), 0);
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{100, 100, 100, 100}));
}

TEST_F(Warehouse, TheShopTakesPressesWhereTheSlideDrawsItAndNoneWhileHidden) {
  // Kept beyond the drawing and the hover: the press follows the icons as the panel slides, so
  // a press where an icon is not drawn chooses nothing, and a hidden shop chooses nothing at all.
  load();
  world.stocks(0, 50, 50, 50, 50);
  const int32_t half = CurrentLayout().panelWidth / 2;
  ui().panelSlide = half;
  // The panel slides to the right, so half a panel of slide moves the first icon, and the press
  // that hits it, by the same distance.
  InterfaceWorld::clickAt(iconX(0) + half, iconY(0));
  ui().HandleWarehouse();
  EXPECT_EQ(world.units().chosenEntry, 0) << "the first icon where the slide draws it";
  // Cleared by hand, or the choice just made would hide whether the next press chose anything.
  world.units().chosenEntry = -1;
  // This is x 853 - 45 + 4 = 812, left even of the unslid first cell at 833.
  InterfaceWorld::clickAt(iconX(0) - 45 + 4, iconY(0));  // left of every slid icon
  ui().HandleWarehouse();
  EXPECT_EQ(world.units().chosenEntry, -1);
  ui().panelSlide = CurrentLayout().panelWidth;  // slid fully away
  // Tries both places player 0's shop fills when it is not slid. With the slide at full panel
  // width, neither may choose a unit or use up the press.
  for (int n = 0; n < 2; ++n) {
    InterfaceWorld::clickAt(iconX(n), iconY(n));
    ui().HandleWarehouse();
    EXPECT_EQ(world.units().chosenEntry, -1) << n;
    EXPECT_FALSE(input().latch) << "the press is left for others";
  }
}

TEST_F(Warehouse, TheShopAreaCoversEveryIconInBothLayouts) {
  struct Case {
    int width, height, player, tab;
  };
  const Case cases[] = {{800, 600, 0, kUnitsTab}, {800, 600, 1, kUnitsTab}, {800, 600, 0, kCardsTab},
                        {1024, 768, 1, kUnitsTab}, {1024, 768, 0, kCardsTab}};
  std::vector<std::string> cards;
  // Seven kinds fill places 0 to 3 and 4 to 6, so the area is tested against a second row that the
  // three usual kinds would not reach.
  for (int k = 0; k < 7; ++k) {  // seven kinds: two rows
    for (const std::string& line : {"id:" + std::to_string(k), std::string("name:SAWMILL"), std::string("---")}) {
      cards.push_back(line);
    }
  }
  world.write("cards_info.txt", rulestest::file(cards));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " player " + std::to_string(c.player) + " tab " + std::to_string(c.tab));
    // The size is set before load(), so each case loads with its own screen size already in place.
    input().width = c.width;
    input().height = c.height;
    load();
    world.turns().currentPlayer = c.player;
    ui().warehouseTab = c.tab;
    int32_t x = 0, y = 0, w = 0, h = 0;
    GetTurnLinks().shopArea(&x, &y, &w, &h);  // what the click dispatch tests
    const InterfaceLayout& l = InterfaceLayoutTable(LayoutIndex(c.width, c.height));
    // The area may be larger than the layout's shop rectangle but must contain it on all four
    // sides.
    EXPECT_LE(x, l.shopX);
    EXPECT_LE(y, l.shopY);
    EXPECT_GE(x + w, l.shopX + l.shopWidth);
    EXPECT_GE(y + h, l.shopY + l.shopHeight);
    const int count = ui().ShopIconCount();
    // Guards the loop below, which would pass without checking anything if the shop had no icons.
    ASSERT_GT(count, 1);
    for (int n = 0; n < count; ++n) {
      // Asks the interface for the rectangle instead of using iconX and iconY, whose numbers hold
      // for 1024 x 768 alone.
      const ScreenRect icon = ui().ShopIconRect(n);
      EXPECT_LE(x, icon.x1) << n;
      EXPECT_LE(y, icon.y1) << n;
      EXPECT_GE(x + w, icon.x2) << n;
      EXPECT_GE(y + h, icon.y2) << n;
    }
    // At this size the area must not grow: its left edge, width and height equal the layout's own.
    // The 800 x 600 cases are not held to that and need only cover the icons.
    if (c.width == 1024) {  // the large layout's area already holds these icons
      EXPECT_EQ(x, l.shopX);
      EXPECT_EQ(w, l.shopWidth);
      EXPECT_EQ(h, l.shopHeight);
    }
  }
}

}  // namespace
