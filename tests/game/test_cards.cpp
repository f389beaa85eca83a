// The cards: card kinds, prices, the shop, purchases, the warehouses, placement, deliveries,
// card slots and the three card save files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RulesFixture.h"

namespace {

using rulestest::file;
using rulestest::ids;
using rulestest::Posted;
using rulestest::World;

// Drives the card manager through purchases, placements, deliveries and saves, and compares the
// tables it leaves and the messages and sounds it gives. A test makes its own World, writes any
// special file before load(), sets stocks, phase and choice by hand, then acts. Cards live in one
// table of slots; warehouses and regions hold only slot numbers, in lists ended by -1, so a test
// that edits one side must keep the other in step. Setup purchases are recorded too, so the record
// is cleared before the step under test. load() deletes and remakes the managers, so references
// taken before it must not be used afterwards.
constexpr Posted refusal(int32_t code, int32_t player) { return {code, kRefusalMessage, player}; }
constexpr Posted info(int32_t code, int32_t player) { return {code, kInfoMessage, player}; }

// The kind marked in the shop, or -1 when none is, as happens with no kinds or with nothing
// affordable.
int highlighted(const CardManager& cards) { return HighlightedEntry(cards.shop, cards.kindCount); }

// Buys one card of `kind` for the player whose turn the recorder gives. Both the choice and the
// highlight are set first, so that the result does not depend on what an earlier purchase or
// refusal left there.
bool buy(CardManager& cards, int kind) {
  cards.chosenKind = kind;
  HighlightOnly(cards.shop, cards.kindCount, kind);
  return cards.BuyCard();
}

// What the next card of `kind` would cost this player, in the order of the map's resources: wood,
// iron, gold.
std::vector<int32_t> prices(const CardManager& cards, int player, int kind) {
  return {cards.Price(player, kind, 0), cards.Price(player, kind, 1), cards.Price(player, kind, 2)};
}

TEST(CardKinds, FileFieldsOmittedLinesAndTheLastLine) {
  World world;
  // The last "---" has no line end; the second kind leaves out its costs and its increase.
  world.write("cards_info.txt", "id:0\rname:GOLD_MINE\rdisplay_name:Gold Mine\rkind:ONE_TURN\rWood:*4\rIron:-2\r"
                                "Gold:random3\rincrease:7\r---\rid:1\rname:Sawmill\rkind:FOREVER\r---");
  world.load();
  const CardManager& cards = world.cards();
  ASSERT_EQ(cards.kindCount, 2);
  EXPECT_EQ(cards.kinds[0].effect, GOLD_MINE);
  EXPECT_STREQ(cards.displayNames[0], "Gold Mine");
  EXPECT_EQ(cards.kinds[0].kind, kOneTurnCard);
  // The mark before the number in "*4" does not spoil the value.
  EXPECT_EQ(cards.kinds[0].costs[0], 4);
  EXPECT_EQ(cards.kinds[0].costs[1], 0);  // negative: taken as 0
  // "random3" draws from 0 to 2, so only the range is checked, not a value that would depend on
  // the order of draws.
  EXPECT_GE(cards.kinds[0].costs[2], 0);
  EXPECT_LE(cards.kinds[0].costs[2], 2);
  EXPECT_EQ(cards.kinds[0].increase, 7);
  EXPECT_EQ(cards.kinds[1].effect, -1);  // the words are compared exactly
  EXPECT_EQ(cards.kinds[1].kind, -1);
  // The "id:" line makes what the kind's lines leave out none (-1), shooting range apart.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cards.kinds[1].costs[i], -1);
  EXPECT_EQ(cards.kinds[1].increase, -1);
  EXPECT_EQ(cards.kinds[1].shootingRange, 0);
  // A kind whose costs were left out costs nothing, and buying it takes nothing from the stocks.
  EXPECT_EQ(prices(cards, 0, 1), (std::vector<int32_t>{0, 0, 0}));
  world.stocks(0, 5, 5, 5, 5);
  EXPECT_TRUE(buy(world.cards(), 1));
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{5, 5, 5, 5}));
  // A purchase leaves the kind chosen and highlighted while it can still be paid for, so it can be
  // bought again at once.
  EXPECT_EQ(highlighted(cards), 1);
  EXPECT_EQ(cards.chosenKind, 1);

  // More than ten kinds: the rest is skipped. No file: no kinds.
  std::vector<std::string> many;
  for (int k = 0; k < 12; ++k) {
    many.push_back("id:" + std::to_string(k));
    many.push_back("name:SAWMILL");
    many.push_back("---");
  }
  world.write("cards_info.txt", file(many));
  world.load();
  // Read through world.cards(), because load() has deleted the manager that `cards` refers to.
  EXPECT_EQ(world.cards().kindCount, kMaxCardKinds);
  world.remove("cards_info.txt");
  world.load();
  EXPECT_EQ(world.cards().kindCount, 0);
  // Ample stocks make the missing kinds the only reason to refuse.
  world.stocks(0, 99, 99, 99, 99);
  EXPECT_FALSE(world.cards().RefreshShop());
  EXPECT_FALSE(world.cards().BuyCard());
  // The refresh and the purchase together give this one refusal, with the same code as a shortage
  // of resources.
  EXPECT_EQ(world.record.messages, std::vector<Posted>{refusal(12, 0)});
  world.cards().ChooseForComputer();
  EXPECT_EQ(highlighted(world.cards()), -1);
}

TEST(CardPrices, GrowWithTheCardsAPlayerHolds) {
  World world;
  world.load();
  CardManager& cards = world.cards();
  // The price is the base price times one more than the cards of that kind the player holds, on
  // its regions and in its warehouse together. With none held, SAWMILL costs its base 10, 0, 5.
  EXPECT_EQ(prices(cards, 0, 0), (std::vector<int32_t>{10, 0, 5}));
  // One SAWMILL on player 0's region 1 and one in its warehouse; player 1 holds two more.
  ASSERT_TRUE(cards.AddCardToRegion(1, 0, 0));
  world.stocks(0, 99, 99, 99, 99);
  ASSERT_TRUE(buy(cards, 0));  // 20, 0, 10
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{79, 99, 89, 99}));
  ASSERT_TRUE(cards.AddCardToRegion(2, 0, 0));
  ASSERT_TRUE(cards.AddCardToRegion(2, 0, 0));
  // Each player now holds two, so both pay three times the base. Player 0's next purchase takes
  // wood from 79 to 49 and gold from 89 to 74.
  EXPECT_EQ(prices(cards, 0, 0), (std::vector<int32_t>{30, 0, 15}));
  EXPECT_EQ(prices(cards, 1, 0), (std::vector<int32_t>{30, 0, 15}));
  // Cards of another kind do not raise the price.
  EXPECT_EQ(prices(cards, 0, 1), (std::vector<int32_t>{3, 3, 3}));
  ASSERT_TRUE(buy(cards, 0));
  EXPECT_EQ(prices(cards, 0, 0), (std::vector<int32_t>{40, 0, 20}));
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{49, 99, 74, 99}));
  // An unowned region's cards count for nobody; prices never overflow.
  ASSERT_TRUE(cards.AddCardToRegion(3, 1, 0));
  EXPECT_EQ(prices(cards, 0, 1), (std::vector<int32_t>{3, 3, 3}));
  cards.kinds[2].costs[0] = 2000000000;
  // The region's list gets the number of the next slot before that slot is filled and the count
  // moves on; the other way round, the list would point one slot too far. The -1 written after it
  // ends the list.
  cards.instances[world.map().regions[0].cards[0] = cards.instanceCount].amount = 5;
  cards.instances[cards.instanceCount++] = CardInstance{2, 0, 0, 5};
  world.map().regions[0].cards[1] = -1;
  // Twice 2,000,000,000 is already more than INT32_MAX (2,147,483,647), so the price stops there.
  // A wrapped, negative price would look payable.
  EXPECT_EQ(cards.Price(0, 2, 0), INT32_MAX);
  EXPECT_FALSE(cards.IsAffordable(0, 2));
}

TEST(CardShop, AnUnaffordableChoiceIsRefusedOnceAndTheNextKindTaken) {
  World world;
  world.load();
  CardManager& cards = world.cards();
  // Cards take no recruits, so a stock of 0 there does not stand in the way.
  world.stocks(0, 10, 10, 10, 0);
  cards.chosenKind = 2;  // ATOMIC: 8 of each
  EXPECT_TRUE(cards.RefreshShop());
  EXPECT_EQ(highlighted(cards), 2);
  EXPECT_TRUE(world.record.messages.empty());

  world.stocks(0, 7, 10, 10, 0);
  EXPECT_TRUE(cards.RefreshShop());
  EXPECT_EQ(world.record.messages, std::vector<Posted>{refusal(14, 0)});
  EXPECT_EQ(world.record.sounds, std::vector<bool>{false});
  // The refusal drops the choice, so the next refresh finds nothing to refuse and stays silent.
  EXPECT_EQ(cards.chosenKind, -1);
  EXPECT_EQ(highlighted(cards), 1);  // after 2 comes 0 (10 wood: too dear), then 1
  EXPECT_TRUE(cards.RefreshShop());
  EXPECT_EQ(world.record.messages.size(), 1u);  // once
  EXPECT_EQ(highlighted(cards), 1);

  world.stocks(0, 0, 0, 0, 0);
  EXPECT_FALSE(cards.RefreshShop());
  EXPECT_EQ(highlighted(cards), -1);
}

TEST(CardPurchase, RefusalsInOrderLeaveTheStocks) {
  // One attempt of player 0 to buy kind 1 at 3 of each resource. The stocks are wood, iron, gold
  // and recruits; in the case that succeeds they must be the exact price with no recruits, because
  // the shared check expects all four to end at 0.
  struct Case {
    const char* what;
    int phase;
    int held;  // cards already in the warehouse
    std::vector<int32_t> stocks;
    int playingType;
    bool bought;
    std::vector<Posted> messages;
  };
  // In the full-warehouse case the stocks are empty as well, so refusal 10 alone shows which check
  // comes first. Fifteen cards fill a warehouse, and the last case takes the fifteenth place. The
  // move phase gives no message, but a human still hears the refusal sound.
  const Case cases[] = {
      {"move phase", kMovePhase, 0, {99, 99, 99, 0}, HUMAN, false, {}},
      {"full warehouse before resources", kPlacementPhase, 15, {0, 0, 0, 0}, HUMAN, false, {refusal(10, 0)}},
      {"one resource short", kPlacementPhase, 0, {3, 3, 2, 0}, HUMAN, false, {refusal(12, 0)}},
      {"a computer is told nothing", kPlacementPhase, 15, {0, 0, 0, 0}, COMPUTER, false, {}},
      {"bought", kPlacementPhase, 14, {3, 3, 3, 0}, HUMAN, true, {info(26, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, since held cards would raise the prices of the next one.
    World world;
    world.load();
    CardManager& cards = world.cards();
    world.player(0).playingType = c.playingType;
    // Held cards of another kind, so that kind 1 keeps its base price.
    world.stocks(0, 999, 999, 999, 0);
    // Each card held adds 8 to the price of kind 2, so fifteen cost 8 + 16 + ... + 120 = 960 of
    // each resource, which 999 covers.
    for (int i = 0; i < c.held; ++i) ASSERT_TRUE(buy(cards, 2));
    world.stocks(0, c.stocks[0], c.stocks[1], c.stocks[2], c.stocks[3]);
    world.record.clear();
    // Set only now, because the purchases that fill the warehouse need the placement phase.
    world.record.phase = c.phase;
    EXPECT_EQ(buy(cards, 1), c.bought);
    EXPECT_EQ(ListLength(cards.warehouses[0], kWaitingCapacity), c.held + (c.bought ? 1 : 0));
    rulestest::expectPurchaseOutcome(world, c.bought, c.playingType == HUMAN, c.messages, c.stocks);
  }
}

TEST(CardPlacement, MergesRefusesAndKeepsTheCardWithoutRoom) {
  World world;
  world.load();
  CardManager& cards = world.cards();
  MapManager& map = world.map();
  world.stocks(0, 999, 999, 999, 0);
  ASSERT_TRUE(buy(cards, 1));
  ASSERT_TRUE(buy(cards, 1));
  const std::vector<int32_t> stored = ids(cards.warehouses[0], kWaitingCapacity);
  // The card bought last is the chosen one, so the first placement takes entry 1 and leaves the
  // older card.
  EXPECT_EQ(cards.ChosenWarehouseEntry(0), 1);

  map.selectedRegion = 0;
  world.record.clear();
  EXPECT_TRUE(cards.PlaceCardOnRegion());
  EXPECT_EQ(world.record.messages, std::vector<Posted>{info(24, 0)});
  const std::vector<int32_t> onRegion = ids(map.regions[0].cards, kMaxCardsPerRegion);
  ASSERT_EQ(onRegion.size(), 1u);
  EXPECT_EQ(cards.instances[onRegion[0]].type, 1);
  EXPECT_EQ(cards.instances[onRegion[0]].selected, 1);
  // A `used` of 1 marks the slot as free for a later card.
  EXPECT_EQ(cards.instances[stored[1]].used, 1);
  EXPECT_EQ(ids(cards.warehouses[0], kWaitingCapacity), std::vector<int32_t>{stored[0]});
  // The older card, chosen again, merges into the region's card of its kind.
  cards.instances[stored[0]].selected = 1;
  EXPECT_TRUE(cards.PlaceCardOnRegion());
  EXPECT_EQ(ids(map.regions[0].cards, kMaxCardsPerRegion), onRegion);
  EXPECT_EQ(cards.instances[onRegion[0]].amount, 2);
  EXPECT_EQ(cards.warehouses[0][0], -1);

  // Another player's region, no selection, the move phase, nothing chosen: refusal 8.
  ASSERT_TRUE(buy(cards, 0));
  const int32_t card = cards.warehouses[0][0];
  // Region 2 is player 1's, region 3 is nobody's and -1 means no selection.
  for (int region : {2, 3, -1}) {
    map.selectedRegion = region;
    world.record.clear();
    EXPECT_FALSE(cards.PlaceCardOnRegion()) << region;
    EXPECT_EQ(world.record.messages, std::vector<Posted>{refusal(8, 0)}) << region;
  }
  // Region 1 is player 0's, so only one condition is broken at a time: first the phase, then the
  // choice. Each is put back before the next step.
  map.selectedRegion = 1;
  world.record.phase = kMovePhase;
  EXPECT_FALSE(cards.PlaceCardOnRegion());
  world.record.phase = kPlacementPhase;
  cards.instances[card].selected = 0;
  EXPECT_FALSE(cards.PlaceCardOnRegion());
  cards.instances[card].selected = 1;

  // Region 1 with ten cards of other kinds: the card stays in the warehouse.
  for (int i = 0; i < kMaxCardsPerRegion; ++i) {
    // Written straight into the tables, because cards of one kind added in the usual way would
    // merge into a single entry. They are of kind 2 and the waiting card of kind 0, so it cannot
    // merge either.
    map.regions[1].cards[i] = cards.instanceCount;
    cards.instances[cards.instanceCount++] = CardInstance{2, 0, 0, 1};
  }
  world.record.clear();
  EXPECT_FALSE(cards.PlaceCardOnRegion());
  EXPECT_EQ(world.record.sounds, std::vector<bool>{false});
  EXPECT_EQ(cards.warehouses[0][0], card);
  EXPECT_EQ(cards.instances[card].amount, 1);
  EXPECT_EQ(cards.instances[card].used, 0);
  // The entry after the tenth must stay -1, or readers of the list would run past its end.
  EXPECT_EQ(map.regions[1].cards[kMaxCardsPerRegion], -1);
}

TEST(ComputerCardChoice, DearestOrCheapestAndTiesGoToTheEarlierKind) {
  for (uint32_t seed = 1; seed < 8; ++seed) {
    World world;
    world.load();
    CardManager& cards = world.cards();
    world.stocks(0, 99, 99, 99, 0);
    SeedGameRandom(seed);
    // The same seed gives the same first draw, so this foretells the computer's: 0 picks the
    // dearest kind, 1 the cheapest. It holds only while that draw is the first one
    // ChooseForComputer makes.
    const int draw = GameRandom() % 2;
    SeedGameRandom(seed);
    cards.ChooseForComputer();
    EXPECT_EQ(cards.computerChoice, draw);
    // Totals: SAWMILL 15, IRON_MINE 9, ATOMIC 24.
    EXPECT_EQ(highlighted(cards), draw == 0 ? 2 : 1) << seed;
    // Three kinds of equal totals: the earlier one both ways.
    for (int k = 0; k < 3; ++k) cards.kinds[k] = CardKind{k, 1, {4, 4, 4}, 0, 0};
    SeedGameRandom(seed);
    cards.ChooseForComputer();
    EXPECT_EQ(highlighted(cards), 0) << seed;
  }
}

TEST(CardDelivery, ToAWarehouseAndOntoARegion) {
  World world;
  world.load();
  CardManager& cards = world.cards();
  world.stocks(1, 999, 999, 999, 0);
  world.record.player = 1;
  // Thirteen cards leave two of the fifteen places free, just enough for the two valid items. They
  // cost 8 times 91, or 728, of each resource.
  for (int i = 0; i < 13; ++i) ASSERT_TRUE(buy(cards, 2));
  DeliveryChannel channel;
  channel.position = 0;
  channel.items[0] = 0;
  channel.items[1] = 42;  // no such kind: skipped
  channel.items[2] = 1;
  world.record.clear();
  // Each call handles one item and moves the channel on; the result tells whether a card arrived,
  // so false can mean a skipped item as well as the end.
  EXPECT_TRUE(cards.DeliverToWarehouse(1, channel));
  EXPECT_FALSE(cards.DeliverToWarehouse(1, channel));
  EXPECT_TRUE(cards.DeliverToWarehouse(1, channel));
  // The warehouse is full now, but the delivery has nothing more to give: no refusal.
  EXPECT_FALSE(cards.DeliverToWarehouse(1, channel));
  EXPECT_EQ(channel.position, -1);
  EXPECT_EQ(world.record.messages, std::vector<Posted>(2, info(27, 1)));
  EXPECT_EQ(cards.ChosenWarehouseEntry(1), 14);
  // Rewound, the channel has a card to give but finds no room: the refusal is posted and the whole
  // delivery ends.
  channel.position = 0;
  world.record.clear();
  EXPECT_FALSE(cards.DeliverToWarehouse(1, channel));
  EXPECT_EQ(world.record.messages, std::vector<Posted>{refusal(15, 1)});
  EXPECT_EQ(channel.position, -1);
  EXPECT_EQ(cards.warehouses[1][15], -1);

  // Onto region 0 of player 0: every card of the region is shown as available.
  channel = DeliveryChannel();
  channel.position = 0;
  channel.items[0] = 1;
  channel.items[1] = 1;
  channel.items[2] = 0;
  world.record.clear();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(cards.DeliverToRegion(0, channel));
  EXPECT_FALSE(cards.DeliverToRegion(0, channel));
  EXPECT_EQ(world.map().regions[0].selected, 1);
  const std::vector<int32_t> there = ids(world.map().regions[0].cards, kMaxCardsPerRegion);
  ASSERT_EQ(there.size(), 2u);
  // Here `selected` is a number of cards, not a flag: the two of kind 1 merged into one entry with
  // both available.
  EXPECT_EQ(cards.instances[there[0]].selected, 2);
  EXPECT_EQ(cards.instances[there[1]].selected, 1);
  // The messages go to the region's owner, player 0, although it is player 1's turn.
  EXPECT_EQ(world.record.messages, std::vector<Posted>(3, info(27, 0)));
}

TEST(CardSlots, FreedSlotsAreReusedFirstAlsoAfterALoad) {
  World world;
  world.load();
  CardManager& cards = world.cards();
  world.stocks(0, 9999, 9999, 9999, 0);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(buy(cards, 1));
  cards.instances[0].used = 1;
  cards.instances[2].used = 1;
  // The later place goes first, so that the earlier one does not shift: 0,1,2,3 becomes 0,1,3 and
  // then 1,3. The slots freed just above must be the ones taken off the list.
  RemoveFromList(cards.warehouses[0], kWaitingCapacity, 2);
  RemoveFromList(cards.warehouses[0], kWaitingCapacity, 0);
  world.players().SavePlayers();
  cards.SaveCatalogue();
  cards.SaveInstances();
  cards.SaveWarehouses();

  world.load();
  CardManager& loaded = world.cards();
  // The instances come before the warehouses, whose slot numbers are checked against them.
  loaded.LoadSavedCatalogue();
  loaded.LoadInstances();
  loaded.LoadWarehouses();
  // Free slots are saved too and count here, so the numbers in the warehouse still point to the
  // same cards.
  EXPECT_EQ(loaded.instanceCount, 4);
  EXPECT_EQ(ids(loaded.warehouses[0], kWaitingCapacity), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(loaded.ChosenWarehouseEntry(0), -1);
  world.stocks(0, 9999, 9999, 9999, 0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(buy(loaded, 1));
  // The new cards fill the free slots 0 and 2 before the table grows to slot 4, while the list
  // keeps the order of purchase.
  EXPECT_EQ(ids(loaded.warehouses[0], kWaitingCapacity), (std::vector<int32_t>{1, 3, 0, 2, 4}));
}

TEST(CardSaves, RoundTripOfEveryFileLosesNothing) {
  World world;
  world.load();
  CardManager& cards = world.cards();
  cards.kinds[0].shootingRange = 3;  // of a kind that is no ATOMIC
  cards.kinds[2].increase = 6;       // of the ATOMIC kind
  world.stocks(0, 999, 999, 999, 0);
  world.stocks(1, 999, 999, 999, 0);
  ASSERT_TRUE(buy(cards, 1));
  ASSERT_TRUE(buy(cards, 2));
  world.record.player = 1;
  ASSERT_TRUE(buy(cards, 0));
  // Two cards of one kind share a slot, so the save also holds an amount above 1.
  ASSERT_TRUE(cards.AddCardToRegion(0, 1, 0));
  ASSERT_TRUE(cards.AddCardToRegion(0, 1, 0));
  // Slot 1, the ATOMIC card bought second, is also at place 1 of the warehouse; freeing it puts a
  // gap in the middle of the saved table.
  cards.instances[1].used = 1;
  RemoveFromList(cards.warehouses[0], kWaitingCapacity, 1);
  // A copy, because load() deletes the manager itself.
  const CardManager before = cards;
  cards.SaveCatalogue();
  cards.SaveInstances();
  cards.SaveWarehouses();
  const std::string catalogue = world.root.read("save\\QuickBattle\\save0\\cards_info.txt");
  // Display names are not saved. They come from the map's file, which load() reads before the
  // saved catalogue is laid over it.
  EXPECT_EQ(catalogue.find("display_name"), std::string::npos);
  EXPECT_NE(catalogue.find("id:1\rname:IRON_MINE\rkind:UNLIMITED\rWood:3\rIron:3\rGold:3\rincrease:2\r---\r"),
            std::string::npos);
  EXPECT_NE(catalogue.find("\rshooting_range:2\r"), std::string::npos);

  world.load();
  CardManager& loaded = world.cards();
  loaded.LoadSavedCatalogue();
  loaded.LoadInstances();
  loaded.LoadWarehouses();
  ASSERT_EQ(loaded.kindCount, before.kindCount);
  for (int k = 0; k < before.kindCount; ++k) {
    SCOPED_TRACE(k);
    const CardKind &a = before.kinds[k], &b = loaded.kinds[k];
    EXPECT_EQ(a.effect, b.effect);
    EXPECT_EQ(a.kind, b.kind);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.costs[i], b.costs[i]);
    EXPECT_STREQ(before.displayNames[k], loaded.displayNames[k]);
  }
  // The shooting range, given only for the ATOMIC kind, comes back as the map's file gave it.
  EXPECT_EQ(loaded.kinds[0].increase, 5);
  EXPECT_EQ(loaded.kinds[1].increase, 2);
  EXPECT_EQ(loaded.kinds[2].shootingRange, 2);
  EXPECT_EQ(loaded.kinds[0].shootingRange, 0);
  EXPECT_EQ(loaded.kinds[2].increase, -1) << "no increase is saved for the ATOMIC kind: none, not the map's value";
  rulestest::expectSameSlots(
      before.instances, loaded.instances, before.instanceCount, loaded.instanceCount,
      [](const CardInstance& c) { return c.used != 0; }, [](const CardInstance& c) { return c.selected; });
  rulestest::expectSameLists(before.warehouses, loaded.warehouses);
}

TEST(CardSaves, ReadingCheckedAgainstTheTables) {
  World world;
  world.load();
  CardManager& cards = world.cards();
  world.root.write("save\\QuickBattle\\save0\\cards.txt",
                   file({"nbCardsAvailable:3", "---", "id:0", "amount:2", "type:1", "---", "id:1", "type:-4", "---",
                         "id:2", "used:true", "---"}));
  // Of the listed slots, 2 is marked free and 3 lies beyond the three in the table, so only 1 and
  // 0 remain, in that order. The list of player -1 belongs to nobody and is dropped.
  world.root.write("save\\QuickBattle\\save0\\cards_to_be_added.txt",
                   file({"Player:1", "Cards:2,1,0,3,", "---", "Player:-1", "Cards:0,"}));
  cards.LoadInstances();
  cards.LoadWarehouses();
  EXPECT_EQ(cards.instanceCount, 3);
  // A type outside the known kinds becomes 0, so it can still be used as an index into them.
  EXPECT_EQ(cards.instances[1].type, 0);
  EXPECT_EQ(cards.instances[1].amount, 0);  // left out: 0
  EXPECT_EQ(ids(cards.warehouses[1], kWaitingCapacity), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(cards.warehouses[0][0], -1);
  // A missing catalogue keeps the kinds; missing warehouses leave them empty.
  ChosenSaveSlot = 3;
  cards.LoadSavedCatalogue();
  // Player 1's list is still filled from the earlier load, which shows that loading empties the
  // lists even without a file.
  cards.LoadWarehouses();
  EXPECT_EQ(cards.kindCount, 3);
  EXPECT_EQ(cards.warehouses[1][0], -1);
}

}  // namespace
