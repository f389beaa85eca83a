// The map's side of play: the start of the game on its first frame, the mouse that hovers and
// selects regions, the single click that chooses the region giving the order, the double click
// that gives it (through a via region for a forced march, or as a bomb strike's target), the
// feedback of a click on a region, and the choice of the current player's active region.
#include <utility>
#include <vector>

#include "GameHost.h"
#include "GameLinks.h"
#include "GameMessages.h"
#include "GameRandom.h"
#include "KInput.h"
#include "KLog.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "TurnLinks.h"
#include "PlayerManager.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace {

bool shiftDown() {
  const GameHost& host = GetGameHost();
  return host.keyDown(K_LSHIFT) || host.keyDown(K_RSHIFT);
}

// The turn manager's windows keep the mouse from the map; without one, nothing is shown.
bool turnMessageShown() {
  const TurnManager* turns = GetTurnManager();
  return turns && turns->IsMessageShown();
}
bool turnGameOver() {
  const TurnManager* turns = GetTurnManager();
  return turns && turns->IsGameOver();
}

bool listHolds(const NeighbourList& list, int32_t region) {
  for (int32_t entry : list) {
    if (entry == region) return true;
  }
  return false;
}

bool isComputerPlayer(int32_t player) {
  const PlayerManager* players = GetPlayerManager();
  return players && players->IsPlayer(player) && players->players[player].playingType != HUMAN;
}

/** The live stacks of a region's list. */
template <typename Visit>
void forEachStack(const RegionState& region, Visit visit) {
  UnitManager* units = GetUnitManager();
  if (!units) return;
  for (int j = 0; j < kMaxStacksPerRegion && region.units[j] != -1; ++j) {
    const int32_t id = region.units[j];
    if (units->IsLiveStack(id)) visit(units->stacks[id]);
  }
}

/** Every stack of the region may take part in the next order. */
void makeStacksMovable(const RegionState& region) {
  forEachStack(region, [](UnitStack& stack) { stack.movable = stack.amount; });
}

/** The region gives the next order; its via and target are still to be chosen. */
void startOrderFrom(int32_t region) {
  GetTurnLinks().setOrderRegion(OrderRegion::Source, region);
  GetTurnLinks().setOrderRegion(OrderRegion::Via, -1);
  GetTurnLinks().setOrderRegion(OrderRegion::Target, -1);
}

void refuse(int32_t code) {
  PlayRuleSound(false);
  PostGameMessage(code, kRefusalMessage, CurrentPlayer());
}

/** An order the fight manager took: regions entrenched this turn stay entrenched from now on. */
void orderAccepted(MapManager& map) {
  for (int32_t k = 0; k < map.RegionCount(); ++k) {
    if (map.regions[k].moveMode == MoveMode::EntrenchedThisTurn) map.regions[k].moveMode = MoveMode::Entrenched;
  }
  PlayRuleSound(true);
  if (TurnManager* turns = GetTurnManager()) turns->ClearShownMessages();
}

}  // namespace

bool IsInMapView(int x, int y) {
  int width = 0, height = 0;
  GetGameHost().screenSize(&width, &height);
  const int rows = GetTurnLinks().playersPanelState() == 2 ? CurrentPlayerCount() : 1;
  return x < width - GetTurnLinks().panelWidth() + GetTurnLinks().panelSlide() && 37 * rows < y &&
         y < height - 37 * GetGameHost().option(HostOption::StatusLines);
}

bool MapManager::HasMovableUnits(int32_t region) const {
  return IsValidRegion(region) && RegionCanSpareUnit(regions[region]);
}

bool MapManager::OwnersAreTeamMates(int32_t a, int32_t b) const {
  const PlayerManager* players = GetPlayerManager();
  if (!players || !IsValidRegion(a) || !IsValidRegion(b)) return false;
  return players->AreTeamMates(regions[a].owner, regions[b].owner);
}

int32_t MapManager::UnitTotal(int32_t region) const {
  const UnitManager* units = GetUnitManager();
  if (!IsValidRegion(region) || units == nullptr) return 0;
  return units->LiveUnits(regions[region].units, kMaxStacksPerRegion);
}

// --- The start of the game -------------------------------------------------------------------

bool MapManager::Update() {
  if (!started) {
    StartGame();
    started = 1;
    return false;
  }
  UpdateMouse();
  return true;
}

bool MapManager::StartGame() {
  if (!loadedFromSave) {
    // Every region's starting unit types become its stacks: one stack per type.
    if (UnitManager* units = GetUnitManager()) {
      units->stackCount = 0;
      int32_t n = 0;
      for (int32_t k = 0; k < regionCounter; ++k) {
        RegionState& region = regions[k];
        const RegionInfo& info = regionInfos[k];
        for (int i = 0; i < kMaxStartingUnits && info.unitTypes[i] != -1; ++i) {
          const int32_t type = info.unitTypes[i];
          bool grown = false;
          for (int j = 0; j < kMaxStacksPerRegion && region.units[j] != -1; ++j) {
            const int32_t id = region.units[j];
            if (id >= 0 && id < n && units->stacks[id].type == type) {
              ++units->stacks[id].amount;
              grown = true;
              break;
            }
          }
          if (grown) continue;
          if (n >= kMaxUnitStacks) {
            logMessage("Map: no free stack slot for starting unit type %d of region %d, skipped FAILED", type, k);
            continue;
          }
          if (!AppendToList(region.units, kMaxStacksPerRegion, n)) {
            logMessage("Map: region %d holds %d stacks, starting unit type %d skipped FAILED", k, kMaxStacksPerRegion,
                       type);
            continue;
          }
          units->stacks[n].type = type;
          ++n;
        }
        units->stackCount = n;
        forEachStack(region, [](UnitStack& stack) { stack.movable = 0; });
      }
      units->stackCount = n;
    }
    if (PlayerManager* players = GetPlayerManager()) players->ResetStocks();
  }
  GetTurnLinks().randomizeEvents();
  GetTurnLinks().setGameStarted();
  PickActiveRegion();
  GetTurnLinks().buildReinforcements();
  GetTurnLinks().setPanelSlideStep(-1);
  GetTurnLinks().setSidePanelMode(1);
  GetTurnLinks().setWarehouseTab(0);
  if (isComputerPlayer(CurrentPlayer())) {
    if (TurnManager* turns = GetTurnManager()) turns->StartComputerPacing();
  }
  return true;
}

// --- The mouse -------------------------------------------------------------------------------

bool MapManager::UpdateMouse() {
  int mx = -1, my = -1;
  GetGameHost().mousePosition(&mx, &my);
  const Vec3 p(static_cast<float>(mx), static_cast<float>(my), 0.0f);
  // A press on the fight box is the box's: the box reads presses earlier in the frame, and a
  // press that came after that would otherwise be taken here and never reach the box's OK.
  if (IsInMapView(mx, my) && !InterfaceOverlayOpen() && IsHumanPlayer(CurrentPlayer()) && !turnMessageShown() &&
      !turnGameOver() && !GetTurnLinks().fightBoxHolds(mx, my) && GetGameHost().takeLeftClick()) {
    for (int32_t k = 0; k < regionCounter; ++k) {
      const bool inside = IsPointInRegion(k, p);
      regions[k].selected = inside ? 1 : 0;
      if (inside) {
        makeStacksMovable(regions[k]);
        selectedRegion = k;
      }
    }
  }
  for (int32_t k = 0; k < regionCounter; ++k) {
    regions[k].hoveredBefore = regions[k].hovered;
    regions[k].hovered = IsPointInRegion(k, p) ? 1 : 0;
  }
  return true;
}

// --- The clicks ------------------------------------------------------------------------------

bool MapManager::HandleClick() {
  if (InterfaceOverlayOpen() || !IsValidRegion(selectedRegion)) return true;
  const int32_t current = CurrentPlayer();
  const RegionState& selected = regions[selectedRegion];
  const bool noSource = FightSourceRegion() == -1;
  if (!noSource &&
      (GetGameLinks().phase() != kMovePhase || !IsHumanPlayer(current) || FightIsBusy() || GetTurnLinks().bombTargetMode())) {
    return true;
  }
  const bool windowOpen = !noSource && GetTurnLinks().fightDetailsOpen();
  if (!windowOpen) {
    GetTurnLinks().setPanelSlideStep(-1);
    GetTurnLinks().setSidePanelMode(2);
  }
  // The first region of a turn must still be able to give an order; later ones need only be own.
  const bool mayGiveOrder = (HasMovableUnits(selectedRegion) && selected.mayAct) ||
                            selected.moveMode == MoveMode::EntrenchedThisTurn;
  if (selected.owner == current && (!noSource || mayGiveOrder)) {
    if (!windowOpen) startOrderFrom(selectedRegion);
  } else {
    refuse(kMsgAlreadyUsedRegion);
  }
  ReportRegionClick(-1);
  return true;
}

bool MapManager::ReportRegionClick(int32_t region) {
  if (region == -1) region = selectedRegion;
  if (!IsValidRegion(region)) return true;
  const int32_t current = CurrentPlayer();
  const RegionState& state = regions[region];
  const bool placement = IsPlacementPhase();
  if (state.owner == current) {
    if (placement) {
      PlayRuleSound(true);
      PostGameMessage(kMsgAddOrBuyUnits, kInfoMessage, current);
    } else if (GetGameLinks().phase() == kMovePhase && region == FightSourceRegion() &&
               (state.mayAct || state.moveMode == MoveMode::EntrenchedThisTurn)) {
      PlayRuleSound(true);
      PostGameMessage(kMsgTargetARegion, kInfoMessage, current);
    }
    return true;
  }
  PostGameMessage(placement ? kMsgUseYourRegionToPlace : kMsgUseYourRegionToAttack, kRefusalMessage, current);
  PlayRuleSound(false);
  return true;
}

bool MapManager::HandleDoubleClick() {
  const int32_t source = FightSourceRegion();
  if (GetTurnLinks().fightDetailsOpen() || InterfaceOverlayOpen() || GetGameLinks().phase() != kMovePhase || FightIsBusy() ||
      !IsHumanPlayer(CurrentPlayer()) || !IsValidRegion(source) || !IsValidRegion(selectedRegion) ||
      selectedRegion == source) {
    return true;
  }
  const int32_t target = selectedRegion;

  if (GetTurnLinks().bombTargetMode()) {
    const int32_t bomb = GetTurnLinks().bombRegion();
    const int stacks = IsValidRegion(bomb) ? ListLength(regions[bomb].units, kMaxStacksPerRegion) : 0;
    if (stacks == 0 || (stacks == 1 && UnitTotal(bomb) <= 1)) {
      GetTurnLinks().showFightBox("NOT_ENOUGH_UNITS");
    } else {
      GetTurnLinks().armBomb(target);
    }
    return true;
  }

  if (regions[source].moveMode != MoveMode::ForcedMarch) {
    GetTurnLinks().setOrderRegion(OrderRegion::Target, target);
    // The target's own list decides: connections are one-sided.
    if (!listHolds(regions[target].neighbours, source) || OwnersAreTeamMates(source, target)) return true;
    const bool taken = shiftDown() ? GetTurnLinks().openFightDetails() : GetTurnLinks().giveOrder();
    if (taken) orderAccepted(*this);
    return true;
  }

  const int32_t via = FightViaRegion();
  if (via == -1) {
    GetTurnLinks().setOrderRegion(OrderRegion::Via, target);
    return true;
  }
  GetTurnLinks().setOrderRegion(OrderRegion::Target, target);
  // A forced march reaches a region two steps away through the via region, never an adjacent one.
  const bool allowed = IsValidRegion(via) && listHolds(regions[target].neighbours, via) &&
                       listHolds(regions[via].neighbours, source) && !listHolds(regions[source].neighbours, target) &&
                       !OwnersAreTeamMates(source, target);
  if (allowed && GetTurnLinks().giveOrder()) orderAccepted(*this);
  return true;
}

// --- The active region -----------------------------------------------------------------------

void MapManager::selectActiveRegion(int32_t region) {
  for (int32_t k = 0; k < regionCounter; ++k) regions[k].selected = k == region ? 1 : 0;
  selectedRegion = region;
  makeStacksMovable(regions[region]);
  startOrderFrom(region);
}

void MapManager::PickActiveRegion() {
  if (EventsDelivering() || FightIsBusy()) return;
  const int32_t current = CurrentPlayer();
  const int32_t n = regionCounter;
  const int32_t phase = GetGameLinks().phase();
  const bool move = phase == kMovePhase;

  // A human player's region still selected is kept.
  if (IsHumanPlayer(current)) {
    for (int32_t k = 0; k < n; ++k) {
      const RegionState& region = regions[k];
      if (move && HasMovableUnits(k) && region.mayAct) {
        for (int32_t entry : region.neighbours) {
          if (entry >= 0 && entry < n) continue;
          if (TurnManager* turns = GetTurnManager()) turns->OpenMessageWindow("CONNEXION");
        }
        if (region.selected && region.owner == current) return;
      } else if (phase == kPlacementPhase && region.selected && region.owner == current) {
        return;
      }
    }
  }

  const PlayerManager* players = GetPlayerManager();
  std::vector<int32_t> candidates;
  for (int32_t k = 0; k < n; ++k) {
    const RegionState& region = regions[k];
    if (region.owner != current) continue;
    bool needed = false;
    if (move) {
      needed = HasMovableUnits(k) && region.mayAct;
    } else {
      const int stacks = ListLength(region.units, kMaxStacksPerRegion);
      needed = stacks == 0 || (stacks == 1 && UnitTotal(k) <= 1);
    }
    if (!needed) continue;
    bool reachesOther = false;
    for (int32_t entry : region.neighbours) {
      // Entries that name no region of the map lead nowhere.
      if (IsValidRegion(entry) && !(players && players->AreTeamMates(current, regions[entry].owner))) {
        reachesOther = true;
        break;
      }
    }
    if (reachesOther) candidates.push_back(k);
  }
  if (!candidates.empty()) {
    selectActiveRegion(candidates[GameRandomBelow(static_cast<int>(candidates.size()))]);
    ReportRegionClick(-1);
    return;
  }

  // No candidate: the player's region with the most units to move with, or the fewest to fill.
  std::vector<std::pair<int32_t, int32_t>> owned;  // region, unit total
  for (int32_t k = 0; k < n; ++k) {
    if (regions[k].owner == current) owned.emplace_back(k, UnitTotal(k));
  }
  for (size_t i = 0; i < owned.size(); ++i) {
    for (size_t j = i + 1; j < owned.size(); ++j) {
      if (owned[j].second < owned[i].second) std::swap(owned[i], owned[j]);
    }
  }
  if (owned.empty()) return;
  GameRandom();  // the fallback takes one draw too, and does not use it
  selectActiveRegion(move ? owned.back().first : owned.front().first);
  ReportRegionClick(-1);
}
