#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "GamePaths.h"
#include "GameRandom.h"
#include "GameSession.h"
#include "KInput.h"
#include "MainMenu.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "MenuLayouts.h"
#include "QuickBattleMenu.h"
#include "ScreenTestSupport.h"
#include "Screens.h"
#include "TextFields.h"

namespace {

using screentest::ScreenWorld;
using testsupport::DrawCall;

// At 1024 x 768: start (555, 705)-(755, 737), back (786, 705)-(986, 737), random map
// (545, 363)-(945, 389), the arrows (949, 32)-(989, 58) and (949, 363)-(989, 389); list row k
// at (560, 83 + scroll + 30 k)-(945, 109 + scroll + 30 k); the grid's cells 100 x 20 from x 700,
// row r from y 590 + 23 r.
constexpr int kStartX = 650, kStartY = 720;
constexpr int kBackX = 880, kBackY = 720;
constexpr int kRandomX = 700, kRandomY = 376;
constexpr int kArrowX = 969, kUpY = 45, kDownY = 376;
constexpr int kCellX = 750, kCellStep = 100;

std::map<std::string, std::pair<float, float>> QuickBattleSizes() {
  auto sizes = ScreenWorld::DefaultSizes();
  sizes["data\\quickbattleMenu1.png"] = {1024, 768};
  sizes["data\\quickbattleMenu2.png"] = {1024, 768};
  sizes["data\\mapmenu_types.png"] = {170, 100};
  sizes["data\\mapmenu_vars.png"] = {100, 260};
  sizes["data\\slider.png"] = {26, 26};
  return sizes;
}

std::string Preview(const std::string& name, int players, const std::string& rest = "Active:true\r") {
  return "Name:" + name + "\rnbPlayers:" + std::to_string(players) + "\r" + rest + "---\r";
}

class QuickBattleTest : public testing::Test {
 protected:
  QuickBattleTest() : world(QuickBattleSizes()) {}

  void SetUp() override {
    world.mapPictures.sizes = {{"background.png", {1024, 768}}, {"grey_0.png", {20, 20}}, {"grey_1.png", {20, 20}},
                               {"outline_0.png", {22, 22}}, {"square.png", {768, 768}}};
    NewMainMenu();
    GetMainMenu()->LoadImages();
    GetMainMenu()->active = 0;
    world.app->msgboxOn = 0;
    GameMode = 0;
    MapNumber = 0;
    CampaignMapChoice = CampaignMap = -1;
  }
  void TearDown() override {
    DeleteQuickBattleMenu();
    DeleteMainMenu();
  }

  /** A playable map folder: its preview, two square regions (region 0 owned by player `owner0`), three players. */
  void writeMap(int n, const std::string& preview, int owner0 = 1) {
    const std::string folder = "data\\QuickBattle\\map" + std::to_string(n) + "\\";
    world.root.write(folder + "preview.txt", preview);
    world.root.write(folder + "1024x768\\drawing.svg", gametest::squaresDrawing(2));
    world.root.write(folder + "regions.txt", "Region:0\rRegionName:North\rPlayer:" + std::to_string(owner0) +
                                                 "\r---\rRegion:1\rRegionName:South\r---\r");
    world.root.write(folder + "playerinfo.txt",
                     "NBPLAYERS:3\rPLAYERSNAMES:Ann,Bob,Cid,\rPLAYERSCOLORS:FF0000,00FF00,0000FF,\r"
                     "PLAYERSTYPES:HUMAN,COMPUTER,COMPUTER,\rNBTEAMS:2\rTEAMNAME:Reds\rTEAMCONTENT:0,2,\r");
  }
  void writeMaps(int count) {
    for (int n = 0; n < count; ++n) writeMap(n, Preview("Map " + std::to_string(n), 2 + n % 5));
  }

  /** Makes the menu (reading the list) and enters it as the main menu's button does. */
  void open() {
    NewQuickBattleMenu();
    menu = GetQuickBattleMenu();
    menu->LoadImages();
    world.run = [this] { menu->Run(); };
    world.session->loadMapAndPlayersRequested = 1;
    ASSERT_TRUE(SwitchToScreen(ScreenId::QuickBattle));
    frame();
  }
  void frame(int x = 0, int y = 0) {
    world.mouse(x, y, false);
    menu->Run();
  }
  void click(int x, int y) { world.click(x, y); }
  int rowY(int k) const { return menu->Layout().listY + menu->listScroll + 30 * k + 13; }
  std::string saved(int n) const { return world.root.read("save\\QuickBattle\\map" + std::to_string(n) + "\\preview.txt"); }
  std::vector<std::string> drawnTexts() const {
    std::vector<std::string> out;
    for (const auto& line : world.text()) out.push_back(line.text);
    return out;
  }

  ScreenWorld world;
  QuickBattleMenu* menu = nullptr;
};

TEST(QuickBattleLevels, WordsOfTheLevelsReadAndWritten) {
  struct Case {
    int setting;
    const char* value;
    int32_t level;
  } cases[] = {
      {0, "Normal", 1},  {0, "High", 2},      {0, "Highest", 3}, {0, "Highestly", 3}, {0, "Hig", 0},
      {0, "normal", 0},  {1, "Weak", 1},      {1, "Normal", 2},  {1, "High", 3},      {1, "Highest", 3},
      {2, "Low", 1},     {2, "Normal", 2},    {2, "High", 3},    {2, "Lowest", 1},    {2, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.setting << " " << c.value);
    EXPECT_EQ(LevelOfWord(c.setting, c.value), c.level);
  }
  EXPECT_STREQ(LevelWord(0, 3), "Highest");
  EXPECT_STREQ(LevelWord(1, 1), "Weak");
  EXPECT_STREQ(LevelWord(2, 1), "Low");
  EXPECT_STREQ(LevelWord(0, 0), "error");
  EXPECT_STREQ(LevelWord(2, 4), "error");
}

TEST_F(QuickBattleTest, PreviewsAreReadKeyByKey) {
  const std::string cases[] = {
      "Name:Alpha\rnbPlayers:4\rActive:true\rInitRes:Highest\rUnitStrength:Weak\rRegRes:High\r---\r",
      "Name:Beta\rnbPlayers:3\rActive:false\rActive:TRUE\rInitRes:High\rUnitStrength:High\rRegRes:Low\r",
      "nbPlayers: 5 players\rInitRes:Extreme\rUnitStrength:normal\rJunk:1\r",  // no Name, no Active
      "Name:Delta\nActive:true\r\nActive:yes\rRegRes:Normal",                  // other line ends, no "---"
  };
  for (int n = 0; n < 4; ++n) writeMap(n, cases[n]);
  // Beyond the reader's bounds: a line longer than the line buffer is cut to it; a file larger
  // than the file buffer is not read at all, and its map keeps what a preview without lines gives.
  writeMap(4, "Name:" + std::string(400, 'n') + "\rnbPlayers:2\r");
  writeMap(5, Preview("Huge", 3, "Active:false\r" + std::string(2100, '-') + "\r"));
  open();
  ASSERT_EQ(menu->mapCount, 6);
  EXPECT_EQ(std::string(menu->previews[4].Name), std::string(250, 'n'));  // 255 characters less "Name:"
  EXPECT_EQ(menu->previews[4].nbPlayers, 2);
  EXPECT_STREQ(menu->previews[5].Name, "map5");
  EXPECT_EQ(menu->previews[5].nbPlayers, -1);
  EXPECT_EQ(menu->previews[5].Active, 1);
  struct Expect {
    const char* name;
    int players;
    int active;
    int init, strength, regres;
  } expected[] = {
      {"Alpha", 4, 1, 3, 1, 3},
      {"Beta", 3, 0, 2, 3, 1},  // "TRUE" is not "true": the flag stays cleared
      {"map2", 5, 1, 1, 2, 2},  // the folder's name and a playable map when the preview says neither
      {"Delta", -1, 1, 1, 2, 2},
  };
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const MapPreview& r = menu->previews[n];
    EXPECT_STREQ(r.Name, expected[n].name);
    EXPECT_EQ(r.nbPlayers, expected[n].players);
    EXPECT_EQ(r.Active, expected[n].active);
    EXPECT_EQ(r.settings.InitRes, expected[n].init);
    EXPECT_EQ(r.settings.UnitStrength, expected[n].strength);
    EXPECT_EQ(r.settings.RegRes, expected[n].regres);
    EXPECT_EQ(r.listNumber, n);
    EXPECT_EQ(r.mapNumber, n);
  }
}

TEST_F(QuickBattleTest, TheListEndsAtTheFirstFolderWithoutAPreviewAndHoldsTwentyMaps) {
  writeMap(0, Preview("A", 2));
  writeMap(1, Preview("B", 2));
  writeMap(3, Preview("D", 2));
  world.root.write("save\\QuickBattle\\map2\\preview.txt", Preview("Only saved", 2));  // does not add a map
  open();
  EXPECT_EQ(menu->mapCount, 2);

  DeleteQuickBattleMenu();
  for (int n = 0; n < 23; ++n) world.root.write("data\\QuickBattle\\map" + std::to_string(n) + "\\preview.txt", Preview("M" + std::to_string(n), 2));
  gametest::LogCapture log;
  NewQuickBattleMenu();
  menu = GetQuickBattleMenu();
  menu->LoadImages();
  EXPECT_EQ(menu->mapCount, QuickBattleMenu::kMaxMaps);
  EXPECT_STREQ(menu->previews[19].Name, "M19");
  EXPECT_TRUE(log.contains("only the first 20 maps are listed"));
}

TEST_F(QuickBattleTest, ASavedSettingsFileWinsUnlessItCannotBeReadWhole) {
  writeMap(0, Preview("Zero", 2, "Active:true\rUnitStrength:Normal\r"));
  writeMap(1, Preview("One", 2, "Active:true\rUnitStrength:Normal\r"));
  world.root.write("save\\QuickBattle\\map0\\preview.txt", Preview("Zero", 2, "Active:true\rUnitStrength:High\r"));
  // Larger than the reader's buffer: the data preview is read instead.
  world.root.write("save\\QuickBattle\\map1\\preview.txt",
                   Preview("One", 2, "UnitStrength:Weak\r" + std::string(3000, ' ') + "\r"));
  open();
  ASSERT_EQ(menu->mapCount, 2);
  EXPECT_EQ(menu->previews[0].settings.UnitStrength, 3);
  EXPECT_EQ(menu->previews[1].settings.UnitStrength, 2);
  EXPECT_STREQ(menu->previews[1].Name, "One");
}

TEST_F(QuickBattleTest, LeavingAMapWritesItsSettingsFileByteForByteAndTheNextStartReadsIt) {
  writeMaps(3);
  const std::string dataPreview = world.root.read("data\\QuickBattle\\map2\\preview.txt");
  open();
  click(560 + 100, rowY(2));
  frame();
  ASSERT_EQ(MapNumber, 2);
  // Unit strength 3 (the third cell of row 3), then another map.
  click(kCellX + 2 * kCellStep, 590 + 23 * 3 + 10);
  EXPECT_EQ(menu->previews[2].settings.UnitStrength, 3);
  EXPECT_EQ(world.app->optionsChanged, 1);
  click(560 + 100, rowY(0));
  EXPECT_EQ(MapNumber, 0);
  EXPECT_EQ(saved(2), "Name:Map 2\rnbPlayers:4\rActive:true\rInitRes:Normal\rUnitStrength:High\rRegRes:Normal\r---\r");
  EXPECT_EQ(world.root.read("data\\QuickBattle\\map2\\preview.txt"), dataPreview);

  DeleteQuickBattleMenu();
  open();
  EXPECT_EQ(menu->previews[2].settings.UnitStrength, 3);
  EXPECT_EQ(menu->previews[0].settings.UnitStrength, 2);
}

TEST_F(QuickBattleTest, ASettingsFileThatCannotBeWrittenWholeKeepsTheOneThatWasThere) {
  // Map 1's preview says the map cannot be played: an empty settings file in its place would
  // list it anew as a playable "map1" of -1 players.
  writeMap(0, Preview("Map 0", 2, "Active:true\r"));
  writeMap(1, Preview("Map 1", 3, "Active:false\r"));
  open();
  MapNumber = 1;
  menu->WriteMapPreview();
  const std::string written = saved(1);
  ASSERT_EQ(written, "Name:Map 1\rnbPlayers:3\rActive:false\rInitRes:Normal\rUnitStrength:Normal\rRegRes:Normal\r---\r");
  menu->previews[1].settings.UnitStrength = 3;
  {
    gametest::FileSizeLimit full(12);  // the disk fills half-way through the file
    if (!full.active()) GTEST_SKIP() << "no file size limit on this system";
    menu->WriteMapPreview();
  }
  EXPECT_EQ(saved(1), written);
  DeleteQuickBattleMenu();
  open();
  EXPECT_STREQ(menu->previews[1].Name, "Map 1");
  EXPECT_EQ(menu->previews[1].Active, 0);
  EXPECT_EQ(menu->previews[1].nbPlayers, 3);
}

TEST_F(QuickBattleTest, ClickingAMapAsksTheSessionForItAndClickingTheSelectedOneReloadsIt) {
  writeMaps(3);
  writeMap(3, Preview("Closed", 2, "Active:false\r"));
  open();
  ASSERT_NE(GetMapManager(), nullptr);
  EXPECT_STREQ(GetMapManager()->mapName, "Map 0");

  world.startGame();  // a game held: choosing a map unloads it
  click(560 + 100, rowY(1));
  EXPECT_EQ(MapNumber, 1);
  EXPECT_EQ(world.session->resetMapAndPlayersRequested, 1);
  EXPECT_EQ(world.session->unloadGameDataRequested, 1);
  EXPECT_EQ(world.app->busyCursor, 1);
  EXPECT_EQ(world.app->leftClickLatch, 1);
  EXPECT_EQ(saved(0).substr(0, 11), "Name:Map 0\r");
  frame();
  EXPECT_EQ(world.session->resetMapAndPlayersRequested, 0);
  EXPECT_EQ(world.app->busyCursor, 0);
  EXPECT_STREQ(GetMapManager()->mapName, "Map 1");

  // An inactive map refuses; the selected map again writes its file and reloads.
  click(560 + 100, rowY(3));
  EXPECT_EQ(MapNumber, 1);
  EXPECT_EQ(world.session->resetMapAndPlayersRequested, 0);
  EXPECT_FALSE(world.root.exists("save\\QuickBattle\\map1\\preview.txt"));
  click(560 + 100, rowY(1));
  EXPECT_EQ(world.session->resetMapAndPlayersRequested, 1);
  EXPECT_TRUE(world.root.exists("save\\QuickBattle\\map1\\preview.txt"));
}

TEST_F(QuickBattleTest, RowsOutsideTheListWindowTakeNoClick) {
  writeMaps(12);
  open();
  // Twelve maps: the list starts at the top, row 9 at y 353 reaches past the window (355).
  EXPECT_EQ(menu->listScroll, 0);
  click(560 + 100, 360);  // inside row 9's box, below the window
  EXPECT_EQ(MapNumber, 0);
  click(560 + 100, 340);  // row 8 inside the window
  EXPECT_EQ(MapNumber, 8);
  click(560 + 300, 70);  // above the window: the space between the sort buttons and row 0
  EXPECT_EQ(MapNumber, 8);
}

TEST_F(QuickBattleTest, TheListOffsetIsClampedEveryFrame) {
  struct Case {
    int maps;
    int start;
    int lowest, highest;
  } cases[] = {{5, 0, 106, 106}, {5, -300, 106, 106}, {8, 0, 16, 16}, {20, 0, -344, 0}, {20, -400, -344, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maps << " maps from " << c.start);
    DeleteQuickBattleMenu();
    writeMaps(c.maps);
    open();
    menu->listScroll = c.start;
    frame();
    EXPECT_GE(menu->listScroll, c.lowest);
    EXPECT_LE(menu->listScroll, c.highest);
    // Held down: the offset moves by 2 a frame until the bound holds it.
    world.input.keysDown = {K_DOWN};
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(menu->listScroll, c.lowest);
    world.input.keysDown = {K_UP};
    for (int i = 0; i < 300; ++i) frame();
    EXPECT_EQ(menu->listScroll, c.highest);
    world.input.keysDown.clear();
  }
}

TEST_F(QuickBattleTest, ArrowsAndTrackScrollTwoAFrameWithoutTakingThePress) {
  writeMaps(20);
  open();
  // The arrows lie in the track too: a press on one counts for both (the thumb's top is at
  // 67 - 1.15 x offset).
  world.hold(kArrowX, kDownY);
  EXPECT_EQ(menu->listScroll, -4);
  EXPECT_EQ(world.app->leftClickLatch, 0);
  world.hold(kArrowX, kDownY);
  EXPECT_EQ(menu->listScroll, -8);
  world.hold(kArrowX, kUpY);
  EXPECT_EQ(menu->listScroll, -4);
  world.hold(kArrowX, kUpY);
  EXPECT_EQ(menu->listScroll, 0);
  // In the track alone: below the thumb scrolls down, on the thumb (69.3 .. 95.3 at -2) nothing.
  world.hold(kArrowX, 200);
  EXPECT_EQ(menu->listScroll, -2);
  world.hold(kArrowX, 80);
  EXPECT_EQ(menu->listScroll, -2);
  world.hold(kArrowX, 60);  // above it
  EXPECT_EQ(menu->listScroll, 0);
}

TEST_F(QuickBattleTest, SortingByNameComparesSignedCharactersAndByPlayersPutsMostFirst) {
  const char* names[] = {"apple", "Apple", "\xC9" "clair", "Zeta", "apple pie", "Apple"};
  const int players[] = {2, 6, 3, 6, 4, 5};
  for (int n = 0; n < 6; ++n) writeMap(n, Preview(names[n], players[n]));
  open();
  // Map 3 selected with its own levels.
  click(560 + 100, rowY(3));
  frame();
  menu->previews[3].settings = GameSettings{3, 1, 3};

  click(665, 47);  // sort by name
  EXPECT_FALSE(menu->sortByPlayers);
  std::vector<std::string> order;
  for (int k = 0; k < menu->mapCount; ++k) order.push_back(menu->previews[k].Name);
  EXPECT_EQ(order, (std::vector<std::string>{"\xC9" "clair", "Apple", "Apple", "Zeta", "apple", "apple pie"}));

  click(840, 47);  // sort by players
  EXPECT_TRUE(menu->sortByPlayers);
  for (int k = 1; k < menu->mapCount; ++k) EXPECT_GE(menu->previews[k - 1].nbPlayers, menu->previews[k].nbPlayers);
  // Whole records moved: the selected map keeps its levels and its row colour.
  const MapPreview* selected = menu->SelectedRecord();
  ASSERT_NE(selected, nullptr);
  EXPECT_STREQ(selected->Name, "Zeta");
  EXPECT_EQ(selected->settings.InitRes, 3);
  const int k = static_cast<int>(selected - menu->previews);
  world.log.clear();
  frame();
  int dark = 0;
  for (const DrawCall& call : world.log.calls) {
    if (call.kind == DrawCall::kFill && call.r == 0.2f) {
      ++dark;
      EXPECT_EQ(call.sy1, menu->Layout().listY + menu->listScroll + 30 * k);
    }
  }
  EXPECT_EQ(dark, 2);  // its name box and its players box

  click(kStartX, kStartY);
  EXPECT_EQ(menu->chosenSettings.InitRes, 3);
  EXPECT_EQ(menu->chosenSettings.UnitStrength, 1);
}

TEST_F(QuickBattleTest, ASideClickLeavesOneHumanWithTheMapFilesNames) {
  writeMaps(1);
  open();
  PlayerManager* players = GetPlayerManager();
  ASSERT_NE(players, nullptr);
  ASSERT_EQ(players->playerCount, 3);
  CopyText(players->players[0].name, "Renamed");
  CopyText(players->players[2].name, "Other");
  players->players[2].playingType = HUMAN;

  click(400, 493 + 40 * 1 + 20);  // the side of player 1
  EXPECT_EQ(world.app->leftClickLatch, 1);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(players->players[p].playingType, p == 1 ? HUMAN : COMPUTER) << p;
  EXPECT_STREQ(players->players[0].name, "Ann");
  EXPECT_STREQ(players->players[1].name, "Bob");
  EXPECT_STREQ(players->players[2].name, "Cid");

  CopyText(players->players[0].name, "Kept");
  click(400, 493 + 40 * 1 + 20);  // the human's side: nothing more
  EXPECT_STREQ(players->players[0].name, "Kept");
  click(400, 533);  // on the border between two zones
  EXPECT_EQ(players->players[1].playingType, HUMAN);

  world.log.clear();
  frame();
  const auto texts = drawnTexts();
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Computer"), 2);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Human"), 1);
}

TEST_F(QuickBattleTest, PlayerRowsShowColourNameWithTeamAndSide) {
  writeMaps(1);
  open();
  world.log.clear();
  frame(200, 493 + 20);  // over the human player's name
  const auto lines = world.text();
  auto find = [&](const std::string& text) {
    for (const auto& line : lines) {
      if (line.text == text) return line;
    }
    ADD_FAILURE() << "no line " << text;
    return testsupport::TextLine{};
  };
  EXPECT_EQ(find("Ann").y, 500);
  EXPECT_EQ(find("Bob").y, 541);
  EXPECT_TRUE(find("Ann").r == menu->hoverTint.x && find("Ann").g == menu->hoverTint.y);
  EXPECT_TRUE(find("Bob").r == 0 && find("Bob").g == 0 && find("Bob").b == 0);
  int colours = 0;
  for (const DrawCall& call : world.log.calls) {
    if (call.kind == DrawCall::kFill && call.sx1 == 36 && call.sy1 == 493 + 41) {
      ++colours;
      EXPECT_TRUE(call.r == 0 && call.g == 1 && call.b == 0);  // Bob's colour
      EXPECT_EQ(call.sx2, 80);
      EXPECT_EQ(call.sy2, 517 + 41);
    }
  }
  EXPECT_EQ(colours, 1);

  world.app->teamsOn = 1;
  world.log.clear();
  frame();
  const auto texts = drawnTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Cid / Reds"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Bob / no team"), texts.end());
}

// The 800 x 600 screen: a player's team on a line of its own under the name, the sides pressed
// where they are drawn, the preview's regions placed by the small screen's drawing.
TEST_F(QuickBattleTest, TheSmallScreenGivesTeamsTheirOwnLineAndPlacesTheRegionsOfItsDrawing) {
  world.app->screenWidth = 800, world.app->screenHeight = 600, world.app->layoutIndex = 0;
  world.mapPictures.sizes[0] = {"background.png", {800, 600}};
  writeMap(0, Preview("Zero", 3), 2);
  world.root.write("data\\QuickBattle\\map0\\800x600\\drawing.svg", gametest::squaresDrawing(2));
  open();
  world.app->teamsOn = 1;
  world.log.clear();
  world.mapPictures.clearCalls();
  frame();
  std::map<std::string, float> tops;
  for (const auto& line : world.text()) tops[line.text] = line.y;
  // Row p from y 360 + 37 p: the name 2 above it, the team 16 below it, the side 7 below it.
  EXPECT_EQ(tops.count("Cid / Reds"), 0u);
  EXPECT_EQ(tops["Cid"], 360 + 2 * 37 - 2);
  EXPECT_EQ(tops["Reds"], 360 + 2 * 37 + 16);
  EXPECT_EQ(tops["no team"], 360 + 37 + 16);
  EXPECT_EQ(tops["Computer"], 360 + 2 * 37 + 7);  // the last computer player's
  // 800 x 600 into 360 x 270 from (20, 44); region 1's picture at (30, 0) of the drawing moves by
  // 30 x 360 / 800.
  std::vector<gametest::PictureCall> scaled;
  for (const auto& call : world.mapPictures.calls()) {
    if (call.what == "scaled") scaled.push_back(call);
  }
  ASSERT_EQ(scaled.size(), 5u);
  EXPECT_FLOAT_EQ(scaled[0].zoom, 0.45f);
  EXPECT_EQ(scaled[0].x, static_cast<int16_t>(360 - 800) * 0.5f + 20);
  EXPECT_EQ(scaled[0].y, static_cast<int16_t>(270 - 600) * 0.5f + 44);
  EXPECT_EQ(scaled[3].x, static_cast<int>(30 * 0.45f - (20 - 20 * 0.45f) * 0.5f + 20));

  // Bob's side, pressed where it is drawn, makes him the human player.
  world.click(335, 360 + 37 + 16);
  EXPECT_EQ(GetPlayerManager()->players[1].playingType, HUMAN);
  EXPECT_EQ(GetPlayerManager()->players[0].playingType, COMPUTER);
}

TEST_F(QuickBattleTest, RandomMapNeverTakesTheSelectedOrAnInactiveMapAndNeverLoops) {
  struct Case {
    std::vector<int> active;  // one entry per map
    int selected;
    std::vector<int> allowed;  // empty: refused, nothing changes
  } cases[] = {
      {{1, 1, 0, 1}, 0, {1, 3}},
      {{0, 1}, 1, {}},      // the only active map is the selected one
      {{0, 0, 0}, 0, {}},   // no active map
      {{0}, 0, {0}},        // a single map is taken again, active or not
      {{1}, 0, {0}},
      {{}, 0, {}},          // no map at all
  };
  int caseNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(caseNumber++);
    DeleteQuickBattleMenu();
    for (int n = 0; n < 5; ++n) {
      for (const char* folder : {"data", "save"}) {
        std::remove(world.root.full(std::string(folder) + "\\QuickBattle\\map" + std::to_string(n) + "\\preview.txt").c_str());
      }
    }
    for (size_t n = 0; n < c.active.size(); ++n) {
      writeMap(static_cast<int>(n), Preview("R" + std::to_string(n), 2, c.active[n] ? "Active:true\r" : "Active:false\r"));
    }
    MapNumber = c.selected;
    open();
    for (int seed = 1; seed <= 20; ++seed) {
      SeedGameRandom(static_cast<uint32_t>(seed));
      MapNumber = c.selected;
      world.session->resetMapAndPlayersRequested = 0;
      click(kRandomX, kRandomY);
      EXPECT_EQ(world.app->leftClickLatch, 1);
      if (c.allowed.empty()) {
        EXPECT_EQ(MapNumber, c.selected);
        EXPECT_EQ(world.session->resetMapAndPlayersRequested, 0);
      } else {
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), MapNumber), c.allowed.end()) << "took " << MapNumber;
        EXPECT_EQ(world.session->resetMapAndPlayersRequested, 1);
      }
    }
  }
}

TEST_F(QuickBattleTest, RandomMapReachesEveryOtherActiveMap) {
  writeMaps(4);
  open();
  std::vector<int> seen(4, 0);
  SeedGameRandom(7);
  for (int i = 0; i < 60; ++i) {
    MapNumber = 2;
    world.session->resetMapAndPlayersRequested = 0;
    click(kRandomX, kRandomY);
    ++seen[MapNumber];
  }
  EXPECT_EQ(seen[2], 0);
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[3], 0);
}

TEST_F(QuickBattleTest, SettingsGridSetsTheOptionsAndTheSelectedMapsLevels) {
  writeMaps(2);
  open();
  world.app->optionsChanged = 0;
  world.app->timeoverOn = 0;
  world.app->timeoverMs = 0;  // a clock that was never given a length
  click(kCellX, 590 + 10);    // turn clock on
  EXPECT_EQ(world.app->timeoverOn, 1);
  EXPECT_EQ(world.app->timeoverMs, AppController::kDefaultTimeoverMs);
  EXPECT_EQ(world.app->optionsChanged, 1);

  world.app->optionsChanged = 0;
  click(kCellX + kCellStep, 590 + 23 + 10);  // team play off: it already is
  EXPECT_EQ(world.app->teamsOn, 0);
  EXPECT_EQ(world.app->optionsChanged, 0);
  click(kCellX, 590 + 23 + 10);  // team play on
  EXPECT_EQ(world.app->teamsOn, 1);
  EXPECT_EQ(world.app->optionsChanged, 1);

  click(kCellX + 2 * kCellStep, 590 + 46 + 10);  // initial resources: Highest
  click(kCellX, 590 + 69 + 10);                  // unit strength: Weak
  click(kCellX, 590 + 92 + 10);                  // regional resources: Low
  EXPECT_EQ(menu->previews[0].settings.InitRes, 3);
  EXPECT_EQ(menu->previews[0].settings.UnitStrength, 1);
  EXPECT_EQ(menu->previews[0].settings.RegRes, 1);
  EXPECT_EQ(menu->previews[1].settings.InitRes, 1);
  click(900, 590 + 92 + 10);  // the border between two cells takes nothing
  EXPECT_EQ(menu->previews[0].settings.RegRes, 1);

  // Drawn: labels black, the current cell white, the others black, the hovered one tinted.
  world.log.clear();
  frame(kCellX + kCellStep, 590 + 69 + 10);
  const auto cells = world.log.draws("data\\mapmenu_vars.png");
  ASSERT_EQ(cells.size(), 13u);
  EXPECT_EQ(cells[0].sy1, 0);  // clock on, current
  EXPECT_TRUE(cells[0].white());
  EXPECT_TRUE(cells[1].tinted(0, 0, 0));
  EXPECT_EQ(cells[8].sy1, 160);  // unit strength normal, hovered
  EXPECT_EQ(cells[8].dx, 800);
  EXPECT_EQ(cells[8].dy, 659);
  EXPECT_TRUE(cells[8].tinted(menu->hoverTint.x, menu->hoverTint.y, menu->hoverTint.z));
  EXPECT_TRUE(cells[7].white());
  const auto labels = world.log.draws("data\\mapmenu_types.png");
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(labels[4].sy1, 80);
  EXPECT_EQ(labels[4].dy, 682);
  EXPECT_TRUE(labels[4].tinted(0, 0, 0));

  // Without a listed map under MapNumber the level rows are neither drawn nor clickable.
  MapNumber = 7;
  world.log.clear();
  frame();
  EXPECT_EQ(world.log.draws("data\\mapmenu_vars.png").size(), 4u);
  EXPECT_EQ(world.log.draws("data\\mapmenu_types.png").size(), 2u);
}

TEST_F(QuickBattleTest, StartHandsTheChosenMapAndLevelsToTheGame) {
  writeMaps(3);
  open();
  click(560 + 100, rowY(1));
  frame();
  menu->previews[1].settings = GameSettings{2, 3, 1};
  click(kStartX, kStartY);
  EXPECT_FALSE(menu->active);
  EXPECT_FALSE(IsScreenActive(ScreenId::MainMenu));
  EXPECT_EQ(menu->chosenSettings.InitRes, 2);
  EXPECT_EQ(menu->chosenSettings.UnitStrength, 3);
  EXPECT_EQ(menu->chosenSettings.RegRes, 1);
  EXPECT_EQ(world.session->createGameDataRequested, 1);
  EXPECT_EQ(world.session->unloadGameDataRequested, 0);
  EXPECT_EQ(world.app->busyCursor, 1);
  EXPECT_EQ(saved(1), "Name:Map 1\rnbPlayers:3\rActive:true\rInitRes:High\rUnitStrength:High\rRegRes:Low\r---\r");
  // The map's productions follow the chosen regional resources.
  EXPECT_FLOAT_EQ(RegResFactor(), 0.75f);

  // The in-game frame makes the game on the loaded map and draws it.
  world.session->Update();
  EXPECT_EQ(world.session->gameDataExists, 1);
  EXPECT_EQ(world.app->busyCursor, 0);
  ASSERT_NE(GetMapManager(), nullptr);
  EXPECT_STREQ(GetMapManager()->mapName, "Map 1");
  EXPECT_TRUE(world.mapPictures.loaded("QuickBattle/map1/1024x768/background.png"));
}

TEST_F(QuickBattleTest, StartWhileAGameIsHeldUnloadsItAndReadsTheMapAgain) {
  writeMaps(2);
  open();
  world.session->CreateGameData();
  ASSERT_EQ(world.session->gameDataExists, 1);
  GetMapManager()->regions[0].owner = 2;  // what the old game left
  std::vector<std::string> works;
  world.session->SetTraceHook([](void* user, const char* work) { static_cast<std::vector<std::string>*>(user)->push_back(work); },
                              &works);
  click(kStartX, kStartY);
  world.session->Update();
  world.session->SetTraceHook(nullptr, nullptr);
  EXPECT_EQ(works, (std::vector<std::string>{"UnloadGameData", "ResetMapAndPlayers", "CreateGameData"}));
  EXPECT_EQ(GetMapManager()->regions[0].owner, 1) << "the regions are the map file's again";
  EXPECT_EQ(world.session->gameDataExists, 1);
  EXPECT_EQ(world.session->mapAndPlayersExist, 1);
}

TEST_F(QuickBattleTest, StartWithoutAnyMapIsRefused) {
  open();
  ASSERT_EQ(menu->mapCount, 0);
  click(kStartX, kStartY);
  EXPECT_TRUE(menu->active);
  EXPECT_EQ(world.session->createGameDataRequested, 0);
}

TEST_F(QuickBattleTest, BackReturnsToTheMainMenuWithTheMapKept) {
  writeMaps(2);
  open();
  click(kBackX, kBackY);
  EXPECT_FALSE(menu->active);
  EXPECT_TRUE(IsScreenActive(ScreenId::MainMenu));
  EXPECT_NE(GetMapManager(), nullptr);
  EXPECT_EQ(world.session->resetMapAndPlayersRequested, 0);
  EXPECT_FALSE(world.root.exists("save\\QuickBattle\\map0\\preview.txt"));
  EXPECT_FALSE(menu->Run());
}

TEST_F(QuickBattleTest, ThePreviewScalesTheMapIntoItsWindowWithTheOwnersColours) {
  writeMap(0, Preview("Zero", 3), 2);
  open();
  MapManager* map = GetMapManager();
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->mapWidth, 1024);
  world.mapPictures.clearCalls();
  frame();
  std::vector<gametest::PictureCall> scaled;
  for (const auto& call : world.mapPictures.calls()) {
    if (call.what == "scaled") scaled.push_back(call);
  }
  ASSERT_EQ(scaled.size(), 5u);  // background, then each region's grey and outline pictures
  // 1024 x 768 into 480 x 360: placed at (-240, -167) and scaled about its centre (272, 217).
  EXPECT_EQ(scaled[0].picture, gametest::FakePictures::idOf(map->backgroundPicture));
  EXPECT_EQ(scaled[0].x, -240);
  EXPECT_EQ(scaled[0].y, -167);
  EXPECT_FLOAT_EQ(scaled[0].zoom, 0.46875f);
  EXPECT_EQ(scaled[0].c, 1024);
  EXPECT_EQ(scaled[0].d, 768);
  // Region 0 of player 2 (blue), 20 x 20 at (0, 0): x = 0 - (20 - 9.375) / 2 + 32.
  EXPECT_EQ(scaled[1].picture, gametest::FakePictures::idOf(map->greyPictures[0]));
  EXPECT_EQ(scaled[1].x, 26);
  EXPECT_EQ(scaled[1].y, 31);
  EXPECT_TRUE(scaled[1].r == 0 && scaled[1].g == 0 && scaled[1].bl == 1);
  EXPECT_FLOAT_EQ(scaled[1].alpha, 0.6f);
  EXPECT_EQ(scaled[2].picture, gametest::FakePictures::idOf(map->outlinePictures[0]));
  EXPECT_EQ(scaled[2].c, 22);
  EXPECT_FLOAT_EQ(scaled[2].alpha, 0.3f);
  EXPECT_TRUE(scaled[2].r == 1 && scaled[2].g == 1 && scaled[2].bl == 1);
  // Region 1 has no owner: white at 0.3; at (30, 0) its left edge moves by 30 x 0.46875.
  EXPECT_EQ(scaled[3].picture, gametest::FakePictures::idOf(map->greyPictures[1]));
  EXPECT_EQ(scaled[3].x, 40);
  EXPECT_TRUE(scaled[3].r == 1 && scaled[3].g == 1 && scaled[3].bl == 1);
  EXPECT_FLOAT_EQ(scaled[3].alpha, 0.3f);
  EXPECT_EQ(scaled[4].picture, gametest::FakePictures::idOf(map->outlinePictures[1]));
  EXPECT_EQ(scaled[4].x, 40);

  // A square map is drawn 360 wide from x 92; an owner that is no player is grey.
  world.mapPictures.sizes.push_back({"background.png", {768, 768}});
  world.session->resetMapAndPlayersRequested = 1;
  frame();
  map = GetMapManager();
  map->regions[0].owner = 5;
  world.mapPictures.clearCalls();
  frame();
  scaled.clear();
  for (const auto& call : world.mapPictures.calls()) {
    if (call.what == "scaled") scaled.push_back(call);
  }
  ASSERT_GE(scaled.size(), 2u);
  EXPECT_EQ(scaled[0].x, static_cast<int16_t>(360 - 768) * 0.5f + 60 + 32);
  EXPECT_EQ(scaled[0].y, -167);
  EXPECT_FLOAT_EQ(scaled[0].zoom, 360.0f / 768.0f);
  EXPECT_TRUE(scaled[1].r == 0.5f && scaled[1].g == 0.5f && scaled[1].bl == 0.5f);
}

TEST_F(QuickBattleTest, AMapWithoutABackgroundPictureDrawsNoPreview) {
  writeMaps(1);
  world.mapPictures.sizes.clear();  // every map picture 0 x 0
  open();
  ASSERT_NE(GetMapManager(), nullptr);
  EXPECT_EQ(GetMapManager()->mapWidth, 0);
  world.mapPictures.clearCalls();
  frame();
  for (const auto& call : world.mapPictures.calls()) EXPECT_NE(call.what, "scaled");
}

TEST_F(QuickBattleTest, FrameOrderListUnderTheBackdropAndHoveredButtons) {
  writeMaps(3);
  open();
  world.log.clear();
  frame(kStartX, kStartY);
  std::vector<std::string> order;
  for (const DrawCall& call : world.log.calls) {
    if (call.kind == DrawCall::kDraw && (order.empty() || order.back() != call.picture)) order.push_back(call.picture);
  }
  // Grey fill and list boxes, list texts, thumb, backdrop, player rows, overlay, grid, hover.
  const auto at = [&](const std::string& name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  EXPECT_LT(at("data\\slider.png"), at("data\\quickbattleMenu1.png"));
  EXPECT_LT(at("data\\quickbattleMenu1.png"), at("data\\quickbattleMenu2.png"));
  EXPECT_LT(at("data\\quickbattleMenu2.png"), at("data\\mapmenu_types.png"));
  const auto overlay = world.log.draws("data\\quickbattleMenu2.png");
  ASSERT_EQ(overlay.size(), 2u);
  EXPECT_TRUE(overlay[0].white());
  EXPECT_EQ(overlay[1].sx1, 555);
  EXPECT_EQ(overlay[1].sy1, 705);
  EXPECT_EQ(overlay[1].sx2, 755);
  EXPECT_EQ(overlay[1].sy2, 737);
  EXPECT_EQ(overlay[1].dx, 555);
  EXPECT_TRUE(overlay[1].tinted(menu->hoverTint.x, menu->hoverTint.y, menu->hoverTint.z));
  const auto fills = world.log.calls.front();
  EXPECT_EQ(fills.kind, DrawCall::kFill);
  EXPECT_TRUE(fills.r == 0.82f && fills.sx2 == 1024 && fills.sy2 == 768);
  // Three maps rest low in the window (offset 166): row 0 at y 249, its name at 254.
  const auto thumb = world.log.draws("data\\slider.png");
  ASSERT_EQ(thumb.size(), 1u);
  EXPECT_EQ(thumb[0].dx, 956);
  EXPECT_EQ(thumb[0].dy, static_cast<int>(70 - 1.15 * 166 - 3));
  bool named = false;
  for (const auto& line : world.text()) {
    if (line.y != 254) continue;
    named = true;
    EXPECT_EQ(line.x, 565);
    EXPECT_EQ(line.text, "Map 02 players");  // the name and the count share the row
  }
  EXPECT_TRUE(named);
  EXPECT_FALSE(world.log.drawsAt(screentest::kFontPicture, 845, 254).empty());
}

TEST_F(QuickBattleTest, ARowWithoutAPlayerCountShowsItsNameAlone) {
  // Kept from the screen's rule, which draws "%d players" for every row: a preview without its
  // count would show "-1 players".
  writeMap(0, "Name:Counted\rnbPlayers:3\rActive:true\r---\r");
  writeMap(1, "Name:Uncounted\rActive:true\r---\r");
  open();
  ASSERT_EQ(menu->previews[1].nbPlayers, -1);
  world.log.clear();
  frame();
  std::vector<std::string> rows;
  for (const auto& line : world.text()) {
    if (line.x == 565) rows.push_back(line.text);
  }
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Counted3 players"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Uncounted"), rows.end());
}

TEST_F(QuickBattleTest, TheMapsNameComesFromTheListAndTheLinksGoWithTheScreen) {
  writeMap(0, Preview("Data name", 2));
  world.root.write("save\\QuickBattle\\map0\\preview.txt", Preview("Saved name", 2));
  open();
  EXPECT_STREQ(GetMapManager()->mapName, "Saved name");
  menu->chosenSettings.RegRes = 3;
  EXPECT_FLOAT_EQ(RegResFactor(), 1.5f);
  DeleteQuickBattleMenu();
  EXPECT_FLOAT_EQ(RegResFactor(), 1.0f);
  char name[256] = "";
  ASSERT_TRUE(GetMapLinks().listedMapName(name, sizeof name));
  EXPECT_STREQ(name, "Data name");  // the map's own preview again
}

TEST_F(QuickBattleTest, InactiveScreenDoesNothing) {
  writeMaps(1);
  open();
  menu->active = false;
  world.log.clear();
  world.mouse(kStartX, kStartY, true);
  EXPECT_FALSE(menu->Run());
  EXPECT_TRUE(world.log.calls.empty());
  EXPECT_EQ(world.session->createGameDataRequested, 0);
}

}  // namespace
