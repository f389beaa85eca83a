#include "MenuLayouts.h"

#include "AppController.h"

namespace {

MenuLayout layout800() {
  MenuLayout l{};
  // Everything keeps inside the screen picture's gold rule, 12 from the edges.
  l.start = ScreenRect{404, 550, 584, 582}, l.back = ScreenRect{600, 550, 780, 582};
  // The toggles' own places fit this screen.
  l.togglesX = 120, l.fullscreenY = 450, l.soundY = 500;

  // The quick battle menu: the preview and the players on the left half; the list, the brief,
  // the grid and the buttons on the right half.
  l.randomMap = ScreenRect{412, 240, 732, 266};
  l.sortByName = ScreenRect{410, 14, 536, 36}, l.sortByPlayers = ScreenRect{556, 14, 711, 36};
  l.scrollUp = ScreenRect{740, 14, 780, 40}, l.scrollDown = ScreenRect{740, 240, 780, 266};
  l.scrollTrack = ScreenRect{740, 14, 780, 266};
  l.listWindow = ScreenRect{412, 46, 732, 234};
  l.listX = 418, l.listY = 54, l.listRowNameWidth = 210, l.listRowPlayersLeft = 218, l.listRowWidth = 310;
  l.listNameTextX = 423, l.listPlayersTextX = 641, l.listTextTop = 59;
  // Six rows fit the window; a short list's last row rests 12 above its bottom.
  l.listRestBase = 172;
  // The thumb stays between the arrows for every list of 1 to 20 maps.
  l.thumbX = 747, l.thumbTrackTop = 87, l.thumbRate = 0.3;
  l.previewLeft = 20, l.previewTop = 44, l.previewWidth = 360, l.previewSquareWidth = 270, l.previewSquareOffset = 45;
  l.previewBoxHeight = 270;
  l.mapNameX = 200, l.mapNameY = 16, l.briefLeft = 416, l.briefRight = 768, l.briefTop = 306;
  // A name with its team is wider than the half screen: the team goes on a second line.
  l.swatchX = 24, l.swatchWidth = 52, l.swatchHeight = 32, l.playersTop = 360, l.playersStep = 37;
  l.playerTextY = 7, l.teamNameY = -2, l.teamLineY = 16;
  l.nameLeft = 84, l.nameRight = 284, l.sideLeft = 288, l.sideRight = 382, l.sideZoneRight = 382;
  l.zonesTop = 358, l.zonesStep = 37, l.zonesHeight = 37;
  l.gridLeft = 412, l.gridTop = 428, l.gridGap = 3;

  // The load screen: a save's two lines a row, the nine rows of the screen's width.
  l.saveRowLeft = 36, l.saveRowRight = 738, l.saveZoneRight = 738, l.saveRowsTop = 60, l.saveRowStep = 48;
  l.saveRowHeight = 42;
  l.saveNameX = 46, l.saveMapX = 264, l.savePlayersX = 574, l.saveTimeX = 46, l.saveTextTop = 3, l.saveTimeTop = 21;
  l.saveThumbX = 746, l.saveThumbY = 62;

  // The campaign screen: its own faction drawing; the map list in the left column under the
  // arms, the mini map and the briefing on the right.
  l.campaignFolder = "data\\800x600\\Campaign\\";
  l.drawingWidth = 800, l.drawingHeight = 600;
  l.upperBack = ScreenRect{20, 14, 220, 46}, l.miniMapArea = ScreenRect{290, 14, 784, 390};
  l.miniMapLeft = 298, l.miniMapTop = 22, l.miniMapWidth = 480, l.miniMapHeight = 360;
  l.campaignRowTop = 358, l.campaignRowHeight = 26, l.campaignRowStep = 30;
  l.campaignFillLeft = 34, l.campaignInactiveLeft = 44, l.campaignFillRight = 254;
  l.campaignHitLeft = 34, l.campaignHitRight = 254;
  l.campaignNameX = 44, l.campaignNameTop = 363;
  l.headingMapsX = 36, l.headingMapsY = 332, l.headingBriefX = 300, l.headingBriefY = 406;
  l.campaignBriefLeft = 302, l.campaignBriefRight = 772, l.campaignBriefTop = 434;
  return l;
}

MenuLayout layout1024() {
  MenuLayout l{};
  // W 555/1024, W 786/1024 and W 705/1024, 200 x 32.
  l.start = ScreenRect{555, 705, 755, 737}, l.back = ScreenRect{786, 705, 986, 737};
  l.togglesX = 120, l.fullscreenY = 450, l.soundY = 500;

  // W 545/1024 and W 363/1024 (400 x 26); the arrows and the track at W 949/1024, from W 32/1024
  // and W 363/1024; the list from W 545/1024 + 15 and W 68/1024 + 15.
  l.randomMap = ScreenRect{545, 363, 945, 389};
  l.sortByName = ScreenRect{602, 36, 728, 58}, l.sortByPlayers = ScreenRect{765, 36, 920, 58};
  l.scrollUp = ScreenRect{949, 32, 989, 58}, l.scrollDown = ScreenRect{949, 363, 989, 389};
  l.scrollTrack = ScreenRect{949, 32, 989, 389};
  l.listWindow = ScreenRect{544, 65, 945, 355};
  l.listX = 560, l.listY = 83, l.listRowNameWidth = 270, l.listRowPlayersLeft = 280, l.listRowWidth = 385;
  l.listNameTextX = 565, l.listPlayersTextX = 845, l.listTextTop = 88;
  l.listRestBase = 256;
  // W 949/1024 + 7; W 70/1024.
  l.thumbX = 956, l.thumbTrackTop = 70.0, l.thumbRate = 1.15;
  l.previewLeft = 32, l.previewTop = 37, l.previewWidth = 480, l.previewSquareWidth = 360, l.previewSquareOffset = 60;
  l.previewBoxHeight = 360;
  l.mapNameX = 250, l.mapNameY = 15, l.briefLeft = 550, l.briefRight = 1000, l.briefTop = 445;
  l.swatchX = 32, l.swatchWidth = 52, l.swatchHeight = 32, l.playersTop = 489, l.playersStep = 41;
  l.playerTextY = 11, l.teamNameY = 11, l.teamLineY = -1;
  l.nameLeft = 100, l.nameRight = 328, l.sideLeft = 330, l.sideRight = 505, l.sideZoneRight = 475;
  l.zonesTop = 493, l.zonesStep = 40, l.zonesHeight = 40;
  l.gridLeft = 530, l.gridTop = 590, l.gridGap = 3;

  // Rows from W 45/1024 + 15 to W 945/1024 + 5 (their clicks to W 545/1024 + 400), from
  // W 68/1024 + 15; the thumb at W 949/1024 + 7, W 70/1024 + 13.
  l.saveRowLeft = 60, l.saveRowRight = 950, l.saveZoneRight = 945, l.saveRowsTop = 83, l.saveRowStep = 30;
  l.saveRowHeight = 26;
  l.saveNameX = 65, l.saveMapX = 665, l.savePlayersX = 865, l.saveTimeX = 215, l.saveTextTop = 5, l.saveTimeTop = 5;
  l.saveThumbX = 956, l.saveThumbY = 83;

  // The list's reference point a = W 0.5322265625, b = W 0.06640625 (545, 68): rows from a - 230
  // (a - 220 inactive) to a - 50, hovered from a - 220 to a - 35, from b + 495; the headings at
  // (a - 220, b + 465) and (a + 130, b + 465); the upper back button at W 0.0302734375,
  // W 0.0107421875.
  l.campaignFolder = "data\\Campaign\\";
  l.drawingWidth = 1024, l.drawingHeight = 768;
  l.upperBack = ScreenRect{31, 11, 231, 43}, l.miniMapArea = ScreenRect{317, 28, 977, 523};
  l.miniMapLeft = 325, l.miniMapTop = 32, l.miniMapWidth = 640, l.miniMapHeight = 480;
  l.campaignRowTop = 563, l.campaignRowHeight = 26, l.campaignRowStep = 30;
  l.campaignFillLeft = 315, l.campaignInactiveLeft = 325, l.campaignFillRight = 495;
  l.campaignHitLeft = 325, l.campaignHitRight = 510;
  l.campaignNameX = 330, l.campaignNameTop = 568;
  l.headingMapsX = 325, l.headingMapsY = 533, l.headingBriefX = 675, l.headingBriefY = 533;
  l.campaignBriefLeft = 550, l.campaignBriefRight = 950, l.campaignBriefTop = 580;
  return l;
}

const MenuLayout kLayouts[2] = {layout800(), layout1024()};

}  // namespace

const MenuLayout& MenuLayoutTable(int index) { return kLayouts[index == 0 ? 0 : 1]; }

int CurrentLayoutIndex() {
  const AppController* app = GetAppController();
  return app ? app->layoutIndex : 1;
}

const MenuLayout& CurrentMenuLayout() { return MenuLayoutTable(CurrentLayoutIndex()); }
