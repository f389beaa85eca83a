// The step-by-step fight window: opening it, its buttons in both states, the log keys, the end
// of the window when the turn passes, and what it draws.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FightDetails.h"
#include "GameTestSupport.h"
#include "InterfaceFixture.h"

using uitest::input;
using uitest::InterfaceWorld;

namespace {

/** A fight manager that records what the window asks of it. */
class FakeFight : public FightDetailsSubject {
 public:
  // Holds the names of the recorded calls in order. Tests compare the whole list, so an extra or
  // reordered call fails them. The const getters leave no entry here.
  std::vector<std::string> calls;
  std::vector<DetailRound> computed;  // the rounds ComputeRound hands out, in order
  // Rounds handed out since the last Clear. Clear leaves `computed` alone, so a window opened
  // again goes on with whatever is left there.
  std::vector<DetailRound> rounds;
  int32_t source = 0, target = 2;
  KGraphic* fill = nullptr;
  // Indexed by side (0 attacker, 1 defender), table, stack slot and unit. The drawing test fills
  // table 0 with base hit points, 1 with strength and 2 with hit points.
  float table[2][3][kMaxStacksPerRegion][11];

  // Puts -1 in each cell, so a unit that a test does not set is marked as absent instead of
  // holding a random value. The loops go by reference because copies would leave the table unset.
  FakeFight() {
    for (auto& side : table)
      for (auto& t : side)
        for (auto& row : t)
          for (float& cell : row) cell = -1.0f;
  }
  void Clear() override {
    calls.push_back("Clear");
    rounds.clear();
  }
  void SetUpFight() override { calls.push_back("SetUpFight"); }
  // Moves the front of `computed` to the end of `rounds`. With nothing left it returns false and
  // leaves `rounds` as it was, which is how a test brings the fight to its end.
  bool ComputeRound() override {
    calls.push_back("ComputeRound");
    if (computed.empty()) return false;
    rounds.push_back(computed.front());
    computed.erase(computed.begin());
    return true;
  }
  // Only records the call. The rounds and the table stay the same, so tests must set the hit
  // points they want to see drawn.
  bool ApplyRound() override {
    calls.push_back("ApplyRound");
    return true;
  }
  bool SettleFight() override {
    calls.push_back("SettleFight");
    return true;
  }
  int RoundCount() const override { return static_cast<int>(rounds.size()); }
  // The index must be from 0 to RoundCount() - 1, as nothing checks it here.
  DetailRound Round(int index) const override { return rounds[static_cast<size_t>(index)]; }
  const char* EndReason() const override { return "no defender"; }
  int32_t SourceRegion() const override { return source; }
  int32_t TargetRegion() const override { return target; }
  float UnitCell(bool attacker, UnitTable t, int slot, int unit) const override {
    return table[attacker ? 0 : 1][static_cast<int>(t)][slot][unit];
  }
  KGraphic* FillPicture() const override { return fill; }
};

DetailRound round(int attackerSpeed, float attackFactor, int defenderSpeed, float defenceFactor) {
  DetailRound r;
  r.attackerFastestType = 0;
  r.attackerFastestSpeed = attackerSpeed;
  r.attackFactor = attackFactor;
  r.defenderFastestType = 1;
  r.defenderFastestSpeed = defenderSpeed;
  r.defenceFactor = defenceFactor;
  r.attackerWeakestType = 0;
  r.defenderWeakestType = 1;
  return r;
}

class FightWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    world.load();
    world.started();
    // Opening takes the first of these three rounds and two presses of Next take the others, so
    // the third press finds none.
    fight.computed = {round(2, 1.0f, 3, 1.0f), round(3, 1.0f, 2, 1.0f), round(2, 1.5f, 3, 1.0f)};
    fight.fill = world.ui().interfacePicture;
  }
  /** A new click on `button` and one frame of input. */
  void press(DetailButton button) {
    int32_t x1, y1, x2, y2;
    FightDetails::ButtonRect(button, &x1, &y1, &x2, &y2);
    InterfaceWorld::clickAt(x1 + 1, y1 + 1);
    window.HandleDetailsInput(fight);
  }
  // Drops the calls made by the opening itself, so that a test sees only what its own presses
  // cause. One entry of `computed` is used up as well.
  void open() {
    window.OpenDetails(fight);
    fight.calls.clear();
  }

  // Declared first and so destroyed last, because `fight.fill` points to a picture obtained
  // through it.
  InterfaceWorld world;
  FakeFight fight;
  FightDetails window;
};

TEST_F(FightWindow, OpeningLatchesTheClickSlidesThePanelOutAndComputesOneRound) {
  input().buttonDown = true;  // the double click's press
  // A leftover scroll position, so that the 75 expected below proves that opening resets it.
  window.detailLogScroll = -40;
  window.OpenDetails(fight);
  EXPECT_TRUE(input().latch);
  EXPECT_EQ(world.ui().panelSlideStep, 1);
  // ApplyRound is missing on purpose: the first round is computed and shown, and is applied only
  // by the next press of Next.
  EXPECT_EQ(fight.calls, (std::vector<std::string>{"Clear", "SetUpFight", "ComputeRound"}));
  EXPECT_EQ(window.detailWindowOpen, 1);
  EXPECT_EQ(window.detailFightEnded, 0);
  EXPECT_EQ(window.detailLogScroll, 75);
  // The press that opened it is not taken as a button's click.
  int32_t x1, y1, x2, y2;
  FightDetails::ButtonRect(DetailButton::Valid, &x1, &y1, &x2, &y2);
  // Moves the mouse directly instead of using press(), which would make a new click. The button
  // and latch stay as the opening left them.
  input().mx = x1 + 1;
  input().my = y1 + 1;
  fight.calls.clear();
  window.HandleDetailsInput(fight);
  EXPECT_TRUE(fight.calls.empty());
  EXPECT_EQ(window.detailWindowOpen, 1);
}

TEST_F(FightWindow, NextAppliesTheShownRoundUntilNoneIsLeftThenEndSequenceSettles) {
  open();
  press(DetailButton::Next);
  EXPECT_EQ(fight.calls, (std::vector<std::string>{"ApplyRound", "ComputeRound"}));
  EXPECT_EQ(window.detailFightEnded, 0);
  press(DetailButton::Next);
  press(DetailButton::Next);  // the third round was the last: nothing more to compute
  EXPECT_EQ(window.detailFightEnded, 1);
  EXPECT_EQ(window.detailWindowOpen, 1);

  fight.calls.clear();  // ended: Next and Valid stay drawn but do nothing
  press(DetailButton::Next);
  press(DetailButton::Valid);
  EXPECT_TRUE(fight.calls.empty());
  EXPECT_EQ(window.detailWindowOpen, 1);

  // The same button does nothing while rounds are still to come; only an ended fight is settled by
  // it.
  press(DetailButton::EndSequence);
  EXPECT_EQ(fight.calls, (std::vector<std::string>{"SettleFight"}));
  EXPECT_EQ(window.detailWindowOpen, 0);
  EXPECT_TRUE(input().latch);
}

// The program tests follow the window by these lines of the log.
TEST_F(FightWindow, EachOpeningRoundEndAndButtonIsLogged) {
  gametest::LogCapture log;
  window.OpenDetails(fight);
  EXPECT_TRUE(log.contains("FightDetails: opened on region 0 against region 2, round 1 computed"));
  press(DetailButton::Next);
  EXPECT_TRUE(log.contains("FightDetails: round 2 computed"));
  press(DetailButton::Next);
  press(DetailButton::Next);
  EXPECT_TRUE(log.contains("FightDetails: the fight has ended after 3 rounds: no defender"));
  press(DetailButton::EndSequence);
  EXPECT_TRUE(log.contains("FightDetails: settled by End Sequence"));
  window.OpenDetails(fight);  // nothing left to compute now
  EXPECT_TRUE(log.contains("FightDetails: opened on region 0 against region 2, no round to compute"));
  // Opening without a round does not count as an ended fight: Valid still settles here, though it
  // does nothing once the end is reached.
  press(DetailButton::Valid);
  EXPECT_TRUE(log.contains("FightDetails: settled by Valid"));
  window.OpenDetails(fight);
  press(DetailButton::Stop);
  EXPECT_TRUE(log.contains("FightDetails: closed by Stop, nothing settled"));
}

TEST_F(FightWindow, ValidSettlesAtOnceStopAbandonsAndEndSequenceWaitsForTheEnd) {
  struct Case {
    DetailButton button;
    std::vector<std::string> calls;
    bool stillOpen;
  };
  const Case cases[] = {
      {DetailButton::Valid, {"SettleFight"}, false},
      {DetailButton::Stop, {}, false},
      {DetailButton::EndSequence, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    // Refilled for each case, since every opening uses up one round.
    fight.computed = {round(2, 1.0f, 3, 1.0f)};
    open();
    press(c.button);
    EXPECT_EQ(fight.calls, c.calls);
    EXPECT_EQ(window.detailWindowOpen, c.stillOpen ? 1 : 0);
  }
  // Stop in the ended state too.
  fight.computed = {};
  open();
  press(DetailButton::Next);
  ASSERT_EQ(window.detailFightEnded, 1);
  fight.calls.clear();
  press(DetailButton::Stop);
  EXPECT_TRUE(fight.calls.empty());
  EXPECT_EQ(window.detailWindowOpen, 0);
}

TEST_F(FightWindow, ButtonsStayOnTheScreenAt800x600BelowThePlayersPanel) {
  // The results fit a window 750 high, centred, with its buttons 25 below its top: (768 - 750) / 2
  // + 25 = 34 and (1050 - 750) / 2 + 25 = 175. At 600 this would give -50, so the second argument,
  // 10, acts as the lower limit.
  EXPECT_EQ(FightDetails::ButtonTop(768, 10), 34);
  EXPECT_EQ(FightDetails::ButtonTop(1050, 10), 175);
  EXPECT_EQ(FightDetails::ButtonTop(600, 10), 10);
  // ButtonRect takes no screen size as an argument, so the size must be set before the rectangles
  // are asked for.
  input().width = 800;
  input().height = 600;
  for (DetailButton b : {DetailButton::Next, DetailButton::Valid, DetailButton::EndSequence, DetailButton::Stop}) {
    int32_t x1, y1, x2, y2;
    FightDetails::ButtonRect(b, &x1, &y1, &x2, &y2);
    EXPECT_GE(x1, 0);
    EXPECT_LE(x2, 800);
    // The players panel's line (37 high) lies over the window's top and takes presses there.
    EXPECT_GE(y1, 37);
    EXPECT_EQ(y2, y1 + 20);
  }
  open();
  press(DetailButton::Stop);
  EXPECT_EQ(window.detailWindowOpen, 0);
}

TEST_F(FightWindow, TheWindowEndsWhenTheTurnPasses) {
  open();
  // The turn passes without a click; one frame of input is then enough to close the window.
  world.turns().NextPlayer();
  window.HandleDetailsInput(fight);
  EXPECT_EQ(window.detailWindowOpen, 0);
  EXPECT_TRUE(fight.calls.empty());  // nothing settled
}

TEST_F(FightWindow, TheLogScrollsThreePixelsAFrameAlsoWhileClosed) {
  input().keys = {K_UP};
  window.HandleDetailsInput(fight);
  window.HandleDetailsInput(fight);
  // Two frames with the key held give 2 x 3 = 6, and one frame down brings it back to 3.
  EXPECT_EQ(window.detailLogScroll, 6);
  input().keys = {K_DOWN};
  window.HandleDetailsInput(fight);
  EXPECT_EQ(window.detailLogScroll, 3);
  open();
  EXPECT_EQ(window.detailLogScroll, 75);
}

TEST_F(FightWindow, DrawsTheColumnsTheLogInTheStrikersColoursAndTheButtons) {
  world.stack(0, 0, 2);  // the attacker: 2 militia in region 0
  world.stack(2, 1, 1);  // the defender: 1 archer in region 2
  fight.table[0][0][0][0] = 10.0f;  // attacker base hit points, strength, hit points of its two units
  fight.table[0][0][0][1] = 10.0f;
  fight.table[0][1][0][0] = 1.0f;
  fight.table[0][1][0][1] = 1.0f;
  fight.table[0][2][0][0] = 10.0f;
  fight.table[0][2][0][1] = 4.5f;
  fight.table[1][0][0][0] = 7.0f;
  fight.table[1][1][0][0] = 2.0f;
  fight.table[1][2][0][0] = 14.0f;
  // Opening takes the first round and one Next the second, so the log has two entries and the
  // fight has not ended.
  fight.computed = {round(3, 1.0f, 3, 1.0f), round(2, 1.0f, 3, 1.0f)};  // a tie, then the defender faster
  open();
  press(DetailButton::Next);
  world.clearDraws();
  window.DrawDetails(fight);

  const auto fills = world.callsOf(fight.fill, "fill");
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills[0].c, 1000);
  EXPECT_EQ(fills[0].d, 750);
  EXPECT_EQ(fills[0].alpha, 0.75f);

  const auto attacking = uitest::find(world.fontLog, "attacking");
  ASSERT_EQ(attacking.size(), 1u);
  EXPECT_EQ(attacking[0].x, 30);
  EXPECT_EQ(uitest::find(world.fontLog, "defender").at(0).x, 780);
  // The text reads base x strength = hit points, but the last number comes from its own table and
  // is not the product: the second, damaged unit shows 4.50.
  const auto hp = uitest::find(world.fontLog, "hits points:10.00x1.00=10.00,10.00x1.00=4.50,");
  ASSERT_EQ(hp.size(), 1u);
  EXPECT_EQ(hp[0].y, 75 + 90);
  EXPECT_EQ(uitest::find(world.fontLog, "hits points:7.00x2.00=14.00,").size(), 1u);
  EXPECT_EQ(uitest::find(world.fontLog, "Militia (0)").at(0).g, 0.0f);

  // round() sets no totals, so both rounds print 0 and one search finds both lines.
  const auto firstRound = uitest::find(world.fontLog, "total attack (units x card):0");
  ASSERT_EQ(firstRound.size(), 2u);
  EXPECT_EQ(firstRound[0].y, 75 + 15);
  EXPECT_EQ(firstRound[0].r, 0.0f);  // the tie: the attacker strikes, black
  // The opening scroll of 75 is the log's origin. Each round takes 180 pixels, so the second
  // round's line lies at 75 + 180 + 15 = 270.
  EXPECT_EQ(firstRound[1].y, 75 + 180 + 15);
  EXPECT_EQ(firstRound[1].r, 1.0f);  // the defender strikes, white
  EXPECT_EQ(uitest::find(world.fontLog, "attacking is faster Militia(0), speed(3) x damage(1.00) = 3)").size(), 1u);
  EXPECT_EQ(uitest::find(world.fontLog, "defender is faster Archers(1), speed(3) x damage(1.00) = 3)").size(), 1u);

  for (const char* label : {"Next", "Valid", "Stop"}) EXPECT_EQ(uitest::find(world.fontLog, label).size(), 1u) << label;
  EXPECT_TRUE(uitest::find(world.fontLog, "End Sequence").empty());
  EXPECT_TRUE(uitest::find(world.fontLog, "EndFight => no defender").empty());

  window.detailWindowOpen = 0;
  world.clearDraws();
  window.DrawDetails(fight);
  EXPECT_TRUE(world.pictures.calls().empty());
}

TEST_F(FightWindow, WithoutAFirstRoundOnlyTheButtonsAreDrawnAndNextEndsIt) {
  // Must be emptied before open(), or the opening would take one of the rounds from SetUp.
  fight.computed = {};
  open();
  world.clearDraws();
  window.DrawDetails(fight);
  EXPECT_TRUE(uitest::find(world.fontLog, "attacking").empty());
  EXPECT_EQ(uitest::find(world.fontLog, "Next").size(), 1u);
  // The missing round does not end the fight by itself; it takes this press, after which End
  // Sequence is drawn.
  press(DetailButton::Next);
  EXPECT_EQ(window.detailFightEnded, 1);
  world.clearDraws();
  window.DrawDetails(fight);
  EXPECT_EQ(uitest::find(world.fontLog, "End Sequence").size(), 1u);
  EXPECT_EQ(uitest::find(world.fontLog, "EndFight => no defender").size(), 0u);  // the log needs a round
}

}  // namespace
