#include "GameMain.h"

#include <cstdio>
#include <cstdlib>

#include "AppController.h"
#include "AutoPlay.h"
#include "GameClock.h"
#include "GameGlyphs.h"
#include "GamePaths.h"
#include "GameRandom.h"
#include "GameSession.h"
#include "KFactory.h"
#include "KFont.h"
#include "KLog.h"
#include "KGraphic.h"
#include "KSound.h"
#include "KSystem.h"
#include "KWindow.h"
#include "ProgramObjects.h"
#include "ScreenChain.h"
#include "Screens.h"
#include "StartupCheck.h"

namespace {

GlyphRecord gameGlyphs[kGameGlyphCount + 1];
KWindow* (*windowMaker)(int) = nullptr;
MusicSwitchHook musicSwitchHook = nullptr;
void* musicSwitchUser = nullptr;

/**
 * A test seam: for the whole run the engine's log goes to the file that the environment variable
 * KELVARN_TEST_LOG names; without it the program logs nothing, as it always has.
 */
class TestLogFile {
 public:
  TestLogFile() {
    const char* path = std::getenv("KELVARN_TEST_LOG");
    if (path && *path) file_ = std::fopen(path, "w");
    if (file_) setLogOutput(file_);
  }
  ~TestLogFile() {
    if (!file_) return;
    setLogOutput(nullptr);
    std::fclose(file_);
  }
  TestLogFile(const TestLogFile&) = delete;
  TestLogFile& operator=(const TestLogFile&) = delete;

 private:
  std::FILE* file_ = nullptr;
};

/** Replaces the playing music by `track` (looped at `volume`), or by nothing when track is null. */
void SwitchMusic(AppController* app, const char* track, int volume) {
  if (musicSwitchHook) musicSwitchHook(musicSwitchUser, track, volume);
  delete app->music;
  app->music = nullptr;
  if (!track) return;
  app->music = new KSound();
  if (app->music->loadStream(GameFilePath(track))) app->music->playStream(true);
  app->music->setVolume(volume);
}

void ShowFirstSplash(KWindow* window, const AppController& app) {
  // The 800 x 600 screen shows its own splashes, made for its size, whole.
  const bool small = app.layoutIndex == 0;
  KGraphic* splash = LoadScreenPicture(LayoutPictureName(app.layoutIndex, "data\\splash1.jpg"));
  window->setClearColor(0, 0, 0, 0);
  window->setWorldView(0, 0, 0, 0, true);
  window->flipBackBuffer(true, true);
  window->setDefaultView();
  if (splash) {
    splash->setColor(1, 1, 1, 1);
    splash->renderSubAreaBlended(0, 0, small ? static_cast<float>(app.screenWidth) : 1024.0f,
                                 small ? static_cast<float>(app.screenHeight) : 768.0f, 0, 0, false, false);
  }
  window->flipBackBuffer(true, true);
  delete splash;
}

/** The first frame: singletons, the second splash, the font and the screens. */
void RunFirstFrame(KWindow* window, AppController* app, uint32_t splashStart, const AutoPlay& autoPlay) {
  NewGameSession();
  CreateScreens();
  GameSession* session = GetGameSession();
  session->ClearMapLoaded();
  session->backgroundPicture = LoadScreenPicture(LayoutPictureName(app->layoutIndex, "data\\splash_screen.png"));

  const int delay = static_cast<int>(app->splashDelayMs);
  const int32_t shown = TickSince(GameTickCount(), splashStart);
  // Autoplay's clock stands still until the loop, and its runs need no splash to be seen.
  if (!autoPlay.Playing() && shown >= 0 && shown < delay) waitWithEvents(delay - shown, false);

  session->splashPicture = LoadScreenPicture(LayoutPictureName(app->layoutIndex, "data\\splash2.jpg"));
  if (KGraphic* splash = session->splashPicture) {
    const int w = static_cast<int>(splash->imageWidth());
    const int h = static_cast<int>(splash->imageHeight());
    const int W = app->screenWidth, H = app->screenHeight;
    splash->setColor(1, 1, 1, 1);
    splash->renderSubAreaBlended(0, 0, static_cast<float>(W), static_cast<float>(H),
                                 static_cast<short>(static_cast<int>(W * 0.5 - w * 0.5)),
                                 static_cast<short>(static_cast<int>(H * 0.5 - h * 0.5)), false, false);
  }
  window->flipBackBuffer(true, true);

  app->PollInput();
  BuildGameGlyphTable(gameGlyphs);
  SetGameFont(new KFont(LoadScreenPicture("data\\font.png"), gameGlyphs));
  SeedGameRandom(autoPlay.Seed(GameTickCount()));
  InitScreens();
  session->ClearRequests();
}

/** The screen chain: the first active screen takes the frame; with none, the game runs. */
void RunScreenChain(AppController* app) {
  const float power = static_cast<float>(app->power0);
  if (!RunActiveScreen(app, power)) {
    app->wantedMenuVolume = 0;
    app->wantedCampaignVolume = 0;
    GetGameSession()->Update();  // its frame fires the single click pending since a release
    app->CountFrame();
  }
}

/** Plays the track that the screen of this frame wants; silent while sound is off. */
void UpdateMusic(AppController* app) {
  if (!app->soundOn) {
    if (app->music) app->music->setVolume(0);
    return;
  }
  if (app->wantedMenuVolume == app->appliedMenuVolume && app->wantedCampaignVolume == app->appliedCampaignVolume)
    return;
  app->appliedMenuVolume = app->wantedMenuVolume;
  app->appliedCampaignVolume = app->wantedCampaignVolume;
  // The wanted volumes tell which screen ran; the track plays at the volume of every sound.
  const float power = static_cast<float>(app->power0);
  if (power == app->wantedMenuVolume) SwitchMusic(app, "data\\mainmenu.ogg", app->SoundVolume());
  else if (power == app->wantedCampaignVolume) SwitchMusic(app, "data\\campaign.ogg", app->SoundVolume());
  else SwitchMusic(app, nullptr, 0);
}

/** Reports every start-up picture to `check` for its life; pictures loaded later are not watched. */
class StartupPictureWatch {
 public:
  explicit StartupPictureWatch(StartupCheck& check) { SetPictureLoadWatch(&check); }
  ~StartupPictureWatch() { End(); }
  StartupPictureWatch(const StartupPictureWatch&) = delete;
  StartupPictureWatch& operator=(const StartupPictureWatch&) = delete;
  void End() { SetPictureLoadWatch(nullptr); }
};

/** Tells the player why the program cannot go on, with the pointer the controller hid. */
void ShowStartupFailure(AppController* app, const char* text) {
  app->ShowSystemCursor(true);
  showMessageBox("Kelvarn", text);
}

/** The end of every run, in the fixed order; whatever was not made yet is passed over. */
void ShutDown(AppController* app) {
  if (GameSession* session = GetGameSession()) session->Shutdown();
  DeleteGameWindow();
  DeleteGameSession();
  DeleteScreens();
  delete app->music;
  app->music = nullptr;
  app->SaveOptions();
  DeleteAppController();
  delete GetGameFont();
  SetGameFont(nullptr);
}

}  // namespace

void SetGameWindowMaker(KWindow* (*maker)(int rendererKind)) { windowMaker = maker; }

void SetMusicSwitchHook(MusicSwitchHook hook, void* user) {
  musicSwitchHook = hook;
  musicSwitchUser = user;
}

bool OpenGameWindow(short width, short height, short depth, bool windowed, const char* title) {
  KWindow* window = GetGameWindow();
  return window && window->createGameWindow(width, height, depth, windowed, title, 0, 0) == K_WINDOW_OK;
}

int RunGame() {
  const TestLogFile testLog;
  initEngineSystem();
  AutoPlay autoPlay(AutoPlaySettingsFromEnvironment());
  NewAppController();
  AppController* app = GetAppController();
  if (AppController::InputSource* none = autoPlay.Input()) app->SetInputSource(none);

  StartupCheck startup;
  if (!startup.CheckDataFolder()) {
    // Before any window: there is nothing it could show.
    ShowStartupFailure(app, startup.Message().c_str());
    DeleteAppController();
    return 1;
  }

  SetGameWindow(windowMaker ? windowMaker(app->rendererKind) : createWindow(app->rendererKind, false));
  // The boxes that a failure to open the window brings up, the engine's and ours, need the
  // pointer that the controller hid.
  app->ShowSystemCursor(true);
  if (!OpenGameWindow(static_cast<short>(app->screenWidth), static_cast<short>(app->screenHeight), 32,
                      !app->fullscreen, "Kelvarn")) {
    char text[160];
    std::snprintf(text, sizeof text, "The game window (%dx%d) could not be opened.", app->screenWidth,
                  app->screenHeight);
    showMessageBox("Kelvarn", text);
    DeleteGameWindow();
    DeleteAppController();
    return 1;
  }
  app->ShowSystemCursor(false);
  KWindow* window = GetGameWindow();

  StartupPictureWatch watch(startup);
  ShowFirstSplash(window, *app);
  if (!startup.Failed()) {
    const uint32_t splashStart = GameTickCount();

    // The start-up music streams silently until the first menu frame switches to the menu track.
    app->wantedMenuVolume = app->wantedCampaignVolume = 0;
    SwitchMusic(app, "data\\mainmenu.ogg", 0);

    app->LoadCursorsAndSounds();
    app->ResetFps();

    // The first frame always runs; closing the window during it ends the loop after it.
    window->setDefaultView();
    RunFirstFrame(window, app, splashStart, autoPlay);
  }
  watch.End();

  if (!startup.Failed()) {
    while (!window->isQuit()) {
      window->setDefaultView();
      if (!autoPlay.BeforeFrame()) window->terminate();  // as the main menu's Quit does
      RunScreenChain(app);
      UpdateMusic(app);
      window->flipBackBuffer(true, true);
    }
  } else {
    ShowStartupFailure(app, startup.Message().c_str());
  }

  const int result = startup.Failed() ? 1 : autoPlay.ExitCode();
  ShutDown(app);
  return result;
}
