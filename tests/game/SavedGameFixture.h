// A game under way and its saves, for the tests of saving, loading and the check of a save: a
// private program folder with copies of the default data's quick battle maps 0 (8 regions, two
// players) and 1 (20 regions), the session with a game of map 0 started by its first frame, and
// the files of its saves read and rewritten by name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "GamePaths.h"
#include "GameSession.h"
#include "GameTestSupport.h"
#include "MapManager.h"
#include "SaveGames.h"

namespace savetest {

class SavedGameTest : public ::testing::Test {
 public:
  void SetUp() override {
    namespace fs = std::filesystem;
    const std::string data = gametest::testDataFolder();
    ASSERT_FALSE(data.empty());
    for (const char* map : {"map0", "map1"}) {
      const fs::path target = fs::path(root.path()) / "data" / "QuickBattle" / map;
      fs::create_directories(target);
      fs::copy(fs::path(data) / "QuickBattle" / map, target, fs::copy_options::recursive);
    }
    gametest::selectQuickBattle(0);
    NewGameSession();
    session = GetGameSession();
    session->ClearRequests();
    session->loadMapAndPlayersRequested = 1;
    session->createGameDataRequested = 1;
    session->Update();  // the requests, then the map's first frame, which starts the game
    ASSERT_NE(GetMapManager(), nullptr);
    ASSERT_TRUE(GetMapManager()->IsGameStarted());
  }
  void TearDown() override { DeleteGameSession(); }

  /** A new game of map 0, as the quick battle menu starts one, up to its first frame. */
  void restart() {
    gametest::selectQuickBattle(0);
    session->unloadGameDataRequested = 1;
    session->resetMapAndPlayersRequested = 1;
    session->createGameDataRequested = 1;
    session->Update();
    ASSERT_TRUE(GetMapManager()->IsGameStarted());
  }

  /** Every save goes. */
  void clearSaves() const { std::filesystem::remove_all(root.full("save")); }
  /** Saves the running game; the number of its folder (-1 when it was not saved). */
  int32_t save() {
    int32_t number = -1;
    EXPECT_EQ(SaveQuickBattle("under test", &number), SaveOutcome::Saved);
    return number;
  }
  static std::string name(int32_t n, const std::string& file) {
    return "save\\QuickBattle\\save" + std::to_string(n) + "\\" + file;
  }
  std::string read(int32_t n, const std::string& file) const { return root.read(name(n, file)); }
  void write(int32_t n, const std::string& file, const std::string& content) const { root.write(name(n, file), content); }
  void remove(int32_t n, const std::string& file) const { std::filesystem::remove(root.full(name(n, file))); }
  /** The file with `from` replaced by `to` (the first time it occurs; the test fails without it). */
  void replace(int32_t n, const std::string& file, const std::string& from, const std::string& to) const {
    std::string text = read(n, file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    write(n, file, text.replace(at, from.size(), to));
  }

  gametest::SelectionGuard selection;
  gametest::TempRoot root;
  gametest::FakePictures pictures;  // the map's and players' pictures are recorded, not made
  gametest::TestHost host;
  GameSession* session = nullptr;
};

}  // namespace savetest
