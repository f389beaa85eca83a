/*
 * Keeps for each player a list of events and a list of reinforcements, and turns ended events into
 * deliveries. CreateDefaultEvents starts each list with a turn clock and appends what the map's
 * file names; RandomizeEvents then draws the open goals and BuildReinforcements makes one
 * reinforcement per event, so that index i means the same pair in both lists. In a frame, Update
 * rewrites the briefs, judges the pending events and moves a running delivery one step.
 * ApplyReinforcements starts a delivery for the current player only while none is running, as the
 * channels share one target player and one target region. A loaded game takes both lists from its
 * save files, and two flags then keep the drawing and building steps from replacing them.
 */
#include "EventManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "CardManager.h"
#include "GameClock.h"
#include "GameFiles.h"
#include "GameHost.h"
#include "GameLimits.h"
#include "GameLinks.h"
#include "GameRandom.h"
#include "KLog.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "TextFields.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace {

EventManager* eventManager = nullptr;

struct ConditionWord {
  int32_t code;
  const char* name;
  bool mapFile;  // event_info.txt may give it
};
// Read in both directions: ConditionName writes the word into a save and ConditionFromName reads
// it back. A condition without a row here is saved without its "condition:" line and comes back as
// -1, which no rule judges.
constexpr ConditionWord kConditions[] = {
    {CONQUIERT_REGION_REINFORCEMENT, "CONQUIERT_REGION_REINFORCEMENT", true},
    {TURN_REINFORCEMENT, "TURN_REINFORCEMENT", true},
    {REGION_VICTORY, "REGION_VICTORY", true},
    {PERCENT_AREA_VICTORY, "PERCENT_AREA_VICTORY", true},
    {RESOURCES_VICTORY, "RESOURCES_VICTORY", true},
    {RECRUITS_VICTORY, "RECRUITS_VICTORY", true},
    {TIME_WIN, "TIME_WIN", true},
    {TURN_WIN, "TURN_WIN", true},
    {CONQUIERT_REGION_VICTORY, "CONQUIERT_REGION_VICTORY", true},
    {TURN_VICTORY, "TURN_VICTORY", true},
    {GLOBAL_VICTORY, "GLOBAL_VICTORY", true},
    {REGION_LOSE, "REGION_LOSE", false},
    {OUT_OF_TIME_LOSE, "OUT_OF_TIME_LOSE", false},
    {OUT_OF_TURN_LOSE, "OUT_OF_TURN_LOSE", false},
    {GLOBAL_WIPE_OUT, "GLOBAL_WIPE_OUT", false},
    {OUT_OF_TIME_LOSE_TURN, "OUT_OF_TIME_LOSE_TURN", false},
};

// The index of a word is the stored type code: saving writes kTypeWords[f.type] and loading stores
// the index found. The order must therefore follow the reinforcement type constants; the same
// holds for kWhereWords and the delivery places.
const char* const kTypeWords[3] = {"RESOURCES", "UNITS", "CARDS"};
const char* const kWhereWords[2] = {"REGION", "WARE_HOUSE"};

bool validSlot(int32_t player) { return player >= 0 && player < kMaxPlayers; }

// The code below takes a reading of 0 or less as no clock yet: time rules are not judged, time
// briefs stay as they are and a save leaves out the start times.
int32_t now() { return TickReading(); }

// A host tick that turns negative in 32 bits becomes 0, so a start tick taken from here is never
// negative.
int32_t lastActionTick() {
  const int32_t tick = static_cast<int32_t>(GetGameHost().lastActionTick());
  return tick < 0 ? 0 : tick;
}

// Held within 0..kMaxRegions, so that loops up to it stay inside the map's region array. Without a
// map it is 0, which also makes validRegion refuse every number.
int32_t regionCount() {
  const MapManager* map = GetMapManager();
  if (map == nullptr) return 0;
  return std::min<int32_t>(std::max<int32_t>(map->RegionCount(), 0), kMaxRegions);
}

bool validRegion(int32_t region) { return region >= 0 && region < regionCount(); }

// The validity test also stands in for the null check of the map, since no region is valid without
// one. A number outside the map gives -1, which equals no player slot.
int32_t ownerOf(int32_t region) { return validRegion(region) ? GetMapManager()->regions[region].owner : -1; }

// Three resources and the recruits, each from 25 to 49. Every call takes four numbers from the
// game's random sequence, so adding or dropping a call shifts all later draws.
void drawAmounts(int32_t (&amounts)[4]) {
  for (int32_t& amount : amounts) amount = GameRandomBelow(25) + 25;
}

// The upper limit itself is allowed: the item lists have one more place than
// kMaxReinforcementItems, which holds the closing -1. Callers use the result as a loop bound
// without a further check.
int32_t clampCount(int32_t count, const char* what) {
  if (count >= 0 && count <= kMaxReinforcementItems) return count;
  logMessage("Events: %s %d outside 0..%d, limited FAILED", what, count, kMaxReinforcementItems);
  return count < 0 ? 0 : kMaxReinforcementItems;
}

/** A list of numbers each ended by '.', each kept as a signed 8-bit value; at most `capacity`. */
int parseByteList(const char* text, int32_t* out, int capacity) {
  int n = 0;
  std::string number;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c != '.') {
      number.push_back(*c);
      continue;
    }
    // Only the low eight bits count, read as a signed number: 127 stays 127, 255 becomes -1 and
    // 300 becomes 44.
    const int32_t value = ParseDecimal(number.c_str()) & 0xFF;
    number.clear();
    if (n >= capacity) {
      logMessage("Events: a list holds more than %d numbers, the rest skipped FAILED", capacity);
      break;
    }
    out[n++] = value > 127 ? value - 256 : value;
  }
  // Digits after the last '.' are not stored: "3.5." gives 3 and 5, "3.5" gives only 3. Places of
  // the output from n on are left untouched, so a caller that needs an end marker fills the list
  // with -1 first.
  return n;
}

/** The index of `word` among `words` compared whole (`prefix`: its beginning), -1 for none. */
int32_t wordIndex(const char* text, const char* const* words, int count, bool prefix) {
  // The first match in table order wins. With `prefix` the text may go on after the word, so
  // "REGION," still finds "REGION"; without it the same text finds nothing.
  for (int k = 0; k < count; ++k) {
    const size_t length = std::strlen(words[k]);
    if (prefix ? std::strncmp(text, words[k], length) == 0 : std::strcmp(text, words[k]) == 0) return k;
  }
  return -1;
}

// The format must hold exactly three %d, for hours, minutes and seconds. The parts get no leading
// zeros: 3725 seconds come out as 1:2:5.
void formatClock(char (&brief)[512], const char* format, int64_t seconds) {
  std::snprintf(brief, sizeof brief, format, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                static_cast<int>(seconds % 60));
}

// Looks at neither the map pointer nor the number; callers test validRegion first.
const char* regionName(int32_t region) { return GetMapManager()->regionInfos[region].name; }

// Resources and warehouse deliveries belong to the placement phase, deliveries onto a region to
// the time outside it. A record with an unknown type, or items with an unknown place, fits neither
// and so is never started by ApplyReinforcements.
bool fitsPhase(const ReinforcementRecord& f, bool placement) {
  const bool items = f.type == kUnitsReinforcement || f.type == kCardsReinforcement;
  if (f.type == kResourcesReinforcement) return placement;
  if (items && f.where == kDeliverToWarehouse) return placement;
  if (items && f.where == kDeliverToRegion) return !placement;
  return false;
}

// Position 0 is what marks the channel as running, as -1 means idle. With progress also at 0 the
// first item is due at the channel's next turn in Update. The items are copied, so the delivery
// does not depend on the reinforcement list staying in place, and the last slot is closed with -1
// whatever the source holds.
void startChannel(DeliveryChannel& channel, const int32_t* items) {
  channel.position = 0;
  channel.progress = 0.0f;
  for (int k = 0; k < kMaxReinforcementItems; ++k) channel.items[k] = items[k];
  channel.items[kMaxReinforcementItems] = -1;
}

/** The interface shows the warehouse on `tab`, sliding its panel in. */
void showWarehouse(int32_t tab) {
  const TurnLinks& links = GetTurnLinks();
  links.setSidePanelMode(kWarehousePanel);
  links.setWarehouseTab(tab);
  links.setPanelSlideStep(-1);
}

/**
 * A delivery onto `region` begins: only that region is selected, its items all chosen, and while
 * no fight is busy it may act and is the next order's source.
 */
void selectDeliveryRegion(int32_t region, bool cards) {
  MapManager* map = GetMapManager();
  UnitManager* units = GetUnitManager();
  CardManager* cardManager = GetCardManager();
  const int32_t regions = regionCount();
  for (int32_t k = 0; k < regions; ++k) {
    RegionState& state = map->regions[k];
    state.selected = 0;
    // Done on every region of the map, not just the target: each live stack becomes movable with
    // its whole amount. A delivery of cards leaves the stacks alone and does the same with the
    // cards' selected counts.
    if (!cards && units != nullptr) {
      for (int i = 0; i < kMaxStacksPerRegion && state.units[i] != -1; ++i) {
        if (units->IsLiveStack(state.units[i])) units->stacks[state.units[i]].movable = units->stacks[state.units[i]].amount;
      }
    }
    if (cards && cardManager != nullptr) {
      for (int i = 0; i < kMaxCardsPerRegion && state.cards[i] != -1; ++i) {
        if (cardManager->IsLiveInstance(state.cards[i])) {
          cardManager->instances[state.cards[i]].selected = cardManager->instances[state.cards[i]].amount;
        }
      }
    }
  }
  // Has to follow the loop, which takes the selection from every region, this one included.
  map->regions[region].selected = 1;
  const TurnLinks& links = GetTurnLinks();
  links.setSidePanelMode(kRegionViewPanel);
  links.setPanelSlideStep(-1);
  // While a fight is busy its source and target are still in use, so the order is left alone.
  // Otherwise the old order is cleared before the new source is set, so that no earlier target
  // stays beside it.
  if (!links.fightBusy()) {
    map->regions[region].mayAct = 1;
    links.clearOrder();
    links.setOrderRegion(OrderRegion::Source, region);
  }
}

}  // namespace

const char* ConditionName(int32_t condition) {
  for (const ConditionWord& word : kConditions) {
    if (word.code == condition) return word.name;
  }
  return nullptr;
}

// With `mapFile` set, the losing conditions and the turn clock are refused. That keeps a map from
// adding a second clock; the one made by CreateDefaultEvents stays the first event of its list.
// The name must match whole, and -1 tells the parsers to keep the condition they have.
int32_t ConditionFromName(const char* name, bool mapFile) {
  for (const ConditionWord& word : kConditions) {
    if ((word.mapFile || !mapFile) && std::strcmp(name, word.name) == 0) return word.code;
  }
  return -1;
}

// -1 ends both item lists, and a -1 in the first place is how BuildReinforcements sees that the
// map gave no list. Left at 0, the lists would name item type 0 over and over.
EventRecord::EventRecord() {
  std::fill(std::begin(cards), std::end(cards), -1);
  std::fill(std::begin(units), std::end(units), -1);
}

ReinforcementRecord::ReinforcementRecord() {
  std::fill(std::begin(units), std::end(units), -1);
  std::fill(std::begin(cards), std::end(cards), -1);
}

// The length of the clock is not set here; RandomizeEvents or LoadEvents gives it from the
// TimeoverMs option.
EventRecord MakeTurnClockWithoutDraws() {
  EventRecord clock;
  clock.condition = OUT_OF_TIME_LOSE_TURN;
  clock.startTick = lastActionTick();
  return clock;
}

EventRecord MakeTurnClock() {
  EventRecord clock = MakeTurnClockWithoutDraws();
  drawAmounts(clock.amounts);
  return clock;
}

// --- Briefs ------------------------------------------------------------------------------------

bool EventRecord::ComposeBrief() {
  const TurnManager* turns = GetTurnManager();
  const int64_t t = turns != nullptr ? turns->turn : 0;
  const int64_t tick = now();
  // Turns still to wait, in 64 bits so that a wild delay from a file cannot overflow: a delay of 8
  // in turn 5 gives 3, shown as "w8 3 turn". It is below 0 once the turn has gone past the delay.
  const int64_t d = static_cast<int64_t>(delayTurn) - t;
  const bool over = !IsPending();
  switch (condition) {
    case CONQUIERT_REGION_REINFORCEMENT:
    case CONQUIERT_REGION_VICTORY:
      // A region the map does not have leaves the brief as it was, since regionName must not be
      // asked for it.
      if (validRegion(region)) std::snprintf(brief, sizeof brief, "conquer %s", regionName(region));
      break;
    case REGION_VICTORY:
      if (validRegion(region)) std::snprintf(brief, sizeof brief, "conquer %s (%d)", regionName(region), region);
      break;
    case REGION_LOSE:
      if (validRegion(region)) std::snprintf(brief, sizeof brief, "defend %s (%d)", regionName(region), region);
      break;
    case PERCENT_AREA_VICTORY:
      std::snprintf(brief, sizeof brief, "conquer %d%% of map", target);
      break;
    case RESOURCES_VICTORY:
      std::snprintf(brief, sizeof brief, "accumulate %d of %s", target, MapResourceName(resourceType));
      break;
    case RECRUITS_VICTORY:
      std::snprintf(brief, sizeof brief, "manage %d recruits", target);
      break;
    case GLOBAL_VICTORY:
      CopyText(brief, "collect all");
      break;
    case GLOBAL_WIPE_OUT:
      CopyText(brief, "keep presence");
      break;
    case TURN_REINFORCEMENT:
      if (d < 0 || over) CopyText(brief, "turn eclapsed");
      else std::snprintf(brief, sizeof brief, "%d/%d turn", static_cast<int>(t), delayTurn);
      break;
    case TURN_WIN:
    case OUT_OF_TURN_LOSE:
      if (d < 0 || over) CopyText(brief, "turn eclapsed");
      else std::snprintf(brief, sizeof brief, "w8 %d turn", static_cast<int>(d));
      break;
    case TURN_VICTORY:
      if (d < 0 || over) CopyText(brief, "turn win");
      else std::snprintf(brief, sizeof brief, "%d/%d turn to win", static_cast<int>(t), delayTurn);
      break;
    case TIME_WIN:
    case OUT_OF_TIME_LOSE:
      if (tick > 0) {
        // Ticks are milliseconds. With a delay of 90000, a start at 10000 and a reading of 40000,
        // 60 seconds are left and the brief ends in 0:1:0.
        const int64_t s = (static_cast<int64_t>(delayTime) - (tick - startTick)) / 1000;
        if (s <= 0 || over) CopyText(brief, "time eclapsed");
        else formatClock(brief, "w8 until time : %d:%d:%d", s);
      }
      break;
    case OUT_OF_TIME_LOSE_TURN:
      if (tick > 0) {
        // With the time limit on, the clock counts down; with it off, it counts up the time since
        // the start. 45 seconds into a limit of 60, the first shows 0:0:15 and the second 0:0:45.
        const bool running = GetGameHost().option(HostOption::TimeoverOn) != 0;
        const int64_t s = running ? (static_cast<int64_t>(delayTime) - (tick - startTick)) / 1000 : (tick - startTick) / 1000;
        // Only below 0 is the time shown as over, unlike the case above. The division cuts towards
        // zero, so the last display 0:0:0 stays until a full second past the end.
        if (s < 0 || over) CopyText(brief, "time eclapsed");
        else formatClock(brief, "player time: %d:%d:%d", s);
      }
      break;
    default:
      break;
  }
  return true;
}

// --- The manager -------------------------------------------------------------------------------

EventManager::EventManager() : eventsReader(KeyValueReader::kDefaultLimit) {}

bool EventManager::Init() { return CreateDefaultEvents(); }

void EventManager::StopDeliveries() {
  resourcesTotal = -1;
  resourcesDelivering = false;
  for (DeliveryChannel* channel : {&unitsToWarehouse, &unitsToRegion, &cardsToWarehouse, &cardsToRegion}) {
    StopDelivery(*channel);
  }
}

// The clock goes in before the map's events are read, which makes it event 0, where TurnClockStart
// and SetTurnClockStart look for it. All kMaxPlayers lists get one, not just those of the players
// in the game. The lists are appended to and not emptied, so they must be empty on entry; Clear
// does that.
bool EventManager::CreateDefaultEvents() {
  StopDeliveries();
  for (auto& list : events) list.push_back(MakeTurnClock());
  LoadEventInfo();
  return true;
}

// Dropping the two flags lets RandomizeEvents and BuildReinforcements work again for a new game. A
// running delivery is not stopped here; StopDeliveries does that.
bool EventManager::Clear() {
  for (auto& list : events) list.clear();
  for (auto& list : reinforcements) list.clear();
  eventsFromSave = reinforcementsFromSave = false;
  return true;
}

int32_t EventManager::playerCount() const {
  const PlayerManager* players = GetPlayerManager();
  if (players == nullptr) return 0;
  return std::min<int32_t>(std::max<int32_t>(players->playerCount, 0), kMaxPlayers);
}

// A player without a clock gets the present tick, so that a caller working out the time since the
// start finds none.
int32_t EventManager::TurnClockStart(int32_t player) const {
  if (!validSlot(player) || events[player].empty() || events[player][0].condition != OUT_OF_TIME_LOSE_TURN) return now();
  return events[player][0].startTick;
}

void EventManager::SetTurnClockStart(int32_t player, int32_t tick) {
  if (!validSlot(player) || events[player].empty() || events[player][0].condition != OUT_OF_TIME_LOSE_TURN) return;
  events[player][0].startTick = tick;
}

int32_t EventManager::EventCount(int32_t player) const {
  return validSlot(player) ? static_cast<int32_t>(events[player].size()) : 0;
}

// The pointer leads into the player's list and holds only until that list is changed.
const EventRecord* EventManager::EventAt(int32_t player, int32_t index) const {
  if (index < 0 || index >= EventCount(player)) return nullptr;
  return &events[player][index];
}

bool EventManager::IsDelivering() const {
  return resourcesDelivering || unitsToWarehouse.position != -1 || unitsToRegion.position != -1 ||
         cardsToWarehouse.position != -1 || cardsToRegion.position != -1;
}

// --- The map's first frame ---------------------------------------------------------------------

bool EventManager::takenRegion(int32_t region, const EventRecord* except) const {
  // Looks through the lists of all players, so that two region goals, of one player or of two, do
  // not get the same region. `except` is the event being filled in: its own present region must
  // not count against it.
  for (const auto& list : events) {
    for (const EventRecord& e : list) {
      if (&e != except && (e.condition == REGION_VICTORY || e.condition == REGION_LOSE) && e.region == region) return true;
    }
  }
  return false;
}

bool EventManager::RandomizeEvents() {
  // A loaded game goes on with the events it was saved with.
  if (eventsFromSave) return true;
  const int32_t n = playerCount();
  const int32_t regions = regionCount();
  for (int32_t p = 0; p < n; ++p) {
    int32_t owned = 0;
    for (int32_t k = 0; k < regions; ++k) owned += ownerOf(k) == p ? 1 : 0;
    for (EventRecord& e : events[p]) {
      switch (e.condition) {
        case REGION_VICTORY:
        case REGION_LOSE: {
          const bool own = e.condition == REGION_LOSE;
          // No draw here: the lowest numbered region that fits is taken. A victory needs a region
          // of someone else and a defence one of the player's own; if the player owns 0 and 2 and
          // nothing is taken, a victory gets region 1. When none fits, the event keeps the region
          // it had.
          for (int32_t k = 0; k < regions; ++k) {
            if ((ownerOf(k) == p) == own && !takenRegion(k, &e)) {
              e.region = k;
              break;
            }
          }
          break;
        }
        case PERCENT_AREA_VICTORY:
          if (regions > 0) {
            // The present share in whole percent is the lowest goal. Owning 3 of 10 regions gives
            // 30, and the draw adds 0 to 34, for a goal from 30 to 64.
            const int32_t s = owned * 100 / regions;
            // A share so high that no half of the rest is left gives the share itself.
            e.target = s + GameRandomBelow((100 - s) / 2);
          }
          break;
        case RESOURCES_VICTORY:
          e.resourceType = GameRandomBelow(3);
          e.target = GameRandomBelow(200) + 200;
          break;
        case RECRUITS_VICTORY:
          e.target = GameRandomBelow(200) + 200;
          break;
        case TIME_WIN:
          e.startTick = lastActionTick();
          // One to just under two minutes, in milliseconds.
          e.delayTime = GameRandomBelow(60000) + 60000;
          break;
        case TURN_WIN:
          // A turn number from 5 to 9 to be reached, not a number of turns from now: the rule
          // compares it with the turn counter itself.
          e.delayTurn = GameRandomBelow(5) + 5;
          break;
        case OUT_OF_TIME_LOSE_TURN:
          e.delayTime = GetGameHost().option(HostOption::TimeoverMs);
          break;
        default:
          break;
      }
      e.ComposeBrief();
    }
  }
  return true;
}

bool EventManager::BuildReinforcements() {
  if (reinforcementsFromSave) return true;
  const int32_t n = playerCount();
  const int32_t regions = regionCount();
  const UnitManager* units = GetUnitManager();
  const CardManager* cards = GetCardManager();
  const int32_t typeCount = units ? std::min<int32_t>(std::max(units->typeCount, 0), kMaxUnitTypes) : 0;
  const int32_t kindCount = cards ? std::min<int32_t>(std::max(cards->kindCount, 0), kMaxCardKinds) : 0;
  for (int32_t p = 0; p < n; ++p) {
    reinforcements[p].clear();
    bool saleable = false;
    // `saleable` holds one bit per player: a value of 5, binary 101, lets players 0 and 2 buy the
    // type. The search stops at the first type this player may buy.
    for (int32_t t = 0; t < typeCount && !saleable; ++t) saleable = (units->types[t].saleable >> p & 1) != 0;
    for (const EventRecord& e : events[p]) {
      ReinforcementRecord f;
      // A map without regions has none to draw.
      f.region = regions > 0 ? GameRandomBelow(regions) : -1;
      // Place and type are drawn even when the event's own values replace them just below. The
      // number of draws thus stays the same whether or not the map file names them.
      f.where = GameRandom() & 1;
      f.type = GameRandomBelow(3);
      if (e.region != -1 && validRegion(e.region)) f.region = e.region;
      if (e.where == kDeliverToRegion || e.where == kDeliverToWarehouse) f.where = e.where;
      if (e.type >= kResourcesReinforcement && e.type <= kCardsReinforcement) f.type = e.type;
      std::copy(std::begin(e.amounts), std::end(e.amounts), f.amounts);

      const int32_t unitsCount = clampCount(e.unitsCount, "units count");
      int made = 0;
      // The count decides how much of a given list is used: with 4, 7, 2 and a count of 2, only 4
      // and 7 are taken. A count above the length copies the -1 that follows, which ends the list
      // there.
      if (e.units[0] != -1) {
        for (; made < unitsCount; ++made) f.units[made] = e.units[made];
      } else if (saleable) {
        for (; made < unitsCount; ++made) {
          int32_t t;
          // Draws again until a type turns up that the player may buy. The loop ends only because
          // `saleable` has shown that at least one such type exists; without that test it could
          // run for ever.
          do t = GameRandomBelow(typeCount);
          while ((units->types[t].saleable >> p & 1) == 0);
          f.units[made] = t;
        }
      } else if (unitsCount > 0) {
        logMessage("Events: player %d may buy no unit type, its reinforcement draws no units FAILED", p);
      }
      f.units[made] = -1;

      const int32_t cardsCount = clampCount(e.cardsCount, "cards count");
      made = 0;
      if (e.cards[0] != -1) {
        for (; made < cardsCount; ++made) f.cards[made] = e.cards[made];
      } else if (kindCount > 0) {
        for (; made < cardsCount; ++made) f.cards[made] = GameRandomBelow(kindCount);
      }
      f.cards[made] = -1;
      f.applied = 0;
      f.player = p;
      // Every event gets its record, the turn clock too, although the clock is never set to
      // reached or failed by the rules. Leaving one out would shift the index that pairs events
      // with reinforcements.
      reinforcements[p].push_back(f);
    }
  }
  return true;
}

namespace {
/** One line per reinforcement that starts: whose, which, what and where to. */
void logDelivery(int32_t p, int32_t index, const ReinforcementRecord& f) {
  const char* what = f.type == kUnitsReinforcement   ? "units"
                     : f.type == kCardsReinforcement ? "cards"
                                                     : "resources";
  if (f.type == kResourcesReinforcement) {
    logMessage("Events: player %d's reinforcement %d is delivered: resources %d.%d.%d, recruits %d", p, index,
               f.amounts[0], f.amounts[1], f.amounts[2], f.amounts[3]);
  } else if (f.where == kDeliverToRegion) {
    logMessage("Events: player %d's reinforcement %d is delivered: %s onto region %d", p, index, what, f.region);
  } else {
    logMessage("Events: player %d's reinforcement %d is delivered: %s into the warehouse", p, index, what);
  }
}
}  // namespace

// --- Every frame -------------------------------------------------------------------------------

void EventManager::evaluate(int32_t p, EventRecord& e, const int32_t* owned, int32_t regions) {
  // Called for pending events only, so a state once set here stays. Only a lost region and the
  // loss of all regions set kEventFailed; a losing limit on time or turns that runs out is set to
  // kEventReached like any other limit.
  const TurnManager* turns = GetTurnManager();
  const int64_t turn = turns != nullptr ? turns->turn : 0;
  const PlayerRecord* record = PlayerAt(p);
  const int64_t tick = now();
  switch (e.condition) {
    case CONQUIERT_REGION_REINFORCEMENT:
    case REGION_VICTORY:
    case CONQUIERT_REGION_VICTORY:
      if (e.region >= 0 && e.region < regions && ownerOf(e.region) == p) e.state = kEventReached;
      break;
    case REGION_LOSE:
      if (e.region >= 0 && e.region < regions && ownerOf(e.region) != p) e.state = kEventFailed;
      break;
    case TURN_REINFORCEMENT:
    case TURN_WIN:
    case TURN_VICTORY:
    case OUT_OF_TURN_LOSE:
      // The turn named counts already: a delay of 7 is reached in turn 7. A delay of -1, the value
      // of a "player:" line without "delay_turn:", is reached at once.
      if (e.delayTurn <= turn) e.state = kEventReached;
      break;
    case PERCENT_AREA_VICTORY:
      // Whole percent, and strictly more than the goal: 7 of 20 regions are 35, which reaches a
      // goal of 34 but not one of 35.
      if (regions > 0 && static_cast<int64_t>(owned[p]) * 100 / regions > e.target) e.state = kEventReached;
      break;
    case RESOURCES_VICTORY:
      if (record != nullptr && e.resourceType >= 0 && e.resourceType < 3 && record->resources[e.resourceType] > e.target) {
        e.state = kEventReached;
      }
      break;
    case RECRUITS_VICTORY:
      if (record != nullptr && record->recruits > e.target) e.state = kEventReached;
      break;
    case TIME_WIN:
    case OUT_OF_TIME_LOSE:
      // Added in 64 bits, since a start tick and a delay read from a save may together exceed 32
      // bits.
      if (tick > 0 && static_cast<int64_t>(e.startTick) + e.delayTime <= tick) e.state = kEventReached;
      break;
    case GLOBAL_VICTORY:
      if (owned[p] == regions) e.state = kEventReached;
      break;
    case GLOBAL_WIPE_OUT:
      if (owned[p] == 0) e.state = kEventFailed;
      break;
    case OUT_OF_TIME_LOSE_TURN:
      runTurnClock(p, e);
      break;
    default:
      break;
  }
}

void EventManager::runTurnClock(int32_t p, EventRecord& clock) {
  // A clock of no length never runs: it would pass the turn in every frame.
  if (GetGameHost().option(HostOption::TimeoverOn) == 0 || clock.delayTime <= 0 || p != CurrentPlayer()) return;
  const int32_t tick = now();
  if (tick <= 0 || static_cast<int64_t>(clock.startTick) + clock.delayTime > tick) return;
  PlayRuleSound(false);
  PostGameMessage(kMsgTimeOver, kRefusalMessage, p);
  // The clock is not restarted here: when a starting reinforcement keeps the turn, the clock runs
  // out again in a later frame and the turn passes then (no other reinforcement can start while
  // one is delivered). The turn manager adds the time played only once.
  if (TurnManager* turns = GetTurnManager()) {
    // The time is added first, while the player whose clock ran out is still the current one;
    // NextPlayer may change that.
    turns->AddTurnTime();
    turns->NextPlayer();
  }
}

// Hands out one unit per call, taking the three resources in order and the recruits last. With 2,
// 0, 1 and 3 left, six calls deliver and a seventh ends the delivery. Amounts of 0 or less are
// passed over. When the player has no record the counts still go down, so that the delivery cannot
// hang.
void EventManager::stepResources() {
  if (!resourcesDelivering) return;
  PlayerRecord* record = PlayerAt(deliveryPlayer);
  for (int k = 0; k < 3; ++k) {
    if (resourcesLeft[k] <= 0) continue;
    if (record != nullptr) record->resources[k] = SaturatedAdd(record->resources[k], 1);
    if (--resourcesLeft[k] == 0) {
      PlayRuleSound(true);
      // Posted each time one of the resources is used up, in addition to the message StartDelivery
      // posts at the start.
      PostGameMessage(kMsgExtraResources, kInfoMessage, deliveryPlayer);
    }
    return;
  }
  if (resourcesLeft[3] > 0) {
    if (record != nullptr) record->recruits = SaturatedAdd(record->recruits, 1);
    --resourcesLeft[3];
    if (TurnManager* turns = GetTurnManager()) turns->ClearShownMessages();
    return;
  }
  resourcesDelivering = false;
  resourcesTotal = -1;
}

bool EventManager::Update() {
  const bool wasDelivering = IsDelivering();
  const int32_t n = playerCount();
  const int32_t regions = regionCount();
  // Counted once, before any event is judged, so that all players' rules in this frame see the
  // same map.
  int32_t owned[kMaxPlayers] = {};
  for (int32_t k = 0; k < regions; ++k) {
    const int32_t owner = ownerOf(k);
    if (validSlot(owner)) ++owned[owner];
  }
  for (int32_t p = 0; p < n; ++p) {
    // By index: the turn clock may pass the turn, whose rules look at these lists.
    for (size_t i = 0; i < events[p].size(); ++i) {
      EventRecord& e = events[p][i];
      // The brief is written before the event is judged, so an event that ends in this frame reads
      // as over from the next one.
      e.ComposeBrief();
      if (e.IsPending()) evaluate(p, events[p][i], owned, regions);
    }
  }

  UnitManager* units = GetUnitManager();
  CardManager* cards = GetCardManager();
  // One step of each running channel once its progress has reached the next item; a channel
  // whose manager is gone has nothing to deliver into.
  auto advance = [](DeliveryChannel& channel, bool there, auto step) {
    if (channel.position == -1) return;
    // Position counts items and progress grows by 0.1 a frame, so an item comes due about every
    // ten frames: position 2 waits for a progress of 2.0, some twenty frames after the start.
    // Position is not moved on here; that, and stopping the channel at the end of the items, is up
    // to the step that is called.
    if (static_cast<float>(channel.position) <= channel.progress) {
      if (there) step(channel);
      else StopDelivery(channel);
    }
    channel.progress += 0.1f;
  };
  advance(unitsToWarehouse, units != nullptr, [&](DeliveryChannel& c) { units->DeliverToPending(deliveryPlayer, c); });
  advance(unitsToRegion, units != nullptr, [&](DeliveryChannel& c) { units->DeliverToRegion(deliveryRegion, c); });
  advance(cardsToWarehouse, cards != nullptr, [&](DeliveryChannel& c) { cards->DeliverToWarehouse(deliveryPlayer, c); });
  advance(cardsToRegion, cards != nullptr, [&](DeliveryChannel& c) { cards->DeliverToRegion(deliveryRegion, c); });
  stepResources();
  if (wasDelivering && !IsDelivering()) logMessage("Events: the delivery is complete");
  return false;
}

// --- Starting the reinforcements ----------------------------------------------------------------

bool EventManager::ApplyReinforcements() {
  const int32_t c = CurrentPlayer();
  const bool placement = IsPlacementPhase();
  const int32_t n = playerCount();
  bool started = false;
  if (!validSlot(c) || c >= n) return false;
  for (size_t i = 0; i < events[c].size(); ++i) {
    // One delivery at a time: a second would overwrite deliveryPlayer, deliveryRegion or the items
    // still on their way. An event passed over for this is looked at again on the next call.
    if (events[c][i].IsPending() || IsDelivering()) continue;
    // A list of reinforcements shorter than its events (a save cut short) has none for the rest.
    if (i >= reinforcements[c].size() || !fitsPhase(reinforcements[c][i], placement)) continue;
    if (!StartDelivery(c, static_cast<int32_t>(i))) continue;
    started = true;
    // All regions of the player may act again, not only the one delivered to. This also follows a
    // reinforcement that delivered nothing, as StartDelivery answers true for it.
    if (!placement) {
      MapManager* map = GetMapManager();
      for (int32_t k = 0; k < regionCount(); ++k) {
        if (map->regions[k].owner == c) map->regions[k].mayAct = 1;
      }
    }
  }
  return started;
}

bool EventManager::StartDelivery(int32_t p, int32_t index) {
  if (!validSlot(p) || index < 0 || index >= static_cast<int32_t>(reinforcements[p].size())) return false;
  ReinforcementRecord& f = reinforcements[p][index];
  // Whatever the outcome below, the record is marked as applied, so that each reinforcement is
  // started at most once. The mark is saved, and so holds in a loaded game as well.
  if (f.applied) return false;
  bool ownsRegion = false;
  for (int32_t k = 0; k < regionCount() && !ownsRegion; ++k) ownsRegion = ownerOf(k) == p;
  // A player without any region has nowhere left to use a delivery: the reinforcement is used up
  // without effect and is not reported as started.
  if (!ownsRegion) {
    f.applied = 1;
    return false;
  }
  const bool onRegion = f.where == kDeliverToRegion;
  const bool regionOk = onRegion && f.region != -1 && ownerOf(f.region) == p;
  if (f.type == kUnitsReinforcement && f.where == kDeliverToWarehouse) {
    showWarehouse(kUnitsTab);
    startChannel(unitsToWarehouse, f.units);
    deliveryPlayer = p;
  } else if (f.type == kUnitsReinforcement && regionOk) {
    startChannel(unitsToRegion, f.units);
    deliveryRegion = f.region;
    selectDeliveryRegion(f.region, false);
  } else if (f.type == kCardsReinforcement && f.where == kDeliverToWarehouse) {
    showWarehouse(kCardsTab);
    startChannel(cardsToWarehouse, f.cards);
    deliveryPlayer = p;
  } else if (f.type == kCardsReinforcement && regionOk) {
    startChannel(cardsToRegion, f.cards);
    deliveryRegion = f.region;
    selectDeliveryRegion(f.region, true);
  } else if (f.type == kResourcesReinforcement) {
    deliveryPlayer = p;
    int64_t sum = 0;
    for (int k = 0; k < 4; ++k) {
      resourcesLeft[k] = f.amounts[k];
      sum += f.amounts[k];
    }
    // The sum is made in 64 bits and then held to the 32-bit range. It is the total at the start;
    // stepResources counts down resourcesLeft and sets the total back to -1 at the end.
    resourcesTotal = SaturatedAdd(0, sum);
    resourcesDelivering = true;
    PlayRuleSound(true);
    PostGameMessage(kMsgExtraResources, kInfoMessage, p);
  } else {
    // Reported as started all the same: a delivery onto a region no longer the player's is dropped.
    f.applied = 1;
    logMessage("Events: player %d's reinforcement %d delivers nothing", p, index);
    return true;
  }
  f.applied = 1;
  logDelivery(p, index, f);
  return true;
}

// --- event_info.txt ---------------------------------------------------------------------------

void EventManager::LoadEventInfo() {
  ReadMapDataFile(eventsReader, "event_info.txt", [this](const char* line) { ParseEventInfoLine(line); });
}

void EventManager::resetTemplateForBlock() {
  // One template serves both event_info.txt and current_events.txt; an "id:" line in either clears
  // it for the next block. The condition goes to -1, so a block that names no known one gives an
  // event that no rule ever ends.
  EventRecord& t = eventTemplate;
  t.region = -1;
  t.player = -1;
  t.condition = -1;
  t.state = kEventPending;
  t.target = 0;
  t.resourceType = 0;
  t.delayTime = 0;
  t.delayTurn = 0;
  t.cardsCount = 0;
  t.unitsCount = 0;
  drawAmounts(t.amounts);
  std::fill(std::begin(t.cards), std::end(t.cards), -1);
  std::fill(std::begin(t.units), std::end(t.units), -1);
}

void EventManager::appendEvent(int32_t player, const EventRecord& event, const char* what) {
  if (!validSlot(player)) {
    logMessage("Events: %s names player %d outside 0..5, the event is skipped FAILED", what, player);
    return;
  }
  // A copy is stored, so the parser can go on changing the template for the next player.
  events[player].push_back(event);
}

void EventManager::parsePlayerLine(const char* value) {
  // Each "player:" line starts afresh, keeping the condition of its block, so several lines under
  // one "id:" give each player settings of its own. Place and type go to -1, which leaves them to
  // the draws in BuildReinforcements.
  EventRecord& t = eventTemplate;
  t.region = -1;
  t.delayTurn = -1;
  t.cardsCount = 0;
  t.unitsCount = 0;
  drawAmounts(t.amounts);
  std::fill(std::begin(t.cards), std::end(t.cards), -1);
  std::fill(std::begin(t.units), std::end(t.units), -1);
  t.where = -1;
  t.type = -1;
  const std::vector<std::string> fields = ListItems(value);
  if (fields.empty()) return;
  const int32_t player = ParseDecimal(fields[0].c_str());
  for (size_t k = 1; k < fields.size(); ++k) {
    const char* field = fields[k].c_str();
    if (const char* v = AfterKey(field, "region:")) t.region = ParseDecimal(v);
    else if (const char* v = AfterKey(field, "delay_turn:")) t.delayTurn = ParseDecimal(v);
    else if (const char* v = AfterKey(field, "units_count:")) t.unitsCount = clampCount(ParseDecimal(v), "units count");
    else if (const char* v = AfterKey(field, "units:")) parseByteList(v, t.units, kMaxReinforcementItems);
    else if (const char* v = AfterKey(field, "cards_count:")) t.cardsCount = clampCount(ParseDecimal(v), "cards count");
    else if (const char* v = AfterKey(field, "cards:")) parseByteList(v, t.cards, kMaxReinforcementItems);
    else if (const char* v = AfterKey(field, "amount:")) {
      // Room for eight although four are used: numbers five to eight are ignored without a word,
      // and only a ninth brings the log line.
      int32_t numbers[8];
      const int given = parseByteList(v, numbers, 8);
      // The amounts a short list does not give keep their draws.
      for (int a = 0; a < given && a < 4; ++a) t.amounts[a] = numbers[a];
    } else if (const char* v = AfterKey(field, "where:")) {
      const int32_t where = wordIndex(v, kWhereWords, 2, false);
      if (where >= 0) t.where = where;
    } else if (const char* v = AfterKey(field, "type:")) {
      const int32_t type = wordIndex(v, kTypeWords, 3, false);
      if (type >= 0) t.type = type;
    }
  }
  appendEvent(player, t, "a \"player:\" line");
}

void EventManager::ParseEventInfoLine(const char* line) {
  if (AfterKey(line, "id:")) {
    resetTemplateForBlock();
  } else if (const char* v = AfterKey(line, "condition:")) {
    const int32_t code = ConditionFromName(v, true);
    if (code >= 0) eventTemplate.condition = code;
  } else if (const char* v = AfterKey(line, "players:")) {
    // Every player named gets the same copy, including the amounts drawn at the "id:" line; a
    // "player:" line draws its own.
    for (const std::string& number : ListItems(v)) appendEvent(ParseDecimal(number.c_str()), eventTemplate, "a \"players:\" line");
  } else if (const char* v = AfterKey(line, "player:")) {
    parsePlayerLine(v);
  }
}

// --- current_events.txt and current_reinforcements.txt ------------------------------------------

bool EventManager::SaveEvents() {
  SaveFileWriter out("current_events.txt");
  const int32_t tick = now();
  int id = 0;
  for (int32_t p = 0; p < playerCount(); ++p) {
    for (const EventRecord& e : events[p]) {
      // The id runs on over all players and merely opens a block; loading does not use its value.
      // The order of the blocks within a player is what counts, as it gives the events their
      // indexes.
      out.line("id:%d", id++);
      out.line("player:%d", p);
      out.line("state:%d", e.state);
      if (const char* name = ConditionName(e.condition)) out.line("condition:%s", name);
      out.line("region:%d", e.region);
      // The time passed is saved, not the start tick, because the tick counter of a later run
      // stands elsewhere. A start at 20000 and a reading of 50000 save 30000; loaded at tick 8000,
      // that becomes a start at -22000, again 30 seconds ago.
      if (tick > 0) out.line("start_time:%d", static_cast<int32_t>(SaturatedAdd(tick, -static_cast<int64_t>(e.startTick))));
      out.line("delay_time:%d", e.delayTime);
      out.line("delay_turn:%d", e.delayTurn);
      // The key "amount" holds the goal here. The event's own amounts, items, place and type are
      // not written: by now they have gone into the reinforcement, which has its own file.
      out.line("amount:%d", e.target);
      out.line("resource_type:%d", e.resourceType);
      out.line("brief:%s", e.brief);
      out.line("---");
    }
  }
  return out.finish();
}

bool EventManager::SaveReinforcements() {
  SaveFileWriter out("current_reinforcements.txt");
  int id = 0;
  for (int32_t p = 0; p < playerCount(); ++p) {
    for (const ReinforcementRecord& f : reinforcements[p]) {
      out.line("id:%d", id++);
      out.line("player:%d", p);
      out.line("Applied:%s", f.applied ? "TRUE" : "FALSE");
      if (f.where == kDeliverToRegion || f.where == kDeliverToWarehouse) out.line("Where:%s", kWhereWords[f.where]);
      out.line("region:%d", f.region);
      if (f.type >= 0 && f.type < 3) out.line("type:%s", kTypeWords[f.type]);
      // The fourth number, the recruits, is one that older readers leave unread.
      out.line("resources_amount:%d,%d,%d,%d,", f.amounts[0], f.amounts[1], f.amounts[2], f.amounts[3]);
      out.idList("Units:", f.units, kMaxReinforcementItems);
      out.idList("Cards:", f.cards, kMaxReinforcementItems);
      out.line("---");
    }
  }
  return out.finish();
}

bool EventManager::LoadEvents() {
  for (auto& list : events) list.clear();
  // When the file cannot be read the flag stays false, the lists are empty and the loop below
  // gives each just a clock.
  eventsFromSave = ReadSaveFile(eventsReader, "current_events.txt", [this](const char* line) { ParseEventLine(line); });
  // The turn logic counts every turn from each player's clock, the first event of its list.
  // The save holds the lists of the game's players only: a slot beyond them gets its clock made
  // without a draw, so that the loaded game draws what the saved one would have drawn; a player
  // of the game without one is a fault of the file, which the check of a save refuses.
  playerWithoutSavedClock_ = -1;
  for (int32_t p = 0; p < kMaxPlayers; ++p) {
    std::vector<EventRecord>& list = events[p];
    if (!list.empty() && list[0].condition == OUT_OF_TIME_LOSE_TURN) continue;
    if (p < playerCount()) {
      logMessage("Events: the save gives player %d no turn clock, a new one is made FAILED", p);
      if (playerWithoutSavedClock_ < 0) playerWithoutSavedClock_ = p;
    }
    EventRecord clock = MakeTurnClockWithoutDraws();
    // Replaces the last action's tick, so that a clock made up here starts with its full time.
    clock.startTick = now();
    clock.delayTime = GetGameHost().option(HostOption::TimeoverMs);
    list.insert(list.begin(), clock);
  }
  return eventsFromSave;
}

bool EventManager::ParseEventLine(const char* line) {
  EventRecord& t = eventTemplate;
  if (AfterKey(line, "id:")) {
    resetTemplateForBlock();
  } else if (const char* v = AfterKey(line, "player:")) {
    t.player = ParseDecimal(v);
  } else if (const char* v = AfterKey(line, "state:")) {
    t.state = ParseDecimal(v);
    // A state outside the known ones is read as pending, so that the event is judged anew.
    if (t.state < kEventPending || t.state > kEventFailed) {
      logMessage("Events: a saved event has the state %d, read as pending FAILED", t.state);
      t.state = kEventPending;
    }
  } else if (const char* v = AfterKey(line, "condition:")) {
    const int32_t code = ConditionFromName(v, false);
    // A save may name every condition, the losing ones and the turn clock included, unlike the map
    // file. An unknown word leaves the -1 set by the "id:" line.
    if (code >= 0) t.condition = code;
  } else if (const char* v = AfterKey(line, "region:")) {
    t.region = ParseDecimal(v);
  } else if (const char* v = AfterKey(line, "start_time:")) {
    const int32_t tick = now();
    // Turns the saved time passed back into a start tick. The result may be negative, which is
    // right when more time had passed than this run has counted.
    t.startTick = tick >= 1 ? SaturatedAdd(tick, -static_cast<int64_t>(ParseDecimal(v))) : 0;
  } else if (const char* v = AfterKey(line, "delay_time:")) {
    t.delayTime = ParseDecimal(v);
  } else if (const char* v = AfterKey(line, "delay_turn:")) {
    t.delayTurn = ParseDecimal(v);
  } else if (const char* v = AfterKey(line, "amount:")) {
    t.target = ParseDecimal(v);
  } else if (const char* v = AfterKey(line, "resource_type:")) {
    t.resourceType = ParseDecimal(v);
    if (t.resourceType < 0 || t.resourceType > 2) {
      logMessage("Events: a saved event names resource %d outside 0..2, read as 0 FAILED", t.resourceType);
      t.resourceType = 0;
    }
  } else if (const char* v = AfterKey(line, "brief:")) {
    CopyText(t.brief, v);
  } else if (AfterKey(line, "---")) {
    // The event is stored only at the closing line, so a last block that a cut-off file leaves
    // open is dropped whole.
    appendEvent(t.player, t, "a saved event");
  }
  return true;
}

bool EventManager::LoadReinforcements() {
  for (auto& list : reinforcements) list.clear();
  reinforcementsFromSave =
      ReadSaveFile(eventsReader, "current_reinforcements.txt", [this](const char* line) { ParseReinforcementLine(line); });
  return reinforcementsFromSave;
}

bool EventManager::ParseReinforcementLine(const char* line) {
  ReinforcementRecord& t = reinforcementTemplate;
  auto readList = [](const char* value, int32_t* list) {
    // The whole list is cleared, closing slot included, so a shorter list keeps nothing of an
    // earlier one and always ends in -1.
    std::fill(list, list + kMaxReinforcementItems + 1, -1);
    int n = 0;
    for (const int32_t number : ListNumbers(value, true)) {
      if (n >= kMaxReinforcementItems) {
        logMessage("Events: a saved reinforcement lists more than %d items, the rest skipped FAILED", kMaxReinforcementItems);
        break;
      }
      list[n++] = number;
    }
  };
  if (AfterKey(line, "id:")) {
    // Every record starts afresh: a record without a "Where:" or "type:" line (none was written
    // for it) must not take the previous record's, and a save written before the recruits were
    // kept gives none.
    t = ReinforcementRecord();
  } else if (const char* v = AfterKey(line, "player:")) {
    t.player = ParseDecimal(v);
  } else if (const char* v = AfterKey(line, "region:")) {
    t.region = ParseDecimal(v);
  } else if (const char* v = AfterKey(line, "Applied:")) {
    const std::string upper = UpperCased(v);
    // Upper case and the beginning only: "true" or "TRUE" with text after it both count. Any other
    // word leaves the value as it is.
    if (upper.rfind("TRUE", 0) == 0) t.applied = 1;
    else if (upper.rfind("FALSE", 0) == 0) t.applied = 0;
  } else if (const char* v = AfterKey(line, "Where:")) {
    const int32_t where = wordIndex(UpperCased(v).c_str(), kWhereWords, 2, true);
    if (where >= 0) t.where = where;
  } else if (const char* v = AfterKey(line, "type:")) {
    const int32_t type = wordIndex(UpperCased(v).c_str(), kTypeWords, 3, false);
    if (type >= 0) t.type = type;
  } else if (const char* v = AfterKey(line, "Units:")) {
    readList(v, t.units);
  } else if (const char* v = AfterKey(line, "resources_amount:")) {
    const std::vector<int32_t> numbers = ListNumbers(v, true);
    // A line with three numbers leaves the recruits at the value of a fresh record, and numbers
    // after the fourth are ignored.
    for (size_t k = 0; k < numbers.size() && k < 4; ++k) {
      t.amounts[k] = Bounded(numbers[k], -kMaxReinforcementResources, kMaxReinforcementResources, "reinforcement amount");
    }
  } else if (const char* v = AfterKey(line, "Cards:")) {
    readList(v, t.cards);
  } else if (AfterKey(line, "---")) {
    if (validSlot(t.player)) reinforcements[t.player].push_back(t);
    else logMessage("Events: a saved reinforcement names player %d outside 0..5, skipped FAILED", t.player);
  }
  return true;
}

// --- The singleton -----------------------------------------------------------------------------

EventManager* GetEventManager() { return eventManager; }

// Deletes the manager in place, so pointers from GetEventManager end here. The new one has empty
// lists until Init or a load fills them.
EventManager* NewEventManager() {
  delete eventManager;
  eventManager = new EventManager();
  return eventManager;
}

void DeleteEventManager() {
  delete eventManager;
  eventManager = nullptr;
}

// Neither manager is deleted: the caller owns the one handed back until it is put in again.
// NewEventManager or DeleteEventManager called in between would delete the one standing in.
EventManager* ExchangeEventManager(EventManager* manager) {
  EventManager* previous = eventManager;
  eventManager = manager;
  return previous;
}
