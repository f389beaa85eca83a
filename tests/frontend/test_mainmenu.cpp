/*
 * Checks the main menu: where its buttons lie, how they slide in, and what a press on them does to
 * the screens, the session requests and the game globals. The layout and slide functions are
 * called directly; the rest runs through a fixture that builds a menu in a simulated world, plays
 * the slide-in to its end and clicks at positions taken from the menu's own layout. Results are
 * read back from the draw log, the screen flags and the request flags. Buttons are dead until the
 * slide-in has finished, so a case that wants a click to count calls finishSlideIn first.
 */
#include <gtest/gtest.h>

#include "GameHost.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "KInput.h"
#include "KNullRenderer.h"
#include "MainMenu.h"
#include "MessageTable.h"
#include "OptionsMenu.h"
#include "ScreenTestSupport.h"
#include "Screens.h"

namespace {

using screentest::ScreenWorld;
using testsupport::DrawCall;

// With layout 1 the expected corner fits a 1024 x 768 design scaled by W / 1024: x starts as 1024
// - bw - 30 and y as 768 - bh. At 1280 wide, x is 694 * 1.25 = 867.5, cut to 867, and y is 288 *
// 1.25 = 360. The row height is a sixth of the picture's height and does not scale with the
// screen.
TEST(MainMenuLayoutTest, ButtonsFollowThePictureAndTheScreenWidth) {
  struct Case {
    int W, bw, bh;
    int rh, bx, by;
    // Cases that name no layout get 1. The last case passes 0, where x comes without scaling: 800
    // - 240 - 30 = 530.
    int layout = 1;
  } cases[] = {
      {1024, 300, 480, 80, 694, 288},
      {800, 300, 480, 80, 542, 225},  // a width of 800 in the other layout: the formula
      {1280, 300, 480, 80, 867, 360},
      {1024, 300, 485, 80, 694, 283},  // the row height truncates
      {1024, 0, 0, 0, 994, 768},       // no picture: empty rectangles
      // The 800 x 600 layout with its own picture: resume from y 205, quit to 589, x 530 to 770.
      {800, 240, 384, 64, 530, 269, 0},
  };
  for (const Case& c : cases) {
    const MainMenuLayout l = ComputeMainMenuLayout(c.W, c.bw, c.bh, c.layout);
    SCOPED_TRACE(testing::Message() << c.W << " wide, picture " << c.bw << "x" << c.bh);
    EXPECT_EQ(l.rowHeight, c.rh);
    EXPECT_EQ(l.buttonX, c.bx);
    EXPECT_EQ(l.buttonY, c.by);
    // Resume is the row directly above buttonY, so its lower edge is the upper edge of the first
    // sliding button.
    EXPECT_EQ(l.Resume().y1, c.by - c.rh);
    EXPECT_EQ(l.Resume().y2, c.by);
    // Quit is the fifth row counted from buttonY, hence the factors 4 and 5.
    EXPECT_EQ(l.Button(MainMenu::kQuit).y1, c.by + 4 * c.rh);
    EXPECT_EQ(l.Button(MainMenu::kQuit).y2, c.by + 5 * c.rh);
    EXPECT_EQ(l.Button(MainMenu::kQuit).x2, c.bx + c.bw);
  }
  // The default picture at 1024 x 768: resume spans y 208 to 288, quit 608 to 688.
  const MainMenuLayout l = ComputeMainMenuLayout(1024, 300, 480);
  // Contains leaves out the border: y 608 and x 694 are the rectangle's own first coordinates and
  // count as outside, so a point on the line between two rows does not belong to the lower one.
  EXPECT_FALSE(l.Button(MainMenu::kQuit).Contains(844, 608));
  EXPECT_TRUE(l.Button(MainMenu::kQuit).Contains(844, 609));
  EXPECT_FALSE(l.Button(MainMenu::kQuit).Contains(694, 650));
}

// SlideStep changes x and speed in place. The speed goes through three phases: positive and
// falling by one a frame, then -20, then 0, which marks the end. The title's rest of 153.5 shows
// the rounding: the turn is at 253.5, cut to 253, and five steps of 20 back give 153.
TEST(SlideIn, OvershootsByAHundredThenComesBackAndStopsAtRest) {
  struct Case {
    int32_t x, speed;
    double rest;
    int32_t peak, end;
  } cases[] = {
      {-717, 100, (1024 - 717) * 0.5, 253, 153},  // a half-pixel rest truncates both ways
      {-371, 100, 694, 794, 694},
      {-300, 100, 542, 642, 542},
  };
  for (const Case& c : cases) {
    int32_t x = c.x, speed = c.speed, peak = x;
    int frames = 0, lastSpeed = speed;
    bool turned = false;
    // The frame limit keeps a slide that never reaches speed 0 from hanging the run; the check for
    // speed 0 after the loop then reports it.
    while (speed != 0 && frames < 10000) {
      SlideStep(x, speed, c.rest);
      ++frames;
      if (speed < 0) {
        // The turning frame has to land on the peak exactly, although the steps do not add up to
        // it. From -371, twelve steps come to about 760 and the thirteenth would pass 794, so x
        // must be set to 794 in the same step that reverses the speed.
        if (!turned) {
          EXPECT_EQ(x, c.peak) << "turns at rest + 100";
        }
        turned = true;
        EXPECT_EQ(speed, -20);  // comes back at 20 a frame
      } else if (speed > 0) {
        EXPECT_EQ(speed, lastSpeed - 1);  // slows by one a frame
      }
      // Tracks the highest x of the whole run, so a frame beyond the turning point is noticed even
      // if the turn itself looked right.
      if (x > peak) peak = x;
      lastSpeed = speed;
    }
    EXPECT_TRUE(turned);
    EXPECT_EQ(peak, c.peak);
    EXPECT_EQ(x, c.end);
    EXPECT_EQ(speed, 0);
    // At rest it stays.
    SlideStep(x, speed, c.rest);
    EXPECT_EQ(x, c.end);
  }
}

class MainMenuTest : public testing::Test {
 protected:
  // The picture sizes have to be chosen here because the world is built with them, before SetUp
  // loads the menu's images.
  explicit MainMenuTest(std::map<std::string, std::pair<float, float>> sizes = ScreenWorld::DefaultSizes())
      : world(std::move(sizes)) {}

  void SetUp() override {
    NewMainMenu();
    menu = GetMainMenu();
    // Gives the world's click and hold helpers their frame function. It reads the menu member when
    // called, so it follows the new menu after a repeated SetUp.
    world.run = [this] { menu->Run(); };
    NewOptionsMenu();
    GetOptionsMenu()->LoadImages();
    menu->LoadImages();
    // Stand-ins for the screens that are not part of this test.
    RegisterScreen(ScreenId::QuickBattle, &quickBattleActive);
    // The registry gets the address of a fixture member, so the entry must be removed before the
    // fixture goes away; TearDown does that.
    RegisterScreen(ScreenId::Campaign, &campaignActive);
    // The third argument runs when the program switches to the load screen. It captures nothing,
    // which is why the counter it raises is a static member.
    RegisterScreen(ScreenId::Load, &loadActive, [] {
      ++loadListings;
      GameMode = 0;  // the load screen lists quick battle saves
    });
    RegisterCampaignChoice(&chosenCampaign);
    loadListings = 0;
    quickBattleActive = campaignActive = loadActive = 0;
    // A value other than -1, so that a test can tell a cleared campaign choice from an untouched
    // one.
    chosenCampaign = 2;
    world.session->ClearRequests();
    world.session->ClearMapLoaded();
    world.app->leftClickLatch = 0;
  }
  // Takes back the registrations that point into the fixture and deletes the menus in the reverse
  // order of their creation.
  void TearDown() override {
    UnregisterScreen(ScreenId::QuickBattle);
    UnregisterScreen(ScreenId::Campaign);
    UnregisterScreen(ScreenId::Load);
    RegisterCampaignChoice(nullptr);
    DeleteOptionsMenu();
    DeleteMainMenu();
  }

  // Runs frames with the mouse at the corner and unpressed until title and buttons are at rest.
  // That takes about a hundred frames with the default pictures, so 2000 is ample. The ASSERT
  // leaves only this helper when it fails; the calling test carries on with the failure recorded.
  void finishSlideIn() {
    world.mouse(0, 0, false);
    for (int i = 0; i < 2000 && !menu->SlideInFinished(); ++i) menu->Run();
    ASSERT_TRUE(menu->SlideInFinished());
  }
  void click(int x, int y) { world.click(x, y); }
  void hold(int x, int y) { world.hold(x, y); }
  /** The centre of a sliding button at rest, and of the resume button. */
  int buttonY(int i) const { return menu->Layout().Button(i).y1 + 40; }
  // Half of the 80 pixel row height, as in buttonY; both need a buttons picture 480 high to hit
  // the middle.
  int resumeY() const { return menu->Layout().Resume().y1 + 40; }
  // Half of the default picture's width of 300. With a wider picture the point is off centre but
  // still inside the button.
  int buttonX() const { return menu->Layout().buttonX + 150; }
  // Turns the logged text into strings such as "there is a game started @267", so one comparison
  // covers wording, order and height.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& line : world.text()) out.push_back(line.text + " @" + std::to_string(static_cast<int>(line.y)));
    return out;
  }

  ScreenWorld world;
  gametest::SelectionGuard selection;
  MainMenu* menu = nullptr;
  uint8_t quickBattleActive = 0, campaignActive = 0, loadActive = 0;
  int32_t chosenCampaign = 2;
  static int loadListings;
};

int MainMenuTest::loadListings = 0;

// Both start positions lie left of the screen, and all speeds are set from the beginning although
// the buttons wait for their turn.
TEST_F(MainMenuTest, LoadImagesStartsTheSlideInAsTheFirstScreen) {
  EXPECT_EQ(menu->active, 1);
  EXPECT_EQ(menu->titleX, -717);
  EXPECT_EQ(menu->titleSpeed, 100);
  for (int i = 0; i < MainMenu::kSlidingButtons; ++i) {
    EXPECT_EQ(menu->buttonX[i], -371);
    EXPECT_EQ(menu->buttonSpeed[i], 100);
  }
  EXPECT_FALSE(menu->AnyBoxOpen());
  EXPECT_EQ(menu->buttonsPicture, world.picture("data\\mainmenu.png"));
  EXPECT_EQ(menu->titlePicture, world.picture("data\\name.png"));
  EXPECT_FALSE(IsScreenActive(ScreenId::Options));
}

// An inactive menu must neither draw, nor move its slide-in, nor use up a request that another
// screen is meant to process.
TEST_F(MainMenuTest, InactiveMenuDoesNothing) {
  menu->active = 0;
  world.session->loadMapAndPlayersRequested = 1;
  world.mouse(buttonX(), buttonY(MainMenu::kQuit), true);
  EXPECT_FALSE(menu->Run());
  EXPECT_TRUE(world.log.calls.empty());
  EXPECT_EQ(world.session->loadMapAndPlayersRequested, 1);  // requests wait for an active screen
  EXPECT_EQ(menu->titleX, -717);
}

TEST_F(MainMenuTest, ButtonsSlideInOneAfterAnother) {
  world.mouse(0, 0, false);
  int32_t before[MainMenu::kSlidingButtons];
  int frames = 0;
  while (!menu->SlideInFinished() && frames < 2000) {
    // Positions are copied before the frame so that each button can be compared with where it
    // stood.
    for (int i = 0; i < MainMenu::kSlidingButtons; ++i) before[i] = menu->buttonX[i];
    menu->Run();
    ++frames;
    // A button moves only once the one before it (the title for the first) has stopped.
    for (int i = 0; i < MainMenu::kSlidingButtons; ++i) {
      // The speed is read after the frame. If the one before is still moving now, it was moving
      // during the whole frame, so this button may not have moved; in the frame where it stops,
      // either outcome is accepted.
      const int32_t speedBefore = i == 0 ? menu->titleSpeed : menu->buttonSpeed[i - 1];
      if (speedBefore != 0) {
        EXPECT_EQ(menu->buttonX[i], before[i]) << "button " << i << " frame " << frames;
      }
    }
  }
  ASSERT_TRUE(menu->SlideInFinished());
  // The test title is 700 wide, so it rests centred at 162, not at the 153 that a 717 wide one
  // would have.
  EXPECT_EQ(menu->titleX, (1024 - 700) / 2);
  for (int i = 0; i < MainMenu::kSlidingButtons; ++i) EXPECT_EQ(menu->buttonX[i], 694);

  world.log.clear();
  menu->Run();
  const auto title = world.log.draws("data\\name.png");
  ASSERT_EQ(title.size(), 1u);
  EXPECT_EQ(title[0].dx, 162);
  EXPECT_EQ(title[0].dy, 50);
  const auto background = world.log.draws("data\\splash_screen.png");
  ASSERT_EQ(background.size(), 1u);
  EXPECT_EQ(background[0].sx2, 1024);
  EXPECT_EQ(background[0].sy2, 768);
}

// The buttons picture holds six rows of 80. Row 0 is resume, so sliding button i is cut from row i
// + 1: button 0 from 80 to 160, button 4 from 400 to 480.
TEST_F(MainMenuTest, DrawsEachButtonFromItsRowAndTheResumeButtonOnlyWithAGame) {
  finishSlideIn();
  world.log.clear();
  menu->Run();
  auto buttons = world.log.draws("data\\mainmenu.png");
  ASSERT_EQ(buttons.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(buttons[i].sy1, 80 * (i + 1));
    EXPECT_EQ(buttons[i].sy2, 80 * (i + 2));
    EXPECT_EQ(buttons[i].sx2, 300);
    EXPECT_EQ(buttons[i].dx, 694);
    EXPECT_EQ(buttons[i].dy, 288 + 80 * i);
    EXPECT_TRUE(buttons[i].white());
  }

  world.startGame();
  world.log.clear();
  menu->Run();
  buttons = world.log.draws("data\\mainmenu.png");
  // The sixth draw is the resume button and it comes first in the log, one row above the others at
  // 288 - 80 = 208.
  ASSERT_EQ(buttons.size(), 6u);
  EXPECT_EQ(buttons[0].sy1, 0);
  EXPECT_EQ(buttons[0].sy2, 80);
  EXPECT_EQ(buttons[0].dx, 694);
  EXPECT_EQ(buttons[0].dy, 208);
}

TEST_F(MainMenuTest, HoverTintsTheRestingButtonOnlyAfterTheSlideIn) {
  world.startGame();
  const Vec3 tint = menu->hoverTint;
  // Collects the buttons drawn in the hover colour since the log was last cleared.
  auto tinted = [&] {
    std::vector<DrawCall> out;
    for (const DrawCall& call : world.log.draws("data\\mainmenu.png")) {
      if (call.tinted(tint.x, tint.y, tint.z)) out.push_back(call);
    }
    return out;
  };
  // During the slide-in nothing is tinted, even over a resting rectangle.
  for (int frame = 0; frame < 30; ++frame) {
    world.mouse(buttonX(), buttonY(MainMenu::kQuickBattle), false);
    world.log.clear();
    menu->Run();
    EXPECT_TRUE(tinted().empty()) << frame;
  }
  finishSlideIn();
  // Index -1 stands for the resume button, which makes the row formula hold for it too: 80 * (-1 +
  // 1) = 0.
  for (int i = -1; i < MainMenu::kSlidingButtons; ++i) {
    world.mouse(buttonX(), i < 0 ? resumeY() : buttonY(i), false);
    world.log.clear();
    menu->Run();
    const auto hovered = tinted();
    // Exactly one tinted draw is wanted, so a hover that spilled over to a neighbouring row would
    // fail.
    ASSERT_EQ(hovered.size(), 1u) << "button " << i;
    EXPECT_EQ(hovered[0].dy, i < 0 ? 208 : 288 + 80 * i);
    EXPECT_EQ(hovered[0].sy1, 80 * (i + 1));
  }
  // On a border: no hover.
  world.mouse(694, buttonY(MainMenu::kOptions), false);
  world.log.clear();
  menu->Run();
  EXPECT_TRUE(tinted().empty());
  // The colour is the menu's own.
  EXPECT_FLOAT_EQ(tint.x, 0.83984375f);
  EXPECT_FLOAT_EQ(tint.y, 0.640625f);
  EXPECT_FLOAT_EQ(tint.z, 0.1484375f);
}

TEST_F(MainMenuTest, ButtonsTakeNoClickDuringTheSlideIn) {
  // With boxes off a quit press would end the program at once, so a click that got through could
  // not go unnoticed.
  world.app->msgboxOn = 0;
  click(buttonX(), buttonY(MainMenu::kQuit));
  EXPECT_FALSE(world.window->isQuit());
  EXPECT_EQ(menu->active, 1);
}

// Quick battle and load game: the switch, the map request and what becomes of a running game.
TEST_F(MainMenuTest, QuickBattleAndLoadGameSwitchWithTheRightRequests) {
  // A question comes first only when boxes are on and a game runs. A map that already exists asks
  // for a reset, otherwise for a load, and a running game is unloaded besides.
  struct Case {
    const char* name;
    bool load;           // the load-game button, else quick battle
    bool msgbox, game, mapExists;
    int modeBefore;
    bool asksFirst, expectReset;
  } cases[] = {
      {"first visit", false, true, false, false, -1, false, false},
      {"first visit, boxes off", false, false, false, false, -1, false, false},
      {"preview map left over", false, true, false, true, 0, false, true},
      {"game running, boxes off", false, false, true, true, 0, false, true},
      {"game running, boxes on", false, true, true, true, 0, true, true},
      {"load: first visit", true, true, false, false, -1, false, false},
      {"load: game running, boxes off", true, false, true, true, 0, false, true},
      {"load: game running, boxes on", true, true, true, true, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with a new menu, since the case before left it inactive.
    TearDown();
    SetUp();
    world.session->mapAndPlayersExist = c.mapExists;
    world.session->gameDataExists = c.game;
    world.app->msgboxOn = c.msgbox;
    world.app->busyCursor = 0;
    GameMode = c.modeBefore;
    // Values that differ from the expected 0, -1 and -1, so the checks below prove that the switch
    // cleared them.
    MapNumber = 4;
    CampaignMapChoice = 2;
    CampaignMap = 1;
    finishSlideIn();

    const int y = buttonY(c.load ? MainMenu::kLoadGame : MainMenu::kQuickBattle);
    world.log.clear();
    click(buttonX(), y);
    uint8_t& target = c.load ? loadActive : quickBattleActive;
    if (c.asksFirst) {
      EXPECT_EQ(c.load ? menu->loadBoxOpen : menu->quickBattleBoxOpen, 1);
      EXPECT_EQ(target, 0);
      EXPECT_EQ(menu->active, 1);
      // While the question is open nothing may be requested yet, because the player can still
      // cancel.
      EXPECT_EQ(world.session->resetMapAndPlayersRequested + world.session->loadMapAndPlayersRequested, 0);
      // The log was cleared before the click and each line appears once, so the box is drawn in
      // the very frame whose press opened it.
      const auto shown = lines();
      const char* what = c.load ? "load game" : "start quickbattle";
      const std::vector<std::string> expected = {
          "there is a game started @267", std::string("do you really want to ") + what + " 0 @297",
          std::string("do you really want to ") + what + " 1 @317",
          std::string("do you really want to ") + what + " 2 @337"};
      EXPECT_EQ(shown, expected);
      click(440, 425);  // OK
    }
    EXPECT_FALSE(menu->AnyBoxOpen());
    EXPECT_EQ(target, 1);
    EXPECT_EQ(menu->active, 0);
    EXPECT_EQ(chosenCampaign, -1);
    EXPECT_EQ(loadListings, c.load ? 1 : 0);
    EXPECT_EQ(GameMode, 0);
    EXPECT_EQ(MapNumber, 0);
    EXPECT_EQ(CampaignMapChoice, -1);
    EXPECT_EQ(CampaignMap, -1);
    EXPECT_EQ(world.app->busyCursor, 1);
    // The latch marks the press as used, so the same press cannot act on the screen that has just
    // been opened.
    EXPECT_EQ(world.app->leftClickLatch, 1);
    EXPECT_EQ(world.session->resetMapAndPlayersRequested, c.expectReset ? 1 : 0);
    EXPECT_EQ(world.session->loadMapAndPlayersRequested, c.expectReset ? 0 : 1);
    // A running game is given up, never left to be resumed over the new map.
    EXPECT_EQ(world.session->unloadGameDataRequested, c.game ? 1 : 0);
  }
}

// Quick battle asks for the running game to be unloaded, and the request takes effect in
// ProcessRequests. After that the way back to the menu must offer no resume.
TEST_F(MainMenuTest, ResumeIsRefusedOnceTheMapWasReplaced) {
  world.app->msgboxOn = 0;
  world.startGame();
  GameMode = 0;
  finishSlideIn();
  click(buttonX(), buttonY(MainMenu::kQuickBattle));
  ASSERT_EQ(quickBattleActive, 1);
  world.session->ProcessRequests();  // as the quick battle screen's first frame does
  EXPECT_EQ(world.session->gameDataExists, 0);

  SwitchToScreen(ScreenId::MainMenu);  // the quick battle screen's back button
  world.log.clear();
  click(buttonX(), resumeY());
  EXPECT_EQ(menu->active, 1) << "resume must not continue a game over a replaced map";
  // The click runs two menu frames, each drawing the five sliding buttons; a resume button would
  // raise the count to twelve.
  EXPECT_EQ(world.log.draws("data\\mainmenu.png").size(), 5u * 2) << "no resume button is drawn";
}

// Unlike quick battle and load game, the campaign button leaves GameMode alone and requests
// nothing from the session. It still asks first when boxes are on and a game runs, and it still
// clears the campaign choice.
TEST_F(MainMenuTest, CampaignKeepsTheGameModeForTheWayBack) {
  struct Case {
    bool msgbox, game;
    int mode;
  } cases[] = {{false, false, -1}, {true, false, 0}, {false, true, 0}, {true, true, 0}, {true, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "msgbox " << c.msgbox << " game " << c.game << " mode " << c.mode);
    TearDown();
    SetUp();
    if (c.game) world.startGame();
    world.app->msgboxOn = c.msgbox;
    GameMode = c.mode;
    finishSlideIn();
    click(buttonX(), buttonY(MainMenu::kCampaign));
    if (c.msgbox && c.game) {
      EXPECT_EQ(menu->campaignBoxOpen, 1);
      EXPECT_EQ(campaignActive, 0);
      click(440, 425);
    }
    EXPECT_EQ(campaignActive, 1);
    EXPECT_EQ(menu->active, 0);
    EXPECT_EQ(chosenCampaign, -1);
    EXPECT_EQ(GameMode, c.mode);
    EXPECT_EQ(world.app->leftClickLatch, 1);
    EXPECT_EQ(world.session->resetMapAndPlayersRequested + world.session->loadMapAndPlayersRequested +
                  world.session->unloadGameDataRequested,
              0);
  }
}

// A button whose screen is not registered must leave everything as it was: no box, no request, no
// cleared campaign choice. The latch stays 0 as well, so the press is not used up.
TEST_F(MainMenuTest, ButtonsOfScreensNotYetInTheProgramDoNothing) {
  UnregisterScreen(ScreenId::QuickBattle);
  UnregisterScreen(ScreenId::Campaign);
  UnregisterScreen(ScreenId::Load);
  world.startGame();
  finishSlideIn();
  for (int button : {MainMenu::kQuickBattle, MainMenu::kCampaign, MainMenu::kLoadGame}) {
    click(buttonX(), buttonY(button));
    EXPECT_EQ(menu->active, 1) << button;
    EXPECT_FALSE(menu->AnyBoxOpen()) << button;
    EXPECT_EQ(world.app->leftClickLatch, 0) << button;
    EXPECT_EQ(world.session->unloadGameDataRequested + world.session->resetMapAndPlayersRequested +
                  world.session->loadMapAndPlayersRequested,
              0);
  }
  EXPECT_EQ(chosenCampaign, 2);
}

TEST_F(MainMenuTest, OptionsBecomesTheOnlyActiveScreen) {
  finishSlideIn();
  campaignActive = 1;  // a stray flag is cleared by the switch
  click(buttonX(), buttonY(MainMenu::kOptions));
  EXPECT_TRUE(IsScreenActive(ScreenId::Options));
  EXPECT_EQ(menu->active, 0);
  EXPECT_EQ(campaignActive, 0);
  EXPECT_EQ(chosenCampaign, -1);
  EXPECT_EQ(world.app->leftClickLatch, 1);
}

TEST_F(MainMenuTest, QuitEndsAtOnceWithoutBoxesAndAsksFirstWithThem) {
  // With a game running, the line about it takes the first place at 267 and the question moves
  // down by 30, from 267 and 297 to 297 and 327.
  struct Case {
    bool msgbox, game;
    std::vector<std::string> lines;
  } cases[] = {
      {false, false, {}},
      {false, true, {}},
      {true, false, {"do you really want to quit 0 @267", "do you really want to quit 1 @297"}},
      {true,
       true,
       {"there is a game started @267", "do you really want to quit 0 @297", "do you really want to quit 1 @327"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "msgbox " << c.msgbox << " game " << c.game);
    TearDown();
    SetUp();
    // The window belongs to the world, so the quit of the case before would still be set.
    world.window->setQuit(false);
    if (c.game) world.startGame();
    world.app->msgboxOn = c.msgbox;
    finishSlideIn();
    world.log.clear();
    click(buttonX(), buttonY(MainMenu::kQuit));
    EXPECT_EQ(world.app->leftClickLatch, 1);
    if (!c.msgbox) {
      EXPECT_TRUE(world.window->isQuit());
      EXPECT_EQ(menu->active, 0);
      continue;
    }
    EXPECT_FALSE(world.window->isQuit());
    EXPECT_EQ(menu->quitBoxOpen, 1);
    EXPECT_EQ(lines(), c.lines);

    // The cross cancels; OK ends the program.
    click(614, 240);
    EXPECT_EQ(menu->quitBoxOpen, 0);
    EXPECT_FALSE(world.window->isQuit());
    EXPECT_EQ(menu->active, 1);
    // Opens the box a second time, which also shows that cancelling left the quit button working.
    click(buttonX(), buttonY(MainMenu::kQuit));
    click(440, 425);
    EXPECT_TRUE(world.window->isQuit());
    EXPECT_EQ(menu->active, 0);
  }
}

// Switching the option off does not close a box that is already open. It disappears and its OK
// takes no press, yet it still keeps the buttons blocked.
TEST_F(MainMenuTest, BoxesAreNotDrawnWhileTheOptionIsOff) {
  world.startGame();
  finishSlideIn();
  click(buttonX(), buttonY(MainMenu::kQuit));
  ASSERT_EQ(menu->quitBoxOpen, 1);
  world.app->msgboxOn = 0;
  world.log.clear();
  click(440, 425);  // where OK would be
  EXPECT_TRUE(world.log.draws("data\\msgbox.png").empty());
  EXPECT_FALSE(world.window->isQuit());
  // While a box is open the buttons take no clicks.
  click(buttonX(), buttonY(MainMenu::kOptions));
  EXPECT_EQ(menu->active, 1);
}

// Resuming leaves no screen active at all, which is how the frame passes to the game. The quick
// battle flag is set beforehand to show that stray flags are cleared too.
TEST_F(MainMenuTest, ResumeHandsTheFrameToTheGame) {
  finishSlideIn();
  click(buttonX(), resumeY());  // no game: nothing there
  EXPECT_EQ(menu->active, 1);

  world.startGame();
  quickBattleActive = 1;
  click(buttonX(), resumeY());
  EXPECT_EQ(menu->active, 0);
  EXPECT_EQ(quickBattleActive, 0);
  for (int id = 0; id < kScreenCount; ++id) EXPECT_FALSE(IsScreenActive(static_cast<ScreenId>(id))) << id;
  EXPECT_EQ(chosenCampaign, -1);
  EXPECT_EQ(world.app->leftClickLatch, 1);
}

// The controller as the game's host, for what the turn manager asks when a game ends or is saved.
TEST_F(MainMenuTest, AFinishedGameIsLeftForTheCampaignScreenOrTheMenu) {
  finishSlideIn();
  // The host is a table of callbacks; here it is used with the main menu and the world's app
  // behind it.
  const GameHost& host = GetGameHost();
  for (const bool toCampaign : {true, false}) {
    SCOPED_TRACE(toCampaign ? "campaign" : "quick battle");
    loadActive = 1;  // a stray flag is cleared by the switch
    world.app->busyCursor = 0;
    world.app->leftClickLatch = 0;
    host.leaveGame(toCampaign);
    EXPECT_EQ(campaignActive, toCampaign ? 1 : 0);
    EXPECT_EQ(menu->active, toCampaign ? 0 : 1);
    EXPECT_EQ(loadActive, 0);
    EXPECT_EQ(world.app->busyCursor, 1);
    EXPECT_EQ(world.app->leftClickLatch, 1) << "the OK press does not reach the screen";
  }
  // No campaign screen in the program: every screen is left inactive all the same.
  UnregisterScreen(ScreenId::Campaign);
  // The missing campaign screen must not keep the main menu active, nor make the call fall back to
  // it.
  host.leaveGame(true);
  for (int id = 0; id < kScreenCount; ++id) EXPECT_FALSE(IsScreenActive(static_cast<ScreenId>(id))) << id;
  EXPECT_EQ(menu->active, 0);
}

// Unknown and null keys give an empty string, never a null pointer, so callers can use the result
// directly. The tick is checked in both directions to show that the host keeps no copy of its own.
TEST_F(MainMenuTest, TheHostAnswersTheMessageTextsAndTheLastActionTickOfTheController) {
  const GameHost& host = GetGameHost();
  EXPECT_STREQ(host.messageText("FULLSCREEN"), "fullscreen");
  EXPECT_STREQ(host.messageText("NO_SUCH_KEY"), "");
  EXPECT_STREQ(host.messageText(nullptr), "");
  host.setLastActionTick(4321);
  EXPECT_EQ(world.app->lastActionTick, 4321u);
  world.app->lastActionTick = 77;
  EXPECT_EQ(host.lastActionTick(), 77u);
  world.app->msgboxEnoughUnit = 0;
  EXPECT_EQ(host.option(HostOption::MsgboxEnoughUnit), 0);
}

// Escape counts only when the slide-in is over and no box is open. The counter of key waits tells
// whether the menu reacted: it stays 0 in the two ignored cases and becomes 1 in the last.
TEST_F(MainMenuTest, EscapeAtRestFliesTheMenuInAgain) {
  world.startGame();
  world.input.keysDown.insert(K_ESCAPE);
  world.mouse(0, 0, false);
  menu->Run();  // during the slide-in: ignored
  EXPECT_EQ(world.input.keyWaits, 0);
  // The key has to be lifted before finishSlideIn, or the menu would see it in the first frame at
  // rest.
  world.input.keysDown.clear();

  finishSlideIn();
  click(buttonX(), buttonY(MainMenu::kQuit));
  ASSERT_EQ(menu->quitBoxOpen, 1);
  world.input.keysDown.insert(K_ESCAPE);
  world.mouse(0, 0, false);
  menu->Run();  // the quit box is open: ignored
  EXPECT_EQ(world.input.keyWaits, 0);
  world.input.keysDown.clear();
  click(614, 240);  // closed
  ASSERT_EQ(menu->quitBoxOpen, 0);

  world.input.keysDown.insert(K_ESCAPE);
  world.mouse(0, 0, false);
  menu->Run();
  EXPECT_EQ(world.input.keyWaits, 1);  // waited for the key to be released
  EXPECT_EQ(menu->titleX, -700);        // the title picture's width
  EXPECT_EQ(menu->titleSpeed, 100);
  for (int i = 0; i < MainMenu::kSlidingButtons; ++i) {
    // The restart places the buttons by their picture's width of 300, not at the -371 used on
    // loading.
    EXPECT_EQ(menu->buttonX[i], -300);
    EXPECT_EQ(menu->buttonSpeed[i], 100);
  }
  finishSlideIn();
}

// A box that lies over a button: a wider buttons picture puts the resume button under the
// boxes' corner cross (x 605 to 624, y 230 to 249) and the campaign button under their OK.
class MainMenuOverlapTest : public MainMenuTest {
 protected:
  static std::map<std::string, std::pair<float, float>> WideButtons() {
    auto sizes = ScreenWorld::DefaultSizes();
    // At 600 wide the buttons start at x 1024 - 600 - 30 = 394 and reach to 994, which covers both
    // the cross near 614 and OK near 440. The default buttons start at 694 and touch neither.
    sizes["data\\mainmenu.png"] = {600, 480};
    return sizes;
  }
  MainMenuOverlapTest() : MainMenuTest(WideButtons()) {}
};

// The press that closes a box stays latched while it is held, so the following frames must not
// pass it to the resume button below.
TEST_F(MainMenuOverlapTest, PressThatClosesABoxDoesNotReachTheButtonUnderIt) {
  world.startGame();
  GameMode = 0;
  finishSlideIn();
  ASSERT_TRUE(menu->Layout().Resume().Contains(614, 240));

  click(buttonX(), buttonY(MainMenu::kQuickBattle));
  ASSERT_EQ(menu->quickBattleBoxOpen, 1);
  click(614, 240);  // the cross, over the resume button
  EXPECT_EQ(menu->quickBattleBoxOpen, 0);
  // Two more frames with the button still down, since the fault would show after the box has gone,
  // not in the frame that closes it.
  hold(614, 240);
  hold(614, 240);
  EXPECT_EQ(menu->active, 1) << "the press that closed the box resumed the game";
  // A new press there is the player's own.
  click(614, 240);
  EXPECT_EQ(menu->active, 0);
}

// The opposite direction: the press that opens a box is used up by that, so OK must wait for a new
// one.
TEST_F(MainMenuOverlapTest, PressThatOpensABoxDoesNotConfirmIt) {
  world.startGame();
  GameMode = 0;
  finishSlideIn();
  click(buttonX(), buttonY(MainMenu::kLoadGame));
  ASSERT_EQ(menu->loadBoxOpen, 1);
  // Still held, dragged onto OK: the same press must not start the load screen.
  hold(440, 425);
  hold(440, 425);
  EXPECT_EQ(menu->loadBoxOpen, 1);
  EXPECT_EQ(loadActive, 0);
  EXPECT_EQ(world.session->unloadGameDataRequested, 0);
}

}  // namespace
