// The options screen: the full-screen and sound switches, the notice that full screen takes
// effect at the next start, and the back button. Every switch marks the options as changed, so
// that data\options.txt is written back at exit.
#pragma once

#include <cstdint>

#include "Screens.h"
#include "Vec3.h"

class AppController;
class KGraphic;

/** Where the options screen's zones lie for a screen layout (0: 800 x 600) and a toggles picture. */
struct OptionsLayout {
  int rowWidth = 0, rowHeight = 0;  ///< one of the eight rows of the toggles picture
  ScreenRect fullscreen;
  ScreenRect sound;
  ScreenRect back;
};

OptionsLayout ComputeOptionsLayout(int layoutIndex, int menuWidth, int menuHeight);

class OptionsMenu {
 public:
  /** Rows of the toggles picture. */
  enum Row { kFullscreenOn = 0, kFullscreenOff = 1, kSoundOn = 6, kSoundOff = 7, kRows = 8 };
  /** What the notice box says: nothing, full screen switched on, switched off. */
  enum Notice { kNoNotice = 0, kFullscreenChosen = 1, kWindowedChosen = 2 };

  OptionsMenu();
  ~OptionsMenu();
  OptionsMenu(const OptionsMenu&) = delete;
  OptionsMenu& operator=(const OptionsMenu&) = delete;

  bool LoadImages();
  /** The frame, while active; false (and nothing done) while inactive. */
  bool Run();
  bool Draw();
  bool DrawNoticeBox();
  bool HandleInput();
  bool HandleToggles();
  bool HandleBackButton();
  OptionsLayout Layout() const;

  bool active = false;
  Vec3 hoverTint;
  int32_t notice = kNoNotice;
  KGraphic* backgroundPicture = nullptr;  ///< data\options.png: the whole screen with the back button
  KGraphic* menuPicture = nullptr;        ///< data\options_menu.png: eight rows, each a state of a toggle

 private:
  void drawToggle(AppController& app, const ScreenRect& zone, int row, const OptionsLayout& layout);
};

OptionsMenu* GetOptionsMenu();
void NewOptionsMenu();
void DeleteOptionsMenu();
