// The orders between two regions: a move of the chosen units between regions of one owner, or a
// fight between regions of different owners, computed completely at the moment of the order and
// then played out frame by frame (the fallen units leave, the survivors move in, the explosion
// runs, the region changes owner); the bomb strike of an ATOMIC card; and the manager's message
// box, in which the rules show their refusals. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "FightDetails.h"
#include "MapManager.h"
#include "Vec3.h"

class KGraphic;

/** Units still to be handled by the playing-out; {-1, -1, -1.0} when idle. */
struct StepCounter {
  int32_t slot = -1;  // list entries still to visit (the one worked on is slot - 1); the strike: its region
  int32_t remaining = -1;
  float countdown = -1.0f;  // a unit is handled in a frame when remaining > countdown

  void SetIdle() { *this = StepCounter(); }
};

/** One fallen unit: {1, 0} an attacking unit, {0, 1} a defending one. */
struct KillPair {
  int32_t attacker;
  int32_t defender;
  KillPair(int32_t attackerFell, int32_t defenderFell) : attacker(attackerFell), defender(defenderFell) {}
};

/** The record of one fight round. */
struct FightRound {
  int32_t attackTotal = 0;
  int32_t defenceTotal = 0;
  float defenceRatio = 0.0f;
  float defenceFactor = 0.0f;
  float attackRatio = 0.0f;
  float attackFactor = 0.0f;
  int32_t defenderFastestSlot = -1, defenderFastestStack = -1, defenderFastestType = -1, defenderFastestSpeed = -1;
  int32_t attackerFastestSlot = -1, attackerFastestStack = -1, attackerFastestType = -1, attackerFastestSpeed = -1;
  int32_t defenderWeakestStack = -1, defenderWeakestSlot = -1, defenderWeakestType = -1;
  float defenderWeakestHitPoints = 0.0f, defenderWeakestBaseHitPoints = 0.0f, defenderWeakestStrength = 0.0f;
  int32_t attackerWeakestSlot = -1, attackerWeakestStack = -1, attackerWeakestType = -1;
  float attackerWeakestHitPoints = 0.0f, attackerWeakestBaseHitPoints = 0.0f, attackerWeakestStrength = 0.0f;
  int32_t strikingRegion = -1;
  int32_t struckRegion = -1;
  int32_t regionDefence = 0;
  int32_t unitDefence = 0;
  int32_t defenceIncrease = 1;
  int32_t defenceValue = 0;
  int32_t unitAttack = 0;
  int32_t attackIncrease = 1;
  int32_t attackValue = 0;
  int32_t diff = 0;
  int32_t power = 0;
};

/** The step factor of a ratio: its whole part 2..6 gives 1.5..3.5, above 6 gives 4.0, else 1.0. */
float RatioStepTable(float ratio);

/** Units of one stack that the per-unit tables hold; one more cell keeps the end marker. */
constexpr int kUnitCells = 10;

/**
 * What the fight manager reaches outside its own rules: the map's feedback for a clicked region
 * and its choice of the active region (by default the MapManager's), and the message box's three
 * pictures, box, check box and OK button (the program's message table installs them; none
 * until then). Tests install their own.
 */
struct FightLinks {
  void (*reportRegionClick)(int32_t region);
  void (*pickActiveRegion)();
  void (*boxPictures)(KGraphic** box, KGraphic** checkBox, KGraphic** ok);
};
const FightLinks& GetFightLinks();
/** Installs links; members left null keep their defaults. nullptr restores all defaults. */
void SetFightLinks(const FightLinks* links);

class FightManager {
 public:
  FightManager();
  ~FightManager() = default;
  FightManager(const FightManager&) = delete;
  FightManager& operator=(const FightManager&) = delete;

  bool Init();
  /**
   * Nothing under way: no order played out, no box, bomb question or target choice, the
   * step-by-step window closed and no order regions. A new game and every loaded one start so.
   */
  void StartIdle();
  bool Clear();
  bool Release();
  bool IsBusy() const;

  /** The order from sourceRegion to targetRegion; true only when it started a move. */
  bool Order();
  void SetUpFight();
  bool ComputeRound();
  bool ApplyRound();
  bool SettleFight();

  /** One frame of playing-out; true when nothing was left or the order has just ended. */
  bool Update();
  /** The bomb question for the ATOMIC card of `region`. */
  bool ShowMessage(int32_t region);
  /** The box shows the texts of `key`_0, `key`_1 and `key`_2; the bomb question and mode end. */
  void ShowBox(const char* key);
  /**
   * Launches the strike of bombRegion's ATOMIC card on `region`; only in bomb-target mode, and
   * only with a card on a region of the player whose turn it is.
   */
  void ArmBomb(int32_t region);
  int32_t SelectRegionsInRange();
  void DrawMessage();
  void HandleMessageInput();
  /**
   * The three order regions become -1 (a change of player); the bomb question and a pending
   * bomb-target choice end with the turn of the player who was asked.
   */
  void ResetOrderRegions();
  /** The message box is shown, or the bomb question or the target choice is open. */
  bool BoxOpen() const { return boxShown != 0 || bombQuestion != 0 || bombTargetMode != 0; }
  /**
   * A press at (x, y) falls on the box while it waits for an answer (not faded for a target
   * choice): the box's OK and cross take it, never the map under it.
   */
  bool BoxHolds(int x, int y) const;

  // The step-by-step fight window on the order's regions.
  bool OpenDetails();
  void HandleDetailsInput();
  void DrawDetails();
  bool DetailsOpen() const { return details.detailWindowOpen != 0; }

  // --- Data ---------------------------------------------------------------------------------
  int32_t sourceRegion = -1;
  int32_t targetRegion = -1;
  int32_t viaRegion = -1;
  char endReason[256] = {};
  FightDetails details;  // the step-by-step window, with its open and ended flags and its log scroll
  std::vector<FightRound> rounds;
  std::vector<KillPair> killPairs;
  // Per stack slot and unit; the cell after a stack's last unit holds -1.0.
  float defenderHitPoints[kMaxStacksPerRegion][kUnitCells + 1] = {};
  float attackerHitPoints[kMaxStacksPerRegion][kUnitCells + 1] = {};
  float defenderStrength[kMaxStacksPerRegion][kUnitCells + 1] = {};
  float attackerStrength[kMaxStacksPerRegion][kUnitCells + 1] = {};
  float defenderBaseHitPoints[kMaxStacksPerRegion][kUnitCells + 1] = {};
  float attackerBaseHitPoints[kMaxStacksPerRegion][kUnitCells + 1] = {};
  KGraphic* explosionImage = nullptr;
  uint8_t boxShown = 0;
  uint8_t bombTargetMode = 0;
  char boxLines[3][256] = {};
  uint8_t boxOffersNeverAgain = 0;  // the box is the not-enough-units notice with its check box
  uint8_t bombQuestion = 0;
  int32_t bombRegion = -1;
  uint8_t strikeArmed = 0;
  int32_t bombRange = 0;
  KGraphic* bombImage = nullptr;
  uint8_t bombVisible = 0;
  float bombGrowth = -1.0f;
  float bombGrowthStep = -1.0f;
  uint8_t inRange[kMaxRegions] = {};
  int32_t rangeDistance[kMaxRegions] = {};
  StepCounter defenderLosses;
  StepCounter transfer;
  StepCounter bombStrike;
  float bombStep = 1.0f;
  StepCounter attackerLosses;
  uint8_t resultPending = 0;
  uint8_t conquered = 1;
  std::deque<KillPair> killQueue;
  float explosionTimer = 10.0f;  // 10.0: idle
  Vec3 explosionPositions[5];
  uint8_t explosionVisible[5] = {};

 private:
  void startExplosion(int32_t region);
  void drawPlayingOut();
  bool stepLosses();
  bool stepLossSide(StepCounter& counter, int32_t region, bool attacking, int32_t& pairValue);
  void stepTransfer();
  bool stepBombStrike();
  /** One strike step; false when the strike has just ended. */
  bool strikeStep();
  bool endOrder();
  void showRefusal(const char* key);
};

/**
 * The common message-box layout of the running game: the box picture centred across the screen
 * and above the middle, its lines centred at H / 4 + 30 * line, its OK button at (bx + 30, by + 200).
 * The fight manager's box and the turn manager's windows are drawn in it.
 */
struct BoxLayout {
  KGraphic *box, *checkBox, *ok;
  int W, H, bx, by, cy, w2, h2;
};
BoxLayout GameBoxLayout();
void DrawBoxPicture(const BoxLayout& layout, float alpha);
/** Line `line` (0 to 2) in the font's current colour. */
void DrawBoxLine(const BoxLayout& layout, int line, const char* text);
/** The OK button, lit while the mouse is on it. */
void DrawBoxOk(const BoxLayout& layout);
/** The mouse is strictly inside the OK button. */
bool MouseOnBoxOk(const BoxLayout& layout);

FightManager* GetFightManager();
FightManager* NewFightManager();
void DeleteFightManager();
