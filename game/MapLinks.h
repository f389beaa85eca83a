// What the map reads from the screens built around it: the in-game interface's view scroll, the
// menus' chosen settings and map lists, and the game's font. Each is one function that its owner
// installs when it exists; until then the defaults hold: no scroll, the default settings, the
// "Name:" of the map's own preview.txt, and no font. The screen size, the drawing folder, the
// mouse, the keys and the status lines come from the GameHost.
#pragma once

#include <cstddef>

#include "GameTypes.h"

class KFont;

struct MapLinks {
  /** GameInterface viewScrollX and viewScrollY. */
  void (*viewScroll)(float* x, float* y);
  /** QuickBattleMenu chosenSettings: the settings of the game in play. */
  GameSettings (*chosenSettings)();
  /**
   * The current map's name from the menus' lists (the campaign screen's preview of
   * CampaignMapChoice in a campaign, the quick battle list's map MapNumber otherwise); false
   * when no listed map has it.
   */
  bool (*listedMapName)(char* out, size_t size);
  /** The game's bitmap font; null draws no text. */
  KFont* (*font)();
};

/** The installed links (every member set; the defaults where nothing was installed). */
const MapLinks& GetMapLinks();

/** Installs links; members left null keep their defaults. nullptr restores all defaults. */
void SetMapLinks(const MapLinks* links);
