// The item store on its own, over a small table of another kind of item (as reinforcements and
// shops will bring): slots and their reuse, a table that runs full, the chosen entry of a waiting
// list, and the outcome of purchases, placements and deliveries.
#include <gtest/gtest.h>

#include <vector>

#include "ItemStore.h"
#include "RulesFixture.h"

namespace {

using rulestest::Posted;
using rulestest::World;

struct Crate {
  int32_t type;
  int32_t amount;
  int32_t gone;    // the slot is free
  int32_t picked;  // the chosen crate
};

struct CrateFields {
  static bool isFree(const Crate& c) { return c.gone != 0; }
  static void setFree(Crate& c) { c.gone = 1; }
  static int32_t& chosen(Crate& c) { return c.picked; }
  static int32_t chosen(const Crate& c) { return c.picked; }
  static Crate make(int32_t type, int32_t picked) { return Crate{type, 1, 0, picked}; }
};

const ItemStoreTexts kCrateTexts = {"Crates", "crate slots", "crate type", 101, 102, 103, 104, 105};

constexpr int kCrates = 4;
/** The most one crate on a region holds. */
constexpr int32_t kCrateMost = 3;

struct Crates {
  Crate crates[kCrates] = {};
  int32_t count = 0;
  WaitingList waiting;
  Crates() { ClearList(waiting, kWaitingCapacity); }
  ItemStore<Crate, CrateFields> store() { return {crates, count, kCrates, kCrateMost, kCrateTexts}; }
};

TEST(ItemStore, SlotsAreReusedFirstAndAFullTableRefusesThePurchase) {
  World world;
  world.load();
  Crates c;
  auto store = c.store();
  EXPECT_EQ(store.NewItem(7, 0), 0);
  EXPECT_EQ(store.NewItem(8, 0), 1);
  c.crates[0].gone = 1;
  EXPECT_FALSE(store.IsLive(0));
  EXPECT_EQ(store.NewItem(9, 1), 0) << "a freed slot is taken before a new one";
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(c.crates[0].type, 9);
  EXPECT_EQ(c.crates[0].picked, 1);

  // Two slots left: two purchases; the third finds no slot and is refused as a full list is.
  int paid = 0;
  auto buy = [&] { return store.Buy(0, c.waiting, 3, [](int32_t) { return true; }, [&](int32_t) { ++paid; }); };
  EXPECT_TRUE(buy());
  EXPECT_TRUE(buy());
  world.record.clear();
  gametest::LogCapture log;
  EXPECT_FALSE(buy());
  EXPECT_EQ(paid, 2) << "nothing is paid for an item that could not be made";
  EXPECT_EQ(world.record.messages, (std::vector<Posted>{{102, kRefusalMessage, 0}}));
  EXPECT_EQ(world.record.sounds, std::vector<bool>{false});
  EXPECT_TRUE(log.contains("Crates: all 4 crate slots are taken FAILED"));
  EXPECT_EQ(ListLength(c.waiting, kWaitingCapacity), 2);
  EXPECT_EQ(store.ChosenEntry(c.waiting), 1) << "the newest purchase is the chosen one";
}

TEST(ItemStore, PlacementAndDeliveriesMoveItemsAndTellTheOwner) {
  World world;
  world.load();
  Crates c;
  auto store = c.store();
  DeliveryChannel channel;
  channel.position = 0;
  channel.items[0] = 2;
  channel.items[1] = 5;  // no such type: skipped
  channel.items[2] = 2;
  EXPECT_TRUE(store.DeliverToWaiting(0, c.waiting, channel, 3));
  EXPECT_FALSE(store.DeliverToWaiting(0, c.waiting, channel, 3));
  EXPECT_EQ(channel.position, 2) << "the unknown type is passed over";
  EXPECT_TRUE(store.DeliverToWaiting(0, c.waiting, channel, 3));
  EXPECT_FALSE(store.DeliverToWaiting(0, c.waiting, channel, 3));
  EXPECT_EQ(channel.position, -1) << "the end of the list stops the delivery";
  EXPECT_EQ(ListLength(c.waiting, kWaitingCapacity), 2);

  // The chosen (newest) crate goes onto region 0 of player 0; the other keeps waiting, not chosen.
  int32_t regionList[3] = {-1, -1, -1};
  RegionState& region = world.map().regions[0];
  world.record.clear();
  EXPECT_TRUE(store.PlaceChosen(0, c.waiting, &region, regionList, 2, 0));
  EXPECT_EQ(world.record.messages, (std::vector<Posted>{{104, kInfoMessage, 0}}));
  EXPECT_EQ(ListLength(c.waiting, kWaitingCapacity), 1);
  EXPECT_EQ(store.ChosenEntry(c.waiting), -1);
  EXPECT_EQ(ListLength(regionList, 2), 1);
  EXPECT_FALSE(store.PlaceChosen(0, c.waiting, &region, regionList, 2, 0)) << "no crate is chosen";
  EXPECT_FALSE(store.PlaceChosen(1, c.waiting, &region, regionList, 2, 0)) << "not player 1's region";

  // Onto a region: a second crate of the type joins its stack, which then shows all as chosen.
  channel = DeliveryChannel{};
  channel.position = 0;
  channel.items[0] = 2;
  channel.items[1] = 1;
  channel.items[2] = 0;
  EXPECT_TRUE(store.DeliverToRegion(&region, regionList, 2, channel, 3));
  EXPECT_EQ(c.crates[regionList[0]].amount, 2);
  EXPECT_EQ(c.crates[regionList[0]].picked, 2);
  EXPECT_EQ(region.selected, 1);
  EXPECT_TRUE(store.DeliverToRegion(&region, regionList, 2, channel, 3));
  world.record.clear();
  EXPECT_FALSE(store.DeliverToRegion(&region, regionList, 2, channel, 3)) << "two types already fill the list";
  EXPECT_EQ(world.record.messages,
            (std::vector<Posted>{{kMsgNoSpaceForReinforcement, kRefusalMessage, region.owner}}));
}

}  // namespace
