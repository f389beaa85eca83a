// The check of a whole save before a load: a save the game wrote is accepted; a save whose files
// are missing, refused or disagree with each other, or whose preview names a map it is not of,
// is refused with its reason; and checking leaves the running game as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CardManager.h"
#include "EventManager.h"
#include "GameRandom.h"
#include "ItemSlots.h"
#include "PlayerManager.h"
#include "SaveCheck.h"
#include "SavedGameFixture.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace {

using savetest::SavedGameTest;

// The helpers edit the running game's managers, not files, so what they change reaches a check
// only if save() is called afterwards. They are public because the case lambdas call them through
// a SaveCheckTest reference, which protected access would not allow from a derived test.
class SaveCheckTest : public SavedGameTest {
 public:
  /** A card of kind 0 made on region `k`, the first on its list. */
  CardInstance& giveCard(int32_t k) {
    // The new card takes the next free index, so the instances array needs room for one more.
    // Writing entries 0 and 1 drops whatever the region listed before. The returned reference lets
    // a case spoil one field, such as amount or used, before the game is saved.
    CardManager& cards = *GetCardManager();
    const int32_t id = cards.instanceCount++;
    cards.instances[id] = CardInstance{0, 0, 1, 1};
    GetMapManager()->regions[k].cards[0] = id;
    GetMapManager()->regions[k].cards[1] = -1;
    return cards.instances[id];
  }
  /** The first live stack of region `k`'s list. */
  int32_t firstStackOf(int32_t k) {
    // A dead stack is reported, but its id is still returned, because a fatal ASSERT cannot be
    // used in a function that returns a value.
    const int32_t id = GetMapManager()->regions[k].units[0];
    EXPECT_TRUE(GetUnitManager()->IsLiveStack(id)) << "region " << k;
    return id;
  }
};

TEST_F(SaveCheckTest, ASaveTheGameWroteIsAcceptedWithItsMapAndLevels) {
  const int32_t n = save();
  ASSERT_EQ(n, 0);
  const SaveCheck check = CheckSavedGame(n);
  EXPECT_TRUE(check.accepted) << check.reason;
  EXPECT_STREQ(check.reason, "");
  EXPECT_EQ(check.mapNumber, 0);
  EXPECT_EQ(check.settings.UnitStrength, 2);
}

TEST_F(SaveCheckTest, EveryMissingOrRefusedFileRefusesTheWholeSave) {
  // The file list comes from the reader's own steps, so the loop follows that list. The pinned
  // count makes a step added or dropped show up here.
  size_t count = 0;
  const SaveStep* steps = SavedGameReadSteps(&count);
  ASSERT_EQ(count, 13u);
  const int32_t n = save();
  for (size_t i = 0; i < count; ++i) {
    const std::string file = steps[i].file;
    // The contents are kept so that each pass has exactly one bad file. Without the write at the
    // end of the pass, the next refusal could name this file instead.
    const std::string kept = read(n, file);
    remove(n, file);
    SaveCheck check = CheckSavedGame(n);
    EXPECT_FALSE(check.accepted) << file << " missing";
    EXPECT_NE(std::string(check.reason).find(file + " could not be read"), std::string::npos) << check.reason;
    // Larger than a reader takes: refused whole, never read in part.
    write(n, file, kept + std::string(KeyValueReader::kDefaultLimit, '#'));
    check = CheckSavedGame(n);
    EXPECT_FALSE(check.accepted) << file << " too large";
    write(n, file, kept);
  }
  // Accepted again once all is restored, which shows that the refusals came from the damage and
  // not from the rewriting.
  EXPECT_TRUE(CheckSavedGame(n).accepted);
  // This file can be read and announces two players, but its only record has no id line, so the
  // refusal has to come from the contents.
  write(n, "currents_players.txt", "nbPlayers:2\r---\rname:nobody\r---\r");
  EXPECT_FALSE(CheckSavedGame(n).accepted) << "a players file that names no player";
}

TEST_F(SaveCheckTest, APreviewThatCannotBeTrustedOrNamesAnotherMapIsRefused) {
  const int32_t n = save();
  const std::string preview = read(n, "preview.txt");
  // Each preview text is appended to the saved one, and reason is the fragment the refusal must
  // contain. For example, CurrentMap:1 overrides the saved map 0, and map 1's 20 regions then do
  // not fit the 8 in the save.
  const struct {
    const char* what;
    std::string preview;
    const char* reason;
  } cases[] = {
      {"map 1 has 20 regions, the save 8", "CurrentMap:1\r", "does not describe the 20 regions of map 1"},
      {"no such map", "CurrentMap:99\r", "map 99 is not a listed"},
      {"no map", "CurrentMap:-1\r", "map -1 is not a listed"},
      {"the largest number", "CurrentMap:2147483647\r", "map 2147483647 is not a listed"},
      {"marked not loadable", "CurrentMap:0\rActive:false\r", "not loadable"},
  };
  for (const auto& c : cases) {
    write(n, "preview.txt", preview + c.preview);  // a later line wins over the saved one
    const SaveCheck check = CheckSavedGame(n);
    EXPECT_FALSE(check.accepted) << c.what;
    EXPECT_NE(std::string(check.reason).find(c.reason), std::string::npos) << c.what << ": " << check.reason;
  }
  remove(n, "preview.txt");
  EXPECT_FALSE(CheckSavedGame(n).accepted) << "no preview";
  EXPECT_FALSE(CheckSavedGame(-1).accepted) << "no save chosen";
}

TEST_F(SaveCheckTest, FilesThatDisagreeAreRefused) {
  // Each case changes the game before it is saved (or the saved files), then the check must
  // refuse the save for the reason named.
  struct Case {
    const char* what;
    // Either hook may be nullptr, which gives an empty std::function that the loop skips.
    std::function<void(SaveCheckTest&, int32_t)> before;  // on the running game, before the save
    std::function<void(SaveCheckTest&, int32_t)> after;   // on the save's files
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a region owned by a player the save does not have",
       [](SaveCheckTest&, int32_t) { GetMapManager()->regions[4].owner = 5; }, nullptr, "region 4 is owned by player 5"},
      {"the players file cut after its first player", nullptr,
       [](SaveCheckTest& t, int32_t n) {
         // Cutting at the first "id:1" leaves player 0's record alone, while the regions file
         // still names player 1 as an owner.
         std::string players = t.read(n, "currents_players.txt");
         t.write(n, "currents_players.txt", players.substr(0, players.find("id:1")));
       },
       "is owned by player 1, who is not one of its 1 players"},
      {"a region left with the map's owner, a player the save does not have", nullptr,
       [](SaveCheckTest& t, int32_t n) {
         std::string players = t.read(n, "currents_players.txt");
         t.write(n, "currents_players.txt", players.substr(0, players.find("id:1")));
         // Without their owner lines the regions keep the owners the map starts them with.
         std::string regions = t.read(n, "current_regions.txt");
         // The pattern is 10 characters long and 9 are erased, so the last \r stays to end the
         // line before: "Region:4\rPlayer:1\rUnits:" becomes "Region:4\rUnits:". Each pass removes
         // one match, so the loop ends.
         for (size_t at; (at = regions.find("\rPlayer:1\r")) != std::string::npos;) regions.erase(at, 9);
         t.write(n, "current_regions.txt", regions);
         // Nor has the save player 1's events and reinforcements, which would be refused first.
         for (const char* file : {"current_events.txt", "current_reinforcements.txt"}) {
           const std::string records = t.read(n, file);
           std::string kept;
           // A record ends with "---\r", which is 4 characters, so end + 4 is both the end of this
           // record and the start of the next.
           for (size_t at = 0, end; (end = records.find("---\r", at)) != std::string::npos; at = end + 4) {
             const std::string record = records.substr(at, end + 4 - at);
             // The \r on both sides matches the whole line, so a player 10 would not be taken for
             // player 1.
             if (record.find("\rplayer:1\r") == std::string::npos) kept += record;
           }
           t.write(n, file, kept);
         }
       },
       "is owned by player 1, who is not one of its 1 players"},
      {"a region listing a stack that does not exist", nullptr,
       [](SaveCheckTest& t, int32_t n) { t.replace(n, "current_regions.txt", "Region:4\rPlayer:-1\rUnits:", "Region:4\rPlayer:-1\rUnits:199,"); },
       "region 4 lists stack 199"},
      {"a region listing a killed stack",
       [](SaveCheckTest& t, int32_t) { GetUnitManager()->stacks[t.firstStackOf(1)].killed = 1; }, nullptr,
       "which does not exist or is killed"},
      {"a region listing a stack of no unit",
       [](SaveCheckTest& t, int32_t) { GetUnitManager()->stacks[t.firstStackOf(1)].amount = 0; }, nullptr,
       "which holds 0"},
      {"waiting units of a stack of no unit",
       [](SaveCheckTest& t, int32_t) {
         // The id is taken before the removal, which changes what heads the list. The stack must
         // leave region 5, or it would be in two places as well as hold a bad amount.
         const int32_t id = t.firstStackOf(5);
         RemoveFromList(GetMapManager()->regions[5].units, kMaxStacksPerRegion, 0);
         GetUnitManager()->pendingUnits[0][0] = id;
         GetUnitManager()->pendingUnits[0][1] = -1;
         GetUnitManager()->stacks[id].amount = -4;
       },
       nullptr, "the waiting units of player 0 lists stack"},
      {"a region listing a card that holds none",
       [](SaveCheckTest& t, int32_t) { t.giveCard(3).amount = 0; }, nullptr, "region 3 lists card"},
      {"a region listing a used card",
       [](SaveCheckTest& t, int32_t) { t.giveCard(3).used = 1; }, nullptr, "which does not exist or is used"},
      {"a card on two regions",
       [](SaveCheckTest& t, int32_t) {
         // Subtracting the start of the array from the card's address gives its index, which is
         // the id that regions list.
         const int32_t id = static_cast<int32_t>(&t.giveCard(3) - GetCardManager()->instances);
         GetMapManager()->regions[6].cards[0] = id;
         GetMapManager()->regions[6].cards[1] = -1;
       },
       nullptr, "is in two places (again in region 6)"},
      {"a live stack on no region",
       [](SaveCheckTest& t, int32_t) {
         // Called only for its expectation: region 5 must start with a live stack, or the removal
         // would orphan nothing.
         t.firstStackOf(5);
         RemoveFromList(GetMapManager()->regions[5].units, kMaxStacksPerRegion, 0);
       },
       nullptr, "is neither on a region nor waiting"},
      {"a stack on two regions",
       [](SaveCheckTest& t, int32_t) {
         RegionState& r = GetMapManager()->regions[6];
         // Finds the -1 that ends the list, puts the stack there and ends the list again one entry
         // later: {7, -1} becomes {7, id, -1}.
         int i = 0;
         while (r.units[i] != -1) ++i;
         r.units[i] = t.firstStackOf(0);
         r.units[i + 1] = -1;
       },
       nullptr, "is in two places"},
      {"units waiting for a player the save does not have", nullptr,
       [](SaveCheckTest& t, int32_t n) {
         // The stack is a live one, so the refusal has to be about player 4 and not about a
         // missing stack.
         t.write(n, "units_to_be_added.txt",
                 t.read(n, "units_to_be_added.txt") + "Player:4\rUnits:" + std::to_string(t.firstStackOf(0)) + ",\r---\r");
       },
       "units wait for player 4"},
      {"an event of a player the save does not have", nullptr,
       [](SaveCheckTest& t, int32_t n) {
         t.write(n, "current_events.txt",
                 t.read(n, "current_events.txt") + "id:90\rplayer:4\rstate:0\rcondition:TIME_WIN\r---\r");
       },
       "an event belongs to player 4"},
      {"a reinforcement of a player the save does not have", nullptr,
       [](SaveCheckTest& t, int32_t n) {
         t.write(n, "current_reinforcements.txt",
                 t.read(n, "current_reinforcements.txt") + "id:90\rplayer:3\rApplied:FALSE\r---\r");
       },
       "a reinforcement belongs to player 3"},
      {"a player of the game without its turn clock",
       [](SaveCheckTest&, int32_t) {
         // Relies on player 1's turn clock being the first event of the list. In another order
         // this would erase a different event and the expected reason would not appear.
         std::vector<EventRecord>& list = GetEventManager()->events[1];
         list.erase(list.begin());
       },
       nullptr, "player 1 has no turn clock"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case from a new game, saved alone.
    restart();
    // Both resets are needed: restart() undoes what an earlier case did to the running game, and
    // clearSaves() removes the files it damaged.
    clearSaves();
    // The slot is not known before the save, so 0 is passed and the hooks that run here ignore it.
    if (c.before) c.before(*this, 0);
    const int32_t n = save();
    // Being fatal, this ends the whole test, so the cases after it do not run.
    ASSERT_GE(n, 0);
    if (c.after) c.after(*this, n);
    const SaveCheck check = CheckSavedGame(n);
    EXPECT_FALSE(check.accepted);
    // The reason is compared too, since a save refused for some other fault would otherwise pass
    // the case.
    EXPECT_NE(std::string(check.reason).find(c.reason), std::string::npos) << check.reason;
  }
}

TEST_F(SaveCheckTest, CheckingLeavesTheRunningGameAsItWas) {
  const int32_t n = save();
  // Another game under way meanwhile: other owners, a moved turn, another selection.
  MapManager* map = GetMapManager();
  // These values are set after the save, so they differ from what the files hold, and a check that
  // left loaded data behind would show.
  map->regions[0].owner = 1;
  GetTurnManager()->turn = 7;
  GetPlayerManager()->players[0].resources[0] = 4321;
  GetPlayerManager()->PlayerColorTable[0] = Vec3(0.25f, 0.5f, 0.75f);
  const int32_t stacks = GetUnitManager()->stackCount;
  host.width = 1024;
  ChosenSaveSlot = 5;
  MapNumber = 0;
  SeedGameRandom(77);
  // Taken after seeding and before the checks, so any draw that is not undone changes the state
  // compared below.
  const uint32_t random = GameRandomState();
  GetGameHost().setLastActionTick(123456);
  // Covers both ways out of the check, accepted and refused. The undamaged pass comes first
  // because the removed file is not put back.
  for (bool damaged : {false, true}) {
    if (damaged) remove(n, "current_turn.txt");
    const size_t loads = pictures.loads().size();
    EXPECT_EQ(CheckSavedGame(n).accepted, !damaged);
    EXPECT_EQ(pictures.loads().size(), loads) << "a check reads files, it loads no picture";
    // The manager must be the same object, not just an equal one, since pointers such as map are
    // held across the check.
    EXPECT_EQ(GetMapManager(), map);
    EXPECT_EQ(map->regions[0].owner, 1);
    EXPECT_EQ(GetTurnManager()->turn, 7);
    EXPECT_EQ(GetPlayerManager()->players[0].resources[0], 4321);
    // 0.5 has an exact float value, so comparing for equality is sound.
    EXPECT_EQ(GetPlayerManager()->PlayerColorTable[0].y, 0.5f);
    EXPECT_EQ(GetUnitManager()->stackCount, stacks);
    EXPECT_EQ(ChosenSaveSlot, 5);
    EXPECT_EQ(MapNumber, 0);
    EXPECT_EQ(GameMode, 0);
    EXPECT_EQ(GameRandomState(), random) << "the readers' draws are not the game's";
    EXPECT_EQ(GetGameHost().lastActionTick(), 123456u);
  }
}

}  // namespace
