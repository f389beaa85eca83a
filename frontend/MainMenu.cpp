/*
 * Draws and runs the main menu with its slide-in, buttons and confirmation boxes. Run advances the
 * slides while drawing, then takes input, then runs the open boxes. A button either calls its GoTo
 * method at once or sets a box flag, which runConfirmation later turns into the same call. Screens
 * change immediately, while unloading, resetting or loading the map and game is only requested
 * through flags on the session.
 */
#include "MainMenu.h"

#include <cstdio>

#include "AppController.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "KGraphic.h"
#include "KInput.h"
#include "KWindow.h"
#include "MessageTable.h"
#include "ProgramObjects.h"

namespace {

MainMenu* mainMenu = nullptr;

// Where the title and the buttons start before the first slide-in (the default pictures' widths).
constexpr int32_t kTitleStartX = -717;
constexpr int32_t kButtonStartX = -371;
constexpr int32_t kSlideSpeed = 100;
constexpr int kTitleY = 50;
constexpr int kButtonRows = 6;
// The 800 x 600 layout: the buttons' right margin, and the place the sliding buttons' top is
// the buttons picture's height above (the quit button's bottom is then one row above it).
constexpr int kSmallButtonsRight = 30, kSmallButtonsBottom = 653;

}  // namespace

MainMenu* GetMainMenu() { return mainMenu; }
void NewMainMenu() { mainMenu = new MainMenu(); }
void DeleteMainMenu() {
  delete mainMenu;
  mainMenu = nullptr;
}

// Game data alone does not count: the map and players must exist too, otherwise the resume button
// stays away and leaving asks for no confirmation.
bool GameRunning() {
  const GameSession* session = GetGameSession();
  return session && session->gameDataExists && session->mapAndPlayersExist;
}

MainMenuLayout ComputeMainMenuLayout(int screenWidth, int buttonsWidth, int buttonsHeight, int layoutIndex) {
  MainMenuLayout layout;
  layout.rowHeight = static_cast<int>(buttonsHeight / static_cast<double>(kButtonRows));
  if (layoutIndex == 0) {
    // The 800 x 600 screen: its own smaller buttons 30 from the right edge, the column of six
    // from under the title (y 205) to 11 above the bottom edge.
    layout.buttonX = screenWidth - buttonsWidth - kSmallButtonsRight;
    layout.buttonY = kSmallButtonsBottom - buttonsHeight;
  } else {
    // Both positions scale with the screen width, while the button size stays that of the picture.
    // For a 371 x 450 picture on a 1280 wide screen, buttonX is 623 / 1024 * 1280 = 778, buttonY
    // is 318 / 1024 * 1280 = 397 and a row is 450 / 6 = 75 high.
    layout.buttonX = static_cast<int>((1024 - buttonsWidth - 30) / 1024.0 * screenWidth);
    layout.buttonY = static_cast<int>((768 - buttonsHeight) / 1024.0 * screenWidth);
  }
  layout.buttonWidth = buttonsWidth;
  return layout;
}

// One frame of a slide: in from the left, up to 100 past the rest place, then back by 20 a frame.
// A 717 wide title on a 1024 wide screen rests at 153.5. From -717 at speed 100 it is at 238 after
// ten steps, passes 253.5 on the eleventh and is set to 253; five steps back bring it to 153,
// where the speed becomes 0. The inward speed drops by 1 a step, so from 100 it covers at most
// 5050.
void SlideStep(int32_t& x, int32_t& speed, double rest) {
  x += speed;
  if (speed > 0) --speed;
  if (x > rest + 100) {
    x = static_cast<int32_t>(rest + 100);
    speed = -20;
  } else if (x < rest && speed == -20) {
    x = static_cast<int32_t>(rest);
    speed = 0;
  }
}

MainMenu::MainMenu() : hoverTint(MenuHoverTint()) { RegisterScreen(ScreenId::MainMenu, &active); }

MainMenu::~MainMenu() {
  // Unregistered before the object goes, since the registration holds the address of active.
  UnregisterScreen(ScreenId::MainMenu);
  delete buttonsPicture;
  delete titlePicture;
}

// Makes the menu the active screen at once. The slide begins from the fixed start places, as it is
// set up before the pictures and their widths are loaded.
bool MainMenu::LoadImages() {
  quitBoxOpen = campaignBoxOpen = quickBattleBoxOpen = loadBoxOpen = 0;
  active = 1;
  hoverTint = MenuHoverTint();
  titleX = kTitleStartX;
  titleSpeed = kSlideSpeed;
  for (int i = 0; i < kSlidingButtons; ++i) {
    buttonX[i] = kButtonStartX;
    buttonSpeed[i] = kSlideSpeed;
  }
  delete buttonsPicture;
  delete titlePicture;
  const AppController* app = GetAppController();
  buttonsPicture = LoadScreenPicture(LayoutPictureName(app ? app->layoutIndex : 1, "data\\mainmenu.png"));
  titlePicture = LoadScreenPicture("data\\name.png");
  return true;
}

// Places the title and buttons just off the left edge, each by its own picture's width. All get
// their speed here, yet drawButtons holds each button back until the one before it has stopped.
bool MainMenu::StartSlideIn() {
  titleX = -PictureWidthOf(titlePicture);
  titleSpeed = kSlideSpeed;
  for (int i = 0; i < kSlidingButtons; ++i) {
    buttonX[i] = -PictureWidthOf(buttonsPicture);
    buttonSpeed[i] = kSlideSpeed;
  }
  return true;
}

MainMenuLayout MainMenu::Layout() const {
  const AppController* app = GetAppController();
  return ComputeMainMenuLayout(app ? app->screenWidth : 1024, PictureWidthOf(buttonsPicture),
                               PictureHeightOf(buttonsPicture), app ? app->layoutIndex : 1);
}

bool MainMenu::Run() {
  if (!active) return false;
  AppController* app = GetAppController();
  if (!app) return false;

  BeginScreenFrame();
  if (GameSession* session = GetGameSession()) DrawFullScreen(session->backgroundPicture, app->screenWidth, app->screenHeight);
  drawTitle(*app);
  drawButtons(*app);
  // Input comes before the boxes, so a box opened by a press already runs in this same frame. That
  // is why the code opening it must set leftClickLatch.
  HandleInput();
  if (app->msgboxOn) {
    DrawQuitBox();
    DrawStartCampaignBox();
    DrawStartQuickBattleBox();
    DrawLoadGameBox();
  }
  EndScreenFrame(*app);

  // Escape does not leave the menu: it replays the slide-in, and only once the previous one has
  // ended and no box is waiting for an answer.
  if (SlideInFinished() && !AnyBoxOpen() && app->KeyDown(K_ESCAPE)) {
    app->WaitKeyReleased(K_ESCAPE);
    StartSlideIn();
  }
  return true;
}

void MainMenu::drawTitle(AppController& app) {
  const int width = PictureWidthOf(titlePicture);
  // The slide advances even without a title picture, because the first button starts only when
  // titleSpeed reaches 0.
  SlideStep(titleX, titleSpeed, (app.screenWidth - width) * 0.5);
  if (!titlePicture) return;
  SetWhite(titlePicture);
  titlePicture->renderSubAreaBlended(0, 0, static_cast<float>(width), static_cast<float>(PictureHeightOf(titlePicture)),
                                     static_cast<short>(titleX), static_cast<short>(kTitleY), false, false);
}

void MainMenu::drawButtons(AppController& app) {
  const MainMenuLayout layout = Layout();
  const float width = static_cast<float>(layout.buttonWidth);
  const float rh = static_cast<float>(layout.rowHeight);

  // The resume button is row 0 of the picture. It stands at its place from the start and takes no
  // part in the slide, but lights up only after it.
  if (GameRunning()) {
    const ScreenRect resume = layout.Resume();
    DrawButtonImage(buttonsPicture, 0, 0, width, rh, static_cast<float>(resume.x1), static_cast<float>(resume.y1),
                    SlideInFinished() && MouseInside(app, resume), hoverTint);
  }
  for (int i = 0; i < kSlidingButtons; ++i) {
    // Buttons arrive one after another: button 0 waits for the title, button i for button i - 1.
    // As the speeds are read inside the loop, a button starts in the very frame in which its
    // predecessor stops.
    const int32_t speedBefore = i == 0 ? titleSpeed : buttonSpeed[i - 1];
    if (speedBefore == 0) SlideStep(buttonX[i], buttonSpeed[i], layout.buttonX);
    const float y = static_cast<float>(layout.buttonY + layout.rowHeight * i);
    // Row 0 of the picture belongs to the resume button, so sliding button i is cut from row i +
    // 1.
    DrawButtonImage(buttonsPicture, 0, rh * (i + 1), width, rh * (i + 2), static_cast<float>(buttonX[i]), y,
                    SlideInFinished() && MouseInside(app, layout.Button(i)), hoverTint);
  }
}

bool MainMenu::HandleInput() {
  AppController* app = GetAppController();
  if (!active || !app || !app->NewLeftPress()) return true;
  // Presses during the slide are ignored because the hit areas are the rest places, not where the
  // buttons are drawn at that moment.
  if (!SlideInFinished() || AnyBoxOpen()) return true;
  const MainMenuLayout layout = Layout();
  const bool running = GameRunning();

  if (running && MouseInside(*app, layout.Resume())) {
    DeactivateAllScreens();
    ClearChosenCampaign();
    app->leftClickLatch = 1;
    return true;
  }

  // Quick battle, campaign and load game: a confirmation first while a game would be left.
  struct Leave {
    SlidingButton button;
    ScreenId screen;
    uint8_t& box;
    bool (MainMenu::*go)();
  } leaves[] = {
      {kQuickBattle, ScreenId::QuickBattle, quickBattleBoxOpen, &MainMenu::GoToQuickBattle},
      {kCampaign, ScreenId::Campaign, campaignBoxOpen, &MainMenu::GoToCampaign},
      {kLoadGame, ScreenId::Load, loadBoxOpen, &MainMenu::GoToLoadMenu},
  };
  for (Leave& leave : leaves) {
    if (!MouseInside(*app, layout.Button(leave.button))) continue;
    // A screen that is not part of the program yet: the button does nothing.
    if (!ScreenExists(leave.screen)) return true;
    // Run handles the boxes only while msgboxOn is set, so without it a box flag could not be
    // answered and the button must act directly. The box member is a reference, so setting it
    // changes the menu's own flag.
    if (app->msgboxOn && running) {
      leave.box = 1;
      app->leftClickLatch = 1;  // the press that opened the box must not also confirm it
    } else {
      (this->*leave.go)();
    }
    return true;
  }

  if (MouseInside(*app, layout.Button(kOptions))) {
    // SwitchToScreen reports whether it switched; on failure the press has no further effect, not
    // even a sound.
    if (!SwitchToScreen(ScreenId::Options)) return true;
    ClearChosenCampaign();
    app->leftClickLatch = 1;
    app->PlayInterfaceSound(true);
    return true;
  }

  if (MouseInside(*app, layout.Button(kQuit))) {
    if (app->msgboxOn) quitBoxOpen = 1;
    else quit();
    app->leftClickLatch = 1;
    app->PlayInterfaceSound(true);
  }
  return true;
}

void MainMenu::quit() {
  active = 0;
  if (KWindow* window = GetGameWindow()) window->terminate();
}

void MainMenu::enterMapPreviewScreen() {
  AppController* app = GetAppController();
  if (GameSession* session = GetGameSession()) {
    // A running game is given up: its map is about to be reset for the preview, and it must
    // never be resumed over a map that is not its own.
    if (session->gameDataExists) session->unloadGameDataRequested = 1;
    // GameMode must be read here, before it is set to 0 below. An existing map under a chosen mode
    // is reset; with mode -1 or no map, a first load is requested instead. The session carries out
    // these requests later.
    if (GameMode != -1 && session->mapAndPlayersExist) session->resetMapAndPlayersRequested = 1;
    else session->loadMapAndPlayersRequested = 1;
  }
  MapNumber = 0;
  GameMode = 0;
  // Quick battle map 0 is read from the quick battle folder, whatever campaign map was chosen.
  CampaignMapChoice = -1;
  CampaignMap = -1;
  if (app) {
    app->busyCursor = 1;
    app->StampActionTime();
    app->leftClickLatch = 1;
    app->PlayInterfaceSound(true);
  }
}

bool MainMenu::GoToQuickBattle() {
  if (!ScreenExists(ScreenId::QuickBattle)) return true;
  quickBattleBoxOpen = 0;
  SwitchToScreen(ScreenId::QuickBattle);
  ClearChosenCampaign();
  enterMapPreviewScreen();
  return true;
}

bool MainMenu::GoToLoadMenu() {
  if (!ScreenExists(ScreenId::Load)) return true;
  loadBoxOpen = 0;
  SwitchToScreen(ScreenId::Load);
  ClearChosenCampaign();
  // Runs the hook that the load screen registered, which lists the saves afresh, so one made since
  // the last visit appears.
  PrepareScreenEntry(ScreenId::Load);
  enterMapPreviewScreen();
  return true;
}

bool MainMenu::GoToCampaign() {
  if (!ScreenExists(ScreenId::Campaign)) return true;
  campaignBoxOpen = 0;
  SwitchToScreen(ScreenId::Campaign);
  ClearChosenCampaign();
  // GameMode stays as it is: a campaign chosen there sets it, and coming back without choosing
  // must find the running game's mode unchanged.
  if (AppController* app = GetAppController()) {
    app->leftClickLatch = 1;
    app->PlayInterfaceSound(true);
  }
  return true;
}

MessageBoxView MainMenu::boxView() const {
  MessageBoxView view;
  view.shift = MessageBoxView::kMenuShift;
  view.textColour = hoverTint;
  view.hasCloseArea = true;
  return view;
}

// Builds the text from keys such as DO_YOU_REALLY_WANT_TO_LOAD_GAME_0, numbered 0 to 2. The
// longest key in use, for START_QUICKBATTLE, has 41 characters and fits the buffer; a longer name
// would be cut and its text not found. Without a message table the box has no lines.
MessageBoxView MainMenu::confirmationView(const char* what) const {
  MessageBoxView view = boxView();
  const MessageTable* table = GetMessageTable();
  if (!table) return view;
  view.lines[0] = table->TextOf("THERE_IS_A_GAME_STARTED");
  char key[64];
  for (int i = 0; i < 3; ++i) {
    std::snprintf(key, sizeof key, "DO_YOU_REALLY_WANT_TO_%s_%d", what, i);
    view.lines[i + 1] = table->TextOf(key);
  }
  const int offsets[MessageBoxView::kMaxLines] = {0, 30, 50, 70};
  for (int i = 0; i < MessageBoxView::kMaxLines; ++i) view.lineOffsets[i] = offsets[i];
  return view;
}

// True only in the frame in which OK is pressed. Any other press closes the box as well but
// returns false, so the caller stays on the menu. The flag is cleared through the reference before
// the caller acts.
bool MainMenu::runConfirmation(uint8_t& open, const MessageBoxView& view) {
  MessageTable* table = GetMessageTable();
  AppController* app = GetAppController();
  if (!open || !table || !app) return false;
  const MessageBoxPress press = table->RunBox(*app, view);
  if (press == MessageBoxPress::None) return false;
  open = 0;
  return press == MessageBoxPress::Ok;
}

bool MainMenu::DrawQuitBox() {
  MessageBoxView view = boxView();
  // Two lines of its own, below the game line only while a game runs.
  if (const MessageTable* table = GetMessageTable()) {
    int line = 0;
    if (GameRunning()) view.lines[line++] = table->TextOf("THERE_IS_A_GAME_STARTED");
    view.lines[line++] = table->TextOf("DO_YOU_REALLY_WANT_TO_QUIT_0");
    view.lines[line++] = table->TextOf("DO_YOU_REALLY_WANT_TO_QUIT_1");
  }
  if (runConfirmation(quitBoxOpen, view)) quit();
  return true;
}

// The view is built before runConfirmation looks at the flag, so its texts are looked up in each
// call, even while the box is closed.
bool MainMenu::DrawStartCampaignBox() {
  if (runConfirmation(campaignBoxOpen, confirmationView("START_CAMPAIGN"))) GoToCampaign();
  return true;
}

bool MainMenu::DrawStartQuickBattleBox() {
  if (runConfirmation(quickBattleBoxOpen, confirmationView("START_QUICKBATTLE"))) GoToQuickBattle();
  return true;
}

// OK gives up the running game at once: GoToLoadMenu requests its unloading on entering the list,
// before any save is chosen.
bool MainMenu::DrawLoadGameBox() {
  if (runConfirmation(loadBoxOpen, confirmationView("LOAD_GAME"))) GoToLoadMenu();
  return true;
}
