// What the map reads from the screens built around it: the in-game interface's view scroll and
// the menus' chosen settings and map lists. Each is one function that its owner installs when it
// exists; until then the defaults hold: no scroll, the default settings, and the "Name:" of the
// map's own preview.txt. The screen size and the drawing folder come from the GameHost.
#pragma once

#include <cstddef>

#include "GameTypes.h"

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
};

/** The installed links (every member set; the defaults where nothing was installed). */
const MapLinks& GetMapLinks();

/** Installs links; members left null keep their defaults. nullptr restores all defaults. */
void SetMapLinks(const MapLinks* links);
