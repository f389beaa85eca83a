// The store under the units and the cards: one table of item slots (unit stacks, card
// instances) that are taken, freed and reused; the per-player waiting lists of bought or
// delivered items with their one chosen entry; the region lists that placed items join; and the
// rules of a purchase, a placement and a reinforcement delivery with their refusals, sounds and
// messages. A manager keeps its own records and lists (the save files and the interface read them
// by name) and makes a store over them when it acts; `Fields` tells the store how its records
// mark a free slot and a chosen item.
#pragma once

#include <cstdint>

#include "GameFiles.h"
#include "GameLinks.h"
#include "ItemSlots.h"
#include "KLog.h"
#include "MapManager.h"
#include "PlayerManager.h"

/** How one kind of item is named in the log and which messages its operations post. */
struct ItemStoreTexts {
  const char* component;  // log prefix: "Units"
  const char* slots;      // "stack slots"
  const char* type;       // "unit type"
  int32_t wrongRegion;    // refusal: placement on a region that is not the player's
  int32_t noSpot;         // refusal: the waiting list is full
  int32_t tooDear;        // refusal: nothing highlighted, or not enough resources
  int32_t placed;         // information: an item was placed
  int32_t created;        // information: an item was bought
};

/**
 * `Fields` gives, for a `Record` with `type` and `amount`: `isFree(record)`, `setFree(record)`,
 * `chosen(record)` (a reference to the chosen mark) and `make(type, chosen)` (a new record).
 */
template <typename Record, typename Fields>
class ItemStore {
 public:
  /** `maxAmount`: the most one record may hold; a full record on a region takes no more. */
  ItemStore(Record* records, int32_t& count, int32_t capacity, int32_t maxAmount, const ItemStoreTexts& texts)
      : records_(records), count_(count), capacity_(capacity), maxAmount_(maxAmount), texts_(texts) {}

  bool IsLive(int32_t id) const { return IsLiveIn(records_, count_, capacity_, id); }
  static bool IsLiveIn(const Record* records, int32_t count, int32_t capacity, int32_t id) {
    return id >= 0 && id < count && id < capacity && !Fields::isFree(records[id]);
  }

  /** A new item of `type` in the first free slot (reused before new ones); -1 when all are taken. */
  int32_t NewItem(int32_t type, int32_t chosen) {
    const int32_t id = TakeSlot(count_, capacity_, [this](int32_t slot) { return Fields::isFree(records_[slot]); });
    if (id < 0) {
      logMessage("%s: all %d %s are taken FAILED", texts_.component, capacity_, texts_.slots);
      return -1;
    }
    records_[id] = Fields::make(type, chosen);
    return id;
  }

  /** Appends `id` to a waiting list as its chosen entry: the items already waiting are not chosen. */
  void AppendWaiting(int32_t* list, int32_t id) {
    for (int i = 0; i < kWaitingCapacity && list[i] != -1; ++i) {
      if (IsLive(list[i])) Fields::chosen(records_[list[i]]) = 0;
    }
    AppendToList(list, kWaitingCapacity, id);
  }

  /** The index of the list's first chosen entry, -1 when none is. */
  int ChosenEntry(const int32_t* list) const { return ChosenEntryIn(records_, count_, capacity_, list); }
  static int ChosenEntryIn(const Record* records, int32_t count, int32_t capacity, const int32_t* list) {
    for (int i = 0; i < kWaitingCapacity && list[i] != -1; ++i) {
      if (IsLiveIn(records, count, capacity, list[i]) && Fields::chosen(records[list[i]]) != 0) return i;
    }
    return -1;
  }

  /**
   * One item of `type` joins a region's list: the region's item of that type grows, or a new one
   * (marked `chosen`) is appended. False when that item already holds `maxAmount`, when the list
   * is full of other types or when no slot is free.
   */
  bool AddToRegion(int32_t* list, int capacity, int32_t type, int32_t chosen) {
    return AddToRegionList(
        list, capacity, type, [this](int32_t id) { return IsLive(id) ? records_[id].type : -1; },
        [this](int32_t id) {
          if (records_[id].amount >= maxAmount_) return false;
          ++records_[id].amount;
          return true;
        },
        [&] { return NewItem(type, chosen); });
  }

  /**
   * A purchase of one item of `type` (-1: nothing highlighted) for `player` into its waiting
   * list. In order: the placement phase, room in the list, a type the player can pay
   * (`canPay(type)`); then `pay(type)` takes the price before the item joins the list as its
   * chosen entry. A human player hears and reads the outcome.
   */
  template <typename CanPay, typename Pay>
  bool Buy(int32_t player, int32_t* list, int32_t type, CanPay canPay, Pay pay) {
    const bool human = IsHumanPlayer(player);
    auto refuse = [&](int32_t code) {
      if (human && code >= 0) PostGameMessage(code, kRefusalMessage, player);
      if (human) PlayRuleSound(false);
      return false;
    };
    if (list == nullptr || PlayerAt(player) == nullptr || !IsPlacementPhase()) return refuse(-1);
    if (ListLength(list, kWaitingCapacity) >= kWaitingCapacity) return refuse(texts_.noSpot);
    if (type < 0 || !canPay(type)) return refuse(texts_.tooDear);
    const int32_t id = NewItem(type, 1);
    if (id < 0) return refuse(texts_.noSpot);
    pay(type);
    AppendWaiting(list, id);
    if (human) {
      PlayRuleSound(true);
      PostGameMessage(texts_.created, kInfoMessage, player);
    }
    return true;
  }

  /**
   * The chosen item of `player`'s waiting list goes onto `region` (its list `regionList` holds
   * `capacity` items; a new region item is marked `chosenOnRegion`). Refused unless the region
   * is the player's, the phase is placement and an item is chosen; an item that finds no room
   * keeps waiting.
   */
  bool PlaceChosen(int32_t player, int32_t* list, const RegionState* region, int32_t* regionList, int capacity,
                   int32_t chosenOnRegion) {
    const int entry = list != nullptr ? ChosenEntry(list) : -1;
    if (region == nullptr || region->owner != player || !IsPlacementPhase() || entry < 0) {
      PlayRuleSound(false);
      PostGameMessage(texts_.wrongRegion, kRefusalMessage, player);
      return false;
    }
    Record& item = records_[list[entry]];
    if (!AddToRegion(regionList, capacity, item.type, chosenOnRegion)) {
      PlayRuleSound(false);
      return false;
    }
    if (--item.amount < 1) {
      Fields::setFree(item);
      RemoveFromList(list, kWaitingCapacity, entry);
    }
    PlayRuleSound(true);
    PostGameMessage(texts_.placed, kInfoMessage, player);
    return true;
  }

  /**
   * One step of a delivery into `player`'s waiting list (null for no player): the item at the
   * channel's position joins the list as its chosen entry. A full list refuses and stops the
   * delivery; an idle or finished channel stops; a type of no type is skipped.
   */
  bool DeliverToWaiting(int32_t player, int32_t* list, DeliveryChannel& channel, int32_t typeCount) {
    if (!HasDeliveryItem(channel) || list == nullptr) {
      StopDelivery(channel);
      return false;
    }
    const int32_t type = channel.items[channel.position];
    if (!knownType(type, typeCount)) {
      ++channel.position;
      return false;
    }
    const int32_t id = ListLength(list, kWaitingCapacity) < kWaitingCapacity ? NewItem(type, 1) : -1;
    if (id < 0) {
      PlayRuleSound(false);
      PostGameMessage(kMsgNoSpaceForReinforcement, kRefusalMessage, player);
      StopDelivery(channel);
      return false;
    }
    ++channel.position;
    AppendWaiting(list, id);
    PlayRuleSound(true);
    PostGameMessage(kMsgReinforcementReceived, kInfoMessage, player);
    return true;
  }

  /**
   * One step of a delivery onto `region` (its list `regionList`): the item joins the region,
   * which is selected, and every item there shows its whole amount as chosen.
   */
  bool DeliverToRegion(RegionState* region, int32_t* regionList, int capacity, DeliveryChannel& channel,
                       int32_t typeCount) {
    if (!HasDeliveryItem(channel) || region == nullptr) {
      StopDelivery(channel);
      return false;
    }
    const int32_t type = channel.items[channel.position++];
    if (!knownType(type, typeCount)) return false;
    if (!AddToRegion(regionList, capacity, type, 0)) {
      // The region's list is full of other types: this item cannot be received.
      PlayRuleSound(false);
      PostGameMessage(kMsgNoSpaceForReinforcement, kRefusalMessage, region->owner);
      return false;
    }
    region->selected = 1;
    for (int i = 0; i < capacity && regionList[i] != -1; ++i) {
      if (IsLive(regionList[i])) Fields::chosen(records_[regionList[i]]) = records_[regionList[i]].amount;
    }
    PlayRuleSound(true);
    PostGameMessage(kMsgReinforcementReceived, kInfoMessage, region->owner);
    return true;
  }

 private:
  bool knownType(int32_t type, int32_t typeCount) const {
    if (type >= 0 && type < typeCount) return true;
    logMessage("%s: a reinforcement names the %s %d outside 0..%d, skipped FAILED", texts_.component, texts_.type, type,
               typeCount - 1);
    return false;
  }

  Record* records_;
  int32_t& count_;
  int32_t capacity_;
  int32_t maxAmount_;
  const ItemStoreTexts& texts_;
};
