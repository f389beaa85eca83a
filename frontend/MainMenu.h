// The first screen: the background, a title that slides in, six buttons cut from one picture
// (five slide in one after the other), and the confirmation boxes of quit, campaign, quick
// battle and load game. Its buttons switch to the other screens or hand the frame to the game.
#pragma once

#include <cstdint>

#include "Screens.h"
#include "Vec3.h"

class AppController;
class KGraphic;
struct MessageBoxView;

/** Where the main menu's buttons lie for a screen and a buttons picture. */
struct MainMenuLayout {
  int rowHeight = 0;  ///< height of one of the six rows of the buttons picture
  int buttonX = 0;    ///< resting x of every button
  int buttonY = 0;    ///< top of sliding button 0 (quick battle)
  int buttonWidth = 0;
  /** The resting rectangle of sliding button i (0 quick battle ... 4 quit). */
  ScreenRect Button(int i) const { return RectAt(buttonX, buttonY + rowHeight * i, buttonWidth, rowHeight); }
  /** The resume button, one row above the sliding buttons. */
  ScreenRect Resume() const { return RectAt(buttonX, buttonY - rowHeight, buttonWidth, rowHeight); }
};

/** The layout index (0 for 800 x 600) chooses between the small screen's places and the formulas. */
MainMenuLayout ComputeMainMenuLayout(int screenWidth, int buttonsWidth, int buttonsHeight, int layoutIndex = 1);

/**
 * One frame of a sliding picture coming to rest at `rest`: it moves by its speed, which slows by
 * one a frame; past rest + 100 it turns back at 20 a frame and stops (speed 0) at rest.
 */
void SlideStep(int32_t& x, int32_t& speed, double rest);

class MainMenu {
 public:
  static constexpr int kSlidingButtons = 5;
  enum SlidingButton { kQuickBattle = 0, kCampaign, kLoadGame, kOptions, kQuit };

  MainMenu();
  ~MainMenu();
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;

  /** Pictures and the start of the slide-in; the main menu becomes the active screen. */
  bool LoadImages();
  /** The frame, while active; false (and nothing done) while inactive. */
  bool Run();
  bool HandleInput();
  /** The title and the buttons fly in again. */
  bool StartSlideIn();
  bool DrawQuitBox();
  bool DrawStartCampaignBox();
  bool DrawStartQuickBattleBox();
  bool DrawLoadGameBox();
  bool GoToQuickBattle();
  bool GoToCampaign();
  bool GoToLoadMenu();

  bool SlideInFinished() const { return buttonSpeed[kSlidingButtons - 1] == 0; }
  bool AnyBoxOpen() const { return quitBoxOpen || campaignBoxOpen || quickBattleBoxOpen || loadBoxOpen; }
  MainMenuLayout Layout() const;

  KGraphic* buttonsPicture = nullptr;  ///< data\mainmenu.png: six buttons in six rows
  KGraphic* titlePicture = nullptr;    ///< data\name.png
  uint8_t active = 0;
  Vec3 hoverTint;
  int32_t titleX = 0, titleSpeed = 0;
  int32_t buttonX[kSlidingButtons] = {};
  int32_t buttonSpeed[kSlidingButtons] = {};
  uint8_t quitBoxOpen = 0, campaignBoxOpen = 0, quickBattleBoxOpen = 0, loadBoxOpen = 0;

 private:
  void drawTitle(AppController& app);
  void drawButtons(AppController& app);
  /** Draws a confirmation box while `open`; true when its OK was pressed. Both buttons close it. */
  bool runConfirmation(uint8_t& open, const MessageBoxView& view);
  /** A menu box: shifted down, in the hover colour, with the corner cross. */
  MessageBoxView boxView() const;
  /** The lines of a box asking to leave a running game for `what` ("START_CAMPAIGN", ...). */
  MessageBoxView confirmationView(const char* what) const;
  /** The quick battle and load-screen switches from the choice of the map request on. */
  void enterMapPreviewScreen();
  void quit();
};

MainMenu* GetMainMenu();
void NewMainMenu();
void DeleteMainMenu();

/** A game exists that the resume button may continue. */
bool GameRunning();
