// The map of a game: its regions with their owners, stacks, cards, move modes and connections,
// the regions' definitions, the map's name and description, the resource names, the drawing's
// geometry and pictures, and the map's files and save files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "KeyValueReader.h"
#include "MapDrawing.h"
#include "Vec3.h"

class KGraphic;

constexpr int kMaxPlayers = 6;
constexpr int kMaxStacksPerRegion = 10;
constexpr int kMaxCardsPerRegion = 10;
constexpr int kMaxStartingUnits = 36;
constexpr int kMaxUnitTypes = 36;
constexpr int kMaxUnitStacks = 510;
constexpr int kMaxCardInstances = 510;

/** A region's production per turn. */
class RegionResources {
 public:
  int32_t resource0 = 0;
  int32_t resource1 = 0;
  int32_t resource2 = 0;
  int32_t recruitsPerTurn = 0;

  void SetResource0(int32_t v) { resource0 = v; }
  void SetResource1(int32_t v) { resource1 = v; }
  void SetResource2(int32_t v) { resource2 = v; }
  void SetRecruits(int32_t v) { recruitsPerTurn = v; }
  int32_t GetResource0() const { return resource0; }
  int32_t GetResource1() const { return resource1; }
  int32_t GetResource2() const { return resource2; }
  int32_t GetRecruits() const { return recruitsPerTurn; }

  /** The productions scaled by the regional-resources level of the game in play. */
  int32_t GetScaledResource0() const;
  int32_t GetScaledResource1() const;
  int32_t GetScaledResource2() const;
  int32_t GetScaledRecruits() const;
};

/**
 * The factor of the regional resources: in a quick battle 0.75 at level 1, 1.5 at level 3, 1.0
 * otherwise; 1.0 in a campaign.
 */
float RegResFactor();

/** The definition of one region, from the map's regions.txt. */
struct RegionInfo {
  RegionResources resources;
  char name[128];
  int32_t defense;
  char text[1024];
  int32_t unitTypes[kMaxStartingUnits + 1];  // starting unit type ids, -1 after the last
};

enum class MoveMode : int32_t { Entrenched = 0, Normal = 1, ForcedMarch = 2, EntrenchedThisTurn = 3 };

/** The regions a region can reach, in file order, duplicates kept, not made symmetric. */
using NeighbourList = std::vector<int32_t>;

/** One live region. */
struct RegionState {
  int32_t owner;
  uint8_t mayAct;
  MoveMode moveMode;
  uint8_t selected;
  uint8_t hovered;
  uint8_t hoveredBefore;
  NeighbourList neighbours;
  int32_t units[kMaxStacksPerRegion + 1];  // stack ids, -1 after the last
  int32_t cards[kMaxCardsPerRegion + 1];   // card ids, -1 after the last
};

class MapManager {
 public:
  MapManager();
  ~MapManager();
  MapManager(const MapManager&) = delete;
  MapManager& operator=(const MapManager&) = delete;

  // Lifecycle, called by the game session.
  bool LoadMap();
  /**
   * The regions of the map's drawing, its connections and regions.txt, as LoadMap reads them,
   * without a picture: what the check of a save compares the save with.
   */
  bool LoadMapWithoutPictures();
  bool ReleaseMap();
  bool ReloadMap();
  bool PrepareStart() { return true; }

  bool LoadMapDrawing() { return LoadDrawing(); }
  bool LoadImages();
  bool ResetRegions();

  // The map's files.
  void LoadConnections();
  void ParseConnectionLine(const char* line);
  void LoadRegions();
  void ParseRegionLine(const char* line);

  // The save files.
  bool SaveCurrentRegions();
  bool SaveRegions();
  bool LoadCurrentRegions();
  bool LoadSavedRegions();
  void ParseCurrentRegionLine(const char* line);

  // The drawing.
  bool LoadDrawing();
  bool ParseDrawing(const char* fullPath);
  bool LoadGreyImage(const char* href);
  bool LoadOutlineImage(const char* href);
  bool LoadBackgroundImage(const char* href);
  bool LoadForegroundImage(const char* href);
  static bool ParseTranslate(const char* text, float* x, float* y) { return ::ParseTranslate(text, x, y); }
  bool IsPointInRegion(int32_t region, Vec3 point) const;
  bool DrawBackground();
  bool DrawForeground();
  void DestroyDrawing();

  // The map view, every in-game frame before Update.
  bool Draw();
  bool DrawRegionImages();
  bool DrawConnections();
  bool DrawRegions();
  /** The place for drawings between the regions and the foreground. */
  bool DrawExtras() { return true; }

  // Play: the start of the game, the mouse, the clicks and the active region.
  /** The first call of a game starts it (false); every later call follows the mouse (true). */
  bool Update();
  bool IsGameStarted() const { return started == 1; }
  bool StartGame();
  bool UpdateMouse();
  bool HandleClick();
  bool HandleDoubleClick();
  /** The status message and sound of a click on `region` (-1: the selected region). */
  bool ReportRegionClick(int32_t region);
  void PickActiveRegion();
  /**
   * A click on card `card` of region `region`: an ATOMIC card asks the bomb question, or tells in
   * the fight manager's box why it cannot be used now; any other card does nothing.
   */
  void PressRegionCard(int32_t region, int32_t card);

  /** Two stacks or more, or one stack of at least 2 units. */
  bool HasMovableUnits(int32_t region) const;
  /** The owners of the two regions are team-mates (an unowned region is nobody's). */
  bool OwnersAreTeamMates(int32_t a, int32_t b) const;
  /** The sum of the amounts of the region's stacks. */
  int32_t UnitTotal(int32_t region) const;

  /** The number of regions of the loaded map (the region groups of its drawing). */
  int32_t RegionCount() const { return regionCounter; }
  bool IsValidRegion(int32_t region) const { return region >= 0 && region < regionCounter; }

  // --- Data: read and written by the other managers -----------------------------------------
  std::vector<DrawingGroup> regionGroups;
  int32_t regionCounter = 0;
  KGraphic* greyPictures[kMaxRegions];
  KGraphic* outlinePictures[kMaxRegions];
  Vec3 greyPositions[kMaxRegions];
  KGraphic* backgroundPicture = nullptr;
  KGraphic* foregroundPicture = nullptr;

  char mapName[256];
  char mapBrief[4096];
  KeyValueReader reader;
  uint8_t started = 0;
  uint8_t loadedFromSave = 0;
  KGraphic* flagPicture = nullptr;
  KGraphic* arrowPicture = nullptr;
  KGraphic* shieldPicture = nullptr;
  KGraphic* diskPicture = nullptr;
  KGraphic* minicardsPicture = nullptr;
  RegionState regions[kMaxRegions];
  RegionInfo regionInfos[kMaxRegions];
  int32_t mapWidth = 0;
  int32_t mapHeight = 0;
  /** The background picture has no pixel that is not opaque: tested when the map's pictures load. */
  bool backgroundOpaque = false;
  int32_t selectedRegion = -1;
  int32_t readingRegion = 0;
  char resourceNames[3][256];
  int32_t readingCurrentRegion = -1;
  bool backgroundSeen = false;  // the drawing being read named a background picture

 private:
  // The map view's parts.
  void drawArrow(int32_t from, int32_t to);
  void drawDisks(int32_t region);
  void drawRegionDetails(int32_t region, int mx, int my, bool detailed);
  void handleCardPress(int32_t region, int32_t card);
  /** Region `region` becomes the selected one and the source of the next order. */
  void selectActiveRegion(int32_t region);

  bool loadDrawingPicture(KGraphic*& slot, const char* href);
  bool drawingFolder(char* out, size_t size) const;
  /** The full path of the drawing of the map at the screen's size. */
  std::string drawingPath() const;
  void releasePictures();
};

/** The map view's animation values: they run for the whole program, from game to game. */
struct MapAnimation {
  int32_t blinkCounter = 100;  // pulse of the current player's regions
  int32_t blinkStep = 2;
  int32_t hoverRadius = 0;  // radius of the hovered region's stack fan
  int32_t hoverStep = 12;
  int32_t diskPhase = 0;  // phase of the five placement disks, 1 to 100
};
MapAnimation& MapViewAnimation();

/** Steps the pulse of the current player's regions and returns its alpha factor. */
float NextBlinkFactor();

/** A text centred on x at y in black, outlined in white; the font is left black. */
void DrawOutlinedLabel(const char* text, int32_t x, int32_t y);

/**
 * The screen point lies in the map view: left of the side panel, below the players panel and
 * above the status bar (every bound strict).
 */
bool IsInMapView(int x, int y);

MapManager* GetMapManager();
/** Region `region` of the map, nullptr when there is no map or no such region. */
RegionState* RegionAt(int32_t region);
MapManager* NewMapManager();
void DeleteMapManager();
/**
 * Puts `manager` (null: none) in the singleton's place and answers the one that was there, which
 * the caller gives back the same way: a check of a save reads into managers of its own while the
 * running game's wait. The caller owns the manager it put in.
 */
MapManager* ExchangeMapManager(MapManager* manager);
