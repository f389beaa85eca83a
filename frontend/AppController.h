// The program-wide holder of the player's options (data\options.txt) and of the per-frame
// input state: mouse snapshot and click latch, cursors, the two interface sounds and the music,
// the frame counter and the tick of the last action.
#pragma once

#include <cstdint>
#include <cstdio>

#include "InGameClick.h"

class KGraphic;
class KSound;
class KWindow;

class AppController {
 public:
  AppController();
  ~AppController();
  AppController(const AppController&) = delete;
  AppController& operator=(const AppController&) = delete;

  static AppController* Instance();

  /** Reads data\options.txt (or `path`, a full path); a missing file keeps the defaults. */
  void LoadOptions();
  void LoadOptionsFrom(const char* path);
  /** Applies one line of the options file. */
  void ParseOptionLine(const char* line);
  /**
   * Writes data\options.txt (or `path`) when an option changed. True when nothing had to be
   * written or the file was written whole; false when it could not be created or written.
   */
  bool SaveOptions();
  bool SaveOptionsTo(const char* path);
  /** The thirteen option lines, each ended by a carriage return, as SaveOptions writes them. */
  bool WriteOptions(std::FILE* out) const;

  /** After the window exists: event callback, cursor pictures, interface sounds. */
  void LoadCursorsAndSounds();
  /** The mouse snapshot; releases the click latch while the left button is up. */
  void PollInput();
  void DrawCursor();
  bool ResetFps();
  bool CountFrame();
  bool StampActionTime();
  /** True once when the left button is pressed and the press has not been used (then latched). */
  bool TakeLeftClick();
  /** Plays the interface sound for an accepted (true) or refused (false) action, by the sound rule. */
  void PlayInterfaceSound(bool accepted);
  /** Test seam: told of every interface sound asked for (true: success), before the sound rule. */
  using SoundRequestHook = void (*)(void* user, bool accepted);
  void SetSoundRequestHook(SoundRequestHook hook, void* user) {
    soundHook_ = hook;
    soundHookUser_ = user;
  }
  /** The volume of every sound and of the music: power0 x 12.5, truncated (50 at power0 4). */
  int32_t SoundVolume() const;
  /** Shows or hides the system cursor (the game draws its own over the game). */
  void ShowSystemCursor(bool shown);

  /**
   * Where the controller and the screens read the mouse, the left button and the keys: the
   * engine's KInput, unless a test installed its own source (the native KInput has no mouse).
   */
  struct InputSource {
    virtual ~InputSource() = default;
    virtual bool LeftButtonDown() = 0;
    virtual int MouseX() = 0;
    virtual int MouseY() = 0;
    virtual bool KeyDown(int key) = 0;
    virtual void WaitKeyReleased(int key) = 0;
  };
  /** Installs `source` (kept by pointer, not owned); nullptr returns to KInput. */
  void SetInputSource(InputSource* source) { input_ = source; }
  bool LeftButtonDown();
  /** `key` is an engine KKeyCode. */
  bool KeyDown(int key);
  void WaitKeyReleased(int key);
  /** A press of the left button that no handler has used yet (nothing is latched). */
  bool NewLeftPress() { return !leftClickLatch && LeftButtonDown(); }

  KWindow* GetWindow();
  /** Layout index and resolution text from the screen size. */
  void ApplyScreenLayout();

  // Options and per-frame state, read and written by the screens and the rules.
  KGraphic* arrowCursorPicture = nullptr;
  KGraphic* busyCursorPicture = nullptr;
  uint8_t busyCursor = 0;
  uint8_t leftClickLatch = 0;
  int32_t mouseX = -1, mouseY = -1;
  uint8_t timeoverOn = 0;
  int32_t timeoverMs = kDefaultTimeoverMs;
  uint8_t msgboxOn = 1;
  uint8_t soundOn = 1;
  int32_t statusLines = 1;
  uint8_t fullscreen = 0;
  int32_t power0 = 4;
  int32_t power1 = 4;
  int32_t screenWidth = 1024, screenHeight = 768;
  float splashDelayMs = 1000.0f;
  uint8_t teamsOn = 0;
  uint8_t optionsChanged = 0;
  KSound* successSound = nullptr;
  KSound* failureSound = nullptr;
  KSound* music = nullptr;
  float wantedMenuVolume = 0.0f, wantedCampaignVolume = 0.0f;
  float appliedMenuVolume = 0.0f, appliedCampaignVolume = 0.0f;
  int32_t layoutIndex = 1;
  char resolutionText[256] = "1024x768";
  int32_t rendererKind = 1;
  uint8_t msgboxEnoughUnit = 1;
  int32_t fpsFrames = 0;
  uint32_t fpsStartTick = 0;
  float fps = 0.0f;
  uint32_t lastActionTick = 0;
  ClickTiming clickTiming;  // the in-game click dispatch's timing, for the whole run
  /** What ShowSystemCursor last asked for. */
  bool systemCursorShown = true;

  /** Turn clock used for "timeover:TRUE" and when the key is missing. */
  static constexpr int32_t kDefaultTimeoverMs = 60000;
  /** A shorter turn clock would end turns before a player can act. */
  static constexpr int32_t kMinimumTimeoverMs = 10000;
  /** power0 is read within 0..100: sounds are played at power0 x 12.5 on the 0..100 volume
      scale, so 100 is already far past the loudest, and every conversion of it fits an int. */
  static constexpr int32_t kMaximumPower0 = 100;
  /** A longer splash is a broken options file, not a wish. */
  static constexpr double kMaximumSplashSeconds = 3600.0;

 private:
  InputSource* input_ = nullptr;
  SoundRequestHook soundHook_ = nullptr;
  void* soundHookUser_ = nullptr;
};

AppController* GetAppController();
void NewAppController();
void DeleteAppController();
