// The all-computer fixture game: the whole program run headless on the do-nothing window with the
// autoplay seam, its end saved, and the save compared byte for byte with the committed files that
// the Windows program under Wine must also write. A change of the rules shows here as a diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "AutoPlay.h"
#include "GameMain.h"
#include "GameTestSupport.h"
#include "KNullRenderer.h"
#include "KSystem.h"
#include "MapLinks.h"
#include "SaveCheck.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/** The environment variables of one run, set for the object's life and unset afterwards. */
class Environment {
 public:
  explicit Environment(std::map<std::string, std::string> values) : values_(std::move(values)) {
    for (const auto& [name, value] : values_) setenv(name.c_str(), value.c_str(), 1);
  }
  ~Environment() {
    for (const auto& entry : values_) unsetenv(entry.first.c_str());
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  std::map<std::string, std::string> values_;
};

/** A do-nothing window that opens; the loop runs until the program itself quits. */
class OpenWindow : public KWindowNull {
 public:
  int createGameWindow(short, short, short, bool, const char*, short, short) override { return K_WINDOW_OK; }
  void flipBackBuffer(bool, bool) override {
    // A run that never ends is a failure, not a hang of the test.
    if (++flips > kFlipLimit) setQuit(true);
  }
  static constexpr int kFlipLimit = 400000;
  int flips = 0;
};

std::vector<std::string> shownBoxes;
int recordBox(void*, const char* caption, const char* text) {
  shownBoxes.push_back(std::string(caption) + "|" + text);
  return 1;
}

/** The program folder of a fixture run: the default data with the fixture map as map 3. */
class FixtureFolder {
 public:
  FixtureFolder() {
    const fs::path data = fs::path(root_.path()) / "data";
    fs::copy(KELVARN_DATA_DIR, data, fs::copy_options::recursive);
    const fs::path map = data / "QuickBattle" / "map3";
    fs::copy(data / "QuickBattle" / "map0", map, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(KELVARN_FIXTURE_MAP_DIR)) {
      if (entry.path().extension() == ".txt") {
        fs::copy_file(entry.path(), map / entry.path().filename(), fs::copy_options::overwrite_existing);
      }
    }
  }
  const gametest::TempRoot& root() const { return root_; }
  fs::path path(const std::string& relative) const { return fs::path(root_.full(relative)); }

 private:
  gametest::TempRoot root_;
};

struct RunResult {
  int exitCode = -1;
  std::string log;
};

/** Runs the program on `folder` with `environment` (the log goes to the folder's run.log). */
RunResult runProgram(const FixtureFolder& folder, std::map<std::string, std::string> environment) {
  const std::string logPath = folder.path("run.log").string();
  environment["KELVARN_TEST_LOG"] = logPath;
  Environment env(std::move(environment));
  static OpenWindow* window = nullptr;
  window = new OpenWindow();  // the program destroys it at its end
  SetGameWindowMaker([](int) -> KWindow* { return window; });
  void* previousUser = nullptr;
  const KMessageBoxHook previous = getMessageBoxHook(&previousUser);
  shownBoxes.clear();
  setMessageBoxHook(recordBox, nullptr);
  RunResult result;
  result.exitCode = RunGame();
  setMessageBoxHook(previous, previousUser);
  SetGameWindowMaker(nullptr);
  window = nullptr;
  result.log = readFile(logPath);
  return result;
}

const char* const kSaveFiles[] = {
    "units.txt",          "units_info.txt",         "units_to_be_added.txt", "cards.txt",
    "cards_info.txt",     "cards_to_be_added.txt",  "current_regions.txt",   "regions.txt",
    "currents_players.txt", "colors.txt",           "current_turn.txt",      "current_events.txt",
    "current_reinforcements.txt", "preview.txt",
};

/**
 * Every file of save `save` against the committed file of the same name; a file that differs is
 * written into the build folder beside the test, for a look or to replace the committed one.
 */
void expectSaveMatchesCommitted(const FixtureFolder& folder, int save, const std::string& what) {
  const fs::path saved = folder.path("save\\QuickBattle\\save" + std::to_string(save));
  for (const char* file : kSaveFiles) {
    const fs::path expected = fs::path(KELVARN_FIXTURE_SAVE_DIR) / file;
    ASSERT_TRUE(fs::exists(saved / file)) << what << ": the save has no " << file;
    const std::string got = readFile(saved / file);
    if (got == readFile(expected)) continue;
    const fs::path out = fs::path(KELVARN_FIXTURE_OUT_DIR) / file;
    fs::create_directories(out.parent_path());
    std::ofstream(out, std::ios::binary) << got;
    ADD_FAILURE() << what << ": " << file << " differs from " << expected << " (this run's file: " << out << ")";
  }
}

/**
 * Saves 0 to `count` - 1 pass the check that comes before every load, over the run's folder. The
 * program has ended: the maps are named by their own previews, as without the menus.
 */
void expectSavesPassTheCheck(int count) {
  SetMapLinks(nullptr);
  for (int save = 0; save < count; ++save) {
    const SaveCheck check = CheckSavedGame(save);
    EXPECT_TRUE(check.accepted) << "save " << save << ": " << check.reason;
  }
}

std::vector<std::string> linesWith(const std::string& log, const std::string& part) {
  std::vector<std::string> found;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

const std::map<std::string, std::string> kOneGame = {
    {"KELVARN_TEST_SEED", "20261215"}, {"KELVARN_TEST_AUTOPLAY", "1"}, {"KELVARN_TEST_AUTOPLAY_MAP", "3"}};

TEST(FixtureGame, RunsToItsEndAndSavesTheCommittedFilesOnEveryRun) {
  // Twice in one process: whatever the first run leaves behind must not change the second.
  std::string firstEnd;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    FixtureFolder folder;
    const RunResult result = runProgram(folder, kOneGame);
    EXPECT_EQ(result.exitCode, 0) << result.log;
    EXPECT_EQ(shownBoxes, std::vector<std::string>{}) << "no box is shown in a run without a player";
    const std::vector<std::string> ends = linesWith(result.log, "Autoplay: game 1 ended");
    ASSERT_EQ(ends.size(), 1u) << result.log;
    EXPECT_EQ(linesWith(result.log, "Autoplay: game 1 could not"), std::vector<std::string>{});
    EXPECT_EQ(linesWith(result.log, "Autoplay: game 1 saved as save 0").size(), 1u);
    expectSaveMatchesCommitted(folder, 0, "run " + std::to_string(run + 1));
    expectSavesPassTheCheck(1);
    const std::string end = ends[0].substr(ends[0].find("Autoplay:"));  // the log's clock left out
    if (run == 0) firstEnd = end;
    else EXPECT_EQ(end, firstEnd) << "the same seed gives the same end";
  }
}

TEST(FixtureGame, GamesFollowEachOtherUpToTheCountAndEachIsSaved) {
  FixtureFolder folder;
  std::map<std::string, std::string> environment = kOneGame;
  environment["KELVARN_TEST_AUTOPLAY"] = "3";
  const RunResult result = runProgram(folder, environment);
  EXPECT_EQ(result.exitCode, 0) << result.log;
  for (int game = 1; game <= 3; ++game) {
    const std::string number = std::to_string(game);
    EXPECT_EQ(linesWith(result.log, "Autoplay: game " + number + " ended").size(), 1u) << result.log;
    EXPECT_EQ(linesWith(result.log, "Autoplay: game " + number + " saved as save " + std::to_string(game - 1)).size(),
              1u);
    EXPECT_EQ(linesWith(result.log, "Autoplay: game " + number + " figures: working set").size(), 1u)
        << "the native build reads its figures too";
  }
  EXPECT_EQ(linesWith(result.log, "Autoplay: game 4").size(), 0u) << "no game beyond the count";
  expectSavesPassTheCheck(3);
  // The first game of a run is the fixture game, whatever follows it.
  expectSaveMatchesCommitted(folder, 0, "the first of three");
}

TEST(FixtureGame, AGameThatDoesNotEndInItsFramesStopsTheRunWithAFailure) {
  FixtureFolder folder;
  std::map<std::string, std::string> environment = kOneGame;
  environment["KELVARN_TEST_AUTOPLAY_FRAMES"] = "50";
  const RunResult result = runProgram(folder, environment);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(linesWith(result.log, "Autoplay: game 1 did not end within 50 frames FAILED").size(), 1u) << result.log;
  EXPECT_FALSE(fs::exists(folder.path("save\\QuickBattle\\save0\\preview.txt"))) << "an unfinished game is not saved";
}

TEST(FixtureGame, AMapThatIsNotListedStopsTheRunWithAFailure) {
  FixtureFolder folder;
  std::map<std::string, std::string> environment = kOneGame;
  environment["KELVARN_TEST_AUTOPLAY_MAP"] = "7";  // the data has maps 0 to 3
  const RunResult result = runProgram(folder, environment);
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(linesWith(result.log, "Autoplay: quick battle map 7 is not listed as playable FAILED").size(), 1u)
      << result.log;
}

// --- The seam's variables ----------------------------------------------------------------------

std::map<std::string, std::string> variables;
const char* lookUp(const char* name) {
  const auto found = variables.find(name);
  return found == variables.end() ? nullptr : found->second.c_str();
}

TEST(AutoPlaySettings, WholeNumbersInRangeAreTakenAndAnythingElseLeavesTheDefault) {
  struct Case {
    const char* name;
    const char* value;
    bool taken;
  };
  const Case cases[] = {
      {"KELVARN_TEST_SEED", "0", true},
      {"KELVARN_TEST_SEED", "4294967295", true},
      {"KELVARN_TEST_SEED", "4294967296", false},
      {"KELVARN_TEST_SEED", "-1", false},
      {"KELVARN_TEST_SEED", " 5", false},
      {"KELVARN_TEST_SEED", "5x", false},
      {"KELVARN_TEST_SEED", "", false},
      {"KELVARN_TEST_SEED", "99999999999999999999999", false},
      {"KELVARN_TEST_AUTOPLAY", "3", true},
      {"KELVARN_TEST_AUTOPLAY", "+3", false},
      {"KELVARN_TEST_AUTOPLAY_MAP", "19", true},
      {"KELVARN_TEST_AUTOPLAY_MAP", "20", false},
      {"KELVARN_TEST_AUTOPLAY_FRAMES", "0", false},
      {"KELVARN_TEST_AUTOPLAY_FRAMES", "1", true},
  };
  for (const Case& c : cases) {
    variables = {{c.name, c.value}};
    const AutoPlaySettings s = ReadAutoPlaySettings(lookUp);
    const AutoPlaySettings d;
    const std::string name = c.name;
    const long long got = name == "KELVARN_TEST_SEED"             ? (s.seeded ? static_cast<long long>(s.seed) : -1)
                          : name == "KELVARN_TEST_AUTOPLAY"     ? s.games
                          : name == "KELVARN_TEST_AUTOPLAY_MAP" ? s.mapNumber
                                                                : s.frameLimit;
    const long long unset = name == "KELVARN_TEST_SEED"             ? -1
                            : name == "KELVARN_TEST_AUTOPLAY"     ? d.games
                            : name == "KELVARN_TEST_AUTOPLAY_MAP" ? d.mapNumber
                                                                  : d.frameLimit;
    if (c.taken) EXPECT_EQ(got, std::strtoll(c.value, nullptr, 10)) << c.name << "=" << c.value;
    else EXPECT_EQ(got, unset) << c.name << "=\"" << c.value << "\"";
  }
  variables.clear();
  const AutoPlaySettings none = ReadAutoPlaySettings(lookUp);
  EXPECT_FALSE(none.seeded);
  EXPECT_EQ(none.games, 0) << "off unless set";
}

}  // namespace
