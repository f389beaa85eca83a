// The side panel's region view: the selected region's name, defence and productions, its unit
// stacks with the number of units chosen for the next order, its cards, and the three move-mode
// buttons. Its input sets a region's move mode, chooses how many units of each stack move, and
// asks for a bomb strike through an ATOMIC card. Nothing is kept here: every frame reads and
// writes the managers.

#include <cstdio>

#include "CardManager.h"
#include "EventManager.h"
#include "GameHost.h"
#include "GameInterface.h"
#include "GameLinks.h"
#include "GameMessages.h"
#include "GamePictures.h"
#include "ItemSlots.h"
#include "KFont.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace {

// Status messages of the region view.
constexpr int32_t kNotOwnRegion = 3;         // "you have to use the region owned by your color"
constexpr int32_t kUnitsChosen = 22;         // "you modified selected units"
constexpr int32_t kForcedMarchChosen = 31;   // "you selected forced march for this region"
constexpr int32_t kNoForcedMarch = 32;       // "no friendly region immediately connected to use forced march"
constexpr int32_t kEntrenchedChosen = 33;    // "you selected entrenched"
constexpr int32_t kAlreadyPlayed = 34;       // "already played region"
constexpr int32_t kNoRegionSelected = 35;    // "improper region selected"
constexpr int32_t kNotMoveModeCandidate = 37;  // "region is not candidate to change move mode"
constexpr int32_t kNormalChosen = 38;        // "you selected normal mode"
constexpr int32_t kEntrenchedForGood = 39;   // "entreched mode is a definitive function for these turn"

// A card is clicked over its icon, whatever the layout's cell spacing.
constexpr int32_t kCardClickWidth = 40;
constexpr int32_t kCardClickHeight = 58;
constexpr int32_t kCardIconWidth = 40;
constexpr int32_t kCardIconHeight = 60;
constexpr int32_t kPlusMinusWidth = 24;
constexpr int32_t kPlusMinusHeight = 33;

const char* const kMoveModeNames[3] = {"Entrenched", "Normal mode", "Forced March"};

/** The screen, the mouse, the slide and the layout of this frame. */
struct View {
  int w = 0, h = 0, mx = -1, my = -1, s = 0;
  const InterfaceLayout* l = nullptr;

  int rowY(int j) const { return l->regionUnitsY + (l->regionUnitHeight + l->regionUnitGapY) * j; }
  int cardColumnX(int j) const { return l->regionUnitsX + s + l->regionCardStepX * (j % l->regionCardColumns); }
  int cardY(int j) const { return l->regionUnitsY + l->regionCardsY + l->regionCardStepY * (j / l->regionCardColumns); }
  /** The x of the plus/minus buttons. */
  int plusMinusX() const { return l->regionUnitsX + s + l->regionPlusMinusX; }
  bool inside(const ScreenRect& r) const { return r.x1 < mx && mx < r.x2 && r.y1 < my && my < r.y2; }
};

View view(int32_t slide) {
  View v;
  const GameHost& host = GetGameHost();
  host.screenSize(&v.w, &v.h);
  host.mousePosition(&v.mx, &v.my);
  v.s = slide;
  v.l = &InterfaceLayoutTable(LayoutIndex(v.w, v.h));
  return v;
}

/** A status message about the current player, with its sound. */
void tell(int32_t code, int32_t kind) {
  PostGameMessage(code, kind, CurrentPlayer());
  PlayRuleSound(kind == kInfoMessage);
}

bool isOwnedByAPlayer(const RegionState& region) { return region.owner >= 0 && region.owner < CurrentPlayerCount(); }

int stackCount(const RegionState& r) { return ListLength(r.units, kMaxStacksPerRegion); }
int cardCount(const RegionState& r) { return ListLength(r.cards, kMaxCardsPerRegion); }

/** Nothing holds the interface: no message window and no end of the game. */
bool turnsIdle() {
  const TurnManager* turns = GetTurnManager();
  return turns == nullptr || (!turns->IsMessageShown() && !turns->IsGameOver());
}

bool contains(const NeighbourList& list, int32_t region) {
  for (int32_t entry : list) {
    if (entry == region) return true;
  }
  return false;
}

KFont* blackFont() {
  KFont* font = InterfaceFont();
  if (font) font->setColor(0.0f, 0.0f, 0.0f, 1.0f);
  return font;
}

}  // namespace

// --- Layout ----------------------------------------------------------------------------------

ScreenRect GameInterface::MoveModeButtonRect(int k) const {
  const View v = view(panelSlide);
  const InterfaceLayout& l = *v.l;
  const int32_t x = l.regionUnitsX + v.s;
  return ScreenRect{x + l.moveModeStep * k + l.moveModeHitLeft, l.moveModeTop, x + l.moveModeStep * (k + 1),
                    l.moveModeBottom};
}

ScreenRect GameInterface::UnitRowRect(int j) const {
  const View v = view(panelSlide);
  // The row follows the panel's slide, so that a hidden panel takes no click from the map.
  const int32_t x = v.l->regionUnitsX + v.s;
  return ScreenRect{x, v.rowY(j), x + v.l->regionUnitWidth, v.rowY(j) + v.l->regionUnitHeight};
}

ScreenRect GameInterface::RegionCardRect(int j) const {
  const View v = view(panelSlide);
  const int32_t x = v.cardColumnX(j), y = v.cardY(j);
  return ScreenRect{x, y, x + kCardClickWidth, y + kCardClickHeight};
}

// --- Drawing ---------------------------------------------------------------------------------

bool GameInterface::DrawRegionView() {
  MapManager* map = GetMapManager();
  if (sidePanelMode != kRegionViewPanel || map == nullptr || !map->IsValidRegion(map->selectedRegion)) return true;
  const View v = view(panelSlide);
  const InterfaceLayout& l = *v.l;
  const int32_t selected = map->selectedRegion;
  const RegionInfo& info = map->regionInfos[selected];
  char text[300];

  if (KFont* font = blackFont()) {
    const int x = v.w + v.s - l.regionTextRight;
    font->drawLeft(info.name, x, l.regionNameY, 0);
    std::snprintf(text, sizeof text, "defense bonus : %d", info.defense);
    font->drawLeft(text, x, l.regionDefenceY, 0);
    const int32_t produced[3] = {info.resources.GetScaledResource0(), info.resources.GetScaledResource1(),
                                 info.resources.GetScaledResource2()};
    for (int i = 0; i < 3; ++i) {
      std::snprintf(text, sizeof text, "%s : %d", map->resourceNames[i], produced[i]);
      font->drawLeft(text, x, l.regionProductionY + l.regionProductionStep * i, 0);
    }
  }

  PlayerManager* players = GetPlayerManager();
  const UnitManager* units = GetUnitManager();
  const CardManager* cards = GetCardManager();
  const int32_t regions = map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;
  for (int32_t k = 0; k < regions && players; ++k) {
    const RegionState& region = map->regions[k];
    if (!isOwnedByAPlayer(region) || !region.selected) continue;
    const PlayerRecord& owner = players->players[region.owner];
    const Vec3 colour = players->ColorOf(region.owner);
    KGraphic* army = owner.armyPicture ? owner.armyPicture : players->sharedArmyPicture;
    const Vec3 armyTint = owner.armyPicture && owner.tintArmy ? colour : Vec3::One;
    const float flagWidth = static_cast<float>(static_cast<int>(PictureWidth(map->flagPicture)));
    const float flagHeight = static_cast<float>(static_cast<int>(PictureHeight(map->flagPicture)));

    const int stacks = stackCount(region);
    for (int j = 0; j < stacks && units; ++j) {
      const int32_t id = region.units[j];
      if (!units->IsLiveStack(id)) continue;
      const UnitStack& stack = units->stacks[id];
      const UnitType* type = units->TypeOfStack(id);
      const float alpha = stack.movable != 0 ? 1.0f : 0.25f;
      const int y = v.rowY(j);
      float x1, y1, x2, y2;
      ArmyIconSource(type ? type->icon : 0, &x1, &y1, &x2, &y2);
      DrawScaled(army, x1, y1, x2, y2, static_cast<float>(l.regionUnitsX + v.s), static_cast<float>(y - 13), 1.0f,
                 armyTint.x, armyTint.y, armyTint.z, alpha);
      DrawScaled(map->flagPicture, static_cast<float>(static_cast<int>(flagWidth / 2.0f)), 0.0f, flagWidth, flagHeight,
                 static_cast<float>(l.regionUnitsX + v.s + l.regionFlagX), static_cast<float>(y - 8), 1.0f,
                 colour.x, colour.y, colour.z, alpha);
      DrawSubArea(plusMinusPicture, 0, 0, kPlusMinusWidth, kPlusMinusHeight, static_cast<int16_t>(v.plusMinusX()),
                  static_cast<int16_t>(y - 5));
      std::snprintf(text, sizeof text, "%d/%d", stack.movable, stack.amount);
      const int centre = l.regionUnitsX + v.s + l.regionCountX;
      if (KFont* font = blackFont()) font->drawCentered(text, centre, centre, y + 7, 0);
    }

    const int count = cardCount(region);
    for (int j = 0; j < count && cards; ++j) {
      const int32_t id = region.cards[j];
      if (!cards->IsLiveInstance(id)) continue;
      const CardInstance& card = cards->instances[id];
      const int x = v.cardColumnX(j), y = v.cardY(j);
      const float sx = static_cast<float>(kCardIconWidth * card.type);
      DrawScaled(cardIconsPicture, sx, 0.0f, sx + kCardIconWidth, kCardIconHeight, static_cast<float>(x),
                 static_cast<float>(y - 13), 1.0f, 1.0f, 1.0f, 1.0f, card.selected != 0 ? 1.0f : 0.25f);
      FillRect(interfacePicture, static_cast<float>(x + 20), static_cast<float>(y + 32), static_cast<float>(x + 40),
               static_cast<float>(y + 52), 1.0f, 1.0f, 0.5f, 1.0f);
      std::snprintf(text, sizeof text, "%d", card.amount);
      if (KFont* font = blackFont()) font->drawCentered(text, x + 30, x + 30, y + 32, 0);
    }

    if (!EventsDelivering()) {
      for (int j = 0; j < stacks && units; ++j) {
        const UnitType* type = units->TypeOfStack(region.units[j]);
        if (type && v.inside(UnitRowRect(j))) DrawTooltip(type->name);
      }
    }
  }

  // The buttons: the plain top cell of each column, the lit bottom cell over the region's mode.
  const float cellWidth = static_cast<float>(static_cast<int>(PictureWidth(moveModePicture) / 3.0f));
  const float cellHeight = static_cast<float>(static_cast<int>(PictureHeight(moveModePicture) / 2.0f));
  const int32_t lit = static_cast<int32_t>(map->regions[selected].moveMode) % 3;
  for (int k = 0; k < 3; ++k) {
    const auto x = static_cast<int16_t>(l.regionUnitsX + v.s + l.moveModeLabelStep * k + l.moveModeLabelX);
    const auto y = static_cast<int16_t>(l.moveModeLabelY);
    DrawSubArea(moveModePicture, cellWidth * k, 0.0f, cellWidth * (k + 1), cellHeight, x, y);
    if (lit == k) DrawSubArea(moveModePicture, cellWidth * k, cellHeight, cellWidth * (k + 1), 2 * cellHeight, x, y);
  }
  for (int k = 0; k < 3; ++k) {
    if (v.inside(MoveModeButtonRect(k))) DrawTooltip(kMoveModeNames[k]);
  }
  return true;
}

// --- Input -----------------------------------------------------------------------------------

bool GameInterface::ForcedMarchPossible(int32_t region) {
  const MapManager* map = GetMapManager();
  if (map == nullptr || !map->IsValidRegion(region)) return false;
  const RegionState& r = map->regions[region];
  for (int32_t n : r.neighbours) {
    if (!map->IsValidRegion(n) || map->regions[n].owner != r.owner) continue;
    for (int32_t m : map->regions[n].neighbours) {
      if (m != region && !contains(r.neighbours, m)) return true;
    }
  }
  return false;
}

void GameInterface::PressMoveModeButton(int k) {
  MapManager* map = GetMapManager();
  if (map == nullptr) return;
  const int32_t selected = map->selectedRegion;
  if (!map->IsValidRegion(selected)) {
    tell(kNoRegionSelected, kRefusalMessage);
    return;
  }
  RegionState& r = map->regions[selected];
  // Only the player whose turn it is sets the move mode, and only of its own regions.
  if (r.owner != CurrentPlayer()) {
    tell(kNotMoveModeCandidate, kRefusalMessage);
    return;
  }
  if (r.moveMode == MoveMode::Entrenched) {
    tell(kEntrenchedForGood, kRefusalMessage);
    return;
  }
  if (!r.mayAct && r.moveMode != MoveMode::EntrenchedThisTurn) {
    tell(kAlreadyPlayed, kRefusalMessage);
    return;
  }
  const TurnLinks& links = GetTurnLinks();
  switch (k) {
    case 0:
      if (!r.mayAct) return;
      r.moveMode = MoveMode::EntrenchedThisTurn;
      r.mayAct = 0;
      links.setOrderRegion(OrderRegion::Source, -1);
      map->PickActiveRegion();
      tell(kEntrenchedChosen, kInfoMessage);
      return;
    case 1:
      r.moveMode = MoveMode::Normal;
      r.mayAct = 1;
      links.setOrderRegion(OrderRegion::Source, selected);
      tell(kNormalChosen, kInfoMessage);
      return;
    case 2:
      if (!ForcedMarchPossible(selected)) {
        tell(kNoForcedMarch, kRefusalMessage);
      } else if (r.mayAct) {
        r.moveMode = MoveMode::ForcedMarch;
        tell(kForcedMarchChosen, kInfoMessage);
      }
      return;
    default:
      return;
  }
}

bool GameInterface::HandleRegionOrders() {
  MapManager* map = GetMapManager();
  if (sidePanelMode != kRegionViewPanel || map == nullptr || OverlayOpen() || !IsHumanPlayer(CurrentPlayer())) {
    return true;
  }
  const GameHost& host = GetGameHost();
  const View v = view(panelSlide);

  // The buttons answer also without a selected region, to tell the player to pick one; they wait
  // while an order is being played out.
  if (GetGameLinks().phase() == kMovePhase && turnsIdle() && !FightIsBusy()) {
    for (int k = 0; k < 3; ++k) {
      if (v.inside(MoveModeButtonRect(k)) && host.takeLeftClick()) PressMoveModeButton(k);
    }
  }
  if (!map->IsValidRegion(map->selectedRegion)) return true;

  UnitManager* units = GetUnitManager();
  const CardManager* cards = GetCardManager();
  const int32_t regions = map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;
  for (int32_t k = 0; k < regions; ++k) {
    const RegionState& region = map->regions[k];
    if (!region.selected || !isOwnedByAPlayer(region)) continue;
    const int stacks = stackCount(region);
    for (int j = 0; j < stacks && units; ++j) {
      if (!v.inside(UnitRowRect(j)) || !host.takeLeftClick()) continue;
      // Another player's units are looked at, never ordered.
      if (region.owner != CurrentPlayer()) {
        tell(kNotOwnRegion, kRefusalMessage);
        continue;
      }
      tell(kUnitsChosen, kInfoMessage);
      if (!units->IsLiveStack(region.units[j])) continue;
      UnitStack& stack = units->stacks[region.units[j]];
      const int p = v.plusMinusX(), y = v.rowY(j);
      const bool onButtons = p - 5 <= v.mx && v.mx <= p + 29;
      if (onButtons && y - 5 <= v.my && v.my <= y + 11) {
        stack.movable = stack.movable < stack.amount ? stack.movable + 1 : stack.amount;
      } else if (onButtons && y + 11 <= v.my && v.my <= y + 28) {
        stack.movable = stack.movable > 0 ? stack.movable - 1 : 0;
      } else {
        stack.movable = stack.movable == 0 ? stack.amount : 0;
      }
    }
    // Cells closer than an icon overlap; the click goes to the card drawn on top, the later one.
    int hit = -1;
    const int count = cardCount(region);
    for (int j = 0; j < count && cards; ++j) {
      if (v.inside(RegionCardRect(j))) hit = j;
    }
    if (hit >= 0 && host.takeLeftClick()) map->PressRegionCard(k, region.cards[hit]);
  }
  return true;
}
