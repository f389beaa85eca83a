/*
 * Drives the campaign screen with a scripted mouse and checks what it draws, requests, loads and
 * saves. Each test writes a private game folder (a drawing with the campaign areas, map folders, a
 * progress file), then usually calls open() for the faction phase and chooseCampaign() for the map
 * phase. Clicks leave requests in the session, which a later frame or ProcessRequests carries out,
 * so loaded maps are checked only after that step. PlayToTheEnd closes the circle by finishing a
 * started game, after which the progress file and the opened rows are checked. The layout
 * rectangles are tested apart, without a world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "CampaignMenu.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "MainMenu.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "ScreenTestSupport.h"
#include "Screens.h"
#include "TurnManager.h"

namespace fs = std::filesystem;

namespace {

using screentest::ScreenWorld;
using testsupport::DrawCall;

// At 1024 x 768: the upper back button (31, 11)-(231, 43), start (555, 705)-(755, 737), the
// lower back button (786, 705)-(986, 737), the mini map's start area (317, 28)-(977, 523), list
// row i (325, 563 + 30 i)-(510, 589 + 30 i).
constexpr int kUpperBackX = 130, kUpperBackY = 27;
constexpr int kStartX = 650, kStartY = 720;
constexpr int kLowerBackX = 880, kLowerBackY = 720;
constexpr int kRowX = 400;
// The middle of a row's height: row 0 spans 563 to 589, so 576; row 3 gives 666.
int RowY(int i) { return 576 + 30 * i; }

// The test drawing: campaign 0 at (100, 100)-(400, 400), campaign 1 at (300, 100)-(600, 400),
// campaign 2 at (100, 350)-(600, 500), and a fourth group at (550, 450)-(700, 600) when asked for.
struct Area {
  int x1, y1, x2, y2;
};
// The overlaps are used on purpose: (350, 200) lies in areas 0 and 1, (350, 375) in 0, 1 and 2,
// and (575, 475) in 2 and 3.
constexpr Area kAreas[] = {{100, 100, 400, 400}, {300, 100, 600, 400}, {100, 350, 600, 500}, {550, 450, 700, 600}};

// Writes one layer per group, holding a picture and an outline. The outline runs through the four
// corners and ends at the centre, which is (250, 250) for campaign 0.
std::string FactionDrawing(int groups, const std::vector<std::string>& hrefs = {}) {
  std::string svg =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
      " <g id=\"map\"><image id=\"background\" x=\"0\" y=\"0\" xlink:href=\"background.jpg\"/></g>\n";
  for (int k = 0; k < groups; ++k) {
    const Area& a = kAreas[k];
    // Groups without an entry in `hrefs` get the regular name, for example realm_2.png, for which
    // CampaignSizes has a size.
    const std::string href = k < static_cast<int>(hrefs.size()) ? hrefs[k] : "realm_" + std::to_string(k) + ".png";
    char group[1024];
    std::snprintf(group, sizeof group,
                  " <g id=\"layer%d\">\n  <image id=\"realm_%d\" x=\"%d\" y=\"%d\" xlink:href=\"%s\"/>\n"
                  "  <path id=\"outline_%d\" d=\"M %d,%d L %d,%d L %d,%d L %d,%d L %d,%d\"/>\n </g>\n",
                  k, k, a.x1, a.y1, href.c_str(), k, a.x1, a.y1, a.x2, a.y1, a.x2, a.y2, a.x1, a.y2, (a.x1 + a.x2) / 2,
                  (a.y1 + a.y2) / 2);
    svg += group;
  }
  return svg + "</svg>\n";
}

std::map<std::string, std::pair<float, float>> CampaignSizes() {
  auto sizes = ScreenWorld::DefaultSizes();
  for (int c = 0; c < 3; ++c) sizes["data\\Campaign\\campaign" + std::to_string(c) + ".png"] = {1024, 768};
  sizes["data\\Campaign\\campaign_screen_text.png"] = {330, 60};
  // The width decides where the banner comes to rest: (1024 - 400) / 2 = 312, the position the
  // sliding test expects.
  sizes["data\\Campaign\\select_your_faction.png"] = {400, 50};
  sizes["data\\Campaign\\background.jpg"] = {1024, 768};
  sizes["data\\quickbattleMenu2.png"] = {1024, 768};
  for (int k = 0; k < 4; ++k) sizes["data\\Campaign\\realm_" + std::to_string(k) + ".png"] = {300, 300};
  return sizes;
}

/** The default messages and the end-of-game lines, each text its key in lower case. */
std::string CampaignMessages() {
  std::string file = ScreenWorld::DefaultMessages();
  for (const char* key : {"WINNER", "LOSER", "GLOBAL_VICTORY", "TOTAL_AHN_0", "TOTAL_AHN_1", "OPP_GLOBAL_0",
                          "OPP_GLOBAL_1", "TEAM_WIN_0", "TEAM_WIN_1", "TEAM_LOSE_0", "TEAM_LOSE_1"}) {
    std::string text = key;
    for (char& c : text) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    file += std::string(key) + ":" + text + "\r";
  }
  return file;
}

// The text of a preview.txt, one "key:value" per carriage return. Passing "false" as `active`
// makes a map that is listed but cannot be chosen.
std::string Preview(const std::string& name, const std::string& active = "true") {
  return "Name:" + name + "\rnbPlayers:3\rActive:" + active + "\r---\r";
}

// Holds the screen world with the campaign pictures and messages, plus helpers that write maps and
// progress and step the menu. SetUp makes the main menu, while the campaign menu is made by open()
// or by the test itself, so that a test can change the files first.
class CampaignTest : public testing::Test {
 protected:
  CampaignTest() : world(CampaignSizes(), CampaignMessages()) {}

  void SetUp() override {
    world.mapPictures.sizes = {{"background.png", {1024, 768}}, {"grey_0.png", {20, 20}}, {"grey_1.png", {20, 20}}};
    world.app->msgboxOn = 0;
    // The hook takes a plain function and a pointer, so the fixture passes itself. TearDown
    // removes it before the fixture is gone.
    world.app->SetSoundRequestHook([](void* self, bool accepted) { static_cast<CampaignTest*>(self)->sounds.push_back(accepted); },
                                   this);
    // These are globals that survive from one test to the next, so each test starts with nothing
    // chosen.
    GameMode = -1;
    MapNumber = -1;
    CampaignMapChoice = CampaignMap = -1;
    NewMainMenu();
    GetMainMenu()->LoadImages();
    GetMainMenu()->active = 0;
    // The usual three campaigns; a test that needs another drawing overwrites or removes this file
    // before its first open().
    world.root.write("data\\Campaign\\drawing.svg", FactionDrawing(3));
  }
  void TearDown() override {
    // Both menus are deleted here, while the world that supplied their pictures and controller
    // still exists.
    DeleteCampaignMenu();
    DeleteMainMenu();
    world.app->SetSoundRequestHook(nullptr, nullptr);
  }

  /** A playable campaign map: its preview, two square regions owned by `owner`, three players (0 human). */
  void writeMap(int campaign, int n, const std::string& preview, int owner = 1) {
    // Campaign 0, map 1 lives in data\Campaign\menu0_map1\, with the drawing in a subfolder for
    // the screen size. This writes only the 1024x768 one.
    const std::string folder = "data\\Campaign\\menu" + std::to_string(campaign) + "_map" + std::to_string(n) + "\\";
    world.root.write(folder + "preview.txt", preview);
    world.root.write(folder + "1024x768\\drawing.svg", gametest::squaresDrawing(2));
    world.root.write(folder + "regions.txt", "Region:0\rRegionName:North\rPlayer:" + std::to_string(owner) +
                                                 "\r---\rRegion:1\rRegionName:South\rPlayer:" + std::to_string(owner) +
                                                 "\r---\r");
    world.root.write(folder + "playerinfo.txt",
                     "NBPLAYERS:3\rPLAYERSNAMES:Ann,Bob,Cid,\rPLAYERSCOLORS:FF0000,00FF00,0000FF,\r"
                     "PLAYERSTYPES:HUMAN,COMPUTER,COMPUTER,\r");
  }
  void writeMaps(int campaign, int count) {
    // Map 1 of campaign 0 is named "C0 map 1", so a drawn name tells both numbers.
    for (int n = 0; n < count; ++n) writeMap(campaign, n, Preview("C" + std::to_string(campaign) + " map " + std::to_string(n)));
  }
  void writeProgress(int campaign, const std::string& text) {
    // Progress is kept under save\, apart from the map folders under data\, one file for each
    // campaign.
    world.root.write("save\\Campaign\\menu" + std::to_string(campaign) + "\\preview.txt", text);
  }
  std::string progress(int campaign) const {
    return world.root.read("save\\Campaign\\menu" + std::to_string(campaign) + "\\preview.txt");
  }

  /** Makes the screen and enters it as the main menu's button does. */
  void open() {
    // Made on the first call only. Later calls enter the same menu again, which is what lets a
    // test see what is kept between visits, such as the banner's position.
    if (!GetCampaignMenu()) {
      NewCampaignMenu();
      menu = GetCampaignMenu();
      menu->Init();
    }
    // Set on each call, because a test may have pointed `run` at the main menu.
    world.run = [this] { menu->Update(); };
    ASSERT_TRUE(SwitchToScreen(ScreenId::Campaign));
    // Without this a second visit would start in the map phase of the campaign chosen before.
    ClearChosenCampaign();
    frame();
  }
  /** Chooses campaign `c` with a press inside its area only and runs the frame that loads its map. */
  void chooseCampaign(int c) {
    // Points that lie in one area each: (200, 200) in campaign 0, (500, 200) in campaign 1 and
    // (350, 450) in campaign 2.
    const int x[] = {200, 500, 350}, y[] = {200, 200, 450};
    click(x[c], y[c]);
    ASSERT_EQ(menu->chosenCampaign, c);
    // The button goes up first, so the frame that loads the map does not also act on the press.
    world.release();
    frame();
  }
  // One frame with the button up. The default corner (0, 0) is outside the areas, rows and
  // buttons, so nothing is hovered.
  void frame(int x = 0, int y = 0) {
    world.mouse(x, y, false);
    menu->Update();
  }
  void click(int x, int y) { world.click(x, y); }
  std::vector<std::string> drawnTexts() const {
    std::vector<std::string> out;
    for (const auto& line : world.text()) out.push_back(line.text);
    return out;
  }
  /** The list rows drawn in the last frames: the fills of the banner picture. */
  std::vector<DrawCall> rowFills() const {
    std::vector<DrawCall> out;
    for (const DrawCall& call : world.log.calls) {
      // The rows are filled from a piece of the banner's picture, so the kind of call has to be
      // checked as well as the name. Clear the log first, or the rows of several frames add up.
      if (call.kind == DrawCall::kFill && call.picture == "data\\Campaign\\select_your_faction.png") out.push_back(call);
    }
    return out;
  }

  ScreenWorld world;
  CampaignMenu* menu = nullptr;
  std::vector<bool> sounds;  // true: the success sound
};

TEST_F(CampaignTest, TheMainMenusCampaignButtonOpensTheFactionPhaseWithTheBannerSlidingInOnce) {
  NewCampaignMenu();
  menu = GetCampaignMenu();
  menu->Init();
  world.run = [this] { GetMainMenu()->Run(); };
  MainMenu* main = GetMainMenu();
  main->active = 1;
  world.mouse(0, 0, false);
  // The bound keeps a menu that never finishes sliding from hanging the test; the assertion after
  // the loop then reports it.
  for (int i = 0; i < 2000 && !main->SlideInFinished(); ++i) main->Run();
  ASSERT_TRUE(main->SlideInFinished());
  click(main->Layout().buttonX + 150, main->Layout().Button(MainMenu::kCampaign).y1 + 40);
  world.run = [this] { menu->Update(); };
  EXPECT_TRUE(IsScreenActive(ScreenId::Campaign));
  EXPECT_EQ(menu->chosenCampaign, -1);

  // The banner: from -400 at 100 a frame, slowing by 1, past the centre (312) by 100, back at 20.
  EXPECT_EQ(menu->bannerX, -400);
  int frames = 0, furthest = -400;
  // The speed reaches 0 when the banner has settled. The furthest point is 312 + 100 = 412, so the
  // final 312 shows that it came back.
  while (menu->bannerSpeed != 0 && frames < 500) {
    frame();
    furthest = std::max(furthest, menu->bannerX);
    ++frames;
  }
  EXPECT_EQ(furthest, 412);
  EXPECT_EQ(menu->bannerX, 312);
  world.log.clear();
  frame();
  const auto banner = world.log.draws("data\\Campaign\\select_your_faction.png");
  ASSERT_EQ(banner.size(), 1u);
  EXPECT_EQ(banner[0].dx, 312);
  EXPECT_EQ(banner[0].dy, 27);

  // Back, and in again: the banner stays centred.
  click(kUpperBackX, kUpperBackY);
  EXPECT_TRUE(IsScreenActive(ScreenId::MainMenu));
  EXPECT_EQ(world.app->leftClickLatch, 1);
  // One sound for the main menu's campaign button and one for Back.
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_TRUE(sounds.back());
  // The menu already exists, so open() only enters it again and the settled banner is seen
  // unchanged.
  open();
  EXPECT_EQ(menu->bannerX, 312);
  EXPECT_EQ(menu->bannerSpeed, 0);
}

// The 800 x 600 screen: its own drawing and campaign pictures from data\800x600\, the drawing's
// background drawn at its size, the list in the left column, the mini map 480 wide, Start where
// the quick battle overlay of that screen has it.
TEST_F(CampaignTest, TheSmallScreenHasItsOwnDrawingAndPlaces) {
  // Has to be set before open(), since the menu picks its pictures and places by screen size.
  world.app->screenWidth = 800, world.app->screenHeight = 600, world.app->layoutIndex = 0;
  world.root.write("data\\800x600\\Campaign\\drawing.svg", FactionDrawing(3));
  world.mapPictures.sizes = {{"background.png", {800, 600}}, {"grey_0.png", {20, 20}}, {"grey_1.png", {20, 20}}};
  writeMaps(0, 2);
  for (int n = 0; n < 2; ++n) {
    world.root.write("data\\Campaign\\menu0_map" + std::to_string(n) + "\\800x600\\drawing.svg",
                     gametest::squaresDrawing(2));
  }
  // Progress at map 1 opens rows 0 and 1, so both maps are listed.
  writeProgress(0, "current_map:1\r");
  open();
  ASSERT_EQ(menu->GroupCount(), 3);
  EXPECT_EQ(menu->layerPictures[1], world.picture("data\\800x600\\Campaign\\realm_1.png"));
  EXPECT_EQ(menu->campaignPictures[2], world.picture("data\\800x600\\Campaign\\campaign2.png"));
  EXPECT_EQ(menu->buttonsPicture, world.picture("data\\800x600\\quickbattleMenu2.png"));
  world.log.clear();
  frame();
  const auto background = world.log.draws("data\\800x600\\Campaign\\background.jpg");
  ASSERT_EQ(background.size(), 1u);
  EXPECT_EQ(background[0].sx2, 800);
  EXPECT_EQ(background[0].sy2, 600);

  chooseCampaign(0);
  world.log.clear();
  world.mapPictures.clearCalls();
  // Row 1 spans 388 to 414 on this screen, and y = 401 is its middle.
  frame(100, 358 + 30 + 13);  // over row 1
  const auto fills = rowFills();
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[1].sx1, 34);
  EXPECT_EQ(fills[1].sy1, 388);
  EXPECT_EQ(fills[1].sx2, 254);
  EXPECT_EQ(fills[1].sy2, 414);
  int hovered = 0;
  for (const auto& line : world.text()) {
    // The name stands 10 right of and 5 below the row's corner (34, 388). Only a line that matches
    // in text, place and tint is counted.
    hovered += line.text == "C0 map 1" && line.x == 44 && line.y == 393 && line.r == menu->hoverTint.x;
  }
  EXPECT_EQ(hovered, 1) << "the second map's name in the hover tint at (44, 393)";
  std::vector<gametest::PictureCall> scaled;
  for (const auto& call : world.mapPictures.calls()) {
    if (call.what == "scaled") scaled.push_back(call);
  }
  ASSERT_FALSE(scaled.empty());
  // The mini map is 480 wide and the map's background 800, so the scale is 0.6.
  EXPECT_FLOAT_EQ(scaled[0].zoom, 480.0f / 800.0f);
  // The centre of this layout's start button, (404, 550)-(584, 582).
  click(494, 566);
  EXPECT_EQ(CampaignMap, 0);
  EXPECT_FALSE(IsScreenActive(ScreenId::Campaign));
}

TEST_F(CampaignTest, WhereCampaignsOverlapTheHoverShowsBothAndAClickTakesTheLaterOne) {
  writeMaps(0, 1);
  writeMaps(1, 1);
  writeMaps(2, 1);
  open();
  ASSERT_EQ(menu->GroupCount(), 3);
  EXPECT_EQ(menu->layerPositions[1].x, 300);
  EXPECT_EQ(menu->layerPictures[1], world.picture("data\\Campaign\\realm_1.png"));
  EXPECT_EQ(menu->backgroundPicture, world.picture("data\\Campaign\\background.jpg"));

  frame(350, 200);  // campaigns 0 and 1
  world.log.clear();
  frame(350, 200);  // the drawing shows the hover of the frame before
  for (int k = 0; k < 3; ++k) {
    const auto draws = world.log.draws("data\\Campaign\\realm_" + std::to_string(k) + ".png");
    ASSERT_EQ(draws.size(), 1u) << k;
    // The point lies in areas 0 and 1, which are drawn opaque; area 2 is not hovered and stays at
    // half opacity.
    EXPECT_EQ(draws[0].a, k < 2 ? 1.0f : 0.5f) << k;
    EXPECT_EQ(draws[0].dx, kAreas[k].x1);
    EXPECT_EQ(draws[0].dy, kAreas[k].y1);
  }

  // A press on nothing is refused and changes nothing.
  click(800, 700);
  EXPECT_EQ(menu->chosenCampaign, -1);
  // Opening the screen makes no sound, so the refused press accounts for the only one.
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_FALSE(sounds[0]);

  click(350, 375);  // in all three
  EXPECT_EQ(menu->chosenCampaign, 2);
  EXPECT_EQ(MapNumber, 2);
  EXPECT_EQ(GameMode, 1);
  EXPECT_EQ(CampaignMapChoice, 0);
  // The click only asks for the map. It is loaded in the next frame, which is why the map's name
  // is checked after frame() and not here.
  EXPECT_EQ(world.session->loadMapAndPlayersRequested, 1);
  EXPECT_EQ(world.app->busyCursor, 1);
  EXPECT_EQ(world.app->leftClickLatch, 1);
  EXPECT_TRUE(sounds.back());
  world.release();
  frame();
  ASSERT_NE(GetMapManager(), nullptr);
  EXPECT_STREQ(GetMapManager()->mapName, "C2 map 0");
}

TEST_F(CampaignTest, AGroupBeyondTheThreeCampaignsIsDrawnButNeverChosen) {
  world.root.write("data\\Campaign\\drawing.svg", FactionDrawing(4));
  writeMaps(2, 1);
  // Started before open(), so that messages written while the menu is made are captured.
  gametest::LogCapture log;
  open();
  EXPECT_EQ(menu->GroupCount(), 4);
  EXPECT_TRUE(log.contains("only the first 3 can be chosen"));
  click(650, 550);  // the fourth group only
  EXPECT_EQ(menu->chosenCampaign, -1);
  EXPECT_EQ(MapNumber, -1);
  ASSERT_FALSE(sounds.empty());
  EXPECT_FALSE(sounds.back());
  // The topmost group here is the fourth, yet the press goes through to campaign 2, the last one
  // under the mouse that can be chosen.
  click(575, 475);  // the fourth and the third
  EXPECT_EQ(menu->chosenCampaign, 2);
}

TEST_F(CampaignTest, PictureNamesFromTheDrawingStayInsideTheCampaignFolder) {
  // Three kinds of refused names: one that climbs out of the folder, one with an absolute path,
  // and one of 304 characters.
  world.root.write("data\\Campaign\\drawing.svg",
                   FactionDrawing(3, {"..\\..\\escape.png", "C:\\other.png", std::string(300, 'n') + ".png"}));
  gametest::LogCapture log;
  open();
  ASSERT_EQ(menu->GroupCount(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(menu->layerPictures[k], nullptr) << k;
  EXPECT_TRUE(log.contains("refused"));
  // The screen still works: the regions take the mouse, nothing is drawn for the refused pictures.
  frame(200, 200);
  click(200, 200);
  EXPECT_EQ(menu->chosenCampaign, 0);
}

TEST_F(CampaignTest, AMissingDrawingLeavesNoCampaignToChooseAndBackWorks) {
  fs::remove(world.root.full("data\\Campaign\\drawing.svg"));
  open();
  EXPECT_EQ(menu->GroupCount(), 0);
  EXPECT_EQ(menu->backgroundPicture, nullptr);
  // With the usual drawing this point would choose campaign 0.
  click(200, 200);
  EXPECT_EQ(menu->chosenCampaign, -1);
  click(kUpperBackX, kUpperBackY);
  EXPECT_TRUE(IsScreenActive(ScreenId::MainMenu));
}

TEST_F(CampaignTest, TheProgressFileIsReadWithItsDefaults) {
  writeMaps(0, 1);
  // The third case has its keys in another order, an unknown key between them, line feeds and no
  // final line end, and is still read. In the last, a capital letter and a leading space each
  // spoil the key, so the defaults 0 and 4 remain.
  struct Case {
    const char* text;  // null: no file
    int current, max;
  } cases[] = {
      {nullptr, 0, 4},
      {"current_map:2\rmax_map:7\r---\r", 2, 7},
      {"max_map:3\nother:1\ncurrent_map:1", 1, 3},
      {"current_map:-3\r", 0, 4},  // map 0 stays open
      {"Current_map:2\r current_map:2\r", 0, 4},
  };
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "no file");
    // Removed each time, or the case without a file would read what an earlier one left.
    fs::remove(world.root.full("save\\Campaign\\menu0\\preview.txt"));
    if (c.text) writeProgress(0, c.text);
    SwitchToScreen(ScreenId::Campaign);
    ClearChosenCampaign();
    frame();
    chooseCampaign(0);
    EXPECT_EQ(menu->currentMap, c.current);
    EXPECT_EQ(menu->maxMap, c.max);
  }
  // Larger than the reader's buffer: refused whole.
  writeProgress(0, "current_map:2\r" + std::string(3000, ' ') + "\r");
  SwitchToScreen(ScreenId::Campaign);
  ClearChosenCampaign();
  chooseCampaign(0);
  EXPECT_EQ(menu->currentMap, 0);
}

TEST_F(CampaignTest, TheCurrentMapGatesTheRowsAndALockedOrClosedRowIsRefused) {
  // Map 2 is closed by its own preview although the progress, at map 3, has passed it. Map 4 is
  // open in its preview but lies beyond the progress.
  for (int n = 0; n < 5; ++n) writeMap(0, n, Preview("Map " + std::to_string(n), n == 2 ? "false" : "true"));
  writeProgress(0, "current_map:3\rmax_map:4\r---\r");
  open();
  chooseCampaign(0);
  ASSERT_EQ(menu->mapCount, 5);
  world.log.clear();
  frame(kRowX, RowY(1));
  const auto fills = rowFills();
  ASSERT_EQ(fills.size(), 4u);  // rows 0 to 3; row 4 is not open yet
  // Row 0, the current CampaignMapChoice, has the darkest grey. Row 2, the closed map, has the
  // lightest and starts 10 further right.
  const float grey[] = {0.2f, 0.5f, 0.7f, 0.5f}, left[] = {315, 315, 325, 315};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fills[i].r, grey[i]);
    EXPECT_EQ(fills[i].sx1, left[i]);
    EXPECT_EQ(fills[i].sx2, 495);
    EXPECT_EQ(fills[i].sy1, 563 + 30 * i);
    EXPECT_EQ(fills[i].sy2, 589 + 30 * i);
  }
  const auto lines = world.text();
  std::vector<std::string> names;
  for (const auto& line : lines) {
    if (line.text.rfind("Map ", 0) != 0) continue;
    names.push_back(line.text);
    // The row number is taken from the last digit of the name, so each name is checked against its
    // own row: "Map 2" belongs at y = 568 + 60 = 628.
    const int i = line.text.back() - '0';
    EXPECT_EQ(line.x, 330);
    EXPECT_EQ(line.y, 568 + 30 * i);
    EXPECT_EQ(line.r == menu->hoverTint.x, i == 1) << line.text;  // the row under the mouse
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Map 0", "Map 1", "Map 2", "Map 3"}));

  // Row 4 (open in its preview, beyond the progress) and row 2 (closed): refused, nothing chosen.
  for (int row : {4, 2}) {
    SCOPED_TRACE(row);
    sounds.clear();
    // Clears what an earlier step requested, so a request seen after the click can only come from
    // the click.
    world.session->ClearRequests();
    click(kRowX, RowY(row));
    EXPECT_EQ(CampaignMapChoice, 0);
    EXPECT_EQ(world.app->leftClickLatch, 1);
    EXPECT_EQ(world.session->resetMapAndPlayersRequested, 0);
    EXPECT_EQ(sounds, std::vector<bool>{false});
  }

  sounds.clear();
  click(kRowX, RowY(3));
  EXPECT_EQ(CampaignMapChoice, 3);
  EXPECT_EQ(world.session->resetMapAndPlayersRequested, 1);
  EXPECT_EQ(sounds, std::vector<bool>{true});
  // The new map is loaded by the frame after the click. The screen stays open, since a row click
  // chooses a map without starting it.
  world.release();
  frame();
  EXPECT_STREQ(GetMapManager()->mapName, "Map 3");
  EXPECT_TRUE(IsScreenActive(ScreenId::Campaign));
}

TEST_F(CampaignTest, StartWithoutAListClickStartsMapZeroAndTakesThePress) {
  struct Case {
    const char* what;
    int x, y;
  } cases[] = {{"start button", kStartX, kStartY}, {"mini map", 645, 272}};
  // Both ways to start, the button and a press inside the mini map, have to leave the same state,
  // so they run through one loop.
  writeMaps(1, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open();
    chooseCampaign(1);
    world.session->ClearRequests();
    world.startGame();  // a game left behind is given up
    click(c.x, c.y);
    EXPECT_EQ(CampaignMap, 0);
    // Once the game starts no menu screen remains active, whichever it is.
    for (int s = 0; s < kScreenCount; ++s) EXPECT_FALSE(IsScreenActive(static_cast<ScreenId>(s))) << s;
    EXPECT_EQ(menu->chosenCampaign, 1);  // kept for the way back
    EXPECT_EQ(world.app->leftClickLatch, 1);
    // Three requests together: the old game's data is given up, map and players are reset, and
    // data for the new game is created.
    EXPECT_EQ(world.session->resetMapAndPlayersRequested, 1);
    EXPECT_EQ(world.session->createGameDataRequested, 1);
    EXPECT_EQ(world.session->unloadGameDataRequested, 1);
    EXPECT_TRUE(sounds.back());
    // The press is used: the game's first frame does not see a new one.
    EXPECT_FALSE(world.app->NewLeftPress());
    // Carries out the requests directly, as no menu frame follows once the campaign screen is
    // closed.
    world.session->ProcessRequests();
    EXPECT_EQ(world.session->gameDataExists, 1);
    ASSERT_NE(GetMapManager(), nullptr);
    EXPECT_STREQ(GetMapManager()->mapName, "C1 map 0");
    CampaignMap = -1;
  }
}

TEST_F(CampaignTest, InTheMapPhaseAPressOnNothingIsRefusedAndTheLowerBackGoesToTheMainMenu) {
  writeMaps(0, 2);
  open();
  chooseCampaign(0);
  sounds.clear();
  // This point lies left of the list and outside the buttons and the mini map.
  click(150, 600);
  EXPECT_TRUE(IsScreenActive(ScreenId::Campaign));
  EXPECT_EQ(sounds, std::vector<bool>{false});
  world.release();
  // A value left as if a map had been played, so that -1 afterwards shows that Back clears it.
  CampaignMap = 1;
  click(kLowerBackX, kLowerBackY);
  EXPECT_TRUE(IsScreenActive(ScreenId::MainMenu));
  EXPECT_EQ(CampaignMap, -1);
  EXPECT_EQ(world.app->leftClickLatch, 1);
  EXPECT_TRUE(sounds.back());
}

TEST_F(CampaignTest, ThePreviewsOfOneCampaignDoNotShowInTheNext) {
  writeMaps(0, 3);
  writeMap(1, 0, "nbPlayers:2\r");  // neither name nor state
  open();
  chooseCampaign(0);
  EXPECT_EQ(menu->mapCount, 3);
  EXPECT_STREQ(menu->previews[2].Name, "C0 map 2");
  click(kUpperBackX, kUpperBackY);
  // Progress far beyond the single map of campaign 1: rows kept from campaign 0 would be drawn if
  // the old previews were still counted.
  writeProgress(1, "current_map:5\r");
  open();
  chooseCampaign(1);
  ASSERT_EQ(menu->mapCount, 1);
  EXPECT_STREQ(menu->previews[0].Name, "map0");  // a name the font can draw
  EXPECT_EQ(menu->previews[0].Active, 1);
  // Unused entries hold their default names again, so nothing of campaign 0's previews is left
  // behind the count.
  for (int n = 1; n < CampaignMenu::kMaxMaps; ++n) EXPECT_EQ(menu->previews[n].Name, "map" + std::to_string(n));
  world.log.clear();
  frame();
  EXPECT_EQ(rowFills().size(), 1u);
  const auto texts = drawnTexts();
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t.rfind("C0", 0) == 0; }), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "map0"), 1);
}

TEST_F(CampaignTest, NoMoreThanTwentyPreviewsAreRead) {
  // A preview alone is enough for a map to be listed; regions and players are not needed until it
  // is loaded.
  for (int n = 0; n < 23; ++n) world.root.write("data\\Campaign\\menu0_map" + std::to_string(n) + "\\preview.txt", Preview("M" + std::to_string(n)));
  // Beyond the number of maps, so the progress does not limit the rows and only the cap of 20
  // does.
  writeProgress(0, "current_map:40\r");
  gametest::LogCapture log;
  open();
  chooseCampaign(0);
  EXPECT_EQ(menu->mapCount, CampaignMenu::kMaxMaps);
  EXPECT_STREQ(menu->previews[19].Name, "M19");
  EXPECT_TRUE(log.contains("only the first 20 maps"));
  world.log.clear();
  frame();
  EXPECT_EQ(rowFills().size(), 20u);
}

TEST_F(CampaignTest, AWonMapOpensTheNextOneNeverBeyondTheLastOrTheMaxMap) {
  // Winning map n offers n + 1. In the third case map 3 does not exist, in the fourth 2 exceeds
  // the max map of 1, and in the last 1 is behind the progress of 3, so these files keep their
  // current map. A missing max_map is written as 4.
  struct Case {
    int maps;
    const char* before;  // the progress file, null for none
    int played;
    const char* after;
  } cases[] = {
      {3, nullptr, 0, "current_map:1\rmax_map:4\r---\r"},
      {3, "current_map:1\r", 1, "current_map:2\rmax_map:4\r---\r"},
      {3, "current_map:2\r", 2, "current_map:2\rmax_map:4\r---\r"},   // the last map
      {6, "current_map:1\rmax_map:1\r", 1, "current_map:1\rmax_map:1\r---\r"},  // the max map
      {6, "current_map:3\r", 0, "current_map:3\rmax_map:4\r---\r"},  // an earlier map again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maps << " maps, played " << c.played);
    // Six is the largest count used in the cases, so this removes whatever maps an earlier case
    // wrote, and the menu counts only its own.
    for (int n = 0; n < 6; ++n) fs::remove_all(world.root.full("data\\Campaign\\menu0_map" + std::to_string(n)));
    fs::remove_all(world.root.full("save"));
    writeMaps(0, c.maps);
    if (c.before) writeProgress(0, c.before);
    open();
    chooseCampaign(0);
    CampaignMap = c.played;
    // True also when no new map opens: the result tells of the saving, not of an advance.
    EXPECT_TRUE(menu->OpenMapAfter(c.played));
    EXPECT_EQ(progress(0), c.after);
    CampaignMap = -1;
  }
}

TEST_F(CampaignTest, AProgressFileThatCannotBeWrittenWholeKeepsTheProgress) {
  // A full disk emptying the file would send the campaign back to its first map.
  writeMaps(0, 4);
  writeProgress(0, "current_map:2\rmax_map:4\r---\r");
  open();
  chooseCampaign(0);
  CampaignMap = 2;
  // Different from the file's 2, so a save that got through would be visible in it.
  menu->currentMap = 3;
  {
    // Ten bytes are fewer than the first line alone needs ("current_map:3" has 13 characters). The
    // inner block lifts the limit again before the file is read back.
    gametest::FileSizeLimit full(10);
    if (!full.active()) GTEST_SKIP() << "no file size limit on this system";
    EXPECT_FALSE(menu->SaveProgress());
  }
  EXPECT_EQ(progress(0), "current_map:2\rmax_map:4\r---\r");
  menu->LoadProgress();
  EXPECT_EQ(menu->currentMap, 2);
  CampaignMap = -1;
}

TEST_F(CampaignTest, TheProgressComesBackAsItWasSavedAndSavesTheSameAgain) {
  writeMaps(0, 3);
  open();
  chooseCampaign(0);
  // The seed is the only source of the values and is printed on failure, so a failing pair can be
  // repeated.
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 draw(seed);
    const int32_t current = static_cast<int32_t>(draw() % 25), max = static_cast<int32_t>(draw() % 25);
    CampaignMap = static_cast<int>(draw() % 3);  // the map being played, whichever
    menu->currentMap = current;
    menu->maxMap = max;
    ASSERT_TRUE(menu->SaveProgress()) << "seed " << seed;
    const std::string first = progress(0);
    // The draws lie between 0 and 24, so -9 cannot be one of them; a field that LoadProgress left
    // alone would show.
    menu->currentMap = menu->maxMap = -9;
    menu->LoadProgress();
    EXPECT_EQ(menu->currentMap, current) << "seed " << seed;
    EXPECT_EQ(menu->maxMap, max) << "seed " << seed;
    ASSERT_TRUE(menu->SaveProgress()) << "seed " << seed;
    EXPECT_EQ(progress(0), first) << "seed " << seed;
  }
  CampaignMap = -1;
}

/** Plays campaign 0's map 0 to its end: every region to player `owner`, then OK on the end window. */
void PlayToTheEnd(ScreenWorld& world, int owner) {
  // Carries out the requests of the start click. Without it there is no game data and no map to
  // give away.
  world.session->ProcessRequests();
  ASSERT_EQ(world.session->gameDataExists, 1);
  MapManager* map = GetMapManager();
  ASSERT_NE(map, nullptr);
  ASSERT_GT(map->RegionCount(), 0);
  // Giving all regions to one player meets the end-of-game rule without playing any turns.
  for (int k = 0; k < map->RegionCount(); ++k) map->regions[k].owner = owner;
  TurnManager* turn = GetTurnManager();
  ASSERT_NE(turn, nullptr);
  turn->ApplyEndOfGameRules();
  ASSERT_TRUE(turn->IsGameOver());
  turn->PressEndOfGameOk();
}

TEST_F(CampaignTest, WinningACampaignMapOpensTheNextOnTheCampaignScreenAndLosingDoesNot) {
  writeMaps(0, 3);
  open();
  chooseCampaign(0);
  click(kStartX, kStartY);
  world.release();
  PlayToTheEnd(world, 1);  // a computer player holds everything
  // The loss must not even create a progress file, so the next read still gives the default map 0.
  EXPECT_FALSE(world.root.exists("save\\Campaign\\menu0\\preview.txt"));
  EXPECT_TRUE(IsScreenActive(ScreenId::Campaign));
  EXPECT_EQ(menu->currentMap, 0);

  // Lets the session handle what the finished game left to do before the next start is clicked.
  frame();
  click(kStartX, kStartY);
  world.release();
  PlayToTheEnd(world, 0);  // the human player
  EXPECT_EQ(progress(0), "current_map:1\rmax_map:4\r---\r");
  EXPECT_TRUE(IsScreenActive(ScreenId::Campaign));
  EXPECT_EQ(CampaignMap, -1);
  world.log.clear();
  frame();  // the session gives up the game and reloads the map for the preview
  EXPECT_EQ(world.session->gameDataExists, 0);
  // The win moved the progress to map 1, so rows 0 and 1 are drawn although three maps exist.
  EXPECT_EQ(rowFills().size(), 2u);
  click(kRowX, RowY(1));
  EXPECT_EQ(CampaignMapChoice, 1);
  world.release();
  frame();
  EXPECT_STREQ(GetMapManager()->mapName, "C0 map 1");
}

TEST_F(CampaignTest, AWinAfterTheChoiceWasClearedDuringTheGameStillCountsForItsCampaign) {
  writeMaps(0, 2);
  writeMaps(1, 3);
  open();
  chooseCampaign(1);
  click(kStartX, kStartY);
  world.release();
  // Campaign 0 also has maps here, so a win credited to the wrong campaign would leave a file
  // there, which the checks below look for.
  ClearChosenCampaign();  // the main menu passed through during the game
  PlayToTheEnd(world, 0);
  // The end of the game restores the choice, which is why the screen comes back in the map phase.
  EXPECT_EQ(menu->chosenCampaign, 1);
  EXPECT_EQ(progress(1), "current_map:1\rmax_map:4\r---\r");
  EXPECT_FALSE(world.root.exists("save\\Campaign\\menu0\\preview.txt"));
  world.log.clear();
  frame();
  EXPECT_EQ(rowFills().size(), 2u);  // the map phase of campaign 1, its second map open
}

TEST(CampaignLayoutTest, ButtonsAndRowsOfEachScreenLayout) {
  // The expected rectangles per layout. Rows are 30 apart, so row 2 starts 60 below row 0: 563 +
  // 60 = 623 on the large screen and 358 + 60 = 418 on the small one.
  struct Case {
    int layout;
    ScreenRect upperBack, start, lowerBack, row0, row2;
    int inArea[2], outOfArea[2];
  } cases[] = {
      {1, {31, 11, 231, 43}, {555, 705, 755, 737}, {786, 705, 986, 737}, {325, 563, 510, 589}, {325, 623, 510, 649},
       {318, 29}, {977, 300}},
      // 800 x 600: the list in the left column, the buttons at the bottom right.
      {0, {20, 14, 220, 46}, {404, 550, 584, 582}, {600, 550, 780, 582}, {34, 358, 254, 384}, {34, 418, 254, 444},
       {291, 15}, {784, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const CampaignLayout l = ComputeCampaignLayout(c.layout);
    // Both lists name the rectangles in the same order; the index printed on failure is the
    // position in them.
    const ScreenRect got[] = {l.upperBack, l.start, l.lowerBack, l.Row(0), l.Row(2)};
    const ScreenRect want[] = {c.upperBack, c.start, c.lowerBack, c.row0, c.row2};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(got[i].x1, want[i].x1) << i;
      EXPECT_EQ(got[i].y1, want[i].y1) << i;
      EXPECT_EQ(got[i].x2, want[i].x2) << i;
      EXPECT_EQ(got[i].y2, want[i].y2) << i;
    }
    // The mini map's start area, strictly inside.
    EXPECT_TRUE(l.miniMapArea.Contains(c.inArea[0], c.inArea[1]));
    EXPECT_FALSE(l.miniMapArea.Contains(c.outOfArea[0], c.outOfArea[1]));
  }
}

// The default data's first campaign, chosen on its own drawing, played to a win through the rules.
TEST_F(CampaignTest, TheDefaultFirstCampaignWonOpensItsSecondMap) {
  const std::string data = gametest::testDataFolder();
  ASSERT_FALSE(data.empty()) << "KELVARN_TEST_DATA is not set";
  const fs::path campaign = fs::path(data) / "Campaign";
  const fs::path target = fs::path(world.root.full("data\\Campaign\\drawing.svg")).parent_path();
  // Replaces the drawing that SetUp wrote, hence the overwrite option, and must happen before
  // open().
  fs::copy_file(campaign / "drawing.svg", target / "drawing.svg", fs::copy_options::overwrite_existing);
  // Only these two map folders are copied, so the menu is expected to count 2.
  for (const char* map : {"menu0_map0", "menu0_map1"}) {
    fs::copy(campaign / map, target / map, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  world.mapPictures.sizes.clear();
  open();
  ASSERT_EQ(menu->GroupCount(), 3);
  click(380, 236);  // campaign 0's anchor
  ASSERT_EQ(menu->chosenCampaign, 0);
  world.release();
  frame();
  ASSERT_EQ(menu->mapCount, 2);
  EXPECT_STREQ(GetMapManager()->mapName, "The Border Marches");
  click(kStartX, kStartY);
  world.release();
  int human = -1;
  // The players exist only once the start requests are carried out, so this comes before they are
  // searched.
  world.session->ProcessRequests();
  const PlayerManager* players = GetPlayerManager();
  ASSERT_NE(players, nullptr);
  // The human player's number is looked up, not assumed to be 0, because these players come from
  // the default data. The loop ends at the first one found.
  for (int p = 0; p < players->playerCount && human < 0; ++p) {
    if (players->players[p].playingType == HUMAN) human = p;
  }
  ASSERT_GE(human, 0);
  PlayToTheEnd(world, human);
  EXPECT_EQ(progress(0), "current_map:1\rmax_map:4\r---\r");
  frame();
  click(kRowX, RowY(1));
  world.release();
  frame();
  EXPECT_EQ(CampaignMapChoice, 1);
  EXPECT_STREQ(GetMapManager()->mapName, "Siege of Harrowgate");
}

}  // namespace
