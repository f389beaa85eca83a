// The status messages that the rules post to the turn manager's queues: their two kinds and the
// codes the rules use.
#pragma once

#include <cstdint>

#include "GameLinks.h"

/** Kinds of a status message. */
constexpr int32_t kRefusalMessage = 0;
constexpr int32_t kInfoMessage = 2;

/** The status messages the rules post, by code. */
enum GameMessageCode : int32_t {
  kMsgUseYourRegionToPlace = 4,   // "you have to use the region owned by your color to place units"
  kMsgUseYourRegionToAttack = 5,  // "you have to use the region owned by your color to attack"
  kMsgUnitsOnYourColour = 7,      // "you can only add units on your color - select your color"
  kMsgCardsOnYourColour = 8,      // "you can only add cards on your color - select your color"
  kMsgNoSpotForUnit = 9,          // "you cant add units as you need free spot in ware house"
  kMsgNoSpotForCard = 10,         // "you cant add cards as you need free spot in ware house"
  kMsgUnitTooDear = 11,           // "you cant add units as your resources are insuffient"
  kMsgCardTooDear = 12,           // "you cant add cards as your resources are insuffient"
  kMsgUnavailableCard = 14,       // "you selected an unavailable card"
  kMsgNoSpaceForReinforcement = 15,  // "not enough space in ware house to receive reinforcement"
  kMsgTargetARegion = 19,         // "you should target a region"
  kMsgAddOrBuyUnits = 20,         // "you should add units or buy new ones"
  kMsgUnitAdded = 23,             // "unit added"
  kMsgCardAdded = 24,             // "card added"
  kMsgUnitCreated = 25,           // "unit created"
  kMsgCardCreated = 26,           // "card created"
  kMsgReinforcementReceived = 27,  // "received reinforcement"
  kMsgAlreadyUsedRegion = 36,     // "already used region selected"
};
