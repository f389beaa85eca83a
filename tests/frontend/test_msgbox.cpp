/*
 * Checks the message table and the box it draws. Text lines of the form KEY:text are parsed into
 * numbered slots, which are read back by key or by number, from single lines, small files or the
 * default data. The box is tested first as plain layout arithmetic, then by running frames in a
 * ScreenWorld and reading the draw log, the returned press and the click latch. The latch is
 * shared with the other screens, so a press that the box uses is marked there and one already
 * marked is ignored.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "GamePaths.h"
#include "KFont.h"
#include "MessageTable.h"
#include "ProgramObjects.h"
#include "ScreenTestSupport.h"

namespace {

using screentest::ScreenWorld;
using testsupport::DrawCall;

// Slots that no key fills.
const std::set<int> kUnkeyedSlots = {14, 15, 29, 30, 31, 32, 36, 37, 38, 39};

// A key must start the line, match in case and be followed directly by its colon. Everything after
// that first colon is the text, blanks and further colons included.
TEST(MessageFile, EachLineSetsItsKeysSlotAsItStands) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* key;
    std::string expected;
  } cases[] = {
      {"leading spaces kept", {"WINNER:  The text"}, "WINNER", "  The text"},
      {"trailing spaces kept", {"WINNER:text  "}, "WINNER", "text  "},
      {"colons after the key kept", {"WINNER:a:b"}, "WINNER", "a:b"},
      {"lower-case key ignored", {"winner:text"}, "WINNER", ""},
      {"space before the key ignored", {" WINNER:text"}, "WINNER", ""},
      {"key without colon ignored", {"WINNER"}, "WINNER", ""},
      {"key followed by a blank ignored", {"WINNER :text"}, "WINNER", ""},
      {"empty text replaces an earlier one", {"WINNER:first", "WINNER:"}, "WINNER", ""},
      {"the later line wins", {"LOSER:first", "LOSER:second"}, "LOSER", "second"},
      {"a key is not a prefix of a longer key", {"TEAM_WIN_0X:text"}, "TEAM_WIN_0", ""},
      {"unknown key ignored", {"NOT_A_KEY:text"}, "WINNER", ""},
      {"comment ignored", {"# WINNER:text"}, "WINNER", ""},
  };
  for (const Case& c : cases) {
    MessageTable table;
    for (const std::string& line : c.lines) table.ParseTextLine(line.c_str());
    EXPECT_EQ(table.TextOf(c.key), c.expected) << c.name;
    // Nothing else was touched.
    for (int slot = 0; slot < MessageTable::kSlotCount; ++slot) {
      // All other slots must stay empty, which catches a line stored under a wrong number as well
      // as one that should have been ignored.
      if (slot != MessageTable::SlotOf(c.key)) {
        EXPECT_STREQ(table.Text(slot), "") << c.name << " slot " << slot;
      }
    }
  }
}

TEST(MessageFile, LineLongerThanItsSlotIsCutAndLeavesTheNextSlotAlone) {
  MessageTable table;
  // The neighbour is filled first, so that a long text running over into it would destroy "next".
  table.ParseTextLine("CONNEXION_1:next");
  const std::string longText(400, 'x');
  table.ParseTextLine(("CONNEXION_0:" + longText).c_str());
  // One character less than the slot's size fits, as the last place is needed for the terminating
  // zero.
  EXPECT_EQ(std::string(table.TextOf("CONNEXION_0")), std::string(MessageTable::kSlotSize - 1, 'x'));
  EXPECT_STREQ(table.TextOf("CONNEXION_1"), "next");
}

// Every failed lookup gives an empty string and not null. A null line is ignored and leaves the
// texts already stored untouched.
TEST(MessageFile, KeysAndSlotsOutOfRangeGiveEmptyTexts) {
  MessageTable table;
  table.ParseTextLine("WINNER:won");
  EXPECT_STREQ(table.Text(-1), "");
  EXPECT_STREQ(table.Text(MessageTable::kSlotCount), "");
  EXPECT_STREQ(table.TextOf("UNKNOWN"), "");
  EXPECT_STREQ(table.TextOf(nullptr), "");
  EXPECT_STREQ(table.TextOf("WINNER:"), "");  // keys are named without their colon
  EXPECT_STREQ(table.TextOf("WINNE"), "");
  table.ParseTextLine(nullptr);
  EXPECT_STREQ(table.TextOf("WINNER"), "won");
}

TEST(MessageFile, ReadsEveryLineEndAndTheLastLineWithoutOne) {
  gametest::TempRoot root;
  // One file mixes a lone CR, a lone LF, CR LF and an empty line, and ends without a line end. CR
  // LF must not leave a stray character in the next key.
  root.write("data\\msgbox.txt", "WINNER:a\rLOSER:b\nFULLSCREEN:c\r\nWINDOWED:d\n\nEFFECTIVE:e");
  MessageTable table;
  table.ReadTexts();
  EXPECT_STREQ(table.TextOf("WINNER"), "a");
  EXPECT_STREQ(table.TextOf("LOSER"), "b");
  EXPECT_STREQ(table.TextOf("FULLSCREEN"), "c");
  EXPECT_STREQ(table.TextOf("WINDOWED"), "d");
  EXPECT_STREQ(table.TextOf("EFFECTIVE"), "e");
}

TEST(MessageFile, MissingFileLeavesEverySlotEmpty) {
  ScreenWorld world(ScreenWorld::DefaultSizes(), "");  // no data\msgbox.txt
  MessageTable& table = *world.table;
  // Puts a text in place first, so the empty slots below show that loading clears old texts even
  // if there is no file to replace them.
  table.ParseTextLine("WINNER:from before");
  table.LoadImages();  // empties the slots, then finds no file
  for (int slot = 0; slot < MessageTable::kSlotCount; ++slot) EXPECT_STREQ(table.Text(slot), "") << slot;
  EXPECT_FALSE(table.ReadTextsFrom(GameFilePath("data\\msgbox.txt")));
}

// Needs the data folder of the test setup and is skipped without it. The file is read twice, once
// by the table and once by hand, and the two results are compared.
TEST(MessageFile, DefaultDataGivesEveryKeyItsText) {
  const std::string data = gametest::testDataFolder();
  if (data.empty()) GTEST_SKIP() << "KELVARN_TEST_DATA not set";
  const std::string path = data + "/msgbox.txt";
  MessageTable table;
  ASSERT_TRUE(table.ReadTextsFrom(path.c_str()));
  for (int slot = 0; slot < MessageTable::kSlotCount; ++slot) {
    // Slots without a key cannot be filled from the file, so a text in one of them would mean that
    // a key was mapped to the wrong number.
    if (slot >= MessageTable::kKeyedSlots || kUnkeyedSlots.count(slot)) {
      EXPECT_STREQ(table.Text(slot), "") << "slot " << slot;
    }
  }
  // Every line of the file is one of the keys (none is lost to a misspelt key), every key is
  // there, and each slot holds its line's text.
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  std::set<std::string> keys;
  std::string line;
  std::istringstream lines(content.str());
  // Splits at CR and drops the LF that then leads the next piece. A line ended by LF alone would
  // stay joined to the one after it and fail the text comparison.
  while (std::getline(lines, line, '\r')) {
    if (!line.empty() && line[0] == '\n') line.erase(0, 1);
    if (line.empty()) continue;
    const size_t colon = line.find(':');
    ASSERT_NE(colon, std::string::npos) << line;
    const std::string key = line.substr(0, colon);
    EXPECT_GE(MessageTable::SlotOf(key.c_str()), 0) << line;
    EXPECT_EQ(table.TextOf(key.c_str()), line.substr(colon + 1)) << line;
    keys.insert(key);
  }
  // The set drops repeated keys, so this counts different ones. With the ten slots of
  // kUnkeyedSlots they make 84, the number of slots from 0 to 83.
  EXPECT_EQ(keys.size(), 74u);
  EXPECT_EQ(MessageTable::SlotOf("SAVE_NO_ROOM_0"), 72);
  EXPECT_EQ(MessageTable::SlotOf("SAVE_REFUSED_2"), 83);
  // Spot checks across the table.
  EXPECT_EQ(MessageTable::SlotOf("THERE_IS_A_GAME_STARTED"), 0);
  EXPECT_EQ(MessageTable::SlotOf("TEAM_LOSE_0"), 16);
  EXPECT_EQ(MessageTable::SlotOf("WINNER"), 18);
  EXPECT_EQ(MessageTable::SlotOf("DO_YOU_REALLY_WANT_TO_QUIT_1"), 25);
  EXPECT_EQ(MessageTable::SlotOf("DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_2"), 28);
  EXPECT_EQ(MessageTable::SlotOf("DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_0"), 33);
  EXPECT_EQ(MessageTable::SlotOf("DO_YOU_REALLY_WANT_TO_LOAD_GAME_0"), 40);
  EXPECT_EQ(MessageTable::SlotOf("NEVER_SHOW_AGAIN_1"), 56);
  EXPECT_EQ(MessageTable::SlotOf("DONT_BELONG_2"), 71);
}

// The expected values fit these rules: the box is centred across, its top is H / 2 - bh + shift,
// the text starts at H / 4 + shift, and OK sits 30 right of and 200 below the box's corner. For
// 800 x 600 with shift 75 that gives 300 - 250 + 75 = 125, then 150 + 75 = 225 and 125 + 200 =
// 325.
TEST(MessageBoxLayoutTest, PlacesBoxTextAndButtons) {
  struct Case {
    int W, H, bw, bh, ow, oh, shift;
    int boxX, boxY, textY, okX, okY;
  } cases[] = {
      {1024, 768, 400, 250, 80, 32, 0, 312, 134, 192, 342, 334},   // a game box
      {1024, 768, 400, 250, 80, 32, 75, 312, 209, 267, 342, 409},  // a menu box
      {1024, 768, 280, 250, 80, 32, 75, 372, 209, 267, 402, 409},  // the default data's box
      {800, 600, 280, 250, 80, 32, 75, 260, 125, 225, 290, 325},
      {1023, 767, 281, 251, 80, 32, 0, 371, 132, 191, 401, 332},   // odd sizes truncate
      {640, 480, 700, 300, 80, 32, 0, -30, -60, 120, 0, 140},      // box larger than the screen
  };
  for (const Case& c : cases) {
    const MessageBoxLayout l = ComputeMessageBoxLayout(c.W, c.H, c.bw, c.bh, c.ow, c.oh, c.shift);
    SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " box " << c.bw << "x" << c.bh << " shift " << c.shift);
    EXPECT_EQ(l.boxX, c.boxX);
    EXPECT_EQ(l.boxY, c.boxY);
    EXPECT_EQ(l.textY, c.textY);
    EXPECT_EQ(l.ok.x1, c.okX);
    EXPECT_EQ(l.ok.y1, c.okY);
    EXPECT_EQ(l.ok.x2, c.okX + c.ow);
    EXPECT_EQ(l.ok.y2, c.okY + c.oh);
    // The cross has a fixed place and size relative to the box's corner, whatever the size of the
    // box picture.
    EXPECT_EQ(l.closeArea.x1, c.boxX + 233);
    EXPECT_EQ(l.closeArea.y1, c.boxY + 21);
    EXPECT_EQ(l.closeArea.x2, c.boxX + 252);
    EXPECT_EQ(l.closeArea.y2, c.boxY + 40);
  }
}

class MessageBoxTest : public testing::Test {
 protected:
  // A box with two visible lines, an empty one between them and no corner cross. Tests that need a
  // cross or a fade change a copy.
  MessageBoxView view() const {
    MessageBoxView v;
    v.lines[0] = "first";
    v.lines[1] = "";  // an empty line draws nothing
    v.lines[2] = "third";
    v.textColour = Vec3(1, 0, 0);
    return v;
  }
  ScreenWorld world;
  // Default pictures at 1024 x 768: box at (372, 134), OK (402, 334)-(482, 366), cross (605, 155)-(624, 174).
};

TEST_F(MessageBoxTest, DrawsBoxLinesAndButtonInTheCommonLayout) {
  world.mouse(0, 0, false);
  EXPECT_EQ(world.table->RunBox(*world.app, view()), MessageBoxPress::None);

  const auto box = world.log.draws("data\\msgbox.png");
  ASSERT_EQ(box.size(), 1u);
  EXPECT_EQ(box[0].dx, 372);
  EXPECT_EQ(box[0].dy, 134);
  EXPECT_EQ(box[0].sx2, 280);
  EXPECT_EQ(box[0].sy2, 250);
  EXPECT_TRUE(box[0].white());

  const auto lines = world.text();
  // The empty line is not drawn but keeps its place: with 30 pixels a line, "third" stands at 192
  // + 2 * 30 = 252.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "first");
  EXPECT_EQ(lines[0].y, 192);
  EXPECT_EQ(lines[1].text, "third");
  EXPECT_EQ(lines[1].y, 252);
  EXPECT_TRUE(lines[0].r == 1 && lines[0].g == 0 && lines[0].b == 0);
  // Centred across the whole screen.
  const float width = GetGameFont()->textWidth("first", 0);
  // Centred on the screen and not on the box, and cut to a whole pixel.
  EXPECT_EQ(lines[0].x, static_cast<int>((1024 - width) * 0.5f));

  const auto ok = world.log.draws("data\\buttonOK.png");
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_EQ(ok[0].dx, 402);
  EXPECT_EQ(ok[0].dy, 334);
  EXPECT_TRUE(ok[0].white());
}

// The picture object keeps its last colour, so RunBox has to set it on each call. A fade is asked
// for through boxAlpha in the view, not by tinting the picture beforehand.
TEST_F(MessageBoxTest, BoxIsDrawnFromWhiteWhateverTintItWasLeftIn) {
  world.table->boxPicture->setColor(1, 1, 1, 0.5f);  // as the fight box leaves it while fading
  world.mouse(0, 0, false);
  world.table->RunBox(*world.app, view());
  ASSERT_EQ(world.log.draws("data\\msgbox.png").size(), 1u);
  EXPECT_TRUE(world.log.draws("data\\msgbox.png")[0].white());

  world.log.clear();
  MessageBoxView faded = view();
  faded.boxAlpha = 0.5f;
  world.table->RunBox(*world.app, faded);
  EXPECT_TRUE(world.log.draws("data\\msgbox.png")[0].tinted(1, 1, 1, 0.5f));
}

// The border belongs to the outside: OK spans x 402 to 482 and y 334 to 366, so 403 and 481 count
// while 402 and 482 do not.
TEST_F(MessageBoxTest, OkHighlightsStrictlyInsideAndLatchesItsPress) {
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{440, 350, true}, {403, 335, true}, {481, 365, true}, {402, 350, false},
               {482, 350, false}, {440, 334, false}, {440, 366, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mouse " << c.x << "," << c.y);
    world.log.clear();
    // A press taken in the case before would still be latched and hide the next one.
    world.app->leftClickLatch = 0;
    world.mouse(c.x, c.y, false);
    EXPECT_EQ(world.table->RunBox(*world.app, view()), MessageBoxPress::None);
    const auto ok = world.log.draws("data\\buttonOK.png");
    // Hovering draws the picture a second time in yellow over the white one, so two draws mean
    // highlighted.
    ASSERT_EQ(ok.size(), c.inside ? 2u : 1u);
    if (c.inside) {
      EXPECT_TRUE(ok[1].tinted(1, 1, 0));
    }

    world.mouse(c.x, c.y, true);
    EXPECT_EQ(world.table->RunBox(*world.app, view()), c.inside ? MessageBoxPress::Ok : MessageBoxPress::None);
    EXPECT_EQ(world.app->leftClickLatch, c.inside ? 1 : 0);
  }
  // A press already used elsewhere does not reach the box.
  world.app->leftClickLatch = 1;
  world.mouse(440, 350, true);
  EXPECT_EQ(world.table->RunBox(*world.app, view()), MessageBoxPress::None);
}

TEST_F(MessageBoxTest, CornerCrossClosesOnlyBoxesThatHaveIt) {
  // The point is inside the cross's area, but this view has no cross, so the press is neither
  // answered nor marked as used.
  world.mouse(614, 165, true);
  EXPECT_EQ(world.table->RunBox(*world.app, view()), MessageBoxPress::None);
  EXPECT_EQ(world.app->leftClickLatch, 0);

  MessageBoxView closable = view();
  closable.hasCloseArea = true;
  // The same press is still down and unlatched, so the box that has a cross takes it.
  EXPECT_EQ(world.table->RunBox(*world.app, closable), MessageBoxPress::Close);
  EXPECT_EQ(world.app->leftClickLatch, 1);

  world.app->leftClickLatch = 0;
  world.mouse(605, 165, true);  // on the cross's border
  EXPECT_EQ(world.table->RunBox(*world.app, closable), MessageBoxPress::None);
}

TEST_F(MessageBoxTest, WithoutPicturesOrFontNothingIsDrawnAndNothingCrashes) {
  delete world.table->boxPicture;
  delete world.table->okPicture;
  // The pointers must be cleared after the delete, because RunBox tests them before it draws.
  world.table->boxPicture = nullptr;
  world.table->okPicture = nullptr;
  KFont* font = GetGameFont();
  SetGameFont(nullptr);
  // This is the corner where OK would start. Without a picture its rectangle has no width or
  // height, and a strict inside test can then hold for no point.
  world.mouse(402, 334, true);
  EXPECT_EQ(world.table->RunBox(*world.app, view()), MessageBoxPress::None);  // an empty OK takes no press
  EXPECT_TRUE(world.log.calls.empty());
  // The font is global, so it is put back for whatever runs afterwards.
  SetGameFont(font);
}

// Building the world already loads the table, so the pictures and texts can be checked without any
// further call.
TEST(MessageTableLoading, LoadsTheThreeBoxPicturesAndTheTexts) {
  ScreenWorld world;
  EXPECT_NE(world.picture("data\\msgbox.png"), nullptr);
  EXPECT_NE(world.picture("data\\slot.png"), nullptr);
  EXPECT_NE(world.picture("data\\buttonOK.png"), nullptr);
  EXPECT_EQ(world.table->boxPicture, world.picture("data\\msgbox.png"));
  EXPECT_EQ(world.table->checkBoxPicture, world.picture("data\\slot.png"));
  EXPECT_EQ(world.table->okPicture, world.picture("data\\buttonOK.png"));
  EXPECT_STREQ(world.table->TextOf("EFFECTIVE"), "effective");
}

}  // namespace
