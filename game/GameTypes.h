// Small records shared by the menus, the rules and the save previews.
#pragma once

#include <cstdint>

/** The three levels of a game, each 1 to 3. */
struct GameSettings {
  int32_t InitRes = 1;       // initial resources: 1 Normal, 2 High, 3 Highest
  int32_t UnitStrength = 2;  // unit strength: 1 Weak, 2 Normal, 3 High
  int32_t RegRes = 2;        // regional resources: 1 Low, 2 Normal, 3 High
};

/** One map or save of a menu list. Only the settings are set by the constructor. */
struct MapPreview {
  GameSettings settings;
  int32_t listNumber;  // as read from the file
  int32_t mapNumber;
  int32_t currentMap;  // save previews only
  int32_t nbPlayers;
  char Name[256];
  uint8_t Active;
};
