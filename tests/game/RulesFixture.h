// A small game for the tests of the players, units and cards: a map of square regions written
// into a private folder with its players, unit types and card kinds, the four managers made from
// it with pictures that record instead of drawing, links that record every posted message and
// let the test choose whose turn and which phase it is, and a host that records every interface
// sound and keeps the team-play option.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CardManager.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GameRandom.h"
#include "GameTestSupport.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "UnitManager.h"

namespace rulestest {

struct Posted {
  int32_t code, kind, player;
  bool operator==(const Posted& o) const { return code == o.code && kind == o.kind && player == o.player; }
};

inline std::ostream& operator<<(std::ostream& out, const Posted& p) {
  return out << "{" << p.code << "," << p.kind << "," << p.player << "}";
}

/** What the rules told: messages and sounds, in order; and the turn they see. */
struct Recorder {
  std::vector<Posted> messages;
  std::vector<bool> sounds;  // true: success sound
  int32_t player = 0;
  int32_t phase = kPlacementPhase;
  bool teams = false;

  static Recorder*& current() {
    static Recorder* recorder = nullptr;
    return recorder;
  }
  void clear() {
    messages.clear();
    sounds.clear();
  }
};

inline GameLinks recordingLinks() {
  GameLinks links{};
  links.postMessage = [](int32_t code, int32_t kind, int32_t player) {
    Recorder::current()->messages.push_back({code, kind, player});
  };
  links.currentPlayer = [] { return Recorder::current()->player; };
  links.phase = [] { return Recorder::current()->phase; };
  return links;
}

inline GameHost recordingHost() {
  GameHost host{};
  host.playSound = [](bool accepted) { Recorder::current()->sounds.push_back(accepted); };
  host.option = [](HostOption o) -> int32_t {
    return o == HostOption::TeamsOn ? Recorder::current()->teams : HeadlessGameHost().option(o);
  };
  host.setOption = [](HostOption o, int32_t value) {
    if (o == HostOption::TeamsOn) Recorder::current()->teams = value != 0;
  };
  return host;
}

/** Lines joined with "\r", each ended by it, as the game's files are. */
inline std::string file(const std::vector<std::string>& lines) { return gametest::crLines(lines); }

/** Three regions: 0 and 1 of player 0, 2 of player 1; a fourth without owner. */
inline std::string defaultRegions() {
  return file({"MapName:Test", "resource0:Wood", "resource1:Iron", "resource2:Gold", "---",
               "Region:0", "RegionName:A", "Player:0", "Wood:2", "Iron:1", "Gold:0", "recruits:1", "---",
               "Region:1", "RegionName:B", "Player:0", "Wood:3", "Iron:0", "Gold:1", "recruits:2", "---",
               "Region:2", "RegionName:C", "Player:1", "Wood:1", "Iron:1", "Gold:1", "recruits:1", "---",
               "Region:3", "RegionName:D", "Player:-1", "Wood:5", "Iron:5", "Gold:5", "recruits:5", "---"});
}

inline std::string defaultPlayers() {
  return file({"NBPLAYERS:2", "PLAYERSNAMES:Red,Blue,", "PLAYERSCOLORS:FF0000,0000FF,", "PLAYERSTYPES:HUMAN,HUMAN,"});
}

/** Three types: 0 costs 2/1/0 and 1 recruit, 1 costs 4/0/0 and 1 recruit, 2 saleable to player 1 only. */
inline std::string defaultUnits() {
  return file({"id:0", "name:Militia", "icon:0", "saleable:0,1,", "attack:2", "defense:3", "hp:10", "speed:2",
               "Wood:2", "Iron:1", "Gold:0", "recruits:1", "---",
               "id:1", "name:Archers", "icon:1", "saleable:0,1,", "attack:4", "defense:2", "hp:7", "speed:3",
               "Wood:4", "Iron:0", "Gold:0", "recruits:1", "---",
               "id:2", "name:Knights", "icon:2", "saleable:1,", "attack:6", "defense:5", "hp:20", "speed:4",
               "Wood:1", "Iron:1", "Gold:1", "recruits:1", "---"});
}

/** Three kinds: SAWMILL 10/0/5 increase 5, IRON_MINE 3/3/3 increase 2, ATOMIC 8/8/8 range 2. */
inline std::string defaultCards() {
  return file({"id:0", "name:SAWMILL", "display_name:Sawmill", "kind:UNLIMITED", "Wood:10", "Iron:0", "Gold:5",
               "increase:5", "---",
               "id:1", "name:IRON_MINE", "display_name:Iron Mine", "kind:UNLIMITED", "Wood:3", "Iron:3", "Gold:3",
               "increase:2", "---",
               "id:2", "name:ATOMIC", "display_name:Bombard", "kind:ONE_TURN", "Wood:8", "Iron:8", "Gold:8",
               "shooting_range:2", "---"});
}

/** The map folder's files and the managers made from them; everything is undone at the end. */
class World {
 public:
  explicit World(int regions = 4) : regionCount_(regions) {
    gametest::selectQuickBattle(0);
    ChosenSaveSlot = 0;
    Recorder::current() = &record;
    links_ = recordingLinks();
    SetGameLinks(&links_);
    host_ = recordingHost();
    SetGameHost(&host_);
    write("regions.txt", defaultRegions());
    write("playerinfo.txt", defaultPlayers());
    write("units_info.txt", defaultUnits());
    write("cards_info.txt", defaultCards());
    root.write("data\\QuickBattle\\map0\\1024x768\\drawing.svg", gametest::squaresDrawing(regionCount_));
  }
  ~World() {
    unload();
    SetGameLinks(nullptr);
    SetGameHost(nullptr);
    Recorder::current() = nullptr;
  }

  /** Writes a file of the map folder. */
  void write(const std::string& name, const std::string& content) { root.write("data\\QuickBattle\\map0\\" + name, content); }
  /** Removes a file of the map folder. */
  void remove(const std::string& name) { std::remove(root.full("data\\QuickBattle\\map0\\" + name).c_str()); }

  /** Makes the managers as the session does: players and map, then the game data. */
  void load() {
    unload();
    SeedGameRandom(1);
    NewPlayerManager()->Init();
    NewMapManager()->LoadMap();
    NewUnitManager()->Init();
    NewCardManager()->Init();
    record.clear();
  }
  void unload() {
    if (GetCardManager()) DeleteCardManager();
    if (GetUnitManager()) DeleteUnitManager();
    if (GetMapManager()) {
      GetMapManager()->ReleaseMap();
      DeleteMapManager();
    }
    if (GetPlayerManager()) {
      GetPlayerManager()->Release();
      DeletePlayerManager();
    }
  }

  PlayerManager& players() { return *GetPlayerManager(); }
  MapManager& map() { return *GetMapManager(); }
  UnitManager& units() { return *GetUnitManager(); }
  CardManager& cards() { return *GetCardManager(); }
  PlayerRecord& player(int p) { return players().players[p]; }

  /** Gives player `p` these stocks. */
  void stocks(int p, int wood, int iron, int gold, int recruits) {
    PlayerRecord& r = player(p);
    r.resources[0] = wood;
    r.resources[1] = iron;
    r.resources[2] = gold;
    r.recruits = recruits;
  }
  std::vector<int32_t> stocksOf(int p) {
    const PlayerRecord& r = player(p);
    return {r.resources[0], r.resources[1], r.resources[2], r.recruits};
  }

  gametest::FakePictures pictures;  // first made, last gone: it outlives every picture of the world
  gametest::SelectionGuard guard;
  gametest::TempRoot root;
  Recorder record;

 private:
  int regionCount_;
  GameLinks links_{};
  GameHost host_{};
};

/**
 * What a purchase told: exactly `messages`, and for a human player the one sound of its outcome;
 * player 0's stocks are all spent when it succeeded and unchanged otherwise.
 */
inline void expectPurchaseOutcome(World& world, bool bought, bool human, const std::vector<Posted>& messages,
                                  const std::vector<int32_t>& stocksBefore) {
  EXPECT_EQ(world.record.messages, messages);
  EXPECT_EQ(world.record.sounds, human ? std::vector<bool>{bought} : std::vector<bool>{});
  EXPECT_EQ(world.stocksOf(0), bought ? std::vector<int32_t>(4, 0) : stocksBefore);
}

/** The ids of a list ended by -1 (at most `capacity`). */
inline std::vector<int32_t> ids(const int32_t* list, int capacity) {
  std::vector<int32_t> out;
  for (int i = 0; i < capacity && list[i] != -1; ++i) out.push_back(list[i]);
  return out;
}

/**
 * A table of slots read back from a save: the same count, the same free slots, and in each slot
 * in use the same type and amount, with nothing chosen (`chosen` gives a slot's chosen field).
 */
template <typename Record, typename IsFree, typename Chosen>
void expectSameSlots(const Record* saved, const Record* loaded, int32_t savedCount, int32_t loadedCount, IsFree isFree,
                     Chosen chosen) {
  ASSERT_EQ(loadedCount, savedCount);
  for (int s = 0; s < savedCount; ++s) {
    SCOPED_TRACE("slot " + std::to_string(s));
    EXPECT_EQ(isFree(saved[s]), isFree(loaded[s]));
    if (isFree(saved[s])) continue;
    EXPECT_EQ(saved[s].type, loaded[s].type);
    EXPECT_EQ(saved[s].amount, loaded[s].amount);
    EXPECT_EQ(chosen(loaded[s]), 0);
  }
}

/** Every player's waiting list read back from a save. */
inline void expectSameLists(const WaitingList* saved, const WaitingList* loaded) {
  for (int p = 0; p < kMaxPlayers; ++p) {
    EXPECT_EQ(ids(saved[p], kWaitingCapacity), ids(loaded[p], kWaitingCapacity)) << "player " << p;
  }
}

}  // namespace rulestest
