// Turns and phases, incomes at the round change, one-turn cards, what is left to do, the
// computer player's pace, the end of the game and its window, the status messages and their
// queues, and current_turn.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GameClock.h"
#include "GameSession.h"
#include "RulesFixture.h"
#include "TextFields.h"
#include "TurnLinks.h"
#include "TurnManager.h"

namespace {

using rulestest::file;
using rulestest::World;

/** What the later managers answer the turn manager, as each test sets it; and what it asked. */
struct Script {
  // While this is true the session's frame does not run the turn, and the computer player's
  // counter stands still.
  bool busy = false;
  bool delivering = false;
  int reinforcementsToStart = 0;  // ApplyReinforcements answers true this many times
  bool menuOpen = false;
  bool enoughUnitsBox = true;
  // One list for each of six players, holding condition and state. The callbacks index it without
  // a check, so a player number must lie in 0 to 5.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> events = std::vector<std::vector<std::pair<int32_t, int32_t>>>(6);
  std::vector<std::string> boxes;  // keys of the fight boxes shown, in order
  std::vector<int> leftGame;       // 1: to the campaign screen, 0: to the main menu
  uint32_t lastActionTick = 0;

  // The callbacks capture nothing, so they find the running test's script through this one
  // pointer. It comes back by reference for TurnWorld to set and clear, and only one TurnWorld can
  // be in use at a time.
  static Script*& current() {
    static Script* script = nullptr;
    return script;
  }
};

/** The message table's text of a key: "<KEY>". */
const char* fakeText(const char* key) {
  // The texts are kept for the whole run. Entries of a map do not move when others are added, so
  // pointers handed out earlier stay valid, and a known key gets its old text back.
  static std::map<std::string, std::string> texts;
  auto [it, added] = texts.emplace(key, std::string("<") + key + ">");
  return it->second.c_str();
}

// As a std::string the text is compared by its characters, not by its address.
std::string text(const char* key) { return fakeText(key); }

/** The rules' world with a turn manager; the fight and events answer from a script. */
class TurnWorld : public World {
 public:
  // The base class is built first. This constructor then copies the host that is in force and
  // replaces just the hooks the turn tests need, so the others keep working as before. The script
  // pointer is set before any hook can be called.
  explicit TurnWorld(int regions = 4) : World(regions) {
    Script::current() = &script;
    GameHost host = GetGameHost();
    host.messageText = fakeText;
    // Only the setting for the "not enough units" box comes from the script. Other options go on
    // to the recording host.
    host.option = [](HostOption o) -> int32_t {
      if (o == HostOption::MsgboxEnoughUnit) return Script::current()->enoughUnitsBox ? 1 : 0;
      return rulestest::recordingHost().option(o);
    };
    host.leaveGame = [](bool toCampaign) { Script::current()->leftGame.push_back(toCampaign ? 1 : 0); };
    host.lastActionTick = [] { return Script::current()->lastActionTick; };
    host.setLastActionTick = [](uint32_t tick) { Script::current()->lastActionTick = tick; };
    SetGameHost(&host);
    TurnLinks turnLinks{};
    turnLinks.fightBusy = [] { return Script::current()->busy; };
    turnLinks.delivering = [] { return Script::current()->delivering; };
    // Counts down, so a value of 1 holds back exactly one change of player and the next call goes
    // through.
    turnLinks.applyReinforcements = [] {
      Script* s = Script::current();
      if (s->reinforcementsToStart <= 0) return false;
      --s->reinforcementsToStart;
      return true;
    };
    turnLinks.menuOpen = [] { return Script::current()->menuOpen; };
    turnLinks.eventCount = [](int32_t p) { return static_cast<int32_t>(Script::current()->events[p].size()); };
    // An index outside the list returns false and leaves both outputs unwritten.
    turnLinks.eventAt = [](int32_t p, int32_t i, int32_t* condition, int32_t* state) {
      const auto& list = Script::current()->events[p];
      if (i < 0 || i >= static_cast<int32_t>(list.size())) return false;
      *condition = list[i].first;
      *state = list[i].second;
      return true;
    };
    turnLinks.showFightBox = [](const char* key) { Script::current()->boxes.push_back(key); };
    SetTurnLinks(&turnLinks);
    // The clock is frozen at 100000, so playing times and stamps can be worked out exactly, for
    // example 100000 - 99000 = 1000.
    SetGameTickOverride(true, 100000);
  }
  // The order matters: the manager goes first while its links and the script still exist, and the
  // script pointer is cleared last because the callbacks use it without a check. A test may
  // already have deleted the manager with the session, hence the condition.
  ~TurnWorld() {
    if (GetTurnManager()) DeleteTurnManager();
    SetTurnLinks(nullptr);
    SetGameTickOverride(false);
    Script::current() = nullptr;
  }

  // Files must be written before this call. An earlier manager is deleted before the world is
  // loaded again, and Init runs only once the new data is there.
  void load() {
    if (GetTurnManager()) DeleteTurnManager();
    World::load();
    NewTurnManager()->Init();
  }
  TurnManager& turns() { return *GetTurnManager(); }
  RegionState& region(int k) { return map().regions[k]; }

  /** Every region of one owner each, by index. */
  void owners(const std::vector<int32_t>& owners) {
    // Regions beyond the end of the list keep the owner they had.
    for (size_t k = 0; k < owners.size(); ++k) region(static_cast<int>(k)).owner = owners[k];
  }
  /** `amount` units of type 0 on region `k`, in one stack. */
  void troops(int k, int amount) {
    // A failed assertion leaves only this helper, so the calling test carries on after it.
    for (int i = 0; i < amount; ++i) ASSERT_TRUE(units().AddUnitToRegion(k, 0, 0));
  }
  /** A card of `kind` made by hand on region `k`; its id. */
  int32_t cardOn(int k, int32_t kind) {
    // Goes round the shop: no price is paid and nothing waits in a warehouse. The id is the next
    // free place in the instance table, and the region's list holds that id, not the card. An
    // EXPECT is used because ASSERT cannot leave a function that returns a value.
    CardManager& c = cards();
    const int32_t id = c.instanceCount++;
    c.instances[id] = CardInstance{kind, 0, 0, 1};
    EXPECT_TRUE(AppendToList(region(k).cards, kMaxCardsPerRegion, id));
    return id;
  }

  Script script;
};

/** Regions 0.. with the given owners, each producing 1 wood, 2 iron, 3 gold and 1 recruit. */
std::string regionsFile(const std::vector<int>& owners) {
  // The resource names in the head of the file are the keys used again in the region blocks, so
  // the two have to agree.
  std::vector<std::string> lines = {"MapName:Test", "resource0:Wood", "resource1:Iron", "resource2:Gold", "---"};
  for (size_t k = 0; k < owners.size(); ++k) {
    // The elements are spelled out as std::string because a braced list in a for loop needs a
    // single element type.
    for (const std::string& line : {"Region:" + std::to_string(k), "RegionName:R" + std::to_string(k),
                                    "Player:" + std::to_string(owners[k]), std::string("Wood:1"), std::string("Iron:2"),
                                    std::string("Gold:3"), std::string("recruits:1"), std::string("---")}) {
      lines.push_back(line);
    }
  }
  return file(lines);
}

/** `types` gives each player's playing type word, e.g. {"HUMAN", "COMPUTER"}. */
std::string playersFile(const std::vector<std::string>& types) {
  // Every entry ends with a comma, the last one too: two players give "P0,P1,".
  std::string names, colours, words;
  for (size_t p = 0; p < types.size(); ++p) {
    names += "P" + std::to_string(p) + ",";
    colours += "FF0000,";
    words += types[p] + ",";
  }
  return file({"NBPLAYERS:" + std::to_string(types.size()), "PLAYERSNAMES:" + names, "PLAYERSCOLORS:" + colours,
               "PLAYERSTYPES:" + words});
}

// --- The course of a game ------------------------------------------------------------------

TEST(TurnCourse, ThreePlayersThroughPlacementAndMovePhasesWithIncomesAtTheRoundChange) {
  // Three players and two phases make six turns in a round. Starting from player 0 in placement,
  // the sixth call to NextPlayer (i = 5) opens round 1, and the seventh shows that the incomes are
  // not paid again.
  TurnWorld world(4);
  world.write("regions.txt", regionsFile({0, 1, 2, 2}));
  world.write("playerinfo.txt", playersFile({"HUMAN", "HUMAN", "HUMAN"}));
  world.load();
  TurnManager& turns = world.turns();
  // Empty stocks make the income the only thing that can appear in them.
  for (int p = 0; p < 3; ++p) world.stocks(p, 0, 0, 0, 0);
  // Two states the move phase has to undo: a region that may not act, and an entrenched one.
  world.region(3).mayAct = 0;
  world.region(2).moveMode = MoveMode::Entrenched;

  struct Step {
    int32_t player, phase, turn;
  };
  std::vector<Step> seen;
  std::vector<int32_t> sidePanel;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    // The third call, at i = 2, moved the game into the move phase, so the flag set to 0 above
    // must be back at 1 by now.
    if (i == 3) {
      // The move phase has begun: every region may act again.
      EXPECT_EQ(world.region(3).mayAct, 1);
    }
    // The clock advances before each call, so a turn clock that was not restarted would still show
    // the older tick.
    SetGameTickOverride(true, 100000 + 1000 * i);
    turns.NextPlayer();
    seen.push_back({turns.currentPlayer, turns.phase, turns.turn});
    sidePanel.push_back(TurnStandIns().ui.sidePanelMode);
    // Every clock restarts; the order regions are cleared and the new player's region is active.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(TurnStandIns().events.turnClockStart[p], 100000 + 1000 * i);
    EXPECT_EQ(world.map().regions[world.map().selectedRegion].owner, turns.currentPlayer);
    // Only the regions of the player whose turn begins go back to normal. The others keep their
    // mode until their owner's turn.
    if (turns.phase == kMovePhase) {
      for (int k = 0; k < 4; ++k) {
        if (world.region(k).owner == turns.currentPlayer) {
          EXPECT_EQ(world.region(k).moveMode, MoveMode::Normal);
        }
      }
    }
    // Incomes only when the placement phase begins again.
    const bool newRound = i == 5;
    EXPECT_EQ(world.stocksOf(0), newRound || i == 6 ? (std::vector<int32_t>{1, 2, 3, 1}) : std::vector<int32_t>(4, 0));
    EXPECT_EQ(world.stocksOf(2), newRound || i == 6 ? (std::vector<int32_t>{2, 4, 6, 2}) : std::vector<int32_t>(4, 0));
  }
  const std::vector<std::vector<int32_t>> expected = {{1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                                      {2, 1, 0}, {0, 0, 1}, {1, 0, 1}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((std::vector<int32_t>{seen[i].player, seen[i].phase, seen[i].turn}), expected[i]) << "step " << i;
  }
  // The first move turn opens the region view, and the first placement turn of the new round
  // brings the warehouse back.
  EXPECT_EQ(sidePanel[2], kRegionViewPanel);
  EXPECT_EQ(sidePanel[5], kWarehousePanel);
  EXPECT_EQ(world.region(2).moveMode, MoveMode::Normal);  // player 2's move turn made it normal
}

TEST(TurnCourse, UpdatePassesTurnsThatHaveNothingLeftAndAddsTheirTime) {
  TurnWorld world(3);
  world.write("regions.txt", regionsFile({0, 1, 1}));
  world.load();
  TurnManager& turns = world.turns();
  // Clocks starting at 99000 with the time at 100000 make the first turn last exactly 1000.
  for (int p = 0; p < 2; ++p) {
    world.stocks(p, 0, 0, 0, 0);
    world.player(p).playingTime = 0;
    TurnStandIns().events.turnClockStart[p] = 99000;
  }
  // Nothing to buy, nothing to move: each Update passes one turn.
  turns.Update();
  EXPECT_EQ(turns.currentPlayer, 1);
  EXPECT_EQ(world.player(0).playingTime, 1000);
  // The second call ends player 1's placement turn and starts the move phase. The third ends
  // player 0's move turn, which is the one that shows the box.
  turns.Update();
  turns.Update();
  EXPECT_EQ(turns.phase, kMovePhase);
  EXPECT_EQ(turns.currentPlayer, 1);
  // A move phase with no unit to spare: the failure sound and the box that asks for purchases.
  EXPECT_EQ(world.script.boxes, std::vector<std::string>{"BUY_CARDS_OR_UNITS"});
  // Each new turn's active region reports itself with the success sound.
  EXPECT_EQ(world.record.sounds, (std::vector<bool>{true, true, false, true}));
  // While a reinforcement is delivered the turn stays.
  world.script.delivering = true;
  turns.Update();
  EXPECT_EQ(turns.currentPlayer, 1);
  world.script.delivering = false;
  // With the delivery over, player 1's move turn passes. It was the last of the round, so the game
  // goes back to placement with turn 1.
  turns.Update();
  EXPECT_EQ(turns.phase, kPlacementPhase);
  EXPECT_EQ(turns.turn, 1);
  // The incomes came: player 0 can buy now, and its turn does not pass by itself.
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{1, 2, 3, 1}));
  // Nine of everything pays for a unit, so there is something left to do and two updates must not
  // move the turn on.
  world.stocks(0, 9, 9, 9, 9);
  turns.Update();
  turns.Update();
  EXPECT_EQ(turns.currentPlayer, 0);
  EXPECT_FALSE(turns.IsGameOver());
}

TEST(TurnCourse, AReinforcementStartingKeepsTheTurnAndABadCurrentPlayerChangesNothing) {
  TurnWorld world;
  world.load();
  TurnManager& turns = world.turns();
  TurnStandIns().events.turnClockStart[0] = 5;
  // The first call is used up by the reinforcement and must leave the player and even the turn
  // clock alone. The second finds none and passes the turn.
  world.script.reinforcementsToStart = 1;
  turns.NextPlayer();
  EXPECT_EQ(turns.currentPlayer, 0);
  EXPECT_EQ(TurnStandIns().events.turnClockStart[0], 5);
  turns.NextPlayer();
  EXPECT_EQ(turns.currentPlayer, 1);

  // With two players the valid numbers are 0 and 1. The values lie just below, just above and well
  // beyond that range, and the call must return before touching the phase or any region.
  for (int32_t bad : {-1, 2, 6}) {
    turns.currentPlayer = bad;
    turns.phase = kMovePhase;
    world.region(0).mayAct = 0;
    turns.NextPlayer();
    EXPECT_EQ(turns.currentPlayer, bad);
    EXPECT_EQ(turns.phase, kMovePhase);
    EXPECT_EQ(world.region(0).mayAct, 0);
  }
}

TEST(TurnCourse, OneTurnCardsEndAtTheStartOfTheirOwnersNextPlacementTurn) {
  TurnWorld world;
  world.write("cards_info.txt", file({"id:0", "name:ATOMIC", "kind:ONE_TURN", "---", "id:1", "name:SAWMILL",
                                      "kind:UNLIMITED", "---"}));
  world.load();
  TurnManager& turns = world.turns();
  CardManager& cards = world.cards();
  // Player 0: region 0 holds one-turn, one-turn, unlimited; region 1 ten one-turn cards.
  const int32_t a = world.cardOn(0, 0), b = world.cardOn(0, 0), keep = world.cardOn(0, 1);
  std::vector<int32_t> ten;
  // Ten in a row check the same for a region where nothing remains.
  for (int i = 0; i < 10; ++i) ten.push_back(world.cardOn(1, 0));
  // Player 1's one-turn card ends when its own placement turn begins.
  const int32_t theirs = world.cardOn(2, 0);

  // Only player 1's cards are looked at here, so region 2 is emptied while the cards of player 0
  // stay.
  turns.NextPlayer();  // placement, player 1
  EXPECT_EQ(rulestest::ids(world.region(2).cards, kMaxCardsPerRegion), std::vector<int32_t>{});
  EXPECT_NE(cards.instances[theirs].used, 0);
  EXPECT_EQ(rulestest::ids(world.region(0).cards, kMaxCardsPerRegion), (std::vector<int32_t>{a, b, keep}));
  turns.NextPlayer();  // move, player 0
  turns.NextPlayer();  // move, player 1
  // The two move turns end no cards: this is still the full list in its old order.
  EXPECT_EQ(rulestest::ids(world.region(1).cards, kMaxCardsPerRegion), ten);
  turns.NextPlayer();  // placement, player 0
  EXPECT_EQ(rulestest::ids(world.region(0).cards, kMaxCardsPerRegion), std::vector<int32_t>{keep});
  // The remaining card has moved up to the first place, and -1 marks the end of the list right
  // behind it.
  EXPECT_EQ(world.region(0).cards[1], -1);
  EXPECT_EQ(rulestest::ids(world.region(1).cards, kMaxCardsPerRegion), std::vector<int32_t>{});
  EXPECT_EQ(world.region(1).cards[0], -1);
  for (int32_t id : ten) EXPECT_NE(cards.instances[id].used, 0);
  EXPECT_NE(cards.instances[a].used, 0);
  EXPECT_EQ(cards.instances[keep].used, 0);
}

// --- Something left to do --------------------------------------------------------------------

TEST(TurnCourse, HasSomethingToDoTable) {
  // One row of the table. The setUp function runs on a loaded world with empty stocks for player
  // 0, so a row states only what differs from having nothing at all.
  struct Case {
    const char* what;
    int32_t phase;
    bool computer;  // player 0 plays as a computer
    bool teams;
    bool enoughUnitsBox;
    std::function<void(TurnWorld&)> setUp;
    bool expected;
    std::vector<std::string> boxes;
    std::vector<bool> sounds;
  };
  // Sets the connections of one region only, in one direction, and replaces those it had.
  auto regionNextTo = [](TurnWorld& w, int k, std::vector<int32_t> neighbours) { w.region(k).neighbours = neighbours; };
  const std::vector<Case> cases = {
      {"no region has an owner", kPlacementPhase, false, false, true,
       [](TurnWorld& w) { w.owners({-1, -1, -1, -1}); }, true, {}, {}},
      {"placement, the player owns no region", kPlacementPhase, false, false, true,
       [](TurnWorld& w) { w.owners({1, 1, 1, -1}); w.stocks(0, 99, 99, 99, 99); }, false, {}, {}},
      {"placement, no money and nothing waiting", kPlacementPhase, false, false, true, [](TurnWorld&) {}, false, {}, {}},
      {"placement, a unit waits", kPlacementPhase, false, false, true,
       [](TurnWorld& w) { w.stocks(0, 2, 1, 0, 1); ASSERT_TRUE(w.units().BuyUnit()); w.stocks(0, 0, 0, 0, 0); }, true, {}, {}},
      {"placement, a unit is affordable", kPlacementPhase, false, false, true,
       [](TurnWorld& w) { w.stocks(0, 2, 1, 0, 1); }, true, {}, {}},
      {"placement, the only affordable type is not for sale to the player", kPlacementPhase, false, false, true,
       [](TurnWorld& w) { w.stocks(0, 1, 1, 1, 1); }, false, {}, {}},
      {"placement, a card waits in the warehouse", kPlacementPhase, false, false, true,
       [](TurnWorld& w) {
         // 10 Wood and 5 Gold pay for one card of kind 0. BuyCard buys what is highlighted in the
         // shop, so the highlight has to be set first.
         w.stocks(0, 10, 0, 5, 0);
         HighlightOnly(w.cards().shop, w.cards().kindCount, 0);
         ASSERT_TRUE(w.cards().BuyCard());
       }, true, {}, {}},
      {"placement, a card is affordable", kPlacementPhase, false, false, true,
       [](TurnWorld& w) { w.stocks(0, 10, 0, 5, 0); }, true, {}, {}},
      {"placement, the held card doubles the price", kPlacementPhase, false, false, true,
       [](TurnWorld& w) { w.stocks(0, 10, 0, 5, 0); w.cardOn(0, 0); }, false, {}, {}},
      {"placement, a computer that gave up keeps a waiting unit", kPlacementPhase, true, false, true,
       [](TurnWorld& w) { w.stocks(0, 2, 1, 0, 1); ASSERT_TRUE(w.units().BuyUnit()); }, false, {}, {}},
      {"placement, a computer still acting", kPlacementPhase, true, false, true,
       [](TurnWorld& w) { w.stocks(0, 2, 1, 0, 1); w.turns().StartComputerPacing(); }, true, {}, {}},
      {"move, two units next to a foreign region", kMovePhase, false, false, true,
       [&](TurnWorld& w) { w.troops(0, 2); regionNextTo(w, 0, {2}); }, true, {}, {}},
      {"move, two stacks next to an unowned region", kMovePhase, false, false, true,
       [&](TurnWorld& w) { w.troops(0, 1); ASSERT_TRUE(w.units().AddUnitToRegion(0, 1, 0)); regionNextTo(w, 0, {3}); },
       true, {}, {}},
      {"move, next to its own region", kMovePhase, false, false, true,
       [&](TurnWorld& w) { w.troops(0, 2); regionNextTo(w, 0, {1}); }, true, {}, {}},
      {"move, next to a team-mate only, teams on", kMovePhase, false, true, true,
       [&](TurnWorld& w) {
         // Both players are in team 4, so the only neighbour is no target, and with nothing else
         // to move to the turn has nothing left.
         w.troops(0, 2);
         regionNextTo(w, 0, {2});
         w.player(0).team = 4;
         w.player(1).team = 4;
       }, false, {}, {}},
      {"move, next to a team-mate only, teams off", kMovePhase, false, false, true,
       [&](TurnWorld& w) {
         // The same numbers as in the row before, but teams are switched off, so sharing team 4
         // means nothing and the move is possible.
         w.troops(0, 2);
         regionNextTo(w, 0, {2});
         w.player(0).team = 4;
         w.player(1).team = 4;
       }, true, {}, {}},
      {"move, the only connection leads outside the map", kMovePhase, false, false, true,
       [&](TurnWorld& w) { w.troops(0, 2); regionNextTo(w, 0, {40, -1}); }, false, {}, {}},
      {"move, the region that can spare has acted", kMovePhase, false, false, true,
       [&](TurnWorld& w) { w.troops(0, 2); regionNextTo(w, 0, {2}); w.region(0).mayAct = 0; }, false, {}, {false}},
      {"move, no unit to spare anywhere", kMovePhase, false, false, true,
       [&](TurnWorld& w) { w.troops(0, 1); regionNextTo(w, 0, {2}); }, false, {"BUY_CARDS_OR_UNITS"}, {false}},
      {"move, no unit to spare, the box is switched off", kMovePhase, false, false, false,
       [&](TurnWorld& w) { w.troops(0, 1); regionNextTo(w, 0, {2}); }, false, {}, {false}},
      {"move, a bomb on two units among team-mates", kMovePhase, false, true, true,
       [&](TurnWorld& w) {
         // The neighbour alone would offer nothing, as the row with team-mates shows. The bomb on
         // a region with two units is enough to keep the turn, while the next row shows that one
         // unit is too few.
         w.troops(0, 2);
         regionNextTo(w, 0, {2});
         w.player(0).team = 4;
         w.player(1).team = 4;
         w.cardOn(0, 2);
       }, true, {}, {}},
      {"move, a bomb on one unit", kMovePhase, false, false, true,
       [&](TurnWorld& w) { w.troops(0, 1); w.cardOn(0, 2); }, false, {"NOT_ENOUGH_UNITS", "BUY_CARDS_OR_UNITS"}, {false}},
      {"move, a computer's bomb on one unit", kMovePhase, true, false, true,
       [&](TurnWorld& w) { w.troops(0, 1); w.cardOn(0, 2); }, false, {}, {false}},
      {"another phase", 2, false, false, true, [](TurnWorld&) {}, true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A world for each row, so that cards, units and scripted answers do not carry over.
    TurnWorld world;
    world.load();
    world.turns().phase = c.phase;
    world.player(0).playingType = c.computer ? COMPUTER : HUMAN;
    world.record.teams = c.teams;
    world.script.enoughUnitsBox = c.enoughUnitsBox;
    // Emptied before setUp runs, because several rows buy something there and need the money they
    // put in themselves.
    world.stocks(0, 0, 0, 0, 0);
    c.setUp(world);
    // Preparing a row can play sounds of its own. They are thrown away so that only those of
    // HasSomethingToDo are compared.
    world.record.clear();
    EXPECT_EQ(world.turns().HasSomethingToDo(), c.expected);
    EXPECT_EQ(world.script.boxes, c.boxes);
    EXPECT_EQ(world.record.sounds, c.sounds);
  }
}

TEST(TurnStandIns, TheFightBoxAndTheMessageWindowCopyTheKeysTexts) {
  TurnWorld world;
  world.load();
  // Taking the scripted links away makes the built-in box answer, which is what this test looks
  // at.
  SetTurnLinks(nullptr);  // the stand-in box
  world.turns().phase = kMovePhase;
  world.troops(0, 1);
  // The result is of no interest here. The call is made for the box it shows when no region has a
  // unit to spare.
  world.turns().HasSomethingToDo();
  EXPECT_EQ(TurnStandIns().fight.boxShown, 1);
  EXPECT_EQ(std::string(TurnStandIns().fight.boxLines[0]), text("BUY_CARDS_OR_UNITS_0"));
  EXPECT_EQ(std::string(TurnStandIns().fight.boxLines[2]), text("BUY_CARDS_OR_UNITS_2"));

  world.turns().OpenMessageWindow("CONNEXION");
  EXPECT_TRUE(world.turns().IsMessageShown());
  EXPECT_EQ(std::string(world.turns().messageLines[1]), text("CONNEXION_1"));
  world.turns().PressMessageOk();
  EXPECT_FALSE(world.turns().IsMessageShown());
}

// --- The computer player's pace --------------------------------------------------------------

/** The frames (from 1) in which the computer acted, over `frames` frames of ComputerStep. */
std::vector<int> actingFrames(TurnWorld& world, int frames, const std::function<void(int)>& before = nullptr) {
  // The computer has no log of its actions, so one is recognised by its traces: a change in player
  // 0's stocks, in the number of waiting units, or a new sound.
  std::vector<int> acted;
  for (int f = 1; f <= frames; ++f) {
    // The hook runs before the state is noted, so what it changes is not mistaken for an action of
    // the computer.
    if (before) before(f);
    const size_t sounds = world.record.sounds.size();
    const auto stocks = world.stocksOf(0);
    const int pending = ListLength(world.units().pendingUnits[0], kWaitingCapacity);
    world.turns().ComputerStep();
    if (world.stocksOf(0) != stocks || ListLength(world.units().pendingUnits[0], kWaitingCapacity) != pending ||
        world.record.sounds.size() != sounds) {
      acted.push_back(f);
    }
  }
  return acted;
}

/** A computer player 0 whose turn has begun: its region chosen, its pacing started. */
void computerTurn(TurnWorld& world) {
  // The type is set first so the turn is prepared for a computer. Choosing a region may play a
  // sound, so the record is cleared last and the counting starts from nothing.
  world.player(0).playingType = COMPUTER;
  world.map().PickActiveRegion();
  world.turns().StartComputerPacing();
  world.record.clear();
}

TEST(ComputerPace, OneActionEveryTenFramesThenTheFailureSoundOnce) {
  TurnWorld world;
  world.load();
  computerTurn(world);
  world.stocks(0, 3, 2, 0, 2);  // one unit of type 0, nothing else
  // The counter gains 0.1 a frame, and the action falls in the frame after ten have been added:
  // 11, then 21 and 31. The run goes on to 60 to show that nothing follows once it has given up.
  EXPECT_EQ(actingFrames(world, 60), (std::vector<int>{11, 21, 31}));
  // Frame 11 bought, 21 placed the unit on the chosen region, 31 found nothing.
  EXPECT_EQ(world.stocksOf(0), (std::vector<int32_t>{1, 1, 0, 1}));
  EXPECT_EQ(ListLength(world.units().pendingUnits[0], kWaitingCapacity), 0);
  EXPECT_NE(world.region(0).units[0], -1);
  EXPECT_EQ(std::count(world.record.sounds.begin(), world.record.sounds.end(), false), 1);
  EXPECT_EQ(world.record.sounds.back(), false);
  // -1 is the state of having given up, which HasSomethingToDo takes as the end of a computer's
  // placement turn even when a unit still waits.
  EXPECT_EQ(world.turns().computerStep, -1);
  EXPECT_EQ(TurnStandIns().ui.sidePanelMode, kWarehousePanel);
  EXPECT_EQ(TurnStandIns().ui.warehouseTab, kUnitsTab);
  // The turn passes once it has given up.
  world.turns().Update();
  EXPECT_EQ(world.turns().currentPlayer, 1);
}

TEST(ComputerPace, AFightOrADeliveryHoldsTheCounter) {
  for (const bool fight : {true, false}) {
    SCOPED_TRACE(fight ? "fight" : "delivery");
    TurnWorld world;
    world.load();
    computerTurn(world);
    world.stocks(0, 9, 9, 9, 9);
    const auto hold = [&](int frame) {
      // Five frames, 3 to 7, are held. The counter pauses without being reset, so the action due
      // in frame 11 comes in 16, and the next one ten frames later in 26.
      const bool held = frame >= 3 && frame <= 7;
      (fight ? world.script.busy : world.script.delivering) = held;
    };
    EXPECT_EQ(actingFrames(world, 26, hold), (std::vector<int>{16, 26}));
  }
}

TEST(ComputerPace, TheMovePhaseChoosesAnAttackOrAnotherRegion) {
  TurnWorld world;
  world.load();
  world.turns().phase = kMovePhase;
  world.troops(0, 2);
  world.troops(1, 3);
  world.region(0).neighbours = {2};
  world.region(1).neighbours = {2};
  computerTurn(world);
  // Both regions can attack region 2: the map draws one of them.
  const int first = world.map().selectedRegion;
  ASSERT_TRUE(first == 0 || first == 1);
  const int other = 1 - first;
  // Eleven steps reach the first action and ten more reach each one after it, in keeping with
  // frames 11, 21 and 31.
  for (int f = 0; f < 11; ++f) world.turns().ComputerStep();
  EXPECT_EQ(world.region(first).mayAct, 0);  // the stand-in attack spent its order
  // The other region still has units to spare and its order unspent, so the turn must not pass
  // yet.
  EXPECT_TRUE(world.turns().HasSomethingToDo());
  for (int f = 0; f < 10; ++f) world.turns().ComputerStep();
  EXPECT_EQ(world.map().selectedRegion, other);  // no attack from the first: the other region chosen
  EXPECT_EQ(world.turns().computerStep, 1);
  for (int f = 0; f < 10; ++f) world.turns().ComputerStep();
  // The third action attacks from the second region. With both orders spent, nothing is left to
  // do.
  EXPECT_EQ(world.region(other).mayAct, 0);
  EXPECT_FALSE(world.turns().HasSomethingToDo());
}

/** Frames of the game until player 0's turn passes; -1 when it has not after `limit`. */
int framesUntilTheTurnPasses(TurnWorld& world, int limit) {
  // Update comes before the computer's step and the player is checked in between, so the step is
  // not run for the player who follows. The number returned counts from 1.
  for (int f = 1; f <= limit; ++f) {
    world.turns().Update();
    if (world.turns().currentPlayer != 0) return f;
    world.turns().ComputerStep();
  }
  return -1;
}

TEST(ComputerPace, AComputerTurnEndsOnAFreePurchaseOrAWaitingItemNoRegionTakes) {
  {
    // With a price of zero, money never runs out, so being able to pay cannot be the only thing
    // that keeps the turn going.
    SCOPED_TRACE("a unit type that costs nothing");
    TurnWorld world;
    world.write("units_info.txt", file({"id:0", "name:Levy", "icon:0", "saleable:0,1,", "hp:5", "Wood:0", "Iron:0",
                                        "Gold:0", "recruits:0", "---"}));
    world.load();
    computerTurn(world);
    // 500 frames leave room for about fifty actions at one in ten frames. A result of -1 would
    // mean that the turn never ended.
    EXPECT_GT(framesUntilTheTurnPasses(world, 500), 0);
    // What was bought has also been placed: the computer does not give up with free units still
    // waiting.
    EXPECT_EQ(ListLength(world.units().pendingUnits[0], kWaitingCapacity), 0);
  }
  {
    SCOPED_TRACE("a card kind that costs nothing");
    TurnWorld world;
    world.write("cards_info.txt", file({"id:0", "name:SAWMILL", "kind:UNLIMITED", "Wood:0", "Iron:0", "Gold:0", "---"}));
    world.load();
    computerTurn(world);
    // The same rule for cards, with the warehouse in place of the list of waiting units.
    EXPECT_GT(framesUntilTheTurnPasses(world, 500), 0);
    EXPECT_EQ(ListLength(world.cards().warehouses[0], kWaitingCapacity), 0);
  }
  {
    SCOPED_TRACE("a waiting unit and a full region");
    TurnWorld world;
    world.load();
    // Region 0 is left as the only region of player 0, so a unit that does not fit there has
    // nowhere else to go.
    world.owners({0, 1, 1, -1});
    UnitManager& units = world.units();
    // The stacks are entered by hand, because units of one type added through the manager gather
    // in a single stack and would not fill the region.
    for (int i = 0; i < kMaxStacksPerRegion; ++i) {
      const int32_t id = units.stackCount++;
      units.stacks[id] = UnitStack{1, 1, 0, 0, 0, 0, 0};
      world.region(0).units[i] = id;
    }
    // The list needs its end mark even when full, so the array has one place more than the number
    // of stacks allowed.
    world.region(0).units[kMaxStacksPerRegion] = -1;
    // Exactly the price of one unit. After the purchase below there is no money left, only the
    // unit that cannot be placed.
    world.stocks(0, 2, 1, 0, 1);
    computerTurn(world);
    ASSERT_TRUE(units.BuyUnit());
    EXPECT_GT(framesUntilTheTurnPasses(world, 500), 0);
    EXPECT_EQ(ListLength(units.pendingUnits[0], kWaitingCapacity), 1);  // it waits for the next turn
  }
}

// --- The end of the game ---------------------------------------------------------------------

TEST(EndOfGame, RulesTable) {
  struct Case {
    const char* what;
    std::vector<int32_t> owners;        // of regions 0..3
    std::vector<int32_t> types;         // of players 0..2 (0 human)
    std::vector<int32_t> teamsOfPlayers;  // of players 0..2
    bool teamsOn, menuOpen;
    std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>> events;  // player, condition, state
    bool over;
    std::vector<std::string> lines;  // keys; "" an empty line, "-" nothing written
    int shown;
  };
  // A team of -1 means that the player belongs to none.
  const std::vector<int32_t> solo = {-1, -1, -1};
  // Owning the whole map ends the game only while the in-game menu is closed. A victory event
  // counts only with state 1 and one of the two victory conditions. In the row with two events,
  // the computer's victory replaces the human's texts. The team of computers writes a third line,
  // but only two are shown.
  const std::vector<Case> cases = {
      {"the game goes on", {0, 1, 2, -1}, {0, 1, 1}, solo, false, false, {}, false, {"-", "-", "-"}, 2},
      {"every player a computer", {0, 1, 2, -1}, {1, 1, 1}, solo, false, false, {}, true,
       {"LOSER", "TOTAL_AHN_0", "TOTAL_AHN_1"}, 3},
      {"no region has an owner", {-1, -1, -1, -1}, {0, 1, 1}, solo, false, false, {}, true,
       {"LOSER", "TOTAL_AHN_0", "TOTAL_AHN_1"}, 3},
      {"a human owns every region", {0, 0, 0, 0}, {0, 1, 1}, solo, false, false, {}, true,
       {"WINNER", "GLOBAL_VICTORY", "-"}, 2},
      {"... with the in-game menu open", {0, 0, 0, 0}, {0, 1, 1}, solo, false, true, {}, false, {"-", "-", "-"}, 2},
      {"a computer owns every region", {1, 1, 1, 1}, {0, 1, 1}, solo, false, false, {}, true,
       {"LOSER", "OPP_GLOBAL_0", "OPP_GLOBAL_1"}, 3},
      {"a computer reaches its conquest", {0, 1, 2, -1}, {0, 1, 1}, solo, false, false, {{1, {kConquerRegionVictory, 1}}},
       true, {"LOSER", "", ""}, 3},
      {"a human reaches its conquest", {0, 1, 2, -1}, {0, 1, 1}, solo, false, false, {{0, {kConquerRegionVictory, 1}}},
       true, {"WINNER", "CONQUEST_VICTORY", "-"}, 2},
      {"a human holds to the last round", {0, 1, 2, -1}, {0, 1, 1}, solo, false, false, {{0, {kTurnVictory, 1}}}, true,
       {"WINNER", "TURN_ECLAPSED_VICTORY", "-"}, 2},
      {"a computer holds to the last round after a human's conquest", {0, 1, 2, -1}, {0, 1, 1}, solo, false, false,
       {{0, {kConquerRegionVictory, 1}}, {2, {kTurnVictory, 1}}}, true,
       {"LOSER", "OPP_TURN_ECLAPSED_0", "OPP_TURN_ECLAPSED_1"}, 3},
      {"victory events pending, failed or of another kind", {0, 1, 2, -1}, {0, 1, 1}, solo, false, false,
       {{0, {kConquerRegionVictory, 0}}, {1, {kTurnVictory, 2}}, {1, {12, 1}}}, false, {"-", "-", "-"}, 2},
      {"teams on, every region in the human's team", {0, 1, 1, 0}, {0, 1, 1}, {2, 2, 3}, true, false, {}, true,
       {"TEAM_WIN_0", "TEAM_WIN_1", "-"}, 2},
      {"teams off, every region in the human's team", {0, 1, 1, 0}, {0, 1, 1}, {2, 2, 3}, false, false, {}, false,
       {"-", "-", "-"}, 2},
      {"teams on, every region in a team of computers", {1, 2, 2, 1}, {0, 1, 1}, {3, 2, 2}, true, false, {}, true,
       {"TEAM_LOSE_0", "TEAM_LOSE_1", "TOTAL_AHN_1"}, 2},
      {"teams on, one region of a player without a team", {0, 1, 2, 0}, {0, 1, 1}, {2, 2, -1}, true, false, {}, false,
       {"-", "-", "-"}, 2},
      {"teams on, one region without an owner", {0, 1, -1, 0}, {0, 1, 1}, {2, 2, 2}, true, false, {}, false,
       {"-", "-", "-"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TurnWorld world;
    // The rules look at three players, so the file must list three. Their types are then
    // overwritten for each row.
    world.write("playerinfo.txt", playersFile({"HUMAN", "COMPUTER", "COMPUTER"}));
    world.load();
    world.owners(c.owners);
    for (int p = 0; p < 3; ++p) {
      world.player(p).playingType = c.types[p] == 0 ? HUMAN : COMPUTER;
      world.player(p).team = c.teamsOfPlayers[p];
    }
    world.record.teams = c.teamsOn;
    world.script.menuOpen = c.menuOpen;
    for (const auto& [player, event] : c.events) world.script.events[player].push_back(event);
    TurnManager& turns = world.turns();
    // The dashes make a line that was not written different from one that was written empty. Each
    // element is a row of 128 characters, so the pointer writes straight into the manager's own
    // lines.
    for (char* line : turns.endLines) CopyText(line, 128, "-");
    turns.ApplyEndOfGameRules();
    EXPECT_EQ(turns.IsGameOver(), c.over);
    for (int i = 0; i < 3; ++i) {
      const std::string& key = c.lines[i];
      // A dash and the empty string stand for themselves. Anything else is a key, and its text is
      // what must be in the line.
      EXPECT_EQ(std::string(turns.endLines[i]), key == "-" || key.empty() ? key : text(key.c_str())) << "line " << i;
    }
    // The number of lines shown is only compared once the game is over, although rows for a
    // running game carry one too.
    if (c.over) {
      EXPECT_EQ(turns.ShownEndLines(), c.shown);
    }
  }
}

TEST(EndOfGame, AnAllComputerGameEndsInItsFirstFrameAndTheGameGoesOnUnderneath) {
  TurnWorld world;
  world.write("playerinfo.txt", playersFile({"COMPUTER", "COMPUTER"}));
  world.load();
  // One update does both: it sets the end of the game and still passes the turn.
  world.turns().Update();
  EXPECT_TRUE(world.turns().IsGameOver());
  EXPECT_EQ(std::string(world.turns().endLines[0]), text("LOSER"));
  EXPECT_EQ(world.turns().currentPlayer, 1);  // its turn had nothing left: it passed all the same
  // Long texts are cut to the window's 127 bytes.
  GameHost host = GetGameHost();
  // The literal is 140 characters long and the line has room for 128 with its final zero, so 127
  // remain. It has to be a literal or something equally lasting, since only a pointer is returned.
  host.messageText = [](const char*) { return "0123456789012345678901234567890123456789012345678901234567890123456789"
                                              "0123456789012345678901234567890123456789012345678901234567890123456789"; };
  SetGameHost(&host);
  world.turns().ApplyEndOfGameRules();
  EXPECT_EQ(std::string(world.turns().endLines[1]).size(), 127u);
}

TEST(EndOfGame, OkLeavesAQuickBattleForTheMenuAndACampaignForItsScreen) {
  for (const bool campaign : {false, true}) {
    SCOPED_TRACE(campaign ? "campaign" : "quick battle");
    TurnWorld world;
    world.load();
    NewGameSession();
    GameSession& session = *GetGameSession();
    // Cleared first, so the requests read below can only come from the button.
    session.ClearRequests();
    CampaignMap = campaign ? 2 : -1;
    // Set by hand: the button is tested without playing a game to its end.
    world.turns().gameOver = 1;
    world.turns().PressEndOfGameOk();
    EXPECT_FALSE(world.turns().IsGameOver());
    EXPECT_EQ(world.script.leftGame, std::vector<int>{campaign ? 1 : 0});
    EXPECT_EQ(session.unloadGameDataRequested, 1);
    // A campaign asks for the map and players to be loaded again, and a quick battle asks for them
    // to be dropped. The game data is unloaded in both cases.
    EXPECT_EQ(session.loadMapAndPlayersRequested, campaign ? 1 : 0);
    EXPECT_EQ(session.unloadMapAndPlayersRequested, campaign ? 0 : 1);
    // Leaving resets this value, so the choice between campaign and menu has to be made before it
    // is cleared.
    EXPECT_EQ(CampaignMap, -1);
    EXPECT_EQ(world.record.sounds, std::vector<bool>{true});
    DeleteGameSession();  // it takes the game's managers with it
    EXPECT_EQ(GetTurnManager(), nullptr);
  }
}

// --- Status messages -------------------------------------------------------------------------

TEST(GameMessages, TextsAsThePlayersReadThem) {
  // The texts are compared character by character, so a change to the message table has to be made
  // here too.
  EXPECT_STREQ(GameMessageText(0), "not enough units to move");
  EXPECT_STREQ(GameMessageText(kMsgUnitTooDear), "you cant add units as your resources are insuffient");
  EXPECT_STREQ(GameMessageText(kMsgTimeOver), "time over - end turn");
  EXPECT_STREQ(GameMessageText(kMsgAlreadyUsedRegion), "already used region selected");
  EXPECT_STREQ(GameMessageText(kMsgEntrenchedIsFinal), "entreched mode is a definitive function for these turn");
  EXPECT_STREQ(GameMessageText(kMsgEndTurn), "end turn");
  // A code outside the table gives an empty string and not a null pointer, so the result can be
  // used as text without a check.
  EXPECT_STREQ(GameMessageText(41), "");
  EXPECT_STREQ(GameMessageText(-1), "");
  for (int code = 0; code < kGameMessageCodeCount; ++code) EXPECT_STRNE(GameMessageText(code), "") << code;
}

TEST(GameMessages, ANewMessageHidesTheOtherKindAndTheQueuesStayBounded) {
  TurnWorld world;
  world.load();
  TurnManager& turns = world.turns();
  // 0x90000000 is 2415919104, above the largest int32 of 2147483647, and would turn negative if it
  // were stored unchanged.
  SetGameTickOverride(true, 0x90000000u);  // beyond the int32 range: kept as 0
  turns.PostMessage(kMsgNoSpaceForReinforcement, kRefusalMessage, 1);
  EXPECT_EQ(turns.newestRefusalShown, 1);
  EXPECT_EQ(turns.newestInfoShown, 0);
  EXPECT_EQ(turns.refusalMessages.Newest()->tick, 0);
  SetGameTickOverride(true, 4321);
  // Posting an info message switches off the refusal on show. The refusal stays in its queue, as
  // the total of two below confirms.
  turns.PostMessage(kMsgReinforcementReceived, kInfoMessage, 1);
  EXPECT_EQ(turns.newestRefusalShown, 0);
  EXPECT_EQ(turns.newestInfoShown, 1);
  const GameMessage* info = turns.infoMessages.Newest();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->code, kMsgReinforcementReceived);
  EXPECT_EQ(info->kind, kInfoMessage);
  EXPECT_EQ(info->player, 1);
  EXPECT_EQ(info->tick, 4321);
  turns.PostMessage(99, 1, 0);  // no such kind: nothing changes
  EXPECT_EQ(turns.newestInfoShown, 1);
  EXPECT_EQ(turns.infoMessages.Size() + turns.refusalMessages.Size(), 2);

  // Two refusals in one frame: the second is the one shown. A long game keeps a bounded queue.
  for (int i = 0; i < 10000; ++i) turns.PostMessage(i % 41, kRefusalMessage, 0);
  EXPECT_EQ(turns.refusalMessages.Size(), MessageQueue::kCapacity);
  EXPECT_EQ(turns.refusalMessages.Newest()->code, 9999 % 41);
  turns.ClearShownMessages();
  EXPECT_EQ(turns.newestRefusalShown + turns.newestInfoShown, 0);

  // The rules' postings reach the queues.
  world.stocks(0, 0, 0, 0, 0);
  // A purchase refused for lack of money goes through the rules' own links, which shows that they
  // are connected to this manager.
  EXPECT_FALSE(world.units().BuyUnit());
  EXPECT_EQ(turns.refusalMessages.Newest()->code, kMsgUnitTooDear);
  turns.Release();
  EXPECT_TRUE(turns.infoMessages.Empty());
  // An empty queue has no newest message and answers with a null pointer, so callers have to check
  // it.
  EXPECT_EQ(turns.refusalMessages.Newest(), nullptr);
}

// --- current_turn.txt ------------------------------------------------------------------------

TEST(TurnSave, WrittenByteForByteAndReadBackIntoThePlacementPhase) {
  TurnWorld world;
  // Three players are needed so that player 2, set below, is a valid current player.
  world.write("playerinfo.txt", playersFile({"HUMAN", "COMPUTER", "HUMAN"}));
  world.load();
  TurnManager& turns = world.turns();
  turns.currentPlayer = 2;
  turns.turn = 3;
  turns.phase = kMovePhase;
  // The file holds the time since the last action, 100000 - 98000 = 2000, and not the tick itself,
  // which would mean nothing to a clock that has started again.
  world.script.lastActionTick = 98000;
  ASSERT_TRUE(turns.SaveTurn());
  const std::string written = world.root.read("save\\QuickBattle\\save0\\current_turn.txt");
  // The phase is not part of the file. This is why loading cannot restore the move phase and goes
  // to placement instead.
  EXPECT_EQ(written, "TurnPlayer:2\rCurrentTurn:3\rTime:2000\r---\r");

  // Read into a game saved in the move phase: the placement phase of the same round and player.
  SetGameTickOverride(true, 500000);
  // Other values than those saved, so that the checks below can only pass if the file was read.
  turns.currentPlayer = 0;
  turns.turn = 0;
  ChosenSaveSlot = 0;
  ASSERT_TRUE(turns.LoadTurn());
  EXPECT_EQ(turns.currentPlayer, 2);
  EXPECT_EQ(turns.turn, 3);
  EXPECT_EQ(turns.phase, kPlacementPhase);
  // The elapsed 2000 is taken off the present clock: 500000 - 2000 = 498000.
  EXPECT_EQ(world.script.lastActionTick, 498000u);
}

TEST(TurnSave, WithoutAHostTheLastActionTickIsKeptInTheGameAndNoTextIsFound) {
  // Without a host the built-in answers apply. They must be callable as they are, since the game's
  // code calls these hooks without asking whether a host was set.
  SetGameHost(nullptr);
  const GameHost& host = GetGameHost();
  SetGameTickOverride(true, 5000);
  host.stampActionTime();
  // The stamp stores the present tick, and the setter below replaces it with a chosen one, as
  // loading a game does.
  EXPECT_EQ(host.lastActionTick(), 5000u);
  host.setLastActionTick(12);
  EXPECT_EQ(host.lastActionTick(), 12u);
  SetGameTickOverride(false);
  EXPECT_STREQ(host.messageText("WINNER"), "");
  EXPECT_STREQ(host.messageText(nullptr), "");
  EXPECT_EQ(host.option(HostOption::MsgboxEnoughUnit), 1);
  host.leaveGame(true);  // nothing to switch: nothing happens
}

TEST(TurnSave, ReadingChecksTheCurrentPlayerAndTheRound) {
  TurnWorld world;
  world.load();
  TurnManager& turns = world.turns();
  ChosenSaveSlot = 0;
  struct Case {
    const char* content;
    int32_t player, turn;
  };
  // Each value is judged by itself: a player outside 0 to 1 or a negative round is ignored, while
  // a valid round in the same file is still taken, as the second row shows with 7.
  const std::vector<Case> cases = {
      {"TurnPlayer:2\rCurrentTurn:-4\r", 1, 5},      // two players; a negative round
      {"TurnPlayer:-1\nCurrentTurn:7\n", 1, 7},      // line feeds are line ends too
      {"TurnPlayer:1\rTurnPlayerX\rTime", 1, 5},     // a prefix without a value
      {"turnplayer:0\rCURRENTTURN:1\r", 1, 5},       // keys are case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // 1 and 5 are put back for each row, so a value that was refused can be told from one that was
    // read.
    turns.currentPlayer = 1;
    turns.turn = 5;
    world.root.write("save\\QuickBattle\\save0\\current_turn.txt", c.content);
    turns.LoadTurn();
    EXPECT_EQ(turns.currentPlayer, c.player);
    EXPECT_EQ(turns.turn, c.turn);
  }
  // No file: nothing changes, not even the phase.
  ChosenSaveSlot = 7;
  turns.phase = kMovePhase;
  EXPECT_FALSE(turns.LoadTurn());
  EXPECT_EQ(turns.phase, kMovePhase);
  EXPECT_EQ(turns.currentPlayer, 1);
  // A file that cannot be made: nothing is written and the failure is told.
  const std::string saved = world.root.full("save\\QuickBattle\\save0\\current_turn.txt");
  // The file from the last row has to go first, because a folder cannot be made under a name that
  // is taken.
  std::remove(saved.c_str());
  world.root.makeFolder("save\\QuickBattle\\save0\\current_turn.txt");
  // With a folder in its place, the finished file cannot be put there, and SaveTurn has to return
  // the failure.
  EXPECT_FALSE(turns.SaveTurn());
}

TEST(TurnSave, TheInGameFrameRunsTheTurnOnceTheGameHasStartedAndNoFightIsBusy) {
  TurnWorld world;
  world.load();
  NewGameSession();
  GameSession& session = *GetGameSession();
  // Pending requests could make the session load or unload something in its update. Without them
  // only the frame of the running game is left.
  session.ClearRequests();
  TurnManager& turns = world.turns();
  // With nothing to buy, the turn passes in the first frame that is allowed to run it, so the
  // current player shows which frame that was.
  world.stocks(0, 0, 0, 0, 0);
  turns.StartComputerPacing();
  session.Update();  // not started yet
  EXPECT_EQ(turns.currentPlayer, 0);
  // The flag lets the turn run. The busy fight set next must hold it back all the same.
  world.map().started = 1;
  world.script.busy = true;
  session.Update();
  EXPECT_EQ(turns.currentPlayer, 0);
  world.script.busy = false;
  session.Update();
  EXPECT_EQ(turns.currentPlayer, 1);
  // The computer step ran in the two frames that were not held by the fight.
  EXPECT_FLOAT_EQ(turns.computerTimer, 0.2f);
  DeleteGameSession();
}

TEST(TurnSave, TheSessionMakesReadsAndDeletesTheTurnManager) {
  TurnWorld world;
  world.load();
  // Deleted so that the session can be seen to make its own. Until then the current player comes
  // from the recording links.
  DeleteTurnManager();
  world.record.player = 1;  // the recording links answer again without a turn manager
  EXPECT_EQ(CurrentPlayer(), 1);
  NewGameSession();
  GameSession& session = *GetGameSession();
  session.ClearRequests();
  // The record still says 1 at this point, so the 0 read below can only come from the new turn
  // manager.
  session.CreateGameData();
  ASSERT_NE(GetTurnManager(), nullptr);
  EXPECT_EQ(GetTurnManager()->computerStep, -1);
  EXPECT_EQ(CurrentPlayer(), 0);  // the turn manager's
  world.root.write("save\\QuickBattle\\save0\\current_turn.txt", "TurnPlayer:1\rCurrentTurn:2\r---\r");
  ChosenSaveSlot = 0;
  session.LoadSavedGame();
  EXPECT_EQ(GetTurnManager()->currentPlayer, 1);
  EXPECT_EQ(GetTurnManager()->turn, 2);
  // A message is waiting when the data is unloaded, so the manager is deleted with a queue that is
  // not empty.
  GetTurnManager()->PostMessage(kMsgUnitAdded, kInfoMessage, 0);
  session.UnloadGameData();
  EXPECT_EQ(GetTurnManager(), nullptr);
  // Two different values are tried, since a single 0 could also be left over from the deleted
  // manager.
  world.record.player = 0;
  EXPECT_EQ(CurrentPlayer(), 0);
  world.record.player = 1;
  EXPECT_EQ(CurrentPlayer(), 1);  // the recording links are back
  DeleteGameSession();
}

}  // namespace
