// The quick battle menu: the list of quick battle maps (read from their preview files, a saved
// map settings file winning over the map's own), sorted by name or by players and scrolled; the
// loaded map's picture with its regions in their owners' colours, its name and description; one
// row per player with colour, name and side; the settings grid (turn clock, team play and the
// three levels of the selected map); Random map, Start and Back. The screen loads nothing itself:
// it sets the game selection and asks the game session for the map, players and game data.
#pragma once

#include <cstdint>

#include "GameTypes.h"
#include "KeyValueReader.h"
#include "PreviewFields.h"
#include "Screens.h"
#include "Vec3.h"

class AppController;
class KGraphic;
struct MenuLayout;

/** Records numbered 0 to count - 1 in list and map number, with no name, players or state. */
void ClearPreviewRecords(MapPreview* records, int count);

class QuickBattleMenu {
 public:
  static constexpr int kMaxMaps = 20;
  /** A preview file larger than this is not read (it falls back as an unreadable one). */
  static constexpr size_t kPreviewLimit = 2048;
  /** The settings grid's rows. */
  enum GridRow { kTurnClockRow = 0, kTeamPlayRow, kInitResRow, kUnitStrengthRow, kRegResRow, kGridRows };

  QuickBattleMenu();
  ~QuickBattleMenu();
  QuickBattleMenu(const QuickBattleMenu&) = delete;
  QuickBattleMenu& operator=(const QuickBattleMenu&) = delete;

  /** Pictures, the initial state and the list of maps (start-up). */
  bool LoadImages();
  /** The frame, while active; false (and nothing done) while inactive. */
  bool Run();
  bool HandleInput();

  // The list of maps.
  bool ListMaps();
  bool ReadMapPreview();
  bool ParseMapPreviewLine(const char* line);
  bool WriteMapPreview();
  bool SortMaps();
  bool SortByPlayers();
  bool SortByName();
  /** The list offset kept between the top of the list and the last map's row. */
  bool ClampListScroll();
  /**
   * The position of the map the random map button takes: a draw of the C runtime's kind over
   * the list, drawn again while it is the selected or an inactive map. -1 when there is nothing
   * to take (no map; no active map but the selected one). A single map is taken again.
   */
  int PickRandomMap();
  /** Draws of PickRandomMap before it takes the next candidate in list order. */
  static constexpr int kRandomDraws = 64;

  // Drawing.
  bool DrawMapPreview();
  bool DrawMapList();
  bool DrawPlayerColours();
  bool DrawPlayerNames();
  bool DrawPlayerTypes();
  bool DrawMapName();
  bool DrawMapBrief();
  bool DrawSettingsGrid();

  // Input, in the order HandleInput runs them.
  bool HandleSortButtons();
  bool HandleRandomMap();
  bool HandleMapList();
  bool HandleTypeColumn();
  bool HandleSettingsGrid();
  bool HandleStartButton();
  bool HandleBackButton();
  /**
   * Selects listed map `mapNumber` and starts a battle on it, as a press on the map's row and
   * then on Start does. False, and nothing changed, when no active map of that number is listed.
   */
  bool StartBattleOn(int32_t mapNumber);

  /** The record of the selected map (map number = MapNumber), or null. */
  MapPreview* SelectedRecord();
  const MapPreview* SelectedRecord() const;
  /** Where the screen puts its buttons, rows and texts (MenuLayouts.h). */
  const MenuLayout& Layout() const;
  /** The map name the links installed before this screen give (a campaign map's). */
  bool PreviousListedMapName(char* out, size_t size) const;

  KeyValueReader reader{kPreviewLimit};  ///< reads the map previews
  Vec3 hoverTint;
  int32_t mapCount = 0;
  MapPreview previews[kMaxMaps];
  GameSettings chosenSettings;
  KGraphic* backgroundPicture = nullptr;     ///< data\quickbattleMenu1.png: the backdrop with its windows
  KGraphic* overlayPicture = nullptr;        ///< data\quickbattleMenu2.png: the buttons
  KGraphic* settingLabelsPicture = nullptr;  ///< data\mapmenu_types.png: five row labels
  KGraphic* settingCellsPicture = nullptr;   ///< data\mapmenu_vars.png: thirteen value cells
  KGraphic* sliderPicture = nullptr;         ///< data\slider.png: the scroll thumb
  bool active = false;
  bool sortByPlayers = false;
  int32_t listScroll = 0;

 private:
  /** Makes `record` the selected map: the one left writes its settings, the session loads the new one. */
  void selectMap(const MapPreview& record);
  /** Start Battle on the selected map: its levels kept, the game data requested, the game shown. */
  void startBattle();
  /** The cell value of grid row `row`, and its setter; false for a level row without a selected map. */
  bool gridValue(int row, int32_t* value) const;
  void setGridValue(int row, int32_t value);
  /** The screen rectangle of cell `cell` of grid row `row`. */
  ScreenRect gridCell(int row, int cell) const;
  /** Row k of the list: the name box's top-left corner and the row's hit rectangle. */
  ScreenRect listRow(const MenuLayout& layout, int k) const;
  void installMapLinks();
  void removeMapLinks();

  bool (*previousListedMapName_)(char* out, size_t size) = nullptr;
};

QuickBattleMenu* GetQuickBattleMenu();
void NewQuickBattleMenu();
void DeleteQuickBattleMenu();
