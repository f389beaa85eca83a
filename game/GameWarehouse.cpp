// The side panel's warehouse page: the units or cards that wait to be placed, the two tab
// pictures and the shop of the tab shown, with the description of the icon under the mouse.
// A click on a waiting unit or card places one on the map's selected region, a click on a shop
// icon chooses it and a double click buys it. The purchase, the placement and their messages are
// the managers'; nothing is kept here but the tab.

#include <cstdio>

#include "CardManager.h"
#include "GameHost.h"
#include "GameInterface.h"
#include "GameLinks.h"
#include "GameMessages.h"
#include "GamePictures.h"
#include "KFont.h"
#include "KLog.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace {

// The army picture holds five unit icons stacked, the card picture seven kinds side by side.
constexpr int kArmyPictureCells = 5;
constexpr int kCardPictureCells = 7;
// A waiting card's cell of the card picture.
constexpr float kCardCellWidth = 40.0f, kCardCellHeight = 54.0f;
// The shop tabs and the warehouse title are each two halves of one picture: units above, cards
// below. A shop tab is 97 wide, 7 apart.
constexpr int32_t kShopTabWidth = 97, kShopTabGap = 7;

/** The screen, the mouse, the slide and the layout of this frame. */
struct Page {
  int w = 0, h = 0, mx = -1, my = -1, s = 0;
  const InterfaceLayout* l = nullptr;
  bool inside(const ScreenRect& r) const { return r.x1 < mx && mx < r.x2 && r.y1 < my && my < r.y2; }
};

Page page(const GameInterface& ui) {
  Page p;
  const GameHost& host = GetGameHost();
  host.screenSize(&p.w, &p.h);
  host.mousePosition(&p.mx, &p.my);
  p.s = ui.panelSlide;
  p.l = &InterfaceLayoutTable(LayoutIndex(p.w, p.h));
  return p;
}

bool busy() {
  const TurnManager* turns = GetTurnManager();
  return turns != nullptr && (turns->IsMessageShown() || turns->IsGameOver());
}

/** The current player is human and no overlay panel or menu takes the mouse. */
bool takesInput(const GameInterface& ui) { return IsHumanPlayer(CurrentPlayer()) && !ui.OverlayOpen(); }

KFont* fontIn(const Vec3& c) {
  KFont* font = InterfaceFont();
  if (font) font->setColor(c.x, c.y, c.z, 1.0f);
  return font;
}

const Vec3 kBlack(0.0f, 0.0f, 0.0f);
const Vec3 kWhite(1.0f, 1.0f, 1.0f);

void drawLine(const char* text, int x, int y, const Vec3& colour) {
  if (KFont* font = fontIn(colour)) font->drawLeft(text, x, y, 0.0f);
}

/** Whether `player` may buy the type of shop entry `entry`. */
bool saleableTo(const UnitManager& units, int entry, int32_t player) {
  const int32_t type = units.shop[entry].type;
  if (type < 0 || type >= units.typeCount || type >= kMaxUnitTypes || player < 0 || player >= 31) return false;
  return ((units.types[type].saleable >> player) & 1) != 0;
}

/**
 * The unit shop as `player` sees it: `visit(entry, n)` for each entry the player may buy, n
 * counting only those; a true answer ends the walk.
 */
template <typename Visit>
void forEachSaleable(const UnitManager& units, int32_t player, Visit visit) {
  const int count = units.typeCount < kMaxUnitTypes ? units.typeCount : kMaxUnitTypes;
  int n = 0;
  for (int entry = 0; entry < count; ++entry) {
    if (saleableTo(units, entry, player) && visit(entry, n++)) return;
  }
}

int cardKindCount(const CardManager& cards) { return cards.kindCount < kMaxCardKinds ? cards.kindCount : kMaxCardKinds; }

/** Any of the type's four costs above the player's stock of it. */
bool unitTooDear(const UnitType& type, const PlayerRecord& record) {
  for (int k = 0; k < 3; ++k) {
    if (type.costs[k] > record.resources[k]) return true;
  }
  return type.recruitsCost > record.recruits;
}

bool cardTooDear(const CardManager& cards, int kind, int32_t player, const PlayerRecord& record) {
  for (int k = 0; k < 3; ++k) {
    if (cards.Price(player, kind, k) > record.resources[k]) return true;
  }
  return false;
}

/** The army picture of `player`'s units and its tint. */
KGraphic* armyOf(int32_t player, Vec3* tint) {
  const PlayerManager* players = GetPlayerManager();
  const PlayerRecord* record = PlayerAt(player);
  *tint = record && record->tintArmy && players ? players->ColorOf(player) : kWhite;
  if (record && record->armyPicture) return record->armyPicture;
  return players ? players->sharedArmyPicture : nullptr;
}

/** The right half of the map's flag in `player`'s colour at (x, y). */
void drawFlag(int32_t player, float x, float y) {
  const MapManager* map = GetMapManager();
  const PlayerManager* players = GetPlayerManager();
  if (map == nullptr || map->flagPicture == nullptr || players == nullptr) return;
  const float w = PictureWidth(map->flagPicture), h = PictureHeight(map->flagPicture);
  const float half = static_cast<float>(static_cast<int>(w / 2.0f));
  const Vec3 c = players->ColorOf(player);
  DrawScaled(map->flagPicture, half, 0.0f, w, h, x, y, 1.0f, c.x, c.y, c.z, 1.0f);
}

/** The four lines that ask the player to hover an icon, left-aligned so the widest ends at the layout's hint end. */
void drawHint(const InterfaceLayout& l, int s) {
  static const char* const kLines[4] = {"move mouse over", "any icons above", "to see a", "description here"};
  KFont* font = fontIn(kBlack);
  if (font == nullptr) return;
  int widest = 0;
  for (const char* line : kLines) {
    const int w = static_cast<int>(font->textWidth(line, 0.0f));
    if (w > widest) widest = w;
  }
  for (int k = 0; k < 4; ++k) font->drawLeft(kLines[k], l.hintRight - widest + s, l.hintY + l.hintStep * k, 0.0f);
}

/** A cost or price line: black while the player can pay it, else in the hover tint. */
void drawCostLine(const char* format, const char* name, int32_t cost, int32_t stock, int x, int y, const Vec3& tint) {
  char text[300];
  std::snprintf(text, sizeof text, format, name, cost);
  drawLine(text, x, y, cost <= stock ? kBlack : tint);
}

/** The shop entry whose icon in the shop of `tab` is under the mouse; -1 for none. */
int entryUnderMouse(const GameInterface& ui, const Page& p, int32_t tab) {
  int found = -1;
  if (tab == kUnitsTab) {
    if (const UnitManager* units = GetUnitManager()) {
      forEachSaleable(*units, CurrentPlayer(), [&](int entry, int n) {
        if (p.inside(ui.ShopIconRect(n))) found = entry;
        return found >= 0;
      });
    }
  } else if (const CardManager* cards = GetCardManager()) {
    const int count = cardKindCount(*cards);
    for (int k = 0; k < count && found < 0; ++k) {
      if (p.inside(ui.ShopIconRect(k))) found = k;
    }
  }
  return found;
}

/**
 * The input of a tab: a click on waiting item i of `list` makes it the list's only chosen one,
 * by `mark(id, id is item i's)` for each entry, and places it (`place`), after which the map picks
 * its active region again; a click on a shop icon chooses its entry (`choose`).
 */
template <typename Mark, typename Place, typename Choose>
void handleTab(const GameInterface& ui, const int32_t* list, bool waitWhileBusy, Mark mark, Place place,
               Choose choose) {
  if (!takesInput(ui)) return;
  const Page p = page(ui);
  const GameHost& host = GetGameHost();
  const int length = list ? ListLength(list, kWaitingCapacity) : 0;
  for (int i = 0; i < length; ++i) {
    if (!p.inside(ui.WaitingItemRect(i)) || (waitWhileBusy && busy()) || !host.takeLeftClick()) continue;
    for (int j = 0; j < length; ++j) mark(list[j], j == i);
    const bool placed = place();
    MapManager* map = GetMapManager();
    logMessage("Warehouse: player %d %s %s %d on region %d", CurrentPlayer(), placed ? "places" : "may not place",
               ui.warehouseTab == kUnitsTab ? "waiting unit" : "warehouse card", i, map ? map->selectedRegion : -1);
    if (map) map->PickActiveRegion();
    break;
  }
  if (!p.inside(ui.ShopArea())) return;
  const int entry = entryUnderMouse(ui, p, ui.warehouseTab);
  if (entry >= 0 && !(waitWhileBusy && busy()) && host.takeLeftClick()) choose(entry);
}

/**
 * The double click on an icon of the shop of `tab`, while that shop is on the screen: `buy(entry)`
 * for the entry under the mouse; when it is refused, refusal 17 with the refused sound.
 */
template <typename Buy>
void buyUnderMouse(const GameInterface& ui, int32_t tab, Buy buy) {
  if (ui.OverlayOpen() || ui.sidePanelMode != kWarehousePanel || ui.warehouseTab != tab || busy()) return;
  const int entry = entryUnderMouse(ui, page(ui), tab);
  if (entry < 0) return;
  const bool bought = buy(entry);
  logMessage("Shop: player %d %s %s %d", CurrentPlayer(), bought ? "buys" : "is refused",
             tab == kUnitsTab ? "unit type" : "card kind", entry);
  if (bought) return;
  PostGameMessage(kMsgNotEnoughResources, kRefusalMessage, CurrentPlayer());
  PlayRuleSound(false);
}

/** The player's waiting list in `lists`; null for no player. */
const int32_t* listOf(const WaitingList* lists, int32_t player) {
  return player >= 0 && player < kMaxPlayers ? lists[player] : nullptr;
}

}  // namespace

// --- Places -----------------------------------------------------------------------------------

ScreenRect GameInterface::ShopIconRect(int n) const {
  const Page p = page(*this);
  const InterfaceLayout& l = *p.l;
  const int32_t c = n % l.shopColumns, r = n / l.shopColumns;
  const int32_t x = l.shopX + p.s + l.shopStepX * c, y = l.shopY + l.shopStepY * r + l.shopTop;
  return ScreenRect{x, y, x + l.shopStepX, y + l.shopStepY};
}

int GameInterface::ShopIconCount() const {
  if (warehouseTab == kCardsTab) {
    const CardManager* cards = GetCardManager();
    return cards ? cardKindCount(*cards) : 0;
  }
  const UnitManager* units = GetUnitManager();
  int count = 0;
  if (units) {
    forEachSaleable(*units, CurrentPlayer(), [&](int, int) {
      ++count;
      return false;
    });
  }
  return count;
}

ScreenRect GameInterface::ShopArea() const {
  const InterfaceLayout& l = CurrentLayout();
  ScreenRect area{l.shopX, l.shopY, l.shopX + l.shopWidth, l.shopY + l.shopHeight};
  // The table's rectangle is too small for the icons of some shops (all of the 800 x 600 one):
  // the area grows over every icon shown, or those icons could never be bought.
  const int count = ShopIconCount();
  for (int n = 0; n < count; ++n) {
    const ScreenRect icon = ShopIconRect(n);
    if (icon.x1 < area.x1) area.x1 = icon.x1;
    if (icon.y1 < area.y1) area.y1 = icon.y1;
    if (icon.x2 > area.x2) area.x2 = icon.x2;
    if (icon.y2 > area.y2) area.y2 = icon.y2;
  }
  return area;
}

ScreenRect GameInterface::ShopTabRect() const {
  const Page p = page(*this);
  const int32_t h = static_cast<int32_t>(PictureHeight(shopTabsPicture) / 2.0f);
  const int32_t right = p.w + p.s - warehouseTab * kShopTabWidth;
  return ScreenRect{right - kShopTabWidth, p.l->shopTabsY, right - kShopTabGap, p.l->shopTabsY + h};
}

ScreenRect GameInterface::WaitingItemRect(int i) const {
  const Page p = page(*this);
  const InterfaceLayout& l = *p.l;
  const int32_t c = i % 3, r = i / 3;
  // The units' and the cards' cells are offset a little differently.
  const bool cards = warehouseTab == kCardsTab;
  const int32_t x = l.warehouseX + p.s + (cards ? 5 : 7) + (l.warehouseCellWidth + l.warehouseGapX + 2) * c;
  const int32_t y = cards ? l.warehouseY + (l.warehouseCellHeight + l.warehouseGapY) * r + 15
                          : l.warehouseY + (l.warehouseCellHeight + l.warehouseGapY - 1) * r + 17;
  return ScreenRect{x, y, x + l.warehouseCellWidth, y + l.warehouseCellHeight};
}

// --- Input ------------------------------------------------------------------------------------

bool GameInterface::HandleWarehouse() {
  if (sidePanelMode == kWarehousePanel) {
    if (warehouseTab == kUnitsTab) HandleUnitsTab();
    else HandleCardsTab();
  }
  if (UnitManager* units = GetUnitManager()) units->RefreshShop();
  if (CardManager* cards = GetCardManager()) cards->RefreshShop();
  if (OverlayOpen() || sidePanelMode != kWarehousePanel || !IsHumanPlayer(CurrentPlayer())) return true;
  if (page(*this).inside(ShopTabRect()) && !busy() && GetGameHost().takeLeftClick()) {
    warehouseTab = warehouseTab == kUnitsTab ? kCardsTab : kUnitsTab;
  }
  return true;
}

bool GameInterface::HandleUnitsTab() {
  UnitManager* units = GetUnitManager();
  if (units == nullptr) return true;
  handleTab(
      *this, listOf(units->pendingUnits, CurrentPlayer()), true,
      [&](int32_t id, bool mine) {
        if (units->IsLiveStack(id)) units->stacks[id].movable = mine ? units->stacks[id].amount : 0;
      },
      [&] { return units->PlacePendingUnit(); }, [&](int entry) { units->chosenEntry = entry; });
  return true;
}

bool GameInterface::HandleCardsTab() {
  CardManager* cards = GetCardManager();
  if (cards == nullptr) return true;
  // Unlike units, cards are placed and chosen also while a message window shows.
  handleTab(
      *this, listOf(cards->warehouses, CurrentPlayer()), false,
      [&](int32_t id, bool mine) {
        if (cards->IsLiveInstance(id)) cards->instances[id].selected = mine ? cards->instances[id].amount : 0;
      },
      [&] { return cards->PlaceCardOnRegion(); }, [&](int kind) { cards->chosenKind = kind; });
  return true;
}

// Both purchases run inside the window's double-click callback, once per double click, whatever
// the frame's click latch says.

bool GameInterface::BuyUnitUnderMouse() {
  UnitManager* units = GetUnitManager();
  if (units == nullptr) return true;
  buyUnderMouse(*this, kUnitsTab, [&](int entry) {
    units->chosenEntry = entry;
    for (UnitShopSlot& slot : units->shop) slot.highlighted = 0;
    units->shop[entry].highlighted = units->shop[entry].highlightValue;
    return units->BuyUnit();
  });
  return true;
}

bool GameInterface::BuyCardUnderMouse() {
  CardManager* cards = GetCardManager();
  if (cards == nullptr) return true;
  buyUnderMouse(*this, kCardsTab, [&](int kind) {
    cards->chosenKind = kind;
    for (CardShopSlot& slot : cards->shop) slot.highlighted = 0;
    cards->shop[kind].highlighted = cards->shop[kind].highlightValue;
    return cards->BuyCard();
  });
  return true;
}

// --- Drawing ----------------------------------------------------------------------------------

bool GameInterface::DrawWarehouse() {
  if (sidePanelMode != kWarehousePanel) return true;
  if (warehouseTab == kUnitsTab) DrawWarehouseUnits();
  else DrawWarehouseCards();
  const Page p = page(*this);
  const struct {
    KGraphic* picture;
    int32_t left, y;
  } halves[2] = {{shopTabsPicture, p.l->shopTabsLeft, p.l->shopTabsY},
                 {warehouseTitlePicture, p.l->warehouseTitleLeft, p.l->warehouseTitleY}};
  for (const auto& half : halves) {
    const float w = PictureWidth(half.picture);
    const float h = static_cast<float>(static_cast<int>(PictureHeight(half.picture) / 2.0f));
    DrawScaled(half.picture, 0.0f, h * warehouseTab, w, h * (warehouseTab + 1), static_cast<float>(p.w - half.left + p.s),
               static_cast<float>(half.y), 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  return true;
}

bool GameInterface::DrawWarehouseUnits() {
  const UnitManager* units = GetUnitManager();
  const int32_t player = CurrentPlayer();
  if (units == nullptr || player < 0 || player >= kMaxPlayers) return true;
  const Page p = page(*this);
  const InterfaceLayout& l = *p.l;
  Vec3 tint;
  KGraphic* army = armyOf(player, &tint);
  const int32_t* list = units->pendingUnits[player];
  const int length = ListLength(list, kWaitingCapacity);
  const char* tip = nullptr;
  for (int i = 0; i < length; ++i) {
    const UnitType* type = units->TypeOfStack(list[i]);
    if (type == nullptr) continue;
    const int32_t c = i % 3, r = i / 3;
    const int32_t x = l.warehouseX + p.s + (l.warehouseCellWidth + l.warehouseGapX) * c;
    const int32_t y = l.warehouseY + (l.warehouseCellHeight + l.warehouseGapY) * r + 10;
    float x1, y1, x2, y2;
    ArmyIconSource(type->icon, &x1, &y1, &x2, &y2);
    DrawScaled(army, x1, y1, x2, y2, static_cast<float>(x + l.warehouseUnitX), static_cast<float>(y), 1.0f, tint.x,
               tint.y, tint.z, 1.0f);
    drawFlag(player, static_cast<float>(x + l.warehouseUnitFlagX), static_cast<float>(y));
    if (p.inside(WaitingItemRect(i))) tip = type->name;
  }
  if (tip && !EventsDelivering()) DrawTooltip(tip);
  return true;
}

bool GameInterface::DrawWarehouseCards() {
  const CardManager* cards = GetCardManager();
  const int32_t player = CurrentPlayer();
  if (cards == nullptr || player < 0 || player >= kMaxPlayers) return true;
  const Page p = page(*this);
  const InterfaceLayout& l = *p.l;
  const int32_t* list = cards->warehouses[player];
  const int length = ListLength(list, kWaitingCapacity);
  const char* tip = nullptr;
  for (int i = 0; i < length; ++i) {
    if (cards->KindOfInstance(list[i]) == nullptr) continue;
    const int32_t kind = cards->instances[list[i]].type;
    const int32_t x = l.warehouseX + p.s + (l.warehouseCellWidth + l.warehouseGapX) * (i % 3);
    const int32_t y = l.warehouseY + (l.warehouseCellHeight + l.warehouseGapY) * (i / 3);
    const float sx = kCardCellWidth * static_cast<float>(kind);
    DrawScaled(cardIconsPicture, sx, 0.0f, sx + kCardCellWidth, kCardCellHeight, static_cast<float>(x + l.warehouseCardX),
               static_cast<float>(y + 10), 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    drawFlag(player, static_cast<float>(x + l.warehouseCardFlagX), static_cast<float>(y + 5));
    if (p.inside(WaitingItemRect(i))) tip = cards->displayNames[kind];
  }
  if (tip && !EventsDelivering()) DrawTooltip(tip);
  return true;
}

bool GameInterface::DrawDescription() {
  if (sidePanelMode != kWarehousePanel) return true;
  return warehouseTab == kUnitsTab ? DrawUnitShop() : DrawCardShop();
}

bool GameInterface::DrawUnitShop() {
  const UnitManager* units = GetUnitManager();
  const int32_t player = CurrentPlayer();
  const PlayerRecord* record = PlayerAt(player);
  const Page p = page(*this);
  if (units == nullptr || record == nullptr) {
    drawHint(*p.l, p.s);
    return true;
  }
  Vec3 tint;
  KGraphic* army = armyOf(player, &tint);
  const float w = PictureWidth(army);
  const float ch = static_cast<float>(static_cast<int>(PictureHeight(army) / kArmyPictureCells));
  const UnitType* hovered = nullptr;
  forEachSaleable(*units, player, [&](int entry, int n) {
    const UnitType& type = units->types[units->shop[entry].type];
    const ScreenRect icon = ShopIconRect(n);
    const bool over = p.inside(icon);
    if (over) hovered = &type;
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    if (unitTooDear(type, *record)) r = g = b = a = 0.5f;
    else if (over && record->tintArmy) r = hoverTint.x, g = hoverTint.y, b = hoverTint.z;
    const float top = ch * static_cast<float>(type.icon);
    DrawScaled(army, 0.0f, top, w, top + ch, static_cast<float>(icon.x1 + p.l->shopUnitIconX),
               static_cast<float>(icon.y1), 1.0f, r, g, b, a);
    return false;
  });
  if (hovered == nullptr) {
    drawHint(*p.l, p.s);
    return true;
  }
  const InterfaceLayout& l = *p.l;
  const int x = l.descriptionX + p.s;
  char text[300];
  drawLine(hovered->name, x, l.descriptionNameY, kBlack);
  const struct {
    const char* format;
    int32_t value;
  } stats[4] = {{"attack (%d)", hovered->attack},
                {"defense (%d)", hovered->defense},
                {"HP (%d)", static_cast<int32_t>(hovered->GetScaledHitPoints())},
                {"speed (%d)", hovered->speed}};
  for (int k = 0; k < 4; ++k) {
    std::snprintf(text, sizeof text, stats[k].format, stats[k].value);
    drawLine(text, x, l.descriptionStatsY + l.descriptionLine * k, kBlack);
  }
  const MapManager* map = GetMapManager();
  for (int k = 0; k < 3; ++k) {
    drawCostLine("%s (%d)", map ? map->resourceNames[k] : "", hovered->costs[k], record->resources[k], x,
                 l.descriptionCostsY + l.descriptionLine * k, hoverTint);
  }
  std::snprintf(text, sizeof text, "recruits (%d)", hovered->recruitsCost);
  drawLine(text, x, l.descriptionRecruitsY, hovered->recruitsCost <= record->recruits ? kBlack : hoverTint);
  return true;
}

bool GameInterface::DrawCardShop() {
  const CardManager* cards = GetCardManager();
  const int32_t player = CurrentPlayer();
  const PlayerRecord* record = PlayerAt(player);
  const Page p = page(*this);
  if (cards == nullptr || record == nullptr) {
    drawHint(*p.l, p.s);
    return true;
  }
  const float w = static_cast<float>(static_cast<int>(PictureWidth(cardIconsPicture) / kCardPictureCells));
  const float h = PictureHeight(cardIconsPicture);
  const int count = cardKindCount(*cards);
  int hovered = -1;
  for (int k = 0; k < count; ++k) {
    const ScreenRect icon = ShopIconRect(k);
    const bool over = p.inside(icon);
    if (over) hovered = k;
    Vec3 c = kWhite;
    float a = 1.0f;
    if (cardTooDear(*cards, cards->shop[k].type, player, *record)) c = Vec3(0.5f, 0.5f, 0.5f), a = 0.5f;
    else if (over) c = hoverTint;
    const float sx = w * static_cast<float>(k);
    DrawScaled(cardIconsPicture, sx, 0.0f, sx + w, h, static_cast<float>(icon.x1), static_cast<float>(icon.y1), 1.0f,
               c.x, c.y, c.z, a);
  }
  if (hovered < 0) {
    drawHint(*p.l, p.s);
    return true;
  }
  const int32_t kind = cards->shop[hovered].type;
  if (kind < 0 || kind >= count) return true;
  const CardKind& card = cards->kinds[kind];
  const InterfaceLayout& l = *p.l;
  const int x = l.descriptionX + p.s;
  char text[300];
  drawLine(cards->displayNames[kind], x, l.descriptionNameY, kBlack);
  drawLine(card.kind == kOneTurnCard ? "one turn" : "unlimited", x, l.cardDurationY, kBlack);
  // The effect line follows the kind's place in the catalogue.
  int y = l.cardEffectY;
  if (kind == 0) std::snprintf(text, sizeof text, "%s (%d)", "range:", card.shootingRange);
  else if (kind <= 2) std::snprintf(text, sizeof text, "%s (*%d)", "inc:", card.increase);
  else if (kind <= 6) std::snprintf(text, sizeof text, "%s (+%d)", "inc:", card.increase);
  if (kind <= 6) {
    drawLine(text, x, y, kBlack);
    y += l.descriptionLine;
  }
  const MapManager* map = GetMapManager();
  y += l.cardPricesGap;  // the prices stand apart from the description
  for (int k = 0; k < 3; ++k) {
    drawCostLine("%s(%d)", map ? map->resourceNames[k] : "", cards->Price(player, kind, k), record->resources[k], x,
                 y + l.descriptionLine * k, hoverTint);
  }
  return true;
}
