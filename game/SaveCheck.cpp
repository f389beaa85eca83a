#include "SaveCheck.h"

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "CardManager.h"
#include "EventManager.h"
#include "GameFiles.h"
#include "GameHost.h"
#include "GamePaths.h"
#include "GameRandom.h"
#include "KLog.h"
#include "KeyValueReader.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "SaveGames.h"
#include "TextFields.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace {

/**
 * A game made aside for the check: the selection names quick battle save `number`, and once
 * `make` has run, fresh managers stand in the singletons' places. When it goes the running
 * game's managers, the selection, the random sequence and the last action's tick are back as
 * they were.
 */
class ScratchGame {
 public:
  explicit ScratchGame(int32_t number)
      : mode_(GameMode),
        mapNumber_(MapNumber),
        choice_(CampaignMapChoice),
        campaignMap_(CampaignMap),
        slot_(ChosenSaveSlot),
        random_(GameRandomState()),
        lastAction_(GetGameHost().lastActionTick()) {
    GameMode = 0;
    CampaignMapChoice = -1;
    CampaignMap = -1;
    ChosenSaveSlot = number;
  }
  ~ScratchGame() {
    if (made_) {
      ExchangeEventManager(events_);
      ExchangeTurnManager(turns_);
      ExchangeCardManager(cards_);
      ExchangeUnitManager(units_);
      ExchangePlayerManager(players_);
      ExchangeMapManager(map_);
    }
    GetGameHost().setLastActionTick(lastAction_);
    RestoreGameRandomState(random_);
    GameMode = mode_;
    MapNumber = mapNumber_;
    CampaignMapChoice = choice_;
    CampaignMap = campaignMap_;
    ChosenSaveSlot = slot_;
  }
  ScratchGame(const ScratchGame&) = delete;
  ScratchGame& operator=(const ScratchGame&) = delete;

  /**
   * The managers of map `mapNumber` as the session makes them for a load, with none of the
   * map's or the players' pictures and no draw of a new game: the save's files replace what a
   * new game would hold.
   */
  void make(int32_t mapNumber) {
    MapNumber = mapNumber;
    map = std::make_unique<MapManager>();
    players = std::make_unique<PlayerManager>();
    units = std::make_unique<UnitManager>();  // value-initialised: the managers of units and cards
    cards = std::make_unique<CardManager>();  // have no constructor
    turns = std::make_unique<TurnManager>();
    events = std::make_unique<EventManager>();
    map_ = ExchangeMapManager(map.get());
    players_ = ExchangePlayerManager(players.get());
    units_ = ExchangeUnitManager(units.get());
    cards_ = ExchangeCardManager(cards.get());
    turns_ = ExchangeTurnManager(turns.get());
    events_ = ExchangeEventManager(events.get());
    made_ = true;
    // The map's players first, as the session reads them: the map's regions start with owners
    // among them only, and those a save leaves unnamed are checked as the load would play them.
    players->InitWithoutPictures();
    map->LoadMapWithoutPictures();
    turns->Init();
  }

  std::unique_ptr<MapManager> map;
  std::unique_ptr<PlayerManager> players;
  std::unique_ptr<UnitManager> units;
  std::unique_ptr<CardManager> cards;
  std::unique_ptr<TurnManager> turns;
  std::unique_ptr<EventManager> events;

 private:
  const int mode_, mapNumber_, choice_, campaignMap_, slot_;
  const uint32_t random_;
  const uint32_t lastAction_;
  bool made_ = false;
  MapManager* map_ = nullptr;
  PlayerManager* players_ = nullptr;
  UnitManager* units_ = nullptr;
  CardManager* cards_ = nullptr;
  TurnManager* turns_ = nullptr;
  EventManager* events_ = nullptr;
};

/** The check's answer: refused, for the reason `format` gives. */
SaveCheck& refuse(SaveCheck& check, const char* format, ...) K_PRINTF_FORMAT(2, 3);
SaveCheck& refuse(SaveCheck& check, const char* format, ...) {
  check.accepted = false;
  va_list args;
  va_start(args, format);
  std::vsnprintf(check.reason, sizeof check.reason, format, args);
  va_end(args);
  return check;
}

/**
 * The regions of the save's current_regions.txt as the file gives them: whether it describes
 * each region of a map of `regions` regions once, and each region's stack ids as listed. The
 * region reader keeps only the ids it can use; the check must see the ones it drops too.
 */
struct SavedRegions {
  bool describesMap = false;
  std::vector<std::vector<int32_t>> units;
  std::vector<std::vector<int32_t>> cards;
};

SavedRegions savedRegions(int32_t regions) {
  SavedRegions saved;
  saved.units.resize(static_cast<size_t>(regions));
  saved.cards.resize(static_cast<size_t>(regions));
  std::vector<int> seen(static_cast<size_t>(regions), 0);
  bool other = false;
  int32_t reading = -1;
  KeyValueReader reader;
  const bool read = ReadSaveFile(reader, "current_regions.txt", [&](const char* line) {
    if (const char* value = AfterKey(line, "Region:")) {
      reading = ParseDecimal(value);
      if (reading < 0 || reading >= regions || seen[static_cast<size_t>(reading)]++ > 0) {
        other = true;
        reading = -1;
      }
    } else if (const char* value = AfterKey(line, "Units:"); value && reading >= 0) {
      saved.units[static_cast<size_t>(reading)] = ListNumbers(value, true);
    } else if (const char* value = AfterKey(line, "Cards:"); value && reading >= 0) {
      saved.cards[static_cast<size_t>(reading)] = ListNumbers(value, true);
    }
  });
  saved.describesMap = read && !other;
  for (int n : seen) saved.describesMap = saved.describesMap && n == 1;
  return saved;
}

/**
 * The places the save gives the items of one kind (stacks or cards): each listed item must be a
 * live one, hold at least one unit or card (the game takes an item off its list with its last
 * one), and be listed once, on one region's list or in one player's waiting list.
 */
class Places {
 public:
  Places(const char* item, const char* gone, int32_t capacity, std::function<bool(int32_t)> live,
         std::function<int32_t(int32_t)> amount, char* out, size_t size)
      : item_(item), gone_(gone), placed_(static_cast<size_t>(capacity), 0), live_(std::move(live)),
        amount_(std::move(amount)), out_(out), size_(size) {}

  /** `where` `which` lists item `id`: false, with the reason, when it may not. */
  bool place(int32_t id, const char* where, int32_t which) {
    if (!live_(id)) {
      std::snprintf(out_, size_, "%s %d lists %s %d, which does not exist or is %s", where, which, item_, id, gone_);
      return false;
    }
    if (const int32_t amount = amount_(id); amount < 1) {
      std::snprintf(out_, size_, "%s %d lists %s %d, which holds %d", where, which, item_, id, amount);
      return false;
    }
    if (placed_[static_cast<size_t>(id)]++ > 0) {
      std::snprintf(out_, size_, "%s %d is in two places (again in %s %d)", item_, id, where, which);
      return false;
    }
    return true;
  }
  bool placed(int32_t id) const { return placed_[static_cast<size_t>(id)] > 0; }

 private:
  const char* item_;
  const char* gone_;
  std::vector<uint8_t> placed_;
  std::function<bool(int32_t)> live_;
  std::function<int32_t(int32_t)> amount_;
  char* out_;
  size_t size_;
};

/**
 * The first way in which the files read into the scratch game, and the regions' lists as the
 * save gives them, disagree; false when they agree.
 */
bool disagreement(const ScratchGame& game, const SavedRegions& saved, char* out, size_t size) {
  const MapManager& map = *game.map;
  const UnitManager& units = *game.units;
  const CardManager& cards = *game.cards;
  const EventManager& events = *game.events;
  const int32_t n = game.players->playerCount;
  const auto isPlayer = [n](int32_t p) { return p >= 0 && p < n; };

  const int32_t regions = map.RegionCount() < kMaxRegions ? map.RegionCount() : kMaxRegions;
  for (int32_t k = 0; k < regions; ++k) {
    const int32_t owner = map.regions[k].owner;
    if (owner != -1 && !isPlayer(owner)) {
      std::snprintf(out, size, "region %d is owned by player %d, who is not one of its %d players", k, owner, n);
      return true;
    }
  }
  for (int32_t p = 0; p < kMaxPlayers; ++p) {
    if (isPlayer(p)) continue;
    for (const EventRecord& e : events.events[p]) {
      // The clock a load makes for a slot beyond the players names no player.
      if (e.player == -1) continue;
      std::snprintf(out, size, "an event belongs to player %d, who is not one of its %d players", p, n);
      return true;
    }
    if (!events.reinforcements[p].empty()) {
      std::snprintf(out, size, "a reinforcement belongs to player %d, who is not one of its %d players", p, n);
      return true;
    }
  }
  if (const int32_t p = events.PlayerWithoutSavedClock(); p >= 0) {
    std::snprintf(out, size, "player %d has no turn clock", p);
    return true;
  }

  // Every live stack in exactly one place: on one region's list, or in one player's waiting list.
  Places stacks(
      "stack", "killed", kMaxUnitStacks, [&units](int32_t id) { return units.IsLiveStack(id); },
      [&units](int32_t id) { return units.stacks[id].amount; }, out, size);
  Places cardPlaces(
      "card", "used", kMaxCardInstances, [&cards](int32_t id) { return cards.IsLiveInstance(id); },
      [&cards](int32_t id) { return cards.instances[id].amount; }, out, size);
  for (int32_t k = 0; k < regions && static_cast<size_t>(k) < saved.units.size(); ++k) {
    for (const int32_t id : saved.units[static_cast<size_t>(k)]) {
      if (!stacks.place(id, "region", k)) return true;
    }
    for (const int32_t id : saved.cards[static_cast<size_t>(k)]) {
      if (!cardPlaces.place(id, "region", k)) return true;
    }
  }
  // What waits for player p ("units" or "cards") must be his, a player of the game's.
  const auto waitingAgree = [&](const int32_t* list, Places& places, const char* what, int32_t p) {
    if (list[0] != -1 && !isPlayer(p)) {
      std::snprintf(out, size, "%s wait for player %d, who is not one of its %d players", what, p, n);
      return false;
    }
    char where[40];
    std::snprintf(where, sizeof where, "the waiting %s of player", what);
    for (int i = 0; i < kWaitingCapacity && list[i] != -1; ++i) {
      if (!places.place(list[i], where, p)) return false;
    }
    return true;
  };
  for (int32_t p = 0; p < kMaxPlayers; ++p) {
    if (!waitingAgree(units.pendingUnits[p], stacks, "units", p)) return true;
    if (!waitingAgree(cards.warehouses[p], cardPlaces, "cards", p)) return true;
  }
  for (int32_t id = 0; id < units.stackCount && id < kMaxUnitStacks; ++id) {
    if (units.IsLiveStack(id) && !stacks.placed(id)) {
      std::snprintf(out, size, "stack %d is neither on a region nor waiting", id);
      return true;
    }
  }
  return false;
}

}  // namespace

SaveCheck CheckSavedGame(int32_t number) {
  SaveCheck check;
  if (number < 0) return refuse(check, "no save is chosen");
  ScratchGame game(number);

  SaveSlot preview;
  preview.Clear(number);
  KeyValueReader previewReader(kSavePreviewLimit);
  if (!ReadSavePreview(previewReader, number, preview)) return refuse(check, "its preview could not be read");
  check.mapNumber = preview.currentMap;
  check.settings = preview.settings;
  if (!preview.Active) return refuse(check, "its preview marks it as not loadable");

  // The save must be of a map the menus offer, the very map its files describe.
  MapNumber = preview.currentMap;
  char name[256];
  if (!GetMapLinks().listedMapName(name, sizeof name)) {
    return refuse(check, "its map %d is not a listed quick battle map", preview.currentMap);
  }
  game.make(preview.currentMap);
  const int32_t regions = game.map->RegionCount();
  if (regions <= 0) return refuse(check, "its map %d has no regions at this screen size", preview.currentMap);

  if (const char* file = ReadSavedGameFiles()) return refuse(check, "%s could not be read", file);
  const SavedRegions saved = savedRegions(regions);
  if (!saved.describesMap) {
    return refuse(check, "current_regions.txt does not describe the %d regions of map %d", regions, preview.currentMap);
  }
  char why[sizeof check.reason];
  if (disagreement(game, saved, why, sizeof why)) return refuse(check, "%s", why);
  check.accepted = true;
  return check;
}
