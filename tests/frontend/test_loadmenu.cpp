// The load screen: its list of saves drawn from their previews, the rows that fit its window,
// a click that loads a save through the session, an inactive save refused, Back; reached from
// the main menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GamePaths.h"
#include "GameSession.h"
#include "KInput.h"
#include "LoadMenu.h"
#include "MainMenu.h"
#include "MapManager.h"
#include "SaveGames.h"
#include "UnitManager.h"
#include "QuickBattleMenu.h"
#include "ScreenTestSupport.h"
#include "Screens.h"

namespace {

using screentest::ScreenWorld;
using testsupport::DrawCall;

constexpr const char* kBackground = "data\\loadscreen.png";
constexpr const char* kSlider = "data\\slider.png";

std::map<std::string, std::pair<float, float>> LoadSizes() {
  auto sizes = ScreenWorld::DefaultSizes();
  sizes[kBackground] = {1024, 768};
  sizes[kSlider] = {26, 26};
  return sizes;
}

std::string SavePreview(int currentMap, const std::string& nick, bool active = true,
                        const std::string& levels = "InitRes:High\rUnitStrength:Weak\rRegRes:High\r") {
  return "CurrentMap:" + std::to_string(currentMap) + "\rName:Map " + std::to_string(currentMap) +
         "\rNickName:" + nick + "\rnbPlayers:3\rActive:" + (active ? "true" : "false") +
         "\rSaveTime:Tuesday 15 December 2026 - 9:5:3\r" + levels + "---\r";
}

void record(void* user, const char* work) { static_cast<std::vector<std::string>*>(user)->push_back(work); }

std::string LoadMessages() {
  return ScreenWorld::DefaultMessages() + "SAVE_REFUSED_0:save refused 0\rSAVE_REFUSED_1:save refused 1\r" +
         "SAVE_REFUSED_2:save refused 2\r";
}

class LoadMenuTest : public testing::Test {
 protected:
  LoadMenuTest() : world(LoadSizes(), LoadMessages()) {}

  void SetUp() override {
    NewMainMenu();
    GetMainMenu()->LoadImages();
    GetMainMenu()->active = 0;
    NewQuickBattleMenu();
    GameMode = 0;
    MapNumber = 0;
    CampaignMapChoice = CampaignMap = -1;
  }
  void TearDown() override {
    DeleteLoadMenu();
    DeleteQuickBattleMenu();
    DeleteMainMenu();
  }

  void writeSave(int n, const std::string& preview) {
    world.root.write("save\\QuickBattle\\save" + std::to_string(n) + "\\preview.txt", preview);
  }
  std::string saveFile(int n, const std::string& file) const {
    return "save\\QuickBattle\\save" + std::to_string(n) + "\\" + file;
  }
  /**
   * A save the game itself writes: a game of quick battle map `map` (copied from the default data
   * and listed by the quick battle menu) started, saved with `levels` and left loaded. Its number.
   */
  int32_t gameSave(int map, GameSettings levels = GameSettings()) {
    namespace fs = std::filesystem;
    const fs::path target = fs::path(world.root.path()) / "data" / "QuickBattle" / ("map" + std::to_string(map));
    if (!fs::exists(target)) {
      fs::create_directories(target);
      fs::copy(fs::path(gametest::testDataFolder()) / "QuickBattle" / ("map" + std::to_string(map)), target,
               fs::copy_options::recursive);
    }
    GetQuickBattleMenu()->ListMaps();
    GetQuickBattleMenu()->chosenSettings = levels;
    GameMode = 0;
    MapNumber = map;
    GameSession* s = world.session;
    if (s->gameDataExists) s->unloadGameDataRequested = 1;
    if (s->mapAndPlayersExist) s->resetMapAndPlayersRequested = 1;
    else s->loadMapAndPlayersRequested = 1;
    s->createGameDataRequested = 1;
    s->ProcessRequests();
    GetMapManager()->Update();  // the first frame: the starting units
    int32_t number = -1;
    EXPECT_EQ(SaveQuickBattle("Evening", &number), SaveOutcome::Saved);
    return number;
  }
  /** Nothing of a game is loaded any more. */
  void unloadGame() {
    world.session->UnloadMapAndPlayers();
    world.session->UnloadGameData();
  }
  /** Makes the screen (listing the saves at start-up) and enters it as the main menu does. */
  void open() {
    NewLoadMenu();
    menu = GetLoadMenu();
    menu->LoadImages();
    world.run = [this] { menu->Run(); };
    ASSERT_FALSE(menu->active);
    ASSERT_TRUE(SwitchToScreen(ScreenId::Load));
    PrepareScreenEntry(ScreenId::Load);
    frame();
  }
  void frame(int x = 0, int y = 0) {
    world.log.clear();
    world.mouse(x, y, false);
    menu->Run();
  }
  std::vector<DrawCall> rowBoxes() const {
    std::vector<DrawCall> out;
    for (const DrawCall& call : world.log.calls) {
      if (call.kind == DrawCall::kFill && call.picture == kBackground) out.push_back(call);
    }
    return out;
  }
  const testsupport::TextLine* textAt(float x, float y) const {
    static testsupport::TextLine found;
    for (const auto& line : world.text()) {
      if (line.x == x && line.y == y) {
        found = line;
        return &found;
      }
    }
    return nullptr;
  }

  ScreenWorld world;
  LoadMenu* menu = nullptr;
};

TEST_F(LoadMenuTest, ListsTheSavesUpToTheFirstGapAndDrawsTheirRows) {
  writeSave(0, SavePreview(2, "Evening"));
  writeSave(1, SavePreview(4, "Locked", false));
  writeSave(3, SavePreview(1, "After the gap"));
  open();
  ASSERT_EQ(menu->saveCount, 2);

  // The backdrop whole, then the rows, then the thumb.
  const auto draws = world.log.draws(kBackground);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].kind, DrawCall::kDraw);
  EXPECT_EQ(draws[0].sx2, 1024);
  EXPECT_EQ(draws[0].sy2, 768);
  const auto boxes = rowBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].sx1, 60);
  EXPECT_EQ(boxes[0].sy1, 83);
  EXPECT_EQ(boxes[0].sx2, 950);
  EXPECT_EQ(boxes[0].sy2, 109);
  EXPECT_TRUE(boxes[0].tinted(0.5f, 0.5f, 0.5f));  // an active save
  EXPECT_EQ(boxes[1].sy1, 113);
  EXPECT_TRUE(boxes[1].tinted(0.7f, 0.7f, 0.7f));  // an inactive one
  const auto thumb = world.log.draws(kSlider);
  ASSERT_EQ(thumb.size(), 1u);
  EXPECT_EQ(thumb[0].dx, 956);
  EXPECT_EQ(thumb[0].dy, 83);
  EXPECT_EQ(thumb[0].sx2, 26);
  EXPECT_TRUE(thumb[0].tinted(0.83984375f, 0.640625f, 0.1484375f));

  // The four texts of a row make one line of glyphs; each begins at its own left edge.
  const auto* row0 = textAt(65, 88);
  ASSERT_NE(row0, nullptr);
  EXPECT_EQ(row0->text, "Eveningsaved time: Tuesday 15 December 2026 - 9:5:3map: Map 23 players");
  EXPECT_EQ(row0->r, 1);  // white while the mouse is elsewhere
  for (float x : {215.0f, 665.0f, 865.0f}) EXPECT_FALSE(world.log.drawsAt(screentest::kFontPicture, x, 88).empty()) << x;
  const auto* row1 = textAt(65, 118);
  ASSERT_NE(row1, nullptr);
  EXPECT_EQ(row1->text.substr(0, 6), "Locked");
}

TEST_F(LoadMenuTest, TheHoveredRowAndBackAreTinted) {
  writeSave(0, SavePreview(2, "Evening"));
  writeSave(1, SavePreview(4, "Other"));
  open();
  frame(300, 120);  // inside row 1's zone
  const auto* hovered = textAt(65, 118);
  ASSERT_NE(hovered, nullptr);
  EXPECT_FLOAT_EQ(hovered->r, 0.83984375f);
  EXPECT_FLOAT_EQ(textAt(65, 88)->r, 1.0f);
  // The row's zone ends at 945 across, although its box goes on to 950.
  frame(946, 120);
  EXPECT_FLOAT_EQ(textAt(65, 118)->r, 1.0f);

  frame(880, 720);
  bool tintedBack = false;
  for (const DrawCall& call : world.log.draws(kBackground)) {
    tintedBack |= call.kind == DrawCall::kDraw && call.sx1 == 786 && call.sy1 == 705 && call.sx2 == 986 &&
                  call.sy2 == 737 && call.dx == 786 && call.dy == 705 && call.tinted(0.83984375f, 0.640625f, 0.1484375f);
  }
  EXPECT_TRUE(tintedBack);
}

TEST_F(LoadMenuTest, OnlyTheRowsThatFitAreDrawnOrTakeAClick) {
  for (int n = 0; n < 10; ++n) writeSave(n, SavePreview(n, "Save " + std::to_string(n)));
  open();
  EXPECT_EQ(menu->saveCount, 10);
  EXPECT_EQ(rowBoxes().size(), 8u);  // saves 0 to 7 at 1024 wide
  EXPECT_EQ(textAt(65, 88 + 30 * 8), nullptr);

  // Where row 8 would be: nothing happens, and the press is left for others.
  world.click(300, 83 + 30 * 8 + 13);
  EXPECT_TRUE(menu->active);
  EXPECT_EQ(world.session->loadSavedGameRequested, 0);
  EXPECT_EQ(world.app->leftClickLatch, 0);

  // At 800 x 600 nine rows, two lines each: the save, the map and the players, the time below.
  world.app->screenWidth = 800;
  world.app->screenHeight = 600;
  world.app->layoutIndex = 0;
  world.release();
  frame();
  const auto boxes = rowBoxes();
  ASSERT_EQ(boxes.size(), 9u);
  EXPECT_TRUE(boxes[8].sx1 == 36 && boxes[8].sy1 == 60 + 48 * 8 && boxes[8].sx2 == 738 && boxes[8].sy2 == 102 + 48 * 8);
  const auto* first = textAt(46, 63);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text.substr(0, 6), "Save 0");
  for (float x : {264.0f, 574.0f}) EXPECT_FALSE(world.log.drawsAt(screentest::kFontPicture, x, 63).empty()) << x;
  const auto* time = textAt(46, 81);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->text.substr(0, 11), "saved time:");
  // Row 8 takes the press there (its save, a preview alone, is then refused by the check).
  world.click(300, 60 + 48 * 8 + 30);
  EXPECT_EQ(world.app->leftClickLatch, 1);
  EXPECT_TRUE(menu->refusalBoxOpen);
}

TEST_F(LoadMenuTest, AClickLoadsTheSaveThroughTheSessionInItsOrder) {
  ASSERT_EQ(gameSave(0), 0);
  GameSettings levels;
  levels.InitRes = 3;
  levels.UnitStrength = 3;
  levels.RegRes = 1;
  ASSERT_EQ(gameSave(1, levels), 1);
  GetQuickBattleMenu()->chosenSettings = GameSettings();
  MapNumber = 0;  // the game of map 1 runs, with the quick battle menu's selection elsewhere
  open();
  std::vector<std::string> works;
  world.session->SetTraceHook(record, &works);

  world.click(300, 113 + 13);
  EXPECT_EQ(world.app->leftClickLatch, 1);
  EXPECT_FALSE(menu->active);
  for (ScreenId id : {ScreenId::MainMenu, ScreenId::QuickBattle, ScreenId::Options, ScreenId::Load}) {
    EXPECT_FALSE(IsScreenActive(id));
  }
  EXPECT_EQ(MapNumber, 1);
  EXPECT_EQ(ChosenSaveSlot, 1);
  EXPECT_EQ(GameMode, 0);
  const GameSettings chosen = GetQuickBattleMenu()->chosenSettings;
  EXPECT_EQ(chosen.InitRes, 3);
  EXPECT_EQ(chosen.UnitStrength, 3);
  EXPECT_EQ(chosen.RegRes, 1);
  EXPECT_EQ(world.app->busyCursor, 1);
  EXPECT_EQ(world.session->unloadGameDataRequested, 1);
  EXPECT_EQ(world.session->resetMapAndPlayersRequested, 1);
  EXPECT_EQ(world.session->loadMapAndPlayersRequested, 0);
  EXPECT_EQ(world.session->createGameDataRequested, 1);
  EXPECT_EQ(world.session->loadSavedGameRequested, 1);
  EXPECT_FALSE(menu->refusalBoxOpen);

  // The next frame is the game's: the session performs them in its order.
  world.session->ProcessRequests();
  const std::vector<std::string> order = {"UnloadGameData", "ResetMapAndPlayers", "CreateGameData", "LoadSavedGame"};
  EXPECT_EQ(works, order);
  ASSERT_NE(GetMapManager(), nullptr);
  EXPECT_EQ(GetMapManager()->loadedFromSave, 1);
  EXPECT_EQ(GetMapManager()->RegionCount(), 20);
  world.session->SetTraceHook(nullptr, nullptr);
}

TEST_F(LoadMenuTest, WithoutAGameTheMapAndPlayersAreLoaded) {
  ASSERT_EQ(gameSave(0), 0);
  unloadGame();
  open();
  world.click(300, 96);
  EXPECT_EQ(world.session->unloadGameDataRequested, 0);
  EXPECT_EQ(world.session->loadMapAndPlayersRequested, 1);
  EXPECT_EQ(world.session->resetMapAndPlayersRequested, 0);
  EXPECT_EQ(ChosenSaveSlot, 0);
}

TEST_F(LoadMenuTest, ASaveThatTheCheckRefusesLeavesTheGameAloneAndTellsSoInABox) {
  ASSERT_EQ(gameSave(0), 0);
  ASSERT_EQ(gameSave(0), 1);
  // Save 0 has lost a file; save 1 names the map of 20 regions, its files describing the 8 of map 0.
  std::filesystem::remove(world.root.full(saveFile(0, "current_regions.txt")));
  world.root.write(saveFile(1, "preview.txt"), world.root.read(saveFile(1, "preview.txt")) + "CurrentMap:1\r");
  gameSave(1);  // map 1 is listed too
  std::filesystem::remove_all(world.root.full("save\\QuickBattle\\save2"));
  const MapManager* running = GetMapManager();
  const int32_t units = GetUnitManager()->stackCount;
  open();
  ASSERT_EQ(menu->saveCount, 2);
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    ChosenSaveSlot = -1;
    world.release();
    world.app->leftClickLatch = 0;
    world.click(300, 96 + 30 * row);
    EXPECT_TRUE(menu->active) << "the load screen stays";
    EXPECT_TRUE(menu->refusalBoxOpen);
    EXPECT_EQ(world.session->unloadGameDataRequested + world.session->resetMapAndPlayersRequested +
                  world.session->createGameDataRequested + world.session->loadSavedGameRequested,
              0);
    EXPECT_EQ(ChosenSaveSlot, -1);
    EXPECT_EQ(MapNumber, 1);
    EXPECT_EQ(GetMapManager(), running);
    EXPECT_EQ(GetUnitManager()->stackCount, units);
    // The box over the list, with the refusal's three lines; its OK closes it.
    frame(300, 96);
    EXPECT_FALSE(world.log.draws("data\\msgbox.png").empty());
    bool lines[3] = {false, false, false};
    for (const auto& line : world.text()) {
      for (int i = 0; i < 3; ++i) lines[i] |= line.text == "save refused " + std::to_string(i);
    }
    EXPECT_TRUE(lines[0] && lines[1] && lines[2]);
    // A press on the list under the box does nothing while it is open.
    world.release();
    world.click(300, 126);
    EXPECT_TRUE(menu->refusalBoxOpen);
    EXPECT_EQ(world.session->loadSavedGameRequested, 0);
    world.release();
    world.click(440, 425);  // OK: (372 + 30, 209 + 200), 80 x 32
    EXPECT_FALSE(menu->refusalBoxOpen);
    EXPECT_TRUE(menu->active);
  }
}

TEST_F(LoadMenuTest, AnInactiveSaveIsRefused) {
  writeSave(0, SavePreview(2, "Locked", false));
  // Too large for the reader: listed, but nothing in it can be trusted.
  writeSave(1, "Active:true\r" + std::string(5000, 'x'));
  open();
  ASSERT_EQ(menu->saveCount, 2);
  for (int y : {96, 126}) {
    world.release();
    world.click(300, y);
    EXPECT_TRUE(menu->active) << y;
    EXPECT_EQ(world.app->leftClickLatch, 1) << y;
    EXPECT_EQ(world.session->loadSavedGameRequested, 0) << y;
    EXPECT_EQ(ChosenSaveSlot, -1) << y;
  }
}

TEST_F(LoadMenuTest, BackReturnsToTheMainMenu) {
  open();
  world.click(880, 720);
  EXPECT_FALSE(menu->active);
  EXPECT_TRUE(IsScreenActive(ScreenId::MainMenu));
  EXPECT_EQ(world.app->leftClickLatch, 1);
  EXPECT_FALSE(menu->Run());
}

TEST_F(LoadMenuTest, TheMainMenuOpensItAndASaveMadeSinceIsListed) {
  NewLoadMenu();
  menu = GetLoadMenu();
  menu->LoadImages();
  EXPECT_EQ(menu->saveCount, 0);
  writeSave(0, SavePreview(2, "Made since"));
  CampaignMapChoice = 1;  // a campaign map left chosen would name another save folder
  GetMainMenu()->active = 1;
  GetMainMenu()->GoToLoadMenu();
  EXPECT_TRUE(menu->active);
  EXPECT_FALSE(IsScreenActive(ScreenId::MainMenu));
  EXPECT_EQ(menu->saveCount, 1);
  EXPECT_STREQ(menu->saves[0].nickName, "Made since");
  EXPECT_EQ(CampaignMapChoice, -1);
  EXPECT_EQ(CampaignMap, -1);
}

}  // namespace
