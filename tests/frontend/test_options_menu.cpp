/*
 * Drives the options screen frame by frame with simulated mouse input and checks what it draws and
 * what it changes. The fixture builds the main menu and the options menu inside a ScreenWorld and
 * hands it options->Run as the frame to run. Tests then place, click or hold the mouse, read the
 * recorded draw calls from world.log, and find the effects in world.app, the open notice and the
 * active screen. A press is used up through leftClickLatch, so several tests follow a click with a
 * hold to show that it acts once.
 */
#include <gtest/gtest.h>

#include "KSound.h"
#include "MainMenu.h"
#include "MessageTable.h"
#include "OptionsMenu.h"
#include "ScreenTestSupport.h"
#include "Screens.h"

namespace {

using screentest::ScreenWorld;
using testsupport::DrawCall;

// At 1024 x 768 with the default pictures: toggles 360 x 44 a row, full screen (120, 450)-(480, 494),
// sound (120, 500)-(480, 544), back (786, 705)-(986, 737); the notice's OK (402, 409)-(482, 441).
constexpr int kFullscreenX = 300, kFullscreenY = 472;
// The middle of the sound row: (120 + 480) / 2 = 300 and (500 + 544) / 2 = 522. These points must
// stay inside the zones that LayoutOfTheZones pins, or the clicks below would miss.
constexpr int kSoundX = 300, kSoundY = 522;
constexpr int kBackX = 886, kBackY = 720;
constexpr int kOkX = 440, kOkY = 425;

// Shared setup for the screen's tests. Picture sizes come in through the constructor because the
// zones depend on them, which lets a derived fixture move or stretch a zone.
class OptionsMenuTest : public testing::Test {
 protected:
  explicit OptionsMenuTest(std::map<std::string, std::pair<float, float>> sizes = ScreenWorld::DefaultSizes())
      : world(std::move(sizes)) {}

  // The main menu is made as well because the back button switches to it. Images are loaded before
  // the switch to the options screen, and a failed switch ends the test at once.
  void SetUp() override {
    NewMainMenu();
    GetMainMenu()->LoadImages();
    NewOptionsMenu();
    options = GetOptionsMenu();
    world.run = [this] { options->Run(); };
    options->LoadImages();
    // The screens keep the address of this member, so TearDown has to register null before the
    // fixture is destroyed.
    RegisterCampaignChoice(&chosenCampaign);
    ASSERT_TRUE(SwitchToScreen(ScreenId::Options));
  }
  void TearDown() override {
    RegisterCampaignChoice(nullptr);
    // A test that needs music allocates it and leaves it to this line; for the others the pointer
    // is null and delete does nothing. It is cleared afterwards so that the menus' removal finds
    // no dangling pointer.
    delete world.app->music;
    world.app->music = nullptr;
    DeleteOptionsMenu();
    DeleteMainMenu();
  }

  void click(int x, int y) { world.click(x, y); }
  void hold(int x, int y) { world.hold(x, y); }

  ScreenWorld world;
  OptionsMenu* options = nullptr;
  // Starts at a value other than -1, so that the -1 expected after going back must have been
  // written.
  int32_t chosenCampaign = 1;
};

// The toggles start 50 pixels apart and are 44 high, which leaves a gap of 6 between them that
// belongs to neither.
TEST_F(OptionsMenuTest, LayoutOfTheZones) {
  const OptionsLayout layout = options->Layout();
  EXPECT_EQ(layout.rowHeight, 44);
  EXPECT_EQ(layout.rowWidth, 360);
  EXPECT_EQ(layout.fullscreen.x1, 120);
  EXPECT_EQ(layout.fullscreen.y1, 450);
  EXPECT_EQ(layout.fullscreen.x2, 480);
  EXPECT_EQ(layout.fullscreen.y2, 494);
  EXPECT_EQ(layout.sound.y1, 500);
  EXPECT_EQ(layout.sound.y2, 544);
  EXPECT_EQ(layout.back.x1, 786);
  EXPECT_EQ(layout.back.y1, 705);
  EXPECT_EQ(layout.back.x2, 986);
  EXPECT_EQ(layout.back.y2, 737);
  // The 800 x 600 layout keeps the toggles and brings the back button onto its screen.
  const OptionsLayout small = ComputeOptionsLayout(0, 360, 355);
  EXPECT_EQ(small.rowHeight, 44);
  EXPECT_EQ(small.fullscreen.x1, 120);
  EXPECT_EQ(small.sound.y1, 500);
  // At 1024 x 768 the button starts at y 705, below the last line of a 600 high screen. Here it
  // ends at 780 and 582, inside both limits.
  EXPECT_EQ(small.back.x1, 600);
  EXPECT_EQ(small.back.y1, 550);
  EXPECT_EQ(small.back.x2, 780);
  EXPECT_EQ(small.back.y2, 582);
}

TEST_F(OptionsMenuTest, InactiveScreenDoesNothing) {
  options->active = false;
  // Pressed right on the toggle, so a screen that still handled input would switch full screen.
  world.mouse(kFullscreenX, kFullscreenY, true);
  EXPECT_FALSE(options->Run());
  EXPECT_TRUE(world.log.calls.empty());
  EXPECT_EQ(world.app->fullscreen, 0);
}

TEST_F(OptionsMenuTest, DrawsTheRowOfEachToggleStateAndTintsTheHoveredOne) {
  struct Case {
    bool fullscreen, sound;
    int hoverX, hoverY;
    int fullscreenRow, soundRow;
    bool fullscreenHovered, soundHovered;
  } cases[] = {
      {false, true, 0, 0, 1, 6, false, false},
      {true, false, 0, 0, 0, 7, false, false},
      {false, false, kFullscreenX, kFullscreenY, 1, 7, true, false},
      {true, true, kSoundX, kSoundY, 0, 6, false, true},
      {true, true, 120, kSoundY, 0, 6, false, false},  // on the border
  };
  const Vec3 tint = options->hoverTint;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fullscreen " << c.fullscreen << " sound " << c.sound << " mouse "
                                    << c.hoverX << "," << c.hoverY);
    world.app->fullscreen = c.fullscreen;
    world.app->soundOn = c.sound;
    // Drops the draws of the previous case; otherwise the count of two below would grow with each
    // round.
    world.log.clear();
    world.mouse(c.hoverX, c.hoverY, false);
    options->Run();
    const auto rows = world.log.draws("data\\options_menu.png");
    // The full-screen row is drawn first and the sound row second; the indexes below rely on that
    // order.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].sy1, 44 * c.fullscreenRow);
    EXPECT_EQ(rows[0].sy2, 44 * (c.fullscreenRow + 1));
    EXPECT_EQ(rows[0].sx2, 360);
    EXPECT_EQ(rows[0].dx, 120);
    EXPECT_EQ(rows[0].dy, 450);
    EXPECT_EQ(rows[1].sy1, 44 * c.soundRow);
    EXPECT_EQ(rows[1].dy, 500);
    EXPECT_EQ(rows[0].tinted(tint.x, tint.y, tint.z), c.fullscreenHovered);
    EXPECT_EQ(rows[0].white(), !c.fullscreenHovered);
    EXPECT_EQ(rows[1].tinted(tint.x, tint.y, tint.z), c.soundHovered);
    EXPECT_EQ(rows[1].white(), !c.soundHovered);
  }
}

// The hovered button has no picture of its own. Its rectangle is cut from the background and drawn
// again in the same place with the tint, so source and target coordinates agree. It must come
// second, or the background would cover it.
TEST_F(OptionsMenuTest, BackgroundAndTheHoveredBackButton) {
  world.mouse(0, 0, false);
  options->Run();
  auto background = world.log.draws("data\\options.png");
  ASSERT_EQ(background.size(), 1u);
  EXPECT_EQ(background[0].sx2, 1024);
  EXPECT_EQ(background[0].sy2, 768);
  EXPECT_EQ(background[0].dx, 0);
  EXPECT_TRUE(background[0].white());

  world.log.clear();
  world.mouse(kBackX, kBackY, false);
  options->Run();
  background = world.log.draws("data\\options.png");
  ASSERT_EQ(background.size(), 2u);
  const DrawCall& hover = background[1];
  EXPECT_EQ(hover.sx1, 786);
  EXPECT_EQ(hover.sy1, 705);
  EXPECT_EQ(hover.sx2, 986);
  EXPECT_EQ(hover.sy2, 737);
  EXPECT_EQ(hover.dx, 786);
  EXPECT_EQ(hover.dy, 705);
  EXPECT_TRUE(hover.tinted(options->hoverTint.x, options->hoverTint.y, options->hoverTint.z));
}

// The notice names the mode just chosen, not the one left: starting windowed gives
// kFullscreenChosen. With boxes off the option is stored all the same and only the notice is
// missing.
TEST_F(OptionsMenuTest, FullScreenSwitchIsStoredAndNoticedWhenBoxesAreOn) {
  struct Case {
    bool msgbox, before;
    int notice;
  } cases[] = {{true, false, OptionsMenu::kFullscreenChosen},
               {true, true, OptionsMenu::kWindowedChosen},
               {false, false, OptionsMenu::kNoNotice},
               {false, true, OptionsMenu::kNoNotice}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "msgbox " << c.msgbox << " fullscreen " << c.before);
    world.app->msgboxOn = c.msgbox;
    world.app->fullscreen = c.before;
    world.app->optionsChanged = 0;
    // Cleared by hand because the click does not close a notice, and one left from the previous
    // case would hide a missing or unwanted one.
    options->notice = OptionsMenu::kNoNotice;
    click(kFullscreenX, kFullscreenY);
    EXPECT_EQ(world.app->fullscreen, c.before ? 0 : 1);
    EXPECT_EQ(options->notice, c.notice);
    EXPECT_EQ(world.app->optionsChanged, 1);
    EXPECT_EQ(world.app->leftClickLatch, 1);
    // A press held on the toggle switches once.
    hold(kFullscreenX, kFullscreenY);
    EXPECT_EQ(world.app->fullscreen, c.before ? 0 : 1);
  }
}

// The change mark is not a comparison with the starting value, so it stays set when the second
// click restores it. In the second half the other click lands while a notice is open: (300, 472)
// lies outside its OK button, the toggle still reacts, and the notice changes to the latest
// choice.
TEST_F(OptionsMenuTest, SwitchingFullScreenTwiceStillRewritesTheOptions) {
  world.app->msgboxOn = 0;
  click(kFullscreenX, kFullscreenY);
  click(kFullscreenX, kFullscreenY);
  EXPECT_EQ(world.app->fullscreen, 0);
  EXPECT_EQ(world.app->optionsChanged, 1);

  world.app->msgboxOn = 1;
  click(kFullscreenX, kFullscreenY);
  click(kFullscreenX, kFullscreenY);
  EXPECT_EQ(options->notice, OptionsMenu::kWindowedChosen);
}

TEST_F(OptionsMenuTest, SoundSwitchSetsTheMusicVolumeAtOnce) {
  // Back on, the music plays at the volume of every other sound: power0 x 12.5.
  world.app->power0 = 7;
  world.app->music = new KSound();
  // 7 x 12.5 is 87.5, and the volume is a whole number with the fraction dropped.
  world.app->music->setVolume(87);
  world.app->soundOn = 1;

  click(kSoundX, kSoundY);
  EXPECT_EQ(world.app->soundOn, 0);
  // Switching off mutes the track but keeps the object, which is still there to be turned up by
  // the next click.
  EXPECT_EQ(world.app->music->getVolume(), 0);
  EXPECT_EQ(world.app->optionsChanged, 1);
  EXPECT_EQ(world.app->leftClickLatch, 1);
  EXPECT_EQ(options->notice, OptionsMenu::kNoNotice);

  click(kSoundX, kSoundY);
  EXPECT_EQ(world.app->soundOn, 1);
  EXPECT_EQ(world.app->music->getVolume(), 87);
}

TEST_F(OptionsMenuTest, SoundSwitchWithoutMusicStillSwitches) {
  // Makes sure that the case without a track is really the one tested; both clicks then have to
  // pass over the volume change.
  ASSERT_EQ(world.app->music, nullptr);
  click(kSoundX, kSoundY);
  EXPECT_EQ(world.app->soundOn, 0);
  click(kSoundX, kSoundY);
  EXPECT_EQ(world.app->soundOn, 1);
  EXPECT_EQ(world.app->optionsChanged, 1);
}

TEST_F(OptionsMenuTest, NoticeBoxSaysWhichModeTakesEffectAndClosesOnOk) {
  for (int notice : {OptionsMenu::kFullscreenChosen, OptionsMenu::kWindowedChosen}) {
    SCOPED_TRACE(notice);
    options->notice = notice;
    // The picture is shared through the message table, so the screen has to set its colour before
    // drawing and cannot rely on what was left there.
    world.table->boxPicture->setColor(1, 1, 1, 0.5f);  // as the fight box may leave it
    world.log.clear();
    world.mouse(0, 0, false);
    options->Run();

    const auto box = world.log.draws("data\\msgbox.png");
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(box[0].dx, 372);
    EXPECT_EQ(box[0].dy, 209);
    EXPECT_TRUE(box[0].white());
    const auto lines = world.text();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, notice == OptionsMenu::kFullscreenChosen ? "fullscreen" : "windowed");
    EXPECT_EQ(lines[0].y, 267);
    EXPECT_EQ(lines[1].text, "effective");
    EXPECT_EQ(lines[1].y, 287);
    EXPECT_TRUE(lines[0].r == options->hoverTint.x && lines[0].g == options->hoverTint.y);
    const auto ok = world.log.draws("data\\buttonOK.png");
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].dx, 402);
    EXPECT_EQ(ok[0].dy, 409);

    click(614, 240);  // boxes of this screen have no corner cross
    EXPECT_EQ(options->notice, notice);
    // The click on OK has to clear the notice itself, since the loop sets the next one only at the
    // start of its round.
    click(kOkX, kOkY);
    EXPECT_EQ(options->notice, OptionsMenu::kNoNotice);
    EXPECT_EQ(world.app->leftClickLatch, 1);
  }
}

// An open notice does not block the back button, and leaving does not answer it. Going back also
// resets the campaign choice to -1 through the registered pointer, and marks no option as changed.
TEST_F(OptionsMenuTest, BackReturnsToTheMainMenuAndKeepsAnOpenNotice) {
  options->notice = OptionsMenu::kWindowedChosen;
  click(kBackX, kBackY);
  EXPECT_FALSE(options->active);
  EXPECT_TRUE(IsScreenActive(ScreenId::MainMenu));
  EXPECT_EQ(chosenCampaign, -1);
  EXPECT_EQ(world.app->leftClickLatch, 1);
  EXPECT_EQ(options->notice, OptionsMenu::kWindowedChosen);
  EXPECT_EQ(world.app->optionsChanged, 0);
}

// A taller OK button reaches over the full-screen toggle: (402, 409)-(482, 469).
class OptionsOverlapTest : public OptionsMenuTest {
 protected:
  // Static because it runs to produce the base constructor's argument, before any part of the
  // object exists.
  static std::map<std::string, std::pair<float, float>> TallOk() {
    auto sizes = ScreenWorld::DefaultSizes();
    // Starting at y 409, a height of 60 reaches 469, past the toggle's upper edge at 450. The two
    // zones then share x 402 to 480 and y 450 to 469.
    sizes["data\\buttonOK.png"] = {80, 60};
    return sizes;
  }
  OptionsOverlapTest() : OptionsMenuTest(TallOk()) {}
};

// The point (440, 460) lies in both zones, and the OK button must win while the notice is open.
// Full screen starts at 1, so a press that also reached the toggle would show as 0.
TEST_F(OptionsOverlapTest, OkOverAToggleClosesTheNoticeAndLeavesTheToggle) {
  options->notice = OptionsMenu::kFullscreenChosen;
  world.app->fullscreen = 1;
  click(440, 460);
  EXPECT_EQ(options->notice, OptionsMenu::kNoNotice);
  EXPECT_EQ(world.app->fullscreen, 1);
  // Two more frames with the button still down: the notice is gone by now, so only the latch keeps
  // the toggle from taking the old press.
  hold(440, 460);
  hold(440, 460);
  EXPECT_EQ(world.app->fullscreen, 1) << "the press that closed the notice switched the toggle";
  click(440, 460);  // a new press switches it, and the notice opens again
  EXPECT_EQ(world.app->fullscreen, 0);
  EXPECT_EQ(options->notice, OptionsMenu::kWindowedChosen);
}

}  // namespace
