// The players: playerinfo.txt, teams and colours, incomes with cards, the two player save files,
// and the players, units and cards of every default map.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GamePictures.h"
#include "KLog.h"
#include "MapLinks.h"
#include "RulesFixture.h"

namespace {

using rulestest::file;
using rulestest::World;

TEST(PlayerInfo, KeysInAnyCaseListsAndDefaults) {
  World world;
  // Lower-case keys; five names for four players; the last colour item has no comma; no types.
  world.write("playerinfo.txt", file({"nbplayers:4", "PlayersNames:Red Hand,Blue Tide,Green,Gold,Extra,",
                                      "playerscolors:FF8000,ff8000,00ff00", "UnknownKey:1"}));
  world.load();
  PlayerManager& pm = world.players();
  EXPECT_EQ(pm.playerCount, 4);
  EXPECT_STREQ(pm.players[0].name, "Red Hand");  // spaces kept
  EXPECT_STREQ(pm.players[3].name, "Gold");
  EXPECT_STREQ(pm.players[4].name, "");
  EXPECT_STREQ(pm.SavedPlayerNames[1], "Blue Tide");
  for (int k = 0; k < 2; ++k) {
    EXPECT_FLOAT_EQ(pm.PlayerColorTable[k].x, 1.0f);
    EXPECT_FLOAT_EQ(pm.PlayerColorTable[k].y, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(pm.PlayerColorTable[k].z, 0.0f);
  }
  // The third colour had no comma: entry 2 keeps its default, which is set.
  EXPECT_FALSE(std::isnan(pm.PlayerColorTable[2].x));
  EXPECT_NE(pm.PlayerColorTable[2].y, 1.0f);
  for (int p = 0; p < kMaxPlayers; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(pm.players[p].playingType, p == 0 ? HUMAN : COMPUTER);
    EXPECT_EQ(pm.players[p].color, p);
    EXPECT_EQ(pm.players[p].team, -1);
    EXPECT_EQ(pm.players[p].aiLevel, 0);
    EXPECT_EQ(pm.players[p].tintArmy, 1);
    EXPECT_EQ(pm.players[p].resources[0], 0);
    EXPECT_EQ(pm.players[p].Kills, 0);
  }
}

TEST(PlayerInfo, ParseTable) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    int playerCount;
    std::vector<int> types;  // of players 0.. (as many as given)
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"last name without its comma", {"NBPLAYERS:2", "PLAYERSNAMES:One,Two"}, 2, {}, {"One", ""}},
      {"lists before the count read nothing", {"PLAYERSNAMES:One,Two,", "NBPLAYERS:2"}, 2, {}, {"", ""}},
      {"types in any case", {"NBPLAYERS:3", "PLAYERSTYPES:computer,Human,ROBOT,"}, 3, {COMPUTER, HUMAN, COMPUTER}, {}},
      {"a count above six is six", {"NBPLAYERS:9", "PLAYERSNAMES:a,b,c,d,e,f,g,"}, 6, {}, {"a", "b", "c", "d", "e", "f"}},
      {"a count below one is one", {"NBPLAYERS:0"}, 1, {HUMAN}, {}},
      {"no count at all", {"PLAYERSNAMES:One,"}, 1, {HUMAN}, {""}},
      {"a name cut to its field", {"NBPLAYERS:1", "PLAYERSNAMES:" + std::string(300, 'x') + ","}, 1, {}, {std::string(255, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World world;
    world.write("playerinfo.txt", file(c.lines));
    world.load();
    PlayerManager& pm = world.players();
    EXPECT_EQ(pm.playerCount, c.playerCount);
    for (size_t p = 0; p < c.types.size(); ++p) EXPECT_EQ(pm.players[p].playingType, c.types[p]) << p;
    for (size_t p = 0; p < c.names.size(); ++p) EXPECT_EQ(pm.players[p].name, c.names[p]) << p;
  }

  // A missing file keeps the defaults.
  World world;
  world.remove("playerinfo.txt");
  world.load();
  EXPECT_EQ(world.players().playerCount, 1);
  EXPECT_EQ(world.players().players[0].playingType, HUMAN);
  EXPECT_STREQ(world.players().teamNames[0], "Team 1");
  EXPECT_STREQ(world.players().teamNames[1], "Team 2");
}

TEST(PlayerInfo, TeamsAndTheTeamOption) {
  World world;
  world.write("playerinfo.txt",
              file({"NBPLAYERS:4", "USETEAMS:true", "NBTEAMS:2", "TEAMNAME:North", "TEAMCONTENT:0,2,", "TEAMNAME:South",
                    "TEAMCONTENT:1,3,9,-1,"}));
  world.load();
  PlayerManager& pm = world.players();
  EXPECT_EQ(pm.teamCount, 2);
  EXPECT_EQ(pm.players[0].team, 0);
  EXPECT_EQ(pm.players[2].team, 0);
  EXPECT_EQ(pm.players[1].team, 1);
  EXPECT_EQ(pm.players[3].team, 1);
  EXPECT_STREQ(pm.teamNames[0], "North");
  EXPECT_STREQ(pm.teamNames[1], "South");
  EXPECT_TRUE(world.record.teams);
  EXPECT_TRUE(pm.AreTeamMates(0, 2));
  EXPECT_FALSE(pm.AreTeamMates(0, 0));  // nobody is its own team-mate
  EXPECT_FALSE(pm.AreTeamMates(0, 1));
  EXPECT_FALSE(pm.AreTeamMates(0, -1));
  world.record.teams = false;
  EXPECT_FALSE(pm.AreTeamMates(0, 2));

  // A later NBTEAMS starts again from team 0 and overwrites its name.
  world.write("playerinfo.txt", file({"NBPLAYERS:4", "NBTEAMS:2", "TEAMCONTENT:0,", "TEAMNAME:First", "NBTEAMS:3",
                                      "TEAMNAME:Again", "TEAMCONTENT:3,"}));
  world.load();
  EXPECT_EQ(world.players().players[0].team, 0);
  EXPECT_EQ(world.players().players[3].team, 0);
  EXPECT_STREQ(world.players().teamNames[0], "Again");

  // More teams than players: the seventh TEAMCONTENT line gives no team number outside the table.
  std::vector<std::string> lines = {"NBPLAYERS:6"};
  for (int t = 0; t < 7; ++t) lines.push_back("TEAMCONTENT:" + std::to_string(t % 6) + ",");
  for (int t = 0; t < 8; ++t) lines.push_back("TEAMNAME:T" + std::to_string(t));
  world.write("playerinfo.txt", file(lines));
  world.load();
  for (int p = 0; p < 6; ++p) EXPECT_EQ(world.players().players[p].team, p);
  EXPECT_STREQ(world.players().teamNames[5], "T5");

  const struct {
    const char* value;
    bool on;
  } options[] = {{"TRUE", true}, {"True", true}, {"1", true}, {"FALSE", false}, {"2", false}, {"yes", false}};
  for (const auto& option : options) {
    SCOPED_TRACE(option.value);
    world.record.teams = !option.on;
    world.write("playerinfo.txt", file({"NBPLAYERS:2", std::string("UseTeams:") + option.value}));
    world.load();
    EXPECT_EQ(world.record.teams, option.on);
  }
}

TEST(PlayerInfo, ArmyAndShieldPictures) {
  World world;
  gametest::FakePictures& pictures = world.pictures;
  world.write("playerinfo.txt", file({"NBPLAYERS:4", "PLAYERSBITMAPS:ARMY.PNG,army.png,..\\..\\secret.png,",
                                      "PLAYERS_SHIELD_BITMAPS:shield0.png,,"}));
  world.load();
  PlayerManager& pm = world.players();
  ASSERT_NE(pm.sharedArmyPicture, nullptr);
  // Player 0: its own copy of army.png, tinted; player 1: the same file, untinted.
  ASSERT_NE(pm.players[0].armyPicture, nullptr);
  EXPECT_NE(pm.players[0].armyPicture, pm.sharedArmyPicture);
  EXPECT_EQ(pm.players[0].tintArmy, 1);
  EXPECT_NE(pm.players[1].armyPicture, pm.sharedArmyPicture);
  EXPECT_EQ(pm.players[1].tintArmy, 0);
  // A name outside the map folder is refused: the shared picture stays.
  EXPECT_EQ(pm.players[2].armyPicture, pm.sharedArmyPicture);
  EXPECT_EQ(pm.players[3].armyPicture, pm.sharedArmyPicture);
  EXPECT_FALSE(pictures.loaded("secret.png"));
  EXPECT_TRUE(pictures.loaded("shield0.png"));
  EXPECT_NE(pm.players[0].shieldPicture, nullptr);
  EXPECT_EQ(pm.players[2].shieldPicture, nullptr);

  // Reset gives every picture back and loads the new map's; release leaves none.
  world.write("playerinfo.txt", file({"NBPLAYERS:2", "PLAYERSBITMAPS:ARMY.PNG,ARMY.PNG,", "PLAYERSBITMAPS:x.png,"}));
  const int ofTheMap = pictures.live() - 4;  // the players held the shared picture, two own ones and a shield
  pm.Reset();
  // The shared picture, player 1's own and player 0's second (its first one freed).
  EXPECT_EQ(pictures.live(), ofTheMap + 3);
  EXPECT_EQ(pm.players[0].tintArmy, 0);
  EXPECT_EQ(pm.players[1].tintArmy, 1);
  EXPECT_TRUE(pictures.loaded("x.png"));
  pm.Release();
  EXPECT_EQ(pictures.live(), ofTheMap);
  EXPECT_EQ(pm.players[0].armyPicture, nullptr);
}

TEST(Income, RegionsAndResourceCards) {
  World world;
  world.load();
  PlayerManager& pm = world.players();
  CardManager& cards = world.cards();
  // A SAWMILL card of amount 2 and increase 5 on region 0, an ATOMIC card on region 1, an
  // IRON_MINE card on the unowned region 3.
  ASSERT_TRUE(cards.AddCardToRegion(0, 0, 0));
  ASSERT_TRUE(cards.AddCardToRegion(0, 0, 0));
  ASSERT_TRUE(cards.AddCardToRegion(1, 2, 0));
  ASSERT_TRUE(cards.AddCardToRegion(3, 1, 0));
  pm.ComputeIncome();
  // Player 0 holds regions 0 and 1: wood 2 + 3 + 10, iron 1, gold 1, recruits 3.
  EXPECT_EQ(pm.players[0].incomes[0], 15);
  EXPECT_EQ(pm.players[0].incomes[1], 1);
  EXPECT_EQ(pm.players[0].incomes[2], 1);
  EXPECT_EQ(pm.players[0].recruitsIncome, 3);
  EXPECT_EQ(pm.players[1].incomes[0], 1);
  EXPECT_EQ(pm.players[1].incomes[1], 1);  // the mine on the unowned region adds to nobody
  EXPECT_EQ(pm.players[1].recruitsIncome, 1);

  world.stocks(0, 7, 7, 7, 7);
  pm.ResetStocks();
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(pm.players[0].incomes[0], 15);  // already computed
  pm.ApplyIncome();
  pm.ApplyIncome();
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{30, 2, 2, 6}));
  EXPECT_EQ(world.stocksOf(1), (std::vector<int32_t>{2, 2, 2, 2}));

  // A region taken by player 1 moves its income; the regional-resources level scales it.
  world.map().regions[1].owner = 1;
  MapLinks links{};
  links.chosenSettings = [] {
    GameSettings s;
    s.RegRes = 3;
    return s;
  };
  SetMapLinks(&links);
  pm.ComputeIncome();
  SetMapLinks(nullptr);
  EXPECT_EQ(pm.players[0].incomes[0], 3 + 10);  // 2 x 1.5, and the sawmill
  EXPECT_EQ(pm.players[1].incomes[0], 1 + 4);   // 1 x 1.5 truncated, and 3 x 1.5 truncated
}

TEST(Income, CardsOfMissingKindsOrFreedSlotsAddNothing) {
  World world;
  world.load();
  CardManager& cards = world.cards();
  ASSERT_TRUE(cards.AddCardToRegion(0, 0, 0));
  const int32_t id = world.map().regions[0].cards[0];
  world.players().ComputeIncome();
  EXPECT_EQ(world.player(0).incomes[0], 10);
  cards.instances[id].used = 1;  // freed, though still listed
  world.players().ComputeIncome();
  EXPECT_EQ(world.player(0).incomes[0], 5);
  cards.instances[id].used = 0;
  cards.instances[id].type = 9;  // no such kind
  world.players().ComputeIncome();
  EXPECT_EQ(world.player(0).incomes[0], 5);
}

TEST(PlayerSaves, RoundTripOfBothFiles) {
  World world;
  world.write("playerinfo.txt", file({"NBPLAYERS:3", "PLAYERSNAMES:Red Hand,Blue,Green,",
                                      "PLAYERSCOLORS:2F5DA8,B5282E,017F3C,", "PLAYERSTYPES:HUMAN,COMPUTER,HUMAN,",
                                      "NBTEAMS:2", "TEAMCONTENT:0,2,", "TEAMCONTENT:1,"}));
  world.load();
  PlayerManager& pm = world.players();
  for (int p = 0; p < 3; ++p) {
    PlayerRecord& r = pm.players[p];
    r.color = (p + 1) % 3;
    r.playingTime = 1000 * p + 17;
    r.aiLevel = p + 2;
    r.Kills = 3 * p;
    r.Losts = 5 + p;
    world.stocks(p, 10 + p, 20 + p, 30 + p, 40 + p);
    for (int i = 0; i < 3; ++i) r.incomes[i] = 100 * p + i;
    r.recruitsIncome = -4;
  }
  const std::vector<PlayerRecord> before(pm.players, pm.players + 3);
  Vec3 colors[kMaxPlayers];
  for (int k = 0; k < kMaxPlayers; ++k) colors[k] = pm.PlayerColorTable[k];
  pm.SavePlayers();
  pm.SaveColors();
  const std::string saved = world.root.read("save\\QuickBattle\\save0\\currents_players.txt");
  EXPECT_EQ(saved.substr(0, 18), "nbPlayers:3\r---\rid");
  EXPECT_NE(saved.find("\rWood:10\r"), std::string::npos);
  EXPECT_NE(saved.find("\rGold_inc:2\r"), std::string::npos);
  EXPECT_EQ(saved.find('\n'), std::string::npos);

  world.load();  // a new game from the same map: the records as playerinfo.txt gives them
  PlayerManager& loaded = world.players();
  loaded.PlayerColorTable[1] = Vec3(0, 0, 0);
  loaded.LoadPlayers();
  loaded.LoadColors();
  ASSERT_EQ(loaded.playerCount, 3);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    const PlayerRecord& a = before[p];
    const PlayerRecord& b = loaded.players[p];
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.team, b.team);
    EXPECT_EQ(a.playingTime, b.playingTime);
    EXPECT_EQ(a.playingType, b.playingType);
    EXPECT_EQ(a.aiLevel, b.aiLevel);
    EXPECT_EQ(a.Kills, b.Kills);
    EXPECT_EQ(a.Losts, b.Losts);
    EXPECT_EQ(world.stocksOf(p), (std::vector<int32_t>{10 + p, 20 + p, 30 + p, 40 + p}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.incomes[i], b.incomes[i]);
    EXPECT_EQ(a.recruitsIncome, b.recruitsIncome);
  }
  for (int k = 0; k < kMaxPlayers; ++k) {
    EXPECT_FLOAT_EQ(loaded.PlayerColorTable[k].x, colors[k].x) << k;
    EXPECT_FLOAT_EQ(loaded.PlayerColorTable[k].y, colors[k].y) << k;
    EXPECT_FLOAT_EQ(loaded.PlayerColorTable[k].z, colors[k].z) << k;
  }
}

TEST(PlayerSaves, ReadingCheckedAgainstTheTables) {
  World world;
  world.load();
  PlayerManager& pm = world.players();
  world.root.write("save\\QuickBattle\\save0\\currents_players.txt",
                   file({"nbPlayers:1", "---", "id:0", "name:Zero", "color:9", "team:7", "---", "id:1",
                         "NAME:ignored", "playing type:computer", "---", "id:12", "name:Beyond", "Kills:99", "---",
                         "id:2", "team:1", "color:4", "---"}));
  world.root.write("save\\QuickBattle\\save0\\colors.txt",
                   file({"0:255,0,0,", "7:1,2,3,", "-1:1,2,3,", "no index here", "3:300,-5,", "1:0,255,0,"}));
  pm.LoadPlayers();
  pm.LoadColors();
  EXPECT_EQ(pm.playerCount, 3);  // three valid "id:" lines, whatever "nbPlayers:" says
  EXPECT_STREQ(pm.players[0].name, "Zero");
  EXPECT_EQ(pm.players[0].color, 0);  // colour 9 and team 7 are outside the tables
  EXPECT_EQ(pm.players[0].team, -1);
  EXPECT_STREQ(pm.players[1].name, "Blue");  // a key in the wrong case is ignored
  EXPECT_EQ(pm.players[1].playingType, COMPUTER);
  EXPECT_EQ(pm.players[2].team, 1);
  EXPECT_EQ(pm.players[2].color, 4);
  EXPECT_FLOAT_EQ(pm.PlayerColorTable[0].x, 1.0f);
  EXPECT_FLOAT_EQ(pm.PlayerColorTable[1].y, 1.0f);
  EXPECT_FLOAT_EQ(pm.PlayerColorTable[3].x, 1.0f);  // clamped to 255
  EXPECT_FLOAT_EQ(pm.PlayerColorTable[3].y, 0.0f);
  EXPECT_FLOAT_EQ(pm.PlayerColorTable[3].z, 0.0f);  // not given

  // An empty file names no player: the map's count stays. A missing one changes nothing.
  world.root.write("save\\QuickBattle\\save0\\currents_players.txt", "");
  pm.LoadPlayers();
  EXPECT_EQ(pm.playerCount, 3);
  ChosenSaveSlot = 5;
  pm.LoadPlayers();
  pm.LoadColors();
  EXPECT_EQ(pm.playerCount, 3);
  EXPECT_STREQ(pm.players[0].name, "Zero");
}

TEST(ArmyPicture, UnitIconsStandInOneColumn) {
  float x1, y1, x2, y2;
  ArmyIconSource(0, &x1, &y1, &x2, &y2);
  EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({0, 0, 55, 55}));
  ArmyIconSource(3, &x1, &y1, &x2, &y2);
  EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({0, 165, 55, 220}));
}

TEST(DefaultData, PlayersUnitsAndCardsOfEveryMapLoad) {
  const std::string data = gametest::testDataFolder();
  ASSERT_FALSE(data.empty()) << "KELVARN_TEST_DATA is not set";
  const std::vector<gametest::DataMap> maps = gametest::mapsOf(data);
  ASSERT_FALSE(maps.empty());
  gametest::SelectionGuard guard;
  rulestest::Recorder record;
  rulestest::Recorder::current() = &record;
  const GameLinks links = rulestest::recordingLinks();
  SetGameLinks(&links);
  const GameHost host = rulestest::recordingHost();
  SetGameHost(&host);
  SetGameFileRoot(std::filesystem::path(data).parent_path().string().c_str());
  gametest::FakePictures pictures;
  for (const gametest::DataMap& entry : maps) {
    SCOPED_TRACE(entry.name);
    entry.select();
    gametest::LogCapture log;
    NewPlayerManager()->Init();
    NewMapManager()->LoadMap();
    NewUnitManager()->Init();
    NewCardManager()->Init();
    PlayerManager& pm = *GetPlayerManager();
    EXPECT_GE(pm.playerCount, 2);
    EXPECT_EQ(pm.players[0].playingType, HUMAN);
    for (int p = 0; p < pm.playerCount; ++p) {
      EXPECT_NE(pm.players[p].name[0], '\0') << p;
      EXPECT_NE(pm.players[p].armyPicture, nullptr) << p;
      // Found in exactly this case: a file system that tells case apart finds nothing else.
      const std::filesystem::path army(gametest::FakePictures::pathOf(pm.players[p].armyPicture));
      EXPECT_TRUE(std::filesystem::exists(army)) << army;
      // Every player's army is drawn in its colour.
      EXPECT_EQ(pm.players[p].tintArmy, 1) << p;
    }
    const UnitManager& units = *GetUnitManager();
    EXPECT_GE(units.typeCount, 1);
    for (int t = 0; t < units.typeCount; ++t) {
      const UnitType& type = units.types[t];
      EXPECT_NE(type.name[0], '\0') << t;
      EXPECT_GT(type.hitPoints, 0.0f) << t;
      EXPECT_GT(type.costs[0] + type.costs[1] + type.costs[2] + type.recruitsCost, 0) << t;
      EXPECT_EQ(type.saleable & ((1 << pm.playerCount) - 1), (1 << pm.playerCount) - 1) << t;
    }
    const CardManager& cards = *GetCardManager();
    EXPECT_EQ(cards.kindCount, 7);
    for (int k = 0; k < cards.kindCount; ++k) {
      EXPECT_EQ(cards.kinds[k].effect, k);
      EXPECT_NE(cards.kinds[k].kind, -1) << k;
      EXPECT_NE(cards.displayNames[k][0], '\0') << k;
      EXPECT_GT(cards.kinds[k].costs[0] + cards.kinds[k].costs[1] + cards.kinds[k].costs[2], 0) << k;
    }
    // Every starting unit type of the map exists; every owner is a player of the map.
    const MapManager& map = *GetMapManager();
    for (int r = 0; r < map.RegionCount(); ++r) {
      EXPECT_LT(map.regions[r].owner, pm.playerCount) << r;
      for (int i = 0; i < kMaxStartingUnits && map.regionInfos[r].unitTypes[i] != -1; ++i) {
        EXPECT_LT(map.regionInfos[r].unitTypes[i], units.typeCount) << r;
      }
    }
    for (const std::string& line : log.lines()) ADD_FAILURE() << line;
    DeleteCardManager();
    DeleteUnitManager();
    GetMapManager()->ReleaseMap();
    DeleteMapManager();
    GetPlayerManager()->Release();
    DeletePlayerManager();
    EXPECT_EQ(pictures.live(), 0);
  }
  SetGameFileRoot(nullptr);
  SetGameLinks(nullptr);
  SetGameHost(nullptr);
  rulestest::Recorder::current() = nullptr;
}

}  // namespace
