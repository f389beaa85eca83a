// The map view: every in-game frame the background, the regions tinted in their owners' colours
// (the current player's pulsing), the arrows of the region that gives the order, the placement
// disks, each region's shield, defence, flag and unit total, the hovered region's name, stack
// fan, cards and tooltips, and the foreground.
//
// The view draws with the engine's picture operations themselves (tints, turned and scaled
// draws), which the rules' picture table does not carry; its tests give the map recording
// pictures.
#include <cmath>
#include <cstdio>

#include "CardManager.h"
#include "GameHost.h"
#include "GameLinks.h"
#include "GamePictures.h"
#include "KFont.h"
#include "KGraphic.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "TurnLinks.h"
#include "PlayerManager.h"
#include "UnitManager.h"

namespace {

MapAnimation animation;

constexpr double kPi = 3.1415927410125732;
constexpr float kPiF = 3.1415927f;

struct Point {
  int x, y;
};

/** A region's anchor on the screen: the view scroll plus the anchor, each truncated. */
Point anchorOf(const MapManager& map, int32_t region) {
  float sx = 0.0f, sy = 0.0f;
  GetMapLinks().viewScroll(&sx, &sy);
  const Vec3& anchor = map.regionGroups[region].anchor;
  return {TruncateToInt(sx) + TruncateToInt(anchor.x), TruncateToInt(sy) + TruncateToInt(anchor.y)};
}

int sizeOf(float value) { return TruncateToInt(value); }
int widthOf(KGraphic* picture) { return picture ? sizeOf(PictureWidth(picture)) : 0; }
int heightOf(KGraphic* picture) { return picture ? sizeOf(PictureHeight(picture)) : 0; }

Vec3 currentPlayerColour() {
  const PlayerManager* players = GetPlayerManager();
  return players ? players->ColorOf(CurrentPlayer()) : Vec3(0.5f, 0.5f, 0.5f);
}

/** A turned and scaled draw of the picture's top-left (w, h), tinted by `colour`. */
void drawTinted(KGraphic* picture, float w, float h, float dx, float dy, float angle, float zoom, const Vec3& colour,
                float alpha) {
  DrawTransformed(picture, 0.0f, 0.0f, w, h, dx, dy, angle, zoom, colour.x, colour.y, colour.z, alpha);
}

/** Draws a source rectangle of a picture at (x, y), blended and untransformed. */
void drawPlain(KGraphic* picture, float sx1, float sy1, float sx2, float sy2, int x, int y) {
  DrawSubArea(picture, sx1, sy1, sx2, sy2, static_cast<int16_t>(x), static_cast<int16_t>(y));
}

bool listHolds(const NeighbourList& list, int32_t region) {
  for (int32_t entry : list) {
    if (entry == region) return true;
  }
  return false;
}

/** The stack ids of a region, up to its first -1. */
int stackCount(const RegionState& region) { return ListLength(region.units, kMaxStacksPerRegion); }
int cardCount(const RegionState& region) { return ListLength(region.cards, kMaxCardsPerRegion); }

/** The defence label: entrenched regions show the doubled, forced marches the halved value. */
void defenceLabel(const RegionInfo& info, MoveMode mode, char* out, size_t size) {
  switch (mode) {
    case MoveMode::Entrenched:
    case MoveMode::EntrenchedThisTurn:
      std::snprintf(out, size, "%d(%dx2)", info.defense, info.defense * 2);
      break;
    case MoveMode::ForcedMarch:
      std::snprintf(out, size, "%d(%d/2)", info.defense, info.defense / 2);
      break;
    default:
      std::snprintf(out, size, "%d", info.defense);
      break;
  }
}

void drawNumberLabel(int32_t value, int x, int y) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  DrawOutlinedLabel(text, x, y);
}

/** The fan of a region's stacks: where the icon of stack j lies at radius r. */
struct Fan {
  float angle = 180.0f;  // degrees, from the left through straight above to the right
  float step;
  explicit Fan(int stacks) : step(stacks > 1 ? 180.0f / static_cast<float>(stacks - 1) : 0.0f) {}
  float dx(int r) const { return static_cast<float>(r) * std::cos(angle * kPiF / 180.0f); }
  float dy(int r) const { return static_cast<float>(r) * std::sin(angle * kPiF / 180.0f); }
  void next() { angle += step; }
};

/** A light yellow box under the mouse with the text in black, `lift` pixels higher. */
void drawTooltip(KGraphic* fillPicture, const char* text, int mx, int my, int lift) {
  KFont* font = GetMapLinks().font();
  if (!font) return;
  const int half = TruncateToInt(font->textWidth(text, 0.0f) / 2.0f + 1.0f);
  if (fillPicture) {
    FillRect(fillPicture, static_cast<float>(mx - half), static_cast<float>(my + 40 + lift),
             static_cast<float>(mx + half), static_cast<float>(my + 70 + lift), 1.0f, 1.0f, 0.5f, 1.0f);
  }
  font->setColor(0.0f, 0.0f, 0.0f, 1.0f);
  font->drawCentered(text, mx - half, mx + half, my + 50 + lift, 0.0f);
}

}  // namespace

MapAnimation& MapViewAnimation() { return animation; }

float NextBlinkFactor() {
  if (animation.blinkCounter > 200) animation.blinkStep = -2;
  if (animation.blinkCounter < 50) animation.blinkStep = 1;
  animation.blinkCounter += animation.blinkStep;
  if (animation.blinkCounter > 100) return 1.0f;
  if (animation.blinkCounter < 50) return 0.5f;
  return static_cast<float>(animation.blinkCounter) * 0.01f;
}

void DrawOutlinedLabel(const char* text, int32_t x, int32_t y) {
  KFont* font = GetMapLinks().font();
  if (!font) return;
  font->setColor(1.0f, 1.0f, 1.0f, 1.0f);
  font->drawCentered(text, x + 1, x + 1, y, 0.0f);
  font->drawCentered(text, x - 1, x - 1, y, 0.0f);
  font->drawCentered(text, x, x, y - 1, 0.0f);
  font->drawCentered(text, x, x, y + 1, 0.0f);
  font->setColor(0.0f, 0.0f, 0.0f, 1.0f);
  font->drawCentered(text, x, x, y, 0.0f);
}

bool MapManager::Draw() {
  DrawBackground();
  DrawRegionImages();
  DrawConnections();
  DrawRegions();
  DrawExtras();
  DrawForeground();
  return true;
}

bool MapManager::DrawRegionImages() {
  const float blink = NextBlinkFactor();
  const PlayerManager* players = GetPlayerManager();
  const int32_t current = CurrentPlayer();
  float sx = 0.0f, sy = 0.0f;
  GetMapLinks().viewScroll(&sx, &sy);
  for (int32_t k = 0; k < regionCounter; ++k) {
    KGraphic* grey = greyPictures[k];
    if (!grey) continue;
    const RegionState& region = regions[k];
    const float w = static_cast<float>(widthOf(grey));
    const float h = static_cast<float>(heightOf(grey));
    // Whole pixels, as the region pictures were cut.
    const float dx = static_cast<float>(static_cast<short>(TruncateToInt(sx + greyPositions[k].x)));
    const float dy = static_cast<float>(static_cast<short>(TruncateToInt(sy + greyPositions[k].y)));
    float alpha = 0.3f;
    Vec3 tint = Vec3::One;
    if (region.owner != -1) {
      // An owner outside the players is drawn grey: ColorOf reads no record for it.
      tint = players ? players->ColorOf(region.owner) : Vec3(0.5f, 0.5f, 0.5f);
      const float a = (region.owner == current && IsGameStarted()) ? blink : 1.0f;
      alpha = region.selected ? a : a * 0.6f;
    }
    drawTinted(grey, w, h, dx, dy, 0.0f, 1.0f, tint, alpha);
    drawTinted(outlinePictures[k], w, h, dx, dy, 0.0f, 1.0f, Vec3::One, 0.3f);
  }
  return true;
}

bool MapManager::DrawConnections() {
  const int32_t s = FightSourceRegion();
  const int32_t t = FightTargetRegion();
  const int32_t v = FightViaRegion();
  const bool busy = FightIsBusy();
  const bool strike = GetTurnLinks().strikeRunning();
  const int32_t phase = GetGameLinks().phase();
  const int32_t current = CurrentPlayer();
  if (phase == kMovePhase && !IsValidRegion(s)) return true;  // no arrow without a source region

  for (int32_t k = 0; k < regionCounter; ++k) {
    if (phase == kMovePhase && !GetTurnLinks().bombTargetMode()) {
      const RegionState& source = regions[s];
      const bool human = IsHumanPlayer(regions[k].owner);
      const bool hasStack = stackCount(source) > 0;
      // Entries that name no region of the map are skipped.
      for (int32_t m : regions[k].neighbours) {
        if (!IsValidRegion(m) || OwnersAreTeamMates(k, m)) continue;
        bool draw = false;
        if (source.moveMode == MoveMode::Normal && k == s && hasStack) {
          draw = (!busy && human) || (busy && !strike && m == t);
        } else if (source.moveMode == MoveMode::ForcedMarch && k == s && hasStack) {
          draw = regions[m].owner == regions[k].owner && (v == -1 || v == m) &&
                 ((!busy && human) || (busy && !strike && m == v));
        } else if (source.moveMode == MoveMode::ForcedMarch && k == v && v != s && HasMovableUnits(s)) {
          draw = m != s && !listHolds(regions[m].neighbours, s) && ((!busy && human) || (busy && m == t));
        }
        if (draw) drawArrow(k, m);
      }
    } else if (phase == kPlacementPhase && k == selectedRegion && regions[k].owner == current) {
      drawDisks(k);
    }
  }
  return true;
}

void MapManager::drawArrow(int32_t from, int32_t to) {
  KGraphic* arrow = arrowPicture;
  const int aw = widthOf(arrow), ah = heightOf(arrow);
  if (ah <= 0) return;  // no picture to scale over the distance
  const Point pa = anchorOf(*this, from), pb = anchorOf(*this, to);
  const Vec3 a(static_cast<float>(pa.x), static_cast<float>(pa.y), 0.0f);
  const Vec3 b(static_cast<float>(pb.x), static_cast<float>(pb.y), 0.0f);
  Vec3 d = a - b;
  const float zoom = static_cast<float>(d.Length()) / static_cast<float>(ah);
  d.Normalize();
  // Rounding may leave the component a hair beyond 1.
  const double cosine = d.y > 1.0f ? 1.0 : (d.y < -1.0f ? -1.0 : static_cast<double>(d.y));
  double angle = std::acos(cosine) * 180.0 / kPi;
  if (d.x < 0.0f) angle = -angle;
  const Vec3 middle = a + (b - a) * 0.5f;
  drawTinted(arrow, static_cast<float>(aw), static_cast<float>(ah), middle.x - static_cast<float>(aw / 2),
             middle.y - static_cast<float>(ah / 2), static_cast<float>(angle), zoom, currentPlayerColour(),
             regions[to].hovered == 1 ? 1.0f : 0.1f);
}

void MapManager::drawDisks(int32_t region) {
  animation.diskPhase += 1;
  if (animation.diskPhase > 100) animation.diskPhase -= 100;
  KGraphic* disk = diskPicture;
  const int dw = widthOf(disk), dh = heightOf(disk);
  if (dh <= 0) return;  // nothing to scale to 100 pixels
  const float p = static_cast<float>(animation.diskPhase) * 0.01f;
  const Point anchor = anchorOf(*this, region);
  const float zoom = 100.0f / static_cast<float>(dh);
  const Vec3 colour = currentPlayerColour();
  for (int i = 0; i < 5; ++i) {
    const float theta = static_cast<float>(i) * 72.0f / 180.0f * kPiF;
    Vec3 u(std::sin(theta), std::cos(theta), 0.0f);
    u.Normalize();
    const Vec3 centre = Vec3(static_cast<float>(anchor.x), static_cast<float>(anchor.y), 0.0f) + u * 120.0f / 2.0f;
    const float alpha = static_cast<float>(TruncateToInt(p * 255.0f + static_cast<float>(i * 51)) % 255) / 255.0f;
    drawTinted(disk, static_cast<float>(dw), static_cast<float>(dh), centre.x - static_cast<float>(dw / 2),
               centre.y - static_cast<float>(dh / 2), theta * 180.0f / kPiF, zoom, colour, alpha);
  }
}

bool MapManager::DrawRegions() {
  int mx = -1, my = -1;
  GetGameHost().mousePosition(&mx, &my);
  const Vec3 p(static_cast<float>(mx), static_cast<float>(my), 0.0f);
  const bool busy = FightIsBusy();
  animation.hoverRadius += animation.hoverStep;
  if (animation.hoverRadius > 35) animation.hoverStep = 0;
  for (int32_t k = 0; k < regionCounter; ++k) {
    const bool inside = IsPointInRegion(k, p);
    if (!inside || busy) {
      drawRegionDetails(k, mx, my, false);
    } else if (IsGameStarted()) {
      drawRegionDetails(k, mx, my, true);
    }
  }
  return true;
}

void MapManager::drawRegionDetails(int32_t k, int mx, int my, bool detailed) {
  const RegionState& region = regions[k];
  const RegionInfo& info = regionInfos[k];
  const Point anchor = anchorOf(*this, k);
  const int ax = anchor.x, ay = anchor.y;
  PlayerManager* players = GetPlayerManager();
  const UnitManager* units = GetUnitManager();
  const CardManager* cards = GetCardManager();
  const PlayerRecord* owner = PlayerAt(region.owner);  // null for no owner or one outside the players

  if (detailed) {
    if (region.hoveredBefore == 0) {
      animation.hoverRadius = 0;
      animation.hoverStep = 12;
    }
    const int r = animation.hoverRadius;

    // The stacks, fanned out over the upper half circle.
    KGraphic* army = owner && owner->armyPicture ? owner->armyPicture : (players ? players->sharedArmyPicture : nullptr);
    const Vec3 armyTint = owner && owner->armyPicture && owner->tintArmy ? players->ColorOf(region.owner) : Vec3::One;
    const int stacks = stackCount(region);
    Fan fan(stacks);
    for (int j = 0; j < stacks && units; ++j, fan.next()) {
      const int32_t id = region.units[j];
      if (!units->IsLiveStack(id)) continue;
      const int x = TruncateToInt(static_cast<float>(ax) + fan.dx(r));
      const int y = TruncateToInt(static_cast<float>(ay) + fan.dy(r));
      if (army) {
        const UnitType* type = units->TypeOfStack(id);
        float x1, y1, x2, y2;
        ArmyIconSource(type ? type->icon : 0, &x1, &y1, &x2, &y2);
        const auto at = [](int anchor, float offset) {
          return static_cast<float>(static_cast<short>(TruncateToInt(static_cast<float>(anchor) + offset - 27.0f)));
        };
        DrawTransformed(army, x1, y1, x2, y2, at(ax, fan.dx(r)), at(ay, fan.dy(r)), 0.0f, 1.0f, armyTint.x, armyTint.y,
                        armyTint.z, 1.0f);
      }
      drawNumberLabel(units->stacks[id].amount, x, y);
    }

    // The cards, a row of icons centred below the anchor, sliding down with the radius.
    const int count = cardCount(region);
    const int halfOff = TruncateToInt(static_cast<float>((count - 1) * 20) * 0.5f);
    const int drop = TruncateToInt(static_cast<float>(r) * 2.2f);
    for (int j = 0; j < count && cards; ++j) {
      const int32_t id = region.cards[j];
      if (!cards->IsLiveInstance(id)) continue;
      const int kind = cards->instances[id].type;
      if (minicardsPicture) {
        drawPlain(minicardsPicture, static_cast<float>(20 * kind), 0.0f, static_cast<float>(20 * kind + 20), 27.0f,
                  ax - 10 - halfOff + 20 * j, ay - 13 + drop);
      }
      drawNumberLabel(cards->instances[id].amount, ax - halfOff + 20 * j, ay + drop);
    }

    if (KFont* font = GetMapLinks().font()) {
      font->setColor(0.0f, 0.0f, 0.0f, 1.0f);
      font->drawCentered(info.name, ax, ax, ay + 100, 0.0f);
    }
  }

  // The compact view: shield, defence, flag and unit total.
  if (KGraphic* shield = owner && owner->shieldPicture ? owner->shieldPicture : shieldPicture) {
    const int w = widthOf(shield), h = heightOf(shield);
    drawPlain(shield, 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), ax - w / 2, ay - h / 2 + 10);
  }
  char label[48];
  defenceLabel(info, region.moveMode, label, sizeof label);
  DrawOutlinedLabel(label, detailed ? ax : ax - 1, ay + 3);
  if (flagPicture) {
    const int fw = widthOf(flagPicture) / 2, h = heightOf(flagPicture);
    drawPlain(flagPicture, 0.0f, 0.0f, static_cast<float>(fw), static_cast<float>(h), ax - fw / 2, ay - h / 2 + 45);
  }
  drawNumberLabel(UnitTotal(k), ax + 12, ay + 50);

  if (!detailed || EventsDelivering()) return;

  // The tooltips of the stacks and cards under the mouse.
  int width = 0, height = 0;
  GetGameHost().screenSize(&width, &height);
  const int top = GetTurnLinks().playersPanelState() == 2 ? 37 * CurrentPlayerCount() : 37;
  const int bottom = height - 37 * GetGameHost().option(HostOption::StatusLines);
  KGraphic* fill = GetTurnLinks().picture() ? GetTurnLinks().picture() : backgroundPicture;
  const int r = animation.hoverRadius;
  const int stacks = stackCount(region);
  Fan fan(stacks);
  for (int j = 0; j < stacks && units; ++j, fan.next()) {
    const UnitType* type = units->TypeOfStack(region.units[j]);
    if (!type || my <= top) continue;
    const float cx = static_cast<float>(ax) + fan.dx(r), cy = static_cast<float>(ay) + fan.dy(r);
    if (TruncateToInt(cx - 27.0f) < mx && mx < TruncateToInt(cx + 27.0f) && TruncateToInt(cy - 27.0f) < my &&
        my < TruncateToInt(cy + 27.0f)) {
      drawTooltip(fill, type->name, mx, my, 0);
    }
  }
  const int count = cardCount(region);
  const int halfOff = TruncateToInt(static_cast<float>((count - 1) * 20) * 0.5f);
  for (int j = 0; j < count && cards; ++j) {
    const int32_t id = region.cards[j];
    const CardKind* kind = cards->KindOfInstance(id);
    if (!kind || my <= top) continue;
    const int left = ax - 10 - halfOff + 20 * j;
    const float upper = static_cast<float>(ay - 13) + static_cast<float>(r) * 2.2f;
    if (left < mx && mx < left + 20 && TruncateToInt(upper) < my && my < TruncateToInt(upper + 27.0f)) {
      drawTooltip(fill, cards->displayNames[cards->instances[id].type], mx, my, my + 70 > bottom ? -100 : 0);
      handleCardPress(k, id);
    }
  }
}

void MapManager::handleCardPress(int32_t region, int32_t card) {
  // Only a human player's own press in the map view, with no panel over it, is taken.
  const int32_t current = CurrentPlayer();
  int mx = -1, my = -1;
  GetGameHost().mousePosition(&mx, &my);
  if (!IsHumanPlayer(current) || InterfaceOverlayOpen() || !IsInMapView(mx, my)) return;
  if (!GetGameHost().takeLeftClick()) return;
  PressRegionCard(region, card);
}

void MapManager::PressRegionCard(int32_t region, int32_t card) {
  const CardManager* cards = GetCardManager();
  const CardKind* kind = cards ? cards->KindOfInstance(card) : nullptr;
  if (!kind || kind->effect != ATOMIC || !IsValidRegion(region)) return;
  if (regions[region].owner != CurrentPlayer()) {
    GetTurnLinks().showFightBox("DONT_BELONG");
  } else if (IsPlacementPhase()) {
    GetTurnLinks().showFightBox("ONLY_AVAILABLE");
  } else if (HasMovableUnits(region)) {
    GetTurnLinks().askBomb(region);
  } else {
    GetTurnLinks().showFightBox("NOT_ENOUGH_UNITS");
  }
}
