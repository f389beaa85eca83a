#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppController.h"
#include "GameMain.h"
#include "GameSession.h"
#include "GameTestSupport.h"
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

}  // namespace
