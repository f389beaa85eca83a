/*
 * Draws the step-by-step fight window and turns its buttons into calls on a FightDetailsSubject,
 * which holds the fight itself. OpenDetails clears the subject, sets up the fight and computes
 * round one; from then on HandleDetailsInput applies the shown round and computes the next,
 * settles, or closes. DrawDetails reads the same subject without changing it and paints two
 * columns of stacks, the log of rounds and the buttons. The window's own state is the open flag,
 * the ended flag, the log's scroll and the player it was opened for.
 */
#include "FightDetails.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "GameHost.h"
#include "GameInterface.h"
#include "GameLinks.h"
#include "GamePictures.h"
#include "KFont.h"
#include "KInput.h"
#include "KLog.h"
#include "MapManager.h"
#include "UnitManager.h"

namespace {

// `offset` is the distance in pixels from the screen's horizontal middle to the button's left
// edge; the right edge follows from the label's width.
struct ButtonSpec {
  DetailButton button;
  const char* label;
  int32_t offset;
};
// On a screen 1024 pixels wide these offsets put Next at x 262, Valid at 362, Stop at 462 and End
// Sequence at 562. A longer label grows to the right, towards its neighbour.
constexpr ButtonSpec kButtons[] = {
    {DetailButton::Next, "Next", -250},
    {DetailButton::Valid, "Valid", -150},
    {DetailButton::EndSequence, "End Sequence", 50},
    {DetailButton::Stop, "Stop", -50},
};

const ButtonSpec& specOf(DetailButton button) {
  for (const ButtonSpec& spec : kButtons) {
    if (spec.button == button) return spec;
  }
  // Reached just for a value without an entry in the table; falling back to Next keeps the
  // returned reference valid.
  return kButtons[0];
}

void screenSize(int* w, int* h) { GetGameHost().screenSize(w, h); }

// Without an interface font the width is 0. ButtonRect then yields an empty rectangle, and as its
// bounds are open no button can be pressed.
float widthOf(const char* text) {
  KFont* font = InterfaceFont();
  return font ? font->textWidth(text, 0) : 0.0f;
}

void write(const char* text, int x, int y, float r, float g, float b) {
  if (KFont* font = InterfaceFont()) {
    font->setColor(r, g, b, 1.0f);
    font->drawLeft(text, x, y, 0);
  }
}

// The type is checked against the table's range because the log passes -1 for a round field that
// was not filled in; such a type prints as an empty name.
const char* typeName(int32_t type) {
  UnitManager* units = GetUnitManager();
  return units && type >= 0 && type < kMaxUnitTypes ? units->types[type].name : "";
}

/** The live stacks of a region, in list order (at most ten). */
int stacksOf(int32_t region, const UnitStack* out[10]) {
  MapManager* map = GetMapManager();
  UnitManager* units = GetUnitManager();
  const RegionState* state = map ? RegionAt(region) : nullptr;
  int n = 0;
  if (state == nullptr || units == nullptr) return 0;
  // The list ends at its first -1. Ids whose stack is no longer live are skipped without ending
  // the walk.
  for (int i = 0; i < kMaxStacksPerRegion && n < 10 && state->units[i] != -1; ++i) {
    if (units->IsLiveStack(state->units[i])) out[n++] = &units->stacks[state->units[i]];
  }
  return n;
}

}  // namespace

int32_t FightDetails::ButtonTop(int32_t screenHeight, int32_t lowest) {
  // Centred 350 pixels above the middle, the buttons would leave a screen lower than 700 pixels;
  // they stay at the layout's lowest top there.
  const int32_t top = screenHeight / 2 - 350;
  // A screen 1080 pixels high gives 540 - 350 = 190. One 600 high gives -50, so `lowest` is
  // returned.
  return top < lowest ? lowest : top;
}

void FightDetails::ButtonRect(DetailButton button, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  int w = 0, h = 0;
  screenSize(&w, &h);
  // The rectangle is worked out anew on each call from the current screen size, layout and font,
  // so a change of resolution needs no update here.
  const ButtonSpec& spec = specOf(button);
  *x1 = w / 2 + spec.offset;
  *x2 = *x1 + static_cast<int32_t>(widthOf(spec.label));
  *y1 = ButtonTop(h, CurrentLayout().detailsButtonsTop);
  *y2 = *y1 + 20;
}

bool FightDetails::OpenDetails(FightDetailsSubject& fight) {
  const GameHost& host = GetGameHost();
  host.takeLeftClick();  // the double click that opened it presses no button
  if (GameInterface* ui = GetGameInterface()) ui->panelSlideStep = 1;
  // The order matters: Clear drops the rounds of an earlier fight, SetUpFight fills the hit point
  // tables from the two regions, and ComputeRound relies on the losses and strikes that SetUpFight
  // has just reset.
  fight.Clear();
  detailWindowOpen = 1;
  detailFightEnded = 0;
  detailLogScroll = kOpeningScroll;
  openedFor = CurrentPlayer();
  fight.SetUpFight();
  // The window opens even if there is no round to compute. DrawDetails then shows neither columns
  // nor log, and the first press of Next marks the fight as ended.
  const bool computed = fight.ComputeRound();
  logMessage("FightDetails: opened on region %d against region %d, %s", fight.SourceRegion(), fight.TargetRegion(),
             computed ? "round 1 computed" : "no round to compute");
  return true;
}

void FightDetails::HandleDetailsInput(FightDetailsSubject& fight) {
  const GameHost& host = GetGameHost();
  // The scroll keys are read before the open test, so they also move the offset while the window
  // is closed; OpenDetails sets it back to kOpeningScroll.
  if (host.keyDown(K_UP)) detailLogScroll += 3;
  if (host.keyDown(K_DOWN)) detailLogScroll -= 3;
  if (!detailWindowOpen) return;
  // A window left open when the turn passes would keep the next player's map from taking orders.
  if (CurrentPlayer() != openedFor) {
    detailWindowOpen = 0;
    return;
  }
  int mx = -1, my = -1;
  host.mousePosition(&mx, &my);
  // Once the fight has ended there is no further round to ask for, so End Sequence takes the place
  // of Next and Valid in the mouse test. Stop can be pressed in both states.
  const DetailButton ended[] = {DetailButton::EndSequence, DetailButton::Stop};
  const DetailButton running[] = {DetailButton::Next, DetailButton::Valid, DetailButton::Stop};
  const DetailButton* order = detailFightEnded ? ended : running;
  const int count = detailFightEnded ? 2 : 3;
  for (int i = 0; i < count; ++i) {
    int32_t x1, y1, x2, y2;
    ButtonRect(order[i], &x1, &y1, &x2, &y2);
    // The bounds are open: a mouse exactly on an edge misses. The first button that contains the
    // mouse ends the search, so at most one button acts in a frame.
    if (!(x1 < mx && mx < x2 && y1 < my && my < y2)) continue;
    // The click is taken only when the mouse is on a button; a click elsewhere is left for other
    // code to read.
    if (!host.takeLeftClick()) return;
    switch (order[i]) {
      case DetailButton::Next:
        // The shown round has to be applied before the next is computed, because ComputeRound
        // chooses its stacks by the losses and strikes that ApplyRound records. When no round
        // follows, the last one has already been applied.
        fight.ApplyRound();
        if (fight.ComputeRound()) {
          logMessage("FightDetails: round %d computed", fight.RoundCount());
        } else {
          detailFightEnded = 1;
          logMessage("FightDetails: the fight has ended after %d rounds: %s", fight.RoundCount(), fight.EndReason());
        }
        break;
      // SettleFight counts the losses of applied rounds. With Valid, the newest round in the log
      // has been computed but not applied, so its damage is not part of the result; with End
      // Sequence, the last press of Next has applied it already.
      case DetailButton::Valid:
      case DetailButton::EndSequence:
        fight.SettleFight();
        detailWindowOpen = 0;
        logMessage("FightDetails: settled by %s", order[i] == DetailButton::Valid ? "Valid" : "End Sequence");
        break;
      // Stop just closes the window. Without SettleFight there are no losses to play out and no
      // result is pending; the rounds computed so far stay with the subject until its next Clear.
      case DetailButton::Stop:
        detailWindowOpen = 0;
        logMessage("FightDetails: closed by Stop, nothing settled");
        break;
    }
    return;
  }
}

void FightDetails::DrawDetails(const FightDetailsSubject& fight) const {
  if (detailWindowOpen != 1) return;
  const InterfaceLayout& l = CurrentLayout();
  // The half-transparent grey ground comes first, so that the columns, log and buttons are drawn
  // over it.
  FillRect(fight.FillPicture(), 0, 0, static_cast<float>(l.detailsWidth), static_cast<float>(l.detailsHeight), 0.5f,
           0.5f, 0.5f, 0.75f);
  if (fight.RoundCount() > 0) {
    // Both columns are drawn by these two calls; the greater of the returned bottoms tells the log
    // where the taller column ends.
    const int bottom = std::max(drawColumn(fight, true), drawColumn(fight, false));
    drawLog(fight, bottom);
  }
  drawButtons(fight.FillPicture());
}

namespace {

/**
 * The hits points of the stack in `slot` of a side: "hits points:" and each unit's base, strength
 * and points; wrapped into lines of `width` pixels, or one line where the width is 0.
 */
std::vector<std::string> hitsLines(const FightDetailsSubject& fight, bool attacker, int slot, int width) {
  std::vector<std::string> lines(1, "hits points:");
  char text[1024];
  // A row holds one cell per unit and ends with -1.0, so the walk stops there or after ten units.
  // A fallen unit has 0.0 and is still listed.
  for (int unit = 0; unit < 10; ++unit) {
    const float hp = fight.UnitCell(attacker, UnitTable::HitPoints, slot, unit);
    if (hp == -1.0f) break;
    // The third number is what the unit has left, not the product of the first two. A unit of base
    // 10 at strength 1.5 starts as "10.00x1.50=15.00," and reads "10.00x1.50=7.00," after losing
    // 8.
    std::snprintf(text, sizeof text, "%.2fx%.2f=%.2f,",
                  static_cast<double>(fight.UnitCell(attacker, UnitTable::BaseHitPoints, slot, unit)),
                  static_cast<double>(fight.UnitCell(attacker, UnitTable::Strength, slot, unit)), static_cast<double>(hp));
    // The line is measured with the new entry attached; if that is too wide, the entry opens a new
    // line. Entries are not split, so a single one wider than `width` still stands on a line of
    // its own.
    if (width > 0 && widthOf((lines.back() + text).c_str()) > static_cast<float>(width)) lines.emplace_back();
    lines.back() += text;
  }
  return lines;
}

}  // namespace

// A positive detailsStackStep gives blocks of equal height. Otherwise the height follows the
// wrapped hit points: with detailsHitsY 60, two lines and a gap of 10, a block takes 60 + 30 + 10
// = 100 pixels.
int FightDetails::stackTops(const FightDetailsSubject& fight, bool attacker, int n, int* tops) const {
  const InterfaceLayout& l = CurrentLayout();
  int y = l.detailsStacksY;
  for (int i = 0; i < n; ++i) {
    tops[i] = y;
    y += l.detailsStackStep > 0 ? l.detailsStackStep
                                : l.detailsHitsY + 15 * static_cast<int>(hitsLines(fight, attacker, i, l.detailsHitsWidth).size()) +
                                      l.detailsStackGap;
  }
  return y;
}

int FightDetails::drawColumn(const FightDetailsSubject& fight, bool attacker) const {
  KGraphic* fill = fight.FillPicture();
  const InterfaceLayout& l = CurrentLayout();
  const int x = attacker ? l.detailsAttackerX : l.detailsDefenderX;
  const char* title = attacker ? "attacking" : "defender";
  const auto titleY = static_cast<float>(l.detailsTitleY);
  FillRect(fill, static_cast<float>(x), titleY, static_cast<float>(x) + widthOf(title), titleY + 20, 1, 1, 1, 1);
  write(title, x, l.detailsTitleY, 0, 0, 0);
  const UnitStack* stacks[10];
  // Without a unit manager stacksOf returns 0, so the loop below does not run and `units` is not
  // used while null.
  const int n = stacksOf(attacker ? fight.SourceRegion() : fight.TargetRegion(), stacks);
  int tops[10];
  const int bottom = stackTops(fight, attacker, n, tops);
  UnitManager* units = GetUnitManager();
  char text[1024];
  for (int i = 0; i < n; ++i) {
    const UnitStack& stack = *stacks[i];
    // A type outside the table leaves `type` null, and the attack, defense and speed lines then
    // print 0.
    const UnitType* type = stack.type >= 0 && stack.type < kMaxUnitTypes ? &units->types[stack.type] : nullptr;
    const int y = tops[i];
    std::snprintf(text, sizeof text, "%s (%d)", typeName(stack.type), stack.type);
    write(text, x, y, 1, 0, 1);
    std::snprintf(text, sizeof text, "used/sel/amount:%d/%d/%d", stack.strikes, stack.movable, stack.amount);
    // A white ground marks a stack that has already struck in this fight; the text itself is black
    // either way.
    if (stack.strikes != 0) FillRect(fill, static_cast<float>(x), y + 15.0f, x + widthOf(text), y + 30.0f, 1, 1, 1, 1);
    write(text, x, y + 15, 0, 0, 0);
    const int lostsX = x + l.detailsLostsX, lostsY = y + l.detailsLostsY;
    write("losts:", lostsX, lostsY, 0, 0, 0);
    const int lostX = lostsX + static_cast<int>(widthOf("losts:"));
    std::snprintf(text, sizeof text, "%d", stack.lost);
    // The number alone is highlighted, once the stack has lost a unit or is marked as killed.
    if (stack.killed || stack.lost > 0) {
      FillRect(fill, static_cast<float>(lostX), static_cast<float>(lostsY), lostX + widthOf(text), lostsY + 15.0f, 1, 1,
               1, 1);
    }
    write(text, lostX, lostsY, 0, 0, 0);
    std::snprintf(text, sizeof text, "attack:%d", type ? type->attack : 0);
    write(text, x + l.detailsAttackX, y + l.detailsAttackY, 1, 0, 0);
    std::snprintf(text, sizeof text, "defense:%d", type ? type->defense : 0);
    write(text, x + l.detailsDefenseX, y + l.detailsDefenseY, 1, 1, 0);
    std::snprintf(text, sizeof text, "speed:%d", type ? type->speed : 0);
    write(text, x + l.detailsSpeedX, y + l.detailsSpeedY, 0, 1, 0);
    // The lines are wrapped with the same width that stackTops used, so the block fills the height
    // reserved for it and does not run into the next stack.
    const std::vector<std::string> hits = hitsLines(fight, attacker, i, l.detailsHitsWidth);
    for (size_t k = 0; k < hits.size(); ++k) write(hits[k].c_str(), x, y + l.detailsHitsY + 15 * static_cast<int>(k), 0, 1, 1);
  }
  return bottom;
}

void FightDetails::drawLog(const FightDetailsSubject& fight, int stacksBottom) const {
  const InterfaceLayout& l = CurrentLayout();
  const int x = l.detailsLogX;
  // Under the columns, the log begins below the taller one at the scroll it opens with.
  const int below = l.detailsLogBelowStacks ? stacksBottom - kOpeningScroll : 0;
  // With the log under the columns, stacksBottom 400 and detailsLogY 0, `below` is 325; at the
  // opening scroll of 75 the top comes to 400. Scrolling then shifts the log from there by 3
  // pixels a frame.
  const int top = detailLogScroll + l.detailsLogY + below;
  char text[512];
  if (detailFightEnded == 1) {
    std::snprintf(text, sizeof text, "EndFight => %s", fight.EndReason());
    write(text, x, top - 15, 1, 1, 1);
  }
  for (int r = 0; r < fight.RoundCount(); ++r) {
    const DetailRound round = fight.Round(r);
    const bool attackerStrikes = round.AttackerStrikes();
    // The colour tells who strikes: black text for a round in which the attacker strikes, white
    // for the defender.
    const float c = attackerStrikes ? 0.0f : 1.0f;
    // Row 0 is left unused so that the index is also the line's place: line k stands 15 * k pixels
    // below the round's top.
    char lines[12][512];
    std::snprintf(lines[1], sizeof lines[1], "total attack (units x card):%d", round.attackTotal);
    std::snprintf(lines[2], sizeof lines[2], "total defense (units x card + region):%d", round.defenceTotal);
    std::snprintf(lines[3], sizeof lines[3], "Attack/Defense ratio: %f", static_cast<double>(round.attackRatio));
    std::snprintf(lines[4], sizeof lines[4], "Attack Damage: %f", static_cast<double>(round.attackFactor));
    std::snprintf(lines[5], sizeof lines[5], "Defense/Attack ratio: %f", static_cast<double>(round.defenceRatio));
    std::snprintf(lines[6], sizeof lines[6], "Defense Damage: %f", static_cast<double>(round.defenceFactor));
    char attackLine[512], defenceLine[512];
    // The attack line names the fastest stack of the striking side, the defense line the weakest
    // stack of the side being struck.
    const int32_t striker = attackerStrikes ? round.attackerFastestType : round.defenderFastestType;
    const int32_t struck = attackerStrikes ? round.defenderWeakestType : round.attackerWeakestType;
    std::snprintf(attackLine, sizeof attackLine, "%s: attack(%d) = unit(%d) x increase(%d) x damage(%.2f)",
                  typeName(striker), round.attackValue, round.unitAttack, round.attackIncrease,
                  static_cast<double>(round.attackFactor));
    std::snprintf(defenceLine, sizeof defenceLine, "%s: defense(%d) = (unit(%d)x inc(%d)+ reg(%d))x damage(%.2f)",
                  typeName(struck), round.defenceValue, round.unitDefence, round.defenceIncrease, round.regionDefence,
                  static_cast<double>(round.defenceFactor));
    // The two branches mirror each other, with the attacker's and defender's fields exchanged. The
    // striker's own line comes first in the attacker's case, the struck side's second; in the
    // defender's case the two are printed the other way round.
    if (attackerStrikes) {
      const int32_t t = round.attackerFastestType, w = round.defenderWeakestType;
      std::snprintf(lines[7], sizeof lines[7], "attacking is faster %s(%d), speed(%d) x damage(%.2f) = %.0f)",
                    typeName(t), t, round.attackerFastestSpeed, static_cast<double>(round.attackFactor),
                    static_cast<double>(static_cast<float>(round.attackerFastestSpeed) * round.attackFactor));
      std::snprintf(lines[8], sizeof lines[8], "defender %s(%d) resist with hp(%.2fx%.2f=%.2f) x damage(%.2f) = %.0f)",
                    typeName(w), w, static_cast<double>(round.defenderWeakestBaseHitPoints),
                    static_cast<double>(round.defenderWeakestStrength),
                    static_cast<double>(round.defenderWeakestHitPoints), static_cast<double>(round.defenceFactor),
                    static_cast<double>(round.defenderWeakestHitPoints * round.defenceFactor));
      std::snprintf(lines[9], sizeof lines[9], "%s", attackLine);
      std::snprintf(lines[10], sizeof lines[10], "%s", defenceLine);
    } else {
      const int32_t t = round.defenderFastestType, w = round.attackerWeakestType;
      std::snprintf(lines[7], sizeof lines[7], "defender is faster %s(%d), speed(%d) x damage(%.2f) = %.0f)",
                    typeName(t), t, round.defenderFastestSpeed, static_cast<double>(round.defenceFactor),
                    static_cast<double>(static_cast<float>(round.defenderFastestSpeed) * round.defenceFactor));
      std::snprintf(lines[8], sizeof lines[8],
                    "attacking %s(%d) resist with hp(%.2fx%.2f=%.2f) x damage(%.2f) = %.0f)", typeName(w), w,
                    static_cast<double>(round.attackerWeakestBaseHitPoints),
                    static_cast<double>(round.attackerWeakestStrength),
                    static_cast<double>(round.attackerWeakestHitPoints), static_cast<double>(round.attackFactor),
                    static_cast<double>(round.attackerWeakestHitPoints * round.attackFactor));
      std::snprintf(lines[9], sizeof lines[9], "%s", defenceLine);
      std::snprintf(lines[10], sizeof lines[10], "%s", attackLine);
    }
    std::snprintf(lines[11], sizeof lines[11], "diff: %d = (%d - %d ) / 2 ; power used(%d) = rand()%%%d + %d", round.diff,
                  round.attackValue, round.defenceValue, round.power, round.diff, round.diff);
    // Eleven lines of 15 pixels and one empty line make the 180 pixels of a round, so round 2
    // begins 360 pixels below the first.
    for (int k = 1; k <= 11; ++k) write(lines[k], x, top + 180 * r + 15 * k, c, c, c);
  }
}

void FightDetails::drawButtons(KGraphic* fill) const {
  for (const ButtonSpec& spec : kButtons) {
    const bool endSequence = spec.button == DetailButton::EndSequence;
    // End Sequence is shown in green and appears only after the fight has ended, as in the mouse
    // test of HandleDetailsInput.
    if (endSequence && detailFightEnded != 1) continue;
    int32_t x1, y1, x2, y2;
    ButtonRect(spec.button, &x1, &y1, &x2, &y2);
    FillRect(fill, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
             endSequence ? 0.0f : 1.0f, endSequence ? 1.0f : 0.0f, 0.0f, 1.0f);
    write(spec.label, x1, y1, 0, 0, 0);
  }
}
