// What the units and the cards have in common: the per-player lists of items waiting to be
// placed, the tables of slots that are taken, freed and reused, the region lists that items join,
// the shops with their one highlighted entry, and the delivery channels of reinforcements.
#pragma once

#include <cstdint>

#include "GameRandom.h"

/** A waiting list: up to 15 ids, -1 after the last; the 16th place keeps the end of a full list. */
constexpr int kWaitingCapacity = 15;
using WaitingList = int32_t[kWaitingCapacity + 1];

/** Number of ids of `list` before its first -1, at most `capacity`. */
int ListLength(const int32_t* list, int capacity);

/** Makes `list` (capacity + 1 places) empty. */
void ClearList(int32_t* list, int capacity);

/** Writes `id` at the first -1 and -1 after it; false when the list is full. */
bool AppendToList(int32_t* list, int capacity, int32_t id);

/** Removes entry `index`: the entries after it move up by one place. */
void RemoveFromList(int32_t* list, int capacity, int index);

/**
 * A slot for a new record: the first slot below `count` that `isFree` says is free, else slot
 * `count`, and `count` grows by one; -1 when every one of the `capacity` slots is taken.
 */
template <typename IsFree>
int32_t TakeSlot(int32_t& count, int32_t capacity, IsFree isFree) {
  for (int32_t slot = 0; slot < count && slot < capacity; ++slot) {
    if (isFree(slot)) return slot;
  }
  if (count < 0 || count >= capacity) return -1;
  return count++;
}

/**
 * One item of type `type` joins a region's list (capacity + 1 places): the first entry whose
 * type is `type` grows by one (`grow`, false when that entry is full); otherwise, while the list
 * has room, a new record from `make` (its id, or -1 when none could be made) is appended. False
 * when nothing could be added.
 */
template <typename TypeOf, typename Grow, typename Make>
bool AddToRegionList(int32_t* list, int capacity, int32_t type, TypeOf typeOf, Grow grow, Make make) {
  const int length = ListLength(list, capacity);
  for (int i = 0; i < length; ++i) {
    if (typeOf(list[i]) == type) return grow(list[i]);
  }
  if (length >= capacity) return false;
  const int32_t id = make();
  if (id < 0) return false;
  list[length] = id;
  list[length + 1] = -1;
  return true;
}

/** Whether shop entry `slot` is highlighted. */
template <typename Slot>
bool IsHighlighted(const Slot& slot) {
  return slot.highlighted == slot.highlightValue;
}

/** Clears every highlight and, when `index` is a valid entry, highlights it alone. */
template <typename Slot>
void HighlightOnly(Slot* shop, int count, int index) {
  for (int s = 0; s < count; ++s) shop[s].highlighted = 0;
  if (index >= 0 && index < count) shop[index].highlighted = shop[index].highlightValue;
}

/** The highlighted entry, -1 when none is. */
template <typename Slot>
int HighlightedEntry(const Slot* shop, int count) {
  for (int s = 0; s < count; ++s) {
    if (IsHighlighted(shop[s])) return s;
  }
  return -1;
}

/**
 * A shop's refresh. The chosen entry, while affordable, becomes the highlighted one; a chosen
 * entry that is not affordable calls `onChosenLost` and is forgotten. The highlighted entry stays
 * while it is affordable, else the next affordable entry after it in circular order is
 * highlighted (none when no entry is). True when any entry is affordable.
 */
template <typename Slot, typename Affordable, typename OnLost>
bool RefreshShopEntries(Slot* shop, int count, int32_t& chosen, Affordable affordable, OnLost onChosenLost) {
  bool any = false;
  for (int s = 0; s < count; ++s) {
    const bool ok = affordable(s);
    any = any || ok;
    if (s != chosen) continue;
    if (ok) {
      HighlightOnly(shop, count, s);
      return true;
    }
    onChosenLost();
  }
  chosen = -1;
  const int highlighted = HighlightedEntry(shop, count);
  if (highlighted >= 0 && affordable(highlighted)) return any;
  HighlightOnly(shop, count, -1);
  if (count > 0) {
    const int start = highlighted >= 0 ? highlighted : 0;
    for (int step = 1; step <= count; ++step) {
      const int s = (start + step) % count;
      if (affordable(s)) {
        HighlightOnly(shop, count, s);
        break;
      }
    }
  }
  return any;
}

/**
 * The computer's pick: among the affordable entries the dearest and the cheapest by `total`
 * (the earlier entry wins a tie); every highlight is cleared, `choice` is drawn (0 dearest,
 * 1 cheapest) and that entry is highlighted. None is highlighted when no entry is affordable.
 */
template <typename Slot, typename Affordable, typename Total>
void ChooseShopEntry(Slot* shop, int count, int32_t& choice, Affordable affordable, Total total);

/** A delivery of reinforcement units or cards in progress. */
struct DeliveryChannel {
  int32_t position = -1;  // index of the next item in `items`; -1 idle
  float progress = 0.0f;  // grows by 0.1 every frame
  int32_t items[kWaitingCapacity + 1] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // unit types or card kinds, -1 after the last
};

/** Whether the channel has an item at its position (running, below 15, not at the end). */
bool HasDeliveryItem(const DeliveryChannel& channel);

/** Stops the channel (position -1). */
inline void StopDelivery(DeliveryChannel& channel) { channel.position = -1; }

// --- Template definitions ----------------------------------------------------------------------

template <typename Slot, typename Affordable, typename Total>
void ChooseShopEntry(Slot* shop, int count, int32_t& choice, Affordable affordable, Total total) {
  int cheapest = -1, dearest = -1;
  int64_t low = 0, high = 0;
  for (int s = 0; s < count; ++s) {
    if (!affordable(s)) continue;
    const int64_t price = total(s);
    if (cheapest < 0 || price < low) {
      cheapest = s;
      low = price;
    }
    if (dearest < 0 || price > high) {
      dearest = s;
      high = price;
    }
  }
  HighlightOnly(shop, count, -1);
  choice = GameRandomBelow(2);
  HighlightOnly(shop, count, choice == 0 ? dearest : cheapest);
}
