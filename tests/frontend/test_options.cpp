/*
 * Pins how the text of data\options.txt becomes fields of AppController and how those fields go
 * back to disk. Constructing the controller is what reads the file, so a test first makes a
 * TempRoot, writes its options there and only then declares the AppController. SaveOptions leaves
 * the file alone while optionsChanged is 0, which is why tests that want a write set it by hand.
 * The final test checks kplatform::replaceFile on its own, without a controller.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "AppController.h"
#include "GameTestSupport.h"
#include "platform/KPlatform.h"

namespace {

using gametest::TempRoot;

// Binary mode keeps each \r as it is, which the byte comparison needs. A file that cannot be
// opened gives an empty string, so the caller has to check for that.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(OptionsFile, ParsesEachKeyAsTheGameReadsIt) {
  struct Case {
    const char* line;
    // Picks the branch of the if chain below. A name without a branch there would leave value at 0
    // and pass wherever 0 is expected.
    const char* field;
    // All fields are squeezed into one int: switches as 0 or 1, the splash delay in milliseconds
    // (2.5 in the file is 2500 here), and timeover with a sign, positive when on and negative when
    // off. So -60000 means switched off with 60000 ms still held.
    int expected;
  } cases[] = {
      {"renderer:opengl", "renderer", 1},       // upper-cased before comparing
      {"renderer: OPENGL", "renderer", 0},      // no blank is skipped: Direct3D 7
      {"renderer:DIRECTX", "renderer", 0},
      {"fullscreen:TRUEST", "fullscreen", 1},   // begins with TRUE
      {"fullscreen:yes", "fullscreen", 0},      // neither word: default stays
      {"fullscreen:true", "fullscreen", 1},
      {"power0:7", "power0", 7},
      {"power0:  12abc", "power0", 12},
      {"power0:x", "power0", 0},
      {"power0:99999999999", "power0", AppController::kMaximumPower0},  // clamped: power0 x 12.5 fits an int
      {"power0:-3", "power0", 0},
      {"power1:2", "power1", 2},
      {"width:1280", "width", 1280},
      {"height:1024", "height", 1024},
      {"splash_delay:2.5", "splash", 2500},
      {"splash_delay:0", "splash", 0},
      {"splash_delay:1000000000000000000000000000000000000000000000000", "splash", 3600000},  // past a float: clamped
      {"splash_delay:99999999", "splash", 3600000},  // past an int of milliseconds
      {"splash_delay:-2", "splash", 0},
      {"msgbox:FALSE", "msgbox", 0},
      {"multistatusbar:TRUE", "status", 3},
      {"multistatusbar:FALSE", "status", 1},
      {"timeover:TRUE", "timeover", 60000},
      {"timeover:FALSE", "timeover", -60000},
      {"timeover:120000", "timeover", 120000},
      {"timeover:5", "timeover", AppController::kMinimumTimeoverMs},  // too short: clamped
      {"timeover:junk", "timeover", -60000},                          // no number: stays off
      {"teams:TRUE", "teams", 1},
      {"msgbox_enough_unit:FALSE", "enough", 0},
      {"sound_on:FALSE", "sound", 0},
      {"Sound_on:FALSE", "sound", 1},  // keys are case-sensitive
      {"nonsense:TRUE", "fullscreen", 0},
  };
  TempRoot root;  // no options file: defaults
  for (const Case& c : cases) {
    // A new controller for each row, so that an ignored line shows the default and not a value
    // left by the row before: Sound_on:FALSE must still give 1.
    AppController app;
    app.ParseOptionLine(c.line);
    const std::string f = c.field;
    int value = 0;
    if (f == "renderer") value = app.rendererKind;
    else if (f == "fullscreen") value = app.fullscreen;
    else if (f == "power0") value = app.power0;
    else if (f == "power1") value = app.power1;
    else if (f == "width") value = app.screenWidth;
    else if (f == "height") value = app.screenHeight;
    else if (f == "splash") value = static_cast<int>(app.splashDelayMs);
    else if (f == "msgbox") value = app.msgboxOn;
    else if (f == "status") value = app.statusLines;
    else if (f == "timeover") value = app.timeoverOn ? app.timeoverMs : -app.timeoverMs;
    else if (f == "teams") value = app.teamsOn;
    else if (f == "enough") value = app.msgboxEnoughUnit;
    else if (f == "sound") value = app.soundOn;
    EXPECT_EQ(value, c.expected) << c.line;
  }
}

// These values are also what the other tests count on for keys their files leave out, such as
// power1:4 in the written form further down. The time limit is off yet holds 60000 ms, the reason
// a refused timeover reads as -60000 in the table above.
TEST(OptionsFile, MissingFileGivesTheDefaults) {
  TempRoot root;
  AppController app;
  EXPECT_EQ(app.fullscreen, 0);
  EXPECT_EQ(app.power0, 4);
  EXPECT_EQ(app.power1, 4);
  EXPECT_EQ(app.screenWidth, 1024);
  EXPECT_EQ(app.screenHeight, 768);
  EXPECT_FLOAT_EQ(app.splashDelayMs, 1000.0f);
  EXPECT_EQ(app.rendererKind, 1);
  EXPECT_EQ(app.msgboxOn, 1);
  EXPECT_EQ(app.statusLines, 1);
  EXPECT_EQ(app.timeoverOn, 0);
  EXPECT_EQ(app.timeoverMs, 60000);
  EXPECT_EQ(app.teamsOn, 0);
  EXPECT_EQ(app.msgboxEnoughUnit, 1);
  EXPECT_EQ(app.soundOn, 1);
  EXPECT_EQ(app.layoutIndex, 1);
  EXPECT_STREQ(app.resolutionText, "1024x768");
  EXPECT_EQ(app.optionsChanged, 0);
  EXPECT_EQ(app.busyCursor, 0);
  EXPECT_EQ(app.leftClickLatch, 0);
  EXPECT_EQ(app.mouseX, -1);
}

// With \r\n the second character must neither spoil the key that follows nor count as a setting.
// The last line gets no ending in any of the three rounds, so a reader that stores a line only on
// meeting its end would miss teams.
TEST(OptionsFile, ReadsLinesEndedByCrLfOrCrLfAndNoFinalEnd) {
  for (const char* ending : {"\r", "\n", "\r\n"}) {
    TempRoot root;
    std::string text = std::string("power0:2") + ending + "width:800" + ending + "height:600" + ending + "teams:TRUE";
    root.write("data\\options.txt", text);
    AppController app;
    EXPECT_EQ(app.power0, 2);
    EXPECT_EQ(app.screenWidth, 800);
    EXPECT_EQ(app.screenHeight, 600);
    EXPECT_EQ(app.teamsOn, 1) << "last line without an end";
    EXPECT_EQ(app.layoutIndex, 0);
    EXPECT_STREQ(app.resolutionText, "800x600");
  }
}

// Width and height are judged as a pair. 800 and 768 are each fine in another pair, yet 800 x 768
// has no layout and both numbers are replaced, not just one.
TEST(OptionsFile, AScreenSizeWithoutALayoutIsPlayedAndWrittenAs1024x768) {
  struct Case {
    const char* text;
    // What the controller must hold after reading, which differs from the text in the replaced
    // rows: 1280 x 1024 has to come out as 1024, 768 and layout 1.
    int width, height, layout;
    bool replaced;  // with a log line
  } cases[] = {
      {"width:800\rheight:600\r", 800, 600, 0, false},
      {"width:1024\rheight:768\r", 1024, 768, 1, false},
      {"width:1280\rheight:1024\r", 1024, 768, 1, true},  // no drawings for it: every battle would end at once
      {"width:800\rheight:768\r", 1024, 768, 1, true},
      {"width:1024\rheight:600\r", 1024, 768, 1, true},
      {"width:0\rheight:768\r", 1024, 768, 1, true},
      {"width:-800\rheight:600\r", 1024, 768, 1, true},
      {"width:99999\rheight:768\r", 1024, 768, 1, true},
      {"width:abc\rheight:abc\r", 1024, 768, 1, true},
  };
  for (const Case& c : cases) {
    TempRoot root;
    root.write("data\\options.txt", c.text);
    // Has to exist before the controller, because the size is checked and logged while the
    // controller is constructed.
    gametest::LogCapture log;
    AppController app;
    EXPECT_EQ(app.screenWidth, c.width) << c.text;
    EXPECT_EQ(app.screenHeight, c.height) << c.text;
    EXPECT_EQ(app.layoutIndex, c.layout) << c.text;
    EXPECT_EQ(std::string(app.resolutionText), std::to_string(c.width) + "x" + std::to_string(c.height)) << c.text;
    // Compared with the flag in both directions: a size that has a layout must not log the message
    // either.
    EXPECT_EQ(log.contains("no layout for the screen size"), c.replaced) << c.text;
    // The size played is the size written back.
    app.optionsChanged = 1;
    ASSERT_TRUE(app.SaveOptions());
    const std::string written = root.read("data\\options.txt");
    // Searching for both keys as one string also pins their order and the \r after each.
    EXPECT_NE(written.find("width:" + std::to_string(c.width) + "\rheight:" + std::to_string(c.height) + "\r"),
              std::string::npos)
        << c.text;
  }
}

// The file lacks most keys and has a line that is no setting, so any rewrite would show. Having
// nothing to write counts as success.
TEST(OptionsFile, WritesNothingWhenNoOptionChanged) {
  TempRoot root;
  const std::string original = "fullscreen:FALSE\rpower0:4\r  odd spacing kept\r";
  root.write("data\\options.txt", original);
  AppController app;
  EXPECT_TRUE(app.SaveOptions());
  EXPECT_EQ(root.read("data\\options.txt"), original);
}

TEST(OptionsFile, TheShippedDefaultsRoundTripByteForByte) {
  const char* data = std::getenv("KELVARN_TEST_DATA");
  // Stops here when the variable is unset, since building a std::string from a null pointer is
  // undefined.
  ASSERT_NE(data, nullptr);
  const std::string shipped = readFile(std::string(data) + "/options.txt");
  ASSERT_FALSE(shipped.empty());

  TempRoot root;
  root.write("data\\options.txt", shipped);
  AppController app;
  // Forces the write. Without it the file would stay untouched and the comparison would pass
  // without testing anything.
  app.optionsChanged = 1;
  ASSERT_TRUE(app.SaveOptions());
  EXPECT_EQ(root.read("data\\options.txt"), shipped);
}

// Four keys go in and thirteen come out, the others filled from the defaults. The order is fixed
// and does not follow the input: timeover stands first in the file read and tenth in the one
// written. The delay, held as 2500 ms, returns to seconds with six decimals.
TEST(OptionsFile, WritesChangedValuesInTheirForms) {
  TempRoot root;
  root.write("data\\options.txt", "timeover:120000\rsplash_delay:2.5\rrenderer:DIRECTX\rmultistatusbar:TRUE\r");
  AppController app;
  app.fullscreen = 1;
  app.optionsChanged = 1;
  ASSERT_TRUE(app.SaveOptions());
  EXPECT_EQ(root.read("data\\options.txt"),
            "fullscreen:TRUE\rpower0:4\rpower1:4\rwidth:1024\rheight:768\rsplash_delay:2.500000\r"
            "renderer:DIRECTX\rmsgbox:TRUE\rmultistatusbar:TRUE\rtimeover:120000\rteams:FALSE\r"
            "msgbox_enough_unit:TRUE\rsound_on:TRUE\r");
}

TEST(OptionsFile, AFailedWriteIsReportedAndKeepsTheOldFile) {
  TempRoot root;
  // Constructed before any options file exists, so it holds power0 4 while the file written later
  // says 2. A save that got through would therefore be visible.
  AppController app;
  app.optionsChanged = 1;
  EXPECT_FALSE(app.SaveOptionsTo(root.full("missing\\folder\\options.txt").c_str()));
  // The new file cannot be made beside the old one: the old one stays as it was.
  root.write("data\\options.txt", "power0:2\r");
  // A folder that already has this name keeps a file of the same name from being created.
  root.makeFolder("data\\options.txt.new");
  // An unchanged set of options would return true, so this also needs the failed attempt above to
  // have left optionsChanged set.
  EXPECT_FALSE(app.SaveOptions());
  EXPECT_EQ(root.read("data\\options.txt"), "power0:2\r");
}

TEST(OptionsFile, SavingNeverLeavesNoOptionsFile) {
  // A reader that looks all the while the options are saved again and again must find the file
  // every time: the old one is replaced, never removed first.
  TempRoot root;
  root.write("data\\options.txt", "power0:4\r");
  const std::filesystem::path path(root.full("data\\options.txt"));
  std::atomic<bool> saving{true};
  std::atomic<int> looks{0}, missing{0};
  // Looks without pausing, to have the best chance of hitting a short gap between two steps of a
  // save.
  std::thread reader([&] {
    while (saving) {
      if (!std::filesystem::exists(path)) ++missing;
      ++looks;
    }
  });
  AppController app;
  app.optionsChanged = 1;
  // Ends at the first miss, as one is enough to fail. The remainder runs power0 through 0 to 8, so
  // successive saves differ in content.
  for (int i = 0; i < 2000 && missing == 0; ++i) {
    app.power0 = i % 9;
    app.SaveOptions();
  }
  saving = false;
  // The thread uses path and the counters by reference, so it must have ended before they are
  // checked or go out of scope.
  reader.join();
  // If the reader never got to run, zero misses would prove nothing.
  EXPECT_GT(looks.load(), 0);
  EXPECT_EQ(missing.load(), 0) << "a reader found no options file while it was saved";
  EXPECT_NE(root.read("data\\options.txt").find("power0:"), std::string::npos);
  EXPECT_FALSE(root.exists("data\\options.txt.new"));
}

// The first argument is the source and the second the target. Success consumes the source, as a
// move does, and failure leaves the target's content alone.
TEST(ReplaceFile, MovesOverTheOldFileOrLeavesBoth) {
  TempRoot root;
  root.write("old.txt", "old");
  root.write("new.txt", "new");
  EXPECT_TRUE(kplatform::replaceFile(root.full("new.txt").c_str(), root.full("old.txt").c_str()));
  EXPECT_EQ(root.read("old.txt"), "new");
  EXPECT_FALSE(root.exists("new.txt"));
  // Nothing to move: the target stays as it was.
  EXPECT_FALSE(kplatform::replaceFile(root.full("gone.txt").c_str(), root.full("old.txt").c_str()));
  EXPECT_EQ(root.read("old.txt"), "new");
  // A target that does not exist yet is made.
  root.write("first.txt", "first");
  EXPECT_TRUE(kplatform::replaceFile(root.full("first.txt").c_str(), root.full("made.txt").c_str()));
  EXPECT_EQ(root.read("made.txt"), "first");
}

}  // namespace
