/*
 * Carries an order from one region to another through to its result, and runs the bomb and the
 * message box. Order either starts a move or fights at once: SetUpFight, then ComputeRound and
 * ApplyRound in turn, then SettleFight. The step-by-step window drives those same methods through
 * WindowSubject. They only record the outcome in the stacks and step counters; Update, called
 * repeatedly, plays it out as losses, transfer or bomb strike, and endOrder finally hands over the
 * region and clears the state. The rest of the game gets here through the turn links, which are
 * routed while a manager exists.
 */
#include "FightManager.h"

#include <cstring>

#include "CardManager.h"
#include "GameFiles.h"
#include "GameLimits.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GamePictures.h"
#include "GameRandom.h"
#include "ItemSlots.h"
#include "KFont.h"
#include "KLog.h"
#include "LinkTables.h"
#include "MapLinks.h"
#include "PlayerManager.h"
#include "TextFields.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace {

// The single manager, owned here: NewFightManager replaces it and DeleteFightManager frees it. The
// routed functions below use it without a null test, so their links must not outlive it.
FightManager* fightManager = nullptr;

// --- Links -----------------------------------------------------------------------------------

void mapReport(int32_t region) {
  if (MapManager* map = GetMapManager()) map->ReportRegionClick(region);
}
void mapPick() {
  if (MapManager* map = GetMapManager()) map->PickActiveRegion();
}
// Without box pictures their sizes come out as 0: the box still shows its text lines, but its OK
// button has no area to press.
void noBoxPictures(KGraphic** box, KGraphic** checkBox, KGraphic** ok) { *box = *checkBox = *ok = nullptr; }

const FightLinks kDefaultLinks = {mapReport, mapPick, noBoxPictures};
FightLinks installedLinks = kDefaultLinks;

// --- Regions, stacks and cards ---------------------------------------------------------------

constexpr int32_t kListCapacity = kMaxStacksPerRegion;

// Ids in a region's list may belong to stacks that are no longer live, so code here goes through
// this lookup and tests for null instead of indexing the stack table directly.
UnitStack* stackAt(int32_t id) {
  UnitManager* units = GetUnitManager();
  return units && units->IsLiveStack(id) ? &units->stacks[id] : nullptr;
}

const UnitType* typeOf(int32_t id) {
  UnitManager* units = GetUnitManager();
  return units ? units->TypeOfStack(id) : nullptr;
}

/** The stack ids of a region's list (at most 10), in list order; none for no region. */
int stacksOf(int32_t region, int32_t* out) {
  int n = 0;
  if (const RegionState* state = RegionAt(region)) {
    // Ids are copied without asking whether their stack is live, so positions in `out` match
    // positions in the region's list. The fight's slots and tables depend on that match.
    for (int i = 0; i < kListCapacity && state->units[i] != -1; ++i) out[n++] = state->units[i];
  }
  return n;
}

// What a fight multiplies stays within 32 bits however the files were made (the arithmetic is
// in GameLimits.h): one strike's values, and a unit's hit points times its stack.
static_assert((2LL * kMaxRegionDefence + static_cast<int64_t>(kMaxUnitValue) * kMaxIncreaseProduct) * 4 <= INT32_MAX,
              "a strike's defence or attack value would not fit");
// The factors are widened to 64 bits first, so the check itself cannot overflow while it tests the
// 32-bit limit.
static_assert(static_cast<int64_t>(kMaxUnitHitPoints) * 3 / 2 * kMaxStackAmount <= INT32_MAX,
              "a stack's hit points would not fit");

/**
 * The product of the increases of the region's cards of `effect`; 1 when there is none. Ten
 * cards of a large increase would overflow: the product stops at kMaxIncreaseProduct.
 */
int32_t cardIncrease(int32_t region, int32_t effect) {
  const RegionState* state = RegionAt(region);
  const CardManager* cards = GetCardManager();
  // The product is kept in 64 bits and cut back after each factor, so a single multiplication
  // cannot overflow before the limit is applied. Cards with increases 2 and 3 give 6.
  int64_t product = 1;
  if (state == nullptr || cards == nullptr) return 1;
  for (int i = 0; i < kMaxCardsPerRegion && state->cards[i] != -1; ++i) {
    const CardKind* kind = cards->KindOfInstance(state->cards[i]);
    if (kind == nullptr || kind->effect != effect) continue;
    product *= kind->increase;
    if (product > kMaxIncreaseProduct) product = kMaxIncreaseProduct;
    // A negative increase can turn the product's sign, hence the limit on both sides.
    if (product < -kMaxIncreaseProduct) product = -kMaxIncreaseProduct;
  }
  return static_cast<int32_t>(product);
}

// Scaled hit points are cut to whole points, 12.7 to 12. SetUpFight, the choice of the weakest
// stack and ApplyRound share this value, so the count of fallen units divides by the same number
// that filled the stack.
int32_t hitPointsOf(const UnitType& type) { return TruncateToInt(type.GetScaledHitPoints()); }

int32_t regionDefence(int32_t region) {
  const MapManager* map = GetMapManager();
  return map && map->IsValidRegion(region) ? map->regionInfos[region].defense : 0;
}

int32_t ownerOf(int32_t region) {
  const RegionState* state = RegionAt(region);
  return state ? state->owner : -1;
}

PlayerRecord* playerOwning(int32_t region) { return PlayerAt(ownerOf(region)); }

// A region that does not exist can spare nothing, so callers need no test of their own.
bool canSpare(int32_t region) {
  const RegionState* state = RegionAt(region);
  return state != nullptr && RegionCanSpareUnit(*state);
}

/** Takes entry `index` off the region's list and frees the stack's slot. */
void takeOffList(int32_t region, int index) {
  RegionState* state = RegionAt(region);
  if (state == nullptr || index < 0 || index >= kListCapacity) return;
  // The stack is marked as killed before its entry goes, because the id is read from that entry.
  if (UnitStack* stack = stackAt(state->units[index])) stack->killed = 1;
  RemoveFromList(state->units, kListCapacity, index);
}

/** One unit of `type` into `region`; false (and a log line) when the region or the slots are full. */
bool putUnit(int32_t region, int32_t type, int32_t movable) {
  // Callers subtract the unit from its old stack only after this returns true; otherwise a full
  // region would swallow it.
  UnitManager* units = GetUnitManager();
  if (units && units->AddUnitToRegion(region, type, movable)) return true;
  logMessage("FightManager: no room for a unit of type %d in region %d, it stays where it was", type, region);
  return false;
}

/** A stack of a side as a fight sees it: its id, its type and its units taking part. */
struct Side {
  int32_t region;
  bool attacking;
  // The list is copied when the Side is built, so later changes to the region do not show in it.
  // ComputeRound and SetUpFight therefore build their sides anew on each call.
  int32_t ids[kListCapacity];
  int count;

  Side(int32_t r, bool a) : region(r), attacking(a) { count = stacksOf(r, ids); }
  // An attacker fights with the units chosen to move, a defender with the whole stack.
  int32_t takingPart(const UnitStack& s) const { return attacking ? s.movable : s.amount; }
  /** Units still able to act: the part taking part minus the fallen and those that struck. */
  int32_t available(int slot) const {
    // With 5 units taking part, 1 fallen and 2 that have struck, 2 are available. A dead stack or
    // an unknown type counts as 0, which is why code that has seen a positive count may use typeOf
    // without a null test.
    const UnitStack* s = stackAt(ids[slot]);
    return s && typeOf(ids[slot]) ? takingPart(*s) - s->lost - s->strikes : 0;
  }
};

/** The first available stack of the greatest speed; -1 when none is available. */
int fastestSlot(const Side& side) {
  int best = -1;
  int32_t speed = -1;
  for (int i = 0; i < side.count; ++i) {
    if (side.available(i) <= 0) continue;
    const UnitType* type = typeOf(side.ids[i]);
    // The strict comparison keeps the first stack among equals. Starting at -1 lets a stack of
    // speed 0 be chosen.
    if (type->speed > speed) {
      speed = type->speed;
      best = i;
    }
  }
  return best;
}

/** The first available stack of the fewest scaled hit points below 1000; -1 when none. */
int weakestSlot(const Side& side) {
  int best = -1;
  float least = 1000.0f;
  for (int i = 0; i < side.count; ++i) {
    if (side.available(i) <= 0) continue;
    const float hp = static_cast<float>(hitPointsOf(*typeOf(side.ids[i])));
    // Equal stacks leave the first in list order in place. Stacks with 1000 points or more do not
    // qualify, so a side made up of such stacks yields -1 and ComputeRound ends the fight.
    if (hp < least) {
      least = hp;
      best = i;
    }
  }
  return best;
}

/** Sum of available units times the attack (or defence) of their type. */
int64_t strengthOf(const Side& side, bool attack) {
  // Summed in 64 bits, since counts and values multiply. Three available units of attack 4 and two
  // of attack 5 give 22.
  int64_t total = 0;
  for (int i = 0; i < side.count; ++i) {
    const int32_t n = side.available(i);
    if (n <= 0) continue;
    const UnitType* type = typeOf(side.ids[i]);
    total += static_cast<int64_t>(n) * (attack ? type->attack : type->defense);
  }
  return total;
}

/** A side's strength times its cards' increase, plus `extra`, kept within 32 bits. */
int32_t sideTotal(const Side& side, bool attack, int32_t increase, int32_t extra) {
  // Strength 22 with an increase of 2 and an extra of 10 gives 54. The extra is not multiplied;
  // the defender uses it for its region's defence, the attacker passes 0.
  return SaturatedAdd(extra, strengthOf(side, attack) * increase);
}

// Fills one stack's row in the three tables and closes it with -1.0. The arrays have one cell more
// than kUnitCells, so the end mark fits behind a full row too; 0 cells make an empty row.
void setRow(float (&hp)[kUnitCells + 1], float (&strength)[kUnitCells + 1], float (&base)[kUnitCells + 1],
            int cells, float left, float factor, float unscaled) {
  for (int u = 0; u < cells; ++u) {
    base[u] = unscaled;
    strength[u] = factor;
    hp[u] = left;
  }
  hp[cells] = strength[cells] = base[cells] = -1.0f;
}

// Units beyond kUnitCells get no cell of their own. They still count in the stack's hitPointsLeft,
// from which the fallen are worked out.
int cellsFor(int32_t count) { return count < 0 ? 0 : (count > kUnitCells ? kUnitCells : count); }

// Open bounds: a point on the edge is outside, and an area of width or height 0 holds no point.
bool inside(int x, int y, int x1, int y1, int x2, int y2) { return x > x1 && x < x2 && y > y1 && y < y2; }

int sizeOf(KGraphic* picture, bool width) {
  if (picture == nullptr) return 0;
  return TruncateToInt(width ? PictureWidth(picture) : PictureHeight(picture));
}

void copyKeyText(char (&line)[256], const char* key) { CopyText(line, MessageText(key)); }

}  // namespace

// The ratio is cut to a whole number first: below 2 gives 1.0, 2.9 gives 1.5, 3 gives 2.0, 6 gives
// 3.5, and from 7 on it stays at 4.0. ComputeRound passes a ratio and its inverse, so at most one
// side gets more than 1.0.
float RatioStepTable(float ratio) {
  const int32_t t = TruncateToInt(ratio);
  if (t > 6) return 4.0f;
  if (t >= 2) return 1.0f + 0.5f * static_cast<float>(t - 1);
  return 1.0f;
}

const FightLinks& GetFightLinks() { return installedLinks; }

void SetFightLinks(const FightLinks* links) {
  // The defaults are put back before the given links are taken, so nothing remains of an earlier
  // set, and a null argument simply restores the defaults.
  installedLinks = kDefaultLinks;
  if (links == nullptr) return;
  TakeLink(installedLinks.reportRegionClick, links->reportRegionClick);
  TakeLink(installedLinks.pickActiveRegion, links->pickActiveRegion);
  TakeLink(installedLinks.boxPictures, links->boxPictures);
}

namespace {
// These plain functions exist because the links are function pointers and cannot carry an object.
// They assume a manager, which routeTurnLinks guarantees by installing them after it is created
// and removing them before it is deleted.
bool routedBusy() { return fightManager->IsBusy(); }
void routedClearOrder() { fightManager->ResetOrderRegions(); }
// Gives one place for reading and writing an order region; a value other than Via or Target means
// the source.
int32_t* orderSlot(OrderRegion which) {
  switch (which) {
    case OrderRegion::Via: return &fightManager->viaRegion;
    case OrderRegion::Target: return &fightManager->targetRegion;
    default: return &fightManager->sourceRegion;
  }
}
int32_t routedOrderRegion(OrderRegion which) { return *orderSlot(which); }
void routedSetOrderRegion(OrderRegion which, int32_t region) { *orderSlot(which) = region; }
void routedShowBox(const char* key) { fightManager->ShowBox(key); }
bool routedBombTargetMode() { return fightManager->bombTargetMode != 0; }
// ArmBomb stores the struck region in the counter's slot, so a slot other than -1 marks a strike
// in progress.
bool routedStrikeRunning() { return fightManager->bombStrike.slot != -1; }
int32_t routedBombRegion() { return fightManager->bombRegion; }
void routedAskBomb(int32_t region) { fightManager->ShowMessage(region); }
void routedArmBomb(int32_t region) { fightManager->ArmBomb(region); }
bool routedDetailsOpen() { return fightManager->DetailsOpen(); }
bool routedOpenDetails() { return fightManager->OpenDetails(); }
bool routedGiveOrder() { return fightManager->Order(); }
bool routedBoxOpen() { return fightManager->BoxOpen(); }
bool routedBoxHolds(int x, int y) { return fightManager->BoxHolds(x, y); }

/** The turn manager and the map reach the fight manager while one exists, its stand-ins otherwise. */
void routeTurnLinks(bool toManager) {
  // The current links are read first and only the entries that concern the fight are replaced, so
  // the others keep what was installed before.
  TurnLinks links = GetTurnLinks();
  // The fightBusy entry serves as the mark of ownership: if it no longer points here, someone else
  // has set the links and they must not be wiped.
  if (!toManager && links.fightBusy != routedBusy) return;  // the links were installed anew meanwhile
  links.fightBusy = toManager ? routedBusy : nullptr;
  links.clearOrder = toManager ? routedClearOrder : nullptr;
  links.orderRegion = toManager ? routedOrderRegion : nullptr;
  links.setOrderRegion = toManager ? routedSetOrderRegion : nullptr;
  links.showFightBox = toManager ? routedShowBox : nullptr;
  links.bombTargetMode = toManager ? routedBombTargetMode : nullptr;
  links.strikeRunning = toManager ? routedStrikeRunning : nullptr;
  links.bombRegion = toManager ? routedBombRegion : nullptr;
  links.askBomb = toManager ? routedAskBomb : nullptr;
  links.armBomb = toManager ? routedArmBomb : nullptr;
  links.fightDetailsOpen = toManager ? routedDetailsOpen : nullptr;
  links.openFightDetails = toManager ? routedOpenDetails : nullptr;
  links.giveOrder = toManager ? routedGiveOrder : nullptr;
  links.fightBoxOpen = toManager ? routedBoxOpen : nullptr;
  links.fightBoxHolds = toManager ? routedBoxHolds : nullptr;
  SetTurnLinks(&links);
}
}  // namespace

FightManager* GetFightManager() { return fightManager; }
FightManager* NewFightManager() {
  // An existing manager is deleted first, so there is never a second one, and pointers obtained
  // earlier from GetFightManager become invalid.
  delete fightManager;
  fightManager = new FightManager();
  routeTurnLinks(true);
  return fightManager;
}
void DeleteFightManager() {
  // The links go before the object does; in the other order a call through them could reach a
  // deleted manager.
  routeTurnLinks(false);
  delete fightManager;
  fightManager = nullptr;
}

// --- Lifecycle -------------------------------------------------------------------------------

FightManager::FightManager() {
  for (Vec3& p : explosionPositions) p = Vec3(0.0f, 0.0f, 0.0f);
}

bool FightManager::Init() {
  // The state is made idle before the pictures are loaded. The explosion picture also serves the
  // step-by-step window, which draws its plain rectangles through it.
  StartIdle();
  ReplacePicture(explosionImage, LoadPicture(GameFilePath("data\\explosion.png")));
  ReplacePicture(bombImage, LoadPicture(GameFilePath("data\\bomb.png")));
  return true;
}

// Goes further than Clear: it also closes the window and the box, ends a bomb question and forgets
// the order's regions.
void FightManager::StartIdle() {
  details.detailWindowOpen = 0;
  details.detailFightEnded = 0;
  boxShown = 0;
  boxOffersNeverAgain = 0;
  bombTargetMode = 0;
  bombQuestion = 0;
  bombRegion = -1;
  sourceRegion = viaRegion = targetRegion = -1;
  Clear();
}

// Drops what a fight or strike has left behind but leaves the order's regions alone, since Order
// and the window call it after the regions have been chosen.
bool FightManager::Clear() {
  strikeArmed = 0;
  bombVisible = 0;
  bombGrowth = bombGrowthStep = -1.0f;
  resultPending = 0;
  // A fight overwrites this in SettleFight before endOrder looks at it; a move passes endOrder's
  // test through its equal owners.
  conquered = 1;
  // 10.0 is the timer's idle value: IsBusy, drawPlayingOut and stepLosses take it to mean that no
  // explosion is running.
  explosionTimer = 10.0f;
  defenderLosses.SetIdle();
  transfer.SetIdle();
  bombStrike.SetIdle();
  attackerLosses.SetIdle();
  // killPairs gathers the fallen while rounds are applied, killQueue holds those being played out.
  // Both must be empty or an earlier fight's fallen would be mixed into the next.
  killQueue.clear();
  killPairs.clear();
  rounds.clear();
  return true;
}

bool FightManager::Release() {
  DeletePicture(explosionImage);
  DeletePicture(bombImage);
  return true;
}

// Busy while an explosion runs, while fallen units wait to be taken off, or while a settled order
// still has to reach endOrder.
bool FightManager::IsBusy() const { return explosionTimer != 10.0f || !killQueue.empty() || resultPending == 1; }

void FightManager::ResetOrderRegions() {
  sourceRegion = viaRegion = targetRegion = -1;
  // The bomb is asked of, and aimed by, the player whose turn it is: the question and the choice
  // end with the turn, or the next player could fire this one's card.
  if (bombTargetMode || bombQuestion) {
    bombTargetMode = 0;
    bombQuestion = 0;
    boxShown = 0;
  }
}

// --- The order -------------------------------------------------------------------------------

void FightManager::showRefusal(const char* key) { ShowBox(key); }

void FightManager::ShowBox(const char* key) {
  CopyBoxTexts(key, boxLines);
  // Only this message carries the tick box that switches it off for the future.
  boxOffersNeverAgain = std::strcmp(key, "BUY_CARDS_OR_UNITS") == 0 ? 1 : 0;
  // A new message takes over the box, so a bomb question or a choice of target still in progress
  // is given up.
  bombQuestion = 0;
  boxShown = 1;
  bombTargetMode = 0;
}

// Returns true only when a move has been started. A fight is computed and settled within the call
// and still returns false; its result shows in resultPending and is played out by Update.
bool FightManager::Order() {
  RegionState* source = RegionAt(sourceRegion);
  RegionState* target = RegionAt(targetRegion);
  // Only the player whose turn it is gives orders, and only from its own regions.
  if (source == nullptr || target == nullptr || source->owner != CurrentPlayer()) return false;
  const int32_t sourceOwner = source->owner;
  const int32_t targetOwner = target->owner;
  const bool fight = sourceOwner != targetOwner;

  int32_t ids[kListCapacity];
  const int n = stacksOf(sourceRegion, ids);
  int32_t total = 0, chosen = 0;
  for (int i = 0; i < n; ++i) {
    UnitStack* s = stackAt(ids[i]);
    if (s == nullptr) continue;
    // The choice is brought back into 0 to amount before it is summed, since a stack may have
    // shrunk after its units were chosen.
    if (s->movable > s->amount) s->movable = s->amount;
    if (s->movable < 0) s->movable = 0;
    total += s->amount;
    chosen += s->movable;
  }
  // Stacks of 3, 2 and 4 with everything chosen: the total is 9, the cap 8. The first gives 3, the
  // second 2, and the third is cut to the remaining 3, so one unit stays. A single unit alone
  // gives a cap of 0 and may not leave.
  if (chosen >= total) {
    // One unit always stays at home: the stacks at the end of the list give up their choice first.
    const int32_t cap = total - 1;
    int32_t running = 0;
    for (int i = 0; i < n; ++i) {
      UnitStack* s = stackAt(ids[i]);
      if (s == nullptr) continue;
      if (s->amount < cap - running) {
        s->movable = s->amount;
        running += s->amount;
      } else if (cap - running >= 1) {
        s->movable = cap - running;
        running = cap;
      } else {
        s->movable = 0;
      }
    }
    chosen = running;
  }

  // This also catches the region whose one unit was just held back; the message depends on whether
  // the target is hostile.
  if (chosen == 0) {
    PlayRuleSound(false);
    showRefusal(fight ? "CAN_ATTACK_MINUS" : "CAN_REINFORCE_MINUS");
    return false;
  }
  // Tested after the choice has been corrected, so the corrected counts stay in the stacks even if
  // the order is refused here.
  if (!source->mayAct) {
    showRefusal("ALREADY_USE_ATTACK");
    return false;
  }

  logMessage("FightManager: %s from region %d to region %d", fight ? "attack" : "move", sourceRegion, targetRegion);
  // A new order: whatever an interrupted explosion left is gone.
  explosionTimer = 10.0f;
  for (uint8_t& v : explosionVisible) v = 0;

  const PlayerManager* players = GetPlayerManager();
  if (fight) {
    // Team mates do not fight each other, and the source must belong to a player.
    if (players == nullptr || players->AreTeamMates(sourceOwner, targetOwner) || !players->IsPlayer(sourceOwner)) {
      return false;
    }
    // The fight runs to its end here. The loop stops because each applied round adds a strike to
    // one stack, and a unit that has struck is no longer available, so one side runs out.
    Clear();
    SetUpFight();
    while (ComputeRound()) ApplyRound();
    SettleFight();
    return false;
  }

  // A move uses up the source region's right to act at once; for a fight that is decided later, in
  // endOrder.
  source->mayAct = 0;
  if (players == nullptr || !players->IsPlayer(sourceOwner)) return false;
  int32_t moving = 0;
  for (int i = 0; i < n; ++i) {
    if (const UnitStack* s = stackAt(ids[i])) moving += s->movable;
  }
  // The counter starts at the last list position, counted from 1, with the number of units to move
  // both as what remains and as the pacing countdown.
  transfer = {n, moving, static_cast<float>(moving)};
  // Update looks at the counters in a fixed order, losses first. The others have to be idle or
  // they would be played before or after this move.
  bombStrike.SetIdle();
  defenderLosses.SetIdle();
  attackerLosses.SetIdle();
  resultPending = 1;
  return true;
}

// Resets the fighting state of both sides' stacks and fills the per-unit tables. It must run once
// before the first round: ComputeRound reads the strikes and losses cleared here, ApplyRound the
// hit points set here.
void FightManager::SetUpFight() {
  const float factor = UnitStrengthFactor();
  for (int side = 0; side < 2; ++side) {
    const bool attacking = side == 0;
    const Side s(attacking ? sourceRegion : targetRegion, attacking);
    auto& hp = attacking ? attackerHitPoints : defenderHitPoints;
    auto& strength = attacking ? attackerStrength : defenderStrength;
    auto& base = attacking ? attackerBaseHitPoints : defenderBaseHitPoints;
    // The rows of the whole list are emptied first, so a slot without a stack does not keep units
    // from an earlier fight.
    for (int i = 0; i < kMaxStacksPerRegion; ++i) setRow(hp[i], strength[i], base[i], 0, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < s.count; ++i) {
      UnitStack* stack = stackAt(s.ids[i]);
      const UnitType* type = typeOf(s.ids[i]);
      if (stack == nullptr) continue;
      stack->strikes = 0;
      stack->lost = 0;
      // A stack of unknown type keeps its place in the list but takes no part; its row stays
      // empty.
      if (type == nullptr) {
        stack->hitPointsLeft = 0;
        continue;
      }
      const int32_t count = s.takingPart(*stack);
      // The field first holds the points of one unit, as setRow needs them, and is multiplied by
      // the count afterwards. Three units of 12 points get three cells of 12 and a total of 36.
      stack->hitPointsLeft = hitPointsOf(*type);
      setRow(hp[i], strength[i], base[i], cellsFor(count), static_cast<float>(stack->hitPointsLeft), factor,
             type->GetHitPoints());
      stack->hitPointsLeft *= count;
    }
  }
}

// Works out one round and appends it to `rounds` without touching the stacks; the damage is done
// by ApplyRound. When no round is possible it returns false and leaves the cause in endReason. As
// it draws a random number, calling it twice for the same state may give different rounds.
bool FightManager::ComputeRound() {
  const Side attackers(sourceRegion, true);
  const Side defenders(targetRegion, false);
  auto end = [this](const char* reason) {
    CopyText(endReason, reason);
    return false;
  };

  int32_t attackingUnits = 0;
  for (int i = 0; i < attackers.count; ++i) {
    // Unlike Side::available, this sum does not ask for the stack's type.
    if (const UnitStack* s = stackAt(attackers.ids[i])) attackingUnits += s->movable - s->lost - s->strikes;
  }
  // The attack needs at least two units still able to act; with one left the fight ends, even if
  // the defender is weaker.
  if (attackingUnits <= 1) return end("Not Enought Attacking units left");

  FightRound r;
  // The region's own defence is added for the defender only, outside the product of units and
  // cards.
  r.attackTotal = sideTotal(attackers, true, cardIncrease(sourceRegion, ATTACK_INCREASE), 0);
  if (r.attackTotal == 0) return end("Not Enought units available to attack");
  r.defenceTotal = sideTotal(defenders, false, cardIncrease(targetRegion, ARMOR_INCREASE), regionDefence(targetRegion));
  // Both totals have been tested for 0 before this point is passed, because each is a divisor in
  // the ratios that follow.
  if (r.defenceTotal == 0) return end("Not Enought units available to defend");

  // Totals of 60 and 20 give ratios 3.0 and 0.33, and so the factors 2.0 for attack and 1.0 for
  // defence.
  r.attackRatio = static_cast<float>(r.attackTotal) / static_cast<float>(r.defenceTotal);
  r.defenceRatio = static_cast<float>(r.defenceTotal) / static_cast<float>(r.attackTotal);
  r.defenceFactor = RatioStepTable(r.defenceRatio);
  r.attackFactor = RatioStepTable(r.attackRatio);

  // The four choices are tested one by one before anything is read through them; after this block
  // the stacks and types behind the slots are known to exist.
  const int af = fastestSlot(attackers);
  if (af < 0) return end("Unavailable attacking faster unit");
  const int df = fastestSlot(defenders);
  if (df < 0) return end("Unavailable defending faster unit");
  const int aw = weakestSlot(attackers);
  if (aw < 0) return end("Unavailable attacking weakest unit");
  const int dw = weakestSlot(defenders);
  if (dw < 0) return end("Unavailable defending weakest unit");

  const float factor = UnitStrengthFactor();
  r.defenderFastestSlot = df;
  // The slot is a position in the region's list and the value ApplyRound works with, so the list
  // must not change between computing a round and applying it.
  r.defenderFastestStack = defenders.ids[df];
  r.defenderFastestType = stackAt(defenders.ids[df])->type;
  r.defenderFastestSpeed = typeOf(defenders.ids[df])->speed;
  r.attackerFastestSlot = af;
  r.attackerFastestStack = attackers.ids[af];
  r.attackerFastestType = stackAt(attackers.ids[af])->type;
  r.attackerFastestSpeed = typeOf(attackers.ids[af])->speed;

  const UnitType* dwt = typeOf(defenders.ids[dw]);
  r.defenderWeakestStack = defenders.ids[dw];
  r.defenderWeakestSlot = dw;
  r.defenderWeakestType = stackAt(defenders.ids[dw])->type;
  // The fight uses the scaled points cut to a whole number. The base points and the factor are
  // recorded so that the window's log can show where that number comes from.
  r.defenderWeakestHitPoints = static_cast<float>(hitPointsOf(*dwt));
  r.defenderWeakestBaseHitPoints = static_cast<float>(TruncateToInt(dwt->GetHitPoints()));
  r.defenderWeakestStrength = factor;
  const UnitType* awt = typeOf(attackers.ids[aw]);
  r.attackerWeakestSlot = aw;
  r.attackerWeakestStack = attackers.ids[aw];
  r.attackerWeakestType = stackAt(attackers.ids[aw])->type;
  r.attackerWeakestHitPoints = static_cast<float>(hitPointsOf(*awt));
  r.attackerWeakestBaseHitPoints = static_cast<float>(TruncateToInt(awt->GetHitPoints()));
  r.attackerWeakestStrength = factor;

  // Ties go to the attacker.
  const bool sourceStruck = static_cast<float>(r.defenderFastestSpeed) * r.defenceFactor >
                            static_cast<float>(r.attackerFastestSpeed) * r.attackFactor;
  // Speed 4 with factor 1.5 against speed 6 with factor 1.0 comes to 6 on both sides, so the
  // source strikes. DetailRound::AttackerStrikes makes the same comparison the other way round and
  // has to stay in step with this one.
  r.strikingRegion = sourceStruck ? targetRegion : sourceRegion;
  r.struckRegion = sourceStruck ? sourceRegion : targetRegion;

  r.regionDefence = regionDefence(r.struckRegion);
  // The struck region's posture changes its defence: 5 becomes 2 on a forced march, by
  // whole-number division, and 10 when entrenched. The pointer needs no test, as a stack of this
  // region has been found above.
  switch (RegionAt(r.struckRegion)->moveMode) {
    case MoveMode::ForcedMarch: r.regionDefence /= 2; break;
    case MoveMode::Entrenched:
    case MoveMode::EntrenchedThisTurn: r.regionDefence *= 2; break;
    default: break;
  }
  r.unitDefence = sourceStruck ? awt->defense : dwt->defense;
  r.defenceIncrease = cardIncrease(r.struckRegion, ARMOR_INCREASE);
  // Region defence 10, unit defence 3 and increase 2 make 16; with a factor of 1.5 the value is
  // 24.
  r.defenceValue =
      TruncateToInt(static_cast<float>(r.regionDefence + r.unitDefence * r.defenceIncrease) * r.defenceFactor);
  r.unitAttack = sourceStruck ? typeOf(defenders.ids[df])->attack : typeOf(attackers.ids[af])->attack;
  r.attackIncrease = cardIncrease(r.strikingRegion, ATTACK_INCREASE);
  r.attackValue = TruncateToInt(static_cast<float>(r.unitAttack * r.attackIncrease) * r.attackFactor);
  // Attack 40 against defence 24 gives 8. An attack at or below the defence would give 0 or less,
  // so 1 is the least: the random call then has a positive limit and the round still has some
  // power.
  r.diff = (r.attackValue - r.defenceValue) / 2;
  if (r.diff <= 1) r.diff = 1;
  // The power lies between diff and just under twice diff: 8 to 15 for a diff of 8, and exactly 1
  // for a diff of 1.
  r.power = GameRandomBelow(r.diff) + r.diff;
  rounds.push_back(r);
  return true;
}

// Carries out the newest round: one unit of the fastest stack is marked as having struck, and the
// round's power is taken from the weakest stack of the other side. It must run once per computed
// round, as nothing here records that a round was already applied.
bool FightManager::ApplyRound() {
  if (rounds.empty()) return false;
  const FightRound& r = rounds.back();
  const bool sourceStruck = r.struckRegion == sourceRegion && r.strikingRegion == targetRegion;
  const RegionState* source = RegionAt(sourceRegion);
  const RegionState* target = RegionAt(targetRegion);
  if (source == nullptr || target == nullptr) return false;
  const int strikingSlot = sourceStruck ? r.defenderFastestSlot : r.attackerFastestSlot;
  const int struckSlot = sourceStruck ? r.attackerWeakestSlot : r.defenderWeakestSlot;
  // Slots are checked again before they index the lists and tables, since they come from the
  // stored round.
  if (strikingSlot < 0 || strikingSlot >= kListCapacity || struckSlot < 0 || struckSlot >= kListCapacity) return false;
  UnitStack* striking = stackAt((sourceStruck ? target : source)->units[strikingSlot]);
  const int32_t struckId = (sourceStruck ? source : target)->units[struckSlot];
  UnitStack* struck = stackAt(struckId);
  const UnitType* type = typeOf(struckId);
  if (striking == nullptr || struck == nullptr || type == nullptr) return false;
  // One strike uses up one unit for the rest of the fight, as Side::available subtracts it.
  striking->strikes += 1;

  const int32_t h = hitPointsOf(*type);
  int32_t p = r.power;
  // Units that have already struck cannot be hurt.
  const int32_t hurtable = struck->hitPointsLeft - h * struck->strikes;
  // Three units of 12 points with one that has struck leave 36 - 12 = 24 to hurt, so a power of 30
  // is cut to 24.
  if (p > hurtable) p = hurtable;
  if (p < 0) p = 0;

  const int32_t count = sourceStruck ? struck->movable : struck->amount;
  const int cells = cellsFor(count);
  float* row = sourceStruck ? attackerHitPoints[struckSlot] : defenderHitPoints[struckSlot];
  // Damage goes to the first cell and runs on. With cells 12 and 12 and a power of 15, the first
  // goes to -3, passes that on and becomes 0, and the second keeps 9. A later hit of 4 passes
  // through the empty first cell and leaves 5.
  row[0] -= static_cast<float>(p);
  // What is left over after a unit falls hits the next one.
  for (int j = 0; j < cells && row[j] < 0.0f; ++j) {
    row[j + 1] += row[j];
    row[j] = 0.0f;
  }
  // The overflow may have run into the end mark behind the last unit, so it is written again;
  // readers rely on it to find the row's end.
  row[cells] = -1.0f;

  struck->hitPointsLeft -= p;
  // Only whole units count as fallen. Three units of 12 with 21 points left have lost 15, and 15 /
  // 12 gives 1; the 3 points left over remain as damage to the next unit.
  const int32_t fallen = (h * count - struck->hitPointsLeft) / h;
  // Starts at the losses already recorded, so a unit that fell in an earlier round gets no second
  // entry. The first number of a pair stands for an attacker lost, the second for a defender.
  for (int32_t k = struck->lost; k < fallen; ++k) {
    killPairs.emplace_back(sourceStruck ? 1 : 0, sourceStruck ? 0 : 1);
  }
  struck->lost = fallen;
  return true;
}

// Turns the losses recorded in the stacks into work for Update. No unit leaves a list here: the
// counters and the kill queue are filled, the players' loss counts are raised, and the result is
// marked as pending.
bool FightManager::SettleFight() {
  int32_t sourceIds[kListCapacity], targetIds[kListCapacity];
  const int ns = stacksOf(sourceRegion, sourceIds);
  const int nt = stacksOf(targetRegion, targetIds);
  int32_t sourceLost = 0, targetLost = 0, targetLeft = 0, moving = 0;
  for (int i = 0; i < nt; ++i) {
    if (const UnitStack* s = stackAt(targetIds[i])) {
      targetLost += s->lost;
      targetLeft += s->amount - s->lost;
    }
  }
  for (int i = 0; i < ns; ++i) {
    if (const UnitStack* s = stackAt(sourceIds[i])) {
      sourceLost += s->lost;
      // These are the chosen units that survive; they are the ones that move in if the region
      // falls.
      moving += s->movable - s->lost;
    }
  }
  // An unowned region keeps no count.
  if (PlayerRecord* p = playerOwning(targetRegion)) p->Losts = SaturatedAdd(p->Losts, targetLost);
  if (PlayerRecord* p = playerOwning(sourceRegion)) p->Losts = SaturatedAdd(p->Losts, sourceLost);
  // The counter starts at the side's last list slot, with the losses as both remaining and
  // countdown.
  attackerLosses = {ns, sourceLost, static_cast<float>(sourceLost)};
  defenderLosses = {nt, targetLost, static_cast<float>(targetLost)};
  // The region falls when no defender is left, which also holds for a region that had none to
  // begin with and so saw no round.
  conquered = targetLeft == 0 ? 1 : 0;
  logMessage("FightManager: the fight on region %d is settled: the attacker loses %d, the defender %d%s", targetRegion,
             sourceLost, targetLost, conquered ? ", none of whom is left" : "");
  // The fallen are queued in the order in which the rounds killed them, so the losses are played
  // out in that order.
  killQueue.insert(killQueue.end(), killPairs.begin(), killPairs.end());
  killPairs.clear();
  // The transfer is prepared now but waits its turn, because Update finishes the losses first.
  // Without a conquest nobody moves.
  if (conquered) transfer = {ns, moving, static_cast<float>(moving)};
  bombStrike.SetIdle();
  resultPending = 1;
  startExplosion(targetRegion);
  return true;
}

// --- Playing out -----------------------------------------------------------------------------

void FightManager::startExplosion(int32_t region) {
  const MapManager* map = GetMapManager();
  // Leaving the idle value 10.0 is what starts the animation; drawPlayingOut counts up from here.
  explosionTimer = 0.0f;
  Vec3 anchor(0.0f, 0.0f, 0.0f);
  // A region without a group is no error: the explosion then sits at the origin, and the timer
  // still runs, which matters because IsBusy waits for it.
  if (map && region >= 0 && static_cast<size_t>(region) < map->regionGroups.size()) {
    anchor = map->regionGroups[region].anchor;
  }
  explosionPositions[0] = anchor;
  explosionVisible[0] = 1;
  for (int stage = 1; stage < 5; ++stage) {
    explosionVisible[stage] = 0;
    // The later stages are scattered around the anchor, from 50 below to 49 above it on both axes.
    const float dy = static_cast<float>(GameRandomBelow(100) - 50);
    const float dx = static_cast<float>(GameRandomBelow(100) - 50);
    explosionPositions[stage] = Vec3(anchor.x + dx, anchor.y + dy, anchor.z);
  }
}

// Draws the bomb and the explosion and also moves the explosion on, so it has to be called once
// per frame: extra calls make it run faster, and without calls IsBusy would stay true.
void FightManager::drawPlayingOut() {
  float sx = 0.0f, sy = 0.0f;
  GetMapLinks().viewScroll(&sx, &sy);
  const MapManager* map = GetMapManager();
  if (bombVisible && strikeArmed && bombImage && map && sourceRegion >= 0 &&
      static_cast<size_t>(sourceRegion) < map->regionGroups.size()) {
    const Vec3& a = map->regionGroups[sourceRegion].anchor;
    // The picture is 160 pixels square, hence the 80 that centre it on the anchor. Its scale grows
    // with the strike: a bombGrowth of 40 gives half size.
    DrawTransformed(bombImage, 0.0f, 0.0f, 160.0f, 160.0f, static_cast<float>(TruncateToInt(a.x + sx - 80.0f)),
                    static_cast<float>(TruncateToInt(a.y + sy - 80.0f)), 1.0f, bombGrowth / 80.0f, 1.0f, 1.0f, 1.0f,
                    0.5f);
  }
  if (explosionTimer >= 10.0f) return;
  // The sheet has four frames of 160 pixels in a row. Frame 6 lies in column 2 and row 1, so it is
  // cut out at 320, 160.
  const int frame = TruncateToInt(explosionTimer);
  const float fx = static_cast<float>((frame % 4) * 160);
  const float fy = static_cast<float>((frame / 4) * 160);
  for (int stage = 0; stage < 2; ++stage) {
    if (!explosionVisible[stage] || explosionImage == nullptr) continue;
    const Vec3& p = explosionPositions[stage];
    DrawSubArea(explosionImage, fx, fy, fx + 160.0f, fy + 160.0f, static_cast<int16_t>(TruncateToInt(sx - 80.0f + p.x)),
                static_cast<int16_t>(TruncateToInt(sy - 80.0f + p.y)));
  }
  // A stage takes 20 calls at 0.5 each. The first two stages are drawn, the third only lets time
  // pass, and then the timer goes to its idle value: 60 calls in all. It also advances without a
  // picture.
  explosionTimer += 0.5f;
  if (explosionTimer >= 10.0f) {
    explosionTimer = 0.0f;
    if (explosionVisible[0]) {
      explosionVisible[0] = 0;
      explosionVisible[1] = 1;
    } else if (explosionVisible[1]) {
      explosionVisible[1] = 0;
      explosionVisible[2] = 1;
    } else {
      explosionVisible[2] = 0;
      explosionTimer = 10.0f;
    }
  }
}

// One step of whatever is pending, in a fixed order: losses, then the transfer, then the bomb
// strike, then the end of the order. It returns true when nothing is pending or when the order has
// just been finished, and false while something is still being played.
bool FightManager::Update() {
  drawPlayingOut();
  // Losses come before the transfer so that the fallen are gone from the stacks when the survivors
  // move.
  if (attackerLosses.remaining > 0 || defenderLosses.remaining > 0) return stepLosses();
  if (transfer.remaining > 0) {
    stepTransfer();
    return false;
  }
  if (bombStrike.remaining > 0) return stepBombStrike();
  // By now the counters have run out; endOrder calls Clear, which resets resultPending, so it runs
  // once per order.
  if (resultPending == 1) return endOrder();
  return true;
}

bool FightManager::stepLossSide(StepCounter& c, int32_t region, bool attacking, int32_t& pairValue) {
  // The countdown paces the losses. It falls by 0.025 a call, and a unit goes whenever the
  // remaining count is above it, so about 40 calls pass between two units.
  if (static_cast<float>(c.remaining) > c.countdown) {
    RegionState* state = RegionAt(region);
    if (c.slot > 0 && state != nullptr && c.slot <= kListCapacity) {
      UnitStack* s = stackAt(state->units[c.slot - 1]);
      bool taken = false;
      // A dead entry is passed over without counting as a loss. The countdown is still behind, so
      // the next call goes straight on to the slot before it.
      if (s == nullptr) {
        --c.slot;
      } else {
        if (s->lost > 0) {
          s->amount -= 1;
          // The attacker's fallen were among the units chosen to move, so that number has to fall
          // with the amount or too many would move in later.
          if (attacking) s->movable -= 1;
          s->lost -= 1;
          taken = true;
        }
        // The walk goes from the last slot to the first, so removing an emptied stack does not
        // disturb the slots still to be visited. A stack with losses left keeps its slot for the
        // next call.
        if (s->amount <= 0) {
          takeOffList(region, c.slot - 1);
          --c.slot;
        } else if (s->lost <= 0) {
          --c.slot;
        }
      }
      if (taken) {
        // The counter and the queued pair fall together; once the pair reaches 0, stepLosses takes
        // it off the queue.
        c.remaining -= 1;
        pairValue -= 1;
      }
    } else {
      // No slot is left although losses remain: the side is made idle, since Update would
      // otherwise wait for it forever.
      c.SetIdle();
      return false;
    }
  }
  c.countdown -= 0.025f;
  return false;
}

// Plays the fallen one after another from the front of the queue; the pair says which side loses
// the next unit. It returns false in all cases, so Update does not report the order as finished
// yet.
bool FightManager::stepLosses() {
  if (!killQueue.empty()) {
    KillPair& front = killQueue.front();
    if (front.attacker > 0 && attackerLosses.remaining > 0) {
      stepLossSide(attackerLosses, sourceRegion, true, front.attacker);
    } else if (front.defender > 0 && defenderLosses.remaining > 0) {
      stepLossSide(defenderLosses, targetRegion, false, front.defender);
    } else {
      // The fall names a side that has nothing left to take off: it can never be played.
      front.attacker = front.defender = 0;
    }
  }
  // With no pair left there is nothing more to take off, so the counters are made idle even if one
  // still holds a rest, and Update can move on.
  if (killQueue.empty()) {
    defenderLosses.SetIdle();
    bombStrike.SetIdle();
    attackerLosses.SetIdle();
  } else if (killQueue.front().attacker <= 0 && killQueue.front().defender <= 0) {
    // The finished pair goes, and its fall gets an explosion unless one is still running. `front`
    // refers to the removed entry from here on and must not be used.
    killQueue.pop_front();
    if (explosionTimer == 10.0f) startExplosion(targetRegion);
  }
  return false;
}

void FightManager::stepTransfer() {
  StepCounter& c = transfer;
  // The countdown falls by 0.6 a call, so about three units move in five calls.
  if (static_cast<float>(c.remaining) > c.countdown) {
    RegionState* source = RegionAt(sourceRegion);
    // A source or target that is no region any more, or a slot beyond the list, ends the
    // transfer, as it ends the losses: the order comes to its end in the next frame.
    if (source == nullptr || RegionAt(targetRegion) == nullptr || c.slot <= 0 || c.slot > kListCapacity) {
      c.SetIdle();
      return;
    }
    UnitStack* s = stackAt(source->units[c.slot - 1]);
    if (s == nullptr) {
      --c.slot;
    } else {
      const int32_t sel = s->movable;
      bool moved = false;
      if (sel > 0) {
        // The unit is created in the target first and taken from the source only if that worked,
        // so a unit is neither lost nor doubled.
        moved = putUnit(targetRegion, s->type, 1);
        if (moved) {
          s->amount -= 1;
          s->movable -= 1;
        }
      }
      // Everything this stack still had to move is struck from the count in one go, or the
      // transfer would wait for units that cannot arrive.
      if (sel > 0 && !moved) {
        // The target has no room for this stack's units: they stay, the next stack is tried.
        c.remaining -= sel;
        --c.slot;
      } else {
        // An emptied stack leaves the list. One that keeps some units but has none left to move is
        // merely passed. Otherwise the slot stays for the next call.
        if (s->amount <= 0) {
          takeOffList(sourceRegion, c.slot - 1);
          --c.slot;
        } else if (s->movable <= 0) {
          --c.slot;
        }
        if (sel > 0) c.remaining -= 1;
      }
    }
    // The first slot has been dealt with, so the transfer ends whatever the count says.
    if (c.slot <= 0) {
      c.SetIdle();
      return;
    }
  }
  c.countdown -= 0.6f;
}

// ArmBomb sets both the count and bombStep so that, after a first call that only lowers the
// countdown, each call strikes one unit. The bomb's picture grows by bombGrowthStep with each unit
// struck.
bool FightManager::stepBombStrike() {
  StepCounter& c = bombStrike;
  if (static_cast<float>(c.remaining) > c.countdown) {
    if (!strikeStep()) return false;
    bombGrowth += bombGrowthStep;
    c.remaining -= 1;
  }
  c.countdown -= bombStep;
  return false;
}

// Takes one unit from the first stack of the nearest marked region. It returns true while the
// strike may go on; when it returns false it has already made the counter idle.
bool FightManager::strikeStep() {
  const MapManager* map = GetMapManager();
  int32_t struck = -1;
  const int n = map ? (map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions) : 0;
  for (int r = 0; r < n; ++r) {
    // Among equal distances the lower region index wins, as the comparison is strict.
    if (inRange[r] && (struck < 0 || rangeDistance[r] < rangeDistance[struck])) struck = r;
  }
  RegionState* target = RegionAt(struck);
  RegionState* source = RegionAt(sourceRegion);
  // Also reached when no marked region is left, because `struck` is then -1; this is how a strike
  // ends once its region has been emptied.
  if (target == nullptr || source == nullptr) {
    bombStrike.SetIdle();
    return false;
  }
  if (UnitStack* s = stackAt(target->units[0])) {
    s->amount -= 1;
    s->lost += 1;
    // An unowned region has no player record, so each count is raised only if there is one.
    if (PlayerRecord* p = PlayerAt(target->owner)) p->Losts = SaturatedAdd(p->Losts, 1);
    if (PlayerRecord* p = PlayerAt(source->owner)) p->Kills = SaturatedAdd(p->Kills, 1);
    if (s->amount <= 0) takeOffList(struck, 0);
  }
  // The emptied region changes hands and is unmarked so that it is not struck again. One unit of
  // the source's first stack moves in, provided the source can spare it and the target has room.
  if (target->units[0] == -1) {
    inRange[struck] = 0;
    target->owner = source->owner;
    if (canSpare(sourceRegion)) {
      UnitStack* first = stackAt(source->units[0]);
      if (first != nullptr && putUnit(struck, first->type, 0)) {
        first->amount -= 1;
        if (first->amount <= 0) takeOffList(sourceRegion, 0);
      }
    }
  }
  // Tested again because the unit sent above may have been the last one to spare; a source that
  // can spare none ends the strike.
  if (!canSpare(sourceRegion)) {
    bombStrike.SetIdle();
    return false;
  }
  startExplosion(struck);
  return true;
}

// Finishes an order in one of three ways: a bomb strike uses up the source's action, a move or
// conquest gives the target to the source's owner, and a failed attack uses up the source's
// action. All three then clear the state and let the map pick its active region.
bool FightManager::endOrder() {
  MapManager* map = GetMapManager();
  RegionState* source = RegionAt(sourceRegion);
  RegionState* target = RegionAt(targetRegion);
  UnitManager* units = GetUnitManager();
  if (strikeArmed) {
    if (source) source->mayAct = 0;
    sourceRegion = viaRegion = targetRegion = -1;
  } else if (source && target && (source->owner == target->owner || conquered)) {
    // The owner is set before the income is computed, so the count already includes the region in
    // its new hands.
    target->owner = source->owner;
    if (PlayerManager* players = GetPlayerManager()) players->ComputeIncome();
    const int n = map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;
    for (int r = 0; r < n; ++r) {
      RegionState& state = map->regions[r];
      state.selected = 0;
      // Stacks everywhere are made ready for the next order: losses and strikes are cleared and
      // the whole stack is chosen to move again.
      for (int i = 0; i < kListCapacity && state.units[i] != -1; ++i) {
        if (UnitStack* s = stackAt(state.units[i])) {
          s->lost = 0;
          s->strikes = 0;
          s->movable = s->amount;
        }
      }
    }
    target->selected = 1;
    logMessage("FightManager: region %d is player %d's", targetRegion, target->owner);
    // The region just taken or reached becomes the source of the next order. The log line above
    // has to come first, since it still reads targetRegion.
    sourceRegion = targetRegion;
    viaRegion = targetRegion = -1;
    GetFightLinks().reportRegionClick(sourceRegion);
  } else if (source) {
    source->mayAct = 0;
    logMessage("FightManager: region %d held", targetRegion);
  }
  Clear();
  GetFightLinks().pickActiveRegion();
  if (units) {
    // Runs over the whole stack table, so stacks that the region loop above did not reach, as
    // after a failed attack, also start the next fight without old losses or strikes.
    for (UnitStack& s : units->stacks) {
      s.lost = 0;
      s.strikes = 0;
    }
  }
  return true;
}

// --- The step-by-step window ----------------------------------------------------------------

namespace {
/** The fight manager as the step-by-step window drives and reads it. */
class WindowSubject : public FightDetailsSubject {
 public:
  // Holds a reference to the manager and no state of its own, so making a new one for each call
  // costs nothing and loses nothing.
  explicit WindowSubject(FightManager& fight) : f_(fight) {}
  void Clear() override { f_.Clear(); }
  void SetUpFight() override { f_.SetUpFight(); }
  bool ComputeRound() override { return f_.ComputeRound(); }
  bool ApplyRound() override { return f_.ApplyRound(); }
  bool SettleFight() override { return f_.SettleFight(); }
  int RoundCount() const override { return static_cast<int>(f_.rounds.size()); }
  DetailRound Round(int index) const override {
    DetailRound d;
    // An index outside the list yields a default round, whose types are -1.
    if (index < 0 || index >= RoundCount()) return d;
    const FightRound& r = f_.rounds[index];
    d.attackTotal = r.attackTotal;
    d.defenceTotal = r.defenceTotal;
    d.attackRatio = r.attackRatio;
    d.attackFactor = r.attackFactor;
    d.defenceRatio = r.defenceRatio;
    d.defenceFactor = r.defenceFactor;
    d.attackerFastestType = r.attackerFastestType;
    d.attackerFastestSpeed = r.attackerFastestSpeed;
    d.defenderFastestType = r.defenderFastestType;
    d.defenderFastestSpeed = r.defenderFastestSpeed;
    d.attackerWeakestType = r.attackerWeakestType;
    d.attackerWeakestBaseHitPoints = r.attackerWeakestBaseHitPoints;
    d.attackerWeakestStrength = r.attackerWeakestStrength;
    d.attackerWeakestHitPoints = r.attackerWeakestHitPoints;
    d.defenderWeakestType = r.defenderWeakestType;
    d.defenderWeakestBaseHitPoints = r.defenderWeakestBaseHitPoints;
    d.defenderWeakestStrength = r.defenderWeakestStrength;
    d.defenderWeakestHitPoints = r.defenderWeakestHitPoints;
    d.attackValue = r.attackValue;
    d.unitAttack = r.unitAttack;
    d.attackIncrease = r.attackIncrease;
    d.defenceValue = r.defenceValue;
    d.unitDefence = r.unitDefence;
    d.defenceIncrease = r.defenceIncrease;
    d.regionDefence = r.regionDefence;
    d.diff = r.diff;
    d.power = r.power;
    return d;
  }
  const char* EndReason() const override { return f_.endReason; }
  int32_t SourceRegion() const override { return f_.sourceRegion; }
  int32_t TargetRegion() const override { return f_.targetRegion; }
  float UnitCell(bool attacker, UnitTable table, int slot, int unit) const override {
    // `unit` may equal kUnitCells, because a row has that extra cell for its end mark.
    if (slot < 0 || slot >= kMaxStacksPerRegion || unit < 0 || unit > kUnitCells) return -1.0f;
    switch (table) {
      case UnitTable::BaseHitPoints:
        return (attacker ? f_.attackerBaseHitPoints : f_.defenderBaseHitPoints)[slot][unit];
      case UnitTable::Strength: return (attacker ? f_.attackerStrength : f_.defenderStrength)[slot][unit];
      default: return (attacker ? f_.attackerHitPoints : f_.defenderHitPoints)[slot][unit];
    }
  }
  KGraphic* FillPicture() const override { return f_.explosionImage; }

 private:
  FightManager& f_;
};
}  // namespace

bool FightManager::OpenDetails() {
  // The subject lives on the stack for this one call, so the window may use it during the call but
  // must not keep a pointer to it.
  WindowSubject subject(*this);
  return details.OpenDetails(subject);
}

void FightManager::HandleDetailsInput() {
  WindowSubject subject(*this);
  details.HandleDetailsInput(subject);
}

void FightManager::DrawDetails() {
  WindowSubject subject(*this);
  details.DrawDetails(subject);
}

// --- The bomb --------------------------------------------------------------------------------

bool FightManager::ShowMessage(int32_t region) {
  bombRegion = region;
  for (int i = 0; i < 3; ++i) {
    char key[64];
    // The three lines of the box have keys that differ in their last digit, 0 to 2.
    std::snprintf(key, sizeof key, "LAUNCH_ATOMIC_BOMB_%d", i);
    copyKeyText(boxLines[i], key);
  }
  boxOffersNeverAgain = 0;
  bombQuestion = 1;
  boxShown = 1;
  bombTargetMode = 0;
  return false;
}

void FightManager::ArmBomb(int32_t region) {
  // A region is taken as a target only after the question has been answered with OK.
  if (!bombTargetMode) return;
  // The box and the choice end before the checks below, so a launch that is refused leaves no
  // question open either.
  bombQuestion = bombTargetMode = boxShown = 0;
  RegionState* from = RegionAt(bombRegion);
  const MapManager* map = GetMapManager();
  CardManager* cards = GetCardManager();
  if (from == nullptr || !GetPlayerManager() || !GetPlayerManager()->IsPlayer(from->owner)) return;
  // Only the player whose turn it is fires, and only a card of its own.
  if (from->owner != CurrentPlayer()) return;
  if (RegionAt(region) == nullptr || cards == nullptr) return;
  int card = -1;
  for (int i = 0; i < kMaxCardsPerRegion && from->cards[i] != -1; ++i) {
    const CardKind* kind = cards->KindOfInstance(from->cards[i]);
    // The walk does not stop at a hit, so with several such cards the last one in the list is
    // used.
    if (kind != nullptr && kind->effect == ATOMIC) card = i;
  }
  // The card may have gone since the question was asked: then there is nothing to launch.
  if (card < 0) return;

  // Marks just the chosen region, replacing whatever SelectRegionsInRange had marked; strikeStep
  // picks its region from these marks.
  for (uint8_t& flag : inRange) flag = 0;
  inRange[region] = 1;
  int32_t units = 0;
  const int n = map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;
  for (int r = 0; r < n; ++r) {
    if (!inRange[r]) continue;
    int32_t ids[kListCapacity];
    const int k = stacksOf(r, ids);
    for (int i = 0; i < k; ++i) {
      if (const UnitStack* s = stackAt(ids[i])) units += s->amount;
    }
  }
  // One step per unit in the marked region; with 5 units both values start at 5.
  bombStrike.remaining = units;
  bombStrike.countdown = static_cast<float>(units);

  CardInstance& instance = cards->instances[from->cards[card]];
  // One use of the card is spent. When none is left its instance is marked as used and the card
  // leaves the region's list.
  instance.amount -= 1;
  if (instance.amount < 1) {
    instance.used = 1;
    RemoveFromList(from->cards, kMaxCardsPerRegion, card);
  }

  // From here Update takes over: it plays the strike and then calls endOrder, where strikeArmed
  // selects the bomb's branch.
  resultPending = 1;
  strikeArmed = 1;
  bombVisible = 1;
  bombGrowth = 0.0f;
  bombGrowthStep = 1.0f;
  bombStep = 1.0f;
  bombStrike.slot = region;
  startExplosion(region);
}

// Marks the regions the bomb can reach from sourceRegion, stores their distances and returns how
// many there are. Without a map it returns 0 and leaves the earlier marks as they were.
int32_t FightManager::SelectRegionsInRange() {
  const MapManager* map = GetMapManager();
  const PlayerManager* players = GetPlayerManager();
  if (map == nullptr) return 0;
  const int n = map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;
  const bool hasSource = sourceRegion >= 0 && static_cast<size_t>(sourceRegion) < map->regionGroups.size();
  const Vec3 from = hasSource ? map->regionGroups[sourceRegion].anchor : Vec3(0.0f, 0.0f, 0.0f);
  const int32_t c = CurrentPlayer();
  int32_t count = 0;
  for (int r = 0; r < n; ++r) {
    inRange[r] = 0;
    // A region without a group borrows the source's own anchor and so has distance 0. Without a
    // source, distances are measured from the origin.
    const Vec3 anchor = static_cast<size_t>(r) < map->regionGroups.size() ? map->regionGroups[r].anchor : from;
    const Vec3 d(anchor.x - from.x, anchor.y - from.y, anchor.z - from.z);
    const float length = d.Length();
    // The stored distance is cut to a whole number and serves for ordering; the range test uses
    // the exact length. With a range of 100, a region at 100.4 is stored as 100 but is out of
    // reach.
    rangeDistance[r] = TruncateToInt(length);
    const int32_t owner = map->regions[r].owner;
    const bool mate = players != nullptr && players->AreTeamMates(c, owner);
    // The source itself, the current player's own regions and those of team mates are left out
    // however near they are.
    if (static_cast<float>(bombRange) >= length && r != sourceRegion && owner != c && !mate) {
      inRange[r] = 1;
      ++count;
    }
  }
  return count;
}

// --- The message box -------------------------------------------------------------------------

BoxLayout GameBoxLayout() {
  // Computed afresh for drawing and for input alike, so both see the same positions. On a screen
  // 768 high with a box of 200, `by` is 184 and `cy` is 284: the box sits half its height above
  // the centred position, and `cy` is the top it would have if centred.
  BoxLayout l{};
  GetFightLinks().boxPictures(&l.box, &l.checkBox, &l.ok);
  GetGameHost().screenSize(&l.W, &l.H);
  const int w = sizeOf(l.box, true), h = sizeOf(l.box, false);
  l.w2 = sizeOf(l.ok, true);
  l.h2 = sizeOf(l.ok, false);
  l.bx = (l.W - w) / 2;
  l.by = (l.H - 2 * h) / 2;
  l.cy = (l.H - h) / 2;
  return l;
}

void DrawBoxPicture(const BoxLayout& l, float alpha) {
  if (!l.box) return;
  DrawScaled(l.box, 0.0f, 0.0f, static_cast<float>(sizeOf(l.box, true)), static_cast<float>(sizeOf(l.box, false)),
             static_cast<float>(l.bx), static_cast<float>(l.by), 1.0f, 1.0f, 1.0f, 1.0f, alpha);
}

void DrawBoxLine(const BoxLayout& l, int line, const char* text) {
  // Lines are centred over the whole screen width, not over the box. On a screen 768 high they
  // stand at 192, 222 and 252.
  if (KFont* font = GetMapLinks().font()) font->drawCentered(text, 0, l.W, l.H / 4 + 30 * line, 0.0f);
}

bool MouseOnBoxOk(const BoxLayout& l) {
  int mx = -1, my = -1;
  GetGameHost().mousePosition(&mx, &my);
  // The same offsets as in DrawBoxOk, so the area that reacts is the one where the button is
  // drawn. Without a picture its size is 0 and it cannot be hit.
  return inside(mx, my, l.bx + 30, l.by + 200, l.bx + 30 + l.w2, l.by + 200 + l.h2);
}

void DrawBoxOk(const BoxLayout& l) {
  if (!l.ok) return;
  const float x = static_cast<float>(l.bx + 30), y = static_cast<float>(l.by + 200);
  const float w2 = static_cast<float>(l.w2), h2 = static_cast<float>(l.h2);
  DrawScaled(l.ok, 0.0f, 0.0f, w2, h2, x, y, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  // Under the mouse the button is drawn again with its blue taken out: the highlight.
  if (MouseOnBoxOk(l)) DrawScaled(l.ok, 0.0f, 0.0f, w2, h2, x, y, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f);
}

bool FightManager::BoxHolds(int x, int y) const {
  // While a target is being chosen the box is still drawn but counts as holding nothing, so a
  // point beneath it can be picked on the map.
  if (!boxShown || bombTargetMode) return false;
  const BoxLayout l = GameBoxLayout();
  return inside(x, y, l.bx, l.by, l.bx + sizeOf(l.box, true), l.by + sizeOf(l.box, false));
}

void FightManager::DrawMessage() {
  if (!boxShown) return;
  const BoxLayout l = GameBoxLayout();
  KFont* font = GetMapLinks().font();
  // The box turns half transparent while the player chooses a target, so the regions behind it can
  // be seen.
  const float alpha = bombTargetMode ? 0.5f : 1.0f;
  DrawBoxPicture(l, alpha);
  // The colour is set on the shared font before the lines are drawn, because DrawBoxLine uses
  // whatever colour the font has.
  if (font) font->setColor(1.0f, 0.0f, 0.0f, alpha);
  if (boxOffersNeverAgain) {
    if (l.checkBox) {
      DrawSubArea(l.checkBox, 0.0f, 0.0f, 19.0f, 19.0f, static_cast<int16_t>(l.bx + 33), static_cast<int16_t>(l.cy + 51));
    }
    if (font) {
      const char* label = MessageText("NEVER_SHOW_AGAIN_1");
      font->drawLeft(label, l.bx + 62, l.cy + 51, 0.0f);
      font->drawLeft(label, l.bx + 33, l.cy + 81, 0.0f);
    }
  }
  for (int i = 0; i < 3; ++i) DrawBoxLine(l, i, boxLines[i]);
  DrawBoxOk(l);
}

void FightManager::HandleMessageInput() {
  // During the choice of a target the box takes no clicks, just as BoxHolds reports.
  if (!boxShown || bombTargetMode) return;
  // The end-of-game window is drawn over the box: a press on its OK button is the window's, and
  // the box (a lost player's move turn still opens one) must not take it first.
  if (const TurnManager* turns = GetTurnManager(); turns != nullptr && turns->IsGameOver()) return;
  const BoxLayout l = GameBoxLayout();
  int mx = -1, my = -1;
  GetGameHost().mousePosition(&mx, &my);
  const GameHost& host = GetGameHost();
  // 19 by 19 pixels, the same place where DrawMessage puts the tick box. A click switches the
  // message off for the future and closes the box in one go.
  if (boxOffersNeverAgain && inside(mx, my, l.bx + 33, l.cy + 51, l.bx + 52, l.cy + 70)) {
    if (host.takeLeftClick()) {
      boxShown = 0;
      bombTargetMode = 0;
      host.setOption(HostOption::MsgboxEnoughUnit, 0);
      host.setOption(HostOption::OptionsChanged, 1);
    }
    return;
  }
  // A second area of 19 by 19 pixels closes the box without changing an option or going on to a
  // bomb target.
  if (inside(mx, my, l.bx + 233, l.by + 21, l.bx + 252, l.by + 40)) {
    if (host.takeLeftClick()) {
      boxShown = 0;
      bombTargetMode = 0;
    }
    return;
  }
  if (MouseOnBoxOk(l)) {
    if (!host.takeLeftClick()) return;
    // For a bomb question OK leaves the box open with a new text and starts the choice of a
    // target, which ArmBomb or ResetOrderRegions ends. For other messages it just closes the box.
    if (bombQuestion) {
      CopyBoxTexts("SELECT_THE_REGION", boxLines);
      boxOffersNeverAgain = 0;
      bombTargetMode = 1;
    } else {
      boxShown = 0;
    }
  }
}
