/*
 * Turns message codes into texts, stamps new messages with the tick count and keeps the latest
 * ones in a ring of fixed size. Texts are found by position, so their order must match the values
 * of GameMessageCode. Push writes at next_ and Newest looks one slot behind it, so both rely on
 * next_ staying within the ring.
 */
#include "GameMessages.h"

#include "GameClock.h"

namespace {

// The fixed texts of the program, as players have always read them.
const char* const kTexts[kGameMessageCodeCount] = {
    "not enough units to move",
    "you should buy unit",
    "you should add unit on region",
    "you have to use the region owned by your color",
    "you have to use the region owned by your color to place units",
    "you have to use the region owned by your color to attack",
    "insufficient unit to attack",
    "you can only add units on your color - select your color",
    "you can only add cards on your color - select your color",
    "you cant add units as you need free spot in ware house",
    "you cant add cards as you need free spot in ware house",
    "you cant add units as your resources are insuffient",
    "you cant add cards as your resources are insuffient",
    "you selected an unavailable unit",
    "you selected an unavailable card",
    "not enough space in ware house to receive reinforcement",
    "time over - end turn",
    "not enough resources",
    "you should select attacking region",
    "you should target a region",
    "you should add units or buy new ones",
    "you received extra resources",
    "you modified selected units",
    "unit added",
    "card added",
    "unit created",
    "card created",
    "received reinforcement",
    "selected saleable unit",
    "selected card",
    "not enough unit on map to fight",
    "you selected forced march for this region",
    "no friendly region immediately connected to use forced march",
    "you selected entrenched",
    "already played region",
    "improper region selected",
    "already used region selected",
    "region is not candidate to change move mode",
    "you selected normal mode",
    "entreched mode is a definitive function for these turn",
    "end turn",
};

}  // namespace

const char* GameMessageText(int32_t code) {
  return code >= 0 && code < kGameMessageCodeCount ? kTexts[code] : "";
}

GameMessage::GameMessage(int32_t code, int32_t kind, int32_t player)
    : code(code), kind(kind), player(player), tick(TickReading()) {}

void MessageQueue::Push(const GameMessage& message) {
  // Once the ring is full, next_ is at the oldest message, which this write replaces: the 33rd
  // push lands in slot 0 and size_ stays 32.
  items_[next_] = message;
  next_ = (next_ + 1) % kCapacity;
  if (size_ < kCapacity) ++size_;
}

const GameMessage* MessageQueue::Newest() const {
  if (size_ == 0) return nullptr;
  // Adding kCapacity first keeps the left side of % from going negative: next_ 0 gives slot 31,
  // next_ 5 gives slot 4. The pointer leads into the ring, so the 32nd push after this overwrites
  // what it shows.
  return &items_[(next_ + kCapacity - 1) % kCapacity];
}

void MessageQueue::Clear() {
  // The old items stay in the array; size_ 0 is what makes Newest return null.
  next_ = 0;
  size_ = 0;
}
