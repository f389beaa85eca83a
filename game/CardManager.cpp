/*
 * Manages the cards of a game: the catalogue of kinds, the shop, the numbered card slots, and the
 * lists of slot ids held by regions and by each player's warehouse. A bought or delivered card
 * waits in the warehouse until it is placed on a region. The slot and list work is done by the
 * shared item store, to which this code lends its arrays, limits, texts and price rules. Prices
 * rise with the cards a player already holds. When loading a save, read the catalogue first, then
 * the slots, then the warehouses, since each step checks its values against the one before.
 */
#include "CardManager.h"

#include <climits>
#include <cstring>
#include <string>

#include "GameFiles.h"
#include "GameLimits.h"
#include "GameLinks.h"
#include "GameRandom.h"
#include "ItemStore.h"
#include "KLog.h"
#include "PlayerManager.h"
#include "TextFields.h"

namespace {

CardManager* cardManager = nullptr;

// The position of a word is its effect number: "GOLD_MINE" is read as 5, and 5 is saved as
// "GOLD_MINE". Reordering the list changes what the numbers in memory mean, and the count of 7 is
// repeated in the loops and range tests that use it.
const char* const kEffectWords[7] = {"ATOMIC",  "ATTACK_INCREASE", "ARMOR_INCREASE", "SAWMILL",
                                     "IRON_MINE", "GOLD_MINE",       "CONSCRIPTION"};

CardKind blankKind() {
  CardKind kind{};
  kind.effect = -1;
  kind.kind = -1;
  return kind;
}

const ItemStoreTexts kCardTexts = {"Cards", "card slots", "card kind", kMsgCardsOnYourColour, kMsgNoSpotForCard,
                                   kMsgCardTooDear, kMsgCardAdded, kMsgCardCreated};

}  // namespace

// How the item store reads a card: `used` frees its slot, `selected` marks the chosen one.
struct CardFields {
  static bool isFree(const CardInstance& card) { return card.used != 0; }
  static void setFree(CardInstance& card) { card.used = 1; }
  static int32_t& chosen(CardInstance& card) { return card.selected; }
  static int32_t chosen(const CardInstance& card) { return card.selected; }
  static CardInstance make(int32_t type, int32_t selected) { return CardInstance{type, 0, selected, 1}; }
};

// Built afresh for each call over this manager's own arrays, so it holds no cards itself. The
// const methods cannot call it and use the store's static functions instead.
CardManager::Store CardManager::store() { return Store(instances, instanceCount, kMaxCardInstances, kMaxCardAmount, kCardTexts); }

bool CardManager::IsLiveInstance(int32_t id) const {
  return Store::IsLiveIn(instances, instanceCount, kMaxCardInstances, id);
}

int32_t* CardManager::warehouseOf(int32_t player) {
  return player >= 0 && player < kMaxPlayers ? warehouses[player] : nullptr;
}

const char* CardEffectWord(int32_t effect) { return effect >= 0 && effect < 7 ? kEffectWords[effect] : nullptr; }

// --- Lifecycle -------------------------------------------------------------------------------

bool CardManager::Init() {
  kindCount = 0;
  catalogueFull_ = false;
  for (int k = 0; k < kMaxCardKinds; ++k) {
    kinds[k] = blankKind();
    displayNames[k][0] = '\0';
  }
  // Must come after the kinds are blanked and counted from 0, and before the shop is set up,
  // because the first entry is highlighted only if a kind was read. The result is not tested: a
  // catalogue that yields no kind leaves the shop without a highlight.
  LoadCatalogue();
  chosenKind = -1;
  // Shop slot s offers kind s. All the slots are filled, but the shop methods pass the number of
  // kinds read, so the slots beyond it are not offered.
  for (int s = 0; s < kMaxCardKinds; ++s) shop[s] = CardShopSlot{s, 0, 1};
  if (kindCount > 0) shop[0].highlighted = shop[0].highlightValue;
  for (CardInstance& instance : instances) {
    instance.type = GameRandomBelow(7);
    instance.selected = 0;
    instance.used = 0;
    instance.amount = 1;
  }
  instanceCount = 0;
  for (CardWarehouse& warehouse : warehouses) ClearList(warehouse, kWaitingCapacity);
  computerChoice = 0;
  parsedPlayer = -1;
  return true;
}

// --- cards_info.txt --------------------------------------------------------------------------

bool CardManager::LoadCatalogue() {
  // Does not reset the count, so kinds are added after those already read; Init sets it to 0
  // beforehand.
  return ReadMapDataFile(cardsReader, "cards_info.txt", [this](const char* line) { ParseCatalogueLine(line); });
}

bool CardManager::LoadSavedCatalogue() {
  return ReadSaveFile(
      cardsReader, "cards_info.txt", [this](const char* line) { ParseCatalogueLine(line); },
      [this] {
        // The saved kinds overwrite the map's from number 0. Display names are not written to the
        // save, so those read from the map's file stay in place and match by position.
        kindCount = 0;
        catalogueFull_ = false;
      });
}

void CardManager::ParseCatalogueLine(const char* line) {
  // With the table full no line may be parsed, since kindCount would index past the end. The flag
  // limits the log to one entry, made at the first "id:" that does not fit.
  if (kindCount < 0 || kindCount >= kMaxCardKinds) {
    if (!catalogueFull_ && AfterKey(line, "id:")) {
      catalogueFull_ = true;
      logMessage("Cards: more than %d card kinds, the rest skipped FAILED", kMaxCardKinds);
    }
    return;
  }
  // Lines fill the kind at kindCount until "---" closes it. The number after "id:" is not used:
  // kinds are numbered by their order in the file.
  CardKind& kind = kinds[kindCount];
  const char* v = nullptr;
  if (AfterKey(line, "id:")) {
    // A new kind: what its lines leave out is none (-1), so no value of an earlier kind or an
    // earlier catalogue shows through. The shooting range, which a saved catalogue gives only for
    // an ATOMIC kind, stays as the map's file gave it.
    kind.effect = -1;
    kind.kind = -1;
    for (int32_t& cost : kind.costs) cost = -1;
    kind.increase = -1;
  } else if ((v = AfterKey(line, "name:"))) {
    for (int e = 0; e < 7; ++e) {
      // An unknown word leaves the effect at -1, the value for none.
      if (std::strcmp(v, kEffectWords[e]) == 0) kind.effect = e;
    }
  } else if ((v = AfterKey(line, "display_name:"))) {
    CopyText(displayNames[kindCount], v);
  } else if ((v = AfterKey(line, "kind:"))) {
    if (std::strcmp(v, "ONE_TURN") == 0) kind.kind = kOneTurnCard;
    if (std::strcmp(v, "UNLIMITED") == 0) kind.kind = kUnlimitedCard;
  } else if (ParseCostLine(line, kind.costs, "card cost")) {
  } else if ((v = AfterKey(line, "increase:"))) {
    int32_t increase = 0;
    ParseValue(v, &increase);
    kind.increase = Bounded(increase, -kMaxCardIncrease, kMaxCardIncrease, "card increase");
  } else if ((v = AfterKey(line, "shooting_range:"))) {
    ParseValue(v, &kind.shootingRange);
  } else if (AfterKey(line, "---")) {
    // Only here does the kind start to count. If the file ends before the second kind's "---",
    // kindCount stays 1 and that kind is not offered, priced or saved.
    ++kindCount;
  }
}

bool CardManager::SaveCatalogue() {
  SaveFileWriter out("cards_info.txt");
  for (int k = 0; k < kindCount && k < kMaxCardKinds; ++k) {
    const CardKind& kind = kinds[k];
    out.line("id:%d", k);
    // A kind without an effect gets no name line, and the "id:" line sets it back to -1 on
    // loading. The same holds for a kind that is neither ONE_TURN nor UNLIMITED.
    if (const char* word = CardEffectWord(kind.effect)) out.line("name:%s", word);
    if (kind.kind == kOneTurnCard) out.line("kind:ONE_TURN");
    if (kind.kind == kUnlimitedCard) out.line("kind:UNLIMITED");
    for (int i = 0; i < 3; ++i) out.line("%s:%d", MapResourceName(i), kind.costs[i]);
    if (kind.effect == ATOMIC) {
      out.line("shooting_range:%d", kind.shootingRange);
    } else {
      out.line("increase:%d", kind.increase);
    }
    out.line("---");
  }
  return out.finish();
}

// --- Slots, lists and prices -----------------------------------------------------------------

const CardKind* CardManager::KindOfInstance(int32_t id) const {
  if (!IsLiveInstance(id)) return nullptr;
  const int32_t type = instances[id].type;
  return type >= 0 && type < kindCount && type < kMaxCardKinds ? &kinds[type] : nullptr;
}

bool CardManager::AddCardToRegion(int32_t region, int32_t type, int32_t selected) {
  RegionState* state = RegionAt(region);
  return state != nullptr && store().AddToRegion(state->cards, kMaxCardsPerRegion, type, selected);
}

int CardManager::ChosenWarehouseEntry(int32_t player) const {
  if (player < 0 || player >= kMaxPlayers) return -1;
  return Store::ChosenEntryIn(instances, instanceCount, kMaxCardInstances, warehouses[player]);
}

// Adds up amounts, not slots, over the regions the player owns and the player's warehouse. One
// region card of amount 2 and one waiting card of amount 1 give 3. Each list ends at its first -1,
// so an id behind a gap would not be counted.
int64_t CardManager::HeldCards(int32_t player, int32_t kind) const {
  int64_t held = 0;
  auto count = [&](const int32_t* list, int capacity) {
    for (int i = 0; i < capacity && list[i] != -1; ++i) {
      if (IsLiveInstance(list[i]) && instances[list[i]].type == kind) held += instances[list[i]].amount;
    }
  };
  if (const MapManager* map = GetMapManager()) {
    for (int k = 0; k < map->RegionCount() && k < kMaxRegions; ++k) {
      if (map->regions[k].owner == player) count(map->regions[k].cards, kMaxCardsPerRegion);
    }
  }
  if (player >= 0 && player < kMaxPlayers) count(warehouses[player], kWaitingCapacity);
  return held;
}

int32_t CardManager::Price(int32_t player, int32_t kind, int resource) const {
  if (kind < 0 || kind >= kindCount || kind >= kMaxCardKinds || resource < 0 || resource > 2) return 0;
  const int64_t held = HeldCards(player, kind);
  // The base cost times one more than the cards held: at cost 50 with 2 held, the next costs 150.
  // The product is taken in 64 bits and then limited to 0..INT32_MAX. A cost missing from the
  // catalogue is -1, gives a negative product and so becomes 0, which makes that resource free.
  const int64_t price = static_cast<int64_t>(kinds[kind].costs[resource]) * (held + 1);
  return price > INT32_MAX ? INT32_MAX : price < 0 ? 0 : static_cast<int32_t>(price);
}

bool CardManager::IsAffordable(int32_t player, int32_t kind) const {
  const PlayerRecord* record = PlayerAt(player);
  if (record == nullptr || kind < 0 || kind >= kindCount || kind >= kMaxCardKinds) return false;
  for (int i = 0; i < 3; ++i) {
    // A price equal to what the player has is affordable. One resource that falls short is enough
    // to refuse.
    if (Price(player, kind, i) > record->resources[i]) return false;
  }
  return true;
}

// --- Shop and purchase -----------------------------------------------------------------------

bool CardManager::RefreshShop() {
  const int32_t p = CurrentPlayer();
  const int count = kindCount < kMaxCardKinds ? kindCount : kMaxCardKinds;
  return RefreshShopEntries(
      shop, count, chosenKind, [&](int s) { return IsAffordable(p, shop[s].type); },
      [&] {
        PlayRuleSound(false);
        PostGameMessage(kMsgUnavailableCard, kRefusalMessage, p);
      });
}

void CardManager::ChooseForComputer() {
  const int32_t p = CurrentPlayer();
  const int count = kindCount < kMaxCardKinds ? kindCount : kMaxCardKinds;
  ChooseShopEntry(
      shop, count, computerChoice, [&](int s) { return IsAffordable(p, shop[s].type); },
      [&](int s) {
        // The first price is widened so that the sum is made in 64 bits; three prices near
        // INT32_MAX would overflow 32.
        return static_cast<int64_t>(Price(p, shop[s].type, 0)) + Price(p, shop[s].type, 1) + Price(p, shop[s].type, 2);
      });
}

bool CardManager::BuyCard() {
  const int32_t p = CurrentPlayer();
  const int count = kindCount < kMaxCardKinds ? kindCount : kMaxCardKinds;
  // No highlighted entry is passed on as kind -1, which IsAffordable refuses.
  const int entry = HighlightedEntry(shop, count);
  return store().Buy(
      p, warehouseOf(p), entry < 0 ? -1 : shop[entry].type, [&](int32_t kind) { return IsAffordable(p, kind); },
      [&](int32_t kind) {
        // The prices of the cards held before this one.
        int32_t prices[3];
        for (int i = 0; i < 3; ++i) prices[i] = Price(p, kind, i);
        // Used without a null test, so payment relies on IsAffordable having accepted the player
        // first; it refuses a player without a record.
        PlayerRecord* record = PlayerAt(p);
        for (int i = 0; i < 3; ++i) record->resources[i] -= prices[i];
      });
}

// --- Placement and deliveries ----------------------------------------------------------------

bool CardManager::PlaceCardOnRegion() {
  const int32_t p = CurrentPlayer();
  const MapManager* map = GetMapManager();
  // Without a map the region is looked up as -1. The list is taken only from a region that was
  // found, and the store receives null for both otherwise.
  RegionState* region = RegionAt(map != nullptr ? map->selectedRegion : -1);
  return store().PlaceChosen(p, warehouseOf(p), region, region ? region->cards : nullptr, kMaxCardsPerRegion, 1);
}

bool CardManager::DeliverToWarehouse(int32_t player, DeliveryChannel& channel) {
  return store().DeliverToWaiting(player, warehouseOf(player), channel, kindCount);
}

bool CardManager::DeliverToRegion(int32_t region, DeliveryChannel& channel) {
  RegionState* state = RegionAt(region);
  return store().DeliverToRegion(state, state ? state->cards : nullptr, kMaxCardsPerRegion, channel, kindCount);
}

// --- cards.txt and cards_to_be_added.txt -----------------------------------------------------

bool CardManager::SaveInstances() {
  SaveFileWriter out("cards.txt");
  const SlotTableView view{"nbCardsAvailable:", "used:", kMaxCardInstances,
                           [this](int32_t s) { return instances[s].used != 0; },
                           [this](int32_t s) { return instances[s].amount; },
                           [this](int32_t s) { return instances[s].type; }};
  WriteSlotTable(out, view, instanceCount);
  return out.finish();
}

bool CardManager::LoadInstances() {
  const bool read = ReadSaveFile(
      cardsReader, "cards.txt", [this](const char* line) { ParseInstanceLine(line); },
      [this] {
        // -1 means the header is still being read. It must not outlast the load, because other
        // methods take instanceCount as a number of slots.
        instanceCount = -1;
        instancesFull_ = false;
      });
  if (instanceCount < 0) instanceCount = 0;  // a file without its header's "---"
  return read;
}

void CardManager::ParseInstanceLine(const char* line) {
  const SlotTableReader reader{
      "used:", "card", kMaxCardInstances, [this](int32_t s) { instances[s] = CardInstance{0, 0, 0, 0}; },
      [this](int32_t s, bool free) { instances[s].used = free ? 1 : 0; },
      [this](int32_t s, int32_t amount) { instances[s].amount = amount; },
      [this](int32_t s, int32_t type) { instances[s].type = type; },
      [this](int32_t s) {
        CardInstance& instance = instances[s];
        if (instance.used) return;
        // Checked against the current catalogue, so that must be loaded before the slots. With 3
        // kinds, a saved type 3 becomes 0. Free slots are skipped, as their type and amount do not
        // matter.
        if (instance.type < 0 || instance.type >= kindCount) {
          logMessage("Cards: saved card %d has the kind %d outside 0..%d, kind 0 taken FAILED", s, instance.type,
                     kindCount - 1);
          instance.type = 0;
        }
        instance.amount = Bounded(instance.amount, 0, kMaxCardAmount, "saved card amount");
      }};
  reader.parse(line, instanceCount, instancesFull_);
}

bool CardManager::SaveWarehouses() {
  SaveFileWriter out("cards_to_be_added.txt");
  WritePlayerLists(out, "Cards:", warehouses, CurrentPlayerCount());
  return out.finish();
}

bool CardManager::LoadWarehouses() {
  // Cleared before reading, so a missing file or a player without a list leaves an empty
  // warehouse, not the cards of the game before.
  for (CardWarehouse& warehouse : warehouses) ClearList(warehouse, kWaitingCapacity);
  parsedPlayer = -1;
  return ReadSaveFile(cardsReader, "cards_to_be_added.txt", [this](const char* line) { ParseWarehouseLine(line); });
}

void CardManager::ParseWarehouseLine(const char* line) {
  // Ids are tested with IsLiveInstance, so the slots must be loaded first. parsedPlayer carries
  // the player whose list is being read from one line to the next.
  ParsePlayerListLine(line, "Cards:", parsedPlayer, warehouses, [this](int32_t id) { return IsLiveInstance(id); }, "card");
}

// --- The singleton ---------------------------------------------------------------------------

CardManager* GetCardManager() { return cardManager; }

CardManager* NewCardManager() {
  cardManager = new CardManager();
  return cardManager;
}

void DeleteCardManager() {
  delete cardManager;
  cardManager = nullptr;
}

// Nothing is deleted: the caller takes over the previous manager, and DeleteCardManager destroys
// whichever one is installed at that time.
CardManager* ExchangeCardManager(CardManager* manager) {
  CardManager* previous = cardManager;
  cardManager = manager;
  return previous;
}
