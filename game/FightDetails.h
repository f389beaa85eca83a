// The step-by-step fight window: a fight between the order's two regions watched round by
// round instead of computed at once. It shows both sides' stacks with their per-unit hit points
// and a log of every round computed so far; its buttons apply the shown round and compute the
// next, settle the fight at the round reached, or abandon it. The fight itself (set-up, rounds,
// settling, the per-unit tables) stays the fight manager's: the window reaches it through
// FightDetailsSubject, which the fight manager implements. Main thread only.
#pragma once

#include <cstdint>

class KGraphic;

/** What the log shows of one computed round. */
struct DetailRound {
  int32_t attackTotal = 0, defenceTotal = 0;
  float attackRatio = 0.0f, attackFactor = 0.0f, defenceRatio = 0.0f, defenceFactor = 0.0f;
  int32_t attackerFastestType = -1, attackerFastestSpeed = 0;
  int32_t defenderFastestType = -1, defenderFastestSpeed = 0;
  int32_t attackerWeakestType = -1;
  float attackerWeakestBaseHitPoints = 0.0f, attackerWeakestStrength = 0.0f, attackerWeakestHitPoints = 0.0f;
  int32_t defenderWeakestType = -1;
  float defenderWeakestBaseHitPoints = 0.0f, defenderWeakestStrength = 0.0f, defenderWeakestHitPoints = 0.0f;
  int32_t attackValue = 0, unitAttack = 0, attackIncrease = 1;
  int32_t defenceValue = 0, unitDefence = 0, defenceIncrease = 1, regionDefence = 0;
  int32_t diff = 0, power = 0;

  /** The attacker strikes when its fastest speed x attack factor is not below the defender's. */
  bool AttackerStrikes() const {
    return static_cast<float>(attackerFastestSpeed) * attackFactor >=
           static_cast<float>(defenderFastestSpeed) * defenceFactor;
  }
};

/** The per-unit tables of one side, by stack slot and unit; -1.0 after a stack's last unit. */
enum class UnitTable { BaseHitPoints, Strength, HitPoints };

/** The fight manager as the window drives and reads it. */
class FightDetailsSubject {
 public:
  virtual ~FightDetailsSubject() = default;
  virtual void Clear() = 0;
  virtual void SetUpFight() = 0;
  virtual bool ComputeRound() = 0;
  virtual bool ApplyRound() = 0;
  virtual bool SettleFight() = 0;
  virtual int RoundCount() const = 0;
  virtual DetailRound Round(int index) const = 0;
  virtual const char* EndReason() const = 0;
  virtual int32_t SourceRegion() const = 0;
  virtual int32_t TargetRegion() const = 0;
  /** A cell of the attacker's (`attacker`) or defender's table; -1.0 outside it. */
  virtual float UnitCell(bool attacker, UnitTable table, int slot, int unit) const = 0;
  /** The picture through which the window's plain rectangles are drawn. */
  virtual KGraphic* FillPicture() const = 0;
};

/** A button of the window. */
enum class DetailButton { Next, Valid, EndSequence, Stop };

class FightDetails {
 public:
  /** Opens on the subject's two regions and computes the first round; always true. */
  bool OpenDetails(FightDetailsSubject& fight);
  /** The log keys and the buttons; once a frame, also while closed. */
  void HandleDetailsInput(FightDetailsSubject& fight);
  /** The window, while it is open. */
  void DrawDetails(const FightDetailsSubject& fight) const;

  /** The button's rectangle on the current screen (open bounds). */
  static void ButtonRect(DetailButton button, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
  /** The y of the buttons' top: kept at `lowest` or below it where the screen is lower than 700 pixels. */
  static int32_t ButtonTop(int32_t screenHeight, int32_t lowest);
  /** The log's offset when the window opens. */
  static constexpr int32_t kOpeningScroll = 75;

  uint8_t detailWindowOpen = 0;
  uint8_t detailFightEnded = 0;
  int32_t detailLogScroll = 0;
  int32_t openedFor = -1;  // the player whose turn it was when the window opened

 private:
  /** A side's column; returns the y below its last stack. */
  int drawColumn(const FightDetailsSubject& fight, bool attacker) const;
  /** The tops of a side's first n stacks' blocks; returns the y below the last. */
  int stackTops(const FightDetailsSubject& fight, bool attacker, int n, int* tops) const;
  void drawLog(const FightDetailsSubject& fight, int stacksBottom) const;
  void drawButtons(KGraphic* fill) const;
};
