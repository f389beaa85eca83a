// The fight manager's orders, rounds, settlement, playing-out, bomb strike and message box, and
// the computer player's choice of an order, on the small test map: regions 0 and 1 of player 0,
// region 2 of player 1, region 3 without owner, each a 20 x 20 square with its anchor at its
// centre (region k at (30 k + 10, 10)).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ComputerPlayer.h"
#include "FightManager.h"
#include "GameLimits.h"
#include "GamePictures.h"
#include "RulesFixture.h"
#include "TextFields.h"
#include "TurnLinks.h"
#include "TurnManager.h"

using rulestest::World;

namespace {

/** Raider: attack 6, defence 2, 10 hp, speed 3; Guard: 9, 5, 12 hp, speed 4; Scout: 1, 1, 4.5 hp, speed 3. */
std::string fightUnits() {
  return rulestest::file({"id:0", "name:Raider", "icon:0", "saleable:0,1,", "attack:6", "defense:2", "hp:10", "speed:3",
                          "Wood:1", "Iron:0", "Gold:0", "recruits:1", "---",
                          "id:1", "name:Guard", "icon:1", "saleable:0,1,", "attack:9", "defense:5", "hp:12", "speed:4",
                          "Wood:1", "Iron:0", "Gold:0", "recruits:1", "---",
                          "id:2", "name:Scout", "icon:2", "saleable:0,1,", "attack:1", "defense:1", "hp:4.5",
                          "speed:3", "Wood:1", "Iron:0", "Gold:0", "recruits:1", "---"});
}

/** What the fight manager told the program: the mouse and clicks it read, the options it wrote. */
struct BoxHost {
  int mouseX = -1, mouseY = -1;
  bool press = false;  // an unlatched press of the left button
  int32_t msgboxEnoughUnit = 1, optionsChanged = 0;
  std::vector<int32_t> reported;  // regions reported as clicked
  int picks = 0;                  // active-region choices
  KGraphic *box = nullptr, *check = nullptr, *ok = nullptr;

  static BoxHost*& current() {
    static BoxHost* host = nullptr;
    return host;
  }
};

class Fights : public ::testing::Test {
 protected:
  void SetUp() override {
    world.write("units_info.txt", fightUnits());
    world.load();
    BoxHost::current() = &box;
    host = rulestest::recordingHost();
    host.messageText = [](const char* key) -> const char* {
      static std::string text;
      text = std::string("text of ") + key;
      return text.c_str();
    };
    host.mousePosition = [](int* x, int* y) {
      *x = BoxHost::current()->mouseX;
      *y = BoxHost::current()->mouseY;
    };
    host.takeLeftClick = [] {
      const bool press = BoxHost::current()->press;
      BoxHost::current()->press = false;
      return press;
    };
    host.setOption = [](HostOption o, int32_t value) {
      if (o == HostOption::MsgboxEnoughUnit) BoxHost::current()->msgboxEnoughUnit = value;
      if (o == HostOption::OptionsChanged) BoxHost::current()->optionsChanged = value;
      if (o == HostOption::TeamsOn) rulestest::Recorder::current()->teams = value != 0;
    };
    SetGameHost(&host);
    FightLinks links{};
    links.reportRegionClick = [](int32_t region) { BoxHost::current()->reported.push_back(region); };
    links.pickActiveRegion = [] { ++BoxHost::current()->picks; };
    links.boxPictures = [](KGraphic** b, KGraphic** c, KGraphic** o) {
      *b = BoxHost::current()->box;
      *c = BoxHost::current()->check;
      *o = BoxHost::current()->ok;
    };
    SetFightLinks(&links);
    fights = NewFightManager();
    fights->Init();
    world.record.phase = kMovePhase;
    for (int r = 0; r < 4; ++r) {
      RegionState& region = world.map().regions[r];
      ClearList(region.units, kMaxStacksPerRegion);
      region.mayAct = 1;
      region.moveMode = MoveMode::Normal;
      world.map().regionInfos[r].defense = 0;
    }
  }
  void TearDown() override {
    fights->Release();
    DeleteFightManager();
    DeleteComputerPlayer();
    SetFightLinks(nullptr);
    BoxHost::current() = nullptr;
  }

  /** A new stack of `amount` units of `type` with `movable` chosen, appended to the region. */
  int32_t give(int32_t region, int32_t type, int32_t amount, int32_t movable) {
    UnitManager& units = world.units();
    int32_t id = -1;
    for (int32_t s = 0; s < units.stackCount && id < 0; ++s) {
      if (units.stacks[s].killed) id = s;
    }
    if (id < 0) id = units.stackCount++;
    units.stacks[id] = UnitStack{type, amount, movable, 0, 0, 0, 0};
    AppendToList(world.map().regions[region].units, kMaxStacksPerRegion, id);
    return id;
  }
  UnitStack& stack(int32_t id) { return world.units().stacks[id]; }
  std::vector<int32_t> amounts(int32_t region) {
    std::vector<int32_t> out;
    for (int32_t id : rulestest::ids(world.map().regions[region].units, kMaxStacksPerRegion)) {
      out.push_back(stack(id).amount);
    }
    return out;
  }
  /** The regions of the next order. */
  void aim(int32_t source, int32_t target) {
    fights->sourceRegion = source;
    fights->targetRegion = target;
  }
  bool order(int32_t source, int32_t target) {
    aim(source, target);
    return fights->Order();
  }
  /** Frames until the manager is idle (at most `limit`). */
  int playOut(int limit = 2000) {
    int frames = 0;
    while (fights->IsBusy() && frames < limit) {
      fights->Update();
      ++frames;
    }
    return frames;
  }

  World world;
  BoxHost box;
  GameHost host{};
  FightManager* fights = nullptr;
};

// --- Orders and their refusals ---------------------------------------------------------------

TEST_F(Fights, RefusalsShowTheirBoxAndOnlyTheEmptyChoiceSounds) {
  struct Case {
    const char* name;
    int32_t target;
    int32_t amount;
    uint8_t mayAct;
    const char* key;
    std::vector<bool> sounds;
  };
  const Case cases[] = {
      {"one unit against a foe", 2, 1, 1, "CAN_ATTACK_MINUS", {false}},
      {"one unit to an own region", 1, 1, 1, "CAN_REINFORCE_MINUS", {false}},
      {"one unit, may not act", 2, 1, 0, "CAN_ATTACK_MINUS", {false}},
      {"units, may not act", 2, 3, 0, "ALREADY_USE_ATTACK", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearList(world.map().regions[0].units, kMaxStacksPerRegion);
    world.map().regions[0].mayAct = c.mayAct;
    world.record.clear();
    give(0, 0, c.amount, c.amount);
    EXPECT_FALSE(order(0, c.target));
    EXPECT_EQ(fights->boxShown, 1);
    EXPECT_EQ(fights->bombQuestion, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(fights->boxLines[i]), "text of " + std::string(c.key) + "_" + std::to_string(i));
    EXPECT_EQ(world.record.sounds, c.sounds);
    EXPECT_FALSE(fights->IsBusy());
    EXPECT_EQ(amounts(2), std::vector<int32_t>{});
  }
}

TEST_F(Fights, TheCutKeepsOneUnitAtHome) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> stacks;  // amount, movable
    std::vector<int32_t> movable;
  };
  const Case cases[] = {
      {{{3, 3}, {2, 2}}, {3, 1}},  // the end of the list gives up first
      {{{1, 1}}, {0}},
      {{{2, 2}, {1, 1}}, {2, 0}},
      {{{3, 1}, {2, 0}}, {1, 0}},  // already one at home: unchanged
      {{{2, 5}}, {1}},             // more chosen than there are: cut to the amount, then to one at home
  };
  for (const Case& c : cases) {
    ClearList(world.map().regions[0].units, kMaxStacksPerRegion);
    std::vector<int32_t> ids;
    for (const auto& s : c.stacks) ids.push_back(give(0, 0, s.first, s.second));
    world.map().regions[0].mayAct = 0;  // refused after the cut, which stays
    order(0, 2);
    std::vector<int32_t> movable;
    for (int32_t id : ids) movable.push_back(stack(id).movable);
    EXPECT_EQ(movable, c.movable);
  }
}

TEST_F(Fights, OrdersAreDroppedSilentlyBetweenTeamMatesAndFromAnotherPlayersRegion) {
  world.player(0).team = 1;
  world.player(1).team = 1;
  give(0, 0, 3, 3);
  give(2, 0, 1, 1);
  world.record.teams = true;
  EXPECT_FALSE(order(0, 2));
  EXPECT_EQ(fights->boxShown, 0);
  EXPECT_FALSE(fights->IsBusy());
  EXPECT_EQ(world.map().regions[0].mayAct, 1);

  // A region without owner is nobody's team-mate.
  EXPECT_FALSE(order(0, 3));
  EXPECT_TRUE(fights->IsBusy());
  playOut();

  // Player 1's region cannot give player 0's order.
  give(1, 0, 3, 3);
  give(2, 0, 3, 3);
  EXPECT_FALSE(order(2, 1));
  EXPECT_FALSE(fights->IsBusy());
  EXPECT_EQ(fights->boxShown, 0);

  world.record.teams = false;
  world.map().regions[0].mayAct = 1;
  EXPECT_FALSE(order(1, 2));
  EXPECT_TRUE(fights->IsBusy());
}

// --- Rounds ----------------------------------------------------------------------------------

TEST(RatioStepTable, StepsByTheWholePartOfTheRatio) {
  const std::pair<float, float> table[] = {{0.1f, 1.0f}, {1.99f, 1.0f}, {2.0f, 1.5f}, {3.0f, 2.0f}, {4.5f, 2.5f},
                                           {5.0f, 3.0f}, {6.9f, 3.5f},  {7.0f, 4.0f}, {50.0f, 4.0f}, {-3.0f, 1.0f}};
  for (const auto& row : table) EXPECT_EQ(RatioStepTable(row.first), row.second) << row.first;
}

TEST_F(Fights, EqualSpeedTimesFactorLetsTheAttackerStrike) {
  // Scouts (speed 3) on both sides, equal totals: both factors 1.0.
  give(0, 2, 2, 2);
  give(2, 2, 2, 2);
  aim(0, 2);
  fights->SetUpFight();
  ASSERT_TRUE(fights->ComputeRound());
  const FightRound& r = fights->rounds.back();
  EXPECT_EQ(r.attackFactor, r.defenceFactor);
  EXPECT_EQ(r.strikingRegion, 0);
  EXPECT_EQ(r.struckRegion, 2);

  // A faster defender strikes: 4 x 1.5 against 3 x 1.0.
  ClearList(world.map().regions[2].units, kMaxStacksPerRegion);
  give(2, 1, 1, 1);
  fights->rounds.clear();
  fights->SetUpFight();
  ASSERT_TRUE(fights->ComputeRound());
  EXPECT_EQ(fights->rounds.back().strikingRegion, 2);
}

TEST_F(Fights, PowerCarriesOverToTheNextUnitsAndEachFallIsRecorded) {
  const int32_t attacker = give(0, 0, 2, 2);
  const int32_t defender = give(2, 0, 3, 3);  // three 10-hit-point units
  aim(0, 2);
  fights->SetUpFight();
  EXPECT_EQ(stack(defender).hitPointsLeft, 30);
  FightRound r;
  r.attackerFastestSlot = 0;
  r.defenderWeakestSlot = 0;
  r.strikingRegion = 0;
  r.struckRegion = 2;
  r.power = 25;
  fights->rounds.push_back(r);
  ASSERT_TRUE(fights->ApplyRound());
  const float* cells = fights->defenderHitPoints[0];
  EXPECT_EQ(std::vector<float>(cells, cells + 4), (std::vector<float>{0.0f, 0.0f, 5.0f, -1.0f}));
  EXPECT_EQ(stack(defender).lost, 2);
  EXPECT_EQ(stack(attacker).strikes, 1);
  ASSERT_EQ(fights->killPairs.size(), 2u);
  for (const KillPair& pair : fights->killPairs) EXPECT_EQ(std::make_pair(pair.attacker, pair.defender), std::make_pair(0, 1));

  // Units that already struck cannot be hurt: with two of the three struck, 10 hit points are
  // all the power can take.
  fights->killPairs.clear();
  fights->SetUpFight();
  stack(defender).strikes = 2;
  ASSERT_TRUE(fights->ApplyRound());
  EXPECT_EQ(stack(defender).hitPointsLeft, 20);
  EXPECT_EQ(stack(defender).lost, 1);
  EXPECT_EQ(fights->killPairs.size(), 1u);

  // With fewer hit points left than its struck units hold, a stack takes nothing, and gains nothing.
  stack(defender).strikes = 3;
  ASSERT_TRUE(fights->ApplyRound());
  EXPECT_EQ(stack(defender).hitPointsLeft, 20);
  EXPECT_EQ(stack(defender).lost, 1);

  fights->rounds.clear();
  EXPECT_FALSE(fights->ApplyRound());
}

TEST_F(Fights, TenUnitStacksKeepTheirEndMarkerInTheirOwnRow) {
  give(0, 0, 11, 11);
  give(2, 0, 10, 10);
  give(2, 1, 2, 2);
  aim(0, 2);
  fights->SetUpFight();
  EXPECT_EQ(fights->defenderHitPoints[0][9], 10.0f);
  EXPECT_EQ(fights->defenderHitPoints[0][kUnitCells], -1.0f);
  EXPECT_EQ(fights->defenderHitPoints[1][0], 12.0f);  // the next stack is untouched
  EXPECT_EQ(fights->defenderHitPoints[1][2], -1.0f);
  EXPECT_EQ(fights->attackerHitPoints[0][kUnitCells], -1.0f);
  EXPECT_EQ(stack(world.map().regions[0].units[0]).hitPointsLeft, 110);
}

TEST_F(Fights, EndReasons) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> attackers, defenders;  // type, amount
    int32_t defense;
    const char* reason;
  };
  const Case cases[] = {
      {"one attacker", {{0, 2}}, {{0, 1}}, 0, "Not Enought Attacking units left"},
      {"no defender, no defence", {{0, 3}}, {}, 0, "Not Enought units available to defend"},
      {"no defender", {{0, 3}}, {}, 4, "Unavailable defending faster unit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int r : {0, 2}) ClearList(world.map().regions[r].units, kMaxStacksPerRegion);
    for (const auto& s : c.attackers) give(0, s.first, s.second, s.second);
    for (const auto& s : c.defenders) give(2, s.first, s.second, s.second);
    world.map().regionInfos[2].defense = c.defense;
    world.map().regions[0].mayAct = 1;
    world.map().regions[2].owner = 1;
    EXPECT_FALSE(order(0, 2));
    EXPECT_STREQ(fights->endReason, c.reason);
    EXPECT_TRUE(fights->rounds.empty());
    EXPECT_EQ(fights->conquered, c.defenders.empty() ? 1 : 0);
    playOut();
  }
  // Every type at 1000 hit points or more cannot be the weakest.
  for (int r : {0, 2}) ClearList(world.map().regions[r].units, kMaxStacksPerRegion);
  world.units().types[1].hitPoints = 1000.0f;
  give(0, 0, 3, 3);
  give(2, 1, 2, 2);
  aim(0, 2);
  fights->SetUpFight();
  EXPECT_FALSE(fights->ComputeRound());
  EXPECT_STREQ(fights->endReason, "Unavailable defending weakest unit");
}

// One fight worked out by hand. Seed 10 draws 71, 16899, 3272, then 13694, 13697, 18296, 6722,
// 3012, 11726, 1899, 4374 for the explosion.
// Three of four Raiders (one stays home) attack two Guards in an entrenched region of defence 3.
// Round 1: attack 3 x 6 = 18, defence 2 x 5 + 3 = 13; ratios 1.38 and 0.72, both factors 1.0;
//   the Guards are faster (4 > 3): they strike the Raiders. Defence value (0 + 2) x 1.0 = 2,
//   attack value 9 x 1.0 = 9, diff 3, power 71 mod 3 + 3 = 5. Raiders' cells 5, 10, 10.
// Round 2: the Guards have struck: defence 1 x 5 + 3 = 8, ratio 2.25 gives the attacker 1.5, and
//   3 x 1.5 > 4: the Raiders strike. The entrenched region defends with 6: defence value
//   (6 + 5) x 1.0 = 11, attack value 6 x 1.5 = 9, diff 1, power 1. Guards' first cell 11.
// Round 3: two Raiders left to act: attack 12, defence 8, factors 1.0, the Guards strike again:
//   power 3272 mod 3 + 3 = 5 takes the first Raider's last 5: one Raider falls.
// Round 4: one Raider left to act: "Not Enought Attacking units left". The Guards hold.
TEST_F(Fights, AFightWorkedOutByHandFromASeed) {
  const int32_t raiders = give(0, 0, 4, 4);
  const int32_t guards = give(2, 1, 2, 2);
  world.map().regionInfos[2].defense = 3;
  world.map().regions[2].moveMode = MoveMode::Entrenched;
  SeedGameRandom(10);
  EXPECT_FALSE(order(0, 2));

  ASSERT_EQ(fights->rounds.size(), 3u);
  struct Expected {
    int32_t attackTotal, defenceTotal;
    float attackFactor, defenceFactor;
    int32_t striking, regionDefence, defenceValue, attackValue, diff, power;
  };
  const Expected expected[] = {
      {18, 13, 1.0f, 1.0f, 2, 0, 2, 9, 3, 5},
      {18, 8, 1.5f, 1.0f, 0, 6, 11, 9, 1, 1},
      {12, 8, 1.0f, 1.0f, 2, 0, 2, 9, 3, 5},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("round " + std::to_string(i + 1));
    const FightRound& r = fights->rounds[i];
    const Expected& e = expected[i];
    EXPECT_EQ(r.attackTotal, e.attackTotal);
    EXPECT_EQ(r.defenceTotal, e.defenceTotal);
    EXPECT_EQ(r.attackFactor, e.attackFactor);
    EXPECT_EQ(r.defenceFactor, e.defenceFactor);
    EXPECT_EQ(r.strikingRegion, e.striking);
    EXPECT_EQ(r.struckRegion, e.striking == 2 ? 0 : 2);
    EXPECT_EQ(r.regionDefence, e.regionDefence);
    EXPECT_EQ(r.defenceValue, e.defenceValue);
    EXPECT_EQ(r.attackValue, e.attackValue);
    EXPECT_EQ(r.diff, e.diff);
    EXPECT_EQ(r.power, e.power);
  }
  EXPECT_STREQ(fights->endReason, "Not Enought Attacking units left");
  EXPECT_EQ(std::vector<float>(fights->attackerHitPoints[0], fights->attackerHitPoints[0] + 4),
            (std::vector<float>{0.0f, 10.0f, 10.0f, -1.0f}));
  EXPECT_EQ(fights->defenderHitPoints[0][0], 11.0f);
  EXPECT_EQ(stack(raiders).movable, 3);
  EXPECT_EQ(stack(raiders).lost, 1);

  // Settled: one fallen attacker, the target holds, the explosion on its anchor (70, 10).
  EXPECT_EQ(world.player(0).Losts, 1);
  EXPECT_EQ(world.player(1).Losts, 0);
  EXPECT_EQ(world.player(0).Kills, 0);
  EXPECT_EQ(fights->conquered, 0);
  EXPECT_EQ(fights->attackerLosses.slot, 1);
  EXPECT_EQ(fights->attackerLosses.remaining, 1);
  EXPECT_EQ(fights->defenderLosses.remaining, 0);
  EXPECT_EQ(fights->transfer.remaining, -1);
  ASSERT_EQ(fights->killQueue.size(), 1u);
  EXPECT_EQ(fights->killQueue.front().attacker, 1);
  const float offsets[4][2] = {{47, 44}, {-28, 46}, {-24, -38}, {24, 49}};  // dx, dy
  EXPECT_EQ(fights->explosionPositions[0].x, 70.0f);
  EXPECT_EQ(fights->explosionPositions[0].y, 10.0f);
  for (int s = 1; s < 5; ++s) {
    EXPECT_EQ(fights->explosionPositions[s].x, 70.0f + offsets[s - 1][0]) << s;
    EXPECT_EQ(fights->explosionPositions[s].y, 10.0f + offsets[s - 1][1]) << s;
  }
  EXPECT_EQ(GameRandom(), 28541);  // the twelfth draw: nothing else was drawn

  // Frame 1 waits, frame 2 takes the fallen Raider off, frame 3 ends the order.
  world.pictures.clearCalls();
  EXPECT_FALSE(fights->Update());
  EXPECT_EQ(stack(raiders).amount, 4);
  EXPECT_FALSE(fights->Update());
  EXPECT_EQ(stack(raiders).amount, 3);
  EXPECT_EQ(stack(raiders).movable, 2);
  EXPECT_TRUE(fights->IsBusy());
  EXPECT_TRUE(fights->Update());
  EXPECT_FALSE(fights->IsBusy());
  EXPECT_EQ(world.map().regions[0].mayAct, 0);
  EXPECT_EQ(world.map().regions[2].owner, 1);
  EXPECT_EQ(amounts(2), std::vector<int32_t>{2});
  EXPECT_EQ(stack(guards).strikes, 0);
  EXPECT_EQ(stack(raiders).lost, 0);
  EXPECT_EQ(box.picks, 1);
  EXPECT_TRUE(box.reported.empty());

  // The explosion's sheet frames 0, 0, 1 at the anchor less 80.
  std::vector<std::vector<float>> draws;
  for (const auto& call : world.pictures.calls()) {
    if (call.picture == gametest::FakePictures::idOf(fights->explosionImage)) {
      draws.push_back({call.a, call.b, static_cast<float>(call.dx), static_cast<float>(call.dy)});
    }
  }
  EXPECT_EQ(draws, (std::vector<std::vector<float>>{{0, 0, -10, -70}, {0, 0, -10, -70}, {160, 0, -10, -70}}));
}

// --- Playing out -----------------------------------------------------------------------------

TEST_F(Fights, AMoveOfFiveUnitsArrivesUnitByUnit) {
  const int32_t from = give(0, 0, 6, 6);
  EXPECT_TRUE(order(0, 1));
  EXPECT_EQ(world.map().regions[0].mayAct, 0);
  EXPECT_EQ(fights->transfer.remaining, 5);
  std::vector<int32_t> arrived;
  while (fights->transfer.remaining > 0 && arrived.size() < 50) {
    EXPECT_FALSE(fights->Update());
    arrived.push_back(amounts(1).empty() ? 0 : amounts(1)[0]);
  }
  EXPECT_EQ(arrived, (std::vector<int32_t>{0, 1, 2, 2, 3, 3, 4, 5}));
  EXPECT_TRUE(fights->Update());
  EXPECT_FALSE(fights->IsBusy());
  EXPECT_EQ(stack(from).amount, 1);
  EXPECT_EQ(fights->sourceRegion, 1);
  EXPECT_EQ(world.map().regions[1].selected, 1);
  EXPECT_EQ(box.reported, std::vector<int32_t>{1});
  EXPECT_EQ(stack(world.map().regions[1].units[0]).movable, 5);  // wholly movable again
}

TEST_F(Fights, AConquestTakesOffTheFallenThenMovesTheSurvivorsInAndChangesTheOwner) {
  // Three Raiders chosen against one Scout of an unowned region. One Raider stays at home, so
  // two attack: 12 against 1, the attack factor 4.0 and the defence factor 1.0; at equal speed
  // the attackers strike first, with a power of at least (6 x 4 - 1) / 2 = 11 against the
  // Scout's 4 hit points. The Scout falls in the first round; one attacker has struck and the
  // other alone may not go on, so the fight ends there: no attacker falls, two move in.
  give(0, 0, 3, 3);
  give(3, 2, 1, 1);
  SeedGameRandom(3);
  EXPECT_FALSE(order(0, 3));
  ASSERT_EQ(fights->conquered, 1);
  EXPECT_EQ(fights->transfer.remaining, 2);
  const int frames = playOut();
  EXPECT_LT(frames, 2000);
  EXPECT_EQ(world.map().regions[3].owner, 0);
  EXPECT_EQ(fights->sourceRegion, 3);
  EXPECT_EQ(box.reported, std::vector<int32_t>{3});
  EXPECT_EQ(amounts(3), std::vector<int32_t>{2});
  EXPECT_EQ(amounts(0), std::vector<int32_t>{1});
  EXPECT_EQ(world.player(0).Losts, 0);
  EXPECT_EQ(world.player(0).Kills, 0);
}

TEST_F(Fights, FallsLeaveInTheirOrderAboutFortyFramesApartPerSide) {
  // Settled as a fight in which a Guard, a Raider, a Guard and a Guard fell, in this order.
  const int32_t raiders = give(0, 0, 5, 4);
  const int32_t guards = give(2, 1, 3, 3);
  const int32_t other = give(1, 0, 2, 0);
  aim(0, 2);
  stack(raiders).lost = 1;
  stack(guards).lost = 3;
  for (const auto& pair : {KillPair(0, 1), KillPair(1, 0), KillPair(0, 1), KillPair(0, 1)}) fights->killPairs.push_back(pair);
  fights->SettleFight();
  EXPECT_EQ(world.player(1).Losts, 3);
  EXPECT_EQ(world.player(0).Losts, 1);
  EXPECT_EQ(fights->transfer.remaining, 3);

  std::vector<std::pair<char, int>> falls;  // side, frame
  std::vector<int> arrivals;                // frames in which a unit came into the target
  int32_t attackers = 1, defenders = 3, inTargetBefore = 3;
  for (int frame = 1; frame < 400 && fights->IsBusy(); ++frame) {
    fights->Update();
    // A counter that goes idle (-1) has nothing more to hand out.
    if (fights->attackerLosses.remaining >= 0 && fights->attackerLosses.remaining < attackers) falls.push_back({'A', frame});
    if (fights->defenderLosses.remaining >= 0 && fights->defenderLosses.remaining < defenders) falls.push_back({'D', frame});
    // The target's units: the Guards as they fall, then the Raiders as they move in.
    int32_t inTarget = 0;
    for (int32_t a : amounts(2)) inTarget += a;
    if (inTarget > inTargetBefore) arrivals.push_back(frame);
    attackers = fights->attackerLosses.remaining;
    defenders = fights->defenderLosses.remaining;
    inTargetBefore = inTarget;
  }
  ASSERT_EQ(falls.size(), 4u);
  EXPECT_EQ(std::string({falls[0].first, falls[1].first, falls[2].first, falls[3].first}), "DADD");
  EXPECT_EQ(falls[0].second, 2);
  EXPECT_EQ(falls[1].second, 4);
  for (int i : {2, 3}) {
    const int gap = falls[i].second - falls[i == 2 ? 0 : 2].second;
    EXPECT_GE(gap, 38) << i;
    EXPECT_LE(gap, 42) << i;
  }
  EXPECT_EQ(arrivals.size(), 3u);
  EXPECT_GT(arrivals.front(), falls[3].second);
  EXPECT_EQ(world.map().regions[2].owner, 0);
  EXPECT_EQ(amounts(2), std::vector<int32_t>{3});
  EXPECT_EQ(amounts(0), std::vector<int32_t>{1});
  EXPECT_EQ(fights->sourceRegion, 2);
  EXPECT_EQ(box.reported, std::vector<int32_t>{2});
  EXPECT_EQ(stack(other).movable, 2);  // every stack wholly movable again
  // The Guards' slot, freed by their last fall, is the first arriving unit's.
  EXPECT_EQ(world.map().regions[2].units[0], guards);
}

TEST_F(Fights, TheExplosionShowsTwoStagesOfTwentyFramesThenRestsTwenty) {
  give(0, 0, 3, 3);
  give(2, 1, 3, 3);
  aim(0, 2);
  fights->SettleFight();
  fights->resultPending = 0;  // only the explosion is left
  std::vector<int> stages;
  int frames = 0;
  const int id = gametest::FakePictures::idOf(fights->explosionImage);
  while (fights->IsBusy() && frames < 200) {
    world.pictures.clearCalls();
    fights->Update();
    ++frames;
    int drawn = 0, sheetFrame = -1;
    for (const auto& call : world.pictures.calls()) {
      if (call.picture != id) continue;
      ++drawn;
      sheetFrame = static_cast<int>(call.a / 160 + 4 * (call.b / 160));
    }
    stages.push_back(drawn ? sheetFrame : -1);
  }
  EXPECT_EQ(frames, 60);
  const std::vector<int> first(stages.begin(), stages.begin() + 20), second(stages.begin() + 20, stages.begin() + 40);
  const std::vector<int> sheet = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9};
  EXPECT_EQ(first, sheet);
  EXPECT_EQ(second, sheet);
  EXPECT_EQ(std::vector<int>(stages.begin() + 40, stages.end()), std::vector<int>(20, -1));
}

TEST_F(Fights, ClearKeepsTheBoxAndTheBombQuestion) {
  fights->ShowMessage(0);
  fights->bombTargetMode = 1;
  fights->Clear();
  EXPECT_EQ(fights->boxShown, 1);
  EXPECT_EQ(fights->bombQuestion, 1);
  EXPECT_EQ(fights->bombTargetMode, 1);
  EXPECT_FALSE(fights->IsBusy());
}

TEST_F(Fights, OneAttackerAgainstAnEmptyRegionConquersWithoutARound) {
  give(0, 0, 2, 2);
  EXPECT_FALSE(order(0, 3));
  EXPECT_STREQ(fights->endReason, "Not Enought Attacking units left");
  EXPECT_EQ(playOut(), 3);  // a frame's wait, the move-in, the end
  EXPECT_EQ(world.map().regions[3].owner, 0);
  EXPECT_EQ(amounts(3), std::vector<int32_t>{1});
  EXPECT_EQ(amounts(0), std::vector<int32_t>{1});
}

TEST_F(Fights, ATransferIntoAFullRegionEndsWithTheUnitsAtHome) {
  for (int i = 0; i < kMaxStacksPerRegion; ++i) give(1, 1, 1, 1);  // ten stacks of Guards
  give(0, 0, 3, 3);
  gametest::LogCapture log;
  EXPECT_TRUE(order(0, 1));
  EXPECT_LT(playOut(), 100);
  EXPECT_EQ(amounts(0), std::vector<int32_t>{3});
  EXPECT_EQ(amounts(1).size(), 10u);
  EXPECT_TRUE(log.contains("no room"));
}

TEST_F(Fights, AMoveWithoutAFreeStackSlotEndsWithTheUnitsAtHome) {
  give(0, 0, 3, 3);
  give(1, 1, 1, 1);
  UnitManager& units = world.units();
  for (int32_t s = units.stackCount; s < kMaxUnitStacks; ++s) units.stacks[s] = UnitStack{1, 1, 0, 0, 0, 0, 0};
  units.stackCount = kMaxUnitStacks;
  EXPECT_TRUE(order(0, 1));
  EXPECT_LT(playOut(), 100);
  EXPECT_EQ(amounts(0), std::vector<int32_t>{3});
  EXPECT_EQ(amounts(1), std::vector<int32_t>{1});
  EXPECT_EQ(units.stackCount, kMaxUnitStacks);
}

TEST_F(Fights, ATransferWhoseRegionsAreGoneComesToItsEnd) {
  // A move under way whose source or target is no region of the map any more (a region beyond
  // the map, as after the map was reloaded smaller): the order still ends.
  for (const auto& regions : {std::pair<int32_t, int32_t>{0, 40}, {40, 1}, {-1, 1}}) {
    world.map().regions[0].mayAct = 1;
    give(0, 0, 3, 3);
    ASSERT_TRUE(order(0, 1));
    fights->sourceRegion = regions.first;
    fights->targetRegion = regions.second;
    EXPECT_LT(playOut(), 10) << regions.first << " -> " << regions.second;
    EXPECT_EQ(fights->transfer.remaining, -1);
    fights->Clear();
  }
}

TEST_F(Fights, ANewOrderStartsWithoutTheRestOfAnEarlierExplosion) {
  fights->explosionTimer = 4.5f;  // stopped half-way through its second stage
  fights->explosionVisible[1] = 1;
  give(0, 0, 3, 3);
  EXPECT_TRUE(order(0, 1));
  EXPECT_EQ(fights->explosionTimer, 10.0f);
  EXPECT_EQ(fights->explosionVisible[1], 0);
  world.pictures.clearCalls();
  fights->Update();
  EXPECT_TRUE(world.pictures.calls().empty());
}

TEST_F(Fights, AFallThatCannotBePlayedDoesNotStallTheQueue) {
  give(0, 0, 3, 3);
  aim(0, 2);
  fights->resultPending = 1;
  fights->killQueue.emplace_back(1, 0);
  fights->killQueue.emplace_back(0, 1);
  fights->defenderLosses = {1, 1, 1.0f};  // claims a loss the target's stacks do not have
  EXPECT_LT(playOut(), 100);
  EXPECT_TRUE(fights->killQueue.empty());
  EXPECT_EQ(amounts(0), std::vector<int32_t>{3});
}

TEST_F(Fights, TheStepByStepWindowRunsOnTheManagersRounds) {
  give(0, 0, 4, 3);
  give(2, 1, 2, 2);
  aim(0, 2);
  ASSERT_TRUE(GetTurnLinks().openFightDetails());
  EXPECT_TRUE(GetTurnLinks().fightDetailsOpen());
  EXPECT_EQ(fights->rounds.size(), 1u);       // computed and shown, not applied
  EXPECT_TRUE(fights->killPairs.empty());
  EXPECT_FALSE(fights->IsBusy());
}

// --- The bomb --------------------------------------------------------------------------------

class Bombs : public Fights {
 protected:
  void armFrom(int32_t region, int32_t target) {
    ASSERT_TRUE(world.cards().AddCardToRegion(region, 2, 0));  // ATOMIC
    fights->sourceRegion = region;
    fights->ShowMessage(region);
    fights->bombTargetMode = 1;
    fights->ArmBomb(target);
  }
};

TEST_F(Bombs, ThreeStepsKillThreeUnitsAndTheLastTakesTheRegion) {
  give(0, 0, 4, 0);
  give(2, 1, 3, 0);
  armFrom(0, 2);
  EXPECT_TRUE(fights->IsBusy());
  EXPECT_EQ(fights->boxShown, 0);
  EXPECT_EQ(world.map().regions[0].cards[0], -1);  // the card is used
  std::vector<std::vector<int32_t>> seen;
  for (int f = 0; f < 4; ++f) {
    EXPECT_FALSE(fights->Update());
    seen.push_back(amounts(2));
  }
  EXPECT_EQ(seen, (std::vector<std::vector<int32_t>>{{3}, {2}, {1}, {1}}));
  EXPECT_EQ(world.map().regions[2].owner, 0);
  EXPECT_EQ(world.units().stacks[world.map().regions[2].units[0]].type, 0);
  EXPECT_EQ(world.units().stacks[world.map().regions[2].units[0]].movable, 0);
  EXPECT_EQ(world.player(1).Losts, 3);
  EXPECT_EQ(world.player(0).Kills, 3);
  EXPECT_EQ(fights->bombGrowth, 3.0f);
  EXPECT_TRUE(fights->Update());
  EXPECT_FALSE(fights->IsBusy());
  EXPECT_EQ(amounts(0), std::vector<int32_t>{3});
  EXPECT_EQ(world.map().regions[0].mayAct, 0);
  EXPECT_EQ(fights->sourceRegion, -1);
}

TEST_F(Bombs, TheStrikeEndsWhenTheSourceCanNoLongerSpareAUnit) {
  give(0, 0, 2, 0);
  give(3, 1, 1, 0);  // an unowned region: nobody's losses are counted
  armFrom(0, 3);
  EXPECT_LT(playOut(), 20);
  EXPECT_EQ(world.map().regions[3].owner, 0);
  EXPECT_EQ(amounts(3), std::vector<int32_t>{1});
  EXPECT_EQ(amounts(0), std::vector<int32_t>{1});
  EXPECT_EQ(world.player(0).Kills, 1);
}

TEST_F(Bombs, ArmingWithoutAnAtomicCardOnlyHidesThePrompt) {
  give(0, 0, 4, 0);
  give(2, 1, 3, 0);
  fights->sourceRegion = 0;
  fights->ShowMessage(0);
  fights->bombTargetMode = 1;
  fights->ArmBomb(2);
  EXPECT_EQ(fights->boxShown, 0);
  EXPECT_EQ(fights->bombTargetMode, 0);
  EXPECT_EQ(fights->strikeArmed, 0);
  EXPECT_FALSE(fights->IsBusy());
  EXPECT_EQ(amounts(2), std::vector<int32_t>{3});

  fights->ArmBomb(2);  // outside the target choice: nothing
  EXPECT_FALSE(fights->IsBusy());
}

TEST_F(Bombs, TheTargetChoiceEndsWithThePlayersTurn) {
  fights->sourceRegion = 0;
  fights->ShowMessage(0);
  fights->bombTargetMode = 1;
  fights->ResetOrderRegions();
  EXPECT_EQ(fights->bombTargetMode, 0);
  EXPECT_EQ(fights->boxShown, 0);
  EXPECT_EQ(fights->sourceRegion, -1);
}

// --- The message box -------------------------------------------------------------------------

class Box : public Fights {
 protected:
  void SetUp() override {
    Fights::SetUp();
    world.pictures.sizes = {{"msgbox.png", {300, 250}}, {"slot.png", {19, 19}}, {"buttonOK.png", {80, 30}}};
    box.box = LoadPicture("msgbox.png");
    box.check = LoadPicture("slot.png");
    box.ok = LoadPicture("buttonOK.png");
  }
  void TearDown() override {
    DeletePicture(box.box);
    DeletePicture(box.check);
    DeletePicture(box.ok);
    Fights::TearDown();
  }
  // 1024 x 768: bx = 362, by = 134, cy = 259.
  void clickAt(int x, int y) {
    box.mouseX = x;
    box.mouseY = y;
    box.press = true;
    fights->HandleMessageInput();
  }
  int drawsOf(KGraphic* picture) {
    int n = 0;
    for (const auto& call : world.pictures.calls()) n += call.picture == gametest::FakePictures::idOf(picture);
    return n;
  }
};

TEST_F(Box, TheNeverShowAgainBoxSwitchesTheNoticeOff) {
  fights->ShowBox("BUY_CARDS_OR_UNITS");
  fights->DrawMessage();
  EXPECT_EQ(drawsOf(box.check), 1);
  clickAt(362 + 40, 259 + 60);
  EXPECT_EQ(fights->boxShown, 0);
  EXPECT_EQ(box.msgboxEnoughUnit, 0);
  EXPECT_EQ(box.optionsChanged, 1);

  // Another box has no check box there, even when its first line reads the same: the same click
  // does nothing.
  fights->ShowBox("CAN_ATTACK_MINUS");
  CopyText(fights->boxLines[0], MessageText("BUY_CARDS_OR_UNITS_0"));
  world.pictures.clearCalls();
  fights->DrawMessage();
  EXPECT_EQ(drawsOf(box.check), 0);
  box.msgboxEnoughUnit = 1;
  clickAt(362 + 40, 259 + 60);
  EXPECT_EQ(fights->boxShown, 1);
  EXPECT_EQ(box.msgboxEnoughUnit, 1);
}

TEST_F(Box, TheBoxLiesAboveTheMiddleWithItsOkButtonLitUnderTheMouse) {
  fights->ShowBox("CAN_ATTACK_MINUS");
  box.mouseX = 362 + 40;
  box.mouseY = 134 + 210;
  fights->DrawMessage();
  std::vector<std::vector<float>> draws;
  for (const auto& call : world.pictures.calls()) {
    const int p = call.picture;
    const float which = p == gametest::FakePictures::idOf(box.box) ? 0.0f : (p == gametest::FakePictures::idOf(box.ok) ? 1.0f : 2.0f);
    draws.push_back({which, call.x, call.y, call.c, call.d, call.bl, call.alpha});
  }
  EXPECT_EQ(draws, (std::vector<std::vector<float>>{{0, 362, 134, 300, 250, 1, 1},
                                                    {1, 392, 334, 80, 30, 1, 1},
                                                    {1, 392, 334, 80, 30, 0, 1}}));
  fights->boxShown = 0;
  world.pictures.clearCalls();
  fights->DrawMessage();
  EXPECT_TRUE(world.pictures.calls().empty());
}

TEST_F(Box, OkAndTheCloseCornerHideTheBox) {
  fights->ShowBox("CAN_ATTACK_MINUS");
  box.mouseX = 362 + 40;
  box.mouseY = 134 + 210;
  fights->HandleMessageInput();  // no press: nothing
  EXPECT_EQ(fights->boxShown, 1);
  clickAt(362 + 40, 134 + 210);
  EXPECT_EQ(fights->boxShown, 0);
  fights->ShowBox("CAN_ATTACK_MINUS");
  clickAt(362 + 240, 134 + 30);
  EXPECT_EQ(fights->boxShown, 0);
  fights->ShowBox("CAN_ATTACK_MINUS");
  clickAt(362 + 30, 134 + 210);  // on the OK button's edge: outside
  EXPECT_EQ(fights->boxShown, 1);
}

TEST_F(Box, WhileTheGameIsOverThePressOnOkIsTheEndOfGameWindows) {
  // A player who has lost every region still gets the notice box in each move turn, under the
  // end-of-game window whose OK lies on the box's OK.
  NewTurnManager()->Init();
  GetTurnManager()->gameOver = 1;
  fights->ShowBox("BUY_CARDS_OR_UNITS");
  for (const auto& at : {std::pair<int, int>{362 + 40, 134 + 210}, {362 + 240, 134 + 30}, {362 + 40, 259 + 60}}) {
    clickAt(at.first, at.second);
    EXPECT_EQ(fights->boxShown, 1) << at.first << "," << at.second;
    EXPECT_TRUE(box.press) << "the press is left for the window";
    box.press = false;
  }
  EXPECT_EQ(box.msgboxEnoughUnit, 1);
  GetTurnManager()->gameOver = 0;
  clickAt(362 + 40, 134 + 210);
  EXPECT_EQ(fights->boxShown, 0);
  DeleteTurnManager();
}

TEST_F(Box, OkOnTheBombQuestionAsksForTheTarget) {
  fights->ShowMessage(0);
  EXPECT_STREQ(fights->boxLines[0], "text of LAUNCH_ATOMIC_BOMB_0");
  clickAt(362 + 40, 134 + 210);
  EXPECT_EQ(fights->bombTargetMode, 1);
  EXPECT_EQ(fights->boxShown, 1);
  EXPECT_STREQ(fights->boxLines[2], "text of SELECT_THE_REGION_2");
  clickAt(362 + 40, 134 + 210);  // ignored while the target is chosen
  EXPECT_EQ(fights->bombTargetMode, 1);
  EXPECT_EQ(fights->boxShown, 1);
  world.pictures.clearCalls();
  fights->DrawMessage();
  ASSERT_FALSE(world.pictures.calls().empty());
  EXPECT_EQ(world.pictures.calls().front().alpha, 0.5f);
  fights->ShowBox("NOT_ENOUGH_UNITS");  // every box shown ends the choice
  EXPECT_EQ(fights->bombTargetMode, 0);
}

TEST_F(Box, TheBombQuestionEndsWithTheTurnAndOnlyItsOwnersCardIsFired) {
  // Player 0 is asked about the card of its region 0; the turn passes before it answers.
  give(0, 0, 4, 0);
  give(2, 1, 3, 0);
  ASSERT_TRUE(world.cards().AddCardToRegion(0, 2, 0));  // ATOMIC
  const int32_t card = world.map().regions[0].cards[0];
  fights->sourceRegion = 0;
  fights->ShowMessage(0);
  world.record.player = 1;
  GetTurnLinks().clearOrder();  // what every change of player does
  EXPECT_EQ(fights->boxShown, 0);
  EXPECT_EQ(fights->bombQuestion, 0);
  // Player 1 presses where OK was, then double-clicks player 0's region 2... nothing is armed.
  clickAt(362 + 40, 134 + 210);
  EXPECT_EQ(fights->bombTargetMode, 0);
  fights->sourceRegion = 0;
  fights->ArmBomb(2);
  EXPECT_FALSE(fights->IsBusy());
  EXPECT_EQ(fights->strikeArmed, 0);
  EXPECT_EQ(world.map().regions[0].cards[0], card) << "the card stays";
  EXPECT_EQ(amounts(2), std::vector<int32_t>{3});

  // A target choice that is open anyway arms nothing with a card of another player than the
  // current one; the current player's own card is fired.
  fights->bombRegion = 0;
  fights->bombTargetMode = 1;
  fights->ArmBomb(2);
  EXPECT_EQ(fights->strikeArmed, 0);
  EXPECT_EQ(world.map().regions[0].cards[0], card);
  world.record.player = 0;
  fights->bombRegion = 0;
  fights->bombTargetMode = 1;
  fights->ArmBomb(2);
  EXPECT_EQ(fights->strikeArmed, 1);
  EXPECT_EQ(world.map().regions[0].cards[0], -1);
}

// --- The game's limits -------------------------------------------------------------------------

TEST_F(Fights, TheLargestRegionsMoveAndFightWithinTheirLimits) {
  {
    SCOPED_TRACE("a move of ten full stacks");
    for (int i = 0; i < kMaxStacksPerRegion; ++i) give(0, i % 3, kMaxStackAmount, kMaxStackAmount);
    ASSERT_TRUE(order(0, 1));
    EXPECT_LE(playOut(kMoveFrames + 1), kMoveFrames);
    EXPECT_FALSE(fights->IsBusy());
    // A stack that reached its limit takes no more: the units it cannot take stay at home.
    EXPECT_EQ(amounts(1), (std::vector<int32_t>{kMaxStackAmount, kMaxStackAmount, kMaxStackAmount}));
    int32_t home = 0;
    for (const int32_t amount : amounts(0)) home += amount;
    EXPECT_EQ(home, kMaxStacksPerRegion * kMaxStackAmount - 3 * kMaxStackAmount);
  }
  {
    SCOPED_TRACE("a fight of the strongest stacks behind the most cards");
    for (int r : {0, 2}) {
      ClearList(world.map().regions[r].units, kMaxStacksPerRegion);
      ClearList(world.map().regions[r].cards, kMaxCardsPerRegion);
    }
    world.map().regions[0].mayAct = 1;
    for (UnitType& type : world.units().types) {
      type.attack = kMaxUnitValue;
      type.defense = kMaxUnitValue;
      type.hitPoints = 999.0f;  // the weakest unit of a side is one below 1000 hit points
    }
    CardManager& cards = world.cards();
    cards.kinds[0].effect = ATTACK_INCREASE;
    cards.kinds[0].increase = kMaxCardIncrease;
    cards.kinds[1].effect = ARMOR_INCREASE;
    cards.kinds[1].increase = kMaxCardIncrease;
    for (int i = 0; i < kMaxCardsPerRegion; ++i) {
      for (int r : {0, 2}) {
        cards.instances[cards.instanceCount] = CardInstance{r == 0 ? 0 : 1, 0, 0, 1};
        AppendToList(world.map().regions[r].cards, kMaxCardsPerRegion, cards.instanceCount++);
      }
    }
    world.map().regionInfos[2].defense = kMaxRegionDefence;
    world.map().regions[2].moveMode = MoveMode::Entrenched;
    for (int i = 0; i < kMaxStacksPerRegion; ++i) {
      give(0, i % 3, kMaxStackAmount, kMaxStackAmount);
      give(2, i % 3, kMaxStackAmount, 0);
    }
    order(0, 2);
    ASSERT_FALSE(fights->rounds.empty()) << fights->endReason;
    EXPECT_EQ(fights->rounds[0].attackTotal, INT32_MAX);  // kept at the largest total it has room for
    int32_t falls = 0;
    for (const UnitStack* s = world.units().stacks; s < world.units().stacks + world.units().stackCount; ++s) {
      falls += s->lost;
    }
    const int limit = kFightFramesPerFall * falls + kFightFramesExtra + kMoveFrames;
    EXPECT_LE(playOut(limit + 1), limit);
    EXPECT_FALSE(fights->IsBusy());
  }
}

// --- The computer player ---------------------------------------------------------------------

class Computer : public Fights {
 protected:
  void SetUp() override {
    Fights::SetUp();
    computer = NewComputerPlayer();
    world.map().selectedRegion = 0;
  }
  ComputerPlayer* computer = nullptr;
};

TEST_F(Computer, StrengthsAreTruncatedPerStack) {
  world.units().types[2].hitPoints = 4.5f;
  give(2, 1, 3, 0);  // 3 x 12 = 36
  EXPECT_EQ(ComputerRegionStrength(2), 36);
  give(2, 2, 3, 0);  // 36 + 13.5 = 49.5 -> 49
  EXPECT_EQ(ComputerRegionStrength(2), 49);
  give(2, 2, 1, 0);  // 49 + 4.5 -> 53, not 54 as one sum would give
  EXPECT_EQ(ComputerRegionStrength(2), 53);
  EXPECT_EQ(ComputerRegionStrength(3), 0);
}

TEST_F(Computer, AttacksTheWeakestForeignNeighbour) {
  give(0, 0, 4, 4);
  give(2, 1, 3, 0);  // 36
  give(3, 2, 2, 0);  // 9
  world.map().regions[0].neighbours = {1, 2, 3, 2, 41, -1};  // entries outside the map lead nowhere
  EXPECT_TRUE(computer->ChooseAttack());
  EXPECT_EQ(fights->targetRegion, 3);
  EXPECT_TRUE(fights->IsBusy());
  EXPECT_EQ(box.picks, 1);
}

TEST_F(Computer, TiesGoToTheFirstAndStrongNeighboursAreLeftToChance) {
  give(0, 0, 4, 4);
  world.map().regions[0].neighbours = {3, 2};  // both empty: strength 0
  EXPECT_TRUE(computer->ChooseAttack());
  EXPECT_EQ(fights->targetRegion, 3);
  playOut();

  // Every foreign neighbour at 1000 or more: a random entry of the list, own ones included.
  world.map().regions[0].mayAct = 1;
  world.map().regions[0].owner = 0;
  world.map().regions[3].owner = 1;
  ClearList(world.map().regions[0].units, kMaxStacksPerRegion);
  ClearList(world.map().regions[3].units, kMaxStacksPerRegion);
  give(0, 0, 4, 4);
  give(3, 1, 90, 0);  // 1080
  world.map().selectedRegion = 0;
  world.map().regions[0].neighbours = {3, 1};
  SeedGameRandom(1);  // first draw 41: entry 41 mod 2 = 1
  EXPECT_TRUE(computer->ChooseAttack());
  EXPECT_EQ(fights->targetRegion, 1);
  EXPECT_EQ(fights->transfer.remaining, 3);  // a move
}

TEST_F(Computer, FalseWithoutARegionToActOrWithOnlyTeamMatesAround) {
  give(0, 0, 1, 1);
  world.map().regions[0].neighbours = {2};
  EXPECT_FALSE(computer->ChooseAttack());  // one unit cannot be spared

  ClearList(world.map().regions[0].units, kMaxStacksPerRegion);
  give(0, 0, 3, 3);
  world.map().selectedRegion = -1;
  EXPECT_FALSE(computer->ChooseAttack());  // nothing selected: no order, the turn picks a region
  EXPECT_EQ(fights->targetRegion, -1);
  EXPECT_EQ(world.map().regions[0].mayAct, 1);

  world.map().selectedRegion = 0;
  world.player(0).team = 2;
  world.player(1).team = 2;
  world.record.teams = true;
  EXPECT_FALSE(computer->ChooseAttack());
  EXPECT_FALSE(fights->IsBusy());
  world.record.teams = false;
  EXPECT_TRUE(computer->ChooseAttack());
  EXPECT_EQ(fights->targetRegion, 2);
  EXPECT_TRUE(fights->IsBusy());
}

// A selected region that leads nowhere was answered "attacked": the turn manager then keeps the
// selection, and the computer's move turn repeated that answer every ten frames for ever. The
// answer is false, so that another active region is picked; the region keeps its round.
TEST_F(Computer, ASelectedRegionThatLeadsNowhereGivesNoOrderAndIsAnsweredFalse) {
  const std::vector<int32_t> cases[] = {{}, {41, -1, 9999}};  // no connection; none to a region of the map
  for (const auto& neighbours : cases) {
    SCOPED_TRACE(neighbours.size());
    give(0, 0, 3, 3);
    world.map().regions[0].neighbours = neighbours;
    EXPECT_FALSE(computer->ChooseAttack());
    EXPECT_FALSE(fights->IsBusy());
    EXPECT_EQ(fights->targetRegion, -1);
    EXPECT_EQ(world.map().regions[0].mayAct, 1);
  }
}

TEST_F(Computer, ARefusedOrderEndsTheRegionsRoundSoTheSameOrderIsNotGivenForEver) {
  give(0, 0, 3, 0);  // three units, none chosen: the order is refused
  world.map().regions[0].neighbours = {2};
  EXPECT_FALSE(computer->ChooseAttack());
  EXPECT_FALSE(fights->IsBusy());
  EXPECT_EQ(world.map().regions[0].mayAct, 0);
  EXPECT_FALSE(computer->ChooseAttack());  // nothing left to act with: the turn can pass
}

}  // namespace
