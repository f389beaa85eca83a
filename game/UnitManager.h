// The units of a game: the map's unit types, the 510 stack slots that every region's units and
// every waiting unit occupy, the unit shop, each player's units waiting to be placed, the
// purchase, placement and delivery of units, and the three unit files of a saved game
// (units_info.txt, units.txt, units_to_be_added.txt).
#pragma once

#include <cstdint>

#include "ItemSlots.h"
#include "KeyValueReader.h"
#include "MapManager.h"

struct UnitType {
  float hitPoints;
  char name[128];
  int32_t icon;      // cell of the army picture: the column of icons, y = 55 icon (ArmyIconSource)
  int32_t saleable;  // bit p set: player p may buy the type
  int32_t attack;
  int32_t defense;
  int32_t speed;
  int32_t costs[3];
  int32_t recruitsCost;

  float GetHitPoints() const { return hitPoints; }
  void SetHitPoints(float value) { hitPoints = value; }
  /** The hit points that fights use: scaled by the quick battle's unit strength, at least 1. */
  float GetScaledHitPoints() const;
};

/** The unit-strength factor: in a quick battle 0.75 at level 1, 1.5 at level 3, 1.0 otherwise; 1.0 in a campaign. */
float UnitStrengthFactor();

struct UnitStack {
  int32_t type;
  int32_t amount;
  int32_t movable;  // region: units chosen for the next order; waiting list: the chosen entry
  uint8_t killed;   // 1: the slot is free
  int32_t lost;
  int32_t hitPointsLeft;
  int32_t strikes;
};

struct UnitShopSlot {
  int32_t type;
  int32_t highlightValue;
  int32_t highlighted;
};

using PendingUnitList = WaitingList;

struct StackFields;
template <typename Record, typename Fields>
class ItemStore;

class UnitManager {
 public:
  bool Init();
  bool Release() { return true; }

  bool LoadTypes();
  void ParseTypeLine(const char* line);

  bool RefreshShop();
  bool BuyUnit();
  void ChooseForComputer();
  bool PlacePendingUnit();
  bool DeliverToPending(int32_t player, DeliveryChannel& channel);
  bool DeliverToRegion(int32_t region, DeliveryChannel& channel);

  bool SaveTypes();
  bool SaveStacks();
  bool SaveUnitsToBeAdded();
  bool LoadSavedTypes();
  bool LoadStacks();
  void ParseStackLine(const char* line);
  bool LoadUnitsToBeAdded();
  void ParsePendingLine(const char* line);

  /** Each of the type's costs at most the player's stock (the saleable mask is not looked at). */
  bool CanPay(int32_t player, int32_t type) const;
  /** CanPay, and player `player` may buy the type. */
  bool IsAffordable(int32_t player, int32_t type) const;

  bool IsLiveStack(int32_t id) const;
  /**
   * The units of the live stacks that a region's list (`capacity` ids, -1 after the last) names,
   * counted up to `enough`: an id of no live stack, and an amount below 1, count none.
   */
  int32_t LiveUnits(const int32_t* list, int capacity, int32_t enough = INT32_MAX) const;
  /** The type of stack `id`, or null when the id or its type names none. */
  const UnitType* TypeOfStack(int32_t id) const;
  /** The waiting list's chosen entry: the index of its first entry with units chosen, -1 when none is. */
  int ChosenPendingEntry(int32_t player) const;

  /**
   * One unit of type `type` joins region `region`: the region's stack of that type grows, or a
   * new stack with `movable` chosen units is appended. False when the region already holds 10
   * stacks of other types, or no stack slot is free.
   */
  bool AddUnitToRegion(int32_t region, int32_t type, int32_t movable);

  // --- Data: read and written by the other managers and the interface ------------------------
  KeyValueReader unitsReader;
  UnitType types[kMaxUnitTypes];
  int32_t typeCount;
  UnitShopSlot shop[kMaxUnitTypes];
  UnitStack stacks[kMaxUnitStacks];
  int32_t stackCount;
  PendingUnitList pendingUnits[kMaxPlayers];
  int32_t computerChoice;
  int32_t chosenEntry;
  int32_t parsedPlayer;

 private:
  using Store = ItemStore<UnitStack, StackFields>;
  /** The item store over the stacks and the waiting lists. */
  Store store();
  /** Player `player`'s waiting list; null for no player. */
  int32_t* pendingList(int32_t player);
  bool typesFull_ = false;
  bool stacksFull_ = false;
};

UnitManager* GetUnitManager();
UnitManager* NewUnitManager();
void DeleteUnitManager();
/**
 * Puts `manager` (null: none) in the singleton's place and answers the one that was there, which
 * the caller gives back the same way: a check of a save reads into managers of its own while the
 * running game's wait. The caller owns the manager it put in.
 */
UnitManager* ExchangeUnitManager(UnitManager* manager);
