// The in-game interface drawn over the map while a game runs: the side panel at the right edge
// (its slide, backdrop and two mode tabs), the horizontal scroll arrows and the map view's
// scroll, the players panel at the top, the status bar, the territory bar and the end-turn bar
// at the bottom. The map, the turn manager and the click dispatch read and write its fields.
// The region view is drawn and handled by the hooks named below, which do nothing here; the
// warehouse and shops are GameWarehouse.cpp, the in-game menu with its overlay panels is
// InGameMenu.cpp. Everything is redrawn every frame from the managers; the interface keeps
// nothing but its pictures.
#pragma once

#include <cstdint>

#include "Vec3.h"

class KFont;
class KGraphic;

/**
 * One screen layout's positions and sizes: every place of the in-game interface that depends on
 * the screen, so that each layout lives in one column of the table and the drawing and the
 * input read the same entries.
 */
struct InterfaceLayout {
  int32_t panelWidth;
  int32_t panelBackdropMargin;
  int32_t panelBackdropX;
  int32_t panelBackdropStep;
  int32_t regionUnitsX, regionUnitsY, regionUnitWidth, regionUnitHeight, regionUnitGapX, regionUnitGapY;
  int32_t warehouseX, warehouseY, warehouseCellWidth, warehouseCellHeight, warehouseGapX, warehouseGapY;
  int32_t panelTabsY;
  int32_t panelTabHeight;
  int32_t panelTabStep;
  int32_t shopX, shopY, shopWidth, shopHeight;

  // Region view: the name, defence and production lines (x = W + s - regionTextRight), and in a
  // unit row the flag, the centre of the count and the plus/minus buttons, right of the row's x.
  int32_t regionTextRight, regionNameY, regionDefenceY, regionProductionY, regionProductionStep;
  int32_t regionFlagX, regionCountX, regionPlusMinusX;
  // The region's cards: the first row's y below the unit rows' y, the steps and the columns.
  int32_t regionCardsY, regionCardStepX, regionCardStepY, regionCardColumns;
  // Move-mode button k: hit x from X + s + step k + hitLeft to X + s + step (k + 1), y from top
  // to bottom; its picture at X + s + labelStep k + labelX, labelY.
  int32_t moveModeStep, moveModeHitLeft, moveModeTop, moveModeBottom, moveModeLabelX, moveModeLabelStep, moveModeLabelY;
  // Mode tabs: hit x from W - panelWidth + 2s + left to W + s + right; the label at the hit
  // rectangle's corner plus (labelX, labelY).
  int32_t panelTabLeft, panelTabRight, panelTabLabelX, panelTabLabelY;
  // Shop: the tabs picture (x = W + s - left) and the warehouse title; the icon grid; a unit
  // icon's picture drawn left of its cell by unitIconX.
  int32_t shopTabsLeft, shopTabsY, warehouseTitleLeft, warehouseTitleY;
  // A waiting unit's icon and flag, a waiting card's icon and flag, right of the cell's x.
  int32_t warehouseUnitX, warehouseUnitFlagX, warehouseCardX, warehouseCardFlagX;
  int32_t shopColumns, shopStepX, shopStepY, shopTop, shopUnitIconX;
  // The description of the hovered icon (x = descriptionX + s) and the hint (right end x).
  int32_t descriptionX, descriptionNameY, descriptionStatsY, descriptionCostsY, descriptionRecruitsY;
  int32_t cardDurationY, cardEffectY, cardPricesGap, descriptionLine;
  int32_t hintRight, hintY, hintStep;
  // End-turn button (bounds included) and the summary right-aligned before it.
  int32_t endTurnX1, endTurnX2, summaryRight;
  // Players panel row: the name and the playing type; each resource's icon and number, the
  // icons drawn at iconZoom; kills and losses, share; the resource tooltips' zones.
  int32_t playersNameX, playersNameY, playersTypeX, playersTypeY;
  int32_t playersIconX[4], playersIconY, playersTextX[4], playersTextY;
  float playersIconZoom;
  int32_t playersKillsX, playersShareX, playersStatsY;
  int32_t playersTipX, playersTipStep, playersTipWidth, playersTipY, playersTipHeight, playersFoldRight;
  // The right scroll arrow's x (plus s).
  int32_t scrollRightX;
  // In-game menu: buttons at (bx + buttonX, by + buttonY); player p's panel cell in column
  // c = p % columns and row r = p / columns at bx + panelX + stepX c, by + buttonY + stepY r; the
  // briefing wrapped up to bx + briefRight from by + briefY.
  int32_t menuButtonX, menuButtonY, menuPanelX, menuPanelColumns, menuPanelStepX, menuPanelStepY, menuBriefRight;
  int32_t menuBriefY;
  // Step-by-step fight window: its background; the buttons' lowest top; the two columns, their
  // titles and their first stack. A stack's block: its name and its used, selected and amount
  // line at its top and 15 below, the losts, attack, defense and speed lines at their places in
  // the block, the hits points from hitsY, wrapped to hitsWidth (0: one line); the blocks
  // stackStep apart (0: each as high as its lines, stackGap below it). The log from logX, logY
  // below the scroll (with logBelowStacks, below the taller column at the opening scroll).
  int32_t detailsWidth, detailsHeight, detailsButtonsTop, detailsAttackerX, detailsDefenderX, detailsTitleY;
  int32_t detailsStacksY, detailsStackStep, detailsStackGap;
  int32_t detailsLostsX, detailsLostsY, detailsAttackX, detailsAttackY, detailsDefenseX, detailsDefenseY;
  int32_t detailsSpeedX, detailsSpeedY, detailsHitsY, detailsHitsWidth;
  int32_t detailsLogX, detailsLogY, detailsLogBelowStacks;
};

/** The layout index of a screen size: 0 for 800 x 600, 1 for every other size. */
int LayoutIndex(int width, int height);
/** The layout table's entries for layout 0 (800 x 600) and 1 (1024 x 768). */
const InterfaceLayout& InterfaceLayoutTable(int index);
/** The entries of the current screen's layout. */
const InterfaceLayout& CurrentLayout();

/** Height of one strip of the status picture. */
constexpr int32_t kStatusStripHeight = 37;

/** A rectangle in screen pixels. */
struct ScreenRect {
  int32_t x1, y1, x2, y2;
};

class GameInterface {
 public:
  GameInterface() = default;
  ~GameInterface();
  GameInterface(const GameInterface&) = delete;
  GameInterface& operator=(const GameInterface&) = delete;

  bool Init();
  bool Release() { return true; }
  bool ResetState();
  bool LoadImages();
  bool LoadMapImages();

  bool Update();
  bool Draw();

  // --- Side panel ---------------------------------------------------------------------------
  bool HandleSidePanelSlide();
  bool HandleSidePanel();
  bool DrawSidePanel();
  /** The hit rectangle of the region view tab (0) or the warehouse tab (1); strict bounds. */
  ScreenRect TabRect(int tab) const;

  // --- Edges of the screen ------------------------------------------------------------------
  bool DrawScrollArrows();
  bool HandleScrolling();
  bool DrawPlayersPanel();
  bool DrawStatusBar();
  bool DrawTerritoryBar();
  bool DrawEndTurnBar();
  bool HandleEndTurn();
  /** The y of the territory bar and the end-turn button. */
  int32_t BarLine() const;
  /** The end-turn button; its bounds are included. */
  static ScreenRect EndTurnRect(int32_t barLine);
  /** Width of one cell of the territory bar for `regions` regions (20 also for none). */
  static int32_t TerritoryCellWidth(int32_t regions);

  // --- The panel's contents, the menu and the overlays (drawn and handled elsewhere) ---------

  // --- warehouse and shops (GameWarehouse.cpp) -------------------------------------------------
  /** Every frame: the tab's input in the warehouse page, both shops refreshed, the shop tab switch. */
  bool HandleWarehouse();
  /** A click on a waiting unit places one on the selected region; a click on a shop icon chooses it. */
  bool HandleUnitsTab();
  /** A click on a warehouse card places one on the selected region; a click on a shop icon chooses it. */
  bool HandleCardsTab();
  /** The waiting items of the tab and the two tab pictures. */
  bool DrawWarehouse();
  bool DrawWarehouseUnits();
  bool DrawWarehouseCards();
  /** The shop of the tab with the hovered icon's description or the hint. */
  bool DrawDescription();
  bool DrawUnitShop();
  bool DrawCardShop();
  /** The double click on a unit shop icon: that type is bought, or refusal 17. */
  bool BuyUnitUnderMouse();
  /** The double click on a card shop icon: that kind is bought, or refusal 17. */
  bool BuyCardUnderMouse();
  /** Shop icon n of the tab shown (unit icons count only the types the player may buy); strict bounds. */
  ScreenRect ShopIconRect(int n) const;
  /** The icons the shop of the tab shows to the current player. */
  int ShopIconCount() const;
  /** Where the shop takes double clicks: the layout's shop rectangle, grown over every icon shown. */
  ScreenRect ShopArea() const;
  /** The shop tabs picture's place that switches the tab; strict bounds. */
  ScreenRect ShopTabRect() const;
  /** Waiting unit or card i (the tab's) as it is clicked; strict bounds. */
  ScreenRect WaitingItemRect(int i) const;

  // --- region view (GameRegionView.cpp) ---------------------------------------------------------
  /** The selected region's page: name, productions, stacks, cards and the move-mode buttons. */
  bool DrawRegionView();
  /** The page's input: the move-mode buttons, then the unit rows and the region cards. */
  bool HandleRegionOrders();
  /** Move-mode button k (0 entrenched, 1 normal, 2 forced march): its hit rectangle, strict bounds. */
  ScreenRect MoveModeButtonRect(int k) const;
  /** Unit row j of the region view; strict bounds. */
  ScreenRect UnitRowRect(int j) const;
  /** Region card cell j as it is clicked: the card icon's 40 x 58 pixels; strict bounds. */
  ScreenRect RegionCardRect(int j) const;
  /**
   * A forced march needs an own neighbour of `region` that reaches on a region which `region`
   * itself does not reach.
   */
  static bool ForcedMarchPossible(int32_t region);
  /** What move-mode button k does to the map's selected region. */
  void PressMoveModeButton(int k);

  // --- The in-game menu (InGameMenu.cpp) ------------------------------------------------------
  /** Escape opens and closes the menu (a human player's, while nothing is under way). */
  bool HandleMenuKey();
  bool HandleMenu();
  /** Leaves the game: a quick battle for the main menu (kept loaded), a campaign map for its screen. */
  bool LeaveGame();
  /**
   * Save and quit: the battle is saved under the map's name and left as by quit; a save that was
   * not written closes the menu and tells why in the fight manager's box, the battle going on.
   */
  void SaveAndQuit();
  bool DrawOverlayPanels();
  bool DrawMapBriefing();
  bool DrawReinforcementsPanel();
  bool DrawObjectivesPanel();

  /** A tooltip of `text` at the mouse, while tooltips are on. */
  void DrawTooltip(const char* text);
  /** Any overlay panel or the in-game menu is open. */
  bool OverlayOpen() const { return briefingShown || objectivesShown || reinforcementsShown || menuOpen; }

  // --- Data ---------------------------------------------------------------------------------
  KGraphic* interfacePicture = nullptr;
  KGraphic* menuBoxPicture = nullptr;
  KGraphic* menuLabelsPicture = nullptr;
  KGraphic* scrollArrowsPicture = nullptr;
  KGraphic* statusPicture = nullptr;
  KGraphic* resourceIconsPicture = nullptr;
  KGraphic* cardIconsPicture = nullptr;
  KGraphic* plusMinusPicture = nullptr;
  KGraphic* moveModePicture = nullptr;
  KGraphic* tabLabelsPicture = nullptr;
  KGraphic* shopTabsPicture = nullptr;
  KGraphic* warehouseTitlePicture = nullptr;
  int32_t viewScrollX = 0;
  int32_t viewScrollY = 0;
  int32_t scrollLimitX = 0;
  int32_t panelSlide = 0;
  int32_t panelSlideStep = 0;
  int32_t sidePanelMode = 1;
  int32_t warehouseTab = 0;
  int32_t playersPanelState = 1;
  bool briefingShown = false;
  bool objectivesShown = false;
  bool reinforcementsShown = false;
  bool menuOpen = false;
  bool gameStarted = false;
  Vec3 hoverTint;
  bool tooltipsOn = true;
  char saveName[256] = {};

 private:
  void deletePictures();
  /** The left (0) or right (1) scroll arrow's square. */
  ScreenRect arrowRect(int arrow) const;
};

/**
 * The pulses of the scroll arrows and the status bar. They run from the program's start and
 * carry over from game to game, so they live outside the interface object.
 */
struct InterfacePulses {
  float arrowAlpha = 1.0f, arrowStep = 0.02f;
  float infoAlpha = 0.0f, infoStep = 0.05f;
  float refusalAlpha = 0.0f, refusalStep = 0.1f;
};
InterfacePulses& GetInterfacePulses();

/** `text` in black one pixel to each side of (x, y), then in `colour` at (x, y). */
void DrawOutlinedText(const char* text, int x, int y, const Vec3& colour);

/** The game's font as the interface draws with it; null draws no text. */
KFont* InterfaceFont();

GameInterface* GetGameInterface();
/** Makes the interface and routes the side panel's, the menu's and the view's links to it. */
GameInterface* NewGameInterface();
/** Deletes it; the links fall back to their stand-ins. */
void DeleteGameInterface();
