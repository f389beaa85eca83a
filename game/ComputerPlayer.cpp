#include "ComputerPlayer.h"

#include <vector>

#include "FightManager.h"
#include "GameLinks.h"
#include "GameRandom.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace {
ComputerPlayer* computerPlayer = nullptr;

/** A foreign region stronger than this is never picked as the weakest. */
constexpr int32_t kStrengthCeiling = 1000;
}  // namespace

namespace {
bool routedChooseAttack() { return computerPlayer->ChooseAttack(); }

/** The turn manager's computer step reaches the computer player while one exists. */
void routeTurnLinks(bool toPlayer) {
  TurnLinks links = GetTurnLinks();
  if (toPlayer) {
    links.chooseAttack = routedChooseAttack;
  } else if (links.chooseAttack == routedChooseAttack) {
    links.chooseAttack = nullptr;
  } else {
    return;
  }
  SetTurnLinks(&links);
}
}  // namespace

ComputerPlayer* GetComputerPlayer() { return computerPlayer; }
ComputerPlayer* NewComputerPlayer() {
  delete computerPlayer;
  computerPlayer = new ComputerPlayer();
  routeTurnLinks(true);
  return computerPlayer;
}
void DeleteComputerPlayer() {
  routeTurnLinks(false);
  delete computerPlayer;
  computerPlayer = nullptr;
}

int32_t ComputerRegionStrength(int32_t region) {
  const RegionState* state = RegionAt(region);
  const UnitManager* units = GetUnitManager();
  if (state == nullptr || units == nullptr) return 0;
  int32_t strength = 0;
  for (int i = 0; i < kMaxStacksPerRegion && state->units[i] != -1; ++i) {
    const UnitType* type = units->TypeOfStack(state->units[i]);
    if (type == nullptr) continue;
    const float amount = static_cast<float>(units->stacks[state->units[i]].amount);
    strength = TruncateToInt(type->GetScaledHitPoints() * amount + static_cast<float>(strength));
  }
  return strength;
}

bool ComputerPlayer::ChooseAttack() {
  MapManager* map = GetMapManager();
  FightManager* fights = GetFightManager();
  const PlayerManager* players = GetPlayerManager();
  if (map == nullptr || fights == nullptr || players == nullptr) return false;
  const int32_t c = CurrentPlayer();
  const int n = map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;

  int ready = 0;
  for (int k = 0; k < n; ++k) {
    const RegionState& region = map->regions[k];
    if (region.owner == c && region.mayAct && RegionCanSpareUnit(region)) ++ready;
  }
  if (ready == 0) return false;

  const int32_t s = map->selectedRegion;
  const RegionState* selected = RegionAt(s);
  // A connection to a region the map does not have leads nowhere.
  std::vector<int32_t> neighbours;
  if (selected != nullptr) {
    for (const int32_t nb : selected->neighbours) {
      if (map->IsValidRegion(nb) && nb < kMaxRegions) neighbours.push_back(nb);
    }
  }
  // With no region selected, or one that leads nowhere, no order can be given: the answer is
  // false, so that the turn manager picks another active region. Answering "attacked" left the
  // selection as it was, and the same answer came every ten frames for ever.
  if (neighbours.empty()) return false;

  const int32_t owner = selected->owner;
  bool anyForeign = false, anyNotMate = false;
  for (const int32_t nb : neighbours) {
    const int32_t other = map->regions[nb].owner;
    anyNotMate = anyNotMate || !players->AreTeamMates(owner, other);
    anyForeign = anyForeign || other != owner;
  }
  if (!anyNotMate) return false;

  const int count = static_cast<int>(neighbours.size());
  int32_t target = -1;
  if (anyForeign) {
    int32_t weakest = kStrengthCeiling;
    for (const int32_t nb : neighbours) {
      const int32_t other = map->regions[nb].owner;
      if (other == owner || players->AreTeamMates(owner, other)) continue;
      const int32_t strength = ComputerRegionStrength(nb);
      if (strength < weakest) {
        weakest = strength;
        target = nb;
      }
    }
  }
  if (target < 0) target = neighbours[GameRandomBelow(count)];

  fights->sourceRegion = s;
  fights->targetRegion = target;
  fights->Order();
  // An order the fight manager refused or dropped leaves nothing to play out. The region would
  // be chosen again and give the same order for ever: it gives up its right to act this round,
  // so that every refusal brings the end of the turn nearer.
  const bool refused = !fights->IsBusy();
  if (refused && selected->owner == c) map->regions[s].mayAct = 0;
  GetFightLinks().pickActiveRegion();
  return !refused;
}
