// The largest values the rules accept from a data or save file, and what they make sure of.
//
// Each value is limited where it is read (with a log line) and where the rules let it grow, so
// that whatever a file holds, every sum and product the rules form fits its type and every order
// and delivery ends. Each limit is at least 100 times the largest value of the default data
// (data/; the fixture save of tests/fixtures stays within every limit too), so no game of the
// default data ever meets one.
//
// The arithmetic, with the fixed capacities of MapManager.h (10 stacks and 10 cards per region,
// 42 regions):
//
// - A move: one region holds at most 10 x kMaxStackAmount = 2,500 units; one stays, 2,499 walk at
//   the playing-out's pace of three units every five frames: 4,165 frames, plus one frame per
//   stack and one for the end of the order (kMoveFrames).
// - A delivery of resources gives one unit a frame: 4 x kMaxReinforcementResources = 4,800
//   frames. A delivery of units or cards gives one of at most 15 items every 10 frames: 150.
// - A fight's strengths: 2,500 units x kMaxUnitValue = 2.5e6, times the product of a region's
//   card increases (at most kMaxIncreaseProduct = 102,400): 2.56e11, formed in 64 bits and kept
//   at INT32_MAX in the round's record. One strike: (2 x kMaxRegionDefence + kMaxUnitValue x
//   102,400) x 4 (the largest ratio step) = 409,608,000 < 2^31; its power at most twice that
//   halved. A stack's hit points: kMaxUnitHitPoints x 1.5 (strong units) x 250 = 750,000.
// - A fight's playing-out takes a fallen unit off about every 40 frames of its side, then the
//   survivors of a conquest move in as a move does: a fight of f fallen units ends within
//   41 f + 120 + kMoveFrames frames. No limit on the units keeps that within 5,000 frames at this
//   pace (it would take fewer than 125 fallen units a fight): two regions of 2,500 units can lose
//   up to 5,000, about 205,000 frames. The default data's fights lose a few dozen.
// - Incomes and stocks add in 32 bits with saturation; a price (cost x cards held) is formed in
//   64 bits. kMaxRound rounds at one a round never come near 2^31.
#pragma once

#include <cstdint>

/** Units in one stack. Default data: 2 (one type twice among a region's starting units). */
constexpr int32_t kMaxStackAmount = 250;
/** Cards in one card instance. Default data: 1. */
constexpr int32_t kMaxCardAmount = 100;
/** A unit type's hit points, within -this .. this (a fight takes at least 1). Default data: 20. */
constexpr int32_t kMaxUnitHitPoints = 2000;
/** A unit type's attack, defence and speed, each within -this .. this. Default data: 8. */
constexpr int32_t kMaxUnitValue = 1000;
/** A region's defence, within -this .. this. Default data: 5. */
constexpr int32_t kMaxRegionDefence = 1000;
/** One card kind's increase, within -this .. this. Default data: 2. */
constexpr int32_t kMaxCardIncrease = 200;
/** The product of the increases of one region's cards of one effect. Default data: 2^10. */
constexpr int32_t kMaxIncreaseProduct = 102400;
/**
 * A stock, income, cost or production of a resource or of recruits, each within -this .. this
 * (costs 0 .. this). Default data: 12; the fixture save's largest stock: 40.
 */
constexpr int32_t kMaxResourceAmount = 1000000;
/**
 * Each of the four amounts of a reinforcement of resources, within -this .. this. Default data:
 * 12 (the game's own draws: at most 49).
 */
constexpr int32_t kMaxReinforcementResources = 1200;
/** The round counter. Default data: the fixture save's round 8. */
constexpr int32_t kMaxRound = 100000;
/**
 * A coordinate of a drawing's outlines and anchors, in map pixels, within -this .. this. Default
 * data: 2,000. An anchor, the view's scroll (at most a picture's size) and a label's offset then
 * add far within 32 bits.
 */
constexpr int32_t kMaxDrawingCoordinate = 200000;

/** Frames in which the longest move ends (see above). */
constexpr int32_t kMoveFrames = 4165 + 10 + 1;
/** Frames in which the longest delivery ends. */
constexpr int32_t kDeliveryFrames = 4 * kMaxReinforcementResources + 1;
/** A fight of f fallen units plays out within kFightFramesPerFall x f + kFightFramesExtra + kMoveFrames. */
constexpr int32_t kFightFramesPerFall = 41;
constexpr int32_t kFightFramesExtra = 120;
