/*
 * Holds unit types, stacks and waiting lists in fixed arrays that refer to one another by index: a
 * region's or player's list names stack slots, and a stack names a type. Slot work goes to an
 * ItemStore built over these arrays, while the code here supplies what is particular to units: the
 * price test, the payment and the file fields. A purchase starts from the highlighted shop entry
 * and the current player's waiting list; placement takes that list's chosen entry and the selected
 * region. Saved types must be read before stacks, and stacks before waiting lists, because each
 * parser checks its ids against the table read before it.
 */
#include "UnitManager.h"

#include <cstring>
#include <string>

#include "GameFiles.h"
#include "GameLimits.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GameRandom.h"
#include "ItemStore.h"
#include "KLog.h"
#include "MapDrawing.h"
#include "MapLinks.h"
#include "PlayerManager.h"
#include "TextFields.h"

namespace {

UnitManager* unitManager = nullptr;

// The braces zero the remaining fields, `killed` among them, so a fresh stack is an occupied slot
// holding one unit, with no losses or strikes carried over from the slot's last use.
UnitStack freshStack(int32_t type, int32_t movable) {
  UnitStack stack{};
  stack.type = type;
  stack.amount = 1;
  stack.movable = movable;
  return stack;
}

const ItemStoreTexts kUnitTexts = {"Units", "stack slots", "unit type", kMsgUnitsOnYourColour, kMsgNoSpotForUnit,
                                   kMsgUnitTooDear, kMsgUnitAdded, kMsgUnitCreated};

}  // namespace

// How the item store reads a stack: `killed` frees its slot, `movable` marks the chosen one.
struct StackFields {
  static bool isFree(const UnitStack& stack) { return stack.killed != 0; }
  static void setFree(UnitStack& stack) { stack.killed = 1; }
  // This overload answers a reference so that the store can change the chosen count in place; the
  // const one below only reads it.
  static int32_t& chosen(UnitStack& stack) { return stack.movable; }
  static int32_t chosen(const UnitStack& stack) { return stack.movable; }
  static UnitStack make(int32_t type, int32_t movable) { return freshStack(type, movable); }
};

float UnitStrengthFactor() {
  if (GameMode != 0) return 1.0f;
  const int32_t strength = GetMapLinks().chosenSettings().UnitStrength;
  if (strength == 1) return 0.75f;
  if (strength == 3) return 1.5f;
  return 1.0f;
}

float UnitType::GetScaledHitPoints() const {
  // A type with 10 hit points at strength 1 fights with 7.5. One with 1 would get 0.75 and is
  // raised to 1, as is a type whose file gave zero or a negative number.
  const float scaled = UnitStrengthFactor() * hitPoints;
  return scaled < 1.0f ? 1.0f : scaled;
}

// The const methods cannot call this non-const accessor, so they use the Store's static functions
// and pass the arrays themselves.
UnitManager::Store UnitManager::store() { return Store(stacks, stackCount, kMaxUnitStacks, kMaxStackAmount, kUnitTexts); }

bool UnitManager::IsLiveStack(int32_t id) const { return Store::IsLiveIn(stacks, stackCount, kMaxUnitStacks, id); }

int32_t UnitManager::LiveUnits(const int32_t* list, int capacity, int32_t enough) const {
  int32_t total = 0;
  // A dead id is skipped, whereas -1 ends the list. Counting stops once `enough` is reached, and
  // the last stack may overshoot it: amounts 1 and 5 with `enough` 2 add up to 6, and the return
  // cuts that to 2.
  for (int i = 0; i < capacity && list[i] != -1 && total < enough; ++i) {
    if (IsLiveStack(list[i]) && stacks[list[i]].amount > 0) total = SaturatedAdd(total, stacks[list[i]].amount);
  }
  return total < enough ? total : enough;
}

int32_t* UnitManager::pendingList(int32_t player) {
  return player >= 0 && player < kMaxPlayers ? pendingUnits[player] : nullptr;
}

// --- Lifecycle -------------------------------------------------------------------------------

bool UnitManager::Init() {
  computerChoice = 0;
  typeCount = 0;
  typesFull_ = false;
  for (UnitType& type : types) type = UnitType{};
  // The types must be in place before the shop and the stacks are filled, since both steps below
  // use typeCount.
  LoadTypes();
  chosenEntry = -1;
  // Entry s sells type s and starts unhighlighted. The 1 is the value an entry's `highlighted`
  // takes when it is chosen, as the next line does for the first one.
  for (int s = 0; s < kMaxUnitTypes; ++s) shop[s] = UnitShopSlot{s, 1, 0};
  if (typeCount > 0) shop[0].highlighted = shop[0].highlightValue;
  // Without unit types there is no type to draw: the slots keep type 0 and no draw is taken.
  for (UnitStack& stack : stacks) stack = freshStack(GameRandomBelow(typeCount), 0);
  // The stacks filled above are only initial contents: with the count at 0 none of them is in use
  // yet.
  stackCount = 0;
  for (PendingUnitList& list : pendingUnits) ClearList(list, kWaitingCapacity);
  parsedPlayer = -1;
  return true;
}

// --- units_info.txt --------------------------------------------------------------------------

bool UnitManager::LoadTypes() {
  // Init clears typesFull_ before this call. If the flag were still set from an earlier load, a
  // surplus of types would be skipped without a log line.
  return ReadMapDataFile(unitsReader, "units_info.txt", [this](const char* line) { ParseTypeLine(line); },
                         [this] { typeCount = 0; });
}

bool UnitManager::LoadSavedTypes() {
  return ReadSaveFile(
      unitsReader, "units_info.txt", [this](const char* line) { ParseTypeLine(line); },
      [this] {
        typeCount = 0;
        typesFull_ = false;
      });
}

// Lines fill types[typeCount] until "---" closes the block and moves on, so a last block without
// "---" is not counted. The `id:` line that SaveTypes writes has no branch here: a type's index is
// its position in the file.
void UnitManager::ParseTypeLine(const char* line) {
  if (typeCount < 0 || typeCount >= kMaxUnitTypes) {
    // Only a further `name:` line proves that there is another type, so other lines after the last
    // accepted block raise no false alarm. The flag keeps the log to one line per load.
    if (!typesFull_ && AfterKey(line, "name:")) {
      typesFull_ = true;
      logMessage("Units: more than %d unit types, the rest skipped FAILED", kMaxUnitTypes);
    }
    return;
  }
  UnitType& type = types[typeCount];
  const char* v = nullptr;
  int32_t number = 0;
  if ((v = AfterKey(line, "name:"))) {
    CopyText(type.name, v);
  } else if ((v = AfterKey(line, "icon:"))) {
    type.icon = NonNegative(ParseDecimal(v), "unit icon");
  } else if ((v = AfterKey(line, "saleable:"))) {
    // Cleared first, so that the line replaces the mask instead of adding to it. Players 0 and 2
    // give 1 + 4 = 5.
    type.saleable = 0;
    for (int32_t player : ListNumbers(v, false)) {
      // The range test comes before the shift, because shifting by a negative or too large count
      // is undefined.
      if (player >= 0 && player < kMaxPlayers) {
        type.saleable |= 1 << player;
      } else {
        logMessage("Units: unit type %d is saleable to player %d outside 0..%d, skipped FAILED", typeCount, player,
                   kMaxPlayers - 1);
      }
    }
  } else if ((v = AfterKey(line, "attack:"))) {
    ParseValue(v, &number);
    type.attack = Bounded(number, -kMaxUnitValue, kMaxUnitValue, "unit attack");
  } else if ((v = AfterKey(line, "defense:"))) {
    ParseValue(v, &number);
    type.defense = Bounded(number, -kMaxUnitValue, kMaxUnitValue, "unit defence");
  } else if ((v = AfterKey(line, "hp:"))) {
    ParseValue(v, &number);
    type.SetHitPoints(static_cast<float>(Bounded(number, -kMaxUnitHitPoints, kMaxUnitHitPoints, "unit hit points")));
  } else if ((v = AfterKey(line, "speed:"))) {
    ParseValue(v, &number);
    type.speed = Bounded(number, -kMaxUnitValue, kMaxUnitValue, "unit speed");
  } else if (ParseCostLine(line, type.costs, "unit cost")) {
  } else if ((v = AfterKey(line, "recruits:"))) {
    ParseValue(v, &number);
    // The lower bound is 0, unlike for attack or defence: BuyUnit subtracts this cost, so a
    // negative one would hand out recruits.
    type.recruitsCost = Bounded(number, 0, kMaxResourceAmount, "unit recruits cost");
  } else if (AfterKey(line, "---")) {
    ++typeCount;
  }
}

bool UnitManager::SaveTypes() {
  SaveFileWriter out("units_info.txt");
  const int32_t players = CurrentPlayerCount();
  for (int k = 0; k < typeCount && k < kMaxUnitTypes; ++k) {
    const UnitType& type = types[k];
    out.line("id:%d", k);
    out.line("name:%s", type.name);
    // The key is written only with the first player found, so the line is left out when no bit is
    // set. Mask 5 in a game of three players gives "saleable:0,2,".
    bool any = false;
    for (int p = 0; p < players && p < kMaxPlayers; ++p) {
      if (!(type.saleable & (1 << p))) continue;
      if (!any) out.text("saleable:");
      any = true;
      out.text("%d,", p);
    }
    if (any) out.line("%s", "");
    out.line("icon:%d", type.icon);
    out.line("attack:%d", type.attack);
    out.line("defense:%d", type.defense);
    // The unscaled hit points are written, so the strength factor is not applied twice after
    // loading. The file takes whole numbers: 12.5 would be written as 12.
    out.line("hp:%d", TruncateToInt(type.hitPoints));
    out.line("speed:%d", type.speed);
    for (int i = 0; i < 3; ++i) out.line("%s:%d", MapResourceName(i), type.costs[i]);
    out.line("recruits:%d", type.recruitsCost);
    out.line("---");
  }
  return out.finish();
}

// --- Slots, lists and prices -----------------------------------------------------------------

const UnitType* UnitManager::TypeOfStack(int32_t id) const {
  // The slot must be known to be live before its type is read, as this test also guards the index
  // into `stacks`.
  if (!IsLiveStack(id)) return nullptr;
  const int32_t type = stacks[id].type;
  return type >= 0 && type < typeCount && type < kMaxUnitTypes ? &types[type] : nullptr;
}

bool UnitManager::AddUnitToRegion(int32_t region, int32_t type, int32_t movable) {
  RegionState* state = RegionAt(region);
  return state != nullptr && store().AddToRegion(state->units, kMaxStacksPerRegion, type, movable);
}

int UnitManager::ChosenPendingEntry(int32_t player) const {
  if (player < 0 || player >= kMaxPlayers) return -1;
  return Store::ChosenEntryIn(stacks, stackCount, kMaxUnitStacks, pendingUnits[player]);
}

bool UnitManager::CanPay(int32_t player, int32_t type) const {
  const PlayerRecord* record = PlayerAt(player);
  if (record == nullptr || type < 0 || type >= typeCount || type >= kMaxUnitTypes) return false;
  const UnitType& t = types[type];
  for (int i = 0; i < 3; ++i) {
    // Having exactly the price is enough: a cost of 5 with 5 in stock passes.
    if (t.costs[i] > record->resources[i]) return false;
  }
  return t.recruitsCost <= record->recruits;
}

bool UnitManager::IsAffordable(int32_t player, int32_t type) const {
  // The order matters: CanPay rejects a type outside the table before types[type] is read, and the
  // player's range is tested before the shift.
  return CanPay(player, type) && player >= 0 && player < kMaxPlayers && (types[type].saleable & (1 << player));
}

// --- Shop and purchase -----------------------------------------------------------------------

bool UnitManager::RefreshShop() {
  const int32_t p = CurrentPlayer();
  const int count = typeCount < kMaxUnitTypes ? typeCount : kMaxUnitTypes;
  return RefreshShopEntries(
      shop, count, chosenEntry, [&](int s) { return IsAffordable(p, shop[s].type); }, [] {});
}

void UnitManager::ChooseForComputer() {
  const int32_t p = CurrentPlayer();
  const int count = typeCount < kMaxUnitTypes ? typeCount : kMaxUnitTypes;
  ChooseShopEntry(
      shop, count, computerChoice, [&](int s) { return IsAffordable(p, shop[s].type); },
      [&](int s) {
        const UnitType& t = types[shop[s].type];
        // Recruits weigh the same as each resource in this price. The sum is 64-bit because four
        // 32-bit costs can exceed that range: four times 1,000,000,000 is already too much.
        return static_cast<int64_t>(t.costs[0]) + t.costs[1] + t.costs[2] + t.recruitsCost;
      });
}

bool UnitManager::BuyUnit() {
  const int32_t p = CurrentPlayer();
  const int count = typeCount < kMaxUnitTypes ? typeCount : kMaxUnitTypes;
  const int entry = HighlightedEntry(shop, count);
  // With nothing highlighted the type is -1, which CanPay also refuses. This test looks at the
  // stock only; the saleable mask counts where the shop entries are evaluated, through
  // IsAffordable.
  return store().Buy(
      p, pendingList(p), entry < 0 ? -1 : shop[entry].type, [&](int32_t type) { return CanPay(p, type); },
      [&](int32_t type) {
        // The record is not tested for null here because CanPay answers false without one. The
        // payment may therefore run only after that test has passed for the same player and type.
        PlayerRecord* record = PlayerAt(p);
        for (int i = 0; i < 3; ++i) record->resources[i] -= types[type].costs[i];
        record->recruits -= types[type].recruitsCost;
      });
}

// --- Placement and deliveries ----------------------------------------------------------------

bool UnitManager::PlacePendingUnit() {
  const int32_t p = CurrentPlayer();
  const MapManager* map = GetMapManager();
  // Without a map manager the region index is -1, the same value that means no region.
  RegionState* region = RegionAt(map != nullptr ? map->selectedRegion : -1);
  return store().PlaceChosen(p, pendingList(p), region, region ? region->units : nullptr, kMaxStacksPerRegion, 0);
}

bool UnitManager::DeliverToPending(int32_t player, DeliveryChannel& channel) {
  return store().DeliverToWaiting(player, pendingList(player), channel, typeCount);
}

bool UnitManager::DeliverToRegion(int32_t region, DeliveryChannel& channel) {
  RegionState* state = RegionAt(region);
  return store().DeliverToRegion(state, state ? state->units : nullptr, kMaxStacksPerRegion, channel, typeCount);
}

// --- units.txt and units_to_be_added.txt -----------------------------------------------------

bool UnitManager::SaveStacks() {
  SaveFileWriter out("units.txt");
  // Only the killed mark, amount and type are handed over for saving. Chosen units, losses,
  // remaining hit points and strikes are not, and ParseStackLine's reset callback zeroes them. The
  // "killed:" key must match the one given to the reader there.
  const SlotTableView view{"nbUnitsAvailable:", "killed:", kMaxUnitStacks,
                           [this](int32_t s) { return stacks[s].killed != 0; },
                           [this](int32_t s) { return stacks[s].amount; }, [this](int32_t s) { return stacks[s].type; }};
  WriteSlotTable(out, view, stackCount);
  return out.finish();
}

bool UnitManager::LoadStacks() {
  const bool read = ReadSaveFile(
      unitsReader, "units.txt", [this](const char* line) { ParseStackLine(line); },
      [this] {
        // -1 marks that the header has not been completed yet, which tells it apart from a table
        // of 0 stacks.
        stackCount = -1;
        stacksFull_ = false;
      });
  if (stackCount < 0) stackCount = 0;  // a file without its header's "---"
  return read;
}

void UnitManager::ParseStackLine(const char* line) {
  const SlotTableReader reader{
      "killed:", "unit stack", kMaxUnitStacks, [this](int32_t s) { stacks[s] = UnitStack{}; },
      [this](int32_t s, bool free) { stacks[s].killed = free ? 1 : 0; },
      [this](int32_t s, int32_t amount) { stacks[s].amount = amount; },
      [this](int32_t s, int32_t type) { stacks[s].type = type; },
      [this](int32_t s) {
        UnitStack& stack = stacks[s];
        // A free slot keeps whatever type and amount it was given, since neither is used until the
        // slot is filled anew.
        if (stack.killed) return;
        // This needs the types of the same save to be loaded already. With 12 types, a saved type
        // 12 becomes 0. With no types at all it also becomes 0, and TypeOfStack still answers
        // null.
        if (stack.type < 0 || stack.type >= typeCount) {
          logMessage("Units: saved stack %d has the type %d outside 0..%d, type 0 taken FAILED", s, stack.type,
                     typeCount - 1);
          stack.type = 0;
        }
        // An amount of 0 is accepted: such a stack stays live, but LiveUnits counts nothing for
        // it.
        stack.amount = Bounded(stack.amount, 0, kMaxStackAmount, "saved stack amount");
      }};
  reader.parse(line, stackCount, stacksFull_);
}

bool UnitManager::SaveUnitsToBeAdded() {
  SaveFileWriter out("units_to_be_added.txt");
  WritePlayerLists(out, "Units:", pendingUnits, CurrentPlayerCount());
  return out.finish();
}

bool UnitManager::LoadUnitsToBeAdded() {
  // All lists are emptied first, so a player whom the file does not mention ends with no waiting
  // units instead of keeping the earlier ones.
  for (PendingUnitList& list : pendingUnits) ClearList(list, kWaitingCapacity);
  parsedPlayer = -1;
  return ReadSaveFile(unitsReader, "units_to_be_added.txt", [this](const char* line) { ParsePendingLine(line); });
}

void UnitManager::ParsePendingLine(const char* line) {
  // Lines arrive one at a time, so parsedPlayer remembers between calls whose list is being read.
  ParsePlayerListLine(line, "Units:", parsedPlayer, pendingUnits, [this](int32_t id) { return IsLiveStack(id); },
                      "waiting unit");
}

// --- The singleton ---------------------------------------------------------------------------

UnitManager* GetUnitManager() { return unitManager; }

UnitManager* NewUnitManager() {
  // The parentheses zero the plain members before Init runs; without them counts and arrays would
  // start undefined. An earlier manager is not deleted here, so it has to be removed or exchanged
  // first.
  unitManager = new UnitManager();
  return unitManager;
}

void DeleteUnitManager() {
  delete unitManager;
  unitManager = nullptr;
}

UnitManager* ExchangeUnitManager(UnitManager* manager) {
  UnitManager* previous = unitManager;
  // Nothing is deleted in the exchange. DeleteUnitManager frees whichever manager is in place, so
  // the previous one must be put back before that call is meant for it.
  unitManager = manager;
  return previous;
}
