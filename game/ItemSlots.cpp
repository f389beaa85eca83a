/*
 * Keeps id lists whose length is not stored but found by scanning for the first -1, so each change
 * must leave a -1 behind the last id.
 */
#include "ItemSlots.h"

int ListLength(const int32_t* list, int capacity) {
  int n = 0;
  while (n < capacity && list[n] != -1) ++n;
  return n;
}

void ClearList(int32_t* list, int capacity) {
  for (int i = 0; i <= capacity; ++i) list[i] = -1;
}

bool AppendToList(int32_t* list, int capacity, int32_t id) {
  const int n = ListLength(list, capacity);
  if (n >= capacity) return false;
  list[n] = id;
  list[n + 1] = -1;
  return true;
}

void RemoveFromList(int32_t* list, int capacity, int index) {
  const int n = ListLength(list, capacity);
  if (index < 0 || index >= n) return;
  // Copying runs through the -1 at n: {4, 7, 9, -1} without index 1 becomes {4, 9, -1, -1}.
  for (int i = index; i < n; ++i) list[i] = list[i + 1];
  list[n] = -1;
}

bool HasDeliveryItem(const DeliveryChannel& channel) {
  return channel.position >= 0 && channel.position < kWaitingCapacity && channel.items[channel.position] != -1;
}
