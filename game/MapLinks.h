// What the map reads from the parts of the game built around it: the application controller's
// screen, mouse snapshot, click latch, Shift keys, status-bar lines and the game's font, the
// in-game interface's view scroll and the menus' chosen settings and map lists. Each is one
// function that its owner installs when it exists; until then the defaults hold: the
// AppController's screen size and drawing folder (1024 x 768 without a controller), no mouse
// (-1, -1), no press, no key down, one status line, no font, no scroll, the default settings,
// and the "Name:" of the map's own preview.txt.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameTypes.h"

class KFont;

struct MapLinks {
  /** AppController screenWidth and screenHeight. */
  void (*screenSize)(int* width, int* height);
  /** AppController resolutionText: the drawing's folder, "%dx%d". */
  const char* (*resolutionText)();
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
  /** AppController mouseX and mouseY of the last snapshot. */
  void (*mousePosition)(int* x, int* y);
  /** A new press of the left button (latch clear, button down): the latch is set, true once. */
  bool (*takeLeftPress)();
  /** Left or right Shift held. */
  bool (*shiftDown)();
  /** AppController statusLines: the status bar's line count, 1 or 3. */
  int32_t (*statusLines)();
  /** The game's bitmap font; null draws no text. */
  KFont* (*font)();
};

/** The installed links (every member set; the defaults where nothing was installed). */
const MapLinks& GetMapLinks();

/** Installs links; members left null keep their defaults. nullptr restores all defaults. */
void SetMapLinks(const MapLinks* links);
