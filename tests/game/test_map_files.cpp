// The map model: regions.txt, connections.txt, the two save files, scaled productions, and the
// checks on every index a file gives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GamePaths.h"
#include "GameRandom.h"
#include "GameTestSupport.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"

namespace {

using gametest::crLines;
using gametest::FakePictures;
using gametest::LogCapture;
using gametest::SelectionGuard;
using gametest::TempRoot;

// Reads a list that ends with -1. The bound is capacity + 1 entries because the terminator has a
// slot of its own; a full list that lost its terminator therefore comes back one entry too long
// and fails the size checks, instead of passing as full.
std::vector<int> ids(const int32_t* list, int capacity) {
  std::vector<int> out;
  for (int i = 0; i <= capacity && list[i] != -1; ++i) out.push_back(list[i]);
  return out;
}

// Copies the list into a vector of int so that it compares with the braced lists in the tests. The
// region is not checked, so it must be a valid index of the table.
std::vector<int> neighbours(const MapManager& map, int region) {
  return std::vector<int>(map.regions[region].neighbours.begin(), map.regions[region].neighbours.end());
}

// A quick battle map folder in a private root, with a drawing of square regions.
class MapFiles : public ::testing::Test {
 protected:
  // The map number here has to match the one chosen in SetUp, because LoadMap finds its folder
  // through the selection and not through this constant.
  static constexpr const char* kFolder = "data\\QuickBattle\\map5\\";

  void SetUp() override {
    gametest::selectQuickBattle(5);
    // Region lines may hold random values, so a fixed seed gives each test the same draws.
    SeedGameRandom(1);
  }
  // Some tests install links that live in the test body. Clearing them here keeps a later test
  // from calling into a finished one.
  void TearDown() override { SetMapLinks(nullptr); }

  // The region count comes from the drawing, not from regions.txt: a map of four squares has four
  // regions even if the text describes two of them. Call this before load(), which reads the three
  // files.
  void writeMap(int regionCount, const std::vector<std::string>& regions, const std::vector<std::string>& connections) {
    root.write(std::string(kFolder) + "1024x768\\drawing.svg", gametest::squaresDrawing(regionCount));
    root.write(std::string(kFolder) + "regions.txt", crLines(regions));
    root.write(std::string(kFolder) + "connections.txt", crLines(connections));
  }

  // A second call builds a new map and then destroys the previous one, so a reference from an
  // earlier load() is dead afterwards. A test that wants to load twice into the same object calls
  // LoadMap or ReloadMap on it.
  MapManager& load() {
    map = std::make_unique<MapManager>();
    map->LoadMap();
    return *map;
  }

  // Members are destroyed in reverse order: the map goes first, then the pictures and the folder,
  // and this guard last.
  SelectionGuard guard;
  TempRoot root;
  FakePictures pictures;  // outlives the map, which gives its pictures back
  std::unique_ptr<MapManager> map;
};

TEST_F(MapFiles, RegionsFileFillsTheRegions) {
  // A resource line is matched against the resource names in force when it is read. "Wood:9" finds
  // no such name yet and is dropped, "res0:7" reaches the first resource without a rename, and
  // "Wood:4" works because "resource0:Wood" stands above it.
  writeMap(4,
           {"MapName:Twin Isles", "MapBrief:First part", "MapBrief:second part.", "Wood:9",
            "res0:7",  // describes region 0 (lines before the first Region: line)
            "resource0:Wood", "resource1:Iron", "resource2:Gold", "---",
            "Region:1", "RegionName:North Cape", "Player:2", "Wood:4", "Iron:*3", "Gold:2", "recruits:1",
            "defense:5", "text:A windy cape: cold.", "units:2,2,5,", "---",
            "Region:3", "RegionName:  Spaced  ", "Wood:1", "units:1,0", "units:", "---"},
           {});
  MapManager& m = load();
  ASSERT_EQ(m.RegionCount(), 4);
  EXPECT_STREQ(m.mapBrief, " First part second part.");
  EXPECT_STREQ(m.resourceNames[0], "Wood");
  EXPECT_STREQ(m.resourceNames[2], "Gold");
  EXPECT_EQ(m.regionInfos[0].resources.resource0, 7);  // "Wood:9" came before the rename
  const RegionInfo& r1 = m.regionInfos[1];
  EXPECT_STREQ(r1.name, "North Cape");
  EXPECT_EQ(m.regions[1].owner, 2);
  EXPECT_EQ(r1.resources.resource0, 4);
  // The line was "Iron:*3": the star in front of the number does not spoil the value.
  EXPECT_EQ(r1.resources.resource1, 3);
  EXPECT_EQ(r1.resources.resource2, 2);
  EXPECT_EQ(r1.resources.recruitsPerTurn, 1);
  EXPECT_EQ(r1.defense, 5);
  EXPECT_STREQ(r1.text, "A windy cape: cold.");
  EXPECT_EQ(ids(r1.unitTypes, kMaxStartingUnits), (std::vector<int>{2, 2, 5}));
  // Spaces around a name are kept as written, unlike those around the ids in a list.
  EXPECT_STREQ(m.regionInfos[3].name, "  Spaced  ");
  // The bare "units:" that follows does not empty the list either, so the 1 from the line before
  // it survives.
  EXPECT_EQ(ids(m.regionInfos[3].unitTypes, kMaxStartingUnits), (std::vector<int>{1}));  // "0" had no comma
  // Regions the file does not describe keep their reset values.
  EXPECT_STREQ(m.regionInfos[2].text, "nop");
  EXPECT_EQ(m.regions[2].owner, -1);
  EXPECT_EQ(m.regions[0].mayAct, 1);
  EXPECT_EQ(m.regions[0].moveMode, MoveMode::Normal);
  EXPECT_EQ(m.selectedRegion, -1);
  // Loading leaves the game unstarted; in play it is the first Update that starts it.
  EXPECT_EQ(m.started, 0);
  EXPECT_EQ(m.loadedFromSave, 0);
}

// A region of a player that the map's players file does not have (here a players file without a
// count: one player) stood outside the game: no turn came to its owner and no rule counted him.
// It starts without an owner, with a log line; the map's players keep theirs.
TEST_F(MapFiles, ARegionOfAPlayerTheMapDoesNotHaveStartsWithoutOwner) {
  writeMap(3, {"Region:0", "Player:0", "---", "Region:1", "Player:1", "---", "Region:2", "Player:2", "---"}, {});
  struct Case {
    const char* players;
    int32_t owners[3];
  };
  // The owner must be below the player count. With a count of 2 region 2 loses its owner; without
  // a count there is one player, so regions 1 and 2 both lose theirs although two names are
  // listed; with 3 all owners stand.
  const Case cases[] = {
      {"NBPLAYERS:2\rPLAYERSNAMES:Ann,Bob,\r", {0, 1, -1}},
      {"PLAYERSNAMES:Ann,Bob,\r", {0, -1, -1}},
      {"NBPLAYERS:3\rPLAYERSNAMES:Ann,Bob,Cid,\r", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players);
    root.write(std::string(kFolder) + "playerinfo.txt", c.players);
    // The players have to be read before the map, because the load checks each region's owner
    // against their count.
    NewPlayerManager()->Init();
    LogCapture log;
    const MapManager& m = load();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m.regions[k].owner, c.owners[k]) << "region " << k;
    // Checked in both directions: the line must appear when the owner was dropped and must be
    // absent when he was kept.
    EXPECT_EQ(log.contains("region 2 has the owner 2 outside"), c.owners[2] == -1);
    // The next case needs a manager filled from its own players file, so this one is taken down
    // completely.
    GetPlayerManager()->Release();
    DeletePlayerManager();
  }
}

TEST(RegionLines, MapBriefSpacing) {
  struct Case {
    std::vector<std::string> lines;
    const char* brief;
  };
  // A space goes in front of a part unless the text so far ends with one or the part begins with
  // one. "A " gives " A ", and "B" then follows directly: " A B". An empty part still leaves its
  // space, and the key must match in case and up to the colon.
  const Case cases[] = {
      {{"MapBrief:First part", "MapBrief:second part."}, " First part second part."},
      {{"MapBrief:A ", "MapBrief:B"}, " A B"},
      {{"MapBrief:A", "MapBrief: B"}, " A B"},
      {{"MapBrief: A"}, " A"},
      {{"MapBrief:"}, " "},
      {{"MapBriefing:x", "mapbrief:y"}, ""},
  };
  for (const Case& c : cases) {
    MapManager map;
    for (const std::string& line : c.lines) map.ParseRegionLine(line.c_str());
    EXPECT_STREQ(map.mapBrief, c.brief) << c.lines[0];
  }
  // A description beyond its field is cut to fit, with a log line.
  MapManager map;
  LogCapture log;
  const std::string part(1000, 'x');
  // Six parts of 1000 characters, each with a space in front, come to 6006, more than the field
  // holds. The text must fill the field up to its last byte, which is left for the terminator.
  for (int i = 0; i < 6; ++i) map.ParseRegionLine(("MapBrief:" + part).c_str());
  EXPECT_EQ(std::string(map.mapBrief).size(), sizeof map.mapBrief - 1);
  EXPECT_TRUE(log.contains("cut"));
}

TEST(RegionLines, RandomRegionAndTheFollowingLines) {
  SelectionGuard guard;
  gametest::selectQuickBattle(0);
  MapManager map;
  // No drawing is loaded here, so the count is set by hand; without it every region index would
  // lie outside the map and the lines would be dropped.
  map.regionCounter = 42;
  SeedGameRandom(1);  // first draw 41: 41 mod 3 = 2
  for (const char* line : {"Region:random3", "RegionName:Drawn", "defense:random10"}) map.ParseRegionLine(line);
  EXPECT_STREQ(map.regionInfos[2].name, "Drawn");
  // The second draw after seed 1 is 18467, so the defense is 7. The name above landed in region 2
  // too, which shows that the drawn region stays current for the lines after it.
  EXPECT_EQ(map.regionInfos[2].defense, 18467 % 10);
  // "random0" has no range: region 0, no draw and no division by zero.
  map.ParseRegionLine("Region:random0");
  map.ParseRegionLine("RegionName:Zero");
  EXPECT_STREQ(map.regionInfos[0].name, "Zero");
  // 6334 is the third draw after seed 1. Getting it here proves that "random0" took none.
  EXPECT_EQ(GameRandom(), 6334);
}

TEST(RegionLines, StartingUnitLists) {
  struct Case {
    const char* line;
    std::vector<int> expected;
  };
  // A comma completes an id, so a last number without one is lost. A line that completes no id
  // leaves the earlier list {7, 8} alone. An empty entry counts as 0, which is why " 4 ,," gives
  // {4, 0}, and ids outside the unit table are left out one by one: 99 and -2 go, 3 and 1 stay.
  const Case cases[] = {
      {"units:2,2,5,", {2, 2, 5}}, {"units:2,2,5", {2, 2}},  {"units:", {7, 8}},
      {"units:4", {7, 8}},        {"units: 4 ,,", {4, 0}},   {"units:3,99,-2,1,", {3, 1}},
  };
  for (const Case& c : cases) {
    MapManager map;
    map.regionCounter = 1;
    // A list is put in first so that a line which changes nothing can be told from one that
    // empties the list.
    map.ParseRegionLine("units:7,8,");
    LogCapture log;
    map.ParseRegionLine(c.line);
    EXPECT_EQ(ids(map.regionInfos[0].unitTypes, kMaxStartingUnits), c.expected) << c.line;
  }
  // More than 36 ids: the first 36 are kept and the list stays ended.
  MapManager map;
  map.regionCounter = 1;
  std::string line = "units:";
  for (int i = 0; i < 50; ++i) line += std::to_string(i % 5) + ",";
  LogCapture log;
  map.ParseRegionLine(line.c_str());
  EXPECT_EQ(ids(map.regionInfos[0].unitTypes, kMaxStartingUnits).size(), 36u);
  // The array has one slot more than the 36 ids, and the terminator must still stand there after
  // the overflow; readers of the list stop at it.
  EXPECT_EQ(map.regionInfos[0].unitTypes[36], -1);
  EXPECT_TRUE(log.contains("FAILED"));
}

TEST(RegionLines, IndicesOutsideTheTablesAreSkippedWithALogLine) {
  MapManager map;
  map.regionCounter = 4;
  LogCapture log;
  // With four regions, "Region:4" is the first index past the end. A bad region line must also
  // silence the lines below it up to the next good one, or "Ghost" and its owner would overwrite
  // region 2. A bad owner costs its own line alone: "Player:-2" is skipped and "Player:5" after it
  // counts.
  for (const char* line : {"Region:2", "Player:9", "Region:4", "RegionName:Ghost", "Player:1", "defense:3", "units:1,",
                           "Region:-3", "text:none", "Region:1", "Player:-2", "Player:5", "Region:2147483647",
                           "RegionName:Far"}) {
    map.ParseRegionLine(line);
  }
  EXPECT_EQ(map.regions[2].owner, -1);  // player 9 does not exist
  EXPECT_EQ(map.regions[1].owner, 5);
  // The whole table is searched, not just the four regions in use: a write to slot 4 would stay
  // inside the array and be missed otherwise.
  for (int k = 0; k < kMaxRegions; ++k) {
    EXPECT_STRNE(map.regionInfos[k].name, "Ghost");
    EXPECT_STRNE(map.regionInfos[k].name, "Far");
    EXPECT_STREQ(map.regionInfos[k].text, "nop");
  }
  EXPECT_TRUE(log.contains("region 4 outside"));
  EXPECT_TRUE(log.contains("owner 9"));
  EXPECT_TRUE(log.contains("owner -2"));
}

TEST(ConnectionLines, ListsAndTheirChecks) {
  MapManager map;
  map.regionCounter = 10;
  LogCapture log;
  // Two lines for region 3 add up: the first gives 1, its 2 having no comma, and the second adds 4
  // and 5 despite the spaces. "7 1,2," has no colon and is dropped whole, and so are the lines for
  // regions -1 and 50. For region 2 just the bad entries 77 and -4 go. A repeated neighbour is
  // kept twice.
  for (const char* line : {"3:1,2", "3 : 4 , 5 ,", "7 1,2,", "-1:2,", "4:6,", "1:2,2,", "50:1,", "2:1,77,-4,3,", "",
                           "8:"}) {
    map.ParseConnectionLine(line);
  }
  EXPECT_EQ(neighbours(map, 3), (std::vector<int>{1, 4, 5}));
  EXPECT_EQ(neighbours(map, 7), std::vector<int>{});
  EXPECT_EQ(neighbours(map, 4), std::vector<int>{6});  // one-sided: 6 does not list 4
  EXPECT_EQ(neighbours(map, 6), std::vector<int>{});
  EXPECT_EQ(neighbours(map, 1), (std::vector<int>{2, 2}));
  EXPECT_EQ(neighbours(map, 2), (std::vector<int>{1, 3}));
  EXPECT_EQ(neighbours(map, 8), std::vector<int>{});
  EXPECT_TRUE(log.contains("region 50"));
  EXPECT_TRUE(log.contains("neighbour 77"));
  EXPECT_TRUE(log.contains("neighbour -4"));
  // A long line keeps every neighbour.
  std::string line = "0:";
  // Unlike the unit lists this one has no fixed size. The hundred entries repeat the ten valid
  // regions, since repeats are kept and an index of 10 or more would be refused.
  for (int i = 0; i < 100; ++i) line += std::to_string(i % 10) + ",";
  map.ParseConnectionLine(line.c_str());
  EXPECT_EQ(map.regions[0].neighbours.size(), 100u);
}

TEST_F(MapFiles, ConnectionsFileAndReleaseAndReload) {
  // With six regions the 9 in "5:4,9," is outside the map, so region 5 keeps the 4 alone.
  writeMap(6, {"Region:0", "RegionName:A"}, {"0:1,2,", "1:0,", "5:4,9,"});
  MapManager& m = load();
  EXPECT_EQ(neighbours(m, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(neighbours(m, 5), std::vector<int>{4});
  // A reload reads everything again: no doubled lists.
  m.regions[0].owner = 3;
  m.ReloadMap();
  EXPECT_EQ(neighbours(m, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(m.regions[0].owner, -1);
  // A load without release in between does not double them either.
  m.LoadMap();
  EXPECT_EQ(neighbours(m, 0), (std::vector<int>{1, 2}));
  m.ReleaseMap();
  EXPECT_EQ(m.RegionCount(), 0);
  // The region table is an array of fixed size, so it can still be walked after the release, when
  // the count is already 0.
  for (const RegionState& r : m.regions) EXPECT_TRUE(r.neighbours.empty());
}

TEST_F(MapFiles, MissingFilesAndMissingDrawing) {
  // No drawing at all: true, no regions, no pictures, files not read, name untouched.
  root.write(std::string(kFolder) + "regions.txt", crLines({"Region:0", "RegionName:A"}));
  MapLinks links{};
  links.listedMapName = [](char* out, size_t size) {
    std::snprintf(out, size, "Listed");
    return true;
  };
  SetMapLinks(&links);
  MapManager& m = load();
  EXPECT_EQ(m.RegionCount(), 0);
  EXPECT_EQ(pictures.live(), 0);
  // The link would have answered "Listed"; the empty name shows that a load without a drawing
  // stops before asking for it.
  EXPECT_STREQ(m.mapName, "");
  EXPECT_STREQ(m.regionInfos[0].name, "");
  m.ReleaseMap();

  // A drawing but no text files: reset regions, no connections, the name from the menus.
  root.write(std::string(kFolder) + "1024x768\\drawing.svg", gametest::squaresDrawing(3));
  // This empties the file written above, which would otherwise name region 0. connections.txt is
  // not written at all, so both an empty and an absent file are covered.
  root.write(std::string(kFolder) + "regions.txt", "");
  m.LoadMap();
  EXPECT_EQ(m.RegionCount(), 3);
  EXPECT_STREQ(m.mapName, "Listed");
  EXPECT_TRUE(m.regions[0].neighbours.empty());
  EXPECT_STREQ(m.regionInfos[0].text, "nop");
  EXPECT_STREQ(m.regionInfos[0].name, "");  // records initialised before the reading
}

TEST_F(MapFiles, MapNameComesFromTheMenusOrStays) {
  writeMap(2, {"MapName:From the file"}, {});
  // Static, because the link below captures nothing and still has to see the changes the test
  // makes.
  static bool listed = true;
  MapLinks links{};
  links.listedMapName = [](char* out, size_t size) {
    if (!listed) return false;
    std::snprintf(out, size, "Kingdom of Vael");
    return true;
  };
  SetMapLinks(&links);
  MapManager& m = load();
  EXPECT_STREQ(m.mapName, "Kingdom of Vael");
  // The name in regions.txt is no fallback: with the menus silent, "From the file" must not appear
  // either.
  listed = false;  // the menu lists no map of this number: the previous name stays
  m.ReloadMap();
  EXPECT_STREQ(m.mapName, "Kingdom of Vael");
  // The static outlives the test, so it is put back for a repeated run in the same process.
  listed = true;
}

TEST(ScaledProductions, FollowTheLevelInAQuickBattleOnly) {
  SelectionGuard guard;
  // Static for the link below, which has no captures; the loop changes it before each reading.
  static int level = 2;
  MapLinks links{};
  links.chosenSettings = [] {
    GameSettings s;
    s.RegRes = level;
    return s;
  };
  SetMapLinks(&links);
  struct Case {
    int mode, level, value, expected;
  };
  // Level 1 gives three quarters and level 3 one and a half times the value, with the fraction cut
  // off: 5 becomes 3.75 and so 3, or 7.5 and so 7. Other levels, and any mode but 0, return the
  // value unchanged. 2000000000 at level 3 would be 3000000000, so it stops at the largest 32-bit
  // number instead of wrapping.
  const Case cases[] = {
      {0, 1, 5, 3}, {0, 2, 5, 5}, {0, 3, 5, 7}, {0, 1, 4, 3}, {0, 3, 4, 6}, {0, 0, 5, 5}, {0, 9, 5, 5},
      {0, 1, -5, -3},  // truncated toward zero
      {1, 1, 5, 5}, {1, 3, 4, 4}, {0, 3, 2000000000, 2147483647},
  };
  for (const Case& c : cases) {
    GameMode = c.mode;
    level = c.level;
    RegionResources r;
    r.SetResource0(c.value);
    r.SetResource1(c.value);
    r.SetResource2(c.value);
    r.SetRecruits(c.value);
    EXPECT_EQ(r.GetScaledResource0(), c.expected) << c.mode << " " << c.level << " " << c.value;
    EXPECT_EQ(r.GetScaledResource1(), c.expected);
    EXPECT_EQ(r.GetScaledResource2(), c.expected);
    EXPECT_EQ(r.GetScaledRecruits(), c.expected);
    // Scaling happens on reading; the stored value must stay as it was, or repeated readings would
    // compound.
    EXPECT_EQ(r.GetResource0(), c.value);
  }
  // This test has no fixture to clear the links, and they end with its body.
  SetMapLinks(nullptr);
}

TEST_F(MapFiles, SaveOfFortyTwoRegionsReadsBackWhole) {
  std::vector<std::string> lines = {"resource0:Timber", "resource1:Ore", "resource2:Coin", "---"};
  std::vector<std::string> connections;
  for (int k = 0; k < 42; ++k) {
    lines.push_back("Region:" + std::to_string(k));
    lines.push_back("RegionName:Original " + std::to_string(k));
    lines.push_back("text:Text of " + std::to_string(k));
    lines.push_back("units:0,1,");
    lines.push_back("---");
    // The connections form a ring: each region lists the next one, and 41 lists 0.
    connections.push_back(std::to_string(k) + ":" + std::to_string((k + 1) % 42) + ",");
  }
  writeMap(42, lines, connections);
  MapManager& saved = load();
  ASSERT_EQ(saved.RegionCount(), 42);
  std::snprintf(saved.mapName, sizeof saved.mapName, "The Known World");
  for (int k = 0; k < 42; ++k) {
    RegionState& r = saved.regions[k];
    RegionInfo& info = saved.regionInfos[k];
    r.owner = k % 7 - 1;  // -1 .. 5
    r.moveMode = static_cast<MoveMode>(k % 4);
    // The lengths run from 0 to 10, so empty and completely full lists both go through the save.
    const int stacks = k % 11, cards = (k * 3) % 11;
    // Each region counts down within its own block of ten, 500 to 491 for region 0 and 490 to 481
    // for region 1. No id repeats, so a list read into the wrong region is noticed.
    for (int i = 0; i < stacks; ++i) r.units[i] = 500 - k * 10 - i;
    r.units[stacks] = -1;
    for (int i = 0; i < cards; ++i) r.cards[i] = k * 12 + i;
    r.cards[cards] = -1;
    // The name holds a colon and an apostrophe, although the colon also divides key from value in
    // the file.
    std::snprintf(info.name, sizeof info.name, "Region %d: the long name of Saint-%c's", k, 'A' + k % 26);
    info.resources.resource0 = k;
    info.resources.resource1 = 100 - k;
    info.resources.resource2 = -k;
    info.resources.recruitsPerTurn = k * 2 + 1;
    info.defense = k % 6;
  }
  gametest::LogCapture log;
  EXPECT_TRUE(saved.SaveCurrentRegions());
  EXPECT_TRUE(saved.SaveRegions());
  EXPECT_TRUE(log.lines().empty());
  const std::string current = root.read("save\\QuickBattle\\save0\\current_regions.txt");
  const std::string regions = root.read("save\\QuickBattle\\save0\\regions.txt");
  EXPECT_GT(current.size(), 2048u);
  EXPECT_GT(regions.size(), 2048u);
  EXPECT_EQ(current.find('\n'), std::string::npos);  // lines end with a carriage return alone
  // Region 3 by the formulas above: owner 3 % 7 - 1 = 2, three stacks from 470 down, nine cards
  // from 36 up, and mode 3.
  EXPECT_NE(current.find("Region:3\rPlayer:2\rUnits:470,469,468,\rCards:36,37,38,39,40,41,42,43,44,\rMoveMode:3\r---\r"),
            std::string::npos);
  EXPECT_NE(current.find("Region:0\rPlayer:-1\rMoveMode:0\r---\r"), std::string::npos);  // no empty lists written
  // The three full lines take 24, 17 and 14 characters, 55 in all; the remaining 7 are the start
  // of "resource2".
  EXPECT_EQ(regions.substr(0, 62), "MapName:The Known World\rresource0:Timber\rresource1:Ore\rresourc");

  // A fresh map from its data folder, then the save read over it.
  MapManager loaded;
  // The map's own files come first: they give the region count that the save's indices are checked
  // against, and the texts, starting units and connections that the save lacks.
  loaded.LoadMap();
  // Overwritten because the map folder gives the same three names; without this the comparison
  // would pass even if the save's names were not read.
  for (int i = 0; i < 3; ++i) std::snprintf(loaded.resourceNames[i], sizeof loaded.resourceNames[i], "x");
  ChosenSaveSlot = 0;
  EXPECT_TRUE(loaded.LoadCurrentRegions());
  EXPECT_TRUE(loaded.LoadSavedRegions());
  // The first log line is fetched just when the check fails, so an empty log is not indexed.
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(loaded.resourceNames[i], saved.resourceNames[i]);
  for (int k = 0; k < 42; ++k) {
    const RegionState& a = saved.regions[k];
    const RegionState& b = loaded.regions[k];
    EXPECT_EQ(b.owner, a.owner) << k;
    EXPECT_EQ(b.moveMode, a.moveMode) << k;  // an entrenchment lasts into the next round
    EXPECT_EQ(ids(b.units, kMaxStacksPerRegion), ids(a.units, kMaxStacksPerRegion)) << k;
    EXPECT_EQ(ids(b.cards, kMaxCardsPerRegion), ids(a.cards, kMaxCardsPerRegion)) << k;
    const RegionInfo& x = saved.regionInfos[k];
    const RegionInfo& y = loaded.regionInfos[k];
    EXPECT_STREQ(y.name, x.name) << k;
    EXPECT_EQ(y.resources.resource0, x.resources.resource0) << k;
    EXPECT_EQ(y.resources.resource1, x.resources.resource1) << k;
    EXPECT_EQ(y.resources.resource2, x.resources.resource2) << k;
    EXPECT_EQ(y.resources.recruitsPerTurn, x.resources.recruitsPerTurn) << k;
    EXPECT_EQ(y.defense, x.defense) << k;
    // What the save does not hold comes from the map's own files.
    EXPECT_EQ(std::string(y.text), "Text of " + std::to_string(k));
    EXPECT_EQ(ids(y.unitTypes, kMaxStartingUnits), (std::vector<int>{0, 1}));
    EXPECT_EQ(neighbours(loaded, k), std::vector<int>{(k + 1) % 42});
  }
}

TEST_F(MapFiles, SavedRegionsWithBadEntries) {
  writeMap(4, {}, {});
  MapManager& m = load();
  // The save has no entry for region 1. A stack placed there shows whether the lists are cleared
  // before the reading or left over.
  m.regions[1].units[0] = 5;
  m.regions[1].units[1] = -1;
  ChosenSaveSlot = 2;
  std::string twelve = "Units:";
  for (int i = 0; i < 12; ++i) twelve += std::to_string(i) + ",";
  // Unlike in regions.txt, lines before the first "Region:" belong to no region: the owner 3 and
  // the unit 1 must not reach region 0. The lines under region 9 fall away too, as the map has
  // four regions.
  root.write("save\\QuickBattle\\save2\\current_regions.txt",
             crLines({"Player:3", "Units:1,", "Region:9", "Player:1", "Units:4,", "Region:0", "Player:8",
                      "Units:600,3,-7,2,", "Cards:510,509,", "MoveMode:2", "Region:2", twelve, "Cards:", "Region:3",
                      "Player:4", "MoveMode:4", "Units:7,8"}));
  LogCapture log;
  EXPECT_TRUE(m.LoadCurrentRegions());
  EXPECT_EQ(m.regions[0].owner, -1);
  EXPECT_EQ(ids(m.regions[0].units, kMaxStacksPerRegion), (std::vector<int>{3, 2}));
  EXPECT_EQ(ids(m.regions[0].cards, kMaxCardsPerRegion), (std::vector<int>{509}));
  EXPECT_EQ(ids(m.regions[1].units, kMaxStacksPerRegion), std::vector<int>{});  // emptied before reading
  EXPECT_EQ(ids(m.regions[2].units, kMaxStacksPerRegion).size(), 10u);
  EXPECT_EQ(m.regions[2].units[10], -1);
  EXPECT_EQ(m.regions[3].owner, 4);
  // The 8 had no comma, so the list rule of regions.txt holds in the save as well.
  EXPECT_EQ(ids(m.regions[3].units, kMaxStacksPerRegion), std::vector<int>{7});
  // A save written before the move modes were kept leaves them Normal; a mode 0..3 is read.
  EXPECT_EQ(m.regions[0].moveMode, MoveMode::ForcedMarch);
  EXPECT_EQ(m.regions[2].moveMode, MoveMode::Normal);
  EXPECT_EQ(m.regions[3].moveMode, MoveMode::Normal);
  EXPECT_TRUE(log.contains("move mode 4"));
  EXPECT_TRUE(log.contains("region 9"));
  EXPECT_TRUE(log.contains("owner 8"));
  EXPECT_TRUE(log.contains("id 600"));
  EXPECT_TRUE(log.contains("id -7"));
  EXPECT_TRUE(log.contains("card id 510"));

  // A save that is not there: every region without stacks or cards.
  ChosenSaveSlot = 7;
  // The load fails, yet it has already cleared the lists. The stacks from slot 2 must be gone, not
  // mixed into a game whose save is absent.
  EXPECT_FALSE(m.LoadCurrentRegions());
  for (int k = 0; k < 4; ++k) EXPECT_EQ(m.regions[k].units[0], -1);
}

TEST(MapSingleton, MadeAndDeleted) {
  // The fixture above holds its maps itself and does not register them here, so no map is expected
  // before the first NewMapManager.
  EXPECT_EQ(GetMapManager(), nullptr);
  MapManager* made = NewMapManager();
  EXPECT_EQ(GetMapManager(), made);
  DeleteMapManager();
  EXPECT_EQ(GetMapManager(), nullptr);
}

TEST(MapSingleton, RegionAtGivesOnlyRegionsOfTheLoadedMap) {
  EXPECT_EQ(RegionAt(0), nullptr);  // no map
  MapManager* made = NewMapManager();
  // The limit is the loaded map's count, not the size of the table: index 3 exists in the array
  // but must give null.
  made->regionCounter = 3;
  EXPECT_EQ(RegionAt(0), &made->regions[0]);
  EXPECT_EQ(RegionAt(2), &made->regions[2]);
  EXPECT_EQ(RegionAt(3), nullptr);
  EXPECT_EQ(RegionAt(-1), nullptr);
  made->regionCounter = 0;
  DeleteMapManager();
}

}  // namespace
