// Saved games as a property: random games under way, each drawn from a seed, are saved, loaded
// back into the managers the session makes afresh and compared field by field; the loaded game,
// saved again, writes the same bytes. A campaign map is never saved as a game: its only saved
// state is the campaign's progress file, which an attempt to save must leave as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CardManager.h"
#include "EventManager.h"
#include "FightManager.h"
#include "GameClock.h"
#include "GameLimits.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "GameTestSupport.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "SaveCheck.h"
#include "SaveGames.h"
#include "TextFields.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace fs = std::filesystem;

namespace {

// --- The first difference ------------------------------------------------------------------------

/** Collects the name and both values of the first field that differs. */
class Diff {
 public:
  template <typename T>
  void field(const std::string& name, const T& before, const T& after) {
    if (!first_.empty() || before == after) return;
    std::ostringstream text;
    text << name << ": saved " << show(before) << ", loaded " << show(after);
    first_ = text.str();
  }
  template <typename T>
  void list(const std::string& name, const T* before, const T* after, int count) {
    for (int i = 0; i < count; ++i) field(name + "[" + std::to_string(i) + "]", before[i], after[i]);
  }
  const std::string& first() const { return first_; }

 private:
  template <typename T>
  static std::string show(const T& value) {
    std::ostringstream text;
    text << value;
    return text.str();
  }
  static std::string show(const std::string& value) { return "\"" + value + "\""; }
  static std::string show(const std::vector<int32_t>& ids) {
    std::string out = "{";
    for (int32_t id : ids) out += std::to_string(id) + ",";
    return out + "}";
  }
  static std::string show(uint8_t value) { return std::to_string(value); }
  std::string first_;
};

std::string at(const char* what, int index) { return std::string(what) + "[" + std::to_string(index) + "]"; }

// --- What a game holds, copied out of its managers --------------------------------------------------

struct RegionSnap {
  int32_t owner;
  int32_t moveMode;
  int32_t mayAct;
  std::vector<int32_t> units, cards;  // up to the -1
  std::string name;
  int32_t production[4];
  int32_t defense;
};

struct MapSnap {
  std::string mapName;
  std::string resourceNames[3];
  std::vector<RegionSnap> regions;
};

std::vector<int32_t> idList(const int32_t* ids, int capacity) {
  std::vector<int32_t> out;
  for (int i = 0; i < capacity && ids[i] != -1; ++i) out.push_back(ids[i]);
  return out;
}

MapSnap snapMap() {
  const MapManager& m = *GetMapManager();
  MapSnap s;
  s.mapName = m.mapName;
  for (int i = 0; i < 3; ++i) s.resourceNames[i] = m.resourceNames[i];
  for (int k = 0; k < m.RegionCount(); ++k) {
    const RegionState& r = m.regions[k];
    const RegionInfo& info = m.regionInfos[k];
    RegionSnap region{r.owner, static_cast<int32_t>(r.moveMode), r.mayAct, idList(r.units, kMaxStacksPerRegion),
                      idList(r.cards, kMaxCardsPerRegion), info.name,
                      {info.resources.resource0, info.resources.resource1, info.resources.resource2,
                       info.resources.recruitsPerTurn},
                      info.defense};
    s.regions.push_back(region);
  }
  return s;
}

std::string compareMap(const MapSnap& a, const MapSnap& b) {
  Diff d;
  d.field("mapName", a.mapName, b.mapName);
  for (int i = 0; i < 3; ++i) d.field(at("resourceNames", i), a.resourceNames[i], b.resourceNames[i]);
  d.field("region count", a.regions.size(), b.regions.size());
  for (size_t k = 0; k < a.regions.size() && k < b.regions.size(); ++k) {
    const RegionSnap &x = a.regions[k], &y = b.regions[k];
    const std::string r = at("region", static_cast<int>(k)) + ".";
    d.field(r + "owner", x.owner, y.owner);
    d.field(r + "moveMode", x.moveMode, y.moveMode);
    d.field(r + "mayAct", x.mayAct, y.mayAct);
    d.field(r + "units", x.units, y.units);
    d.field(r + "cards", x.cards, y.cards);
    d.field(r + "name", x.name, y.name);
    d.list(r + "production", x.production, y.production, 4);
    d.field(r + "defense", x.defense, y.defense);
  }
  return d.first();
}

/**
 * Slots field by field, the free ones by their flag alone (a free slot holds nothing worth
 * keeping), then each player's list of slot ids.
 */
template <typename Slot, typename IsFree, typename Fields>
void compareSlotsAndLists(Diff& d, const char* slot, const std::vector<Slot>& a, const std::vector<Slot>& b,
                          IsFree isFree, Fields fields, const char* list, const std::vector<std::vector<int32_t>>& listsA,
                          const std::vector<std::vector<int32_t>>& listsB) {
  d.field(std::string(slot) + " count", a.size(), b.size());
  for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
    const std::string name = at(slot, static_cast<int>(k)) + ".";
    d.field(name + "free", isFree(a[k]), isFree(b[k]));
    if (!isFree(a[k])) fields(name, a[k], b[k]);
  }
  d.field(std::string(list) + " count", listsA.size(), listsB.size());
  for (size_t p = 0; p < listsA.size() && p < listsB.size(); ++p) d.field(at(list, static_cast<int>(p)), listsA[p], listsB[p]);
}

struct UnitSnap {
  std::vector<UnitType> types;
  std::vector<UnitStack> stacks;
  std::vector<std::vector<int32_t>> pending;
};

UnitSnap snapUnits() {
  const UnitManager& u = *GetUnitManager();
  UnitSnap s;
  s.types.assign(u.types, u.types + u.typeCount);
  // Who may buy a type matters for the players of the game only.
  for (UnitType& type : s.types) type.saleable &= (1 << CurrentPlayerCount()) - 1;
  s.stacks.assign(u.stacks, u.stacks + u.stackCount);
  for (int p = 0; p < CurrentPlayerCount(); ++p) s.pending.push_back(idList(u.pendingUnits[p], kWaitingCapacity));
  return s;
}

std::string compareUnits(const UnitSnap& a, const UnitSnap& b) {
  Diff d;
  d.field("typeCount", a.types.size(), b.types.size());
  for (size_t k = 0; k < a.types.size() && k < b.types.size(); ++k) {
    const UnitType &x = a.types[k], &y = b.types[k];
    const std::string t = at("type", static_cast<int>(k)) + ".";
    d.field(t + "name", std::string(x.name), std::string(y.name));
    d.field(t + "hitPoints", x.hitPoints, y.hitPoints);
    d.field(t + "icon", x.icon, y.icon);
    d.field(t + "saleable", x.saleable, y.saleable);
    d.field(t + "attack", x.attack, y.attack);
    d.field(t + "defense", x.defense, y.defense);
    d.field(t + "speed", x.speed, y.speed);
    d.list(t + "costs", x.costs, y.costs, 3);
    d.field(t + "recruitsCost", x.recruitsCost, y.recruitsCost);
  }
  compareSlotsAndLists(
      d, "stack", a.stacks, b.stacks, [](const UnitStack& x) { return x.killed != 0; },
      [&d](const std::string& s, const UnitStack& x, const UnitStack& y) {
        d.field(s + "type", x.type, y.type);
        d.field(s + "amount", x.amount, y.amount);
        d.field(s + "movable", x.movable, y.movable);
        d.field(s + "lost", x.lost, y.lost);
        d.field(s + "hitPointsLeft", x.hitPointsLeft, y.hitPointsLeft);
        d.field(s + "strikes", x.strikes, y.strikes);
      },
      "pendingUnits", a.pending, b.pending);
  return d.first();
}

struct CardSnap {
  std::vector<std::string> displayNames;
  std::vector<CardKind> kinds;
  std::vector<CardInstance> instances;
  std::vector<std::vector<int32_t>> warehouses;
};

CardSnap snapCards() {
  const CardManager& c = *GetCardManager();
  CardSnap s;
  for (int k = 0; k < c.kindCount; ++k) s.displayNames.push_back(c.displayNames[k]);
  s.kinds.assign(c.kinds, c.kinds + c.kindCount);
  // An ATOMIC card strikes and increases nothing; the other kinds have no shooting range.
  for (CardKind& kind : s.kinds) (kind.effect == ATOMIC ? kind.increase : kind.shootingRange) = 0;
  s.instances.assign(c.instances, c.instances + c.instanceCount);
  for (int p = 0; p < CurrentPlayerCount(); ++p) s.warehouses.push_back(idList(c.warehouses[p], kWaitingCapacity));
  return s;
}

std::string compareCards(const CardSnap& a, const CardSnap& b) {
  Diff d;
  d.field("kindCount", a.kinds.size(), b.kinds.size());
  for (size_t k = 0; k < a.kinds.size() && k < b.kinds.size(); ++k) {
    const CardKind &x = a.kinds[k], &y = b.kinds[k];
    const std::string t = at("kind", static_cast<int>(k)) + ".";
    d.field(t + "displayName", a.displayNames[k], b.displayNames[k]);
    d.field(t + "effect", x.effect, y.effect);
    d.field(t + "kind", x.kind, y.kind);
    d.list(t + "costs", x.costs, y.costs, 3);
    d.field(t + "increase", x.increase, y.increase);
    d.field(t + "shootingRange", x.shootingRange, y.shootingRange);
  }
  compareSlotsAndLists(
      d, "instance", a.instances, b.instances, [](const CardInstance& x) { return x.used != 0; },
      [&d](const std::string& s, const CardInstance& x, const CardInstance& y) {
        d.field(s + "type", x.type, y.type);
        d.field(s + "amount", x.amount, y.amount);
        d.field(s + "selected", x.selected, y.selected);
      },
      "warehouse", a.warehouses, b.warehouses);
  return d.first();
}

struct PlayerSnap {
  int32_t playerCount;
  std::vector<PlayerRecord> players;
  std::vector<Vec3> colours;
};

PlayerSnap snapPlayers() {
  const PlayerManager& m = *GetPlayerManager();
  PlayerSnap s{m.playerCount, {}, {}};
  s.players.assign(m.players, m.players + m.playerCount);
  s.colours.assign(m.PlayerColorTable, m.PlayerColorTable + kMaxPlayers);
  return s;
}

std::string comparePlayers(const PlayerSnap& a, const PlayerSnap& b) {
  Diff d;
  d.field("playerCount", a.playerCount, b.playerCount);
  for (size_t p = 0; p < a.players.size() && p < b.players.size(); ++p) {
    const PlayerRecord &x = a.players[p], &y = b.players[p];
    const std::string r = at("player", static_cast<int>(p)) + ".";
    d.field(r + "name", std::string(x.name), std::string(y.name));
    d.field(r + "color", x.color, y.color);
    d.list(r + "resources", x.resources, y.resources, 3);
    d.field(r + "recruits", x.recruits, y.recruits);
    d.field(r + "Kills", x.Kills, y.Kills);
    d.field(r + "Losts", x.Losts, y.Losts);
    d.field(r + "team", x.team, y.team);
    d.field(r + "playingTime", x.playingTime, y.playingTime);
    d.field(r + "playingType", x.playingType, y.playingType);
    d.field(r + "aiLevel", x.aiLevel, y.aiLevel);
    d.list(r + "incomes", x.incomes, y.incomes, 3);
    d.field(r + "recruitsIncome", x.recruitsIncome, y.recruitsIncome);
    d.field(r + "shieldPicture", static_cast<const void*>(x.shieldPicture) != nullptr,
            static_cast<const void*>(y.shieldPicture) != nullptr);
    d.field(r + "tintArmy", x.tintArmy, y.tintArmy);
  }
  for (int c = 0; c < kMaxPlayers; ++c) {
    for (int i = 0; i < 3; ++i) d.field(at("PlayerColorTable", c) + at("", i), a.colours[c][i], b.colours[c][i]);
  }
  return d.first();
}

struct TurnSnap {
  int32_t currentPlayer, turn, phase;
  uint32_t lastActionTick;
};

TurnSnap snapTurn() {
  const TurnManager& t = *GetTurnManager();
  return TurnSnap{t.currentPlayer, t.turn, t.phase, GetGameHost().lastActionTick()};
}

std::string compareTurn(const TurnSnap& a, const TurnSnap& b) {
  Diff d;
  d.field("currentPlayer", a.currentPlayer, b.currentPlayer);
  d.field("turn", a.turn, b.turn);
  d.field("phase", a.phase, b.phase);
  d.field("lastActionTick", a.lastActionTick, b.lastActionTick);
  return d.first();
}

struct EventSnap {
  std::vector<std::vector<EventRecord>> events;
  std::vector<std::vector<ReinforcementRecord>> reinforcements;
};

EventSnap snapEvents() {
  const EventManager& e = *GetEventManager();
  EventSnap s;
  for (int p = 0; p < CurrentPlayerCount(); ++p) {
    s.events.push_back(e.events[p]);
    s.reinforcements.push_back(e.reinforcements[p]);
  }
  return s;
}

std::string compareEvents(const EventSnap& a, const EventSnap& b) {
  Diff d;
  for (size_t p = 0; p < a.events.size() && p < b.events.size(); ++p) {
    const std::string owner = at("player", static_cast<int>(p)) + ".";
    d.field(owner + "event count", a.events[p].size(), b.events[p].size());
    for (size_t k = 0; k < a.events[p].size() && k < b.events[p].size(); ++k) {
      const EventRecord &x = a.events[p][k], &y = b.events[p][k];
      const std::string e = owner + at("event", static_cast<int>(k)) + ".";
      d.field(e + "state", x.state, y.state);
      d.field(e + "condition", x.condition, y.condition);
      d.field(e + "player", x.player, y.player);
      d.field(e + "region", x.region, y.region);
      d.field(e + "startTick", x.startTick, y.startTick);
      d.field(e + "delayTime", x.delayTime, y.delayTime);
      d.field(e + "delayTurn", x.delayTurn, y.delayTurn);
      d.field(e + "target", x.target, y.target);
      d.field(e + "resourceType", x.resourceType, y.resourceType);
      d.field(e + "brief", std::string(x.brief), std::string(y.brief));
    }
    d.field(owner + "reinforcement count", a.reinforcements[p].size(), b.reinforcements[p].size());
    for (size_t k = 0; k < a.reinforcements[p].size() && k < b.reinforcements[p].size(); ++k) {
      const ReinforcementRecord &x = a.reinforcements[p][k], &y = b.reinforcements[p][k];
      const std::string f = owner + at("reinforcement", static_cast<int>(k)) + ".";
      d.field(f + "applied", x.applied, y.applied);
      d.field(f + "region", x.region, y.region);
      d.field(f + "where", x.where, y.where);
      d.field(f + "player", x.player, y.player);
      d.field(f + "type", x.type, y.type);
      d.list(f + "amounts", x.amounts, y.amounts, 4);
      d.field(f + "units", idList(x.units, kMaxReinforcementItems), idList(y.units, kMaxReinforcementItems));
      d.field(f + "cards", idList(x.cards, kMaxReinforcementItems), idList(y.cards, kMaxReinforcementItems));
    }
  }
  return d.first();
}

struct GameSnap {
  MapSnap map;
  UnitSnap units;
  CardSnap cards;
  PlayerSnap players;
  TurnSnap turn;
  EventSnap events;
};

GameSnap snapGame() { return GameSnap{snapMap(), snapUnits(), snapCards(), snapPlayers(), snapTurn(), snapEvents()}; }

/**
 * What a game loaded `later` milliseconds after its save holds where it does not hold the same
 * by design: the clocks count on from where they stood; a loaded game goes on with the round's
 * placement, in which every region may act again; no units or cards are chosen; the fight
 * counters of the stacks start at zero.
 */
GameSnap asLoaded(GameSnap s, uint32_t later) {
  s.turn.lastActionTick += later;
  for (auto& list : s.events.events) {
    for (EventRecord& e : list) e.startTick = static_cast<int32_t>(static_cast<uint32_t>(e.startTick) + later);
  }
  s.turn.phase = kPlacementPhase;
  for (RegionSnap& r : s.map.regions) r.mayAct = 1;
  for (UnitStack& stack : s.units.stacks) stack.movable = stack.lost = stack.hitPointsLeft = stack.strikes = 0;
  for (CardInstance& card : s.cards.instances) card.selected = 0;
  return s;
}

/** The first difference between two games, manager by manager; empty when there is none. */
std::string compareGames(const GameSnap& a, const GameSnap& b) {
  const std::pair<const char*, std::string> parts[] = {
      {"MapManager", compareMap(a.map, b.map)},           {"UnitManager", compareUnits(a.units, b.units)},
      {"CardManager", compareCards(a.cards, b.cards)},   {"PlayerManager", comparePlayers(a.players, b.players)},
      {"TurnManager", compareTurn(a.turn, b.turn)},      {"EventManager", compareEvents(a.events, b.events)},
  };
  for (const auto& part : parts) {
    if (!part.second.empty()) return std::string(part.first) + " " + part.second;
  }
  return "";
}

// --- A random game under way --------------------------------------------------------------------

class GameDraw {
 public:
  explicit GameDraw(uint32_t seed) : rng_(seed) {}

  int below(int n) { return n <= 0 ? 0 : static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool chance(int percent) { return below(100) < percent; }
  std::string text(int maxLength) {
    // Keys, format marks and separators among the letters: a name is text, never read as more.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,'!?-():%/\\\"";
    std::string out;
    const int length = below(maxLength + 1);
    for (int i = 0; i < length; ++i) out += kLetters[below(sizeof kLetters - 1)];
    return out;
  }

  /** Overwrites everything a game under way changes, in every manager. */
  void game(uint32_t now) {
    MapManager& map = *GetMapManager();
    UnitManager& units = *GetUnitManager();
    CardManager& cards = *GetCardManager();
    PlayerManager& players = *GetPlayerManager();
    const int n = players.playerCount;
    const int regions = map.RegionCount();
    phase_ = below(2);

    // Stacks and cards: region lists, then the waiting lists, with free slots between them; a
    // crowded game fills every list, up to every slot.
    const bool crowded = chance(4);
    units.stackCount = 0;
    cards.instanceCount = 0;
    auto newStack = [&](int amount) {
      while (units.stackCount < kMaxUnitStacks - 1 && chance(10)) {
        units.stacks[units.stackCount++] = UnitStack{below(units.typeCount), below(9), 0, 1, 0, 0, 0};
      }
      if (units.stackCount >= kMaxUnitStacks) return -1;
      units.stacks[units.stackCount] = UnitStack{below(units.typeCount), amount, 0, 0, 0, 0, 0};
      return units.stackCount++;
    };
    auto newCard = [&](int amount) {
      while (cards.instanceCount < kMaxCardInstances - 1 && chance(10)) {
        cards.instances[cards.instanceCount++] = CardInstance{below(cards.kindCount), 1, 0, below(3)};
      }
      if (cards.instanceCount >= kMaxCardInstances) return -1;
      cards.instances[cards.instanceCount] = CardInstance{below(cards.kindCount), 0, 0, amount};
      return cards.instanceCount++;
    };
    /** Fills `list` with up to `count` new slots from `make`, -1 after them. */
    auto fill = [](int32_t* list, int count, auto make) {
      int i = 0;
      for (; i < count; ++i) {
        list[i] = make(i);
        if (list[i] < 0) break;
      }
      list[i] = -1;
    };
    for (int k = 0; k < regions; ++k) {
      RegionState& r = map.regions[k];
      r.owner = chance(10) ? -1 : below(n);
      r.mayAct = phase_ == kMovePhase ? static_cast<uint8_t>(below(2)) : 1;
      r.moveMode = static_cast<MoveMode>(below(4));
      RegionInfo& info = map.regionInfos[k];
      if (chance(30)) CopyText(info.name, text(127).c_str());
      if (chance(30)) {
        info.resources = RegionResources{};
        info.resources.SetResource0(between(-5, 50));
        info.resources.SetResource1(between(-5, 50));
        info.resources.SetResource2(between(-5, 50));
        info.resources.SetRecruits(between(0, 20));
        info.defense = between(-2, 10);
      }
      fill(r.units, crowded || chance(5) ? kMaxStacksPerRegion : below(4), [&](int) {
        const int id = newStack(between(1, 60));
        if (id >= 0) units.stacks[id].movable = below(units.stacks[id].amount + 1);
        return id;
      });
      fill(r.cards, crowded || chance(5) ? kMaxCardsPerRegion : below(3), [&](int) {
        const int id = newCard(between(1, 4));
        if (id >= 0) cards.instances[id].selected = below(2) ? cards.instances[id].amount : 0;
        return id;
      });
    }
    for (int p = 0; p < kMaxPlayers; ++p) {
      const int waiting = p < n ? (crowded || chance(5) ? kWaitingCapacity : below(5)) : 0;
      const int chosen = below(waiting + 1);
      fill(units.pendingUnits[p], waiting, [&](int i) {
        const int id = newStack(1);
        if (id >= 0) units.stacks[id].movable = i == chosen;
        return id;
      });
      const int stored = p < n ? (crowded || chance(5) ? kWaitingCapacity : below(5)) : 0;
      fill(cards.warehouses[p], stored, [&](int i) {
        const int id = newCard(1);
        if (id >= 0) cards.instances[id].selected = i == chosen;
        return id;
      });
    }
    // Free slots at the end.
    while (units.stackCount < kMaxUnitStacks && chance(20)) units.stacks[units.stackCount++] = UnitStack{0, 0, 0, 1, 0, 0, 0};

    // Players and their colours.
    for (int p = 0; p < n; ++p) {
      PlayerRecord& r = players.players[p];
      CopyText(r.name, ((chance(90) ? "P" : "") + text(chance(5) ? 255 : 20)).c_str());
      r.color = below(kMaxPlayers);
      for (int& stock : r.resources) stock = below(200000);
      r.recruits = below(5000);
      r.Kills = below(10000);
      r.Losts = below(10000);
      r.team = between(-1, 2);
      r.playingTime = below(1 << 30);
      r.playingType = below(2);
      r.aiLevel = below(4);
      for (int& income : r.incomes) income = below(500);
      r.recruitsIncome = below(100);
    }
    for (Vec3& colour : players.PlayerColorTable) colour = Vec3(below(256) / 255.0f, below(256) / 255.0f, below(256) / 255.0f);

    // The turn and its clock.
    TurnManager& turns = *GetTurnManager();
    turns.currentPlayer = below(n);
    turns.turn = chance(10) ? 0 : below(1000);
    turns.phase = phase_;
    GetGameHost().setLastActionTick(now - static_cast<uint32_t>(below(3600000)));

    // Events (the turn clock first) and reinforcements, each reinforcement at its event's index.
    static const int32_t kConditions[] = {CONQUIERT_REGION_REINFORCEMENT, TURN_REINFORCEMENT, REGION_VICTORY,
                                          PERCENT_AREA_VICTORY, RESOURCES_VICTORY, RECRUITS_VICTORY, TIME_WIN,
                                          TURN_WIN, CONQUIERT_REGION_VICTORY, TURN_VICTORY, GLOBAL_VICTORY,
                                          REGION_LOSE, OUT_OF_TIME_LOSE, OUT_OF_TURN_LOSE, GLOBAL_WIPE_OUT};
    EventManager& events = *GetEventManager();
    for (int p = 0; p < kMaxPlayers; ++p) {
      events.events[p].clear();
      events.reinforcements[p].clear();
      if (p >= n) continue;
      EventRecord clock = MakeTurnClock();
      clock.player = p;
      clock.startTick = static_cast<int32_t>(now) - below(600000);
      clock.delayTime = between(1000, 600000);
      events.events[p].push_back(clock);
      const int count = below(6);
      for (int k = 0; k < count; ++k) {
        EventRecord e;
        e.player = p;
        e.condition = kConditions[below(sizeof kConditions / sizeof kConditions[0])];
        e.state = below(3);
        e.region = between(-1, regions - 1);
        e.startTick = static_cast<int32_t>(now) - below(5000000);
        e.delayTime = below(1000000);
        e.delayTurn = below(60);
        e.target = below(100000);
        e.resourceType = below(3);
        CopyText(e.brief, text(chance(5) ? 511 : 120).c_str());
        events.events[p].push_back(e);
      }
      const int delivered = below(static_cast<int>(events.events[p].size()) + 1);
      for (int k = 0; k < delivered; ++k) {
        ReinforcementRecord f;
        f.applied = static_cast<uint8_t>(below(2));
        f.player = p;
        f.region = between(-1, regions - 1);
        f.where = between(-1, 1);
        f.type = between(-1, 2);
        for (int& amount : f.amounts) amount = below(kMaxReinforcementResources + 1);
        const int items = below(kMaxReinforcementItems + 1);
        for (int i = 0; i < items; ++i) f.units[i] = below(units.typeCount);
        f.units[items] = -1;
        const int kinds = below(kMaxReinforcementItems + 1);
        for (int i = 0; i < kinds; ++i) f.cards[i] = below(cards.kindCount);
        f.cards[kinds] = -1;
        events.reinforcements[p].push_back(f);
      }
    }
  }

  /** Starts the delivery of one of the reinforcements not yet applied, when there is one. */
  void delivery() {
    EventManager& events = *GetEventManager();
    const int n = CurrentPlayerCount();
    for (int tries = 0; tries < 20 && !events.IsDelivering(); ++tries) {
      const int p = below(n);
      if (!events.reinforcements[p].empty()) events.StartDelivery(p, below(static_cast<int>(events.reinforcements[p].size())));
    }
  }

 private:
  std::mt19937 rng_;
  int phase_ = 0;
};

// --- The fixture ----------------------------------------------------------------------------------

constexpr uint32_t kNow = 50000000;  // the pinned tick count: about fourteen hours of running

/** A private root with a copy of the default data's maps; the session makes and loads the games. */
class SaveRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string data = gametest::testDataFolder();
    ASSERT_FALSE(data.empty());
    for (const char* folder : {"QuickBattle", "Campaign"}) {
      const fs::path target = fs::path(root.path()) / "data" / folder;
      fs::create_directories(target);
      fs::copy(fs::path(data) / folder, target, fs::copy_options::recursive);
    }
    SetGameTickOverride(true, kNow);
    NewGameSession();
    GetGameSession()->ClearRequests();
  }
  void TearDown() override {
    DeleteGameSession();
    SetGameTickOverride(false);
  }

  /** Map and players loaded for the selection, and fresh game data. */
  void startGame() {
    GameSession* s = GetGameSession();
    if (s->mapAndPlayersExist) s->unloadMapAndPlayersRequested = 1;
    if (s->gameDataExists) s->unloadGameDataRequested = 1;
    s->loadMapAndPlayersRequested = 1;
    s->createGameDataRequested = 1;
    s->ProcessRequests();
    ASSERT_NE(GetMapManager(), nullptr);
    ASSERT_NE(GetEventManager(), nullptr);
  }

  /** What the load screen asks of the session with a game running: save `number` in fresh managers. */
  void loadSave(int32_t number) {
    ChosenSaveSlot = number;
    GameSession* s = GetGameSession();
    s->unloadGameDataRequested = 1;
    s->resetMapAndPlayersRequested = 1;
    s->createGameDataRequested = 1;
    s->loadSavedGameRequested = 1;
    s->ProcessRequests();
  }

  std::string saved(int n, const std::string& file) const {
    return root.read("save\\QuickBattle\\save" + std::to_string(n) + "\\" + file);
  }

  /**
   * Seeds `first` onward, `count` of them: each game is drawn, saved, loaded and compared, then
   * saved again. Answers the seed of the first failure, 0 when every seed passed.
   */
  uint32_t runSeeds(uint32_t first, uint32_t count) {
    startGame();
    for (uint32_t seed = first; seed < first + count; ++seed) {
      if (!roundTrip(seed)) return seed;
    }
    return 0;
  }

  static std::string lastLine(const gametest::LogCapture& log) {
    return log.lines().empty() ? std::string() : log.lines().back();
  }

  bool roundTrip(uint32_t seed) {
    fs::remove_all(root.full("save\\QuickBattle"));  // what a failed seed before left
    GameDraw draw(seed);
    // Saved at any time of the run, early in it too, and loaded any time later.
    const uint32_t saveTick = static_cast<uint32_t>(seed % 5 == 0 ? draw.between(1, 1000) : draw.between(1000, 2000000000));
    const uint32_t later = static_cast<uint32_t>(draw.below(1 << 24));
    SetGameTickOverride(true, saveTick);
    draw.game(saveTick);
    int32_t number = -1;
    gametest::LogCapture log;
    if (draw.chance(15)) draw.delivery();
    EventManager& events = *GetEventManager();
    if (events.IsDelivering()) {
      // What is left to deliver is in no file: the save is refused rather than made without it.
      if (SaveQuickBattle("round trip", &number) != SaveOutcome::Busy || root.exists("save\\QuickBattle\\save0")) {
        ADD_FAILURE() << "seed " << seed << ": a save during a delivery was not refused";
        return false;
      }
      ++refusedDuringDelivery;
      // The game would wait for the delivery's end; the test stops it where it is.
      for (DeliveryChannel* channel : {&events.unitsToWarehouse, &events.unitsToRegion, &events.cardsToWarehouse,
                                       &events.cardsToRegion}) {
        StopDelivery(*channel);
      }
      events.resourcesDelivering = false;
    }
    const GameSnap before = snapGame();
    if (SaveQuickBattle("round trip", &number) != SaveOutcome::Saved || number != 0) {
      ADD_FAILURE() << "seed " << seed << ": the first save was not made in save0: " << lastLine(log);
      return false;
    }
    // What the game writes, the check before every load accepts.
    if (const SaveCheck check = CheckSavedGame(0); !check.accepted) {
      ADD_FAILURE() << "seed " << seed << ": the check refuses the save: " << check.reason;
      return false;
    }
    if (snapGame().map.regions.size() != before.map.regions.size() || !compareGames(before, snapGame()).empty()) {
      ADD_FAILURE() << "seed " << seed << ": the check changed the running game: " << compareGames(before, snapGame());
      return false;
    }
    SetGameTickOverride(true, saveTick + later);
    loadSave(0);
    const GameSnap expected = asLoaded(before, later);
    const std::string difference = compareGames(expected, snapGame());
    if (!difference.empty()) {
      ADD_FAILURE() << "seed " << seed << ": " << difference;
      return false;
    }
    // The map's first frame goes on with the loaded game: it draws nothing anew. It does choose
    // the active region, whose units and cards it shows as chosen.
    GetMapManager()->StartGame();
    GameSnap started = snapGame();
    for (UnitStack& stack : started.units.stacks) stack.movable = 0;
    for (CardInstance& card : started.cards.instances) card.selected = 0;
    const std::string afterStart = compareGames(expected, started);
    if (!afterStart.empty()) {
      ADD_FAILURE() << "seed " << seed << ", after the map's first frame: " << afterStart;
      return false;
    }
    if (SaveQuickBattle("round trip", &number) != SaveOutcome::Saved || number != 1) {
      ADD_FAILURE() << "seed " << seed << ": the second save was not made in save1: " << lastLine(log);
      return false;
    }
    size_t count = 0;
    const SaveStep* steps = QuickBattleSaveSteps(&count);
    for (size_t i = 0; i < count; ++i) {
      if (saved(0, steps[i].file) != saved(1, steps[i].file)) {
        ADD_FAILURE() << "seed " << seed << ": " << steps[i].file << " saved again is not the same";
        return false;
      }
    }
    return true;
  }

  void runQuickBattleMap(int number);

  int refusedDuringDelivery = 0;
  gametest::SelectionGuard selection;
  gametest::TempRoot root;
  gametest::FakePictures pictures;
  gametest::TestHost host;
};

#ifdef _WIN32
// Under Wine every file costs about a millisecond: the Windows run takes fewer seeds of the same
// table, to stay well inside the time one test program is given there.
constexpr uint32_t kSeedsPerMap = 80;
#else
constexpr uint32_t kSeedsPerMap = 200;
#endif

/** The seeds of quick battle map `number` of the default data. */
void SaveRoundTrip::runQuickBattleMap(int number) {
  const std::string folder = "QuickBattle/map" + std::to_string(number);
  ASSERT_TRUE(fs::exists(fs::path(gametest::testDataFolder()) / folder / "regions.txt")) << folder;
  gametest::selectQuickBattle(number);
  EXPECT_EQ(runSeeds(1000u * static_cast<uint32_t>(number) + 1, kSeedsPerMap), 0u) << folder;
  EXPECT_GT(refusedDuringDelivery, 2);  // the seeds do reach games with a delivery under way
}

// One test per map of the default data, so that they run side by side.
TEST_F(SaveRoundTrip, RandomQuickBattlesOnMap0ComeBackWhole) { runQuickBattleMap(0); }
TEST_F(SaveRoundTrip, RandomQuickBattlesOnMap1ComeBackWhole) { runQuickBattleMap(1); }
TEST_F(SaveRoundTrip, RandomQuickBattlesOnMap2ComeBackWhole) { runQuickBattleMap(2); }

TEST_F(SaveRoundTrip, TheSeedThatFoundEntrenchmentsLost) {
  // Seed 1 on map 0 entrenches regions; the loaded game had them Normal.
  gametest::selectQuickBattle(0);
  startGame();
  GameDraw(1).game(kNow);
  const MapManager& map = *GetMapManager();
  int entrenched = 0;
  for (int k = 0; k < map.RegionCount(); ++k) {
    entrenched += map.regions[k].moveMode == MoveMode::Entrenched || map.regions[k].moveMode == MoveMode::EntrenchedThisTurn;
  }
  ASSERT_GT(entrenched, 0);
  EXPECT_TRUE(roundTrip(1));
}

TEST_F(SaveRoundTrip, NoSaveWhileADeliveryOrAFightIsUnderWay) {
  gametest::selectQuickBattle(0);
  startGame();
  GameDraw(7).game(kNow);
  MapManager& map = *GetMapManager();
  EventManager& events = *GetEventManager();
  map.regions[0].owner = 0;
  ReinforcementRecord f;
  f.player = 0;
  f.where = kDeliverToWarehouse;
  f.type = kUnitsReinforcement;
  f.units[0] = f.units[1] = 0;
  f.units[2] = -1;
  events.reinforcements[0].push_back(f);
  ASSERT_TRUE(events.StartDelivery(0, static_cast<int32_t>(events.reinforcements[0].size()) - 1));

  gametest::LogCapture log;
  int32_t number = 3;
  EXPECT_EQ(SaveQuickBattle("mid delivery", &number), SaveOutcome::Busy);
  EXPECT_EQ(number, -1);
  EXPECT_FALSE(root.exists("save\\QuickBattle\\save0"));
  EXPECT_TRUE(log.contains("a delivery or a box is under way"));

  // Once it is over the game is saved.
  StopDelivery(events.unitsToWarehouse);
  ASSERT_FALSE(events.IsDelivering());
  EXPECT_EQ(SaveQuickBattle("after the delivery", &number), SaveOutcome::Saved);
  EXPECT_EQ(number, 0);

  // A fight playing out is in no file either.
  FightManager* fight = GetFightManager();
  ASSERT_NE(fight, nullptr);
  fight->resultPending = 1;
  ASSERT_TRUE(fight->IsBusy());
  EXPECT_EQ(SaveQuickBattle("mid fight", &number), SaveOutcome::Busy);
  EXPECT_FALSE(root.exists("save\\QuickBattle\\save1"));
  fight->resultPending = 0;
}

/** Every file below the save folder with its content. */
std::vector<std::pair<std::string, std::string>> savedFiles(const gametest::TempRoot& root) {
  std::vector<std::pair<std::string, std::string>> files;
  const fs::path save = fs::path(root.path()) / "save";
  if (!fs::exists(save)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(save)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    files.emplace_back(fs::relative(entry.path(), root.path()).generic_string(), content.str());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(SaveRoundTrip, ACampaignGameIsNeverSavedAndItsProgressFileStaysAsItWas) {
  // A campaign keeps only its progress: the game's files would go to the progress folder, and
  // the preview written last would take the progress file's place.
  int campaignMaps = 0;
  for (const gametest::DataMap& map : gametest::mapsOf(gametest::testDataFolder())) {
    if (map.mode != 1) continue;
    ++campaignMaps;
    SCOPED_TRACE(map.name);
    fs::remove_all(root.full("save"));
    root.write("save\\Campaign\\menu" + std::to_string(map.number) + "\\preview.txt",
               "current_map:" + std::to_string(map.campaignMap) + "\rmax_map:4\r---\r");
    map.select();
    CampaignMapChoice = map.campaignMap;
    startGame();
    const auto before = savedFiles(root);
    ASSERT_EQ(before.size(), 1u);
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      GameDraw draw(100000u * static_cast<uint32_t>(map.number + 1) + 1000u * static_cast<uint32_t>(map.campaignMap) + seed);
      draw.game(kNow);
      int32_t number = 5;
      ASSERT_EQ(SaveQuickBattle("campaign", &number), SaveOutcome::NotQuickBattle) << "seed " << seed;
      EXPECT_EQ(number, -1) << "seed " << seed;
      ASSERT_EQ(savedFiles(root), before) << "seed " << seed;
    }
  }
  EXPECT_GE(campaignMaps, 1);
}

}  // namespace
