// The events of a game: each player's objectives and conditions (the turn clock first, then the
// map's events from event_info.txt), their evaluation in every frame of the turn logic, the two
// victory conditions that end the game, the reinforcement of every event (resources, units or
// cards into the warehouse or onto a region) delivered one item at a time, the objective texts
// (briefs) the interface shows, and the two save files current_events.txt and
// current_reinforcements.txt.
#pragma once

#include <cstdint>
#include <vector>

#include "ItemSlots.h"
#include "KeyValueReader.h"

/** Conditions of an event; the names are the words of the event files. */
enum ConditionCode : int32_t {
  CONQUIERT_REGION_REINFORCEMENT = 0,
  TURN_REINFORCEMENT = 1,
  REGION_VICTORY = 2,
  PERCENT_AREA_VICTORY = 3,
  RESOURCES_VICTORY = 5,
  RECRUITS_VICTORY = 6,
  TIME_WIN = 7,
  TURN_WIN = 8,
  CONQUIERT_REGION_VICTORY = 10,
  TURN_VICTORY = 11,
  GLOBAL_VICTORY = 12,
  REGION_LOSE = 13,
  OUT_OF_TIME_LOSE = 15,
  OUT_OF_TURN_LOSE = 16,
  GLOBAL_WIPE_OUT = 17,
  OUT_OF_TIME_LOSE_TURN = 18,  // the turn clock, made by the game
};

/** The name of a condition, null for a code without one. */
const char* ConditionName(int32_t condition);
/** The code of a name (compared whole); -1 for none. `mapFile`: only the names a map may give. */
int32_t ConditionFromName(const char* name, bool mapFile);

/** States of an event: a change from pending is final. */
constexpr int32_t kEventPending = 0;
constexpr int32_t kEventFailed = 2;

/** Where a reinforcement goes, and what it is (-1: drawn when the reinforcement is built). */
constexpr int32_t kDeliverToRegion = 0;
constexpr int32_t kDeliverToWarehouse = 1;
constexpr int32_t kResourcesReinforcement = 0;
constexpr int32_t kUnitsReinforcement = 1;
constexpr int32_t kCardsReinforcement = 2;

/** At most this many units or cards in one reinforcement. */
constexpr int kMaxReinforcementItems = 15;

struct EventRecord {
  int32_t state = kEventPending;
  int32_t condition = -1;
  int32_t where = -1;
  int32_t type = -1;
  int32_t player = -1;
  int32_t region = -1;
  int32_t startTick = 0;
  int32_t delayTime = 0;
  int32_t unitsCount = 0;
  int32_t cardsCount = 0;
  int32_t cards[kMaxReinforcementItems];
  int32_t units[kMaxReinforcementItems];
  int32_t amounts[4] = {};
  int32_t delayTurn = 0;
  int32_t target = 0;
  int32_t resourceType = 0;
  char brief[512] = {};

  EventRecord();
  /** Rewrites `brief` from the event and the game as it is now; other conditions keep theirs. */
  bool ComposeBrief();
  bool IsPending() const { return state == kEventPending; }
};

struct ReinforcementRecord {
  uint8_t applied = 0;
  int32_t region = -1;
  int32_t where = -1;
  int32_t player = -1;
  int32_t type = -1;
  int32_t amounts[4] = {};
  int32_t units[kMaxReinforcementItems + 1];
  int32_t cards[kMaxReinforcementItems + 1];

  ReinforcementRecord();
};

class EventManager {
 public:
  EventManager();
  EventManager(const EventManager&) = delete;
  EventManager& operator=(const EventManager&) = delete;

  /** Every delivery idle, each player slot its turn clock, then the map's events. */
  bool Init();
  bool CreateDefaultEvents();
  /** No resources, units or cards being delivered (a new game, and every loaded one). */
  void StopDeliveries();
  /** Appends the events of the current map's event_info.txt (none when it is missing). */
  void LoadEventInfo();
  void ParseEventInfoLine(const char* line);
  bool Clear();

  /** The map's first frame: the random parts of the events, then (later) the reinforcements. */
  bool RandomizeEvents();
  bool BuildReinforcements();

  /** Once per frame of the turn logic: briefs, evaluation, the turn clock, the deliveries. */
  bool Update();
  /** The end of a turn: starts the current player's due reinforcement; true when one started. */
  bool ApplyReinforcements();
  bool StartDelivery(int32_t player, int32_t index);
  bool IsDelivering() const;

  /** The start of `player`'s turn clock (now when the player has none), and its restart. */
  int32_t TurnClockStart(int32_t player) const;
  void SetTurnClockStart(int32_t player, int32_t tick);
  int32_t EventCount(int32_t player) const;
  const EventRecord* EventAt(int32_t player, int32_t index) const;

  bool SaveEvents();
  bool SaveReinforcements();
  /**
   * Replaces the events by the save's; false when the file could not be read. A slot the save
   * gives no turn clock gets one made without a draw (the save holds the lists of the game's
   * players only).
   */
  bool LoadEvents();
  /** The first player of the game whose clock the loaded events lacked; -1 when none did. */
  int32_t PlayerWithoutSavedClock() const { return playerWithoutSavedClock_; }
  bool LoadReinforcements();
  bool ParseEventLine(const char* line);
  bool ParseReinforcementLine(const char* line);

  // --- Data: read by the interface and the tests -------------------------------------------
  KeyValueReader eventsReader;
  EventRecord eventTemplate;
  ReinforcementRecord reinforcementTemplate;
  std::vector<EventRecord> events[6];
  std::vector<ReinforcementRecord> reinforcements[6];
  int32_t resourcesLeft[4] = {};
  int32_t resourcesTotal = -1;  // the four amounts' sum when the resources delivery started; -1 idle
  int32_t deliveryPlayer = -1;
  int32_t deliveryRegion = -1;
  DeliveryChannel unitsToWarehouse;
  DeliveryChannel unitsToRegion;
  DeliveryChannel cardsToWarehouse;
  DeliveryChannel cardsToRegion;

  /** Whether the resources delivery runs (its amounts may sum to anything, -1 included). */
  bool resourcesDelivering = false;
  /** The lists came from a save: the map's first frame keeps them instead of drawing anew. */
  bool eventsFromSave = false;
  bool reinforcementsFromSave = false;

 private:
  void resetTemplateForBlock();
  void parsePlayerLine(const char* value);
  void appendEvent(int32_t player, const EventRecord& event, const char* what);
  void evaluate(int32_t player, EventRecord& event, const int32_t* owned, int32_t regions);
  void runTurnClock(int32_t player, EventRecord& clock);
  void stepResources();
  bool takenRegion(int32_t region, const EventRecord* except) const;
  int32_t playerCount() const;
  int32_t playerWithoutSavedClock_ = -1;
};

/** A turn-clock event for one player slot as a new game makes it, its four amounts drawn. */
EventRecord MakeTurnClock();
/** The same without a draw, for a slot that a saved game leaves without its clock. */
EventRecord MakeTurnClockWithoutDraws();

EventManager* GetEventManager();
EventManager* NewEventManager();
void DeleteEventManager();
/**
 * Puts `manager` (null: none) in the singleton's place and answers the one that was there, which
 * the caller gives back the same way: a check of a save reads into managers of its own while the
 * running game's wait. The caller owns the manager it put in.
 */
EventManager* ExchangeEventManager(EventManager* manager);
