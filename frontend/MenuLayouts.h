// Where the options, quick battle, load and campaign screens put their pictures, texts and click
// areas: one column for each screen layout (0: 800 x 600; 1: 1024 x 768, as which every other size
// plays). The 1024 x 768 column holds what those screens' fractions of the width and their fixed
// pixels give on a 1024 x 768 screen. The 800 x 600 column is laid out for that screen and its own
// pictures in data\800x600\ (the generator draws them to these places): every picture, text and
// click area inside the screen, each click area over its picture, no text over another.
// The drawing and the input of each screen read the same entries.
#pragma once

#include <cstdint>

#include "Screens.h"

struct MenuLayout {
  // The start and back buttons at the bottom right: the quick battle menu's and the campaign
  // screen's lower pair (both copy them from the quick battle overlay), and the back button of
  // the options and load screens, painted into their backgrounds at the same place.
  ScreenRect start, back;

  // --- Options: the toggles' top-left corners.
  int togglesX, fullscreenY, soundY;

  // --- Quick battle: buttons and zones.
  ScreenRect randomMap, sortByName, sortByPlayers, scrollUp, scrollDown, scrollTrack;
  ScreenRect listWindow;  ///< list rows take clicks only inside it
  // Row k of the list at (listX, listY + offset + 30 k): the name box from the row's left,
  // listRowNameWidth wide, the players box from listRowPlayersLeft to listRowWidth; the name and
  // "%d players" texts at listNameTextX and listPlayersTextX, their tops at listTextTop + offset
  // + 30 k.
  int listX, listY, listRowNameWidth, listRowPlayersLeft, listRowWidth;
  int listNameTextX, listPlayersTextX, listTextTop;
  /** The lowest list offset is listRestBase - 30 n for n maps: a short list rests this low. */
  int listRestBase;
  // The scroll thumb at thumbX, its top at thumbTrackTop - thumbRate x offset - 3.
  int thumbX;
  double thumbTrackTop, thumbRate;
  // The map preview: a map drawn previewWidth wide from (previewLeft, previewTop), a square one
  // previewSquareWidth wide and previewSquareOffset further right, centred on previewBoxHeight.
  int previewLeft, previewTop, previewWidth, previewSquareWidth, previewSquareOffset, previewBoxHeight;
  // The map's name centred on mapNameX at mapNameY; its brief wrapped from briefLeft to briefRight.
  int mapNameX, mapNameY, briefLeft, briefRight, briefTop;
  // Player p's row: the colour's grey frame (swatchWidth x swatchHeight) at (swatchX, playersTop
  // + playersStep p), the colour 4 inside it; the name centred from nameLeft to nameRight and the
  // side from sideLeft to sideRight, playerTextY below the row's top. With teams, where teamLineY
  // is 0 or more the name is drawn teamNameY and its team teamLineY below the row's top, each on
  // its own line; otherwise "name / team" on the name's line. The name and side zones (the
  // side's up to sideZoneRight) from zonesTop + zonesStep p, zonesHeight high.
  int swatchX, swatchWidth, swatchHeight, playersTop, playersStep, playerTextY, teamNameY, teamLineY;
  int nameLeft, nameRight, sideLeft, sideRight, sideZoneRight, zonesTop, zonesStep, zonesHeight;
  // The settings grid: row r's label at (gridLeft, gridTop + (label height + gridGap) r).
  int gridLeft, gridTop, gridGap;

  // --- Load: row k's box from saveRowLeft to saveRowRight at saveRowsTop + saveRowStep k,
  // saveRowHeight high; it takes clicks from saveRowLeft to saveZoneRight. Its texts, their tops
  // below the row's top: the save's name, map and players at saveTextTop, the time at saveTimeX
  // and saveTimeTop (on the same line or the next). The thumb at (saveThumbX, saveThumbY).
  int saveRowLeft, saveRowRight, saveZoneRight, saveRowsTop, saveRowStep, saveRowHeight;
  int saveNameX, saveMapX, savePlayersX, saveTimeX, saveTextTop, saveTimeTop;
  int saveThumbX, saveThumbY;

  // --- Campaign: the faction drawing's folder and size; the upper back button; the mini map's
  // box and the area that starts the map too.
  const char* campaignFolder;
  int drawingWidth, drawingHeight;
  ScreenRect upperBack, miniMapArea;
  int miniMapLeft, miniMapTop, miniMapWidth, miniMapHeight;
  // List row i from campaignRowTop + rowStep i, campaignRowHeight high: filled from
  // campaignFillLeft (an inactive map from campaignInactiveLeft) to campaignFillRight, hovered
  // and pressed from campaignHitLeft to campaignHitRight; the name at campaignNameX, campaignNameTop
  // + rowStep i.
  int campaignRowTop, campaignRowHeight, campaignRowStep;
  int campaignFillLeft, campaignInactiveLeft, campaignFillRight, campaignHitLeft, campaignHitRight;
  int campaignNameX, campaignNameTop;
  // The headings picture's two halves ("Campaign maps", "Briefing") and the brief.
  int headingMapsX, headingMapsY, headingBriefX, headingBriefY;
  int campaignBriefLeft, campaignBriefRight, campaignBriefTop;
};

/** The column of layout `index` (0: 800 x 600; every other index: 1024 x 768). */
const MenuLayout& MenuLayoutTable(int index);
/** The column of the AppController's screen (1024 x 768 without one). */
const MenuLayout& CurrentMenuLayout();
/** The AppController's layout index (1 without one). */
int CurrentLayoutIndex();
