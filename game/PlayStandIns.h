// What the map's play and the click dispatch reach in the parts of the game that are built
// after them: the fight manager (its order regions, busy state, bomb strike, message box,
// step-by-step window and the order itself), the in-game interface (view state, overlays,
// layout entries, shop purchases), the event manager (deliveries, the random events and the
// reinforcements of a new game) and the turn manager's windows, computer pacing and shown
// messages. Every call goes through the functions below; until the real owners exist they act
// on the state kept here, so that the map's rules already run and are tested:
// - fight: busy, bomb-target mode, strike and window as set in the state; an order is recorded
//   and reports true when source and target have one owner (a move), false for an attack;
//   the message box records the key whose texts it would show;
// - interface: the fields of the state; the layout entries follow the screen size (the
//   800 x 600 layout, else the 1024 x 768 one); a purchase is counted;
// - events: never delivering; the new game's draws and reinforcements are counted;
// - turn: its message window records the key; the computer pacing and the cleared messages are
//   recorded.
#pragma once

#include <cstdint>

class KGraphic;

struct FightStandIn {
  int32_t sourceRegion = -1, targetRegion = -1, viaRegion = -1;
  bool busy = false;
  bool bombTargetMode = false;
  bool bombQuestion = false;
  int32_t bombRegion = -1;    // the region a strike is launched from
  int32_t strikeRegion = -1;  // the strike's current region, -1 while none runs
  int32_t bombTarget = -1;    // the region the armed strike aims at
  bool detailsOpen = false;   // the step-by-step fight window
  bool boxShown = false;
  char boxKey[64] = "";  // the box shows the texts of boxKey_0, _1 and _2
  int orders = 0;
  int32_t orderSource = -1, orderTarget = -1, orderVia = -1;  // of the last order
};

struct InterfaceStandIn {
  int32_t panelSlide = 0;  // 0 shown, up to the panel width hidden
  int32_t panelSlideStep = 0;
  int32_t sidePanelMode = 1;
  int32_t warehouseTab = 0;
  int32_t playersPanelState = 1;  // 2: one line per player
  bool briefingShown = false, objectivesShown = false, reinforcementsShown = false, menuOpen = false;
  bool gameStarted = false;
  KGraphic* picture = nullptr;  // the interface picture whose colour fills draw the tooltips
  int unitPurchases = 0, cardPurchases = 0;
};

struct EventStandIn {
  bool delivering = false;
  int randomized = 0;
  int reinforcementsBuilt = 0;
};

struct TurnStandIn {
  bool messageShown = false;
  char messageKey[64] = "";
  bool gameOver = false;
  int32_t computerStep = -1;
  float computerTimer = 0.0f;
  int shownMessagesCleared = 0;
};

struct PlayStandInState {
  FightStandIn fight;
  InterfaceStandIn ui;
  EventStandIn events;
  TurnStandIn turn;
};

/** The stand-ins' state; tests set and read it. */
PlayStandInState& PlayStandIns();
/** Everything back to the values above (a new game, or a test's start). */
void ResetPlayStandIns();

// --- Fight manager ---------------------------------------------------------------------------
bool FightIsBusy();
int32_t FightSourceRegion();
int32_t FightTargetRegion();
int32_t FightViaRegion();
void SetFightSourceRegion(int32_t region);
void SetFightTargetRegion(int32_t region);
void SetFightViaRegion(int32_t region);
bool FightInBombTargetMode();
/** A bomb strike is being played out (its current region is set). */
bool FightStrikeRunning();
int32_t FightBombRegion();
bool FightDetailsOpen();
/** The message box shows the texts of key_0, key_1, key_2; bomb question and mode cleared. */
void ShowFightBox(const char* key);
/** The question whether to launch the bomb from `region`. */
void AskFightBomb(int32_t region);
/** The strike aims at `region`. */
void ArmFightBomb(int32_t region);
/** Opens the step-by-step fight window on the order regions; true when it opened. */
bool OpenFightDetails();
/** The order of the order regions; true for a move between two regions of one owner. */
bool GiveFightOrder();

// --- In-game interface -----------------------------------------------------------------------
/** The briefing, objectives or reinforcements panel or the in-game menu is open. */
bool InterfaceOverlayOpen();
int32_t InterfacePanelSlide();
void SetInterfacePanelSlideStep(int32_t step);
void SetInterfaceSidePanelMode(int32_t mode);
int32_t InterfaceWarehouseTab();
void SetInterfaceWarehouseTab(int32_t tab);
int32_t InterfacePlayersPanelState();
void SetInterfaceGameStarted();
/** The picture whose colour fills draw the tooltips; null when there is none. */
KGraphic* InterfacePicture();
/** Layout entry panelWidth of the current screen layout. */
int32_t InterfacePanelWidth();
/** The shop area of the current screen layout. */
void InterfaceShopArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height);
void InterfaceBuyUnitUnderMouse();
void InterfaceBuyCardUnderMouse();

// --- Event manager ---------------------------------------------------------------------------
bool EventsDelivering();
void RandomizeEvents();
void BuildReinforcements();

// --- Turn manager ----------------------------------------------------------------------------
bool TurnMessageShown();
bool TurnGameOver();
/** The message window shows the texts of key_0, key_1, key_2. */
void OpenTurnMessageWindow(const char* key);
/** A computer current player starts acting (step 1, timer 0). */
void StartComputerPacing();
/** Both newest-message flags are cleared. */
void ClearShownMessages();
