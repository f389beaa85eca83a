/*
 * Runs the in-game interface: the side panel, map scrolling, the players panel, the status and
 * territory bars and the end-turn button, placed from one of two layout tables chosen by screen
 * size. Update runs the input handlers in a fixed order and Draw paints in a fixed order; both
 * work from panelSlide, sidePanelMode, playersPanelState and the scroll offsets. Mouse, keys and
 * the click latch come from the game host, and a handler that takes a click hides it from those
 * after it. One GameInterface exists at a time, and other game code reaches it through function
 * links installed after its creation and withdrawn before its destruction.
 */
#include "GameInterface.h"

#include <cstdio>
#include <memory>

#include "GameClock.h"
#include "GameHost.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GamePictures.h"
#include "KFont.h"
#include "KInput.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "TurnLinks.h"
#include "TurnManager.h"

namespace {

// The 1024 x 768 column holds the places that the screen's own formulas give on a 1024 x 768
// screen. The 800 x 600 column is laid out for that screen: every picture, text and click area
// inside it and clear of the side panel where the panel covers the screen, the click areas over
// their pictures, the font's 18-pixel lines apart.
InterfaceLayout layout800() {
  // The braces zero the whole table, so a field that is not assigned below reads as 0. A field
  // added to InterfaceLayout therefore needs a value in both layout functions.
  InterfaceLayout l{};
  l.panelWidth = 158, l.panelBackdropMargin = 40, l.panelBackdropX = 7, l.panelBackdropStep = 297;
  l.regionUnitsX = 645, l.regionUnitsY = 101, l.regionUnitWidth = 153, l.regionUnitHeight = 33;
  l.regionUnitGapX = 8, l.regionUnitGapY = 6;
  l.warehouseX = 645, l.warehouseY = 22, l.warehouseCellWidth = 40, l.warehouseCellHeight = 33;
  l.warehouseGapX = 8, l.warehouseGapY = 6;
  l.panelTabsY = 532, l.panelTabHeight = 31, l.panelTabStep = 34;
  l.shopX = 645, l.shopY = 252, l.shopWidth = 152, l.shopHeight = 140;
  l.regionTextRight = 190, l.regionNameY = 432, l.regionDefenceY = 451, l.regionProductionY = 470;
  l.regionProductionStep = 19;
  l.regionFlagX = 101, l.regionCountX = 78, l.regionPlusMinusX = 129;
  l.regionCardsY = 259, l.regionCardStepX = 50, l.regionCardStepY = 73, l.regionCardColumns = 3;
  l.moveModeStep = 47, l.moveModeHitLeft = 10, l.moveModeTop = 25, l.moveModeBottom = 65;
  l.moveModeLabelX = 10, l.moveModeLabelStep = 47, l.moveModeLabelY = 25;
  l.panelTabLeft = 14, l.panelTabRight = -6, l.panelTabLabelX = 2, l.panelTabLabelY = 4;
  l.shopTabsLeft = 194, l.shopTabsY = 245, l.warehouseTitleLeft = 180, l.warehouseTitleY = 10;
  l.warehouseUnitX = 4, l.warehouseUnitFlagX = 28, l.warehouseCardX = 12, l.warehouseCardFlagX = 28;
  l.shopColumns = 4, l.shopStepX = 38, l.shopStepY = 60, l.shopTop = 20, l.shopUnitIconX = -14;
  l.descriptionX = 652, l.descriptionNameY = 392, l.descriptionStatsY = 407, l.descriptionCostsY = 467;
  l.descriptionRecruitsY = 512, l.cardDurationY = 407, l.cardEffectY = 422, l.cardPricesGap = 10;
  l.descriptionLine = 15;
  l.hintRight = 796, l.hintY = 392, l.hintStep = 20;
  l.endTurnX1 = 486, l.endTurnX2 = 596, l.summaryRight = 476;
  // Two lines a row: name and then kills, losses and share above; the playing type and the four
  // resources, their icons at half size, below.
  l.playersNameX = 7, l.playersNameY = 1, l.playersTypeX = 7, l.playersTypeY = 19;
  // The icon columns are 120 apart and must agree with playersTipStep, because the tooltip areas
  // are computed from that step and not from this list. For k = 2 the icon stands at 333 and its
  // tooltip area starts at 96 + 2 * 120 = 336.
  const int32_t icons[4] = {93, 213, 333, 453}, texts[4] = {116, 236, 356, 476};
  for (int k = 0; k < 4; ++k) l.playersIconX[k] = icons[k], l.playersTextX[k] = texts[k];
  l.playersIconY = 14, l.playersTextY = 19, l.playersIconZoom = 0.5f;
  l.playersKillsX = 380, l.playersShareX = 540, l.playersStatsY = 1;
  l.playersTipX = 96, l.playersTipStep = 120, l.playersTipWidth = 70, l.playersTipY = 19, l.playersTipHeight = 18;
  l.playersFoldRight = 636;
  l.scrollRightX = 564;
  // Two players a row: three names and objectives do not fit the smaller box side by side; the
  // panels right of the box's rule at 262.
  l.menuButtonX = 45, l.menuButtonY = 130, l.menuPanelX = 270, l.menuPanelColumns = 2, l.menuPanelStepX = 250;
  l.menuPanelStepY = 150;
  l.menuBriefRight = 770, l.menuBriefY = 180;
  // The buttons below the players panel's line; a stack's block in two lines (the attack, defense
  // and speed after the name, the losts after the used line) and its hits points wrapped to its
  // column; the log under the taller column, its first round above the status bar's three lines
  // for three stacks of two units a side.
  l.detailsWidth = 800, l.detailsHeight = 600, l.detailsButtonsTop = 44, l.detailsAttackerX = 10;
  l.detailsDefenderX = 405, l.detailsTitleY = 70, l.detailsStacksY = 94, l.detailsStackStep = 0;
  l.detailsStackGap = 5;
  l.detailsLostsX = 225, l.detailsLostsY = 15, l.detailsAttackX = 120, l.detailsAttackY = 0;
  l.detailsDefenseX = 205, l.detailsDefenseY = 0, l.detailsSpeedX = 300, l.detailsSpeedY = 0;
  l.detailsHitsY = 30, l.detailsHitsWidth = 385;
  l.detailsLogX = 10, l.detailsLogY = 15, l.detailsLogBelowStacks = 1;
  return l;
}

// This table also serves screen sizes other than 1024 x 768, since LayoutIndex singles out 800 x
// 600 alone. The positions are fixed pixels, so nothing here stretches with a larger screen.
InterfaceLayout layout1024() {
  InterfaceLayout l{};
  l.panelWidth = 202, l.panelBackdropMargin = 52, l.panelBackdropX = 10, l.panelBackdropStep = 380;
  l.regionUnitsX = 826, l.regionUnitsY = 130, l.regionUnitWidth = 180, l.regionUnitHeight = 42;
  l.regionUnitGapX = 10, l.regionUnitGapY = 8;
  l.warehouseX = 826, l.warehouseY = 20, l.warehouseCellWidth = 54, l.warehouseCellHeight = 42;
  l.warehouseGapX = 10, l.warehouseGapY = 8;
  l.panelTabsY = 683, l.panelTabHeight = 40, l.panelTabStep = 40;
  l.shopX = 833, l.shopY = 326, l.shopWidth = 180, l.shopHeight = 240;
  // W 560/1024 + 10, W 585/1024 + 10, W 610/1024 + 10.
  l.regionTextRight = 190, l.regionNameY = 570, l.regionDefenceY = 595, l.regionProductionY = 620;
  l.regionProductionStep = 20;
  // H 100/768 + 5, H 90/768 - 7, H 150/768.
  l.regionFlagX = 105, l.regionCountX = 83, l.regionPlusMinusX = 150;
  // Y + 280; unit width - 140 + gap; 100 - unit height + gap.
  l.regionCardsY = 280, l.regionCardStepX = 50, l.regionCardStepY = 66, l.regionCardColumns = 4;
  // W 47/800, W 25/800, W 65/800.
  l.moveModeStep = 60, l.moveModeHitLeft = 10, l.moveModeTop = 32, l.moveModeBottom = 83;
  l.moveModeLabelX = 11, l.moveModeLabelStep = 61, l.moveModeLabelY = 39;
  l.panelTabLeft = -10, l.panelTabRight = 20, l.panelTabLabelX = 47, l.panelTabLabelY = 12;
  l.shopTabsLeft = 194, l.shopTabsY = 297, l.warehouseTitleLeft = 180, l.warehouseTitleY = 10;
  l.warehouseUnitX = 5, l.warehouseUnitFlagX = 35 + 10, l.warehouseCardX = 15, l.warehouseCardFlagX = 35;
  l.shopColumns = 4, l.shopStepX = 45, l.shopStepY = 60, l.shopTop = 20, l.shopUnitIconX = -10;
  l.descriptionX = 850, l.descriptionNameY = 475, l.descriptionStatsY = 500, l.descriptionCostsY = 570;
  l.descriptionRecruitsY = 615, l.cardDurationY = 500, l.cardEffectY = 515, l.cardPricesGap = 10;
  l.descriptionLine = 15;
  l.hintRight = 1004, l.hintY = 570, l.hintStep = 20;
  l.endTurnX1 = 695, l.endTurnX2 = 805, l.summaryRight = 685;
  // W n/1024 for the columns.
  l.playersNameX = 10, l.playersNameY = 15, l.playersTypeX = 190, l.playersTypeY = 15;
  // The text columns are listed one by one because their spacing is uneven: 80, 85 and 75 pixels.
  const int32_t icons[4] = {270, 350, 430, 510}, texts[4] = {300, 380, 465, 540};
  for (int k = 0; k < 4; ++k) l.playersIconX[k] = icons[k], l.playersTextX[k] = texts[k];
  l.playersIconY = 4, l.playersTextY = 15, l.playersIconZoom = 1.0f;
  l.playersKillsX = 606, l.playersShareX = 740, l.playersStatsY = 15;
  l.playersTipX = 250, l.playersTipStep = 80, l.playersTipWidth = 80, l.playersTipY = 4, l.playersTipHeight = 29;
  l.playersFoldRight = 815;
  l.scrollRightX = 768;  // W 0.75
  l.menuButtonX = 45, l.menuButtonY = 130, l.menuPanelX = 250, l.menuPanelColumns = 3, l.menuPanelStepX = 200;
  l.menuPanelStepY = 300;
  l.menuBriefRight = 850, l.menuBriefY = 180;
  l.detailsWidth = 1000, l.detailsHeight = 750, l.detailsButtonsTop = 10, l.detailsAttackerX = 30;
  l.detailsDefenderX = 780, l.detailsTitleY = 50, l.detailsStacksY = 75, l.detailsStackStep = 135;
  l.detailsStackGap = 0;
  l.detailsLostsX = 0, l.detailsLostsY = 30, l.detailsAttackX = 0, l.detailsAttackY = 45;
  l.detailsDefenseX = 0, l.detailsDefenseY = 60, l.detailsSpeedX = 0, l.detailsSpeedY = 75;
  l.detailsHitsY = 90, l.detailsHitsWidth = 0;
  l.detailsLogX = 230, l.detailsLogY = 0, l.detailsLogBelowStacks = 0;
  return l;
}

// The order must match LayoutIndex, which gives 0 for 800 x 600 and 1 otherwise. The tables last
// for the whole run, so pointers and references into them stay valid.
const InterfaceLayout kLayouts[2] = {layout800(), layout1024()};

/** The screen, the mouse and the layout of this frame. */
struct Screen {
  int w = 0, h = 0, mx = -1, my = -1;
  const InterfaceLayout* layout = nullptr;
};

// Asks the host afresh on each call, so a Screen describes the moment it was made and should not
// be kept across frames. The layout pointer refers to the static table and needs no release.
Screen screen() {
  Screen s;
  const GameHost& host = GetGameHost();
  host.screenSize(&s.w, &s.h);
  host.mousePosition(&s.mx, &s.my);
  s.layout = &InterfaceLayoutTable(LayoutIndex(s.w, s.h));
  return s;
}

// The border does not count here, while insideIncluded counts it. For the left arrow's rectangle,
// x 10 to 42, a mouse at x = 10 misses here and would hit there.
bool inside(const Screen& s, const ScreenRect& r) { return r.x1 < s.mx && s.mx < r.x2 && r.y1 < s.my && s.my < r.y2; }
bool insideIncluded(const Screen& s, const ScreenRect& r) {
  return r.x1 <= s.mx && s.mx <= r.x2 && r.y1 <= s.my && s.my <= r.y2;
}

bool humanCurrentPlayer() { return IsHumanPlayer(CurrentPlayer()); }

// Without a turn manager nothing blocks input, so this is false.
bool busy() {
  const TurnManager* turns = GetTurnManager();
  return turns != nullptr && (turns->IsMessageShown() || turns->IsGameOver());
}

/** A click that no handler has used: the left button's press while the latch is clear. */
bool clickPending() { return GetGameHost().newLeftPress(); }

void loadInto(KGraphic*& slot, const char* relative) { ReplacePicture(slot, LoadPicture(GameFilePath(relative))); }

// The interface shares one font object, so the colour set here stays in force for later text until
// the next call. The result is null while no font is installed, which is why callers test it
// before drawing.
KFont* fontIn(float r, float g, float b, float a) {
  KFont* font = InterfaceFont();
  if (font) font->setColor(r, g, b, a);
  return font;
}
KFont* fontIn(const Vec3& c, float a = 1.0f) { return fontIn(c.x, c.y, c.z, a); }

float textWidth(const char* text) {
  KFont* font = InterfaceFont();
  return font ? font->textWidth(text, 0) : 0.0f;
}

// Gives 0 without a map, which callers treat as a plain width.
int mapWidth() {
  MapManager* map = GetMapManager();
  return map ? static_cast<int>(PictureWidth(map->backgroundPicture)) : 0;
}

// The count is capped at kMaxRegions because callers use it to index map->regions. It is 0 without
// a map, so loops bounded by it do not touch a null map pointer.
int regionCount() {
  MapManager* map = GetMapManager();
  if (map == nullptr) return 0;
  return map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;
}

/** The brief of `player`'s last event of `condition`; "" when there is none. */
const char* lastBriefOf(int32_t player, int32_t condition) {
  // Scans the events from first to last and lets a later match overwrite an earlier one, so the
  // last event of the condition wins. An event that eventAt rejects is passed over, and a null
  // brief becomes "", so callers may read the first character untested.
  const TurnLinks& links = GetTurnLinks();
  const char* brief = "";
  const int32_t n = links.eventCount(player);
  for (int32_t i = 0; i < n; ++i) {
    int32_t kind = -1, state = 0;
    if (links.eventAt(player, i, &kind, &state) && kind == condition) brief = links.eventBrief(player, i);
  }
  return brief ? brief : "";
}

/** Advances a pulse between its bounds: the step turns at `high` and `low`. */
void pulseTo(float& alpha, float& step, float size, float high, float low) {
  // Changes the direction alone; the caller adds the step. Between the bounds the step is kept, so
  // alpha overshoots by up to one step before turning: with size 0.05 and high 1.0, an alpha of
  // 1.05 sets the step to -0.05 and the next value is 1.00.
  if (alpha > high) step = -size;
  else if (alpha < low) step = size;
}

// The owner of the single interface. The link functions further down dereference it untested, so
// they may be called only while it is set.
std::unique_ptr<GameInterface> gameInterface;

}  // namespace

// Both dimensions must match for the small layout: 800 x 480 gives 1.
int LayoutIndex(int width, int height) { return width == 800 && height == 600 ? 0 : 1; }

// An index other than 0 falls to the second table, so no value reads outside the array.
const InterfaceLayout& InterfaceLayoutTable(int index) { return kLayouts[index == 0 ? 0 : 1]; }

const InterfaceLayout& CurrentLayout() {
  int w = 0, h = 0;
  GetGameHost().screenSize(&w, &h);
  return InterfaceLayoutTable(LayoutIndex(w, h));
}

// The pulses live in a function static and not in GameInterface, so they survive the deletion of
// the interface, and ResetState leaves them as they are.
InterfacePulses& GetInterfacePulses() {
  static InterfacePulses pulses;
  return pulses;
}

KFont* InterfaceFont() { return GetMapLinks().font(); }

GameInterface::~GameInterface() { deletePictures(); }

// Walks the addresses of the picture members so that DeletePicture works on the members
// themselves. The list covers the slots filled by LoadImages and LoadMapImages; a new picture slot
// has to be added here too.
void GameInterface::deletePictures() {
  for (KGraphic** slot : {&interfacePicture, &menuBoxPicture, &menuLabelsPicture, &scrollArrowsPicture, &statusPicture,
                          &resourceIconsPicture, &cardIconsPicture, &plusMinusPicture, &moveModePicture,
                          &tabLabelsPicture, &shopTabsPicture, &warehouseTitlePicture}) {
    DeletePicture(*slot);
  }
}

// The host must already report the final screen size, because ResetState takes the panel width
// from it and the loaders choose pictures by it. The result is true whatever the loading yields.
bool GameInterface::Init() {
  hoverTint = Vec3(0.83984375f, 0.640625f, 0.1484375f);
  ResetState();
  LoadImages();
  LoadMapImages();
  return true;
}

// In playersPanelState, 1 shows the current player's row alone and 2 shows a row for each player.
// The pictures are left untouched, so this can restart the state without loading them again.
bool GameInterface::ResetState() {
  briefingShown = objectivesShown = reinforcementsShown = menuOpen = false;
  tooltipsOn = true;
  gameStarted = false;
  playersPanelState = 1;
  viewScrollX = viewScrollY = 0;
  panelSlide = CurrentLayout().panelWidth;  // hidden until the game starts
  panelSlideStep = 0;
  sidePanelMode = kWarehousePanel;
  warehouseTab = kUnitsTab;
  return true;
}

// The backdrop is chosen by the exact screen size, for example data\interface1024x768.png, while
// the menu box goes by layout index. A screen of another size thus needs its own backdrop picture
// but shares the larger menu box.
bool GameInterface::LoadImages() {
  int w = 0, h = 0;
  GetGameHost().screenSize(&w, &h);
  char name[64];
  std::snprintf(name, sizeof name, "data\\interface%dx%d.png", w, h);
  loadInto(interfacePicture, name);
  // The menu box and the move-mode buttons are drawn smaller on the 800 x 600 screen.
  const int layout = LayoutIndex(w, h);
  loadInto(menuBoxPicture, LayoutPictureName(layout, "data\\maxi_msg_box.png"));
  loadInto(menuLabelsPicture, "data\\messbox_text.png");
  loadInto(scrollArrowsPicture, "data\\dirs.png");
  loadInto(statusPicture, "data\\status.png");
  return true;
}

// The resource and card icons come from the map's data folder, the other pictures from the common
// one. The folder text is joined to the file name without a separator, so it has to end in one;
// the 32 extra characters of the buffer hold the file name.
bool GameInterface::LoadMapImages() {
  char folder[kFolderTextSize];
  MapDataFolder(folder);
  char name[kFolderTextSize + 32];
  std::snprintf(name, sizeof name, "%sresources.png", folder);
  loadInto(resourceIconsPicture, name);
  std::snprintf(name, sizeof name, "%scards.png", folder);
  loadInto(cardIconsPicture, name);
  loadInto(plusMinusPicture, "data\\up-down.png");
  int w = 0, h = 0;
  GetGameHost().screenSize(&w, &h);
  loadInto(moveModePicture, LayoutPictureName(LayoutIndex(w, h), "data\\ENM.png"));
  loadInto(tabLabelsPicture, "data\\tab_text.png");
  loadInto(shopTabsPicture, "data\\buy_tab.png");
  loadInto(warehouseTitlePicture, "data\\warehouse_title.png");
  return true;
}

// The slide goes first so that the tab, arrow and scroll calculations after it use this frame's
// panelSlide. The side panel comes before the end-turn handler and so has first call on a click.
// menuOpen is tested after HandleMenuKey, so a change made there counts in the same frame.
bool GameInterface::Update() {
  HandleSidePanelSlide();
  HandleSidePanel();
  HandleScrolling();
  HandleEndTurn();
  HandleMenuKey();
  if (menuOpen) HandleMenu();
  return true;
}

// The order is the layering: what is drawn later covers what was drawn before. The overlay panels
// therefore come last.
bool GameInterface::Draw() {
  DrawScrollArrows();
  DrawPlayersPanel();
  DrawStatusBar();
  DrawSidePanel();
  DrawTerritoryBar();
  DrawEndTurnBar();
  DrawOverlayPanels();
  return true;
}

// --- Side panel ------------------------------------------------------------------------------

bool GameInterface::HandleSidePanelSlide() {
  // panelSlide is how far the panel is pushed off to the right: 0 is fully shown, the panel width
  // is fully hidden. A slide moves 10 pixels per update until it reaches an end.
  const int32_t width = CurrentLayout().panelWidth;
  const GameHost& host = GetGameHost();
  if (host.keyDown(K_TAB)) {
    // Waiting for the release makes one press count once; otherwise a held key would keep acting
    // on the slide in each update.
    host.waitKeyReleased(K_TAB);
    // A slide under way keeps its direction.
    if (panelSlide == 0) panelSlideStep = 1;
    else if (panelSlide == width) panelSlideStep = -1;
    // This adds one pixel to the ordinary step, so hiding a 158-pixel panel goes 11, 21 and so on
    // up to 151, and the sixteenth update reaches 161, which is cut back to 158.
    panelSlide += panelSlideStep;
  }
  if (panelSlideStep != 0) {
    panelSlide += 10 * panelSlideStep;
    // The end is tested together with the direction, so a slide stops only at the end it is
    // heading for. Cutting the overshoot back matters because the key handling above and
    // DrawScrollArrows compare panelSlide with its end values for equality.
    if (panelSlide <= 0 && panelSlideStep == -1) {
      panelSlide = 0;
      panelSlideStep = 0;
    } else if (panelSlide >= width && panelSlideStep == 1) {
      panelSlide = width;
      panelSlideStep = 0;
    }
  }
  return true;
}

// The left edge moves twice as fast as the right, so the rectangle narrows while it leaves the
// screen. On 1024 pixels a tab spans 812 to 1044 with the panel open and 1216 to 1246 with it
// hidden, where the mouse cannot hit it. Drawing and clicking both use this, which keeps label and
// click area together.
ScreenRect GameInterface::TabRect(int tab) const {
  const Screen s = screen();
  const InterfaceLayout& l = *s.layout;
  const int32_t y = l.panelTabsY + (tab == 0 ? 0 : l.panelTabStep);
  return ScreenRect{s.w - l.panelWidth + 2 * panelSlide + l.panelTabLeft, y, s.w + panelSlide + l.panelTabRight,
                    y + l.panelTabHeight};
}

bool GameInterface::HandleSidePanel() {
  // These two run before the test below, so they are called on a computer player's turn and during
  // a message as well; only the tabs are held back.
  HandleRegionOrders();
  HandleWarehouse();
  if (!humanCurrentPlayer() || busy()) return true;
  const Screen s = screen();
  for (int tab = 0; tab < 2; ++tab) {
    // The position is tested first because takeLeftClick uses up the press. The other way round, a
    // click anywhere on the screen would be lost to the later handlers.
    if (inside(s, TabRect(tab)) && GetGameHost().takeLeftClick()) {
      sidePanelMode = tab == 0 ? kRegionViewPanel : kWarehousePanel;
      break;
    }
  }
  return true;
}

bool GameInterface::DrawSidePanel() {
  const Screen s = screen();
  const InterfaceLayout& l = *s.layout;
  // The mode serves as a number that selects a column of the backdrop picture, so the values of
  // the panel mode constants matter. On the 1024 layout mode 1 starts at 10 + 380 = 390, and the
  // piece is 2 * 52 + 202 = 306 wide: the panel plus a margin on both sides.
  const float sx = static_cast<float>(l.panelBackdropX + sidePanelMode * l.panelBackdropStep);
  DrawScaled(interfacePicture, sx, 0.0f, sx + static_cast<float>(2 * l.panelBackdropMargin + l.panelWidth),
             static_cast<float>(s.h), static_cast<float>(s.w - l.panelWidth + panelSlide - l.panelBackdropMargin), 0.0f,
             1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  // The contents follow the backdrop, which would otherwise cover them.
  DrawRegionView();
  DrawDescription();
  DrawWarehouse();

  // Each tab's label: its half of the label picture, at the layout's place in its hit rectangle.
  const float width = PictureWidth(tabLabelsPicture);
  // Half the height is cut to whole pixels so that the source rows start on a pixel: a picture 31
  // high gives halves of 15.
  const float half = static_cast<float>(static_cast<int>(PictureHeight(tabLabelsPicture) / 2.0f));
  for (int tab = 0; tab < 2; ++tab) {
    const ScreenRect hit = TabRect(tab);
    const int32_t mode = tab == 0 ? kRegionViewPanel : kWarehousePanel;
    Vec3 colour(0.0f, 0.0f, 0.0f);
    // The selected tab is white even under the mouse; the hover tint applies to the other one, and
    // black is the resting colour.
    if (mode == sidePanelMode) colour = Vec3(1.0f, 1.0f, 1.0f);
    else if (inside(s, hit)) colour = hoverTint;
    DrawScaled(tabLabelsPicture, 0.0f, tab * half, width, (tab + 1) * half, static_cast<float>(hit.x1 + l.panelTabLabelX),
               static_cast<float>(hit.y1 + l.panelTabLabelY), 1.0f, colour.x, colour.y, colour.z, 1.0f);
  }
  return true;
}

// --- Scrolling -------------------------------------------------------------------------------

ScreenRect GameInterface::arrowRect(int arrow) const {
  // The left arrow is fixed while the right one follows the panel's edge: on 1024 x 768 it stands
  // at x = 768 with the panel open and at 970 with it hidden. Both sit at y = 384 - 50 = 334.
  const Screen s = screen();
  const int32_t x = arrow == 0 ? 10 : s.layout->scrollRightX + panelSlide;
  const int32_t y = s.h / 2 - 50;
  return ScreenRect{x, y, x + 32, y + 32};
}

bool GameInterface::DrawScrollArrows() {
  InterfacePulses& p = GetInterfacePulses();
  // The pulse advances before the early return, so it keeps running while the arrows are hidden.
  p.arrowAlpha += p.arrowStep;
  if (p.arrowAlpha > 0.75f) p.arrowStep = -0.02f;
  if (p.arrowAlpha < 0.25f) p.arrowStep = 0.02f;
  const Screen s = screen();
  // With the panel hidden and a map exactly as wide as the screen the scroll limit is 0, so there
  // is nowhere to scroll and no arrow is shown.
  if (mapWidth() == s.w && panelSlide == s.layout->panelWidth) return true;
  const ScreenRect left = arrowRect(0), right = arrowRect(1);
  DrawScaled(scrollArrowsPicture, 32, 0, 64, 32, static_cast<float>(left.x1), static_cast<float>(left.y1), 1.0f, 1.0f,
             1.0f, 1.0f, p.arrowAlpha);
  DrawScaled(scrollArrowsPicture, 0, 32, 32, 64, static_cast<float>(right.x1), static_cast<float>(right.y1), 1.0f,
             1.0f, 1.0f, 1.0f, p.arrowAlpha);
  return true;
}

bool GameInterface::HandleScrolling() {
  const Screen s = screen();
  const GameHost& host = GetGameHost();
  // The most negative offset allowed, at which the map's right edge meets the panel's left edge. A
  // map 1400 wide on a 1024 screen gives 1024 - 1400 - 202 = -578 with the panel open and -376
  // with it hidden.
  scrollLimitX = s.w - mapWidth() - s.layout->panelWidth + panelSlide;
  // Each later test overrides the earlier ones.
  int d = 0;
  if (inside(s, arrowRect(0))) d = 1;
  if (host.keyDown(K_RIGHT)) d = -1;
  if (inside(s, arrowRect(1))) d = -1;
  if (host.keyDown(K_LEFT)) d = 1;
  // The offset is at most 0 for a wide map, so moving the view right makes it smaller. The clamp
  // below runs even when d is 0, because a sliding panel changes the limit without any scrolling.
  viewScrollX += 10 * d;
  if (viewScrollX <= scrollLimitX) viewScrollX = scrollLimitX;
  else if (viewScrollX >= 0) viewScrollX = 0;
  viewScrollY = 0;
  return true;
}

// --- Players panel ---------------------------------------------------------------------------

bool GameInterface::DrawPlayersPanel() {
  if (!gameStarted) return true;
  PlayerManager* players = GetPlayerManager();
  MapManager* map = GetMapManager();
  if (players == nullptr) return true;
  const Screen s = screen();
  const InterfaceLayout& l = *s.layout;
  const int32_t count = CurrentPlayerCount();
  // With one row shown, first and last are both the current player; otherwise they span the whole
  // list. A count of 0 makes last -1, and the loops do not run.
  const int32_t first = playersPanelState == 1 ? CurrentPlayer() : 0;
  const int32_t last = playersPanelState == 1 ? CurrentPlayer() : count - 1;
  const bool teams = GetGameHost().option(HostOption::TeamsOn) != 0;
  const float stripWidth = PictureWidth(statusPicture);
  const float cellW = static_cast<float>(static_cast<int>(PictureWidth(resourceIconsPicture) / 2.0f));
  const float cellH = static_cast<float>(static_cast<int>(PictureHeight(resourceIconsPicture) / 2.0f));
  int32_t delivery[4] = {0, 0, 0, 0};
  const bool delivering = GetTurnLinks().resourceDelivery(delivery);
  const int regions = regionCount();
  char text[600];

  for (int32_t p = first; p <= last; ++p) {
    const PlayerRecord* record = PlayerAt(p);
    if (record == nullptr) continue;
    const int32_t row = playersPanelState == 1 ? 0 : p;
    const int32_t top = kStatusStripHeight * row;
    const Vec3 colour = players->ColorOf(p);
    // The background is cut from the same height in the status picture as it is drawn at, so row 2
    // uses the picture's third strip.
    DrawSubArea(statusPicture, 0, static_cast<float>(top), stripWidth, static_cast<float>(top + kStatusStripHeight), 0,
                static_cast<int16_t>(top));
    KFont* font = fontIn(colour);
    if (teams) {
      // The team number is checked before it indexes teamNames; a player outside the range is
      // shown as "no team".
      if (record->team >= 0 && record->team < kMaxPlayers) {
        std::snprintf(text, sizeof text, "%s/%s", record->name, players->teamNames[record->team]);
      } else {
        std::snprintf(text, sizeof text, "no team");
      }
    } else {
      std::snprintf(text, sizeof text, "%s", record->name);
    }
    if (font) {
      font->drawLeft(text, l.playersNameX, top + l.playersNameY, 0);
      font->drawLeft(record->playingType == HUMAN ? "human" : "computer", l.playersTypeX, top + l.playersTypeY, 0);
    }
    for (int k = 0; k < 4; ++k) {
      // The icon sheet is two cells by two: k = 0 and 1 are the upper row, 2 and 3 the lower.
      const float cx = static_cast<float>(k % 2) * cellW, cy = static_cast<float>(k / 2) * cellH;
      if (l.playersIconZoom == 1.0f) {
        DrawSubArea(resourceIconsPicture, cx, cy, cx + cellW, cy + cellH, static_cast<int16_t>(l.playersIconX[k]),
                    static_cast<int16_t>(top + l.playersIconY));
      } else {
        DrawScaled(resourceIconsPicture, cx, cy, cx + cellW, cy + cellH, static_cast<float>(l.playersIconX[k]),
                   static_cast<float>(top + l.playersIconY), l.playersIconZoom, 1.0f, 1.0f, 1.0f, 1.0f);
      }
      // While the resources are delivered, the item being counted in stands out in white.
      const bool counting = delivering && delivery[k] != 0 && (k == 0 || delivery[k - 1] == 0);
      // An item counts as current when its own amount is not yet 0 and the one before it is. With
      // {0, 5, 3, 2} left to deliver only k = 1 is white, because k = 2 still has a non-zero
      // amount before it.
      font = counting ? fontIn(1.0f, 1.0f, 1.0f, 1.0f) : fontIn(colour);
      // The first three items are array entries; the fourth, recruits, has fields of its own.
      const int32_t stock = k < 3 ? record->resources[k] : record->recruits;
      const int32_t income = k < 3 ? record->incomes[k] : record->recruitsIncome;
      std::snprintf(text, sizeof text, "%d(%d)", stock, income);
      if (font) font->drawLeft(text, l.playersTextX[k], top + l.playersTextY, 0);
    }
    // Kills, losses and share keep the recruits' colour.
    if (font) {
      std::snprintf(text, sizeof text, "%s(%d) %s(%d)", "Kills", record->Kills, "Losts", record->Losts);
      font->drawLeft(text, l.playersKillsX, top + l.playersStatsY, 0);
      int owned = 0;
      for (int k = 0; k < regions; ++k) owned += map->regions[k].owner == p ? 1 : 0;
      // The share is rounded down, so 7 of 24 regions show as 29%. The test avoids dividing by
      // zero when there is no map or no region.
      std::snprintf(text, sizeof text, "%d%%", regions > 0 ? owned * 100 / regions : 0);
      font->drawLeft(text, l.playersShareX, top + l.playersStatsY, 0);
    }
  }
  // Puts the shared font back to white, so text drawn later without a colour of its own does not
  // take on the last player's.
  fontIn(1.0f, 1.0f, 1.0f, 1.0f);

  if (!tooltipsOn) return true;
  // A second pass over the rows, so that a tooltip lies over rows below it instead of being
  // covered by them.
  for (int32_t p = first; p <= last; ++p) {
    const PlayerRecord* record = PlayerAt(p);
    if (record == nullptr) continue;
    const int32_t top = kStatusStripHeight * (playersPanelState == 1 ? 0 : p);
    for (int k = 0; k < 4; ++k) {
      const int32_t x = l.playersTipX + l.playersTipStep * k;
      const int32_t y = top + l.playersTipY;
      if (!inside(s, ScreenRect{x, y, x + l.playersTipWidth, y + l.playersTipHeight})) continue;
      if (k < 3) {
        std::snprintf(text, sizeof text, "%s:%d(%d)", map ? map->resourceNames[k] : "", record->resources[k],
                      record->incomes[k]);
      } else {
        std::snprintf(text, sizeof text, "recruits:%d(%d)", record->recruits, record->recruitsIncome);
      }
      DrawTooltip(text);
    }
  }
  return true;
}

void GameInterface::DrawTooltip(const char* text) {
  if (!tooltipsOn) return;
  const Screen s = screen();
  // Half the text width plus a pixel, rounded down: a text 100 wide gives 51, so the box is 102
  // wide and centred under the mouse. It starts 40 pixels below the pointer, clear of what is
  // being pointed at.
  const int half = static_cast<int>(textWidth(text) / 2.0f + 1.0f);
  FillRect(interfacePicture, static_cast<float>(s.mx - half), static_cast<float>(s.my + 40),
           static_cast<float>(s.mx + half), static_cast<float>(s.my + 70), 1.0f, 1.0f, 0.5f, 1.0f);
  if (KFont* font = fontIn(0.0f, 0.0f, 0.0f, 1.0f)) font->drawCentered(text, s.mx - half, s.mx + half, s.my + 50, 0);
}

// --- Status bar ------------------------------------------------------------------------------

namespace {

/**
 * The newest message of a queue while its shown-flag is set: pulsing for its first 10 s, then
 * drawn once more at full alpha and put away.
 */
void drawNewest(const MessageQueue& queue, int32_t kind, uint8_t& shown, float& alpha, float& step, float size, int y) {
  // Only the queue's last entry is looked at, so a newer message replaces an older one at once. A
  // message of another kind, or a cleared flag, draws nothing.
  const GameMessage* message = queue.Newest();
  if (message == nullptr || message->kind != kind || !shown) return;
  Vec3 colour(0.0f, 0.0f, 0.0f);
  if (message->player != -1) {
    if (PlayerManager* players = GetPlayerManager()) colour = players->ColorOf(message->player);
  }
  float a = 1.0f;
  // The comparison is made in signed 64 bits because the tick can be below 10000 soon after start.
  // At tick 4000 the bound is -6000 and a message from tick 1000 counts as new; in unsigned
  // arithmetic the bound would wrap to a huge value and the message would look old.
  if (static_cast<int64_t>(message->tick) > static_cast<int64_t>(TickReading()) - 10000) {
    pulseTo(alpha, step, size, 1.0f, 0.0f);
    alpha += step;
    a = alpha;
  } else {
    // The flag is a reference to the caller's, so this takes effect from the next frame; the
    // present call still draws the text below with alpha 1.
    shown = 0;
  }
  if (KFont* font = fontIn(colour, a)) font->drawLeft(GameMessageText(message->code), 17, y, 0);
}

}  // namespace

bool GameInterface::DrawStatusBar() {
  const Screen s = screen();
  const float stripWidth = PictureWidth(statusPicture);
  DrawSubArea(statusPicture, 0, 0, stripWidth, kStatusStripHeight, 0, static_cast<int16_t>(s.h - 37));
  // With a single status line the messages are not drawn at all, and their shown flags are left as
  // they are.
  if (GetGameHost().option(HostOption::StatusLines) != 3) return true;
  DrawSubArea(statusPicture, 0, 0, stripWidth, kStatusStripHeight, 0, static_cast<int16_t>(s.h - 74));
  DrawSubArea(statusPicture, 0, 0, stripWidth, kStatusStripHeight, 0, static_cast<int16_t>(s.h - 111));
  TurnManager* turns = GetTurnManager();
  if (turns == nullptr) return true;
  InterfacePulses& p = GetInterfacePulses();
  // The two kinds keep separate pulses and lie in separate strips, information in the bottom one
  // and refusals in the one above. Refusals pulse twice as fast, rising from 0 to 1 in about 10
  // frames instead of 20.
  drawNewest(turns->infoMessages, kInfoMessage, turns->newestInfoShown, p.infoAlpha, p.infoStep, 0.05f, s.h - 24);
  drawNewest(turns->refusalMessages, kRefusalMessage, turns->newestRefusalShown, p.refusalAlpha, p.refusalStep, 0.1f,
             s.h - 61);
  return true;
}

// --- Territory bar ---------------------------------------------------------------------------

int32_t GameInterface::BarLine() const {
  // The bar sits 9 pixels into the topmost status strip. The territory cells, the end-turn button
  // and its click test all take their height from here, so they move together when the number of
  // lines changes; an option value other than 3 counts as one line.
  int w = 0, h = 0;
  GetGameHost().screenSize(&w, &h);
  const int32_t lines = GetGameHost().option(HostOption::StatusLines) == 3 ? 3 : 1;
  return h - kStatusStripHeight * lines + 9;
}

ScreenRect GameInterface::EndTurnRect(int32_t barLine) {
  const InterfaceLayout& l = CurrentLayout();
  return ScreenRect{l.endTurnX1, barLine, l.endTurnX2, barLine + 20};
}

int32_t GameInterface::TerritoryCellWidth(int32_t regions) {
  if (regions <= 0) return 20;  // no region, no cell: nothing to divide
  // The cells share 240 pixels and are capped at 20 wide: 12 regions or fewer give 20, 30 regions
  // give 8. Rounding down keeps the whole bar within the 240.
  const int32_t w = static_cast<int32_t>(240.0 / regions);
  return w < 20 ? w : 20;
}

bool GameInterface::DrawTerritoryBar() {
  MapManager* map = GetMapManager();
  PlayerManager* players = GetPlayerManager();
  if (map == nullptr || players == nullptr) return true;
  const int regions = regionCount();
  const int32_t w = TerritoryCellWidth(regions);
  const int32_t y = BarLine();
  const int32_t count = CurrentPlayerCount();
  // The cell index runs on across the players, so their blocks follow one another without a break.
  // Regions that no listed player owns get no cell and leave the end of the bar empty.
  int32_t k = 0;
  for (int32_t p = 0; p < count && p < kMaxPlayers; ++p) {
    int owned = 0;
    for (int r = 0; r < regions; ++r) owned += map->regions[r].owner == p ? 1 : 0;
    const Vec3 colour = players->ColorOf(p);
    for (int i = 0; i < owned; ++i, ++k) {
      // The cell is cut short by 1 pixel, or by 2 after a player's last region, so the blocks can
      // be told apart. With w = 20 the first cell ends at 39, or at 38 if it is that player's only
      // one.
      const int32_t right = 20 + (k + 1) * w - (i == owned - 1 ? 2 : 1);
      FillRect(interfacePicture, static_cast<float>(20 + k * w), static_cast<float>(y), static_cast<float>(right),
               static_cast<float>(y + 20), colour.x, colour.y, colour.z, 1.0f);
    }
  }
  return true;
}

// --- End of turn -----------------------------------------------------------------------------

bool GameInterface::DrawEndTurnBar() {
  const int32_t y = BarLine();
  const int32_t player = CurrentPlayer();
  // Stays 0 on a computer player's turn, so the text further down then moves right into the free
  // space.
  float summaryWidth = 0.0f;
  if (humanCurrentPlayer()) {
    const ScreenRect button = EndTurnRect(y);
    FillRect(interfacePicture, static_cast<float>(button.x1), static_cast<float>(button.y1),
             static_cast<float>(button.x2), static_cast<float>(button.y2), 1.0f, 1.0f, 1.0f, 1.0f);
    if (KFont* font = fontIn(0.0f, 0.0f, 0.0f, 1.0f)) font->drawCentered("end turn", button.x1, button.x2, y + 3, 0);
    const char* a = lastBriefOf(player, kTurnVictory);
    const char* b = lastBriefOf(player, kConquerRegionVictory);
    char summary[520];
    // Both briefs are joined with a slash when both exist; otherwise the one present is used, or
    // an empty text when there is neither.
    if (a[0] && b[0]) std::snprintf(summary, sizeof summary, "%s / %s", a, b);
    else std::snprintf(summary, sizeof summary, "%s", a[0] ? a : b);
    if (KFont* font = fontIn(1.0f, 1.0f, 1.0f, 1.0f)) font->drawRight(summary, CurrentLayout().summaryRight, y + 3, 0);
    summaryWidth = textWidth(summary);
  }
  if (GetGameHost().option(HostOption::TimeoverOn) != 0 && GetTurnLinks().eventCount(player) > 0) {
    if (KFont* font = fontIn(0.0f, 0.0f, 0.0f, 1.0f)) {
      // The first event's brief is placed to the left of the summary with a gap of 5 pixels: a
      // summary 200 wide on the 1024 layout puts its right edge at 685 - 200 - 5 = 480. The count
      // tested above guarantees that index 0 exists.
      font->drawRight(GetTurnLinks().eventBrief(player, 0),
                      CurrentLayout().summaryRight - static_cast<int>(summaryWidth) - 5, y + 3, 0);
    }
  }
  return true;
}

bool GameInterface::HandleEndTurn() {
  // clickPending looks at the press without using it, so a click that hits neither area below
  // remains available to other handlers.
  if (!gameStarted || !humanCurrentPlayer() || OverlayOpen() || busy() || !clickPending()) return true;
  const TurnLinks& links = GetTurnLinks();
  const Screen s = screen();
  const GameHost& host = GetGameHost();
  // Ending the turn clears the order's regions, which a fight or move still being played out reads.
  if (insideIncluded(s, EndTurnRect(BarLine())) && !links.fightDetailsOpen() && !links.fightBusy()) {
    // The press is latched before the turn ends, so that code run by EndTurn does not find the
    // same click still pending.
    host.takeLeftClick();
    if (TurnManager* turns = GetTurnManager()) turns->EndTurn();
    host.playSound(true);
    return true;
  }
  // The clickable height follows the number of rows on display, so hidden rows do not catch clicks
  // meant for the map.
  const int32_t rows = playersPanelState == 1 ? 1 : CurrentPlayerCount();
  if (0 < s.mx && s.mx < s.layout->playersFoldRight && 0 < s.my && s.my < kStatusStripHeight * rows) {
    host.takeLeftClick();
    // While the fight details are open a click can only fold the list to one row; otherwise it
    // switches between one row and all.
    if (links.fightDetailsOpen()) playersPanelState = 1;
    else playersPanelState = playersPanelState == 1 ? 2 : 1;
  }
  return true;
}

// --- The one interface of the game -----------------------------------------------------------

namespace {

// The links are plain function pointers and cannot carry an object, so these small functions look
// the interface up on each call. There is no null test: they depend on being installed only while
// the interface exists.
GameInterface& ui() { return *gameInterface; }
void setMode(int32_t mode) { ui().sidePanelMode = mode; }
int32_t tab() { return ui().warehouseTab; }
void setTab(int32_t tab) { ui().warehouseTab = tab; }
bool menuIsOpen() { return ui().menuOpen; }
bool overlayIsOpen() { return ui().OverlayOpen(); }
int32_t slide() { return ui().panelSlide; }
void setSlideStep(int32_t step) { ui().panelSlideStep = step; }
int32_t panelState() { return ui().playersPanelState; }
void setStarted() { ui().gameStarted = true; }
KGraphic* picture() { return ui().interfacePicture; }
// Converts the corner rectangle to a position and a size, which is the form the link hands out.
void shopArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  const ScreenRect area = ui().ShopArea();
  *x = area.x1;
  *y = area.y1;
  *width = area.x2 - area.x1;
  *height = area.y2 - area.y1;
}
void buyUnit() { ui().BuyUnitUnderMouse(); }
void buyCard() { ui().BuyCardUnderMouse(); }
void viewScroll(float* x, float* y) {
  *x = static_cast<float>(ui().viewScrollX);
  *y = static_cast<float>(ui().viewScrollY);
}

/** The interface's links while it exists (`own`), else the stand-ins again. */
void installLinks(bool own) {
  TurnLinks turn = GetTurnLinks();  // what other owners installed stays
  turn.setSidePanelMode = own ? setMode : nullptr;
  turn.warehouseTab = own ? tab : nullptr;
  turn.setWarehouseTab = own ? setTab : nullptr;
  turn.menuOpen = own ? menuIsOpen : nullptr;
  turn.overlayOpen = own ? overlayIsOpen : nullptr;
  turn.panelSlide = own ? slide : nullptr;
  turn.setPanelSlideStep = own ? setSlideStep : nullptr;
  turn.playersPanelState = own ? panelState : nullptr;
  turn.setGameStarted = own ? setStarted : nullptr;
  turn.picture = own ? picture : nullptr;
  turn.shopArea = own ? shopArea : nullptr;
  turn.buyUnitUnderMouse = own ? buyUnit : nullptr;
  turn.buyCardUnderMouse = own ? buyCard : nullptr;
  SetTurnLinks(&turn);
  // The map links are a separate table and get the same treatment: copy, change one entry,
  // install. Building a fresh table instead would drop the font and the other entries that
  // InterfaceFont and the map code rely on.
  MapLinks map = GetMapLinks();
  map.viewScroll = own ? viewScroll : nullptr;
  SetMapLinks(&map);
}

}  // namespace

// Null before NewGameInterface and after DeleteGameInterface. The caller does not own the result.
GameInterface* GetGameInterface() { return gameInterface.get(); }

GameInterface* NewGameInterface() {
  // An interface that already exists is destroyed by this assignment, pictures included, so
  // pointers to it become invalid. Init is not called here; until the caller does so, the state is
  // not reset and no picture is loaded.
  gameInterface = std::make_unique<GameInterface>();
  installLinks(true);
  return gameInterface.get();
}

void DeleteGameInterface() {
  // The links are withdrawn first, because a call through one of them after the reset would
  // dereference a null pointer.
  installLinks(false);
  gameInterface.reset();
}
