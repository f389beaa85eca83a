// The program's screens frame by frame under Wine on OpenGL, at a fixed clock (20 ms a frame), with
// a scripted mouse and keyboard and a seeded random generator: the same frames on every run, so
// that the screens of two builds can be compared pixel by pixel. The tour: the main menu and its
// hover, the options screen with its notice box, the quit box, the campaign's factions and maps,
// the load screen, the quick battle menu, and in a started battle the region view and the
// warehouse pages, the players panel folded and unfolded, the in-game menu with its three panels,
// the step-by-step fight window and a round of it, an attack, the computer's turn and the main
// menu with the game kept. Each stop's frame is saved as SHOT_DIR/tour<width>/NN_name.png.
//
// Every stop must show a drawn screen. The frames depend on the frame count alone, but the game's
// animations keep their phase in the process (the regions' blink, the interface's pulses), so the
// same tour gives the same frames in a fresh process only: two builds are compared by running
// each build's test once (--gtest_filter picks the layout) and tools/compare_tours.py on the folders.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AppController.h"
#include "GameClock.h"
#include "GameMain.h"
#include "GamePaths.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KInput.h"
#include "MapManager.h"
#include "opengl/KWindowGL.h"
#include "renderer_shots.h"

namespace fs = std::filesystem;

namespace {

using shots::Frame;

struct Pos {
  int x = 0, y = 0;
};

/** Where the tour presses on a screen layout. */
struct Places {
  int width, height;
  Pos quickBattle, campaign, load, options, quit;  // the main menu's buttons
  Pos quitBoxClose, noticeOk;                       // the quit box's corner, the notice box's OK
  Pos fullscreenToggle, soundToggle, back;          // the options screen; back is every menu's
  Pos realm0, campaignBack;                         // the faction map's first realm, the upper back
  Pos start;                                        // the quick battle menu's
  Pos warehouseTab, shopIcon, playersStrip, endTurn;
  Pos menuButton0;  // the in-game menu's first button; the others follow menuButtonStep below
  int menuButtonStep;
  Pos detailNext, detailStop;
};

// The in-game menu's buttons (each as high as a sixth of data\messbox_text.png, 40) from 45 and 130
// inside its box, centred on the screen.
const Places k1024 = {1024, 768, {844, 328}, {844, 408}, {844, 488}, {844, 568}, {844, 648}, {614, 240}, {440, 425},
                      {300, 472}, {300, 522}, {886, 721}, {380, 236}, {130, 27}, {650, 721}, {920, 743},
                      {855, 376}, {300, 18}, {750, 676}, {62 + 45 + 100, 59 + 130 + 20}, 40, {277, 44}, {477, 44}};
const Places k800 = {800, 600, {650, 301}, {650, 365}, {650, 429}, {650, 493}, {650, 557}, {502, 156}, {328, 341},
                     {300, 472}, {300, 522}, {690, 566}, {300, 200}, {120, 30}, {494, 566}, {725, 581},
                     {664, 302}, {300, 18}, {541, 508}, {10 + 45 + 100, 10 + 130 + 20}, 40, {165, 54}, {365, 54}};

/** The mouse and keys of the script. */
struct ScriptInput : AppController::InputSource {
  int x = -1, y = -1;
  bool left = false;
  std::set<int> keys;
  bool LeftButtonDown() override { return left; }
  int MouseX() override { return x; }
  int MouseY() override { return y; }
  bool KeyDown(int key) override { return keys.count(key) > 0; }
  void WaitKeyReleased(int key) override { keys.erase(key); }
};

class Tour;

/** One step: what is done, then the frames until the next step. */
struct Step {
  std::function<void(Tour&)> act;
  int frames;
};

class Tour {
 public:
  explicit Tour(const Places& p) : places(p) {}

  void wait(int frames) { steps.push_back({[](Tour&) {}, frames}); }
  void move(std::function<Pos(Tour&)> at) {
    steps.push_back({[at](Tour& t) {
                       const Pos p = at(t);
                       t.input.x = p.x, t.input.y = p.y;
                     },
                     2});
  }
  void move(Pos at) {
    move([at](Tour&) { return at; });
  }
  /**
   * The left button pressed or released, with the window message the game's window gets for it
   * (a second press in quick succession comes as a double click).
   */
  void down(bool held, int frames, bool doubleClick = false) {
    steps.push_back({[held, doubleClick](Tour& t) {
                       t.input.left = held;
                       t.send(held ? (doubleClick ? KEVENT_DOUBLECLICK : KEVENT_MOUSEDOWN) : KEVENT_MOUSEUP);
                     },
                     frames});
  }
  /** A player's press: there, held three frames, released, the mouse left there. */
  void press(std::function<Pos(Tour&)> at, int after = 20) {
    move(at);
    down(true, 3);
    down(false, after);
  }
  void press(Pos at, int after = 20) {
    press([at](Tour&) { return at; }, after);
  }
  /** Two quick presses, as a double click. */
  void doubleClick(std::function<Pos(Tour&)> at, int after = 20) {
    move(at);
    down(true, 1);
    down(false, 1);
    down(true, 1, true);
    down(false, after);
  }
  void key(int code, bool held, int frames) {
    steps.push_back({[code, held](Tour& t) {
                       if (held) t.input.keys.insert(code);
                       else t.input.keys.erase(code);
                     },
                     frames});
  }
  /** The mouse over `at` for a few frames, then the frame taken. */
  void hover(Pos at, const std::string& name) {
    move(at);
    wait(5);
    shot(name);
  }
  void shot(const std::string& name) {
    steps.push_back({[name](Tour& t) { t.shotName = name; }, 1});
    ++stops;
  }
  void call(std::function<void(Tour&)> act) { steps.push_back({std::move(act), 1}); }
  /** A mouse message to the game's window callback, at the mouse. */
  void send(int type) {
    if (callback == nullptr) return;
    KWindowEvent event{};
    event.type = type;
    event.mouseX = input.x, event.mouseY = input.y;
    event.button = 1;
    event.keyCode = K_NONE;
    callback(&event);
  }

  const Places places;
  std::vector<Step> steps;
  ScriptInput input;
  std::string shotName;  // to be taken of this frame
  std::vector<std::pair<std::string, Frame>> shots;
  size_t stops = 0;  // the shots the script takes
  Pos source, target, other, otherTarget;  // two regions of the human's and an enemy of each
  size_t next = 0;
  int countdown = 0;
  uint32_t tick = 100000;
  KWindowEventCallback callback = nullptr;  // the game's, as it installed it on the window
};

Tour* running = nullptr;

/** A point well inside region k (on a grid over its picture, the one nearest its middle). */
bool pointIn(const MapManager& map, int k, Pos* out) {
  const Vec3& at = map.greyPositions[k];
  KGraphic* grey = map.greyPictures[k];
  const int w = grey ? static_cast<int>(grey->imageWidth()) : 0, h = grey ? static_cast<int>(grey->imageHeight()) : 0;
  const int cx = static_cast<int>(at.x) + w / 2, cy = static_cast<int>(at.y) + h / 2;
  long best = -1;
  for (int y = static_cast<int>(at.y); y < at.y + h; y += 4) {
    for (int x = static_cast<int>(at.x); x < at.x + w; x += 4) {
      bool inside = true;
      for (int dx = -8; dx <= 8 && inside; dx += 8) {
        for (int dy = -8; dy <= 8 && inside; dy += 8) {
          inside = map.IsPointInRegion(k, Vec3(static_cast<float>(x + dx), static_cast<float>(y + dy), 0));
        }
      }
      const long d = static_cast<long>(x - cx) * (x - cx) + static_cast<long>(y - cy) * (y - cy);
      if (inside && (best < 0 || d < best)) best = d, out->x = x, out->y = y;
    }
  }
  return best >= 0;
}

/** Whether region `from` can give region `to` an order: the target's own list holds the source. */
bool canOrder(const MapManager& map, int from, int to) {
  if (to < 0 || to >= map.RegionCount() || map.regions[to].owner == 0) return false;
  for (int32_t n : map.regions[to].neighbours) {
    if (n == from) return true;
  }
  return false;
}

/** Two regions of the human's, each with an enemy it can attack (a point inside each of the four). */
void findRegions(Tour& t) {
  const MapManager* map = GetMapManager();
  ASSERT_NE(map, nullptr);
  std::vector<std::pair<int, int>> attacks;
  for (int k = 0; k < map->RegionCount(); ++k) {
    if (map->regions[k].owner != 0) continue;
    for (int n = 0; n < map->RegionCount(); ++n) {
      if (canOrder(*map, k, n)) {
        attacks.emplace_back(k, n);
        break;
      }
    }
  }
  for (const auto& first : attacks) {
    for (const auto& second : attacks) {
      if (second.first == first.first) continue;
      if (pointIn(*map, first.first, &t.source) && pointIn(*map, first.second, &t.target) &&
          pointIn(*map, second.first, &t.other) && pointIn(*map, second.second, &t.otherTarget)) {
        return;
      }
    }
  }
  ADD_FAILURE() << "map 0 has no two regions of the human's that can attack";
}

Pos targetOf(Tour& t) { return t.target; }
Pos sourceOf(Tour& t) { return t.source; }
Pos otherOf(Tour& t) { return t.other; }
Pos otherTargetOf(Tour& t) { return t.otherTarget; }

/** The whole tour of a layout. */
void script(Tour& t) {
  const Places& p = t.places;
  t.wait(400);  // the splash's frames, then the main menu's slide-in
  t.shot("01_menu");
  t.hover(p.quickBattle, "02_menu_hover");
  t.press(p.options);
  t.shot("03_options");
  t.press(p.soundToggle);
  t.shot("04_options_sound_off");
  t.press(p.soundToggle);
  t.press(p.fullscreenToggle);
  t.shot("05_options_notice");
  t.press(p.noticeOk);
  t.press(p.fullscreenToggle);
  t.press(p.noticeOk);
  t.press(p.back);
  t.press(p.quit);
  t.shot("06_quit_box");
  t.press(p.quitBoxClose);
  t.press(p.campaign, 200);  // the banner slides in
  t.shot("07_factions");
  t.hover(p.realm0, "08_factions_hover");
  t.press(p.realm0, 60);
  t.shot("09_campaign_maps");
  t.press(p.campaignBack);
  t.press(p.load, 30);
  t.shot("10_load");
  t.press(p.back);
  t.press(p.quickBattle, 60);
  t.shot("11_quickbattle");
  t.press(p.start, 200);  // the map and the players, round 0's placement passing
  t.shot("12_ingame");
  t.call(findRegions);
  t.press(sourceOf, 40);  // its single click shows the region view
  t.shot("13_region_view");
  t.press(p.warehouseTab);
  t.shot("14_warehouse");
  t.hover(p.shopIcon, "15_warehouse_description");
  t.press(p.playersStrip);
  t.shot("16_players_panel_folded");
  t.press(p.playersStrip);
  t.shot("17_players_panel_unfolded");
  t.key(K_ESCAPE, true, 3);
  t.key(K_ESCAPE, false, 20);
  t.shot("18_ingame_menu_briefing");
  for (int k = 1; k <= 2; ++k) {
    t.press(Pos{p.menuButton0.x, p.menuButton0.y + p.menuButtonStep * k});
    t.shot(k == 1 ? "19_ingame_menu_reinforcements" : "20_ingame_menu_objectives");
  }
  t.press(Pos{p.menuButton0.x, p.menuButton0.y + p.menuButtonStep * 3});  // close
  // Shift held through a double click on the enemy neighbour of the selected region.
  t.press(sourceOf, 40);
  t.key(K_LSHIFT, true, 1);
  t.doubleClick(targetOf, 20);
  t.key(K_LSHIFT, false, 20);
  t.shot("21_fight_window");
  t.press(p.detailNext);
  t.shot("22_fight_window_round");
  t.press(p.detailStop);
  // A plain attack from the human's other region, played out on the map.
  t.press(otherOf, 40);
  t.doubleClick(otherTargetOf, 10);
  t.shot("23_attack");
  t.wait(150);
  t.shot("24_after_attack");
  t.press(p.endTurn, 600);  // the computer's turns by its pace
  t.shot("25_next_turn");
  t.key(K_ESCAPE, true, 3);
  t.key(K_ESCAPE, false, 20);
  t.press(Pos{p.menuButton0.x, p.menuButton0.y + p.menuButtonStep * 4}, 60);  // quit to the main menu
  t.shot("26_menu_with_the_game");
}

/** The OpenGL window that plays the tour: the clock, the script's input, the frames taken. */
class TourWindow : public KWindowGL {
 public:
  TourWindow() : KWindowGL(false) {}
  void setEventCallback(KWindowEventCallback callback) override {
    running->callback = callback;
    KWindowGL::setEventCallback(callback);
  }
  void flipBackBuffer(bool waitWhileInactive, bool resetView) override {
    Tour& t = *running;
    if (!t.shotName.empty()) {
      t.shots.emplace_back(t.shotName, shots::readOpenGLFrame(getWidth(), getHeight()));
      t.shotName.clear();
    }
    t.tick += 20;
    SetGameTickOverride(true, t.tick);
    while (t.countdown == 0 && t.next < t.steps.size()) {
      const Step& step = t.steps[t.next++];
      step.act(t);
      t.countdown = step.frames;
    }
    if (t.countdown > 0) --t.countdown;
    else if (t.next >= t.steps.size()) terminate();  // after the last step's frames
    KWindowGL::flipBackBuffer(waitWhileInactive, resetView);
  }
};

int answerBox(void*, const char* caption, const char* text) {
  std::fprintf(stderr, "message box: %s / %s\n", caption, text);
  return IDOK;
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

/**
 * A game folder of its own (the program folder's data, the screen size asked for, three saves
 * listed) and the tour played in it; the frames taken.
 */
std::vector<std::pair<std::string, Frame>> play(const Places& places, const std::string& folder) {
  const fs::path root = fs::path(SHOT_DIR) / folder;
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy(fs::path(GAME_FOLDER) / "data", root / "data", fs::copy_options::recursive);
  const fs::path options = root / "data" / "options.txt";
  std::ifstream in(options, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"width:1024", "width:" + std::to_string(places.width)},
                                 {"height:768", "height:" + std::to_string(places.height)}}) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  writeFile(options, text);
  for (int n = 0; n < 3; ++n) {
    writeFile(root / "save" / "QuickBattle" / ("save" + std::to_string(n)) / "preview.txt",
              "CurrentMap:" + std::to_string(n) + "\rName:Map " + std::to_string(n) + "\rNickName:Save " +
                  std::to_string(n) + "\rnbPlayers:2\rActive:" + (n == 1 ? "false" : "true") +
                  "\rSaveTime:Tuesday 15 December 2026 - 12:0:0\rInitRes:Normal\rUnitStrength:Normal\rRegRes:Normal\r---\r");
  }

  Tour tour(places);
  script(tour);
  running = &tour;
  _putenv("KELVARN_TEST_SEED=7");
  SetGameTickOverride(true, tour.tick);
  setMessageBoxHook(answerBox, nullptr);
  SetGameFileRoot(root.string().c_str());
  SetGameWindowMaker([](int) -> KWindow* {
    createWindow(K_RENDERER_OPENGL, false);  // records the kind for the pictures; this one is not used
    GetAppController()->SetInputSource(&running->input);
    return new TourWindow();
  });
  EXPECT_EQ(RunGame(), 0);
  SetGameWindowMaker(nullptr);
  SetGameFileRoot(nullptr);
  setMessageBoxHook(nullptr, nullptr);
  SetGameTickOverride(false);
  _putenv("KELVARN_TEST_SEED=");
  running = nullptr;

  for (const auto& [name, frame] : tour.shots) shots::save(frame, (root / (name + ".png")).string().c_str());
  return tour.shots;
}

void expectDrawn(const std::vector<std::pair<std::string, Frame>>& frames, const Places& places, size_t stops) {
  ASSERT_EQ(frames.size(), stops);
  for (const auto& [name, frame] : frames) {
    EXPECT_EQ(frame.width, places.width) << name;
    EXPECT_GT(shots::colourCount(frame), 500u) << name << " is not a drawn screen";
  }
}

size_t stopsOf(const Places& places) {
  Tour t(places);
  script(t);
  return t.stops;
}

TEST(ScreenTour, At1024x768) {
  const auto frames = play(k1024, "tour1024");
  expectDrawn(frames, k1024, stopsOf(k1024));
}

TEST(ScreenTour, At800x600) {
  const auto frames = play(k800, "tour800");
  expectDrawn(frames, k800, stopsOf(k800));
}

}  // namespace
