// The move-phase decisions of a computer-controlled player: one order at a time, from the map's
// selected region to the weakest foreign neighbour, or to an own neighbour when it has no foreign
// one. It keeps no state; every decision is made afresh from the map, the units and the players.
#pragma once

#include <cstdint>

class ComputerPlayer {
 public:
  bool Init() { return true; }
  bool Release() { return true; }

  /**
   * One order of the current player from the selected region: true when it is under way. False
   * with nothing done when the player has no region that may still act with a unit to spare, or
   * no region is selected, or the selected one leads nowhere or only to team-mates' regions (the
   * turn manager then picks another); false, and the selected region (when the player's) gives
   * up its right to act this round, when its order is refused.
   */
  bool ChooseAttack();
};

/**
 * The strength the computer sees in a region: over its stacks in list order, the whole part of
 * (scaled hit points x amount + the strength so far).
 */
int32_t ComputerRegionStrength(int32_t region);

ComputerPlayer* GetComputerPlayer();
ComputerPlayer* NewComputerPlayer();
void DeleteComputerPlayer();
