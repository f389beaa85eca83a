// The map view: region tints and the pulse, defence labels, connection arrows, the placement
// disks, the hovered region's stack fan, cards, tooltips and the ATOMIC card press.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "MapPlayFixture.h"

namespace {

using mapplay::blackLabels;
using mapplay::DrawCall;
using mapplay::input;
using mapplay::Label;
using mapplay::labels;
using mapplay::PlayWorld;

// --- The pulse and the tints -----------------------------------------------------------------

TEST(MapPulse, CounterTurnsAt202Then48Then201And49AndTheFactorFollowsIt) {
  MapViewAnimation() = MapAnimation();
  std::vector<int> turns;
  int previousStep = MapViewAnimation().blinkStep;
  std::vector<float> factors;
  for (int frame = 0; frame < 700; ++frame) {
    factors.push_back(NextBlinkFactor());
    const MapAnimation& a = MapViewAnimation();
    if (a.blinkStep != previousStep) turns.push_back(a.blinkCounter - a.blinkStep);  // the value that turned it
    previousStep = a.blinkStep;
  }
  ASSERT_GE(turns.size(), 4u);
  EXPECT_EQ(std::vector<int>(turns.begin(), turns.begin() + 4), (std::vector<int>{202, 48, 201, 49}));
  // The counter, worked out from 100 and step 2: up by 2 to 202 (frame 50), down by 2 to 48
  // (frame 127), up by 1 to 201 (frame 280), down by 2 to 49 (frame 356). The factor is 1 above
  // 100, counter / 100 from 50 to 100, and 0.5 below 50.
  const struct {
    int frame;
    float factor;
  } checkpoints[] = {
      {0, 1.0f},    {50, 1.0f},   {100, 1.0f},  {101, 1.0f},   {102, 0.98f}, {103, 0.96f}, {125, 0.52f},
      {126, 0.5f},  {127, 0.5f},  {128, 0.5f},  {129, 0.5f},   {130, 0.51f}, {131, 0.52f}, {178, 0.99f},
      {179, 1.0f},  {280, 1.0f},  {281, 1.0f},  {331, 0.99f},  {332, 0.97f}, {355, 0.51f}, {356, 0.5f},
      {357, 0.5f},  {358, 0.51f},
  };
  for (const auto& c : checkpoints) EXPECT_FLOAT_EQ(factors[static_cast<size_t>(c.frame)], c.factor) << "frame " << c.frame;
  EXPECT_EQ(*std::min_element(factors.begin(), factors.end()), 0.5f);
  EXPECT_EQ(*std::max_element(factors.begin(), factors.end()), 1.0f);
}

TEST(MapTints, OwnersColoursAlphaAndOutlines) {
  PlayWorld world(6);
  for (int k = 0; k < 6; ++k) world.size("grey_" + std::to_string(k) + ".png", 20, 16);
  world.load();
  MapManager& map = world.map();
  // 0: player 0 (the current one), selected; 1: player 0; 2: player 1; 3: unowned; 4: owner 5,
  // beyond the two players; 5: player 1 selected.
  map.regions[4].owner = 5;
  map.regions[5].owner = 1;
  map.regions[0].selected = 1;
  map.regions[5].selected = 1;
  world.turn(0, kPlacementPhase);

  struct Case {
    int region;
    float r, g, b, alpha;
  };
  const std::vector<Case> notStarted = {{0, 1, 0, 0, 1.0f}, {1, 1, 0, 0, 0.6f}, {2, 0, 0, 1, 0.6f},
                                        {3, 1, 1, 1, 0.3f}, {4, 0.5f, 0.5f, 0.5f, 0.6f}, {5, 0, 0, 1, 1.0f}};
  map.DrawRegionImages();
  for (const Case& c : notStarted) {
    SCOPED_TRACE("region " + std::to_string(c.region));
    const auto greys = world.log().draws("grey_" + std::to_string(c.region) + ".png");
    ASSERT_EQ(greys.size(), 1u);
    EXPECT_TRUE(greys[0].tinted(c.r, c.g, c.b));
    EXPECT_FLOAT_EQ(greys[0].alpha, c.alpha);
    EXPECT_EQ(greys[0].dx, 30 * c.region);
    EXPECT_EQ(greys[0].dy, 100);
    const auto outlines = world.log().draws("outline_" + std::to_string(c.region) + ".png");
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_TRUE(outlines[0].white());
    EXPECT_FLOAT_EQ(outlines[0].alpha, 0.3f);
    EXPECT_EQ(outlines[0].sx2, 20);  // the grey picture's size, not the outline's
    EXPECT_EQ(outlines[0].sy2, 16);
  }

  // Once started, the current player's regions pulse: selected 0.5 to 1.0, the others 0.3 to 0.6.
  map.started = 1;
  float low[2] = {2, 2}, high[2] = {0, 0};
  for (int frame = 0; frame < 400; ++frame) {
    world.log().clear();
    map.DrawRegionImages();
    for (int k = 0; k < 2; ++k) {
      const float alpha = world.log().draws("grey_" + std::to_string(k) + ".png")[0].alpha;
      low[k] = std::min(low[k], alpha);
      high[k] = std::max(high[k], alpha);
    }
    ASSERT_FLOAT_EQ(world.log().draws("grey_2.png")[0].alpha, 0.6f);  // not the current player's
  }
  EXPECT_FLOAT_EQ(low[0], 0.5f);
  EXPECT_FLOAT_EQ(high[0], 1.0f);
  EXPECT_FLOAT_EQ(low[1], 0.3f);
  EXPECT_FLOAT_EQ(high[1], 0.6f);
}

// --- Labels ----------------------------------------------------------------------------------

TEST(MapLabels, DefenceByMoveModeUnitTotalAndWhiteOutline) {
  PlayWorld world(4);
  world.load();
  MapManager& map = world.map();
  for (int k = 0; k < 4; ++k) map.regionInfos[k].defense = 7;
  map.regions[0].moveMode = MoveMode::Normal;
  map.regions[1].moveMode = MoveMode::Entrenched;
  map.regions[2].moveMode = MoveMode::EntrenchedThisTurn;
  map.regions[3].moveMode = MoveMode::ForcedMarch;
  world.stack(1, 0, 3);
  world.stack(1, 1, 2);
  input().mx = 500;  // over no region
  input().my = 500;
  map.DrawRegions();

  const char* expected[4] = {"7", "7(14x2)", "7(14x2)", "7(3/2)"};
  const auto black = blackLabels(world.log());
  ASSERT_EQ(black.size(), 8u);
  for (int k = 0; k < 4; ++k) {
    const int ax = PlayWorld::anchorX(k), ay = PlayWorld::anchorY(k);
    EXPECT_EQ(black[2 * k], (Label{expected[k], ax - 1, ay + 3, 0, 0, 0})) << "region " << k;
    EXPECT_EQ(black[2 * k + 1], (Label{k == 1 ? "5" : "0", ax + 12, ay + 50, 0, 0, 0})) << "region " << k;
  }
  // Each label is first drawn four times in white, one pixel off in each direction.
  const auto all = labels(world.log());
  ASSERT_EQ(all.size(), 40u);
  const int ax = PlayWorld::anchorX(0) - 1, ay = PlayWorld::anchorY(0) + 3;
  const std::vector<Label> outline = {{"7", ax + 1, ay, 1, 1, 1}, {"7", ax - 1, ay, 1, 1, 1}, {"7", ax, ay - 1, 1, 1, 1},
                                      {"7", ax, ay + 1, 1, 1, 1}, {"7", ax, ay, 0, 0, 0}};
  EXPECT_EQ(std::vector<Label>(all.begin(), all.begin() + 5), outline);
}

TEST(MapLabels, ShieldAndFlagOfTheCompactView) {
  PlayWorld world(4);
  world.size("shield.png", 30, 40);
  world.size("flag.png", 24, 20);
  world.size("p0shield.png", 10, 12);
  world.write("playerinfo.txt", rulestest::file({"NBPLAYERS:2", "PLAYERSNAMES:Red,Blue,", "PLAYERSTYPES:HUMAN,HUMAN,",
                                                 "PLAYERS_SHIELD_BITMAPS:p0shield.png,"}));
  world.load();
  MapManager& map = world.map();
  map.regions[3].owner = 5;  // beyond the players: the map's shield, no record read
  input().mx = input().my = 500;
  map.DrawRegions();
  const auto own = world.log().draws("p0shield.png");
  ASSERT_EQ(own.size(), 2u);  // regions 0 and 1 of player 0
  EXPECT_EQ(own[1].dx, PlayWorld::anchorX(1) - 5);
  EXPECT_EQ(own[1].dy, PlayWorld::anchorY(1) - 6 + 10);
  const auto shields = world.log().draws("shield.png");
  ASSERT_EQ(shields.size(), 2u);  // region 2 (player 1 has none) and region 3
  EXPECT_EQ(shields[1].dx, PlayWorld::anchorX(3) - 15);
  EXPECT_EQ(shields[1].dy, PlayWorld::anchorY(3) - 20 + 10);
  EXPECT_TRUE(shields[1].white());
  const auto flags = world.log().draws("flag.png");
  ASSERT_EQ(flags.size(), 4u);
  EXPECT_EQ(flags[0].sx2, 12);  // the left half
  EXPECT_EQ(flags[0].dx, PlayWorld::anchorX(0) - 6);
  EXPECT_EQ(flags[0].dy, PlayWorld::anchorY(0) - 10 + 45);
}

// --- Arrows ----------------------------------------------------------------------------------

// Region 8 (row 1, column 1) gives the order; 1 is above it, 15 below, 7 left and 9 right.
class MapArrows : public ::testing::Test {
 protected:
  void SetUp() override {
    world.size("arrow.png", 10, 15);
    world.write("connections.txt", rulestest::file({"8:1,15,7,9,9,"}));
    world.load();
    for (int k = 0; k < 22; ++k) world.map().regions[k].owner = -1;
    world.map().regions[8].owner = 0;
    world.stack(8, 0, 1);
    world.turn(0, kMovePhase);
    world.fight().sourceRegion = 8;
  }
  PlayWorld world{22};
};

TEST_F(MapArrows, AnglesZoomMidpointTintAndHover) {
  world.map().regions[9].hovered = 1;
  world.map().DrawConnections();
  const auto arrows = world.log().draws("arrow.png");
  struct Expect {
    int to;
    float angle;
    float alpha;
  };
  const std::vector<Expect> expected = {{1, 0.0f, 0.1f}, {15, 180.0f, 0.1f}, {7, 90.0f, 0.1f}, {9, -90.0f, 1.0f},
                                        {9, -90.0f, 1.0f}};  // a duplicate entry draws twice
  ASSERT_EQ(arrows.size(), expected.size());
  const float ax = PlayWorld::anchorX(8), ay = PlayWorld::anchorY(8);
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("arrow to " + std::to_string(expected[i].to));
    const float bx = PlayWorld::anchorX(expected[i].to), by = PlayWorld::anchorY(expected[i].to);
    EXPECT_NEAR(arrows[i].angle, expected[i].angle, 1e-4);
    EXPECT_FLOAT_EQ(arrows[i].zoom, 30.0f / 15.0f);  // the distance over the picture's height
    EXPECT_FLOAT_EQ(arrows[i].dx, (ax + bx) / 2 - 5);
    EXPECT_FLOAT_EQ(arrows[i].dy, (ay + by) / 2 - 7);
    EXPECT_FLOAT_EQ(arrows[i].alpha, expected[i].alpha);
    EXPECT_TRUE(arrows[i].tinted(1, 0, 0));  // the current player's colour
  }
}

TEST_F(MapArrows, ObliqueAngleAndNoPictureNoNeighbourOutsideTheMap) {
  world.map().regions[8].neighbours = {2, 99, -3};  // up-right; two entries that name no region
  world.map().DrawConnections();
  auto arrows = world.log().draws("arrow.png");
  ASSERT_EQ(arrows.size(), 1u);
  EXPECT_NEAR(arrows[0].angle, -45.0f, 1e-4);
  EXPECT_FLOAT_EQ(arrows[0].zoom, std::sqrt(1800.0f) / 15.0f);

  // Without an arrow picture (size 0) nothing is drawn and nothing is divided by its height.
  static_cast<mapplay::RecordingGraphic*>(world.map().arrowPicture)->setSize(0, 0);
  world.log().clear();
  world.map().DrawConnections();
  EXPECT_TRUE(world.log().draws("arrow.png").empty());
}

// Which arrows are drawn, by order state: region 0 (player 0) gives the order and lists 1 (its
// own), 2 (player 1) and 7 (unowned); 1 lists 0, 2 and 8 (player 1), and 2 lists 0 back.
TEST(MapConnections, ArrowTableByModeBusyStrikeViaTeamsAndOwner) {
  struct Case {
    const char* name;
    MoveMode mode;
    int via, target;
    bool busy, strike, bombMode, computer, teams;
    int phase;
    std::vector<std::pair<int, int>> arrows;
  };
  const std::vector<Case> cases = {
      {"normal", MoveMode::Normal, -1, -1, false, false, false, false, false, kMovePhase, {{0, 1}, {0, 2}, {0, 7}}},
      {"team-mate skipped", MoveMode::Normal, -1, -1, false, false, false, false, true, kMovePhase, {{0, 1}, {0, 7}}},
      {"computer owner", MoveMode::Normal, -1, -1, false, false, false, true, false, kMovePhase, {}},
      {"busy: the order's own", MoveMode::Normal, -1, 2, true, false, false, false, false, kMovePhase, {{0, 2}}},
      {"computer's order playing out", MoveMode::Normal, -1, 2, true, false, false, true, false, kMovePhase, {{0, 2}}},
      {"strike running", MoveMode::Normal, -1, 2, true, true, false, false, false, kMovePhase, {}},
      {"bomb-target mode", MoveMode::Normal, -1, -1, false, false, true, false, false, kMovePhase, {}},
      {"entrenched", MoveMode::Entrenched, -1, -1, false, false, false, false, false, kMovePhase, {}},
      {"entrenched this turn", MoveMode::EntrenchedThisTurn, -1, -1, false, false, false, false, false, kMovePhase, {}},
      {"forced march, no via", MoveMode::ForcedMarch, -1, -1, false, false, false, false, false, kMovePhase, {{0, 1}}},
      {"forced march via 1", MoveMode::ForcedMarch, 1, -1, false, false, false, false, false, kMovePhase, {{0, 1}, {1, 8}}},
      {"forced march busy", MoveMode::ForcedMarch, 1, 8, true, false, false, false, false, kMovePhase, {{0, 1}, {1, 8}}},
      {"placement phase", MoveMode::Normal, -1, -1, false, false, false, false, false, kPlacementPhase, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayWorld world(10);
    world.size("arrow.png", 10, 10);
    world.write("connections.txt", rulestest::file({"0:1,2,7,", "1:0,2,8,", "2:0,"}));
    world.write("playerinfo.txt",
                rulestest::file({"NBPLAYERS:2", "PLAYERSNAMES:Red,Blue,", std::string("PLAYERSTYPES:") +
                                 (c.computer ? "COMPUTER" : "HUMAN") + ",HUMAN,", "TEAMCONTENT:0,1,"}));
    world.load();
    world.record.teams = c.teams;
    MapManager& map = world.map();
    map.regions[8].owner = 1;
    map.regions[0].moveMode = c.mode;
    world.stack(0, 0, 3);
    world.turn(0, c.phase);
    world.fight().sourceRegion = 0;
    world.fight().viaRegion = c.via;
    world.fight().targetRegion = c.target;
    world.fight().busy = c.busy;
    world.fight().strikeRegion = c.strike ? 2 : -1;
    world.fight().bombTargetMode = c.bombMode;
    map.DrawConnections();
    std::vector<std::pair<int, int>> drawn;
    for (const DrawCall& arrow : world.log().draws("arrow.png")) {
      for (int a = 0; a < 10; ++a) {
        for (int b = 0; b < 10; ++b) {
          if (arrow.dx == (PlayWorld::anchorX(a) + PlayWorld::anchorX(b)) / 2.0f - 5 && a != b &&
              arrow.dy == (PlayWorld::anchorY(a) + PlayWorld::anchorY(b)) / 2.0f - 5 &&
              std::fabs(arrow.angle - std::atan2(PlayWorld::anchorX(a) - PlayWorld::anchorX(b),
                                                 PlayWorld::anchorY(a) - PlayWorld::anchorY(b)) * 180.0f / 3.1415927f) < 1e-3f) {
            drawn.emplace_back(a, b);
          }
        }
      }
    }
    EXPECT_EQ(drawn, c.arrows);
  }
}

TEST(MapConnections, NoArrowWithoutSourceInTheMovePhase) {
  PlayWorld world(4);
  world.size("arrow.png", 10, 10);
  world.write("connections.txt", rulestest::file({"0:1,2,3,"}));
  world.load();
  world.stack(0, 0, 3);
  world.turn(0, kMovePhase);
  world.map().DrawConnections();
  EXPECT_TRUE(world.log().draws("arrow.png").empty());
}

// --- The placement disks ---------------------------------------------------------------------

TEST(MapDisks, FiveDisksAroundTheSelectedRegionOfTheCurrentPlayer) {
  PlayWorld world(4);
  world.size("disk.png", 20, 50);
  world.load();
  MapManager& map = world.map();
  world.turn(0, kPlacementPhase);
  map.selectedRegion = 1;
  map.DrawConnections();
  const auto disks = world.log().draws("disk.png");
  ASSERT_EQ(disks.size(), 5u);
  const float ax = PlayWorld::anchorX(1), ay = PlayWorld::anchorY(1);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("disk " + std::to_string(i));
    const double theta = i * 72.0 * 3.14159265358979 / 180.0;
    EXPECT_NEAR(disks[i].dx, ax + 60.0 * std::sin(theta) - 10, 1e-3);
    EXPECT_NEAR(disks[i].dy, ay + 60.0 * std::cos(theta) - 25, 1e-3);  // the first straight below
    EXPECT_NEAR(disks[i].angle, i * 72.0f, 1e-3);
    EXPECT_FLOAT_EQ(disks[i].zoom, 2.0f);  // 100 pixels high
    EXPECT_FLOAT_EQ(disks[i].alpha, static_cast<float>((2 + 51 * i) % 255) / 255.0f);  // phase 1: 2.55 + 51 i
    EXPECT_TRUE(disks[i].tinted(1, 0, 0));
  }
  // The phase goes round every 100 frames.
  for (int frame = 1; frame < 100; ++frame) map.DrawConnections();
  EXPECT_EQ(MapViewAnimation().diskPhase, 100);
  map.DrawConnections();
  EXPECT_EQ(MapViewAnimation().diskPhase, 1);

  // None for another player's selected region, none in the move phase, none without a picture.
  world.log().clear();
  map.selectedRegion = 2;
  map.DrawConnections();
  map.selectedRegion = 1;
  world.turn(0, kMovePhase);
  map.DrawConnections();
  world.turn(0, kPlacementPhase);
  static_cast<mapplay::RecordingGraphic*>(map.diskPicture)->setSize(0, 0);
  map.DrawConnections();
  EXPECT_TRUE(world.log().draws("disk.png").empty());
}

// --- The hovered region ----------------------------------------------------------------------

// One in-game frame of the map as the session runs it: the drawing, then the mouse.
void frame(MapManager& map) {
  map.DrawRegions();
  map.UpdateMouse();
}

TEST(MapHover, StackFanGrowsFromTheSecondFrameAndSpansTheUpperHalfCircle) {
  PlayWorld world(3);  // the hovered region 2 is the last: its labels follow those of 0 and 1
  world.load();
  MapManager& map = world.map();
  map.started = 1;
  world.stack(2, 0, 1);
  world.stack(2, 1, 2);
  world.stack(2, 2, 3);
  PlayWorld::mouseOn(2);
  const int ax = PlayWorld::anchorX(2), ay = PlayWorld::anchorY(2);
  const std::vector<int> radii = {0, 0, 12, 24, 36, 36};
  for (size_t f = 0; f < radii.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f));
    world.log().clear();
    frame(map);
    const auto icons = world.log().draws("army.png");
    ASSERT_EQ(icons.size(), 3u);
    const int r = radii[f];
    const int x[3] = {ax - r - 27, ax - 27, ax + r - 27}, y[3] = {ay - 27, ay - r - 27, ay - 27};
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(icons[j].dx, x[j]) << "stack " << j;
      EXPECT_EQ(icons[j].dy, y[j]) << "stack " << j;
      EXPECT_EQ(icons[j].sy1, 55 * j);  // the type's icon
      EXPECT_TRUE(icons[j].tinted(0, 0, 1));  // the shared army picture takes the owner's colour
    }
    const auto black = blackLabels(world.log());
    ASSERT_GE(black.size(), 10u);  // 4 of regions 0 and 1, then region 2's, then its tooltips
    EXPECT_EQ(black[4], (Label{"1", ax - r, ay, 0, 0, 0}));
    EXPECT_EQ(black[5], (Label{"2", ax, ay - r, 0, 0, 0}));
    EXPECT_EQ(black[6], (Label{"3", ax + r, ay, 0, 0, 0}));
  }
  // The detailed view ends with the name, then the defence label at the anchor itself.
  const auto black = blackLabels(world.log());
  EXPECT_EQ(black[7].text, "C");
  EXPECT_EQ(black[7].y, ay + 100);
  EXPECT_EQ(black[8], (Label{"0", ax, ay + 3, 0, 0, 0}));
  EXPECT_EQ(black[9], (Label{"6", ax + 12, ay + 50, 0, 0, 0}));
}

TEST(MapHover, OneStackSitsLeftAndBusyOrNotStartedShowNoDetails) {
  PlayWorld world(4);
  world.load();
  MapManager& map = world.map();
  world.stack(2, 1, 4);
  PlayWorld::mouseOn(2);
  const int ax = PlayWorld::anchorX(2), ay = PlayWorld::anchorY(2);

  // Not started: nothing at all for the hovered region; the others show their compact view.
  map.DrawRegions();
  EXPECT_TRUE(world.log().draws("army.png").empty());
  for (const Label& label : blackLabels(world.log())) EXPECT_NE(label.centreX, ax + 12);

  map.started = 1;
  for (int f = 0; f < 6; ++f) frame(map);
  world.log().clear();
  frame(map);
  const auto icons = world.log().draws("army.png");
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].dx, ax - 36 - 27);
  EXPECT_EQ(icons[0].dy, ay - 27);

  // Busy: the compact view, the defence label one pixel left.
  world.fight().busy = true;
  world.log().clear();
  frame(map);
  EXPECT_TRUE(world.log().draws("army.png").empty());
  EXPECT_EQ(blackLabels(world.log())[4], (Label{"0", ax - 1, ay + 3, 0, 0, 0}));
}

TEST(MapHover, OwnArmyPictureTintedOnlyWhenTheRecordAsksForIt) {
  PlayWorld world(4);
  world.write("playerinfo.txt", rulestest::file({"NBPLAYERS:2", "PLAYERSNAMES:Red,Blue,", "PLAYERSCOLORS:FF0000,0000FF,",
                                                 "PLAYERSTYPES:HUMAN,HUMAN,", "PLAYERSBITMAPS:ARMY.PNG,blue.png,"}));
  world.load();
  MapManager& map = world.map();
  map.started = 1;
  world.stack(0, 0, 1);
  world.stack(2, 0, 1);
  PlayWorld::mouseOn(0);
  frame(map);
  const auto red = world.log().draws("ARMY.PNG");
  ASSERT_EQ(red.size(), 1u);
  EXPECT_TRUE(red[0].tinted(1, 0, 0));
  PlayWorld::mouseOn(2);
  world.log().clear();
  frame(map);
  const auto blue = world.log().draws("blue.png");
  ASSERT_EQ(blue.size(), 1u);
  EXPECT_TRUE(blue[0].white());
}

TEST(MapHover, CardsRowCentredUnderTheAnchorWithTooltipsLiftedNearTheBottom) {
  PlayWorld world(4);
  world.load();
  MapManager& map = world.map();
  map.started = 1;
  world.card(0, 1, 2);  // Iron Mine x2
  PlayWorld::mouseOn(0);  // (10, 110): on the region and, at radius 0, on its single card
  const int ax = PlayWorld::anchorX(0), ay = PlayWorld::anchorY(0);
  frame(map);
  auto cards = world.log().draws("minicards.png");
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].sx1, 20);
  EXPECT_EQ(cards[0].sx2, 40);
  EXPECT_EQ(cards[0].sy2, 27);
  EXPECT_EQ(cards[0].dx, ax - 10);  // one card: centred
  EXPECT_EQ(cards[0].dy, ay - 13);
  // The tooltip: a light yellow box 30 pixels high below the mouse, the name in black.
  const auto text = blackLabels(world.log());
  const std::string name = "Iron Mine";
  const int half = (8 * static_cast<int>(name.size())) / 2 + 1;
  ASSERT_FALSE(world.log().calls.empty());
  bool filled = false;
  for (const DrawCall& call : world.log().calls) {
    if (call.kind == DrawCall::kFill && call.tinted(1, 1, 0.5f)) {
      filled = true;
      EXPECT_EQ(call.sx1, ax - half);
      EXPECT_EQ(call.sy1, ay + 40);
      EXPECT_EQ(call.sx2, ax + half);
      EXPECT_EQ(call.sy2, ay + 70);
    }
  }
  EXPECT_TRUE(filled);
  bool named = false;
  for (const Label& label : text) named = named || (label.text == name && label.y == ay + 50 && label.centreX == ax);
  EXPECT_TRUE(named);

  // Near the bottom (my + 70 beyond the status bar's top) the tooltip is 100 pixels higher.
  input().height = 150;  // status bar from 113
  world.log().clear();
  map.regions[0].hoveredBefore = 0;  // the fan starts again at radius 0
  map.DrawRegions();
  named = false;
  for (const Label& label : blackLabels(world.log())) named = named || (label.text == name && label.y == ay + 50 - 100);
  EXPECT_TRUE(named);

  // Two cards: a row of 20-pixel icons centred under the anchor.
  world.card(0, 0, 1);
  world.log().clear();
  map.DrawRegions();
  cards = world.log().draws("minicards.png");
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].dx, ax - 20);
  EXPECT_EQ(cards[1].dx, ax);
}

TEST(MapHover, NoTooltipWhileADeliveryRunsOrAboveThePlayersPanel) {
  PlayWorld world(4);
  world.load();
  MapManager& map = world.map();
  map.started = 1;
  world.card(0, 1, 1);
  PlayWorld::mouseOn(0);
  auto tooltip = [&] {
    world.log().clear();
    map.regions[0].hoveredBefore = 0;
    map.DrawRegions();
    for (const Label& label : blackLabels(world.log())) {
      if (label.text == "Iron Mine") return true;
    }
    return false;
  };
  EXPECT_TRUE(tooltip());
  TurnStandIns().events.delivering = true;
  EXPECT_FALSE(tooltip());
  TurnStandIns().events.delivering = false;
  TurnStandIns().ui.playersPanelState = 2;
  world.players().playerCount = 3;  // the panel reaches y 111: the mouse at 110 is under it
  EXPECT_FALSE(tooltip());
}

// --- The ATOMIC card press -------------------------------------------------------------------

TEST(MapCardPress, AtomicCardByOwnerPhaseAndUnits) {
  struct Case {
    const char* name;
    int owner;
    int phase;
    int units;
    const char* box;  // "" for the bomb question
  };
  const std::vector<Case> cases = {
      {"own, placement", 0, kPlacementPhase, 3, "ONLY_AVAILABLE"},
      {"own, move, movable units", 0, kMovePhase, 3, ""},
      {"own, move, one unit", 0, kMovePhase, 1, "NOT_ENOUGH_UNITS"},
      {"another player's", 1, kMovePhase, 3, "DONT_BELONG"},
      {"unowned", -1, kPlacementPhase, 3, "DONT_BELONG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayWorld world(4);
    world.load();
    MapManager& map = world.map();
    map.started = 1;
    map.regions[0].owner = c.owner;
    world.stack(0, 0, c.units);
    world.card(0, 2, 1);  // the ATOMIC kind
    world.turn(0, c.phase);
    TurnStandIns().fight.bombTargetMode = true;
    PlayWorld::mouseOn(0);
    input().buttonDown = true;
    map.DrawRegions();
    EXPECT_TRUE(input().latch);
    const TurnStandInState::Fight& fight = TurnStandIns().fight;
    if (c.box[0]) {
      EXPECT_TRUE(fight.boxShown);
      EXPECT_STREQ(fight.boxKey, c.box);
      EXPECT_FALSE(fight.bombQuestion);
      EXPECT_FALSE(fight.bombTargetMode);
    } else {
      EXPECT_TRUE(fight.bombQuestion);
      EXPECT_EQ(fight.bombRegion, 0);
    }
    // The press is used once: holding the button asks nothing again.
    TurnStandIns().fight = TurnStandInState::Fight();
    map.DrawRegions();
    EXPECT_FALSE(TurnStandIns().fight.boxShown || TurnStandIns().fight.bombQuestion);
  }
}

TEST(MapCardPress, TakenOnlyForAHumanInTheMapViewWithNoOverlayAndOnlyAtomicActs) {
  PlayWorld world(4);
  world.write("playerinfo.txt", rulestest::file({"NBPLAYERS:2", "PLAYERSNAMES:Red,Blue,", "PLAYERSTYPES:HUMAN,COMPUTER,"}));
  world.load();
  MapManager& map = world.map();
  map.started = 1;
  world.card(0, 2, 1);
  world.card(1, 0, 1);  // a sawmill
  world.turn(0, kPlacementPhase);
  input().buttonDown = true;
  auto press = [&](int region) {
    input().latch = false;
    TurnStandIns().fight = TurnStandInState::Fight();
    PlayWorld::mouseOn(region);
    map.regions[region].hoveredBefore = 0;
    map.DrawRegions();
    return input().latch;
  };
  world.turn(1, kPlacementPhase);  // a computer player's turn
  EXPECT_FALSE(press(0));
  world.turn(0, kPlacementPhase);
  TurnStandIns().ui.menuOpen = true;
  EXPECT_FALSE(press(0));
  TurnStandIns().ui.menuOpen = false;
  TurnStandIns().ui.panelSlide = -900;  // the map view ends left of the region
  EXPECT_FALSE(press(0));
  TurnStandIns().ui.panelSlide = 0;
  EXPECT_FALSE(TurnStandIns().fight.boxShown);
  EXPECT_TRUE(press(1));  // taken, and a sawmill changes nothing
  EXPECT_FALSE(TurnStandIns().fight.boxShown);
  EXPECT_TRUE(press(0));
  EXPECT_STREQ(TurnStandIns().fight.boxKey, "ONLY_AVAILABLE");
}

}  // namespace
