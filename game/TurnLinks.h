// What the turn manager reaches in the managers that come after it: the fight manager (busy,
// its order regions, its message box), the event manager (evaluation, reinforcements, deliveries,
// the turn clocks, the victory events), the in-game interface (side panel, in-game menu), the
// computer player's attack choice and the map's choice of the active region. Each is one function
// that its owner installs once it exists. Until then the stand-ins below hold, so that turns,
// phases, pacing and the end of the game already run:
// - fight: never busy; the order regions and the message box are kept in TurnStandIns();
// - events: no evaluation, no reinforcement, no delivery, no victory event; the turn clocks'
//   start ticks are kept in TurnStandIns();
// - interface: the side panel's mode and tab are kept in TurnStandIns(); the menu is closed;
// - computer player: the selected region of the current player, while it may act, spends its
//   order (mayAct = 0) and the answer is true; otherwise false;
// - active region: the current player's first region that may act with a unit to spare (move
//   phase) or its first region (placement phase) is selected, its stacks made wholly movable and
//   made the order's source; a player without regions keeps the selection.
#pragma once

#include <cstdint>

struct TurnLinks {
  /** FightManager::IsBusy. */
  bool (*fightBusy)();
  /** The step-by-step fight window is open. */
  bool (*fightDetailsOpen)();
  /** The FightManager's sourceRegion, viaRegion and targetRegion all become -1. */
  void (*clearOrder)();
  /** The FightManager's message box shows the texts of `key`_0, _1 and _2 (bomb modes cleared). */
  void (*showFightBox)(const char* key);
  /** EventManager::Update: every pending event is evaluated. */
  void (*updateEvents)();
  /** EventManager::ApplyReinforcements: true when a reinforcement of the current player started. */
  bool (*applyReinforcements)();
  /** EventManager::IsDelivering. */
  bool (*delivering)();
  /** The start tick of `player`'s turn-clock event. */
  int32_t (*turnClockStart)(int32_t player);
  void (*setTurnClockStart)(int32_t player, int32_t tick);
  /** The number of `player`'s events, and the condition and state of event `index` (false: none). */
  int32_t (*eventCount)(int32_t player);
  bool (*eventAt)(int32_t player, int32_t index, int32_t* condition, int32_t* state);
  /** The brief of `player`'s event `index` ("" when there is none). Never null. */
  const char* (*eventBrief)(int32_t player, int32_t index);
  /**
   * While the resources delivery runs: true, with the amounts still to come of the three
   * resources and the recruits in `remaining`; false otherwise.
   */
  bool (*resourceDelivery)(int32_t remaining[4]);
  /** The GameInterface's sidePanelMode and warehouseTab. */
  void (*setSidePanelMode)(int32_t mode);
  void (*setWarehouseTab)(int32_t tab);
  /** The GameInterface's menuOpen. */
  bool (*menuOpen)();
  /** ComputerPlayer::ChooseAttack. */
  bool (*chooseAttack)();
  /** MapManager::PickActiveRegion. */
  void (*pickActiveRegion)();
};

/** The installed links (every member set; the stand-ins where nothing was installed). */
const TurnLinks& GetTurnLinks();

/** Installs links; members left null keep their stand-ins. nullptr restores all stand-ins. */
void SetTurnLinks(const TurnLinks* links);

/** Event conditions and states that the end of the game reads. */
constexpr int32_t kConquerRegionVictory = 10;  // CONQUIERT_REGION_VICTORY
constexpr int32_t kTurnVictory = 11;           // TURN_VICTORY
constexpr int32_t kEventReached = 1;

/** Side panel modes and warehouse tabs of the in-game interface. */
constexpr int32_t kWarehousePanel = 1;
constexpr int32_t kRegionViewPanel = 2;
constexpr int32_t kUnitsTab = 0;
constexpr int32_t kCardsTab = 1;

/** What the stand-ins keep, for the tests and for drawing until the real owners exist. */
struct TurnStandInState {
  int32_t sourceRegion = -1, viaRegion = -1, targetRegion = -1;
  char boxLines[3][256] = {};
  uint8_t boxShown = 0;
  int32_t turnClockStart[6] = {};
  int32_t sidePanelMode = kWarehousePanel;
  int32_t warehouseTab = kUnitsTab;
};
TurnStandInState& TurnStandIns();
