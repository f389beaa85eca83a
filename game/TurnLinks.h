// What the turn manager and the map reach in the managers built after them: the fight manager
// (busy, the order regions, its message box, the bomb strike, the step-by-step window and the
// order itself), the event manager (evaluation, reinforcements, deliveries, the turn clocks, the
// victory events, the random events and reinforcements of a new game), the in-game interface
// (view state, side panel, overlays, in-game menu, layout entries, shop purchases) and the
// computer player's attack choice. This is the one place of these stand-ins: each is one member
// that its owner installs once it exists. Until then the stand-ins below hold, acting on the
// state kept in TurnStandIns(), so that turns, phases, pacing, the map's play and the end of the
// game already run:
// - fight: busy as set in the state; the order regions, the bomb modes, the strike and the window
//   are the state's; the message box copies the key's texts; an order is recorded and reports
//   true when source and target have one owner (a move), false for an attack;
// - events: delivering as set in the state; no evaluation, no reinforcement, no victory event;
//   the turn clocks' start ticks are kept; a new game's draws and reinforcements are counted;
// - interface: the fields of the state; the layout entries follow the screen size (the
//   800 x 600 layout, else the 1024 x 768 one); there is no shop to buy from;
// - computer player: the selected region of the current player, while it may act, spends its
//   order (mayAct = 0) and the answer is true; otherwise false.
#pragma once

#include <cstdint>

class KGraphic;

/** The three regions of the fight manager's next order. */
enum class OrderRegion : int32_t { Source, Via, Target };

struct TurnLinks {
  // --- Fight manager ---
  /** FightManager::IsBusy. */
  bool (*fightBusy)();
  /** The FightManager's sourceRegion, viaRegion and targetRegion all become -1. */
  void (*clearOrder)();
  int32_t (*orderRegion)(OrderRegion which);
  void (*setOrderRegion)(OrderRegion which, int32_t region);
  /** The FightManager's message box shows the texts of `key`_0, _1 and _2 (bomb modes cleared). */
  void (*showFightBox)(const char* key);
  /** The next double click aims the bomb. */
  bool (*bombTargetMode)();
  /** A bomb strike is being played out. */
  bool (*strikeRunning)();
  /** The region a strike is launched from. */
  int32_t (*bombRegion)();
  /** The question whether to launch the bomb from `region`. */
  void (*askBomb)(int32_t region);
  /** The strike aims at `region`. */
  void (*armBomb)(int32_t region);
  /** The step-by-step fight window is open. */
  bool (*fightDetailsOpen)();
  /** Opens the step-by-step fight window on the order regions; true when it opened. */
  bool (*openFightDetails)();
  /** The order of the order regions; true when the fight manager took it. */
  bool (*giveOrder)();
  /** The fight manager's message box is shown, or the bomb question or the bomb-target choice is open. */
  bool (*fightBoxOpen)();
  /**
   * A press at the screen point (x, y) is the fight manager's box's: the box is shown for an
   * answer (not faded for a target choice) and the point lies on its picture.
   */
  bool (*fightBoxHolds)(int x, int y);

  // --- Event manager ---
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
   * Of `player`'s event `index`: its delay in turns, and whether the reinforcement of the same
   * index has been applied (none there: not applied). False when there is no such event.
   */
  bool (*eventDelivery)(int32_t player, int32_t index, int32_t* delayTurn, bool* applied);
  /**
   * While the resources delivery runs: true, with the amounts still to come of the three
   * resources and the recruits in `remaining`; false otherwise.
   */
  bool (*resourceDelivery)(int32_t remaining[4]);
  /** A new game's random events are drawn. */
  void (*randomizeEvents)();
  /** A new game's reinforcements are built. */
  void (*buildReinforcements)();

  // --- In-game interface ---
  /** The GameInterface's sidePanelMode and warehouseTab. */
  void (*setSidePanelMode)(int32_t mode);
  int32_t (*warehouseTab)();
  void (*setWarehouseTab)(int32_t tab);
  /** The GameInterface's menuOpen. */
  bool (*menuOpen)();
  /** The briefing, objectives or reinforcements panel or the in-game menu is open. */
  bool (*overlayOpen)();
  /** How far the side panel is slid away (0 shown), and the direction it slides in. */
  int32_t (*panelSlide)();
  void (*setPanelSlideStep)(int32_t step);
  /** The players panel's state (2: one line per player). */
  int32_t (*playersPanelState)();
  void (*setGameStarted)();
  /** The picture whose colour fills draw the tooltips; null when there is none. */
  KGraphic* (*picture)();
  /** Layout entry panelWidth of the current screen layout. */
  int32_t (*panelWidth)();
  /** The shop area of the current screen layout, grown over the shop's icons while an interface exists. */
  void (*shopArea)(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
  void (*buyUnitUnderMouse)();
  void (*buyCardUnderMouse)();

  // --- Computer player ---
  /** ComputerPlayer::ChooseAttack. */
  bool (*chooseAttack)();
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
  struct Fight {
    int32_t sourceRegion = -1, viaRegion = -1, targetRegion = -1;
    bool busy = false;
    bool bombTargetMode = false;
    bool bombQuestion = false;
    int32_t bombRegion = -1;    // the region a strike is launched from
    int32_t strikeRegion = -1;  // the strike's current region, -1 while none runs
    int32_t bombTarget = -1;    // the region the armed strike aims at
    bool detailsOpen = false;   // the step-by-step fight window
    char boxKey[64] = "";       // the box shows the texts of boxKey_0, _1 and _2
    char boxLines[3][256] = {};
    uint8_t boxShown = 0;
    int orders = 0;
    int32_t orderSource = -1, orderVia = -1, orderTarget = -1;  // of the last order
  } fight;
  struct Events {
    bool delivering = false;
    int32_t turnClockStart[6] = {};
    int randomized = 0;
    int reinforcementsBuilt = 0;
  } events;
  struct Interface {
    int32_t sidePanelMode = kWarehousePanel;
    int32_t warehouseTab = kUnitsTab;
    int32_t panelSlide = 0;  // 0 shown, up to the panel width hidden
    int32_t panelSlideStep = 0;
    int32_t playersPanelState = 1;
    bool briefingShown = false, objectivesShown = false, reinforcementsShown = false, menuOpen = false;
    bool gameStarted = false;
    KGraphic* picture = nullptr;
  } ui;
};
TurnStandInState& TurnStandIns();
/** The stand-ins' state back to the values above (a new game, or a test's start). */
void ResetTurnStandIns();

// The map's and the click dispatch's spelling of the links.
inline bool FightIsBusy() { return GetTurnLinks().fightBusy(); }
inline int32_t FightSourceRegion() { return GetTurnLinks().orderRegion(OrderRegion::Source); }
inline int32_t FightViaRegion() { return GetTurnLinks().orderRegion(OrderRegion::Via); }
inline int32_t FightTargetRegion() { return GetTurnLinks().orderRegion(OrderRegion::Target); }
inline bool EventsDelivering() { return GetTurnLinks().delivering(); }
inline bool InterfaceOverlayOpen() { return GetTurnLinks().overlayOpen(); }

/**
 * Something is under way that no save file holds: a move or a fight being played out or a bomb
 * strike (the fight manager is busy), a reinforcement being delivered, the step-by-step fight
 * window, or the fight manager's message box with the bomb question and the target choice. No
 * game is saved or loaded meanwhile.
 */
inline bool SomethingUnderWay() {
  const TurnLinks& links = GetTurnLinks();
  return links.fightBusy() || links.delivering() || links.fightDetailsOpen() || links.fightBoxOpen();
}
