// Events: the map's event file, the draws of a new game, the evaluation of every condition, the
// briefs, the turn clock, the reinforcements' start and delivery cadence, and the two save files
// read back through the session's load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EventManager.h"
#include "GameClock.h"
#include "GameRandom.h"
#include "GameSession.h"
#include "GameTestSupport.h"
#include "RulesFixture.h"
#include "TextFields.h"
#include "TurnLinks.h"
#include "TurnManager.h"

namespace {

using rulestest::file;
using rulestest::Posted;
using rulestest::World;

/** What the host answers for the turn clock. */
struct Clock {
  bool on = false;
  int32_t ms = 60000;
  uint32_t lastAction = 100000;
  // The host callbacks below capture nothing, so they reach the clock of the world under test
  // through this one static pointer. The constructor sets it and the destructor clears it, which
  // means only one EventWorld can be in use at a time.
  static Clock*& current() {
    static Clock* clock = nullptr;
    return clock;
  }
};

/**
 * The rules' world with a turn manager and an event manager. The turn links are the game's own
 * (they reach the event manager); with `recordMessages` the messages, the current player and the
 * phase stay the recorder's, otherwise they are the turn manager's.
 */
class EventWorld : public World {
 public:
  explicit EventWorld(int regions = 4) : World(regions) {
    // The pointer is set before the host that reads it is installed, because the callbacks
    // dereference it without a null check.
    Clock::current() = &clock;
    GameHost host = GetGameHost();
    host.option = [](HostOption o) -> int32_t {
      if (o == HostOption::TimeoverOn) return Clock::current()->on ? 1 : 0;
      if (o == HostOption::TimeoverMs) return Clock::current()->ms;
      // Only the two turn clock options are answered here; every other option keeps the answer of
      // the recording host.
      return rulestest::recordingHost().option(o);
    };
    host.lastActionTick = [] { return Clock::current()->lastAction; };
    SetGameHost(&host);
    SetTurnLinks(nullptr);
    // The tick is pinned, so elapsed times in the tests are plain subtractions from 100000: an
    // event started at 95000 has run 5000 ms until a test calls tick().
    SetGameTickOverride(true, 100000);
  }
  ~EventWorld() {
    // The managers go first, in the reverse order of their creation, while the clock pointer and
    // the pinned tick still stand. After that the global overrides are withdrawn so that the next
    // test starts without them.
    if (GetEventManager()) DeleteEventManager();
    if (GetTurnManager()) DeleteTurnManager();
    SetTurnLinks(nullptr);
    SetGameTickOverride(false);
    Clock::current() = nullptr;
  }

  /** Players, map, units and cards, then the turn manager and a new event manager. */
  void load(bool recordMessages = true) {
    // A test may call load() again to begin a new game in the same world, as the save tests do.
    // The managers of the earlier game are deleted first, so references taken from events() or
    // turns() before the call are no longer valid.
    if (GetEventManager()) DeleteEventManager();
    if (GetTurnManager()) DeleteTurnManager();
    World::load();
    NewTurnManager()->Init();
    if (recordMessages) {
      // The recorder is installed only after the turn manager's Init, so it replaces the links in
      // force at that point. A test that needs the real current player, real messages or the end
      // of the game passes false.
      links_ = rulestest::recordingLinks();
      SetGameLinks(&links_);
    }
    NewEventManager()->Init();
    // Whatever the set-up posted or played is dropped, so a test sees only what it causes itself.
    record.clear();
  }
  EventManager& events() { return *GetEventManager(); }
  TurnManager& turns() { return *GetTurnManager(); }
  RegionState& region(int k) { return map().regions[k]; }
  void owners(const std::vector<int32_t>& owners) {
    // Regions beyond the end of the given list keep their owner; the list must not be longer than
    // the map, since the index is not checked. An owner of -1 means nobody.
    for (size_t k = 0; k < owners.size(); ++k) region(static_cast<int>(k)).owner = owners[k];
  }
  /** An event of `condition` appended to player `p`'s list, with a reinforcement beside it. */
  EventRecord& add(int p, int32_t condition, ReinforcementRecord f = ReinforcementRecord()) {
    // Reinforcement k belongs to event k, and event 0 is the turn clock. The first call for a
    // player makes two events, so the loop pads the reinforcements with one empty record for the
    // clock, and the given record then lands at index 1 beside its event.
    EventRecord e;
    e.condition = condition;
    events().events[p].push_back(e);
    while (events().reinforcements[p].size() + 1 < events().events[p].size()) events().reinforcements[p].emplace_back();
    f.player = p;
    events().reinforcements[p].push_back(f);
    // The reference points into a vector, so the next add() for the same player may invalidate it.
    // Finish setting the record's fields before adding another.
    return events().events[p].back();
  }
  void tick(uint32_t t) { SetGameTickOverride(true, t); }

  Clock clock;

 private:
  GameLinks links_{};
};

ReinforcementRecord reinforcement(int32_t type, int32_t where, std::vector<int32_t> items = {}, int32_t region = -1) {
  ReinforcementRecord f;
  f.type = type;
  f.where = where;
  f.region = region;
  // The items go into the cards array for a card reinforcement and into the units array for any
  // other type. There is no bounds check, so the list must fit the array; the slots after it keep
  // the record's default.
  for (size_t k = 0; k < items.size(); ++k) (type == kCardsReinforcement ? f.cards : f.units)[k] = items[k];
  return f;
}

// Reads an item array up to its first -1 or up to n entries, whichever comes first, so that a
// fixed array can be compared with a plain vector.
std::vector<int32_t> list(const int32_t* items, int n) {
  std::vector<int32_t> out;
  for (int k = 0; k < n && items[k] != -1; ++k) out.push_back(items[k]);
  return out;
}

// --- event_info.txt ---------------------------------------------------------------------------

TEST(EventFile, BlocksGiveEachNamedPlayerItsEventAfterTheTurnClock) {
  EventWorld world;
  // The file has to exist before load(), which creates the event manager that reads it. The
  // default world has four regions, so region 7 here lies outside the map on purpose.
  world.write("event_info.txt",
              file({"id:0", "condition:CONQUIERT_REGION_VICTORY", "player:1,region:7,where:REGION,type:CARDS,cards:2.1.,cards_count:2,",
                    "players:0,1,",  // the where and type of the last "player:" line
                    "---", "id:1", "condition:TURN_REINFORCEMENT",
                    "player:0,delay_turn:3,amount:200.10.10.10.,units:3.3.7.,units_count:40,type:RESOURCES,region:9",
                    "id:2", "condition:NO_SUCH_CONDITION", "player:1,", "id:3", "condition:REGION_LOSE", "player:0,",
                    "player:6,delay_turn:1,", "players:9,-1,1,"}));
  gametest::LogCapture log;
  world.load();
  EventManager& ev = world.events();

  // Player 0 has the clock, the copy from "players:0,1,", the event of id 1 and that of id 3,
  // which makes 4. Player 1 has the clock, its own line and the copy of id 0, the event of id 2
  // and the last entry of "players:9,-1,1,", which makes 5.
  ASSERT_EQ(ev.events[0].size(), 4u);
  ASSERT_EQ(ev.events[1].size(), 5u);
  for (int p = 0; p < 6; ++p) EXPECT_EQ(ev.events[p][0].condition, OUT_OF_TIME_LOSE_TURN) << p;
  for (int p = 2; p < 6; ++p) EXPECT_EQ(ev.events[p].size(), 1u) << p;

  const EventRecord& conquer = ev.events[1][1];
  EXPECT_EQ(conquer.condition, CONQUIERT_REGION_VICTORY);
  EXPECT_EQ(conquer.region, 7);
  // The event's own player field stays unset when it comes from the map's file; the list that
  // holds the event tells whose it is.
  EXPECT_EQ(conquer.player, -1);
  EXPECT_EQ(conquer.where, kDeliverToRegion);
  EXPECT_EQ(conquer.type, kCardsReinforcement);
  EXPECT_EQ(list(conquer.cards, kMaxReinforcementItems), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(conquer.delayTurn, -1);
  // "players:" copies the template as the last "player:" line left it.
  EXPECT_EQ(ev.events[0][1].where, kDeliverToRegion);
  EXPECT_EQ(ev.events[0][1].type, kCardsReinforcement);
  EXPECT_EQ(ev.events[1][2].region, 7);

  const EventRecord& turn = ev.events[0][2];
  EXPECT_EQ(turn.condition, TURN_REINFORCEMENT);
  EXPECT_EQ(turn.delayTurn, 3);
  // The first amount was written as 200 and comes back as -56, which is 200 - 256, the value a
  // signed 8-bit number gives. Amounts up to 127 pass unchanged, like the three tens.
  EXPECT_EQ(std::vector<int32_t>(turn.amounts, turn.amounts + 4), (std::vector<int32_t>{-56, 10, 10, 10}));
  EXPECT_EQ(list(turn.units, kMaxReinforcementItems), (std::vector<int32_t>{3, 3, 7}));
  // The file asks for 40 units, and the count is cut to the maximum. The count is kept apart from
  // the list, which names only three.
  EXPECT_EQ(turn.unitsCount, kMaxReinforcementItems);
  EXPECT_EQ(turn.type, kResourcesReinforcement);
  EXPECT_EQ(turn.region, -1) << "the field after the last comma is not taken";

  // An unknown name, and one that only the game gives, leave the condition of the "id:" line; a
  // player outside 0..5 gets nothing.
  EXPECT_EQ(ev.events[1][3].condition, -1);
  EXPECT_EQ(ev.events[0][3].condition, -1);
  EXPECT_EQ(ev.events[1][4].condition, -1);
  EXPECT_TRUE(log.contains("player 6 outside 0..5"));
  EXPECT_TRUE(log.contains("player 9 outside 0..5"));
  EXPECT_TRUE(log.contains("player -1 outside 0..5"));

  // An event that is never evaluated keeps its empty brief, and nothing reads outside the map.
  ev.RandomizeEvents();
  ev.Update();
  EXPECT_STREQ(ev.events[1][3].brief, "");
  // Region 7 is not on this map, so it has no owner and the conquest can't be reached; the
  // evaluation must skip it instead of indexing the regions with it.
  EXPECT_EQ(ev.events[1][1].state, kEventPending);
}

TEST(EventFile, AMissingFileLeavesEveryPlayerItsTurnClockAlone) {
  EventWorld world;
  world.load();
  for (int p = 0; p < 6; ++p) {
    ASSERT_EQ(world.events().events[p].size(), 1u);
    const EventRecord& clock = world.events().events[p][0];
    EXPECT_EQ(clock.startTick, 100000);
    // The clock's period is still 0 although the host answers 60000, because the period is filled
    // in by RandomizeEvents, which load() does not call.
    EXPECT_EQ(clock.delayTime, 0);
    // Each of a new record's four amounts is drawn from 25 to 49.
    for (int32_t amount : clock.amounts) EXPECT_TRUE(amount >= 25 && amount < 50) << amount;
  }
}

TEST(EventFile, EveryDefaultMapGivesEventsAndEveryCampaignMapAVictory) {
  const std::string data = gametest::testDataFolder();
  ASSERT_FALSE(data.empty()) << "KELVARN_TEST_DATA is not set";
  gametest::SelectionGuard guard;
  // The root is the folder that contains the data folder, so the path is cut before its last
  // separator of either kind: "x/data" gives "x".
  SetGameFileRoot(data.substr(0, data.find_last_of("/\\")).c_str());
  const std::vector<gametest::DataMap> maps = gametest::mapsOf(data);
  ASSERT_FALSE(maps.empty());
  for (const gametest::DataMap& m : maps) {
    SCOPED_TRACE(m.name);
    m.select();
    // A bare event manager is enough here: only the parsing of the selected map's file is tested,
    // without a world or a turn manager.
    EventManager ev;
    ev.LoadEventInfo();
    int events = 0, victories = 0;
    for (const auto& l : ev.events) {
      for (const EventRecord& e : l) {
        ++events;
        victories += e.condition == CONQUIERT_REGION_VICTORY || e.condition == TURN_VICTORY;
        // An unknown condition name leaves -1, so this catches a misspelt condition in any of the
        // maps.
        EXPECT_NE(e.condition, -1);
      }
    }
    EXPECT_GT(events, 0);
    if (m.mode == 1) {
      EXPECT_GT(victories, 0);
    }
  }
  // The root is global, so it is reset for the tests that follow.
  SetGameFileRoot(nullptr);
}

// --- The draws of a new game ---------------------------------------------------------------------

TEST(EventDraws, RegionObjectivesTakeTheLowestFreeRegionsInPlayerOrder) {
  EventWorld world;
  world.load();
  // Player 0 owns regions 0 and 1, player 1 owns region 2, and region 3 belongs to neither. A
  // victory looks for a region the player does not own and a loss for one he does, and both kinds
  // take from one pool shared by the players.
  world.add(0, REGION_VICTORY);
  world.add(1, REGION_VICTORY);
  world.add(0, REGION_LOSE);
  world.add(1, REGION_LOSE);
  world.events().RandomizeEvents();
  EXPECT_EQ(world.events().events[0][1].region, 2);   // not its own 0 and 1
  EXPECT_EQ(world.events().events[0][2].region, 0);   // its own, drawn before player 1's
  EXPECT_EQ(world.events().events[1][1].region, 1);   // not its own 2; 0 is taken
  EXPECT_EQ(world.events().events[1][2].region, -1);  // its only region 2 is taken
  EXPECT_STREQ(world.events().events[0][1].brief, "conquer C (2)");
  EXPECT_STREQ(world.events().events[0][2].brief, "defend A (0)");
  EXPECT_STREQ(GetTurnLinks().eventBrief(0, 1), "conquer C (2)") << "the interface reads the briefs";
  // An event index past the end of the player's list gives an empty text, not a null pointer.
  EXPECT_STREQ(GetTurnLinks().eventBrief(0, 9), "");
}

TEST(EventDraws, ThresholdsAndDelaysComeFromTheGeneratorInOrder) {
  EventWorld world;
  // Set before the draws, because RandomizeEvents copies the host's period into the turn clock,
  // which is checked below as 45000.
  world.clock.ms = 45000;
  world.load();
  world.add(0, PERCENT_AREA_VICTORY);
  world.add(0, RESOURCES_VICTORY);
  world.add(0, RECRUITS_VICTORY);
  world.add(0, TIME_WIN);
  world.add(0, TURN_WIN);
  world.add(1, PERCENT_AREA_VICTORY);
  // A conquest has no threshold to draw, so a target set beforehand survives and the generator is
  // not advanced for it.
  world.add(0, CONQUIERT_REGION_VICTORY).target = 77;  // keeps what it has

  SeedGameRandom(42);
  // The expected numbers are taken in the order the events are visited: player 0's list from front
  // to back, then player 1's. The resource victory takes two draws, first the resource and then
  // the amount. One extra or missing draw would shift all later values.
  const int a = GameRandom() % 25, b = GameRandom() % 3, c = GameRandom() % 200, d = GameRandom() % 200,
            e = GameRandom() % 60000, f = GameRandom() % 5, g = GameRandom() % 37;
  SeedGameRandom(42);
  // The size of the draw follows the share owned, and the figures fit half of what is missing to
  // 100. With 2 of 4 regions it is (100 - 50) / 2 = 25 values, and with 1 of 4 it is (100 - 25) /
  // 2 = 37 after rounding down.
  world.owners({0, 0, 1, -1});
  world.events().RandomizeEvents();
  const auto& p0 = world.events().events[0];
  EXPECT_EQ(p0[1].target, 50 + a);  // owns half of the map: 50 + r(25)
  EXPECT_EQ(p0[2].resourceType, b);
  EXPECT_EQ(p0[2].target, 200 + c);
  EXPECT_EQ(p0[3].target, 200 + d);
  EXPECT_EQ(p0[4].startTick, 100000);
  EXPECT_EQ(p0[4].delayTime, 60000 + e);
  EXPECT_EQ(p0[5].delayTurn, 5 + f);
  EXPECT_EQ(p0[6].target, 77);
  EXPECT_EQ(p0[0].delayTime, 45000);
  EXPECT_STREQ(p0[1].brief, ("conquer " + std::to_string(50 + a) + "% of map").c_str());
  EXPECT_EQ(world.events().events[1][1].target, 25 + g);  // a quarter: 25 + r(37)

  // A share of 99 % or more draws nothing: the target is the share.
  world.owners({1, 1, 1, 1});
  SeedGameRandom(7);
  // The first number after the seed is noted and the seed set again. If RandomizeEvents draws
  // nothing, the next call at the end of the test returns this same number.
  const int expectedNext = GameRandom();
  SeedGameRandom(7);
  // Only the turn clocks are kept, so the new area victory is the one event that could draw.
  world.events().events[0].resize(1);
  world.events().events[1].resize(1);
  world.add(1, PERCENT_AREA_VICTORY);
  world.events().RandomizeEvents();
  EXPECT_EQ(world.events().events[1][1].target, 100);
  EXPECT_EQ(GameRandom(), expectedNext);
}

TEST(EventDraws, ReinforcementsDrawRegionPlaceTypeThenUnitsAndCardsInOrder) {
  EventWorld world;
  world.load();
  EventManager& ev = world.events();
  EventRecord& randomUnits = world.add(0, TURN_REINFORCEMENT);
  // The counts ask for items without naming any, so four unit types and two card types have to be
  // drawn. These fields are set before the next add() because that call may move the record.
  randomUnits.unitsCount = 4;
  randomUnits.cardsCount = 2;
  EventRecord& given = world.add(0, TURN_REINFORCEMENT);
  given.region = 3;
  given.where = kDeliverToRegion;
  given.type = kUnitsReinforcement;
  // Three units are listed but the count is 2, so only the first two, 1 and 0, are to be taken
  // over.
  given.unitsCount = 2;
  given.units[0] = 1;
  given.units[1] = 0;
  given.units[2] = 2;
  given.amounts[3] = 9;

  SeedGameRandom(5);
  std::vector<int32_t> expected;
  // One record takes three draws in this order: one of the four regions, the place from the lowest
  // bit, and one of the three types.
  auto three = [&] {
    expected.push_back(GameRandom() % 4);
    expected.push_back(GameRandom() & 1);
    expected.push_back(GameRandom() % 3);
  };
  // The turn clock is an event like the others, so it uses up draws before the first real event
  // does.
  three();  // the turn clock
  three();
  std::vector<int32_t> units;
  // A type the player may not buy is thrown away and drawn again, so the number of draws depends
  // on the seed. The loop has to copy this rejection, or the card draws after it would be out of
  // step.
  while (units.size() < 4) {
    const int t = GameRandom() % 3;
    if (t != 2) units.push_back(t);  // type 2 is not saleable to player 0
  }
  std::vector<int32_t> cards = {GameRandom() % 3, GameRandom() % 3};
  three();

  SeedGameRandom(5);
  ev.BuildReinforcements();
  // There is one record for each event. The records that add() had placed there are replaced and
  // not extended, otherwise there would be six.
  ASSERT_EQ(ev.reinforcements[0].size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const ReinforcementRecord& f = ev.reinforcements[0][k];
    EXPECT_EQ(f.player, 0);
    EXPECT_EQ(f.applied, 0);
    // The third record has its region, place and type given by the event, so it is checked against
    // those below and not against the draws.
    if (k < 2) {
      EXPECT_EQ(f.region, expected[3 * k]);
      EXPECT_EQ(f.where, expected[3 * k + 1]);
      EXPECT_EQ(f.type, expected[3 * k + 2]);
    }
  }
  EXPECT_EQ(list(ev.reinforcements[0][1].units, 16), units);
  EXPECT_EQ(list(ev.reinforcements[0][1].cards, 16), cards);
  const ReinforcementRecord& fixed = ev.reinforcements[0][2];
  EXPECT_EQ(fixed.region, 3);
  EXPECT_EQ(fixed.where, kDeliverToRegion);
  EXPECT_EQ(fixed.type, kUnitsReinforcement);
  EXPECT_EQ(list(fixed.units, 16), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(fixed.amounts[3], 9);
  EXPECT_TRUE(list(ev.reinforcements[0][0].units, 16).empty());
  EXPECT_EQ(ev.reinforcements[1].size(), 1u);
}

TEST(EventDraws, NoDrawRunsForeverOrWithoutARange) {
  EventWorld world;
  // The only unit type can be bought by player 1 alone, so redrawing until player 0 gets a
  // permitted type would never end. The empty card file leaves no card types, so a draw would take
  // a remainder by zero.
  world.write("units_info.txt", file({"id:0", "name:Militia", "saleable:1,", "---"}));  // not player 0's
  world.write("cards_info.txt", "");
  world.load();
  EventRecord& e = world.add(0, TURN_REINFORCEMENT);
  e.unitsCount = 99;
  e.cardsCount = 3;
  gametest::LogCapture log;
  world.events().BuildReinforcements();
  const ReinforcementRecord& f = world.events().reinforcements[0][1];
  EXPECT_TRUE(list(f.units, 16).empty());
  EXPECT_TRUE(list(f.cards, 16).empty());
  // The last slot stays -1, so a reader that stops at -1 stays inside the array.
  EXPECT_EQ(f.units[15], -1);
  EXPECT_TRUE(log.contains("may buy no unit type"));
  EXPECT_TRUE(log.contains("units count 99 outside 0..15"));
}

TEST(EventDraws, ALoadedGameKeepsItsEventsAndReinforcements) {
  EventWorld world;
  world.load();
  world.add(0, REGION_VICTORY).region = 3;
  world.events().SaveEvents();
  world.events().SaveReinforcements();
  // A second load() makes new managers with none of the events above, so what is found afterwards
  // can only come from the save files.
  world.load();
  EventManager& ev = world.events();
  ev.LoadEvents();
  ev.LoadReinforcements();
  // The seed is set after the two loads because reading events draws numbers too. From here on,
  // RandomizeEvents and BuildReinforcements must leave a loaded game's events, lists and generator
  // alone.
  SeedGameRandom(3);
  const int next = GameRandom();
  SeedGameRandom(3);
  ev.RandomizeEvents();
  ev.BuildReinforcements();
  EXPECT_EQ(ev.events[0][1].region, 3);
  EXPECT_EQ(ev.reinforcements[0].size(), 2u);
  EXPECT_EQ(GameRandom(), next) << "nothing was drawn";
}

// --- The evaluation ----------------------------------------------------------------------------

TEST(EventRules, EachConditionTable) {
  struct Case {
    const char* name;
    int32_t condition;
    // Each case changes the event, the world or both before the single evaluation. The starting
    // point is tick 100000 with player 0 owning regions 0 and 1 of four.
    std::function<void(EventWorld&, EventRecord&)> setUp;
    int32_t state;
  };
  // Shares and stocks must exceed the target: 2 of 4 regions is 50 %, which misses a target of 50
  // and meets 49. Turns and times need only equal it: turn 3 meets a delay of 3, and 100000 -
  // 50000 meets 50000 but not 50001. A lost region or a wiped-out player gives the failed state,
  // while a turn limit that has run out gives the reached state.
  const std::vector<Case> cases = {
      {"conquer region: owned", CONQUIERT_REGION_REINFORCEMENT, [](EventWorld&, EventRecord& e) { e.region = 1; }, kEventReached},
      {"conquer region: another's", CONQUIERT_REGION_REINFORCEMENT, [](EventWorld&, EventRecord& e) { e.region = 2; }, kEventPending},
      {"region victory: none", REGION_VICTORY, [](EventWorld&, EventRecord& e) { e.region = -1; }, kEventPending},
      {"conquer victory: beyond the map", CONQUIERT_REGION_VICTORY, [](EventWorld&, EventRecord& e) { e.region = 40; }, kEventPending},
      {"conquer victory: owned", CONQUIERT_REGION_VICTORY, [](EventWorld&, EventRecord& e) { e.region = 0; }, kEventReached},
      {"region lose: kept", REGION_LOSE, [](EventWorld&, EventRecord& e) { e.region = 0; }, kEventPending},
      {"region lose: lost", REGION_LOSE, [](EventWorld&, EventRecord& e) { e.region = 3; }, kEventFailed},
      {"turn: not yet", TURN_REINFORCEMENT, [](EventWorld& w, EventRecord& e) { e.delayTurn = 3; w.turns().turn = 2; }, kEventPending},
      {"turn: reached", TURN_REINFORCEMENT, [](EventWorld& w, EventRecord& e) { e.delayTurn = 3; w.turns().turn = 3; }, kEventReached},
      {"turn win", TURN_WIN, [](EventWorld&, EventRecord& e) { e.delayTurn = 0; }, kEventReached},
      {"turn victory", TURN_VICTORY, [](EventWorld& w, EventRecord& e) { e.delayTurn = 5; w.turns().turn = 4; }, kEventPending},
      {"out of turn", OUT_OF_TURN_LOSE, [](EventWorld&, EventRecord& e) { e.delayTurn = -1; }, kEventReached},
      {"percent: half is not above 50", PERCENT_AREA_VICTORY, [](EventWorld&, EventRecord& e) { e.target = 50; }, kEventPending},
      {"percent: above 49", PERCENT_AREA_VICTORY, [](EventWorld&, EventRecord& e) { e.target = 49; }, kEventReached},
      {"resources: equal", RESOURCES_VICTORY, [](EventWorld& w, EventRecord& e) { e.resourceType = 2; e.target = 5; w.stocks(0, 9, 9, 5, 0); }, kEventPending},
      {"resources: above", RESOURCES_VICTORY, [](EventWorld& w, EventRecord& e) { e.resourceType = 2; e.target = 5; w.stocks(0, 0, 0, 6, 0); }, kEventReached},
      {"resources: no such resource", RESOURCES_VICTORY, [](EventWorld& w, EventRecord& e) { e.resourceType = 3; e.target = -1; w.stocks(0, 9, 9, 9, 9); }, kEventPending},
      {"recruits", RECRUITS_VICTORY, [](EventWorld& w, EventRecord& e) { e.target = 3; w.stocks(0, 0, 0, 0, 4); }, kEventReached},
      {"time: not yet", TIME_WIN, [](EventWorld&, EventRecord& e) { e.startTick = 50000; e.delayTime = 50001; }, kEventPending},
      {"time: reached", TIME_WIN, [](EventWorld&, EventRecord& e) { e.startTick = 50000; e.delayTime = 50000; }, kEventReached},
      {"time: no tick yet", OUT_OF_TIME_LOSE, [](EventWorld& w, EventRecord&) { w.tick(0); }, kEventPending},
      {"global: not all", GLOBAL_VICTORY, [](EventWorld&, EventRecord&) {}, kEventPending},
      {"global: all", GLOBAL_VICTORY, [](EventWorld& w, EventRecord&) { w.owners({0, 0, 0, 0}); }, kEventReached},
      {"wipe out: present", GLOBAL_WIPE_OUT, [](EventWorld&, EventRecord&) {}, kEventPending},
      {"wipe out: gone", GLOBAL_WIPE_OUT, [](EventWorld& w, EventRecord&) { w.owners({1, 1, 1, -1}); }, kEventFailed},
      {"unknown", -1, [](EventWorld& w, EventRecord&) { w.owners({0, 0, 0, 0}); }, kEventPending},
      {"a code without a name", 4, [](EventWorld&, EventRecord&) {}, kEventPending},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for every case keeps the owners, stocks, turn and tick set by one case out of
    // the next.
    EventWorld world;
    world.load();
    EventRecord& e = world.add(0, c.condition);
    c.setUp(world, e);
    world.events().Update();
    EXPECT_EQ(world.events().events[0][1].state, c.state);
  }
}

TEST(EventRules, AChangeOfStateIsFinal) {
  EventWorld world;
  world.load();
  world.add(0, CONQUIERT_REGION_REINFORCEMENT).region = 0;
  world.add(0, REGION_LOSE).region = 1;
  // Player 0 owns both regions, so the conquest is reached at once while the loss is still
  // pending.
  world.events().Update();
  world.owners({1, 1, 1, 1});
  // Now both regions are gone. The conquest stays reached, and the loss turns to failed; giving
  // the regions back below must not undo that.
  world.events().Update();
  EXPECT_EQ(world.events().events[0][1].state, kEventReached);
  EXPECT_EQ(world.events().events[0][2].state, kEventFailed);
  world.owners({0, 0, 0, 0});
  world.events().Update();
  EXPECT_EQ(world.events().events[0][2].state, kEventFailed);
}

TEST(EventRules, AConquestVictoryEndsTheGame) {
  EventWorld world;
  // The recorder is left out because the end of the game has to arrive at the real turn manager.
  world.load(false);
  world.add(1, CONQUIERT_REGION_VICTORY).region = 0;
  world.turns().Update();
  EXPECT_FALSE(world.turns().IsGameOver());
  // The victory belongs to player 1, who gains the region without it being his turn: the events of
  // all players are evaluated, not just those of the current one.
  world.region(0).owner = 1;
  world.turns().Update();
  EXPECT_TRUE(world.turns().IsGameOver());
}

TEST(EventRules, BriefTable) {
  struct Case {
    int32_t condition;
    std::function<void(EventWorld&, EventRecord&)> setUp;
    const char* brief;
  };
  // Times are shown as hours:minutes:seconds without leading zeros. With start 99000 and delay
  // 3725000, 1000 ms have passed and 3724000 remain, which is 1:2:4. With the clock off the
  // player's time counts up: 100000 - 38000 is 62 s, or 0:1:2. With it on it counts down: 60000 -
  // 500 leaves 59.5 s, shown as 59. Less than one second left already reads as elapsed for the
  // timed events, even while pending.
  const std::vector<Case> cases = {
      {CONQUIERT_REGION_VICTORY, [](EventWorld&, EventRecord& e) { e.region = 2; }, "conquer C"},
      {CONQUIERT_REGION_REINFORCEMENT, [](EventWorld&, EventRecord& e) { e.region = -1; }, ""},
      {REGION_LOSE, [](EventWorld&, EventRecord& e) { e.region = 40; }, ""},
      {RESOURCES_VICTORY, [](EventWorld&, EventRecord& e) { e.target = 300; e.resourceType = 1; }, "accumulate 300 of Iron"},
      {RECRUITS_VICTORY, [](EventWorld&, EventRecord& e) { e.target = 250; }, "manage 250 recruits"},
      {GLOBAL_VICTORY, [](EventWorld&, EventRecord&) {}, "collect all"},
      {GLOBAL_WIPE_OUT, [](EventWorld&, EventRecord&) {}, "keep presence"},
      {TURN_REINFORCEMENT, [](EventWorld& w, EventRecord& e) { e.delayTurn = 9; w.turns().turn = 4; }, "4/9 turn"},
      {TURN_REINFORCEMENT, [](EventWorld& w, EventRecord& e) { e.delayTurn = 3; w.turns().turn = 4; e.state = 1; }, "turn eclapsed"},
      {TURN_WIN, [](EventWorld& w, EventRecord& e) { e.delayTurn = 9; w.turns().turn = 4; }, "w8 5 turn"},
      {OUT_OF_TURN_LOSE, [](EventWorld& w, EventRecord& e) { e.delayTurn = 3; w.turns().turn = 4; e.state = 1; }, "turn eclapsed"},
      {TURN_VICTORY, [](EventWorld& w, EventRecord& e) { e.delayTurn = 30; w.turns().turn = 2; }, "2/30 turn to win"},
      {TURN_VICTORY, [](EventWorld& w, EventRecord& e) { e.delayTurn = 1; w.turns().turn = 2; e.state = 1; }, "turn win"},
      {TIME_WIN, [](EventWorld&, EventRecord& e) { e.startTick = 99000; e.delayTime = 3725000; }, "w8 until time : 1:2:4"},
      {OUT_OF_TIME_LOSE, [](EventWorld&, EventRecord& e) { e.startTick = 0; e.delayTime = 100999; e.state = 1; }, "time eclapsed"},
      {TIME_WIN, [](EventWorld&, EventRecord& e) { e.startTick = 0; e.delayTime = 100999; }, "time eclapsed"},
      {OUT_OF_TIME_LOSE_TURN, [](EventWorld&, EventRecord& e) { e.startTick = 38000; }, "player time: 0:1:2"},
      {OUT_OF_TIME_LOSE_TURN, [](EventWorld& w, EventRecord& e) { w.clock.on = true; e.startTick = 99500; e.delayTime = 60000; }, "player time: 0:0:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.brief);
    EventWorld world;
    world.load();
    // The record stands in no player's list: composing a brief needs only the record itself and
    // the state of the world. A region of -1 or one beyond the map gives an empty brief.
    EventRecord e;
    e.condition = c.condition;
    c.setUp(world, e);
    e.ComposeBrief();
    EXPECT_STREQ(e.brief, c.brief);
  }
}

// --- The turn clock ------------------------------------------------------------------------------

TEST(TurnClock, RunsOutOnceAfterItsTimeWithTheRefusalAndTheFailureSound) {
  EventWorld world;
  world.clock.on = true;
  world.load(false);
  EventManager& ev = world.events();
  // This gives the clock its period of 60000; until then it is 0, and a clock without length never
  // runs.
  ev.RandomizeEvents();
  ev.Update();
  EXPECT_STREQ(ev.events[0][0].brief, "player time: 0:1:0");
  // 59500 ms have passed, so half a second is left. The brief rounds it down to 0:0:0, yet the
  // turn must not pass before the full period.
  world.tick(159500);
  ev.Update();
  EXPECT_STREQ(ev.events[0][0].brief, "player time: 0:0:0");
  EXPECT_EQ(world.turns().currentPlayer, 0);

  // Cleared just before the clock runs out, so the first recorded sound is the one that this
  // causes.
  world.record.clear();
  world.tick(160000);
  ev.Update();
  EXPECT_EQ(world.turns().currentPlayer, 1);
  ASSERT_NE(world.turns().refusalMessages.Newest(), nullptr);
  EXPECT_EQ(world.turns().refusalMessages.Newest()->code, kMsgTimeOver);
  EXPECT_EQ(world.turns().refusalMessages.Newest()->player, 0);
  ASSERT_FALSE(world.record.sounds.empty());
  EXPECT_FALSE(world.record.sounds.front()) << "the failure sound, before what the next turn plays";
  EXPECT_EQ(world.player(0).playingTime, 60000);
  EXPECT_EQ(ev.events[1][0].startTick, 160000);
  // The clock is the exception to the rule that events change state once: it stays pending,
  // because it is needed again in the player's next turn.
  EXPECT_EQ(ev.events[0][0].state, kEventPending);
  // Player 1's clock started at this same tick, so a second evaluation in the frame must not end
  // his turn as well.
  ev.Update();
  EXPECT_EQ(world.turns().currentPlayer, 1);
}

/** Player 0's game with a reached event whose reinforcement of `resources` keeps the next end of its turn. */
void withADueReinforcement(EventWorld& world, bool clockOn, int32_t resources) {
  world.clock.on = clockOn;
  world.load(false);
  world.events().RandomizeEvents();
  ReinforcementRecord f = reinforcement(kResourcesReinforcement, kDeliverToWarehouse);
  f.amounts[0] = resources;
  // The state is set by hand, so the reinforcement is due at once without its condition having to
  // come true.
  world.add(0, TURN_REINFORCEMENT, f).state = kEventReached;
}

TEST(TurnClock, RunningOutDuringADeliveryPassesTheTurnOnALaterFrameAndCountsItsTimeOnce) {
  EventWorld world;
  // Resources arrive one a frame, so an amount of 5 makes sure that the delivery is still running
  // when the clock is evaluated again.
  withADueReinforcement(world, true, 5);
  EventManager& ev = world.events();
  world.tick(160000);
  ev.Update();
  EXPECT_EQ(world.turns().currentPlayer, 0) << "the reinforcement keeps the turn";
  EXPECT_TRUE(ev.IsDelivering());
  // The kept turn's clocks are not restarted: no second period of 60 s begins.
  EXPECT_EQ(ev.events[0][0].startTick, 100000);
  EXPECT_EQ(world.player(0).playingTime, 60000);
  // The clock runs out again in the next frame: no reinforcement starts while one is being
  // delivered, and the turn passes, 60.5 s after it began, that time counted once.
  world.tick(160500);
  ev.Update();
  EXPECT_EQ(world.turns().currentPlayer, 1);
  EXPECT_TRUE(ev.IsDelivering()) << "the delivery goes on for the player who received it";
  // The first attempt had already added 60000. The second brings the total to 60500, the length of
  // the whole turn, and not to 60000 + 60500 = 120500.
  EXPECT_EQ(world.player(0).playingTime, 60500);
  EXPECT_EQ(ev.events[1][0].startTick, 160500);
}

TEST(TurnClock, ATurnKeptForAReinforcementAddsItsTimeOnceWhicheverWayItEnds) {
  // Ended by the player, kept by a reinforcement, ended again later: the time of the whole turn.
  EventWorld world;
  // The clock is off, so only the two EndTurn calls can end this turn.
  withADueReinforcement(world, false, 1);
  world.tick(130000);
  // The first call starts the reinforcement and keeps the turn, but the 30 s played so far are
  // booked. The second call brings the total to 45 s, not 30 + 45 = 75.
  world.turns().EndTurn();
  EXPECT_EQ(world.turns().currentPlayer, 0);
  EXPECT_EQ(world.player(0).playingTime, 30000);
  world.tick(145000);
  world.turns().EndTurn();
  EXPECT_EQ(world.turns().currentPlayer, 1);
  EXPECT_EQ(world.player(0).playingTime, 45000);
}

TEST(TurnClock, AClockOfNoLengthNeverRuns) {
  for (int32_t ms : {0, -5}) {
    EventWorld world;
    world.clock.on = true;
    world.clock.ms = ms;
    world.load(false);
    world.events().RandomizeEvents();
    // The first tick is the moment the clock starts. With a period of 0 or less, a bare comparison
    // of elapsed time with period would already be true there and end the turn at once.
    for (uint32_t t : {100000u, 100001u, 200000u}) {
      world.tick(t);
      world.events().Update();
    }
    EXPECT_EQ(world.turns().currentPlayer, 0) << ms;
    EXPECT_TRUE(world.turns().refusalMessages.Empty()) << ms;
  }
}

// --- Starting and delivering ---------------------------------------------------------------------

TEST(Reinforcements, StartOnlyInTheirPhaseTable) {
  struct Case {
    int32_t type, where, phase;
    bool starts;
  };
  // Deliveries to the warehouse start in the placement phase, and units or cards for a region in
  // the move phase. Resources start in the placement phase even when their place is a region. A
  // record without a type starts in neither.
  const std::vector<Case> cases = {
      {kUnitsReinforcement, kDeliverToWarehouse, kPlacementPhase, true},
      {kUnitsReinforcement, kDeliverToWarehouse, kMovePhase, false},
      {kCardsReinforcement, kDeliverToWarehouse, kPlacementPhase, true},
      {kUnitsReinforcement, kDeliverToRegion, kMovePhase, true},
      {kCardsReinforcement, kDeliverToRegion, kPlacementPhase, false},
      {kCardsReinforcement, kDeliverToRegion, kMovePhase, true},
      {kResourcesReinforcement, kDeliverToRegion, kPlacementPhase, true},
      {kResourcesReinforcement, kDeliverToWarehouse, kMovePhase, false},
      {-1, kDeliverToWarehouse, kPlacementPhase, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.where) + "/" + std::to_string(c.phase));
    EventWorld world;
    world.load();
    world.record.phase = c.phase;
    world.add(0, TURN_REINFORCEMENT, reinforcement(c.type, c.where, {1}, 1)).state = kEventReached;
    world.add(0, TURN_REINFORCEMENT, reinforcement(c.type, c.where, {1}, 1));  // pending: never
    // Cleared so that the check below can tell that the delivery itself makes the region able to
    // act.
    world.region(1).mayAct = 0;
    EXPECT_EQ(world.events().ApplyReinforcements(), c.starts);
    EXPECT_EQ(world.events().reinforcements[0][1].applied, c.starts ? 1 : 0);
    EXPECT_EQ(world.events().reinforcements[0][2].applied, 0);
    EXPECT_EQ(world.events().IsDelivering(), c.starts);
    // A delivery onto a region also prepares the view: the region is selected, becomes the source
    // region, and its panel is opened so that the player sees the arrivals.
    if (c.starts && c.phase == kMovePhase) {
      EXPECT_EQ(world.region(1).mayAct, 1);
      EXPECT_EQ(world.region(1).selected, 1);
      EXPECT_EQ(world.region(0).selected, 0);
      EXPECT_EQ(TurnStandIns().ui.sidePanelMode, kRegionViewPanel);
      EXPECT_EQ(TurnStandIns().fight.sourceRegion, 1);
      EXPECT_EQ(TurnStandIns().ui.panelSlideStep, -1);
    }
    // Another player's turn starts nothing of player 0's.
    world.record.player = 1;
    EXPECT_FALSE(world.events().ApplyReinforcements());
  }
}

TEST(Reinforcements, OneAtATimeAndNeverTwice) {
  EventWorld world;
  world.load();
  world.add(0, TURN_REINFORCEMENT, reinforcement(kUnitsReinforcement, kDeliverToWarehouse, {0})).state = kEventReached;
  // A failed event gives its reinforcement just as a reached one does: it is enough that the event
  // is no longer pending.
  world.add(0, TURN_REINFORCEMENT, reinforcement(kCardsReinforcement, kDeliverToWarehouse, {0})).state = kEventFailed;
  EventManager& ev = world.events();
  EXPECT_TRUE(ev.ApplyReinforcements());
  EXPECT_EQ(ev.reinforcements[0][2].applied, 0) << "waits while the first is delivered";
  EXPECT_EQ(TurnStandIns().ui.warehouseTab, kUnitsTab);
  // Twenty frames are enough for a single item to arrive and for the delivery to close.
  for (int f = 0; f < 20; ++f) ev.Update();
  EXPECT_FALSE(ev.IsDelivering());
  EXPECT_TRUE(ev.ApplyReinforcements());
  EXPECT_EQ(TurnStandIns().ui.warehouseTab, kCardsTab);
  for (int f = 0; f < 20; ++f) ev.Update();
  // Both records are now marked as applied, so nothing is left to start, and the two lists below
  // hold one item each.
  EXPECT_FALSE(ev.ApplyReinforcements());
  EXPECT_EQ(rulestest::ids(world.units().pendingUnits[0], 15).size(), 1u);
  EXPECT_EQ(rulestest::ids(world.cards().warehouses[0], 15).size(), 1u);
}

TEST(Reinforcements, WithoutRegionsOrOntoALostRegionTheyAreDropped) {
  EventWorld world;
  world.load();
  world.record.phase = kMovePhase;
  // Region 2 belongs to player 1, so player 0's units have nowhere to go. The record is marked as
  // applied anyway, or it would be tried again at every end of the turn.
  world.add(0, TURN_REINFORCEMENT, reinforcement(kUnitsReinforcement, kDeliverToRegion, {0}, 2)).state = kEventReached;
  EXPECT_TRUE(world.events().ApplyReinforcements()) << "reported as started: the turn is kept once";
  EXPECT_EQ(world.events().reinforcements[0][1].applied, 1);
  EXPECT_FALSE(world.events().IsDelivering());

  world.add(1, TURN_REINFORCEMENT, reinforcement(kUnitsReinforcement, kDeliverToRegion, {0}, 2)).state = kEventReached;
  world.owners({0, 0, 0, 0});
  world.record.player = 1;
  // A player without any region also loses the reinforcement, but here nothing is reported as
  // started, so his turn is not kept.
  EXPECT_FALSE(world.events().ApplyReinforcements());
  EXPECT_EQ(world.events().reinforcements[1][1].applied, 1);
}

TEST(Reinforcements, ShortListsAndBadIndexesStartNothing) {
  EventWorld world;
  world.load();
  world.events().events[0].resize(3);
  world.events().events[0][1].state = kEventReached;
  world.events().events[0][2].state = kEventReached;
  // Two events are due and neither has a record beside it, so the search must check the length of
  // the reinforcement list and not rely on that of the events.
  world.events().reinforcements[0].clear();
  EXPECT_FALSE(world.events().ApplyReinforcements());
  EXPECT_FALSE(world.events().StartDelivery(0, 5));
  EXPECT_FALSE(world.events().StartDelivery(7, 0));
  EXPECT_FALSE(world.events().StartDelivery(-1, 0));
  // Even the turn clock is gone now. The evaluation has to cope with an empty list, and the
  // question for the clock's start still gets an answer.
  world.events().events[0].clear();
  world.events().Update();
  EXPECT_EQ(world.events().TurnClockStart(0), 100000);
}

TEST(Reinforcements, UnitsArriveOnTheirFramesAndTheChannelStopsAtTheEnd) {
  EventWorld world;
  world.load();
  world.add(0, TURN_REINFORCEMENT, reinforcement(kUnitsReinforcement, kDeliverToWarehouse, std::vector<int32_t>(10, 0)))
      .state = kEventReached;
  EventManager& ev = world.events();
  ASSERT_TRUE(ev.ApplyReinforcements());
  std::vector<int> arrivals;
  int stopped = -1;
  // The list is counted before and after each frame, so a frame number is noted only when a unit
  // arrives in it. The limit of 130 ends the loop should the delivery never finish.
  for (int frame = 1; frame <= 130 && stopped < 0; ++frame) {
    const size_t before = rulestest::ids(world.units().pendingUnits[0], 15).size();
    ev.Update();
    if (rulestest::ids(world.units().pendingUnits[0], 15).size() > before) arrivals.push_back(frame);
    if (!ev.IsDelivering()) stopped = frame;
  }
  // The first unit comes with the first frame and the others ten frames apart, except for the
  // eleven between 21 and 32. The delivery stays open for nine frames after the tenth unit, from
  // 92 to 101.
  EXPECT_EQ(arrivals, (std::vector<int>{1, 11, 21, 32, 42, 52, 62, 72, 82, 92}));
  EXPECT_EQ(stopped, 101);
}

TEST(Reinforcements, AFullWaitingListEndsTheDelivery) {
  EventWorld world;
  world.load();
  // Fourteen of the fifteen places are filled, so just one of the three units fits. The second
  // finds no room, and that ends the delivery without trying the third.
  for (int k = 0; k < 14; ++k) ASSERT_TRUE(AppendToList(world.units().pendingUnits[0], kWaitingCapacity, 400 + k));
  world.add(0, TURN_REINFORCEMENT, reinforcement(kUnitsReinforcement, kDeliverToWarehouse, {0, 1, 0})).state = kEventReached;
  ASSERT_TRUE(world.events().ApplyReinforcements());
  world.record.clear();
  // The second unit is due in frame 11, so twelve frames cover both the arrival and the refusal.
  for (int f = 0; f < 12; ++f) world.events().Update();
  EXPECT_FALSE(world.events().IsDelivering());
  EXPECT_EQ(rulestest::ids(world.units().pendingUnits[0], 15).size(), 15u);
  EXPECT_EQ(world.record.messages, (std::vector<Posted>{{kMsgReinforcementReceived, kInfoMessage, 0},
                                                        {kMsgNoSpaceForReinforcement, kRefusalMessage, 0}}));
}

TEST(Reinforcements, ResourcesComeOneAFrameWithTheirMessages) {
  EventWorld world;
  world.load();
  ReinforcementRecord f = reinforcement(kResourcesReinforcement, kDeliverToWarehouse);
  // The zero in the second place shows that an empty resource is passed over without costing a
  // frame.
  const int32_t amounts[4] = {3, 0, 2, 1};
  std::copy(amounts, amounts + 4, f.amounts);
  world.add(0, TURN_REINFORCEMENT, f).state = kEventReached;
  world.stocks(0, 0, 0, 0, 0);
  EventManager& ev = world.events();
  ASSERT_TRUE(ev.ApplyReinforcements());
  EXPECT_EQ(ev.resourcesTotal, 6);
  int32_t remaining[4] = {};
  ASSERT_TRUE(GetTurnLinks().resourceDelivery(remaining)) << "the interface sees the delivery";
  EXPECT_EQ(std::vector<int32_t>(remaining, remaining + 4), (std::vector<int32_t>{3, 0, 2, 1}));
  const Posted extra{kMsgExtraResources, kInfoMessage, 0};
  EXPECT_EQ(world.record.messages, std::vector<Posted>{extra});
  // The sum is 3 + 0 + 2 + 1 = 6, so six frames each add one and the seventh only closes the
  // delivery, which is why the last two rows are equal.
  const std::vector<std::vector<int32_t>> stocks = {{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {3, 0, 1, 0},
                                                    {3, 0, 2, 0}, {3, 0, 2, 1}, {3, 0, 2, 1}};
  // One message is there from the start. Another comes when the third unit of the first resource
  // arrives and one more when the third resource is complete; the recruit adds none.
  const std::vector<size_t> messages = {1, 1, 2, 2, 3, 3, 3};
  for (size_t frame = 0; frame < stocks.size(); ++frame) {
    SCOPED_TRACE(frame);
    EXPECT_TRUE(ev.IsDelivering());
    ev.Update();
    EXPECT_EQ(world.stocksOf(0), stocks[frame]);
    EXPECT_EQ(world.record.messages.size(), messages[frame]);
  }
  EXPECT_FALSE(ev.IsDelivering());
  // Outside a delivery the total is -1 and the interface is told that there is nothing to show.
  EXPECT_EQ(ev.resourcesTotal, -1);
  EXPECT_FALSE(GetTurnLinks().resourceDelivery(remaining));
}

// The program tests follow the deliveries by these lines of the log.
TEST(Reinforcements, EachStartAndEndOfADeliveryIsLogged) {
  // Counts the log lines that contain the text, so a line logged twice is noticed and not just its
  // presence.
  auto count = [](const gametest::LogCapture& log, const std::string& text) {
    int n = 0;
    for (const std::string& l : log.lines()) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  };
  ReinforcementRecord resources = reinforcement(kResourcesReinforcement, kDeliverToWarehouse);
  resources.amounts[0] = 2;
  resources.amounts[2] = 1;
  resources.amounts[3] = 1;
  struct Case {
    const char* what;
    ReinforcementRecord f;
    int32_t phase;
    const char* started;
    bool delivers;
  };
  const Case cases[] = {
      {"resources", resources, kPlacementPhase, "player 0's reinforcement 1 is delivered: resources 2.0.1, recruits 1",
       true},
      {"units to the warehouse", reinforcement(kUnitsReinforcement, kDeliverToWarehouse, {0, 0}), kPlacementPhase,
       "player 0's reinforcement 1 is delivered: units into the warehouse", true},
      {"cards onto a region", reinforcement(kCardsReinforcement, kDeliverToRegion, {0}, 0), kMovePhase,
       "player 0's reinforcement 1 is delivered: cards onto region 0", true},
      {"units onto a lost region", reinforcement(kUnitsReinforcement, kDeliverToRegion, {0}, 2), kMovePhase,
       "player 0's reinforcement 1 delivers nothing", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventWorld world;
    world.load();
    world.record.phase = c.phase;
    world.add(0, TURN_REINFORCEMENT, c.f).state = kEventReached;
    gametest::LogCapture log;
    ASSERT_TRUE(world.events().ApplyReinforcements());
    EXPECT_EQ(count(log, c.started), 1);
    // The start is reported by exactly one line, of one kind or the other.
    EXPECT_EQ(count(log, "is delivered") + count(log, "delivers nothing"), 1);
    for (int f = 0; f < 40; ++f) world.events().Update();
    EXPECT_FALSE(world.events().IsDelivering());
    // A reinforcement that delivers nothing was never started, so it must not report a completed
    // delivery either.
    EXPECT_EQ(count(log, "Events: the delivery is complete"), c.delivers ? 1 : 0);
  }
}

TEST(Reinforcements, AmountsSummingToMinusOneStillRunTheirDelivery) {
  EventWorld world;
  world.load();
  ReinforcementRecord f = reinforcement(kResourcesReinforcement, kDeliverToWarehouse);
  f.amounts[0] = 2;
  // 2 - 3 gives -1, the same value the total has when no delivery runs. The delivery must
  // therefore be recognised by something other than its total.
  f.amounts[1] = -3;
  world.add(0, TURN_REINFORCEMENT, f).state = kEventReached;
  world.stocks(0, 0, 0, 0, 0);
  ASSERT_TRUE(world.events().ApplyReinforcements());
  EXPECT_EQ(world.events().resourcesTotal, -1);
  EXPECT_TRUE(world.events().IsDelivering());
  for (int k = 0; k < 3; ++k) world.events().Update();
  // The two units of the first resource arrive and the negative amount is passed over: it takes
  // nothing from the stock.
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{2, 0, 0, 0}));
  EXPECT_FALSE(world.events().IsDelivering());
}

// --- Save files --------------------------------------------------------------------------------

TEST(EventSave, BothFilesByteForByteAndBackThroughTheSessionsLoad) {
  EventWorld world;
  world.load();
  EventManager& ev = world.events();
  EventRecord& e = world.add(1, RESOURCES_VICTORY);
  e.state = kEventReached;
  e.region = 2;
  // The file holds the elapsed time and not the tick: 100000 - 95000 is written as
  // start_time:5000.
  e.startTick = 95000;
  e.delayTime = 61000;
  e.delayTurn = 7;
  e.target = 250;
  e.resourceType = 2;
  CopyText(e.brief, "accumulate 250 of Gold");
  world.add(1, 4);  // no name: no condition line
  ReinforcementRecord& f = ev.reinforcements[1][1];
  // The assignment replaces the whole record, including the player and the applied mark, so these
  // are set again afterwards.
  f = reinforcement(kUnitsReinforcement, kDeliverToRegion, {2, 0, 1}, 2);
  f.applied = 1;
  f.player = 1;
  const int32_t amounts[4] = {5, -6, 7, 8};
  std::copy(amounts, amounts + 4, f.amounts);
  ev.reinforcements[1][2] = reinforcement(kCardsReinforcement, -1, {1}, 0);
  // Neither the type 9 nor the place -1 has a name in the file, so both lines are left out and
  // read back as -1.
  ev.reinforcements[1][2].type = 9;
  ev.reinforcements[1][2].player = 1;
  ev.events[0][0].startTick = 99000;
  ev.events[1][0].startTick = 100000;
  CopyText(ev.events[0][0].brief, "player time: 0:0:1");
  // add() was called only for player 1, so player 0 has no record beside his clock yet and gets
  // one here.
  ev.reinforcements[0].emplace_back();
  ev.reinforcements[0][0].player = 0;
  ev.reinforcements[0][0].where = kDeliverToWarehouse;
  ev.reinforcements[0][0].type = kResourcesReinforcement;
  ev.reinforcements[1][0].player = 1;

  ASSERT_TRUE(ev.SaveEvents());
  ASSERT_TRUE(ev.SaveReinforcements());
  const std::string folder = "save\\QuickBattle\\save0\\";
  // The ids run on through the whole file, player after player. Only the clocks of the two players
  // in the game are written, not those of the four unused slots.
  EXPECT_EQ(world.root.read(folder + "current_events.txt"),
            file({"id:0", "player:0", "state:0", "condition:OUT_OF_TIME_LOSE_TURN", "region:-1", "start_time:1000",
                  "delay_time:0", "delay_turn:0", "amount:0", "resource_type:0", "brief:player time: 0:0:1", "---",
                  "id:1", "player:1", "state:0", "condition:OUT_OF_TIME_LOSE_TURN", "region:-1", "start_time:0",
                  "delay_time:0", "delay_turn:0", "amount:0", "resource_type:0", "brief:", "---",
                  "id:2", "player:1", "state:1", "condition:RESOURCES_VICTORY", "region:2", "start_time:5000",
                  "delay_time:61000", "delay_turn:7", "amount:250", "resource_type:2", "brief:accumulate 250 of Gold", "---",
                  "id:3", "player:1", "state:0", "region:-1", "start_time:100000", "delay_time:0", "delay_turn:0",
                  "amount:0", "resource_type:0", "brief:", "---"}));
  EXPECT_EQ(world.root.read(folder + "current_reinforcements.txt"),
            file({"id:0", "player:0", "Applied:FALSE", "Where:WARE_HOUSE", "region:-1", "type:RESOURCES",
                  "resources_amount:0,0,0,0,", "---",
                  "id:1", "player:1", "Applied:FALSE", "region:-1", "resources_amount:0,0,0,0,", "---",
                  "id:2", "player:1", "Applied:TRUE", "Where:REGION", "region:2", "type:UNITS",
                  "resources_amount:5,-6,7,8,", "Units:2,0,1,", "---",
                  "id:3", "player:1", "Applied:FALSE", "region:0", "resources_amount:0,0,0,0,", "Cards:1,", "---"}));

  // Read into a new game a second later, through the session.
  std::vector<EventRecord> savedEvents[6];
  // Copies are taken because the next load() deletes the manager that owns the lists; ev, e and f
  // must not be used after it.
  std::vector<ReinforcementRecord> savedReinforcements[6];
  for (int p = 0; p < 6; ++p) {
    savedEvents[p] = ev.events[p];
    savedReinforcements[p] = ev.reinforcements[p];
  }
  world.load();
  world.tick(101000);
  GameSession session;
  ASSERT_TRUE(session.LoadSavedGame());
  EventManager& loaded = world.events();
  for (int p = 0; p < 6; ++p) {
    SCOPED_TRACE(p);
    // The unused slots are not in the file but still get their turn clock, so they hold one event
    // each.
    ASSERT_EQ(loaded.events[p].size(), p < 2 ? savedEvents[p].size() : 1u);
    for (size_t i = 0; p < 2 && i < savedEvents[p].size(); ++i) {
      const EventRecord& a = savedEvents[p][i];
      const EventRecord& b = loaded.events[p][i];
      EXPECT_EQ(b.player, p);
      EXPECT_EQ(b.state, a.state);
      EXPECT_EQ(b.condition, a.condition == 4 ? -1 : a.condition);
      EXPECT_EQ(b.region, a.region);
      // The event begun at 95000 had run for 5000 ms when saved. Read at tick 101000 it starts at
      // 96000, so it has again run for 5000 ms.
      EXPECT_EQ(b.startTick, a.startTick + 1000) << "the time already elapsed is kept";
      EXPECT_EQ(b.delayTime, a.delayTime);
      EXPECT_EQ(b.delayTurn, a.delayTurn);
      EXPECT_EQ(b.target, a.target);
      EXPECT_EQ(b.resourceType, a.resourceType);
      EXPECT_STREQ(b.brief, a.brief);
    }
    ASSERT_EQ(loaded.reinforcements[p].size(), savedReinforcements[p].size());
    for (size_t i = 0; i < savedReinforcements[p].size(); ++i) {
      const ReinforcementRecord& a = savedReinforcements[p][i];
      const ReinforcementRecord& b = loaded.reinforcements[p][i];
      EXPECT_EQ(b.applied, a.applied);
      EXPECT_EQ(b.player, p);
      EXPECT_EQ(b.where, a.where);
      EXPECT_EQ(b.region, a.region);
      EXPECT_EQ(b.type, a.type == 9 ? -1 : a.type);
      EXPECT_EQ(std::vector<int32_t>(b.amounts, b.amounts + 4), std::vector<int32_t>(a.amounts, a.amounts + 4));
      EXPECT_EQ(list(b.units, 16), list(a.units, 16));
      EXPECT_EQ(list(b.cards, 16), list(a.cards, 16));
    }
  }
}

TEST(EventSave, FilesBeyond8192BytesReadBackWhole) {
  EventWorld world;
  world.load();
  for (int k = 0; k < 120; ++k) {
    EventRecord& e = world.add(k % 2, TURN_REINFORCEMENT);
    e.delayTurn = k;
    // add() has just appended a record for this event, and it is replaced by one with fifteen
    // units so that the reinforcement file grows past 8192 bytes as well.
    world.events().reinforcements[k % 2].back() = reinforcement(kUnitsReinforcement, kDeliverToWarehouse, std::vector<int32_t>(15, k % 3));
  }
  world.events().reinforcements[0].front().player = 0;
  world.events().reinforcements[1].front().player = 1;
  ASSERT_TRUE(world.events().SaveEvents());
  ASSERT_TRUE(world.events().SaveReinforcements());
  EXPECT_GT(world.root.read("save\\QuickBattle\\save0\\current_events.txt").size(), 8192u);
  EXPECT_GT(world.root.read("save\\QuickBattle\\save0\\current_reinforcements.txt").size(), 8192u);
  world.load();
  world.events().LoadEvents();
  world.events().LoadReinforcements();
  // Half of the 120 events belong to each player, and the turn clock makes 61. The last one of
  // player 1 comes from k = 119, so finding it proves that the end of the file was read.
  ASSERT_EQ(world.events().events[1].size(), 61u);
  EXPECT_EQ(world.events().events[1][60].delayTurn, 119);
  ASSERT_EQ(world.events().reinforcements[1].size(), 61u);
  EXPECT_EQ(list(world.events().reinforcements[1][60].units, 16), std::vector<int32_t>(15, 119 % 3));
}

TEST(EventSave, BrokenSaveFilesHaveAClearOutcome) {
  EventWorld world;
  world.load();
  const std::string folder = "save\\QuickBattle\\save0\\";
  // The first block names a player who does not exist and is dropped. The second has a known
  // player with a state, a condition and a resource that are not valid. The third has no field at
  // all, yet still becomes an event in player 1's list, which with the clock makes three.
  world.root.write(folder + "current_events.txt",
                   file({"id:0", "player:12", "condition:TIME_WIN", "---", "id:1", "player:1", "state:7",
                         "condition:BOGUS", "resource_type:5", "region:900", "---", "garbage", "---"}));
  // The words "true" and "cards" are accepted in lower case, while a place without its underscore
  // is not. The unit list begins with a number of sixty digits and has more entries than fit, so
  // it tests both the parsing and the end of the array.
  world.root.write(folder + "current_reinforcements.txt",
                   file({"id:0", "player:1", "Applied:true", "Where:warehouse", "type:cards",
                         "Units:" + std::string(60, '1') + ",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,", "resources_amount:1,2,",
                         "---", "id:1", "player:-3", "---"}));
  gametest::LogCapture log;
  EventManager& ev = world.events();
  ev.LoadEvents();
  ev.LoadReinforcements();
  // Every slot has its turn clock first; the events read keep their checked fields.
  for (int p = 0; p < 6; ++p) EXPECT_EQ(ev.events[p][0].condition, OUT_OF_TIME_LOSE_TURN) << p;
  ASSERT_EQ(ev.events[1].size(), 3u);
  EXPECT_EQ(ev.events[1][1].state, kEventPending);
  EXPECT_EQ(ev.events[1][1].condition, -1);
  EXPECT_EQ(ev.events[1][1].resourceType, 0);
  EXPECT_EQ(ev.events[1][2].condition, -1);
  EXPECT_TRUE(log.contains("player 12 outside 0..5"));
  ASSERT_EQ(ev.reinforcements[1].size(), 1u);
  const ReinforcementRecord& f = ev.reinforcements[1][0];
  EXPECT_EQ(f.applied, 1);
  EXPECT_EQ(f.where, -1) << "WAREHOUSE is not WARE_HOUSE";
  EXPECT_EQ(f.type, kCardsReinforcement);
  EXPECT_EQ(list(f.units, 16).size(), 15u);
  EXPECT_EQ(f.units[15], -1);
  // Two amounts are given and the other two are 0, not the random values a new event record starts
  // with.
  EXPECT_EQ(std::vector<int32_t>(f.amounts, f.amounts + 4), (std::vector<int32_t>{1, 2, 0, 0}));
  EXPECT_TRUE(log.contains("player -3 outside 0..5"));
  // Evaluation and delivery over what was read stay within the lists and the map.
  world.events().events[1][1].condition = REGION_LOSE;
  world.events().events[1][2].state = kEventReached;  // its reinforcement is missing
  world.record.player = 1;
  ev.Update();
  EXPECT_FALSE(ev.ApplyReinforcements());
  EXPECT_EQ(ev.events[1][1].state, kEventPending);
}

TEST(EventSave, OnlyAPlayerOfTheGameWithoutItsClockIsAFaultOfTheFile) {
  EventWorld world;  // two players of six slots
  world.load();
  ASSERT_TRUE(world.events().SaveEvents());
  auto faults = [](const gametest::LogCapture& log) {
    int n = 0;
    for (const std::string& line : log.lines()) n += line.find("no turn clock") != std::string::npos;
    return n;
  };
  {
    // The capture has its own block so that it ends before the second one begins, and each count
    // covers a single read.
    gametest::LogCapture log;
    world.events().LoadEvents();
    EXPECT_EQ(faults(log), 0) << "a whole save reads back without a fault";
    for (int p = 0; p < 6; ++p) EXPECT_EQ(world.events().events[p][0].condition, OUT_OF_TIME_LOSE_TURN) << p;
  }
  // The file now lacks the clock of player 1, who takes part in the game. That is reported once;
  // slots 2 to 5 lack theirs too and are not reported.
  world.root.write("save\\QuickBattle\\save0\\current_events.txt",
                   file({"id:0", "player:0", "condition:OUT_OF_TIME_LOSE_TURN", "---"}));
  gametest::LogCapture log;
  world.events().LoadEvents();
  EXPECT_EQ(faults(log), 1);
  EXPECT_TRUE(log.contains("gives player 1 no turn clock"));
  for (int p = 0; p < 6; ++p) EXPECT_EQ(world.events().events[p][0].condition, OUT_OF_TIME_LOSE_TURN) << p;
}

TEST(EventSave, ReadingTheEventsDrawsOnlyWhatTheirRecordsDraw) {
  // Two players of six slots: the file holds their clocks and two events. Its reader draws the
  // four amounts of each record it reads, and the slots beyond the players get their clocks
  // without a draw, so the loaded game's draws follow the saved one's.
  EventWorld world;
  world.load();
  world.add(0, TURN_WIN);
  world.add(1, TIME_WIN);
  ASSERT_TRUE(world.events().SaveEvents());
  int records = 0;
  const std::string saved = world.root.read("save\\QuickBattle\\save0\\current_events.txt");
  // Each block of the file begins with an "id:" line, so these give the number of records: two
  // clocks and two events.
  for (size_t at = saved.find("id:"); at != std::string::npos; at = saved.find("id:", at + 1)) ++records;
  ASSERT_EQ(records, 4);
  SeedGameRandom(42);
  world.events().LoadEvents();
  const int next = GameRandom();
  SeedGameRandom(42);
  // Four amounts for each of four records are 16 draws, so the number taken after the load must be
  // the 17th from the seed.
  for (int k = 0; k < 4 * records; ++k) GameRandom();
  EXPECT_EQ(next, GameRandom());
  for (int p = 2; p < 6; ++p) {
    ASSERT_EQ(world.events().events[p].size(), 1u) << p;
    EXPECT_EQ(world.events().events[p][0].condition, OUT_OF_TIME_LOSE_TURN) << p;
  }
}

TEST(EventSave, NoSaveFilesLeaveEveryPlayerOnlyItsClock) {
  EventWorld world;
  world.clock.ms = 30000;
  world.load();
  world.add(0, TURN_WIN);
  // There is no file to read, but the events of the running game are still discarded: the added
  // one disappears and each slot gets a new clock, here with the host's period already set.
  world.events().LoadEvents();
  world.events().LoadReinforcements();
  for (int p = 0; p < 6; ++p) {
    ASSERT_EQ(world.events().events[p].size(), 1u);
    EXPECT_EQ(world.events().events[p][0].delayTime, 30000);
    EXPECT_TRUE(world.events().reinforcements[p].empty());
  }
  EXPECT_FALSE(world.events().eventsFromSave);
}

}  // namespace
