#include "TurnLinks.h"

#include "EventManager.h"
#include "GameHost.h"
#include "GameInterface.h"
#include "GameLinks.h"
#include "KLog.h"
#include "LinkTables.h"
#include "MapManager.h"
#include "TextFields.h"
#include "TurnManager.h"

namespace {

// Outlives a change of links: only SetTurnLinks with null and ResetTurnStandIns put it back to its
// defaults.
TurnStandInState standIns;

bool validSlot(int32_t player) { return player >= 0 && player < 6; }

// Answers a pointer so that reading and setting an order region share one mapping. A value other
// than Source or Via ends at the target.
int32_t* orderSlot(OrderRegion which) {
  TurnStandInState::Fight& fight = standIns.fight;
  switch (which) {
    case OrderRegion::Source:
      return &fight.sourceRegion;
    case OrderRegion::Via:
      return &fight.viaRegion;
    default:
      return &fight.targetRegion;
  }
}

// Fight manager.
bool standInFightBusy() { return standIns.fight.busy; }
// Region -1 means none. Only the order being built is cleared; the copy standInGiveOrder took of
// the last order stays.
void standInClearOrder() { standIns.fight.sourceRegion = standIns.fight.viaRegion = standIns.fight.targetRegion = -1; }
int32_t standInOrderRegion(OrderRegion which) { return *orderSlot(which); }
void standInSetOrderRegion(OrderRegion which, int32_t region) { *orderSlot(which) = region; }
void standInShowFightBox(const char* key) {
  TurnStandInState::Fight& fight = standIns.fight;
  CopyText(fight.boxKey, key ? key : "");
  CopyBoxTexts(key, fight.boxLines);
  fight.boxShown = 1;
  // A plain box replaces a pending bomb question and ends target mode, so the box and the question
  // are not both active.
  fight.bombQuestion = false;
  fight.bombTargetMode = false;
}
bool standInBombTargetMode() { return standIns.fight.bombTargetMode; }
bool standInStrikeRunning() { return standIns.fight.strikeRegion != -1; }
int32_t standInBombRegion() { return standIns.fight.bombRegion; }
// Raises the box flag together with the question, so standInFightBoxOpen reports true until the
// flags are lowered.
void standInAskBomb(int32_t region) {
  standIns.fight.bombRegion = region;
  standIns.fight.bombQuestion = true;
  standIns.fight.boxShown = 1;
}
// Only notes the target; target mode and the question stay as they are.
void standInArmBomb(int32_t region) { standIns.fight.bombTarget = region; }
bool standInFightDetailsOpen() { return standIns.fight.detailsOpen; }
bool standInOpenFightDetails() {
  standIns.fight.detailsOpen = true;
  return true;
}
// Target mode counts as open even with no box shown, since the player still owes a choice.
bool standInFightBoxOpen() {
  const TurnStandInState::Fight& fight = standIns.fight;
  return fight.boxShown != 0 || fight.bombQuestion || fight.bombTargetMode;
}
bool standInFightBoxHolds(int, int) { return false; }
// Records the order without carrying it out: nothing on the map changes. The regions are copied so
// they can still be inspected after standInClearOrder has reset the order being built.
bool standInGiveOrder() {
  TurnStandInState::Fight& fight = standIns.fight;
  ++fight.orders;
  fight.orderSource = fight.sourceRegion;
  fight.orderVia = fight.viaRegion;
  fight.orderTarget = fight.targetRegion;
  logMessage("Fight stand-in: order %d from region %d to region %d (via %d)", fight.orders, fight.sourceRegion,
             fight.targetRegion, fight.viaRegion);
  const RegionState* source = RegionAt(fight.sourceRegion);
  const RegionState* target = RegionAt(fight.targetRegion);
  // True when both regions exist and have the same owner: from a region of player 1 to another of
  // player 1 gives true, to one of player 2 false. A missing region gives false.
  return source && target && source->owner == target->owner;
}

// Event manager: the event members reach it while it exists; without one (a test of the turns or
// the map alone) the state below stands in.
void standInUpdateEvents() {
  if (EventManager* events = GetEventManager()) events->Update();
}
bool standInApplyReinforcements() {
  EventManager* events = GetEventManager();
  return events != nullptr && events->ApplyReinforcements();
}
// The manager's answer takes precedence; the flag in the state is looked at only when there is no
// manager.
bool standInDelivering() {
  if (const EventManager* events = GetEventManager()) return events->IsDelivering();
  return standIns.events.delivering;
}
int32_t standInTurnClockStart(int32_t player) {
  if (const EventManager* events = GetEventManager()) return events->TurnClockStart(player);
  return validSlot(player) ? standIns.events.turnClockStart[player] : 0;
}
// Writes to one place only, the manager or the state. A start set while a manager exists is
// therefore not found in the state once that manager is gone.
void standInSetTurnClockStart(int32_t player, int32_t tick) {
  if (EventManager* events = GetEventManager()) events->SetTurnClockStart(player, tick);
  else if (validSlot(player)) standIns.events.turnClockStart[player] = tick;
}
// Without a manager the count is 0, so a loop over a player's events ends at once.
int32_t standInEventCount(int32_t player) {
  const EventManager* events = GetEventManager();
  return events != nullptr ? events->EventCount(player) : 0;
}
// Either output may be null. When there is no such event both are left untouched, so callers must
// look at the result first.
bool standInEventAt(int32_t player, int32_t index, int32_t* condition, int32_t* state) {
  const EventManager* events = GetEventManager();
  const EventRecord* event = events != nullptr ? events->EventAt(player, index) : nullptr;
  if (event == nullptr) return false;
  if (condition) *condition = event->condition;
  if (state) *state = event->state;
  return true;
}
void standInRandomizeEvents() {
  // Counted with or without a manager, so the call can be observed in either case.
  ++standIns.events.randomized;
  if (EventManager* events = GetEventManager()) events->RandomizeEvents();
}
void standInBuildReinforcements() {
  ++standIns.events.reinforcementsBuilt;
  if (EventManager* events = GetEventManager()) events->BuildReinforcements();
}
// The text is not copied: it belongs to the event record and must not be kept longer than that
// record.
const char* standInEventBrief(int32_t player, int32_t index) {
  const EventManager* events = GetEventManager();
  const EventRecord* event = events != nullptr ? events->EventAt(player, index) : nullptr;
  return event != nullptr ? event->brief : "";
}
bool standInEventDelivery(int32_t player, int32_t index, int32_t* delayTurn, bool* applied) {
  const EventManager* events = GetEventManager();
  const EventRecord* event = events != nullptr ? events->EventAt(player, index) : nullptr;
  if (event == nullptr) return false;
  // Read only after EventAt has found an event for this player and index, so the list is not
  // looked up for a player without one.
  const auto& list = events->reinforcements[player];
  if (delayTurn) *delayTurn = event->delayTurn;
  // Reinforcements are matched to events by index. An event beyond the end of the list counts as
  // not applied.
  if (applied) *applied = static_cast<size_t>(index) < list.size() && list[static_cast<size_t>(index)].applied != 0;
  return true;
}
bool standInResourceDelivery(int32_t* remaining) {
  const EventManager* events = GetEventManager();
  if (events == nullptr || !events->resourcesDelivering) return false;
  // `remaining` must have room for four values; it is written only when the answer is true.
  for (int k = 0; k < 4; ++k) remaining[k] = events->resourcesLeft[k];
  return true;
}

// In-game interface.
void standInSetSidePanelMode(int32_t mode) { standIns.ui.sidePanelMode = mode; }
int32_t standInWarehouseTab() { return standIns.ui.warehouseTab; }
void standInSetWarehouseTab(int32_t tab) { standIns.ui.warehouseTab = tab; }
bool standInMenuOpen() { return standIns.ui.menuOpen; }
// The menu counts as an overlay too, so this is true whenever standInMenuOpen is; the sliding
// panel and the players panel do not count.
bool standInOverlayOpen() {
  const TurnStandInState::Interface& ui = standIns.ui;
  return ui.briefingShown || ui.objectivesShown || ui.reinforcementsShown || ui.menuOpen;
}
int32_t standInPanelSlide() { return standIns.ui.panelSlide; }
// Stores the step without moving the panel: standInPanelSlide keeps answering the same position
// until the state is changed directly.
void standInSetPanelSlideStep(int32_t step) { standIns.ui.panelSlideStep = step; }
int32_t standInPlayersPanelState() { return standIns.ui.playersPanelState; }
void standInSetGameStarted() { standIns.ui.gameStarted = true; }
KGraphic* standInPicture() { return standIns.ui.picture; }
// The layout entries are the interface's own table, with or without an interface.
int32_t layoutPanelWidth() { return CurrentLayout().panelWidth; }
// All four outputs are written without a check, so none may be null.
void layoutShopArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  const InterfaceLayout& layout = CurrentLayout();
  *x = layout.shopX;
  *y = layout.shopY;
  *width = layout.shopWidth;
  *height = layout.shopHeight;
}
// Without an interface there is no shop to buy from.
void standInBuyUnitUnderMouse() {}
// Empty functions instead of null entries let callers use the table without testing each pointer.
void standInBuyCardUnderMouse() {}

// Computer player.
bool standInChooseAttack() {
  MapManager* map = GetMapManager();
  RegionState* region = map ? RegionAt(map->selectedRegion) : nullptr;
  // The selected region must exist, belong to the player whose turn it is and still be allowed to
  // act.
  if (region == nullptr || region->owner != CurrentPlayer() || !region->mayAct) return false;
  // Uses up the region's action, so a second call on the same region answers false until mayAct is
  // set again. Without this, a caller repeating while the answer is true would not come to an end.
  region->mayAct = 0;
  return true;
}

// Filled by position, so the order must match the members of TurnLinks exactly. Neighbours of the
// same type, such as standInMenuOpen and standInOverlayOpen, would still compile if swapped and
// answer for each other.
const TurnLinks kStandIns = {
    standInFightBusy,        standInClearOrder,        standInOrderRegion,          standInSetOrderRegion,
    standInShowFightBox,     standInBombTargetMode,    standInStrikeRunning,        standInBombRegion,
    standInAskBomb,          standInArmBomb,           standInFightDetailsOpen,     standInOpenFightDetails,
    standInGiveOrder,        standInFightBoxOpen,      standInFightBoxHolds,        standInUpdateEvents,
    standInApplyReinforcements, standInDelivering,     standInTurnClockStart,       standInSetTurnClockStart,
    standInEventCount,       standInEventAt,           standInEventBrief,           standInEventDelivery,
    standInResourceDelivery,
    standInRandomizeEvents,  standInBuildReinforcements, standInSetSidePanelMode,   standInWarehouseTab,
    standInSetWarehouseTab,  standInMenuOpen,          standInOverlayOpen,          standInPanelSlide,
    standInSetPanelSlideStep, standInPlayersPanelState, standInSetGameStarted,      standInPicture,
    layoutPanelWidth,        layoutShopArea,           standInBuyUnitUnderMouse,    standInBuyCardUnderMouse,
    standInChooseAttack};
TurnLinks installed = kStandIns;

}  // namespace

// Refers to the one installed table, so a reference kept by a caller sees links set later.
const TurnLinks& GetTurnLinks() { return installed; }

void SetTurnLinks(const TurnLinks* links) {
  installed = kStandIns;
  if (links == nullptr) {
    // Null means a full return to the start, state included. With a table given, the state is
    // kept.
    standIns = TurnStandInState{};
    return;
  }
  TakeLink(installed.fightBusy, links->fightBusy);
  TakeLink(installed.clearOrder, links->clearOrder);
  TakeLink(installed.orderRegion, links->orderRegion);
  TakeLink(installed.setOrderRegion, links->setOrderRegion);
  TakeLink(installed.showFightBox, links->showFightBox);
  TakeLink(installed.bombTargetMode, links->bombTargetMode);
  TakeLink(installed.strikeRunning, links->strikeRunning);
  TakeLink(installed.bombRegion, links->bombRegion);
  TakeLink(installed.askBomb, links->askBomb);
  TakeLink(installed.armBomb, links->armBomb);
  TakeLink(installed.fightDetailsOpen, links->fightDetailsOpen);
  TakeLink(installed.openFightDetails, links->openFightDetails);
  TakeLink(installed.giveOrder, links->giveOrder);
  TakeLink(installed.fightBoxOpen, links->fightBoxOpen);
  TakeLink(installed.fightBoxHolds, links->fightBoxHolds);
  TakeLink(installed.updateEvents, links->updateEvents);
  TakeLink(installed.applyReinforcements, links->applyReinforcements);
  TakeLink(installed.delivering, links->delivering);
  TakeLink(installed.turnClockStart, links->turnClockStart);
  TakeLink(installed.setTurnClockStart, links->setTurnClockStart);
  TakeLink(installed.eventCount, links->eventCount);
  TakeLink(installed.eventAt, links->eventAt);
  TakeLink(installed.eventBrief, links->eventBrief);
  TakeLink(installed.eventDelivery, links->eventDelivery);
  TakeLink(installed.resourceDelivery, links->resourceDelivery);
  TakeLink(installed.randomizeEvents, links->randomizeEvents);
  TakeLink(installed.buildReinforcements, links->buildReinforcements);
  TakeLink(installed.setSidePanelMode, links->setSidePanelMode);
  TakeLink(installed.warehouseTab, links->warehouseTab);
  TakeLink(installed.setWarehouseTab, links->setWarehouseTab);
  TakeLink(installed.menuOpen, links->menuOpen);
  TakeLink(installed.overlayOpen, links->overlayOpen);
  TakeLink(installed.panelSlide, links->panelSlide);
  TakeLink(installed.setPanelSlideStep, links->setPanelSlideStep);
  TakeLink(installed.playersPanelState, links->playersPanelState);
  TakeLink(installed.setGameStarted, links->setGameStarted);
  TakeLink(installed.picture, links->picture);
  TakeLink(installed.panelWidth, links->panelWidth);
  TakeLink(installed.shopArea, links->shopArea);
  TakeLink(installed.buyUnitUnderMouse, links->buyUnitUnderMouse);
  TakeLink(installed.buyCardUnderMouse, links->buyCardUnderMouse);
  TakeLink(installed.chooseAttack, links->chooseAttack);
}

TurnStandInState& TurnStandIns() { return standIns; }
// Leaves the installed links alone, so a test can start from fresh state and keep the links it has
// set.
void ResetTurnStandIns() { standIns = TurnStandInState{}; }
