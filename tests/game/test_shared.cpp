// The shared records and helpers: vector, random generator, number fields, folders, reader.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "GameFiles.h"
#include "GamePaths.h"
#include "GameRandom.h"
#include "GameTestSupport.h"
#include "GameTypes.h"
#include "KeyValueReader.h"
#include "TextFields.h"
#include "Vec3.h"

namespace {

using gametest::SelectionGuard;
using gametest::TempRoot;

// Sets the five globals the folder functions read in one go, so a table row depends on nothing
// left over from the row before. The tests that call it hold a SelectionGuard first, because these
// values outlive the test.
void select(int mode, int number, int choice, int campaignMap, int saveSlot) {
  GameMode = mode;
  MapNumber = number;
  CampaignMapChoice = choice;
  CampaignMap = campaignMap;
  ChosenSaveSlot = saveSlot;
}

// Normalize returns the length measured before scaling, which lets a caller tell a usable
// direction from a vector that was left alone.
TEST(Vec3, NormalizeKeepsTinyVectorsAndScalesOthers) {
  Vec3 zero(0, 0, 0);
  EXPECT_EQ(zero.Normalize(), 0.0f);
  EXPECT_EQ(zero.x, 0.0f);
  // A length of 1e-9 is still reported, but the components stay as they were. Scaling by the
  // reciprocal of so small a number would blow rounding noise up into a direction.
  Vec3 tiny(1e-9f, 0, 0);
  EXPECT_FLOAT_EQ(tiny.Normalize(), 1e-9f);
  EXPECT_EQ(tiny.x, 1e-9f);
  // The length is sqrt(9 + 0 + 16) = 5, so the components become 3/5 = 0.6 and 4/5 = 0.8.
  Vec3 v(3, 0, 4);
  EXPECT_FLOAT_EQ(v.Normalize(), 5.0f);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.0f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(Vec3, ArithmeticIndexAndConstants) {
  // Small whole numbers and their halves are exact in float, so the results can be compared with
  // EXPECT_EQ instead of a tolerance.
  const Vec3 a(1, 2, 3), b(4, 6, 8);
  const Vec3 sum = a + b, diff = b - a, scaled = a * 2.0f, divided = b / 2.0f;
  EXPECT_EQ(sum.x, 5.0f);
  EXPECT_EQ(sum.z, 11.0f);
  EXPECT_EQ(diff.y, 4.0f);
  EXPECT_EQ(scaled.z, 6.0f);
  EXPECT_EQ(divided.y, 3.0f);
  // Division multiplies by the float reciprocal: 1/3 rounded to float, then the product.
  EXPECT_EQ((Vec3(1, 1, 1) / 3.0f).x, 1.0f * static_cast<float>(1.0 / 3.0f));
  Vec3 c(7, 8, 9);
  // The index operator must give a reference into the vector: writing c[0] has to show up in c.x,
  // and the increment of c[2] turns 9 into 10 in c.z.
  c[0] = 1;
  c[2] += 1;
  EXPECT_EQ(c.x, 1.0f);
  EXPECT_EQ(c[1], 8.0f);
  EXPECT_EQ(c.z, 10.0f);
  // 4 + 9 + 36 = 49, whose root is exactly 7.
  EXPECT_EQ(Vec3(2, 3, 6).Length(), 7.0f);
  EXPECT_EQ(Vec3::NegUnitY.y, -1.0f);
  EXPECT_EQ(Vec3::One.x + Vec3::One.y + Vec3::One.z, 3.0f);
  EXPECT_EQ(Vec3::UnitZ.z, 1.0f);
  EXPECT_EQ(Vec3::Zero.Length(), 0.0f);
}

TEST(GameSettings, DefaultsAndPreviewSettings) {
  const GameSettings s;
  EXPECT_EQ(s.InitRes, 1);
  EXPECT_EQ(s.UnitStrength, 2);
  EXPECT_EQ(s.RegRes, 2);
  // Empty braces must not zero the nested settings: their own defaults still apply inside the
  // preview, so RegRes is 2 here as well.
  const MapPreview p{};
  EXPECT_EQ(p.settings.RegRes, 2);
}

TEST(GameRandom, FollowsTheRuntimeFormulaFromItsSeed) {
  // The first draws of the C runtime generator seeded with 1.
  SeedGameRandom(1);
  // The state is multiplied by 214013 and 2531011 is added. Seed 1 gives 2745024, and dropping the
  // low 16 bits leaves 41, the first value. Changing a constant or the shift changes this whole
  // list.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(GameRandom(), value);

  // The state wraps modulo 2^32: from the largest seed the first state is 2316998, its bits
  // 16 to 30 give 35. Seeding again repeats the sequence.
  SeedGameRandom(0xFFFFFFFFu);
  // The thousand draws are stored before seeding again, since the generator has a single state and
  // two sequences cannot run side by side.
  std::vector<int> first;
  for (int i = 0; i < 1000; ++i) first.push_back(GameRandom());
  EXPECT_EQ(first[0], 35);
  SeedGameRandom(0xFFFFFFFFu);
  for (int value : first) EXPECT_EQ(GameRandom(), value);
}

TEST(GameRandom, EmptyRangeGivesZeroWithoutADraw) {
  SeedGameRandom(1);
  EXPECT_EQ(GameRandomBelow(0), 0);
  EXPECT_EQ(GameRandomBelow(-5), 0);
  // 41 % 100 is 41, the first value after seed 1, which shows that the two calls with an empty
  // range left the state alone.
  EXPECT_EQ(GameRandomBelow(100), 41);  // still the first draw
  EXPECT_EQ(GameRandomBelow(1), 0);     // takes the second draw
  // 6334 is the third value of the sequence. A range of 1 can only give 0, yet it used up 18467,
  // the second one.
  EXPECT_EQ(GameRandom(), 6334);
}

// A field is either "random" followed by a positive bound, which takes one draw modulo that bound,
// or a decimal with an optional star before it. Text that fits neither gives 0, and numbers too
// large for an int stop at its limits.
TEST(ParseValue, RandomStarAndDecimalFields) {
  struct Case {
    const char* text;
    int expected;
    bool draws;
  };
  // With seed 1 the first draw is 41.
  const Case cases[] = {
      {"random5", 41 % 5, true},   {"random 3", 41 % 3, true}, {"random100", 41, true},
      {"*12", 12, false},          {"7", 7, false},           {"abc", 0, false},
      {"  -8x", -8, false},        {"+15", 15, false},         {"", 0, false},
      {"99999999999", INT_MAX, false}, {"-99999999999", INT_MIN, false},
      {"random0", 0, false},       {"random-4", 0, false},     {"random", 0, false},
      {"randomx", 0, false},       {"*", 0, false},            {"Random5", 0, false},
  };
  // Seeding inside the loop makes each row start at draw 41, so "random5" gives 41 % 5 = 1
  // whatever came before it.
  for (const Case& c : cases) {
    SeedGameRandom(1);
    // The odd starting value shows that the result is written even for empty or unreadable text,
    // where 0 is expected rather than an untouched variable.
    int value = 12345;
    ParseValue(c.text, &value);
    EXPECT_EQ(value, c.expected) << c.text;
    // A field that draws moves the sequence on by one draw, any other leaves it.
    EXPECT_EQ(GameRandom(), c.draws ? 18467 : 41) << c.text;
  }
}

// Reading stops at the first character that cannot continue the number: "1.2.3" ends at the second
// point, and "7e3" is 7 because exponents are not understood.
TEST(ParseDecimalValue, LeadingValidPart) {
  struct Case {
    const char* text;
    double expected;
  };
  // The 21-digit row does not fit a 64-bit integer, so the digits cannot be gathered in one. The
  // row with a long fraction checks that many trailing decimals do not disturb the whole part.
  const Case cases[] = {{"12.7", 12.7},   {"-30.2", -30.2}, {"1.2.3", 1.2},   {".5", 0.5},
                        {"-", 0.0},       {"", 0.0},        {"7e3", 7.0},     {"0.05", 0.05},
                        {"123456789012345678901", 123456789012345678901.0},
                        {"1024.000000000000000000001", 1024.0}, {"-0.1x", -0.1}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseDecimalValue(c.text), c.expected) << c.text;
  }
  // Short decimals come out as the nearest double, exactly.
  EXPECT_EQ(ParseDecimalValue("12.7"), 12.7);
  // 30.25 is a sum of powers of two and has an exact double, so no rounding is involved here,
  // unlike 12.7.
  EXPECT_EQ(ParseDecimalValue("-30.25"), -30.25);
}

TEST(MapDataFolder, EveryCombinationOfTheSelection) {
  SelectionGuard guard;
  struct Case {
    int mode, choice, campaignMap;
    const char* expected;
  };
  // Campaign map first, then map choice, then the bare map number. With a campaign map set, choice
  // 3 is ignored and the mode picks the first folder. With only a choice, the folder is under
  // Campaign in whatever mode. A mode other than 1 counts as a quick battle.
  const Case cases[] = {
      {0, -1, -1, "data\\QuickBattle\\map2\\"},
      {1, -1, -1, "data\\Campaign\\menu2\\"},
      {-1, -1, -1, "data\\QuickBattle\\map2\\"},  // no mode yet: no index outside the words
      {0, 3, -1, "data\\Campaign\\menu2_map3\\"},
      {1, 3, -1, "data\\Campaign\\menu2_map3\\"},
      {-1, 3, -1, "data\\Campaign\\menu2_map3\\"},
      {0, -1, 1, "data\\QuickBattle\\menu2_map1\\"},
      {1, -1, 1, "data\\Campaign\\menu2_map1\\"},
      {-1, -1, 1, "data\\QuickBattle\\menu2_map1\\"},
      {0, 3, 1, "data\\QuickBattle\\menu2_map1\\"},
      {1, 3, 1, "data\\Campaign\\menu2_map1\\"},
      {-1, 3, 1, "data\\QuickBattle\\menu2_map1\\"},
      {7, -1, -1, "data\\QuickBattle\\map2\\"},
  };
  for (const Case& c : cases) {
    // The map number stays 2, and the save slot 6 must not turn up in any of these paths.
    select(c.mode, 2, c.choice, c.campaignMap, 6);
    char out[kFolderTextSize];
    EXPECT_TRUE(MapDataFolder(out));
    EXPECT_STREQ(out, c.expected) << c.mode << " " << c.choice << " " << c.campaignMap;
  }
  // Eight bytes cannot hold the path. The function must then return false and leave an empty
  // string, because a path cut short could name some other folder.
  char tiny[8];
  select(0, 2, -1, -1, -1);
  EXPECT_FALSE(MapDataFolder(tiny));
  EXPECT_STREQ(tiny, "");
}

TEST(GetSaveFolder, EveryCombinationOfTheSelection) {
  SelectionGuard guard;
  struct Case {
    int mode, choice, campaignMap, number;
    const char* expected;
  };
  // A campaign map decides the folder before the number is looked at. Otherwise a number other
  // than -1 names the save, and -1 falls back to the chosen slot 6. The map choice has no
  // influence: the rows with 3 match those without it.
  const Case cases[] = {
      {0, -1, -1, -1, "save\\QuickBattle\\save6\\"},
      {0, -1, -1, 4, "save\\QuickBattle\\save4\\"},
      {-1, -1, -1, -1, "save\\QuickBattle\\save6\\"},
      {-1, -1, -1, 4, "save\\QuickBattle\\save4\\"},
      {1, -1, -1, -1, "save\\Campaign\\save6\\"},
      {1, -1, -1, 4, "save\\Campaign\\save4\\"},
      {1, 3, -1, -1, "save\\Campaign\\save6\\"},
      {0, 3, -1, 4, "save\\QuickBattle\\save4\\"},
      {1, -1, 1, -1, "save\\Campaign\\menu2_map1\\"},
      {1, 3, 1, 4, "save\\Campaign\\menu2_map1\\"},
      {0, -1, 1, 4, "save\\QuickBattle\\menu2_map1\\"},
      {-1, -1, 1, -1, "save\\QuickBattle\\menu2_map1\\"},
  };
  for (const Case& c : cases) {
    select(c.mode, 2, c.choice, c.campaignMap, 6);
    char out[kFolderTextSize];
    EXPECT_TRUE(GetSaveFolder(out, c.number));
    EXPECT_STREQ(out, c.expected) << c.mode << " " << c.choice << " " << c.campaignMap << " " << c.number;
  }
  // No save chosen: a folder that does not exist.
  select(0, 2, -1, -1, -1);
  char out[kFolderTextSize];
  GetSaveFolder(out, -1);
  EXPECT_STREQ(out, "save\\QuickBattle\\save-1\\");
}

TEST(MakeSaveFolder, SettingsFolderIsCreatedLevelByLevel) {
  SelectionGuard guard;
  TempRoot root;
  select(0, 0, -1, -1, -1);
  char out[kFolderTextSize];
  // With the number 4 the folder is map4, while GetSaveFolder makes save4 from the same number.
  // The two functions are not interchangeable for settings.
  EXPECT_TRUE(MakeSaveFolder(out, 4));
  EXPECT_STREQ(out, "save\\QuickBattle\\map4\\");
  EXPECT_TRUE(root.exists("save\\QuickBattle\\map4"));
  // Again, with the folders there: same text, nothing fails.
  EXPECT_TRUE(MakeSaveFolder(out, 4));
  EXPECT_STREQ(out, "save\\QuickBattle\\map4\\");
}

TEST(MakeSaveFolder, GameSaveTakesTheFirstFolderWithoutPreview) {
  SelectionGuard guard;
  for (int mode : {0, -1}) {
    // A new root for each mode, so the second pass starts again without any saves and save0 is
    // free.
    TempRoot root;
    select(mode, 1, -1, -1, -1);
    char out[kFolderTextSize];
    EXPECT_TRUE(MakeSaveFolder(out, -1));
    EXPECT_STREQ(out, "save\\QuickBattle\\save0\\");
    EXPECT_TRUE(root.exists("save\\QuickBattle\\save0"));
    // Saves 0, 1 and 3 present (a folder counts once its preview exists): the next is 2.
    root.write("save\\QuickBattle\\save0\\preview.txt", "Name:a\r");
    root.write("save\\QuickBattle\\save1\\preview.txt", "Name:b\r");
    root.write("save\\QuickBattle\\save3\\preview.txt", "Name:c\r");
    root.makeFolder("save\\QuickBattle\\save2");  // a save begun but without its preview
    // Folder 2 exists but has no preview, so it is still the first free one. Folder 3 is not
    // reached.
    EXPECT_TRUE(MakeSaveFolder(out, -1));
    EXPECT_STREQ(out, "save\\QuickBattle\\save2\\");
    // Each file of one save asks again and gets the same folder until the preview is written.
    EXPECT_TRUE(MakeSaveFolder(out, -1));
    EXPECT_STREQ(out, "save\\QuickBattle\\save2\\");
    root.write("save\\QuickBattle\\save2\\preview.txt", "Name:d\r");
    // The preview just written closes save 2. Save 3 is taken as well, so the search goes on to 4.
    EXPECT_TRUE(MakeSaveFolder(out, -1));
    EXPECT_STREQ(out, "save\\QuickBattle\\save4\\");
  }
}

TEST(MakeSaveFolder, CampaignWritesToItsProgressFolder) {
  SelectionGuard guard;
  TempRoot root;
  char out[kFolderTextSize];
  select(1, 2, 1, -1, -1);
  EXPECT_TRUE(MakeSaveFolder(out, -1));
  EXPECT_STREQ(out, "save\\Campaign\\menu2\\");
  // Setting the campaign map changes nothing here: writing goes to menu2, whereas GetSaveFolder
  // reads from menu2_map1 for the same selection.
  select(1, 2, 1, 1, -1);
  EXPECT_TRUE(MakeSaveFolder(out, -1));
  EXPECT_STREQ(out, "save\\Campaign\\menu2\\");
  EXPECT_TRUE(root.exists("save\\Campaign\\menu2"));
}

TEST(SaveFileWriter, FinishTellsAWrittenFileFromOneNeverCreated) {
  SelectionGuard guard;
  TempRoot root;
  select(0, 1, -1, -1, -1);
  // A folder in the file's place: the file written beside it can never take that place.
  root.makeFolder("save\\QuickBattle\\save0\\units.txt");
  const struct {
    const char* name;
    bool written;
  } cases[] = {{"cards.txt", true}, {"units.txt", false}};
  // finish is asked twice because its answer has to stay the same once the file is closed, and the
  // ".new" file must be gone after success and failure alike.
  for (const auto& c : cases) {
    SaveFileWriter out(c.name);
    out.line("id:%d", 3);
    EXPECT_EQ(out.finish(), c.written) << c.name;
    EXPECT_EQ(out.finish(), c.written) << c.name << ", asked again";
    EXPECT_FALSE(root.exists(std::string("save\\QuickBattle\\save0\\") + c.name + ".new")) << c.name;
  }
  // The writer ends the line with a single carriage return, which it adds itself.
  EXPECT_EQ(root.read("save\\QuickBattle\\save0\\cards.txt"), "id:3\r");
}

TEST(ReplacingFile, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
  TempRoot root;
  const std::string path = root.full("settings.txt");
  const std::string old = "Name:Old\rActive:false\r---\r";
  root.write("settings.txt", old);
  {
    // The limit lives only in this block, so it is lifted before the later writes, which need more
    // than ten bytes.
    gametest::FileSizeLimit full(10);  // the disk fills after ten bytes
    if (!full.active()) GTEST_SKIP() << "no file size limit on this system";
    ReplacingFile file(path);
    ASSERT_NE(file.stream(), nullptr);
    std::fputs("Name:New and much longer than ten bytes\rActive:true\r---\r", file.stream());
    // The text may sit in the stream's buffer until it is flushed, so the failure is looked for in
    // commit and not in the result of fputs.
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(root.read("settings.txt"), old);
  EXPECT_FALSE(root.exists("settings.txt.new"));
  // Abandoned, or gone out of scope unfinished: the old file stays too.
  {
    // No commit here: leaving the block destroys the object, which must drop the half-written text
    // instead of putting it in place.
    ReplacingFile file(path);
    std::fputs("half", file.stream());
  }
  EXPECT_EQ(root.read("settings.txt"), old);
  ReplacingFile file(path);
  std::fputs("whole", file.stream());
  EXPECT_TRUE(file.commit());
  EXPECT_EQ(root.read("settings.txt"), "whole");
  EXPECT_FALSE(root.exists("settings.txt.new"));
}

TEST(SaveFileWriter, AFileThatFailsHalfWayKeepsWhatWasThere) {
  SelectionGuard guard;
  TempRoot root;
  select(0, 1, -1, -1, -1);
  const std::string name = "save\\QuickBattle\\save0\\units.txt";
  // These 23 bytes are written before the limit of 8 is set, otherwise the old file itself could
  // not be made.
  root.write(name, "nbUnitsAvailable:0\r---\r");
  gametest::FileSizeLimit full(8);
  if (!full.active()) GTEST_SKIP() << "no file size limit on this system";
  SaveFileWriter out("units.txt");
  // Forty lines come to 230 bytes, well past the limit, so the write fails whether it happens
  // early or only at the end.
  for (int k = 0; k < 40; ++k) out.line("id:%d", k);
  EXPECT_FALSE(out.finish());
  EXPECT_EQ(root.read(name), "nbUnitsAvailable:0\r---\r");
}

TEST(ParseIndexedNumbers, IndexBeforeTheColonAndNumbersEndedByCommas) {
  // Blanks and the letter x are passed over without ending a number, so "x-4" gives -4. Only a
  // comma stores what has been gathered.
  const IndexedNumbers full = ParseIndexedNumbers(" 3 : 12, x-4,7 ,9");
  EXPECT_TRUE(full.hasIndex);
  EXPECT_EQ(full.index, 3);
  EXPECT_EQ(full.numbers, (std::vector<int32_t>{12, -4, 7}));  // "9" has no comma after it

  const IndexedNumbers none = ParseIndexedNumbers("12,13,");
  EXPECT_FALSE(none.hasIndex);
  EXPECT_EQ(none.index, -1);
  EXPECT_EQ(none.numbers, (std::vector<int32_t>{12, 13}));

  // At a colon the digits gathered so far become the index instead of a list entry. That is why 2
  // replaces 1 and neither of them appears among the numbers.
  const IndexedNumbers twice = ParseIndexedNumbers("1:5,2:6,");  // the last ':' gives the index
  EXPECT_TRUE(twice.hasIndex);
  EXPECT_EQ(twice.index, 2);
  EXPECT_EQ(twice.numbers, (std::vector<int32_t>{5, 6}));

  // An index of -1 looks the same as no index at all, so hasIndex is what callers have to test.
  const IndexedNumbers minusOne = ParseIndexedNumbers("-1:");
  EXPECT_TRUE(minusOne.hasIndex);
  EXPECT_EQ(minusOne.index, -1);
  EXPECT_TRUE(minusOne.numbers.empty());
  EXPECT_FALSE(ParseIndexedNumbers("").hasIndex);
}

TEST(ParseCostLine, ResourceNamesChooseTheCostAndNegativeOnesAreZero) {
  // Without a map the resources are named res0, res1 and res2.
  int32_t costs[3] = {7, 7, 7};
  EXPECT_TRUE(ParseCostLine("res1:5", costs, "unit cost"));
  EXPECT_EQ(costs[1], 5);
  EXPECT_FALSE(ParseCostLine("res3:5", costs, "unit cost"));
  EXPECT_FALSE(ParseCostLine("recruits:5", costs, "unit cost"));
  gametest::LogCapture log;
  // The line still counts as a cost line. The negative amount is stored as 0 and logged under the
  // label passed in, here "card cost".
  EXPECT_TRUE(ParseCostLine("res2:-3", costs, "card cost"));
  EXPECT_EQ(costs[2], 0);
  EXPECT_TRUE(log.contains("card cost -3"));
  EXPECT_EQ(costs[0], 7);
}

// --- The reader ----------------------------------------------------------------------------

std::vector<std::string> readLines(const TempRoot& root, const std::string& name, bool* ok,
                                   size_t limit = KeyValueReader::kDefaultLimit) {
  // Lines are copied into strings because the callback only gets a pointer and the reader is gone
  // when this function returns.
  std::vector<std::string> lines;
  KeyValueReader reader(limit);
  *ok = reader.Read(GameFilePath(name.c_str()), [&](const char* line) { lines.emplace_back(line); });
  return lines;
}

TEST(KeyValueReader, LineEndsOfEveryKind) {
  TempRoot root;
  struct Case {
    std::string content;
    std::vector<std::string> lines;
  };
  // CR, LF and CR LF each end one line, but LF CR counts as two ends and leaves an empty line
  // between. A final line end is followed by one more, empty line. A zero byte cuts its line
  // short, and the length 5 is given so that the string keeps that byte.
  const Case cases[] = {
      {"a:1\rb:2\r", {"a:1", "b:2", ""}},
      {"a:1\nb:2\n", {"a:1", "b:2", ""}},
      {"a:1\r\nb:2\r\n", {"a:1", "b:2", ""}},
      {"a:1\r\nb:2", {"a:1", "b:2"}},  // no final line end
      {"a:1\n\rb:2", {"a:1", "", "b:2"}},
      {"a:1\r\r\nb", {"a:1", "", "b"}},
      {"", {""}},
      {"\r\n", {"", ""}},
      {std::string("a\0b\nc", 5), {"a", "c"}},
  };
  for (const Case& c : cases) {
    root.write("data\\t.txt", c.content);
    bool ok = false;
    EXPECT_EQ(readLines(root, "data\\t.txt", &ok), c.lines);
    EXPECT_TRUE(ok);
  }
}

TEST(KeyValueReader, MissingFileIsSkipped) {
  TempRoot root;
  // Starts as true so that the read has to set it to false itself.
  bool ok = true;
  EXPECT_TRUE(readLines(root, "data\\none.txt", &ok).empty());
  EXPECT_FALSE(ok);
  root.makeFolder("data\\folder.txt");
  const std::vector<std::string> lines = readLines(root, "data\\folder.txt", &ok);
  // A folder cannot be opened on some systems and cannot be read on others: either way no line
  // comes out of it and the read is not reported as done.
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(ok);
}

TEST(KeyValueReader, LargeFilesAreReadWholeAndTooLargeOnesRefusedWithALogLine) {
  TempRoot root;
  std::vector<std::string> expected;
  std::string content;
  for (int i = 0; i < 400; ++i) {  // about 5 KB, well beyond 2048 bytes
    expected.push_back("Region:" + std::to_string(i));
    content += expected.back() + "\r";
  }
  content += "last:line";
  expected.push_back("last:line");
  root.write("data\\big.txt", content);
  bool ok = false;
  EXPECT_EQ(readLines(root, "data\\big.txt", &ok), expected);
  EXPECT_TRUE(ok);

  // Capturing starts after the successful read, so the lines checked below come from the refused
  // one.
  gametest::LogCapture log;
  const std::vector<std::string> lines = readLines(root, "data\\big.txt", &ok, 1000);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(lines.empty());  // nothing is handed over: no half a file
  EXPECT_TRUE(log.contains("big.txt")) << (log.lines().empty() ? "" : log.lines()[0]);
  EXPECT_TRUE(log.contains("FAILED"));
  // Exactly at the limit it is read.
  EXPECT_EQ(readLines(root, "data\\big.txt", &ok, content.size()).size(), expected.size());
  EXPECT_TRUE(ok);
}

}  // namespace
