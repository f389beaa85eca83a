#include "TurnLinks.h"

#include "EventManager.h"
#include "GameLinks.h"
#include "LinkTables.h"
#include "MapManager.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace {

TurnStandInState standIns;

bool validSlot(int32_t player) { return player >= 0 && player < 6; }

bool standInFightBusy() { return false; }
void standInClearOrder() { standIns.sourceRegion = standIns.viaRegion = standIns.targetRegion = -1; }
void standInShowFightBox(const char* key) {
  CopyBoxTexts(key, standIns.boxLines);
  standIns.boxShown = 1;
}
// The event members reach the event manager while it exists.
void standInUpdateEvents() {
  if (EventManager* events = GetEventManager()) events->Update();
}
bool standInApplyReinforcements() {
  EventManager* events = GetEventManager();
  return events != nullptr && events->ApplyReinforcements();
}
bool standInDelivering() {
  const EventManager* events = GetEventManager();
  return events != nullptr && events->IsDelivering();
}
int32_t standInTurnClockStart(int32_t player) {
  if (const EventManager* events = GetEventManager()) return events->TurnClockStart(player);
  return validSlot(player) ? standIns.turnClockStart[player] : 0;
}
void standInSetTurnClockStart(int32_t player, int32_t tick) {
  if (EventManager* events = GetEventManager()) events->SetTurnClockStart(player, tick);
  else if (validSlot(player)) standIns.turnClockStart[player] = tick;
}
int32_t standInEventCount(int32_t player) {
  const EventManager* events = GetEventManager();
  return events != nullptr ? events->EventCount(player) : 0;
}
bool standInEventAt(int32_t player, int32_t index, int32_t* condition, int32_t* state) {
  const EventManager* events = GetEventManager();
  const EventRecord* event = events != nullptr ? events->EventAt(player, index) : nullptr;
  if (event == nullptr) return false;
  if (condition) *condition = event->condition;
  if (state) *state = event->state;
  return true;
}
void standInSetSidePanelMode(int32_t mode) { standIns.sidePanelMode = mode; }
void standInSetWarehouseTab(int32_t tab) { standIns.warehouseTab = tab; }
bool standInMenuOpen() { return false; }

bool standInChooseAttack() {
  MapManager* map = GetMapManager();
  RegionState* region = map ? RegionAt(map->selectedRegion) : nullptr;
  if (region == nullptr || region->owner != CurrentPlayer() || !region->mayAct) return false;
  region->mayAct = 0;
  return true;
}

void standInPickActiveRegion() {
  MapManager* map = GetMapManager();
  if (map == nullptr) return;
  const int32_t c = CurrentPlayer();
  const bool move = !IsPlacementPhase();
  const int n = map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;
  int chosen = -1;
  for (int k = 0; k < n && chosen < 0; ++k) {
    const RegionState& region = map->regions[k];
    if (region.owner == c && (!move || (region.mayAct && RegionCanSpareUnit(region)))) chosen = k;
  }
  for (int k = 0; k < n && chosen < 0; ++k) {
    if (map->regions[k].owner == c) chosen = k;
  }
  if (chosen < 0) return;
  for (int k = 0; k < n; ++k) map->regions[k].selected = k == chosen ? 1 : 0;
  map->selectedRegion = chosen;
  if (UnitManager* units = GetUnitManager()) {
    for (int i = 0; i < kMaxStacksPerRegion && map->regions[chosen].units[i] != -1; ++i) {
      const int32_t id = map->regions[chosen].units[i];
      if (units->IsLiveStack(id)) units->stacks[id].movable = units->stacks[id].amount;
    }
  }
  standIns.sourceRegion = chosen;
  standIns.viaRegion = standIns.targetRegion = -1;
}

const TurnLinks kStandIns = {standInFightBusy,      standInClearOrder,          standInShowFightBox,
                             standInUpdateEvents,   standInApplyReinforcements, standInDelivering,
                             standInTurnClockStart, standInSetTurnClockStart,   standInEventCount,
                             standInEventAt,        standInSetSidePanelMode,    standInSetWarehouseTab,
                             standInMenuOpen,       standInChooseAttack,        standInPickActiveRegion};
TurnLinks installed = kStandIns;

}  // namespace

const TurnLinks& GetTurnLinks() { return installed; }

void SetTurnLinks(const TurnLinks* links) {
  installed = kStandIns;
  if (links == nullptr) {
    standIns = TurnStandInState{};
    return;
  }
  TakeLink(installed.fightBusy, links->fightBusy);
  TakeLink(installed.clearOrder, links->clearOrder);
  TakeLink(installed.showFightBox, links->showFightBox);
  TakeLink(installed.updateEvents, links->updateEvents);
  TakeLink(installed.applyReinforcements, links->applyReinforcements);
  TakeLink(installed.delivering, links->delivering);
  TakeLink(installed.turnClockStart, links->turnClockStart);
  TakeLink(installed.setTurnClockStart, links->setTurnClockStart);
  TakeLink(installed.eventCount, links->eventCount);
  TakeLink(installed.eventAt, links->eventAt);
  TakeLink(installed.setSidePanelMode, links->setSidePanelMode);
  TakeLink(installed.setWarehouseTab, links->setWarehouseTab);
  TakeLink(installed.menuOpen, links->menuOpen);
  TakeLink(installed.chooseAttack, links->chooseAttack);
  TakeLink(installed.pickActiveRegion, links->pickActiveRegion);
}

TurnStandInState& TurnStandIns() { return standIns; }
