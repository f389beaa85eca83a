// The cards of a game: the map's card kinds with their display names, the 510 card slots that
// every card on a region or in a warehouse occupies, the card shop with its growing prices, each
// player's warehouse, the purchase, placement and delivery of cards, and the three card files of
// a saved game (cards.txt, cards_info.txt, cards_to_be_added.txt).
#pragma once

#include <cstdint>

#include "ItemSlots.h"
#include "KeyValueReader.h"
#include "MapManager.h"

enum CardEffect : int32_t {
  ATOMIC = 0,
  ATTACK_INCREASE = 1,
  ARMOR_INCREASE = 2,
  SAWMILL = 3,
  IRON_MINE = 4,
  GOLD_MINE = 5,
  CONSCRIPTION = 6,
};

constexpr int kMaxCardKinds = 10;

/** Durations of a card kind. */
constexpr int32_t kOneTurnCard = 0;
constexpr int32_t kUnlimitedCard = 1;

struct CardKind {
  int32_t effect;  // CardEffect; -1 when the file names none
  int32_t kind;    // kOneTurnCard or kUnlimitedCard; -1 when the file names none
  int32_t costs[3];
  int32_t increase;
  int32_t shootingRange;
};

struct CardInstance {
  int32_t type;      // CardKind index
  int32_t used;      // non-zero: the slot is free
  int32_t selected;  // warehouse: the chosen card; region: shown as available
  int32_t amount;
};

struct CardShopSlot {
  int32_t type;
  int32_t highlighted;
  int32_t highlightValue;
};

using CardWarehouse = WaitingList;

struct CardFields;
template <typename Record, typename Fields>
class ItemStore;

class CardManager {
 public:
  bool Init();
  bool Release() { return true; }

  bool LoadCatalogue();
  void ParseCatalogueLine(const char* line);

  bool RefreshShop();
  bool BuyCard();
  void ChooseForComputer();
  bool PlaceCardOnRegion();
  bool DeliverToWarehouse(int32_t player, DeliveryChannel& channel);
  bool DeliverToRegion(int32_t region, DeliveryChannel& channel);

  bool SaveInstances();
  bool SaveCatalogue();
  bool SaveWarehouses();
  bool LoadSavedCatalogue();
  bool LoadInstances();
  void ParseInstanceLine(const char* line);
  bool LoadWarehouses();
  void ParseWarehouseLine(const char* line);

  /**
   * Price of kind `kind` for `player` in resource `resource` (0..2): the base cost times one more
   * than the cards of that kind the player holds on its regions and in its warehouse.
   */
  int32_t Price(int32_t player, int32_t kind, int resource) const;
  /** Each of the three prices at most the player's stock. */
  bool IsAffordable(int32_t player, int32_t kind) const;
  /** Cards of kind `kind` that `player` holds. */
  int64_t HeldCards(int32_t player, int32_t kind) const;

  /** Whether `id` names an instance in use. */
  bool IsLiveInstance(int32_t id) const;
  /** The kind of instance `id`, or null when the id or its type names none. */
  const CardKind* KindOfInstance(int32_t id) const;
  /** The warehouse's chosen card: the index of its first selected entry, -1 when none is. */
  int ChosenWarehouseEntry(int32_t player) const;

  /**
   * One card of kind `type` joins region `region`: the region's instance of that kind grows, or a
   * new instance (with `selected` as given) is appended. False when the region already holds 10
   * cards of other kinds, or no card slot is free.
   */
  bool AddCardToRegion(int32_t region, int32_t type, int32_t selected);

  // --- Data: read and written by the other managers and the interface ------------------------
  KeyValueReader cardsReader;
  char displayNames[kMaxCardKinds][256];
  CardKind kinds[kMaxCardKinds];
  int32_t kindCount;
  CardShopSlot shop[kMaxCardKinds];
  int32_t chosenKind;
  CardInstance instances[kMaxCardInstances];
  int32_t instanceCount;
  CardWarehouse warehouses[kMaxPlayers];
  int32_t computerChoice;
  int32_t parsedPlayer;

 private:
  using Store = ItemStore<CardInstance, CardFields>;
  /** The item store over the card slots and the warehouses. */
  Store store();
  /** Player `player`'s warehouse; null for no player. */
  int32_t* warehouseOf(int32_t player);
  bool catalogueFull_ = false;
  bool instancesFull_ = false;
};

/** The word of a card effect in the catalogue files; null for no effect. */
const char* CardEffectWord(int32_t effect);

CardManager* GetCardManager();
CardManager* NewCardManager();
void DeleteCardManager();
/**
 * Puts `manager` (null: none) in the singleton's place and answers the one that was there, which
 * the caller gives back the same way: a check of a save reads into managers of its own while the
 * running game's wait. The caller owns the manager it put in.
 */
CardManager* ExchangeCardManager(CardManager* manager);
