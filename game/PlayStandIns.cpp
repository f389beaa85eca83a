/*
 * These functions read and write one file-local record, so what a setter stores is what the
 * matching getter returns next, and a caller can look at the rest through the reference that
 * PlayStandIns gives. No call here draws or plays anything: it stores values, raises a count or
 * answers from the record. Two kinds of answer come from elsewhere: the layout functions ask the
 * map links for the screen size at each call, and GiveFightOrder looks up the owners of two
 * regions.
 */
#include "PlayStandIns.h"

#include "MapLinks.h"
#include "MapManager.h"
#include "TextFields.h"

namespace {
PlayStandInState state;

// The interface layouts' entries that the map and the click dispatch read: 800 x 600, 1024 x 768.
constexpr int32_t kPanelWidth[2] = {158, 202};
// Each row holds x, y, width and height, in the order InterfaceShopArea hands them out. The row
// number is the one layoutIndex returns, as for kPanelWidth.
constexpr int32_t kShopArea[2][4] = {{653, 294, 131, 87}, {833, 326, 180, 240}};

// Only the exact pair 800 x 600 gives row 0; 800 x 480 and 1280 x 720 both give row 1. The result
// is 0 or 1, so it can index the tables without a check.
int layoutIndex() {
  int width = 0, height = 0;
  GetMapLinks().screenSize(&width, &height);
  return (width == 800 && height == 600) ? 0 : 1;
}
}  // namespace

PlayStandInState& PlayStandIns() { return state; }
// The record is assigned in place, so a reference taken earlier from PlayStandIns stays valid and
// sees the defaults. The interface picture is only forgotten here, not deleted.
void ResetPlayStandIns() { state = PlayStandInState(); }

// --- Fight manager ---------------------------------------------------------------------------

bool FightIsBusy() { return state.fight.busy; }
int32_t FightSourceRegion() { return state.fight.sourceRegion; }
int32_t FightTargetRegion() { return state.fight.targetRegion; }
int32_t FightViaRegion() { return state.fight.viaRegion; }
void SetFightSourceRegion(int32_t region) { state.fight.sourceRegion = region; }
void SetFightTargetRegion(int32_t region) { state.fight.targetRegion = region; }
void SetFightViaRegion(int32_t region) { state.fight.viaRegion = region; }
bool FightInBombTargetMode() { return state.fight.bombTargetMode; }
bool FightStrikeRunning() { return state.fight.strikeRegion != -1; }
int32_t FightBombRegion() { return state.fight.bombRegion; }
bool FightDetailsOpen() { return state.fight.detailsOpen; }

// Clearing the question turns an open bomb question into a plain message. The bomb region and the
// armed target keep their values.
void ShowFightBox(const char* key) {
  CopyText(state.fight.boxKey, key);
  state.fight.boxShown = true;
  state.fight.bombQuestion = false;
  state.fight.bombTargetMode = false;
}

// boxKey keeps the text of an earlier message, so bombQuestion, not the key, tells which kind of
// box is shown.
void AskFightBomb(int32_t region) {
  state.fight.bombRegion = region;
  state.fight.bombQuestion = true;
  state.fight.boxShown = true;
}

// This stores the target only. strikeRegion stays as it was, so arming alone does not make
// FightStrikeRunning true.
void ArmFightBomb(int32_t region) { state.fight.bombTarget = region; }

bool OpenFightDetails() {
  state.fight.detailsOpen = true;
  return true;
}

// The order is counted and copied before the owners are compared, so an attack is recorded too.
// With source and target both owned by player 1 the result is true; with owners 1 and 2, or when a
// region has no record, it is false.
bool GiveFightOrder() {
  FightStandIn& fight = state.fight;
  ++fight.orders;
  fight.orderSource = fight.sourceRegion;
  fight.orderTarget = fight.targetRegion;
  fight.orderVia = fight.viaRegion;
  const RegionState* source = RegionAt(fight.sourceRegion);
  const RegionState* target = RegionAt(fight.targetRegion);
  return source && target && source->owner == target->owner;
}

// --- In-game interface -----------------------------------------------------------------------

bool InterfaceOverlayOpen() {
  const InterfaceStandIn& ui = state.ui;
  return ui.briefingShown || ui.objectivesShown || ui.reinforcementsShown || ui.menuOpen;
}
int32_t InterfacePanelSlide() { return state.ui.panelSlide; }
void SetInterfacePanelSlideStep(int32_t step) { state.ui.panelSlideStep = step; }
void SetInterfaceSidePanelMode(int32_t mode) { state.ui.sidePanelMode = mode; }
int32_t InterfaceWarehouseTab() { return state.ui.warehouseTab; }
void SetInterfaceWarehouseTab(int32_t tab) { state.ui.warehouseTab = tab; }
int32_t InterfacePlayersPanelState() { return state.ui.playersPanelState; }
void SetInterfaceGameStarted() { state.ui.gameStarted = true; }
KGraphic* InterfacePicture() { return state.ui.picture; }
int32_t InterfacePanelWidth() { return kPanelWidth[layoutIndex()]; }

void InterfaceShopArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  const int32_t* area = kShopArea[layoutIndex()];
  *x = area[0];
  *y = area[1];
  *width = area[2];
  *height = area[3];
}

void InterfaceBuyUnitUnderMouse() { ++state.ui.unitPurchases; }
void InterfaceBuyCardUnderMouse() { ++state.ui.cardPurchases; }

// --- Event manager ---------------------------------------------------------------------------

bool EventsDelivering() { return state.events.delivering; }
void RandomizeEvents() { ++state.events.randomized; }
void BuildReinforcements() { ++state.events.reinforcementsBuilt; }

// --- Turn manager ----------------------------------------------------------------------------

bool TurnMessageShown() { return state.turn.messageShown; }
bool TurnGameOver() { return state.turn.gameOver; }

void OpenTurnMessageWindow(const char* key) {
  CopyText(state.turn.messageKey, key);
  state.turn.messageShown = true;
}

void StartComputerPacing() {
  state.turn.computerStep = 1;
  state.turn.computerTimer = 0.0f;
}

void ClearShownMessages() { ++state.turn.shownMessagesCleared; }
