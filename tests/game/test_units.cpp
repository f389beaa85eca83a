// The units: unit types, the shop, purchases, waiting units, placement, deliveries, stack slots
// and the three unit save files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapLinks.h"
#include "RulesFixture.h"

namespace {

using rulestest::file;
using rulestest::ids;
using rulestest::Posted;
using rulestest::World;

// Expected entry of the message record, built as code, kind, player. The tests compare whole
// vectors of these, so an extra message, a missing one or a wrong order fails as well.
constexpr Posted refusal(int32_t code, int32_t player) { return {code, kRefusalMessage, player}; }
constexpr Posted info(int32_t code, int32_t player) { return {code, kInfoMessage, player}; }

// Gives -1 when no shop entry is highlighted, which the tests rely on for an empty or unaffordable
// shop.
int highlighted(const UnitManager& units) { return HighlightedEntry(units.shop, units.typeCount); }

// Buys one unit of `type` for the current player, as the interface's double click does.
bool buy(UnitManager& units, int type) {
  // The choice and the highlight are separate state: after a refresh that moves on, an entry is
  // highlighted while chosenEntry is -1. Both are set here so that they agree when BuyUnit runs.
  units.chosenEntry = type;
  HighlightOnly(units.shop, units.typeCount, type);
  return units.BuyUnit();
}

// Loads one file with gaps and odd values, then one with too many types. The first covers defaults
// for omitted lines, the player mask, a random value and a negative cost.
TEST(UnitTypes, FileFieldsMasksAndOmittedLines) {
  World world;
  // Three types, each closed by "---". The star before 12 does not stop the number from being
  // read, and the last type has nothing but a name, so its other fields must come from defaults.
  world.write("units_info.txt",
              file({"id:0", "name:Scout", "saleable:0,2,", "hp:random5", "attack:*12", "Wood:-3", "---",  // no icon, no costs
                    "name:Twice", "saleable:1,1,7,-1,", "---", "name:Nobody", "---"}));
  world.load();
  const UnitManager& units = world.units();
  ASSERT_EQ(units.typeCount, 3);
  const UnitType& scout = units.types[0];
  EXPECT_STREQ(scout.name, "Scout");
  // Each listed player sets the bit of its number: players 0 and 2 give 1 + 4 = 5.
  EXPECT_EQ(scout.saleable, 5);
  EXPECT_EQ(scout.attack, 12);
  // "random5" draws a whole new value from 0 to 4, so only the range can be checked, not a fixed
  // number.
  EXPECT_GE(scout.hitPoints, 0.0f);
  EXPECT_LE(scout.hitPoints, 4.0f);
  EXPECT_EQ(scout.icon, 0);
  EXPECT_EQ(scout.costs[0], 0);  // a negative cost would add to the stock
  EXPECT_EQ(scout.costs[1], 0);
  EXPECT_EQ(scout.recruitsCost, 0);
  EXPECT_EQ(scout.speed, 0);
  EXPECT_EQ(units.types[1].saleable, 2);  // players outside 0..5 are skipped, a repeat counts once
  EXPECT_EQ(units.types[2].saleable, 0);
  EXPECT_EQ(highlighted(units), 0);
  EXPECT_EQ(units.chosenEntry, -1);
  EXPECT_EQ(units.stackCount, 0);
  // The loop runs over the whole table although stackCount is 0: slots not yet in use also hold a
  // valid type and an amount of 1 after loading.
  for (const UnitStack& stack : units.stacks) {
    ASSERT_GE(stack.type, 0);
    ASSERT_LT(stack.type, 3);
    ASSERT_EQ(stack.amount, 1);
  }

  // More than 36 types: the rest is skipped.
  std::vector<std::string> many;
  // Writes T0 to T39. Index 35 must hold T35 afterwards, which shows that the first 36 are kept in
  // file order and the last four dropped.
  for (int t = 0; t < 40; ++t) {
    many.push_back("name:T" + std::to_string(t));
    many.push_back("---");
  }
  world.write("units_info.txt", file(many));
  world.load();
  EXPECT_EQ(world.units().typeCount, kMaxUnitTypes);
  EXPECT_STREQ(world.units().types[35].name, "T35");
}

// Without a types file the manager must still start, refuse purchases and let the computer choose
// nothing.
TEST(UnitTypes, NoTypesTakesNoDrawAndBuysNothing) {
  World world;
  world.remove("units_info.txt");
  world.load();
  // Notes the first number of the sequence for seed 1, to be compared with the number drawn after
  // the manager is built again.
  SeedGameRandom(1);
  const int first = GameRandom();
  // Without types the 510 stacks take no draw: the next draw is still the sequence's first.
  DeleteUnitManager();
  // Seeding again right before the manager is built means that a single draw taken there would
  // shift the sequence, and the comparison with the noted number would fail.
  SeedGameRandom(1);
  NewUnitManager()->Init();
  EXPECT_EQ(world.units().typeCount, 0);
  EXPECT_EQ(GameRandom(), first);
  // Plenty of every resource, so the refusals below come from the missing types and not from the
  // price. The two refused calls together leave just one message.
  world.stocks(0, 99, 99, 99, 99);
  EXPECT_FALSE(world.units().RefreshShop());
  EXPECT_FALSE(world.units().BuyUnit());
  EXPECT_EQ(world.record.messages, std::vector<Posted>{refusal(11, 0)});
  world.units().ChooseForComputer();
  EXPECT_EQ(highlighted(world.units()), -1);
}

// The steps build on each other: each refresh starts from the highlight and choice left by the one
// before, so their order matters.
TEST(UnitShop, RefreshKeepsTheChoiceWhileAffordableThenMovesOn) {
  World world;
  world.load();
  UnitManager& units = world.units();
  world.stocks(0, 10, 10, 10, 10);
  // Only the choice is set, not the highlight; the refresh has to bring the highlight to the
  // chosen entry.
  units.chosenEntry = 1;
  EXPECT_TRUE(units.RefreshShop());
  EXPECT_EQ(highlighted(units), 1);
  EXPECT_EQ(units.chosenEntry, 1);

  // Type 1 needs 4 wood: with 3 it is no longer affordable; type 2 is not saleable to player 0,
  // so the next affordable entry in circular order is type 0.
  world.stocks(0, 3, 10, 10, 10);
  EXPECT_TRUE(units.RefreshShop());
  EXPECT_EQ(units.chosenEntry, -1);
  EXPECT_EQ(highlighted(units), 0);
  EXPECT_TRUE(world.record.messages.empty());

  // For player 1 type 2 is saleable: after entry 0 comes entry 1 (too dear), then 2.
  world.record.player = 1;
  world.stocks(1, 1, 1, 1, 1);
  EXPECT_TRUE(units.RefreshShop());
  EXPECT_EQ(highlighted(units), 2);

  // Nothing affordable: nothing stays highlighted.
  world.stocks(1, 0, 0, 0, 0);
  EXPECT_FALSE(units.RefreshShop());
  EXPECT_EQ(highlighted(units), -1);
  // The failed refresh before this has cleared the highlight, so this one has no entry to go on
  // from.
  world.stocks(1, 5, 5, 5, 5);
  EXPECT_TRUE(units.RefreshShop());
  EXPECT_EQ(highlighted(units), 1);  // after entry 0 when none was highlighted
}

// Each row tries one purchase of type 0. Rows that break several rules at once fix the order of
// the checks: with a full list and no stocks the move phase is refused silently, while the
// placement phase gives refusal 9, not 11.
TEST(UnitPurchase, RefusalsInOrderLeaveTheStocks) {
  struct Case {
    const char* what;
    int phase;
    int waiting;  // units already waiting
    // Stocks just before the purchase, recruits last. The bought rows hold 2 + 1 + 0 + 1 = 4,
    // exactly the price of type 0, so a check asking for more than the price would fail them.
    std::vector<int32_t> stocks;
    int playingType;
    bool bought;
    std::vector<Posted> messages;
  };
  const Case cases[] = {
      {"move phase", kMovePhase, 15, {0, 0, 0, 0}, HUMAN, false, {}},
      {"full list before resources", kPlacementPhase, 15, {0, 0, 0, 0}, HUMAN, false, {refusal(9, 0)}},
      {"one resource short", kPlacementPhase, 3, {2, 0, 9, 9}, HUMAN, false, {refusal(11, 0)}},
      {"no recruit", kPlacementPhase, 0, {9, 9, 9, 0}, HUMAN, false, {refusal(11, 0)}},
      {"a computer is told nothing", kPlacementPhase, 0, {0, 0, 0, 0}, COMPUTER, false, {}},
      {"bought", kPlacementPhase, 14, {2, 1, 0, 1}, HUMAN, true, {info(25, 0)}},
      {"bought by a computer", kPlacementPhase, 0, {2, 1, 0, 1}, COMPUTER, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world per row, so that waiting units and stocks of one row do not reach the next.
    World world;
    world.load();
    UnitManager& units = world.units();
    world.player(0).playingType = c.playingType;
    // The waiting units are bought with ample stocks and before the phase is set, since purchases
    // are refused in the move phase. Only then come the row's own stocks, and the record is
    // cleared of the messages from these purchases.
    world.stocks(0, 99, 99, 99, 99);
    for (int i = 0; i < c.waiting; ++i) ASSERT_TRUE(buy(units, 0));
    world.stocks(0, c.stocks[0], c.stocks[1], c.stocks[2], c.stocks[3]);
    world.record.clear();
    world.record.phase = c.phase;
    EXPECT_EQ(buy(units, 0), c.bought);
    // The row with 14 waiting units ends at 15, the last place of the list; the rows that start at
    // 15 are refused.
    EXPECT_EQ(ListLength(units.pendingUnits[0], kWaitingCapacity), c.waiting + (c.bought ? 1 : 0));
    rulestest::expectPurchaseOutcome(world, c.bought, c.playingType == HUMAN, c.messages, c.stocks);
  }
}

// Buys a militia and an archer, places the archer, then buys and places a second one. Placing
// takes the chosen waiting unit, which is the newest until another choice is made.
TEST(UnitPlacement, NewestWaitingUnitIsPlacedAndMerges) {
  World world;
  world.load();
  UnitManager& units = world.units();
  MapManager& map = world.map();
  world.stocks(0, 99, 99, 99, 99);
  ASSERT_TRUE(buy(units, 0));
  ASSERT_TRUE(buy(units, 1));
  const std::vector<int32_t> waiting = ids(units.pendingUnits[0], kWaitingCapacity);
  ASSERT_EQ(waiting.size(), 2u);
  // On a waiting stack, movable marks the chosen unit. The second purchase has taken the mark from
  // the first, so just one unit is chosen.
  EXPECT_EQ(units.stacks[waiting[0]].movable, 0);
  EXPECT_EQ(units.stacks[waiting[1]].movable, 1);
  EXPECT_EQ(units.ChosenPendingEntry(0), 1);

  map.selectedRegion = 0;
  world.record.clear();
  EXPECT_TRUE(units.PlacePendingUnit());
  EXPECT_EQ(world.record.messages, std::vector<Posted>{info(23, 0)});
  EXPECT_EQ(world.record.sounds, std::vector<bool>{true});
  // The archer stands on region 0 in a new stack; its waiting slot is freed; the militia waits, not chosen.
  const std::vector<int32_t> onRegion = ids(map.regions[0].units, kMaxStacksPerRegion);
  ASSERT_EQ(onRegion.size(), 1u);
  EXPECT_EQ(units.stacks[onRegion[0]].type, 1);
  EXPECT_EQ(units.stacks[onRegion[0]].amount, 1);
  EXPECT_EQ(units.stacks[onRegion[0]].movable, 0);
  EXPECT_EQ(units.stacks[waiting[1]].killed, 1);
  EXPECT_EQ(ids(units.pendingUnits[0], kWaitingCapacity), std::vector<int32_t>{waiting[0]});
  EXPECT_EQ(units.ChosenPendingEntry(0), -1);
  world.record.clear();
  EXPECT_FALSE(units.PlacePendingUnit());  // nothing chosen
  EXPECT_EQ(world.record.messages, std::vector<Posted>{refusal(7, 0)});

  // A second archer merges into the first stack, reusing the freed slot for its waiting time.
  ASSERT_TRUE(buy(units, 1));
  // The militia still holds position 0, so the new archer comes second in the list, in the stack
  // slot that the first placement freed.
  EXPECT_EQ(units.pendingUnits[0][1], waiting[1]);
  EXPECT_TRUE(units.PlacePendingUnit());
  // The region still lists the same single stack id; the archer raised its amount from 1 to 2 and
  // no second stack was opened.
  EXPECT_EQ(ids(map.regions[0].units, kMaxStacksPerRegion), onRegion);
  EXPECT_EQ(units.stacks[onRegion[0]].amount, 2);
}

TEST(UnitPlacement, RefusedWithoutOwnRegionOrPhaseOrRoom) {
  World world;
  world.load();
  UnitManager& units = world.units();
  MapManager& map = world.map();
  world.stocks(0, 99, 99, 99, 99);
  ASSERT_TRUE(buy(units, 0));
  // Kept for comparison: a refused placement must leave the waiting list as it was.
  const std::vector<int32_t> waiting = ids(units.pendingUnits[0], kWaitingCapacity);

  // The bought unit is waiting and chosen throughout, so each row is refused for its region or
  // phase alone. Region 0 is the player's own, which leaves the phase as the reason in the last
  // row. Regions -1 and 40 must be caught before they are used as an index.
  const struct {
    const char* what;
    int region;
    int phase;
  } refused[] = {{"another player's region", 2, kPlacementPhase},
                 {"a region without owner", 3, kPlacementPhase},
                 {"no region selected", -1, kPlacementPhase},
                 {"a region beyond the map", 40, kPlacementPhase},
                 {"the move phase", 0, kMovePhase}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    world.record.clear();
    map.selectedRegion = c.region;
    world.record.phase = c.phase;
    EXPECT_FALSE(units.PlacePendingUnit());
    EXPECT_EQ(world.record.messages, std::vector<Posted>{refusal(7, 0)});
    EXPECT_EQ(world.record.sounds, std::vector<bool>{false});
    EXPECT_EQ(ids(units.pendingUnits[0], kWaitingCapacity), waiting);
  }

  // A region of ten stacks of other types: the unit keeps waiting, still chosen.
  world.record.phase = kPlacementPhase;
  // Fills region 1 by hand with ten stacks of type 1, while the waiting unit is of type 0. Taking
  // the slots from stackCount upwards keeps them apart from the slot of the waiting unit.
  for (int i = 0; i < kMaxStacksPerRegion; ++i) {
    map.regions[1].units[i] = units.stackCount;
    units.stacks[units.stackCount++] = UnitStack{1, 1, 0, 0, 0, 0, 0};
  }
  // The list has one element more than its ten places, for the -1 that ends it. The check further
  // down makes sure that the refused unit did not overwrite it.
  map.regions[1].units[kMaxStacksPerRegion] = -1;
  map.selectedRegion = 1;
  world.record.clear();
  EXPECT_FALSE(units.PlacePendingUnit());
  EXPECT_EQ(world.record.sounds, std::vector<bool>{false});
  EXPECT_EQ(ids(units.pendingUnits[0], kWaitingCapacity), waiting);
  EXPECT_EQ(units.stacks[waiting[0]].amount, 1);
  EXPECT_EQ(units.ChosenPendingEntry(0), 0);
  EXPECT_EQ(map.regions[1].units[kMaxStacksPerRegion], -1);
  // A unit of a type the region holds still joins it.
  units.stacks[waiting[0]].type = 1;
  // Joining needs no new list entry, so a full region is no obstacle. The unit goes to the first
  // stack of its type, whose amount becomes 2.
  EXPECT_TRUE(units.PlacePendingUnit());
  EXPECT_EQ(units.stacks[map.regions[1].units[0]].amount, 2);
}

// Frees two slots in the middle, saves, loads and buys again, to show that the free slots are
// known from the file and filled before the table grows.
TEST(UnitSlots, FreedSlotsAreReusedFirstAlsoAfterALoad) {
  World world;
  world.load();
  UnitManager& units = world.units();
  world.stocks(0, 99, 99, 99, 99);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(buy(units, 0));
  EXPECT_EQ(units.stackCount, 4);
  // Slots are freed by hand in two steps: the killed flag releases the slot, and the removal below
  // takes its id off the waiting list. With the flag alone the list would still name a slot that
  // can be given away again.
  units.stacks[1].killed = 1;
  units.stacks[3].killed = 1;
  // RemoveFromList takes positions, so the higher one goes first. From 0, 1, 2, 3 this leaves 0,
  // 2; removing position 1 first would shift the rest, and position 3 would no longer be the last
  // unit.
  RemoveFromList(units.pendingUnits[0], kWaitingCapacity, 3);
  RemoveFromList(units.pendingUnits[0], kWaitingCapacity, 1);
  units.SaveStacks();
  units.SaveUnitsToBeAdded();
  units.SaveTypes();
  world.players().SavePlayers();

  world.load();
  UnitManager& loaded = world.units();
  // The order matters: stack types are checked against the type table, and waiting ids against the
  // stacks in use. Each file needs the one before it to be loaded.
  loaded.LoadSavedTypes();
  loaded.LoadStacks();
  loaded.LoadUnitsToBeAdded();
  EXPECT_EQ(loaded.stackCount, 4);
  EXPECT_EQ(loaded.stacks[1].killed, 1);
  EXPECT_EQ(loaded.stacks[2].killed, 0);
  EXPECT_EQ(ids(loaded.pendingUnits[0], kWaitingCapacity), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(loaded.ChosenPendingEntry(0), -1);  // after a load nothing is chosen
  world.stocks(0, 99, 99, 99, 99);
  ASSERT_TRUE(buy(loaded, 1));
  ASSERT_TRUE(buy(loaded, 1));
  ASSERT_TRUE(buy(loaded, 1));
  // The three purchases take the free slots 1 and 3, lowest first, and then the new slot 4, which
  // raises stackCount from 4 to 5.
  EXPECT_EQ(ids(loaded.pendingUnits[0], kWaitingCapacity), (std::vector<int32_t>{0, 2, 1, 3, 4}));
  EXPECT_EQ(loaded.stackCount, 5);
}

TEST(UnitSlots, AllSlotsTakenRefusesWithoutCharging) {
  World world;
  world.load();
  UnitManager& units = world.units();
  // Claims the whole table without filling it; no slot is marked killed, so none is free.
  units.stackCount = kMaxUnitStacks;
  world.stocks(0, 99, 99, 99, 99);
  EXPECT_FALSE(buy(units, 0));
  EXPECT_EQ(world.record.messages, std::vector<Posted>{refusal(9, 0)});
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{99, 99, 99, 99}));
  // Putting a unit straight onto a region needs a slot too and fails the same way.
  EXPECT_FALSE(units.AddUnitToRegion(0, 0, 0));
  // One freed slot is enough for the next purchase, even with stackCount at its maximum.
  units.stacks[200].killed = 1;
  EXPECT_TRUE(buy(units, 0));
  EXPECT_EQ(units.pendingUnits[0][0], 200);
}

// The computer draws once to decide: 0 picks the dearest affordable entry, 1 the cheapest. Several
// seeds are run so that the expectation is worked out from the draw each time.
TEST(ComputerChoice, DearestOrCheapestAndTiesGoToTheEarlierEntry) {
  for (uint32_t seed = 1; seed < 8; ++seed) {
    World world;
    world.load();
    UnitManager& units = world.units();
    world.stocks(0, 99, 99, 99, 99);
    // Peeks at the coming draw and then sets the same seed again, so ChooseForComputer gets that
    // very number. This holds only while the choice is the first thing the method draws.
    SeedGameRandom(seed);
    const int draw = GameRandom() % 2;
    SeedGameRandom(seed);
    units.ChooseForComputer();
    EXPECT_EQ(units.computerChoice, draw);
    // Totals: type 0 costs 4, type 1 costs 5; type 2 is not for player 0.
    EXPECT_EQ(highlighted(units), draw == 0 ? 1 : 0) << seed;

    // Equal totals: the earlier entry both ways.
    units.types[1].costs[0] = 2;
    units.types[1].costs[1] = 1;
    // The same seed repeats the same draw. Where it was 0, the highlight was on entry 1 and must
    // now go back to entry 0.
    SeedGameRandom(seed);
    units.ChooseForComputer();
    EXPECT_EQ(highlighted(units), 0) << seed;
  }
}

// A delivery hands over one item per call. The position in the channel names the next item, a -1
// item ends the list, and a position of -1 means that no delivery is running.
TEST(UnitDelivery, ToTheWaitingListAndOntoARegion) {
  World world;
  world.load();
  UnitManager& units = world.units();
  DeliveryChannel channel;
  channel.position = 0;
  channel.items[0] = 2;
  channel.items[1] = 9;  // no such type: skipped
  channel.items[2] = 0;
  channel.items[3] = -1;
  // The four calls take type 2, skip item 9, take type 0 and meet the end mark. The skipped item
  // also returns false, so false alone does not mean that the delivery is over; the position does.
  EXPECT_TRUE(units.DeliverToPending(1, channel));
  EXPECT_FALSE(units.DeliverToPending(1, channel));
  EXPECT_TRUE(units.DeliverToPending(1, channel));
  EXPECT_FALSE(units.DeliverToPending(1, channel));
  EXPECT_EQ(channel.position, -1);
  EXPECT_EQ(world.record.messages, (std::vector<Posted>{info(27, 1), info(27, 1)}));
  const std::vector<int32_t> waiting = ids(units.pendingUnits[1], kWaitingCapacity);
  ASSERT_EQ(waiting.size(), 2u);
  EXPECT_EQ(units.stacks[waiting[0]].type, 2);
  // The latest arrival is the chosen one, as after a purchase.
  EXPECT_EQ(units.ChosenPendingEntry(1), 1);

  // Onto region 2: it is selected and every stack's units are chosen.
  world.record.clear();
  // A new channel clears the old items; its default items end the list after the three set here.
  channel = DeliveryChannel();
  channel.position = 0;
  channel.items[0] = 0;
  channel.items[1] = 0;
  channel.items[2] = 1;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(units.DeliverToRegion(2, channel));
  EXPECT_FALSE(units.DeliverToRegion(2, channel));
  EXPECT_EQ(channel.position, -1);
  EXPECT_EQ(world.map().regions[2].selected, 1);
  const std::vector<int32_t> there = ids(world.map().regions[2].units, kMaxStacksPerRegion);
  ASSERT_EQ(there.size(), 2u);
  // The two units of type 0 merged into one stack, and both count as chosen: amount and movable
  // are 2. The single unit of type 1 stands in a second stack.
  EXPECT_EQ(units.stacks[there[0]].amount, 2);
  EXPECT_EQ(units.stacks[there[0]].movable, 2);
  EXPECT_EQ(units.stacks[there[1]].movable, 1);
  // No player is passed to DeliverToRegion; the messages go to player 1, whose region it is, and
  // not to the current player.
  EXPECT_EQ(world.record.messages, std::vector<Posted>(3, info(27, 1)));

  // A region outside the map stops the delivery.
  channel.position = 0;
  // The position is reset along with the refusal, so a caller that goes by it does not try the
  // same region again.
  EXPECT_FALSE(units.DeliverToRegion(-1, channel));
  EXPECT_EQ(channel.position, -1);
}

TEST(UnitDelivery, AFullListIsReportedOnlyWhenAUnitCannotCome) {
  World world;
  world.load();
  UnitManager& units = world.units();
  world.stocks(0, 99, 99, 99, 99);
  // 13 bought units leave two of the 15 places free.
  for (int i = 0; i < 13; ++i) ASSERT_TRUE(buy(units, 0));
  // Two units fill the list exactly: the end of the delivery is no refusal.
  DeliveryChannel channel;
  channel.position = 0;
  channel.items[0] = 1;
  channel.items[1] = 1;
  world.record.clear();
  EXPECT_TRUE(units.DeliverToPending(0, channel));
  EXPECT_TRUE(units.DeliverToPending(0, channel));
  // The end mark is looked at before the room in the list; the other way round, this call would
  // post a refusal although every unit has arrived.
  EXPECT_FALSE(units.DeliverToPending(0, channel));
  EXPECT_EQ(world.record.messages, std::vector<Posted>(2, info(27, 0)));
  EXPECT_EQ(channel.position, -1);
  // A third unit finds no room: refusal 15 and the delivery stops.
  channel.position = 0;
  world.record.clear();
  // The rewound channel offers its first item again, now to a full list. The 15 in the refusal is
  // a message code; the 15 in the length check is the capacity.
  EXPECT_FALSE(units.DeliverToPending(0, channel));
  EXPECT_EQ(world.record.messages, std::vector<Posted>{refusal(15, 0)});
  EXPECT_EQ(world.record.sounds, std::vector<bool>{false});
  EXPECT_EQ(channel.position, -1);
  EXPECT_EQ(ListLength(units.pendingUnits[0], kWaitingCapacity), 15);
  EXPECT_EQ(units.pendingUnits[0][15], -1);
}

// Scaling depends on the game mode and the unit strength in the settings, and the stored hit
// points must stay untouched by it.
TEST(UnitTypes, ScaledHitPoints) {
  gametest::SelectionGuard guard;
  // Static, so that the lambda can read it without a capture while the loop below changes it from
  // case to case.
  static int strength = 2;
  MapLinks links{};
  links.chosenSettings = [] {
    GameSettings s;
    s.UnitStrength = strength;
    return s;
  };
  SetMapLinks(&links);
  UnitType type{};
  // In mode 0 the strengths 1, 2 and 3 multiply by 0.75, 1 and 1.5: 10 becomes 7.5, 10 and 15. The
  // result is at least 1, so 1 * 0.75 and 0 * 1.5 both give 1. In mode 1 the value stays as it is.
  const struct {
    int mode, strength;
    float hp, scaled;
  } cases[] = {{0, 1, 1.0f, 1.0f},  {0, 1, 10.0f, 7.5f}, {0, 2, 10.0f, 10.0f}, {0, 3, 10.0f, 15.0f},
               {1, 1, 10.0f, 10.0f}, {1, 3, 4.0f, 4.0f}, {0, 3, 0.0f, 1.0f}};
  for (const auto& c : cases) {
    GameMode = c.mode;
    strength = c.strength;
    type.SetHitPoints(c.hp);
    EXPECT_FLOAT_EQ(type.GetScaledHitPoints(), c.scaled) << c.mode << " " << c.strength << " " << c.hp;
    EXPECT_FLOAT_EQ(type.GetHitPoints(), c.hp);
  }
  // The links are a local variable, so the pointer has to be withdrawn before the test returns or
  // it would dangle.
  SetMapLinks(nullptr);
}

// Fills all three files with waiting units of two players, units on regions, a freed slot and a
// changed type, then compares them with a copy after loading.
TEST(UnitSaves, RoundTripOfEveryFileLosesNothing) {
  World world;
  world.load();
  UnitManager& units = world.units();
  world.stocks(0, 99, 99, 99, 99);
  world.stocks(1, 99, 99, 99, 99);
  ASSERT_TRUE(buy(units, 0));
  ASSERT_TRUE(buy(units, 1));
  // Type 2 is not for sale to player 0, so player 1 has to be the current player for this
  // purchase.
  world.record.player = 1;
  ASSERT_TRUE(buy(units, 2));
  ASSERT_TRUE(units.AddUnitToRegion(0, 1, 0));
  ASSERT_TRUE(units.AddUnitToRegion(0, 1, 0));
  ASSERT_TRUE(units.AddUnitToRegion(2, 2, 0));
  units.stacks[1].killed = 1;
  RemoveFromList(units.pendingUnits[0], kWaitingCapacity, 1);
  // A mask of 3 means players 0 and 1. It differs from the map's own file, so it can only come
  // back from the save.
  units.types[2].saleable = 3;
  // A full copy, because loading the world again replaces the state that the reference shows.
  const UnitManager before = units;
  units.SaveTypes();
  units.SaveStacks();
  units.SaveUnitsToBeAdded();
  // A freed slot is written with its id and flag alone, and lines end in a carriage return. Its
  // other fields cannot come back, which is why the comparison below is told which slots are
  // freed.
  EXPECT_NE(world.root.read("save\\QuickBattle\\save0\\units.txt").find("\rid:1\rkilled:true\r---\r"), std::string::npos);

  // A map whose types differ: the saved types replace them.
  world.write("units_info.txt", file({"name:Other", "hp:3", "---"}));
  world.load();
  UnitManager& loaded = world.units();
  loaded.LoadSavedTypes();
  loaded.LoadStacks();
  loaded.LoadUnitsToBeAdded();
  ASSERT_EQ(loaded.typeCount, before.typeCount);
  for (int t = 0; t < before.typeCount; ++t) {
    SCOPED_TRACE(t);
    const UnitType &a = before.types[t], &b = loaded.types[t];
    EXPECT_STREQ(a.name, b.name);
    EXPECT_EQ(a.icon, b.icon);
    EXPECT_EQ(a.saleable, b.saleable);
    EXPECT_EQ(a.attack, b.attack);
    EXPECT_EQ(a.defense, b.defense);
    EXPECT_EQ(a.hitPoints, b.hitPoints);
    EXPECT_EQ(a.speed, b.speed);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.costs[i], b.costs[i]);
    EXPECT_EQ(a.recruitsCost, b.recruitsCost);
  }
  rulestest::expectSameSlots(
      before.stacks, loaded.stacks, before.stackCount, loaded.stackCount, [](const UnitStack& u) { return u.killed != 0; },
      [](const UnitStack& u) { return u.movable; });
  rulestest::expectSameLists(before.pendingUnits, loaded.pendingUnits);
}

// Hand-written saves with wrong counts, ids and values: reading must keep within the type table,
// the stack table and the list length.
TEST(UnitSaves, ReadingCheckedAgainstTheTables) {
  World world;
  world.load();
  UnitManager& units = world.units();
  world.root.write("save\\QuickBattle\\save0\\units.txt",
                   file({"nbUnitsAvailable:9", "id:0", "amount:5", "---",  // before the header ends: ignored
                         "id:0", "amount:3", "type:1", "---", "id:1", "amount:2", "type:77", "---", "id:2",
                         "killed:TRUE", "---", "id:3", "killed:1", "---", "id:4", "killed:no", "type:2", "---"}));
  // For player 0, id 2 is dropped as its stack is killed, 600 and -1 name no stack, and x becomes
  // 0, which leaves 0, 1, 0; repeated ids are kept. Player 9 does not exist, and its units must
  // not end up with another player.
  world.root.write("save\\QuickBattle\\save0\\units_to_be_added.txt",
                   file({"Player:0", "Units:0,2,1,x,600,-1,", "---", "Player:9", "Units:0,", "Player:1",
                         "Units:0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,", "---"}));
  units.LoadStacks();
  units.LoadUnitsToBeAdded();
  // The announced 9 is not taken over: the records read have ids 0 to 4, which makes five slots in
  // use.
  EXPECT_EQ(units.stackCount, 5);  // the first "---" ended the header
  EXPECT_EQ(units.stacks[0].amount, 3);
  EXPECT_EQ(units.stacks[1].type, 0);  // type 77 does not exist
  EXPECT_EQ(units.stacks[2].killed, 1);
  EXPECT_EQ(units.stacks[3].killed, 1);
  EXPECT_EQ(units.stacks[4].killed, 0);
  // Only the stacks in use are listed; x reads as 0; at most 15 ids.
  EXPECT_EQ(ids(units.pendingUnits[0], kWaitingCapacity), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_EQ(ListLength(units.pendingUnits[1], kWaitingCapacity), 15);
  EXPECT_EQ(units.pendingUnits[1][15], -1);

  // A file of more slots than the table: the table ends at 510.
  std::vector<std::string> lines = {"nbUnitsAvailable:600", "---"};
  // Writes complete records for slots 0 to 599; those from 510 on must not be stored past the end
  // of the table.
  for (int s = 0; s < 600; ++s) {
    lines.push_back("id:" + std::to_string(s));
    lines.push_back("amount:1");
    lines.push_back("type:0");
    lines.push_back("---");
  }
  world.root.write("save\\QuickBattle\\save0\\units.txt", file(lines));
  units.LoadStacks();
  EXPECT_EQ(units.stackCount, kMaxUnitStacks);

  // Missing files: the stacks stay, the waiting lists are emptied.
  ChosenSaveSlot = 4;
  units.LoadStacks();
  units.LoadSavedTypes();
  units.LoadUnitsToBeAdded();
  EXPECT_EQ(units.stackCount, kMaxUnitStacks);
  EXPECT_EQ(units.typeCount, 3);
  // Player 1 had 15 waiting ids from the earlier file, so a -1 in the first place shows that the
  // list was really emptied.
  EXPECT_EQ(units.pendingUnits[1][0], -1);
}

}  // namespace
