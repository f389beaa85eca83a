#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppController.h"
#include "GameMain.h"
#include "GameSession.h"
#include "GameTestSupport.h"
#include "KImage.h"
#include "KNullRenderer.h"
#include "KSound.h"
#include "KSystem.h"
#include "ProgramObjects.h"
#include "Screens.h"

namespace {

struct ShownBox {
  std::string text;
  bool cursorShown = false;
};
ShownBox shownBox;
int recordBox(void*, const char* caption, const char* text) {
  shownBox.text = std::string(caption) + "|" + text;
  const AppController* app = GetAppController();
  shownBox.cursorShown = app != nullptr && app->systemCursorShown;
  return 1;
}

/** Installs the message-box hook for its life. */
class BoxHook {
 public:
  BoxHook() : previous_(getMessageBoxHook(&previousUser_)) {
    shownBox = ShownBox{};
    setMessageBoxHook(recordBox, nullptr);
  }
  ~BoxHook() { setMessageBoxHook(previous_, previousUser_); }

 private:
  void* previousUser_ = nullptr;
  KMessageBoxHook previous_;
};

TEST(GameMain, AWindowThatCannotOpenEndsTheProgramWithAMessage) {
  // The native build has no renderer: its window never opens, as a machine without a usable
  // display driver would behave.
  gametest::TempRoot root;
  root.write("data\\options.txt", "width:800\rheight:600\r");
  int result = 0;
  {
    BoxHook hook;
    result = RunGame();
  }

  EXPECT_EQ(result, 1);
  EXPECT_EQ(shownBox.text, "Kelvarn|The game window (800x600) could not be opened.");
  EXPECT_TRUE(shownBox.cursorShown) << "the box comes with the mouse pointer the game hid";
  EXPECT_EQ(GetGameWindow(), nullptr) << "the window object is gone";
  EXPECT_EQ(GetAppController(), nullptr) << "and so is the controller";
  EXPECT_EQ(root.read("data\\options.txt"), "width:800\rheight:600\r") << "the options are left as they were";
}

// --- The frame loop's music, run through a window that opens and quits after some frames ----------

struct MusicSwitch {
  int frame;
  std::string track;  // "" for none
  int volume;
};

/** The music's volume at each presented frame, -1 for none; kept past the window's life. */
std::vector<int> musicVolumes;

/**
 * A do-nothing window that opens, counts the frames the loop presents and, before presenting
 * frame n, does what the test scheduled for it; it reports quit after the last scheduled frame.
 */
class ScriptedWindow : public KWindowNull {
 public:
  int createGameWindow(short, short, short, bool, const char*, short, short) override { return K_WINDOW_OK; }
  void flipBackBuffer(bool, bool) override {
    ++flips;
    // Two flips for the first splash, one for the first frame; then one per loop frame.
    const int frame = flips - 4;
    const AppController* app = GetAppController();
    musicVolumes.push_back(app && app->music ? app->music->getVolume() : -1);
    if (frame >= 0 && frame < static_cast<int>(script.size()) && script[frame]) script[frame]();
    if (frame + 1 >= static_cast<int>(script.size())) setQuit(true);
  }

  int flips = 0;
  std::vector<void (*)()> script;
};

ScriptedWindow* scripted = nullptr;
/** The loop frame being run (not yet presented); negative before the loop. */
int switchFrame() { return scripted ? scripted->flips - 3 : -99; }
std::vector<MusicSwitch> switches;
void recordSwitch(void*, const char* track, int volume) { switches.push_back({switchFrame(), track ? track : "", volume}); }

TEST(GameMain, TheMenusPlayTheMenuTrackTheGameNoneAndSoundOffSilencesIt) {
  gametest::TempRoot root;
  root.write("data\\options.txt", "power0:4\r");
  static ScriptedWindow* window = nullptr;
  window = new ScriptedWindow();  // the program destroys it at its end
  scripted = window;
  window->script = {
      nullptr,                                              // frame 0: the main menu
      [] { SwitchToScreen(ScreenId::Options); },            // frame 1 -> options: the same track
      nullptr,                                              // frame 2: options
      [] { DeactivateAllScreens(); },                       // frame 3 -> the game: no music
      nullptr,                                              // frame 4: in game
      [] { SwitchToScreen(ScreenId::MainMenu); },           // frame 5 -> main menu: the track again
      [] { GetAppController()->soundOn = 0; },              // frame 6 -> sound off
      nullptr,                                              // frame 7: silent, the stream kept
  };
  switches.clear();
  musicVolumes.clear();
  // No renderer is at work and the folder has no pictures: the screens' pictures are empty ones.
  SetScreenPictureMaker([](const char*) -> KGraphic* { return new KGraphicNull(); });
  SetGameWindowMaker([](int) -> KWindow* { return window; });
  SetMusicSwitchHook(recordSwitch, nullptr);
  int result = -1;
  {
    BoxHook hook;  // the empty folder has no music files; their boxes are not for a test run
    result = RunGame();
  }
  const std::vector<int> volumes = musicVolumes;
  SetMusicSwitchHook(nullptr, nullptr);
  SetGameWindowMaker(nullptr);
  SetScreenPictureMaker(nullptr);
  scripted = nullptr;
  window = nullptr;

  EXPECT_EQ(result, 0);
  // The start-up music is silent (before frame 0); the first menu frame plays the menu track at
  // power0 x 12.5, like every interface sound; the game stops it; the menu starts it anew.
  const std::vector<std::string> tracks = {"data\\mainmenu.ogg", "data\\mainmenu.ogg", "", "data\\mainmenu.ogg"};
  ASSERT_EQ(switches.size(), tracks.size());
  EXPECT_EQ(switches[0].volume, 0);
  EXPECT_LT(switches[0].frame, 0) << "made before the first frame";
  EXPECT_EQ(switches[1].frame, 0);
  EXPECT_EQ(switches[1].volume, 50);
  EXPECT_EQ(switches[2].frame, 4) << "the first frame in game";
  EXPECT_EQ(switches[3].frame, 6) << "the first menu frame after the game";
  EXPECT_EQ(switches[3].volume, 50);
  for (size_t i = 0; i < tracks.size(); ++i) EXPECT_EQ(switches[i].track, tracks[i]) << i;

  // The music as each frame presented it (the first three flips are the splashes and the first
  // frame).
  ASSERT_EQ(volumes.size(), 3u + 8u);
  EXPECT_EQ(volumes[3 + 0], 50);
  EXPECT_EQ(volumes[3 + 2], 50) << "the options screen kept the menu track";
  EXPECT_EQ(volumes[3 + 4], -1) << "no music in game";
  EXPECT_EQ(volumes[3 + 6], 50);
  EXPECT_EQ(volumes[3 + 7], 0) << "sound off: the stream stays, silent";
}

// --- A start without what the first screens need ------------------------------------------------

/** A window that opens, counts what it presents and asks to quit at the first frame it presents. */
class CountingWindow : public KWindowNull {
 public:
  int createGameWindow(short, short, short, bool, const char*, short, short) override { return K_WINDOW_OK; }
  void flipBackBuffer(bool, bool) override {
    ++flips;
    if (flips >= 3) setQuit(true);  // two flips for the first splash, the third presents the first frame
  }
  ~CountingWindow() override { destroyedAfterFlips = flips; }

  int flips = 0;
  static int made;
  static int destroyedAfterFlips;
};
int CountingWindow::made = 0;
int CountingWindow::destroyedAfterFlips = -1;

/**
 * The default data with every picture made 8 x 8 in its own format: the start-up loads every one
 * of them as it would the real ones, without the cost of their pixels.
 */
void copySmallData(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  fs::copy(from, to, fs::copy_options::recursive);
  KImage small;
  ASSERT_TRUE(small.create(8, 8, true));
  small.clear(200);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(to)) {
    const std::string name = entry.path().string();
    const int type = imageTypeForName(name.c_str());
    if (!entry.is_regular_file() || (type != K_IMAGE_PNG && type != K_IMAGE_JPG)) continue;
    ASSERT_TRUE(small.save(name.c_str(), type)) << name;
  }
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/** The program run once, with the message-box hook, on the do-nothing renderer. */
struct StartResult {
  int result = -1;
  std::string box;
  bool cursorShown = false;
};
StartResult runGameOnce() {
  CountingWindow::made = 0;
  CountingWindow::destroyedAfterFlips = -1;
  SetGameWindowMaker([](int) -> KWindow* {
    ++CountingWindow::made;
    return new CountingWindow();
  });
  StartResult run;
  {
    BoxHook hook;
    run.result = RunGame();
    run.box = shownBox.text;
    run.cursorShown = shownBox.cursorShown;
  }
  SetGameWindowMaker(nullptr);
  return run;
}

TEST(GameStart, WithoutItsDataFolderTheProgramNamesTheFolderAndEndsBeforeAnyWindow) {
  gametest::TempRoot root;  // the program folder without its data
  const StartResult run = runGameOnce();

  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(run.box.rfind("Kelvarn|Kelvarn cannot start: its data folder is missing.", 0), 0u) << run.box;
  EXPECT_NE(run.box.find("\n" + root.full("data") + "\n"), std::string::npos) << "where it looked: " << run.box;
  EXPECT_TRUE(run.cursorShown);
  EXPECT_EQ(CountingWindow::made, 0) << "no blank window comes first";
  EXPECT_EQ(GetAppController(), nullptr);
  EXPECT_FALSE(root.exists("data")) << "and nothing was written in its place";
}

TEST(GameStart, APictureOfTheFirstScreensMissingOrUnreadableIsNamedInABoxAndTheProgramEnds) {
  const std::string data = gametest::testDataFolder();
  ASSERT_FALSE(data.empty()) << "KELVARN_TEST_DATA is not set";
  namespace fs = std::filesystem;
  enum class Damage { None, Delete, Garbage, Empty, Truncate };
  struct Case {
    const char* picture;  // "" for the default data as it ships
    Damage damage;
    int flipsBeforeTheBox;  // 2: the first splash only; 3: the first frame too
  } cases[] = {
      {"", Damage::None, 3},
      {"data\\splash1.jpg", Damage::Delete, 2},
      {"data\\splash2.jpg", Damage::Garbage, 3},
      {"data\\splash_screen.png", Damage::Truncate, 3},
      {"data\\mainmenu.png", Damage::Garbage, 3},
      {"data\\name.png", Damage::Empty, 3},
      {"data\\font.png", Damage::Delete, 3},
      {"data\\Cursor.png", Damage::Delete, 3},
      {"data\\msgbox.png", Damage::Garbage, 3},
      {"data\\options.png", Damage::Delete, 3},
      {"data\\Campaign\\campaign1.png", Damage::Truncate, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.picture ? c.picture : "the default data");
    gametest::TempRoot root;
    copySmallData(data, root.full("data"));
    // The splash's second of waiting is no part of what is tested.
    std::string options = root.read("data\\options.txt");
    const size_t delay = options.find("splash_delay:");
    ASSERT_NE(delay, std::string::npos);
    options.replace(delay, options.find('\r', delay) - delay, "splash_delay:0.000000");
    root.write("data\\options.txt", options);
    const std::string path = *c.picture ? root.full(c.picture) : "";
    switch (c.damage) {
      case Damage::None: break;
      case Damage::Delete: ASSERT_TRUE(fs::remove(path)); break;
      case Damage::Garbage: root.write(c.picture, std::string(4000, '\x5a')); break;
      case Damage::Empty: root.write(c.picture, ""); break;
      case Damage::Truncate:  // the shipped picture, cut short
        root.write(c.picture, readWhole((fs::path(data) / gametest::platformName(c.picture).substr(5)).string()).substr(0, 200));
        break;
    }

    const StartResult run = runGameOnce();

    EXPECT_EQ(CountingWindow::made, 1);
    EXPECT_EQ(CountingWindow::destroyedAfterFlips, c.flipsBeforeTheBox) << "no menu frame after the box";
    EXPECT_EQ(GetGameWindow(), nullptr);
    EXPECT_EQ(GetGameSession(), nullptr);
    EXPECT_EQ(root.read("data\\options.txt"), options);
    if (c.damage == Damage::None) {
      EXPECT_EQ(run.result, 0);
      EXPECT_EQ(run.box, "") << "the default data starts without a box";
      continue;
    }
    EXPECT_EQ(run.result, 1);
    const std::string said = c.damage == Damage::Delete ? " is missing." : " could not be read: the file is damaged";
    EXPECT_EQ(run.box.rfind(std::string("Kelvarn|Kelvarn cannot start: the picture ") + c.picture + said, 0), 0u)
        << run.box;
    EXPECT_NE(run.box.find("\n" + path + "\n"), std::string::npos) << "where it looked: " << run.box;
    EXPECT_TRUE(run.cursorShown);
  }
}

}  // namespace
