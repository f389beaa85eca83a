// The loaded map drawn small inside a menu's window: its background scaled to a width, the
// regions in their owners' colours over it, then the foreground. The quick battle menu's preview
// and the campaign screen's mini map are both this drawing, placed differently.
#pragma once

class MapManager;
class PlayerManager;

struct MiniaturePlacement {
  int width = 0;         ///< the map's width on the screen; the scale is width / map width
  float left = 0;        ///< where a map of that width starts
  float top = 0;         ///< where a map as high as `boxHeight` starts
  int boxHeight = 0;     ///< a map of another height is centred on this one
  int drawingWidth = 1024;  ///< the screen width the map's drawing places its regions for
};

/**
 * Draws `map` as placed; nothing without a map or a map size. Unowned regions show white at 0.3,
 * owned ones in their owner's colour at 0.6 (an owner beyond the players in grey).
 */
void DrawMapMiniature(const MapManager* map, const PlayerManager* players, const MiniaturePlacement& at);
