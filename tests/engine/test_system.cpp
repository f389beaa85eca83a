/*
 * Checks the engine's system helpers against the machine they run on: path building, file queries
 * and replacement, the timer, the message box hook and the process figures. Helpers that depend
 * only on their arguments are fed from tables of cases. The file tests each work in a folder of
 * their own under the temporary directory and delete it before and after use. Two pieces of state
 * outlive a call: makeFilePath returns the same buffer each time, so a result must be copied
 * before the next call, and the message box hook is global, so its test puts the previous one
 * back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KSystem.h"

namespace {

// `name` may be null, which is why the failure messages below choose a substitute text.
struct PathCase {
  const char* folder;
  const char* name;
  const char* expected;
};

TEST(ComposeFilePath, JoinsSkipsAndConvertsSeparators) {
  const PathCase cases[] = {
      {"C:\\Games\\Kelvarn", "data/font.png", "C:\\Games\\Kelvarn\\data\\font.png"},
      {"C:\\Games\\Kelvarn", "data\\font.png", "C:\\Games\\Kelvarn\\data\\font.png"},
      {"C:\\Games\\Kelvarn", "\\data\\x.png", "C:\\Games\\Kelvarn\\data\\x.png"},
      {"C:\\Games\\Kelvarn", "/data/x.png", "C:\\Games\\Kelvarn\\data\\x.png"},
      {"C:\\Games\\Kelvarn", ":data/x.png", "C:\\Games\\Kelvarn\\data\\x.png"},
      // Only one leading separator is skipped.
      {"C:\\Games\\Kelvarn", "//data/x.png", "C:\\Games\\Kelvarn\\\\data\\x.png"},
      // A drive letter is taken unchanged, also behind a skipped colon.
      {"C:\\Games\\Kelvarn", "C:/games/x.png", "C:\\games\\x.png"},
      {"C:\\Games\\Kelvarn", ":C:/games/x.png", "C:\\games\\x.png"},
      // Empty names, also after the skip, give the folder and a separator.
      {"C:\\Games\\Kelvarn", "", "C:\\Games\\Kelvarn\\"},
      {"C:\\Games\\Kelvarn", "/", "C:\\Games\\Kelvarn\\"},
      {"C:\\Games\\Kelvarn", nullptr, "C:\\Games\\Kelvarn\\"},
      {"", "data\\x.png", "\\data\\x.png"},
  };
  for (const PathCase& c : cases) {
    char out[K_MAX_PATH];
    // Filled with non-zero bytes, so a terminator that was not written cannot be hidden by a zero
    // already in the buffer.
    std::memset(out, 'x', sizeof out);
    EXPECT_TRUE(composeFilePath(out, sizeof out, c.folder, c.name, '\\')) << (c.name ? c.name : "(null)");
    EXPECT_STREQ(out, c.expected) << (c.name ? c.name : "(null)");
  }
}

TEST(ComposeFilePath, RefusesPathsThatDoNotFitInsteadOfTruncating) {
  const std::string folder(200, 'f');
  // 200 + 1 + 58 = 259 characters fit exactly; one more does not.
  const std::string fits(58, 'n');
  // With the folder and the separator this makes 200 + 1 + 59 = 260 characters, which leaves no
  // room for the terminating zero.
  const std::string tooLong(59, 'n');
  char out[K_MAX_PATH];
  ASSERT_TRUE(composeFilePath(out, sizeof out, folder.c_str(), fits.c_str(), '/'));
  EXPECT_EQ(std::strlen(out), 259u);
  EXPECT_FALSE(composeFilePath(out, sizeof out, folder.c_str(), tooLong.c_str(), '/'));
  // The buffer still held the 259 characters of the call before, so a refusal has to empty it.
  EXPECT_STREQ(out, "");
  // A name with a drive letter replaces the folder, but its 402 characters must still pass the
  // same size check.
  const std::string hugeDrive = "C:" + std::string(400, 'a');
  EXPECT_FALSE(composeFilePath(out, sizeof out, folder.c_str(), hugeDrive.c_str(), '/'));
  EXPECT_STREQ(out, "");
}

TEST(CutFileName, KeepsTheFolder) {
  char a[] = "C:\\Games\\Kelvarn\\kelvarn.exe";
  cutFileName(a);
  EXPECT_STREQ(a, "C:\\Games\\Kelvarn");
  // Without a separator there is no folder to keep, and the text stays as it was.
  char b[] = "kelvarn.exe";
  cutFileName(b);
  EXPECT_STREQ(b, "kelvarn.exe");
  char c[] = "/opt/kelvarn/bin";
  cutFileName(c);
  EXPECT_STREQ(c, "/opt/kelvarn");
}

TEST(MakeFilePath, UsesTheProgramFolderAndOneSharedBuffer) {
  // Works before any initEngineSystem and gives a full path.
  const std::string first = makeFilePath("data/font.png");
  ASSERT_GT(first.size(), std::strlen("data/font.png"));
  // The character just before "font.png" is the platform's own separator. The expected ending is
  // built with it, so the test holds for both kinds of slash.
  const char sep = first[first.size() - std::strlen("font.png") - 1];
  EXPECT_EQ(first.substr(first.size() - 13), std::string("data") + sep + "font.png");
  EXPECT_NE(first[0], '\0');
  EXPECT_EQ(first, std::string(makeFilePath("\\data\\font.png")));

  const char* a = makeFilePath("a.txt");
  const char* b = makeFilePath("b.txt");
  EXPECT_EQ(a, b);  // the first result now reads as the second
  EXPECT_EQ(std::string(a).back(), 't');
  EXPECT_EQ(std::string(a).substr(std::string(a).size() - 5), "b.txt");

  const std::string tooLong(400, 'n');
  // A path that does not fit gives an empty string and not a null pointer.
  EXPECT_STREQ(makeFilePath(tooLong.c_str()), "");
}

TEST(DirectoryExists, TellsAFolderFromAFileAndFromNothing) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("kelvarn-dir-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  // Clears what an interrupted run may have left; create_directory returns false for a folder that
  // already exists, which would end the test.
  fs::remove_all(folder);
  ASSERT_TRUE(fs::create_directory(folder));
  // The temporary stream is closed at the end of the statement, so the file is on disk before it
  // is queried.
  std::ofstream(folder / "file.txt") << "x";
  struct Case {
    std::string path;
    bool folder;
  } cases[] = {
      {folder.string(), true},
      {(folder / "file.txt").string(), false},  // a file of that name is not the folder asked for
      {(folder / "missing").string(), false},
      {(folder / "missing" / "deeper").string(), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(directoryExists(c.path.c_str()), c.folder) << c.path;
  EXPECT_FALSE(directoryExists(nullptr));
  fs::remove_all(folder);
}

TEST(PathExists, FilesFoldersAndLinksCountWhetherTheyOpenOrNot) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("kelvarn-path-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(folder);
  ASSERT_TRUE(fs::create_directory(folder));
  std::ofstream(folder / "file.txt") << "x";
  // The difference from directoryExists is the second row: a plain file counts here.
  struct Case {
    std::string path;
    bool exists;
  } cases[] = {
      {folder.string(), true},
      {(folder / "file.txt").string(), true},
      {(folder / "missing").string(), false},
      {(folder / "missing" / "deeper").string(), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(pathExists(c.path.c_str()), c.exists) << c.path;
  EXPECT_FALSE(pathExists(nullptr));
#ifndef _WIN32
  // A link to nothing cannot be opened, yet its name is taken.
  fs::create_symlink("nowhere", folder / "link.txt");
  EXPECT_TRUE(pathExists((folder / "link.txt").string().c_str()));
#endif
  fs::remove_all(folder);
}

TEST(ReplaceFile, TheNewFileTakesTheOldOnesPlaceOrBothStayAsTheyWere) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("kelvarn-replace-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(folder);
  ASSERT_TRUE(fs::create_directory(folder));
  // Gives an empty string for a file that cannot be opened, so a lost old.txt would fail the
  // comparisons below.
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Both streams close at the end of their statements. On Windows a file still held open could
  // keep the move from working.
  std::ofstream(folder / "old.txt", std::ios::binary) << "old";
  std::ofstream(folder / "new.txt", std::ios::binary) << "new";
  // The source comes first and the file to be replaced second.
  EXPECT_TRUE(replaceFile((folder / "new.txt").string().c_str(), (folder / "old.txt").string().c_str()));
  EXPECT_EQ(read(folder / "old.txt"), "new");
  EXPECT_FALSE(fs::exists(folder / "new.txt"));
  // Nothing to move: the old file stays whole.
  EXPECT_FALSE(replaceFile((folder / "gone.txt").string().c_str(), (folder / "old.txt").string().c_str()));
  EXPECT_EQ(read(folder / "old.txt"), "new");
  EXPECT_FALSE(replaceFile("", (folder / "old.txt").string().c_str()));
  EXPECT_FALSE(replaceFile(nullptr, nullptr));
  fs::remove_all(folder);
}

TEST(CountsToMilliseconds, ExactAndWithoutOverflow) {
  // Results are cut, not rounded: 12345678 counts at 10 MHz are 1234.5678 ms and give 1234, and
  // 9999 counts give 0. The 2^62 row works out whole seconds and remainder separately, then keeps
  // the low 32 bits. A frequency of zero or below gives 0 and no division.
  struct Case {
    int64_t counter, frequency;
    uint32_t expected;
  } cases[] = {
      {0, 10000000, 0},
      {10000000, 10000000, 1000},
      {12345678, 10000000, 1234},
      {9999, 10000000, 0},
      {3000000000LL, 3000000000LL, 1000},
      // counter * 1000 would overflow signed 64 bits here: 2^62 counts at 10 MHz.
      {INT64_C(4611686018427387904), 10000000,
       static_cast<uint32_t>(UINT64_C(4611686018427387904) / 10000000 * 1000 +
                             (UINT64_C(4611686018427387904) % 10000000) * 1000 / 10000000)},
      {100, 0, 0},
      {100, -5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(countsToMilliseconds(c.counter, c.frequency), c.expected) << c.counter << " / " << c.frequency;
  }
}

TEST(ParseYearFromTimeText, ReadsTheLastFiveCharacters) {
  // The last five characters are the four digits of the year and the newline that asctime-style
  // text ends with. Shorter or null text gives 0.
  EXPECT_EQ(parseYearFromTimeText("Sat Mar  1 10:00:00 2031\n"), 2031);
  EXPECT_EQ(parseYearFromTimeText("Mon Dec 21 15:00:00 2026\n"), 2026);
  EXPECT_EQ(parseYearFromTimeText("abc"), 0);
  EXPECT_EQ(parseYearFromTimeText(""), 0);
  EXPECT_EQ(parseYearFromTimeText(nullptr), 0);
  EXPECT_GE(getCurrentYear(), 2024);
}

TEST(Timer, WaitsAtLeastTheTimeAskedAndNeverRunsBackwards) {
  initTimer();
  const uint32_t start = getMilliseconds();
  waitWithEvents(50, false);
  // Unsigned subtraction stays right when the 32-bit counter wraps between the readings: from
  // 0xFFFFFFF0 to 0x22 is still 50.
  const int32_t waited = static_cast<int32_t>(getMilliseconds() - start);
  EXPECT_GE(waited, 50);
  uint32_t last = getMilliseconds();
  for (int i = 0; i < 10000; ++i) {
    const uint32_t now = getMilliseconds();
    // Equal readings are fine, since many calls fall within one millisecond; only a step back
    // fails.
    EXPECT_GE(static_cast<int32_t>(now - last), 0);
    last = now;
  }
  // Zero and negative waits return after one pass.
  waitWithEvents(0, true);
  // Taken as an unsigned 32-bit number, -10 would mean a wait of about 49 days, so merely
  // returning is the check.
  waitWithEvents(-10, false);
}

int boxCalls = 0;
std::string boxSeen;
int recordBox(void* user, const char* caption, const char* text) {
  // The user pointer is the address of boxCalls, so the count rises only if the hook was handed
  // the pointer it was registered with.
  ++*static_cast<int*>(user);
  boxSeen = std::string(caption) + "|" + text;
  return 42;
}

TEST(MessageBox, HookObservesInsteadOfBlocking) {
  void* previousUser = nullptr;
  // Saves the hook together with its user pointer, since the two are only valid as a pair.
  const KMessageBoxHook previous = getMessageBoxHook(&previousUser);
  setMessageBoxHook(recordBox, &boxCalls);
  // 42 is what the hook returns, so this shows that its answer is passed through to the caller.
  EXPECT_EQ(showMessageBox("Could not initialize openGL", "Please install your video drivers"), 42);
  setMessageBoxHook(previous, previousUser);
  EXPECT_EQ(boxCalls, 1);
  EXPECT_EQ(boxSeen, "Could not initialize openGL|Please install your video drivers");
  EXPECT_STREQ(getWindowClassName(), "KWindowClass");
}

TEST(ProcessFigures, FollowTheMemoryTouchedAndTheFilesOpened) {
  EXPECT_FALSE(readProcessFigures(nullptr));
  KProcessFigures before;
  ASSERT_TRUE(readProcessFigures(&before));
  EXPECT_GT(before.workingSet, 0u);

  // 64 MB written page by page joins the working set.
  std::vector<char> block(64u << 20);
  for (size_t i = 0; i < block.size(); i += 4096) block[i] = static_cast<char>(i);
  // Stays open until the second reading is taken, because the handle check below counts on it.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  KProcessFigures after;
  ASSERT_TRUE(readProcessFigures(&after));
  std::fclose(file);
  // Asks for only half of the 64 MB, which leaves room for memory the system takes back in the
  // meantime. Printing an element keeps the block in use after the reading.
  EXPECT_GE(after.workingSet, before.workingSet + (32u << 20)) << static_cast<int>(block[4096]);
  // Where the system counts handles (Wine does not), the open file is one more.
  if (before.handles > 0) {
    EXPECT_EQ(after.handles, before.handles + 1);
  }
}

}  // namespace
