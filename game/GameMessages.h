// The game's status messages: the record that names one of the 41 fixed texts by its code, the
// texts themselves, and the bounded queue in which the turn manager keeps the newest messages
// of one kind. Every rule that accepts or refuses a player's action posts one (PostGameMessage).
#pragma once

#include <cstdint>

/** Kinds of a status message. */
constexpr int32_t kRefusalMessage = 0;
constexpr int32_t kInfoMessage = 2;

/** The status messages, by code (their texts: GameMessageText). */
enum GameMessageCode : int32_t {
  kMsgNotEnoughUnitsToMove = 0,
  kMsgShouldBuyUnit = 1,
  kMsgShouldAddUnit = 2,
  kMsgUseYourRegion = 3,
  kMsgUseYourRegionToPlace = 4,
  kMsgUseYourRegionToAttack = 5,
  kMsgInsufficientUnitToAttack = 6,
  kMsgUnitsOnYourColour = 7,
  kMsgCardsOnYourColour = 8,
  kMsgNoSpotForUnit = 9,
  kMsgNoSpotForCard = 10,
  kMsgUnitTooDear = 11,
  kMsgCardTooDear = 12,
  kMsgUnavailableUnit = 13,
  kMsgUnavailableCard = 14,
  kMsgNoSpaceForReinforcement = 15,
  kMsgTimeOver = 16,
  kMsgNotEnoughResources = 17,
  kMsgSelectAttackingRegion = 18,
  kMsgTargetARegion = 19,
  kMsgAddOrBuyUnits = 20,
  kMsgExtraResources = 21,
  kMsgModifiedUnits = 22,
  kMsgUnitAdded = 23,
  kMsgCardAdded = 24,
  kMsgUnitCreated = 25,
  kMsgCardCreated = 26,
  kMsgReinforcementReceived = 27,
  kMsgSaleableUnitSelected = 28,
  kMsgCardSelected = 29,
  kMsgNotEnoughUnitsToFight = 30,
  kMsgForcedMarchSelected = 31,
  kMsgNoForcedMarch = 32,
  kMsgEntrenchedSelected = 33,
  kMsgAlreadyPlayedRegion = 34,
  kMsgImproperRegion = 35,
  kMsgAlreadyUsedRegion = 36,
  kMsgNoMoveModeChange = 37,
  kMsgNormalModeSelected = 38,
  kMsgEntrenchedIsFinal = 39,
  kMsgEndTurn = 40,
};

constexpr int32_t kGameMessageCodeCount = 41;

/** The text of a code as the status bar shows it; "" for a code outside 0..40. */
const char* GameMessageText(int32_t code);

/** One status message: its code, its kind, the player it is about and when it was made. */
struct GameMessage {
  int32_t code = 0;
  int32_t kind = kRefusalMessage;
  int32_t player = -1;
  int32_t tick = 0;  // the tick count when made; a reading beyond the int32 range is kept as 0

  GameMessage() = default;
  /** Stores the three values and the current tick. */
  GameMessage(int32_t code, int32_t kind, int32_t player);
};

/**
 * The newest messages of one kind. Only the newest is ever read; the queue keeps the last
 * kCapacity postings, so a long game never makes it grow without bound.
 */
class MessageQueue {
 public:
  static constexpr int kCapacity = 32;

  void Push(const GameMessage& message);
  /** The newest message; nullptr while the queue is empty. */
  const GameMessage* Newest() const;
  /** Messages kept (at most kCapacity). */
  int Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  void Clear();

 private:
  GameMessage items_[kCapacity];
  int next_ = 0;
  int size_ = 0;
};
