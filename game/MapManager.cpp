/*
 * Loads a map from its drawing and text files, keeps the state of its regions, draws its
 * background and foreground, and writes and reads the regions of a saved game. The drawing comes
 * first: it fixes the number of regions, against which the connection and region lines are then
 * checked. The text files are read line by line, and a "Region:" line sets the region that the
 * following lines describe, so the parsers keep that index between calls. Loading tolerates bad
 * data: a refused entry is logged and skipped. One global pointer gives the rest of the game its
 * current map.
 */
#include "MapManager.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "CardManager.h"
#include "GameFiles.h"
#include "GameLimits.h"
#include "GamePaths.h"
#include "GamePictures.h"
#include "ItemSlots.h"
#include "KLog.h"
#include "GameHost.h"
#include "MapLinks.h"
#include "PlayerManager.h"
#include "TextFields.h"
#include "UnitManager.h"

namespace {

MapManager* mapManager = nullptr;

// These names also serve as keys in regions.txt until a "resource0:" to "resource2:" line replaces
// them.
const char* kDefaultResourceNames[3] = {"res0", "res1", "res2"};

// Copies a text value into a fixed field; a value that does not fit is cut, with a log line.
void copyField(char* out, size_t size, const char* value, const char* what) {
  // The field needs room for the terminating zero, so a value of exactly `size` characters is
  // already cut.
  if (std::strlen(value) >= size) {
    logMessage("Map: %s longer than %u characters, cut WARNING", what, static_cast<unsigned>(size - 1));
  }
  CopyText(out, size, value);
}

// A list of ids each followed by ','; the kept ids (within 0 .. limit - 1, at most `capacity`)
// replace `list` from its first entry, -1 after the last. `digitsOnly` keeps only digits and
// '-' in an item (the save files); otherwise every character but ',' belongs to the item.
// Returns false when the line gave no id at all (the list is then left as it was).
bool readIdList(const char* value, int32_t* list, int capacity, int32_t limit, bool digitsOnly, const char* what) {
  const std::vector<int32_t> ids = ListNumbers(value, digitsOnly);
  // Only a line without any number leaves the list alone. When ids are present but all out of
  // range, the list becomes empty and the result is true.
  if (ids.empty()) return false;
  int count = 0;
  bool warnedFull = false;
  for (int32_t id : ids) {
    if (id < 0 || id >= limit) {
      logMessage("Map: %s id %d outside 0..%d, skipped FAILED", what, id, limit - 1);
    } else if (count >= capacity) {
      if (!warnedFull) logMessage("Map: more than %d %s ids on one line, the rest skipped FAILED", capacity, what);
      warnedFull = true;
    } else {
      // Accepted ids close the gaps left by refused ones: with a limit of 100, "3,250,7," gives 3,
      // 7, -1.
      list[count++] = id;
    }
  }
  // With a full list this writes at index `capacity`, so the array must have capacity + 1 entries.
  list[count] = -1;
  return true;
}

bool listHolds(const int32_t* list, int capacity, int32_t id) {
  for (int i = 0; i < capacity && list[i] != -1; ++i) {
    if (list[i] == id) return true;
  }
  return false;
}

/**
 * A saved region's list keeps only the ids of live slots that no other list holds: a region's
 * list (this one's earlier entries included) or a player's waiting list, read before it. An id
 * of a free slot would name whatever a purchase puts there later, and a slot held twice would
 * take its units from both places at once: the rules could never finish with either.
 */
void keepOwnLiveIds(int32_t* list, int capacity, const RegionState* regions, int regionCount, int self,
                    const int32_t (*waiting)[kWaitingCapacity + 1], const std::function<bool(int32_t)>& isLive,
                    const int32_t* (*listOf)(const RegionState&), const char* what) {
  int kept = 0;
  for (int i = 0; i < capacity && list[i] != -1; ++i) {
    const int32_t id = list[i];
    // The first `kept` entries are the ids already accepted here, so a repeat within the same list
    // is dropped as well.
    bool elsewhere = !isLive(id) || listHolds(list, kept, id);
    // The region's own list is left out, since it would always contain the id being tested.
    for (int k = 0; k < regionCount && !elsewhere; ++k) elsewhere = k != self && listHolds(listOf(regions[k]), capacity, id);
    for (int p = 0; p < kMaxPlayers && !elsewhere; ++p) elsewhere = listHolds(waiting[p], kWaitingCapacity, id);
    if (elsewhere) {
      logMessage("Map: saved region %d lists the %s %d, which is free or held elsewhere, skipped FAILED", self, what, id);
      continue;
    }
    // `kept` never passes `i`, so the list can be compacted in place without overwriting an entry
    // not yet read.
    list[kept++] = id;
  }
  list[kept] = -1;
}

// Puts a region back to unowned, with empty lists and no productions. The neighbours are not
// touched, which lets ResetRegions read the connections before it calls this.
void resetRegion(RegionState& region, RegionInfo& info) {
  region.owner = -1;
  region.mayAct = 1;
  region.moveMode = MoveMode::Normal;
  region.selected = 0;
  region.hovered = 0;
  region.hoveredBefore = 0;
  ClearList(region.units, kMaxStacksPerRegion);
  ClearList(region.cards, kMaxCardsPerRegion);
  info.resources = RegionResources();
  info.name[0] = '\0';
  info.defense = 0;
  CopyText(info.text, "nop");
  ClearList(info.unitTypes, kMaxStartingUnits);
}

// Truncates toward zero, so -12.7 becomes -12. Background and foreground both use it and therefore
// stay aligned to the pixel.
int16_t scrollPixel(float value) { return static_cast<int16_t>(TruncateToInt(value)); }

// The drawing reader hands every image here.
void onDrawingImage(void* owner, DrawingImageKind kind, int region, const tinyxml2::XMLElement* image) {
  MapManager& map = *static_cast<MapManager*>(owner);
  const char* href = image->Attribute("xlink:href");
  switch (kind) {
    case DrawingImageKind::Background:
      // Set before the picture is loaded, so the warning in ParseDrawing means that the element is
      // absent, not that its file failed.
      map.backgroundSeen = true;
      map.LoadBackgroundImage(href);
      break;
    case DrawingImageKind::Foreground:
      map.LoadForegroundImage(href);
      break;
    case DrawingImageKind::Region: {
      map.regionCounter = region;  // the loaders fill the slots of the region being read
      const char* id = image->Attribute("id");
      // Any other image of the group counts as the grey one, also one without an id. Only the grey
      // image's position is stored.
      if (id != nullptr && std::strncmp(id, "outline", 7) == 0) {
        map.LoadOutlineImage(href);
      } else {
        map.greyPositions[region] = ReadImagePosition(image);
        map.LoadGreyImage(href);
      }
      break;
    }
  }
}

}  // namespace

// --- Scaled productions ----------------------------------------------------------------------

float RegResFactor() {
  // This mode ignores the chosen setting and uses the productions as the map gives them.
  if (GameMode == 1) return 1.0f;
  switch (GetMapLinks().chosenSettings().RegRes) {
    case 1:
      return 0.75f;
    case 3:
      return 1.5f;
    default:
      return 1.0f;
  }
}

namespace {
// The fraction is dropped toward zero: 5 at 0.75 gives 3, and -5 at 1.5 gives -7. The factor is
// read at each call and the stored amounts stay unscaled, so saving and loading never applies it
// twice.
int32_t scaled(int32_t value) { return TruncateToInt(static_cast<double>(value) * RegResFactor()); }
}  // namespace

int32_t RegionResources::GetScaledResource0() const { return scaled(resource0); }
int32_t RegionResources::GetScaledResource1() const { return scaled(resource1); }
int32_t RegionResources::GetScaledResource2() const { return scaled(resource2); }
int32_t RegionResources::GetScaledRecruits() const { return scaled(recruitsPerTurn); }

// --- Lifecycle -------------------------------------------------------------------------------

MapManager::MapManager() {
  // The picture slots must be null before the first load, because loading and releasing both act
  // on what a slot already holds.
  for (int k = 0; k < kMaxRegions; ++k) {
    greyPictures[k] = nullptr;
    outlinePictures[k] = nullptr;
    greyPositions[k] = Vec3(0.0f, 0.0f, 0.0f);
    resetRegion(regions[k], regionInfos[k]);
  }
  mapName[0] = '\0';
  mapBrief[0] = '\0';
  for (int i = 0; i < 3; ++i) CopyText(resourceNames[i], kDefaultResourceNames[i]);
}

MapManager::~MapManager() {
  // The session releases the map before deleting it; a map deleted without that release still
  // gives its pictures back.
  releasePictures();
  DestroyDrawing();
}

bool MapManager::LoadMap() {
  // Done before reading, so a map that names no resources does not inherit the names of the one
  // before.
  for (int i = 0; i < 3; ++i) CopyText(resourceNames[i], kDefaultResourceNames[i]);
  if (!LoadMapDrawing()) return true;  // no drawing: no regions and no pictures
  // The order matters: the drawing has loaded the background that LoadImages measures, and has set
  // the region count that ResetRegions needs to check its files.
  LoadImages();
  ResetRegions();
  return true;
}

bool MapManager::LoadMapWithoutPictures() {
  for (int i = 0; i < 3; ++i) CopyText(resourceNames[i], kDefaultResourceNames[i]);
  releasePictures();
  DestroyDrawing();
  // The handler does nothing, so only the polygons and anchors are read and no image file is
  // opened.
  const bool loaded =
      ReadDrawing(drawingPath().c_str(), regionGroups, [](void*, DrawingImageKind, int, const tinyxml2::XMLElement*) {},
                  nullptr);
  // ParseDrawing, which normally sets the count, is bypassed here. Without this the connection and
  // region lines would be checked against the 0 left by DestroyDrawing.
  regionCounter = static_cast<int32_t>(regionGroups.size());
  if (!loaded) return true;  // no drawing: no regions, as LoadMap leaves them
  ResetRegions();
  return true;
}

// Runs before a drawing is loaded, on release and again in the destructor, so it must cope with
// slots that are already empty.
void MapManager::releasePictures() {
  for (int k = 0; k < kMaxRegions; ++k) {
    DeletePicture(greyPictures[k]);
    DeletePicture(outlinePictures[k]);
  }
  DeletePicture(backgroundPicture);
  // Cleared with the picture, so DrawBackground does not take its opaque shortcut for a picture
  // that is gone.
  backgroundOpaque = false;
  DeletePicture(foregroundPicture);
  DeletePicture(flagPicture);
  DeletePicture(shieldPicture);
  DeletePicture(arrowPicture);
  DeletePicture(diskPicture);
  DeletePicture(minicardsPicture);
}

bool MapManager::ReleaseMap() {
  releasePictures();
  for (RegionState& region : regions) region.neighbours.clear();
  DestroyDrawing();
  return true;
}

bool MapManager::ReloadMap() {
  ReleaseMap();
  return LoadMap();
}

bool MapManager::LoadImages() {
  // The background picture defines the size of the map, and the foreground is later drawn with the
  // same size.
  mapWidth = TruncateToInt(PictureWidth(backgroundPicture));
  mapHeight = TruncateToInt(PictureHeight(backgroundPicture));
  backgroundOpaque = IsPictureOpaque(backgroundPicture);
  ReplacePicture(flagPicture, LoadPicture(GameFilePath("data\\flag.png")));
  ReplacePicture(shieldPicture, LoadPicture(GameFilePath("data\\shield.png")));
  ReplacePicture(arrowPicture, LoadPicture(GameFilePath("data\\arrow.png")));
  ReplacePicture(diskPicture, LoadPicture(GameFilePath("data\\disk.png")));
  char path[kFolderTextSize + 32];
  char folder[kFolderTextSize];
  MapDataFolder(folder);
  std::snprintf(path, sizeof path, "%sminicards.png", folder);
  ReplacePicture(minicardsPicture, LoadPicture(GameFilePath(path)));
  return true;
}

bool MapManager::ResetRegions() {
  // Start from empty lists also when the map is loaded twice without a release.
  for (RegionState& region : regions) region.neighbours.clear();
  // The connections can be read before the reset below because that reset leaves the neighbours as
  // they are.
  LoadConnections();
  // Resets every slot, not just those the drawing uses, so nothing of a larger earlier map
  // remains. It must come before LoadRegions, or it would wipe the values just read.
  for (int k = 0; k < kMaxRegions; ++k) resetRegion(regions[k], regionInfos[k]);
  selectedRegion = -1;
  LoadRegions();
  started = 0;
  loadedFromSave = 0;
  return true;
}

// --- The map's files -------------------------------------------------------------------------

void MapManager::LoadConnections() {
  ReadMapDataFile(reader, "connections.txt", [this](const char* line) { ParseConnectionLine(line); });
}

void MapManager::ParseConnectionLine(const char* line) {
  // The line's first number is the region and the rest are its neighbours; an index of -1 means
  // there was none.
  const IndexedNumbers parsed = ParseIndexedNumbers(line);
  const int32_t region = parsed.index;
  if (region == -1) return;  // no region on this line
  if (!IsValidRegion(region)) {
    logMessage("Map: connections.txt names region %d outside 0..%d, line skipped FAILED", region, regionCounter - 1);
    return;
  }
  for (int32_t neighbour : parsed.numbers) {
    if (!IsValidRegion(neighbour)) {
      logMessage("Map: connections.txt gives region %d the neighbour %d outside 0..%d, skipped FAILED", region,
                 neighbour, regionCounter - 1);
      continue;
    }
    // Adds the link in one direction only; the way back needs its own entry in the neighbour's
    // line. Repeated neighbours are kept as given.
    regions[region].neighbours.push_back(neighbour);
  }
}

void MapManager::LoadRegions() {
  // Lines that come before the first "Region:" therefore apply to region 0.
  readingRegion = 0;
  // Must be emptied here, because each "MapBrief:" line appends to what is already there.
  mapBrief[0] = '\0';
  ReadMapDataFile(reader, "regions.txt", [this](const char* line) { ParseRegionLine(line); });
  if (GameMode == 0 || GameMode == 1) {
    // Read into a local buffer, so a failed lookup leaves the map name unchanged.
    char name[sizeof mapName];
    if (GetMapLinks().listedMapName(name, sizeof name)) CopyText(mapName, name);
  }
}

void MapManager::ParseRegionLine(const char* line) {
  // One character longer than a resource name, for the colon.
  char keys[3][sizeof resourceNames[0] + 1];
  // Built again for each line because a "resource0:" line can change a name midway. After
  // "resource0:Gold" the key is "Gold:", and "Gold:5" sets the first production.
  for (int i = 0; i < 3; ++i) std::snprintf(keys[i], sizeof keys[i], "%s:", resourceNames[i]);

  const char* value = nullptr;
  // Recognised but not used: the name comes from the menus' lists, which LoadRegions asks once the
  // file is read.
  if (AfterKey(line, "MapName:")) return;
  if ((value = AfterKey(line, "MapBrief:"))) {
    const size_t length = std::strlen(mapBrief);
    // Adds one space between the parts unless either side already has it. The first part gets one
    // too: "Hello" and then "world" give " Hello world".
    const bool space = !(length > 0 && mapBrief[length - 1] == ' ') && value[0] != ' ';
    const std::string joined = std::string(mapBrief) + (space ? " " : "") + value;
    copyField(mapBrief, sizeof mapBrief, joined.c_str(), "map description");
    return;
  }
  static const char* const kResourceKeys[3] = {"resource0:", "resource1:", "resource2:"};
  for (int i = 0; i < 3; ++i) {
    if ((value = AfterKey(line, kResourceKeys[i]))) {
      copyField(resourceNames[i], sizeof resourceNames[i], value, "resource name");
      return;
    }
  }
  if ((value = AfterKey(line, "Region:"))) {
    // The index is kept even when it is out of range; the lines that follow find it invalid and
    // store nothing.
    ParseValue(value, &readingRegion);
    if (!IsValidRegion(readingRegion)) {
      logMessage("Map: regions.txt describes region %d outside 0..%d, its lines skipped FAILED", readingRegion,
                 regionCounter - 1);
    }
    return;
  }

  // The lines that describe the region being read.
  const bool valid = IsValidRegion(readingRegion);
  // Null for a refused region. Its lines are still matched and consumed below, but their values
  // are dropped.
  RegionInfo* info = valid ? &regionInfos[readingRegion] : nullptr;
  if ((value = AfterKey(line, "RegionName:"))) {
    if (info) copyField(info->name, sizeof info->name, value, "region name");
    return;
  }
  if ((value = AfterKey(line, "Player:"))) {
    const int32_t owner = ParseDecimal(value);
    if (!valid) return;
    // The owner must be one of the map's players: no turn ever comes to a player its players
    // file does not have, and no rule counts one, so such a region would stand outside the game.
    const int32_t players = GetPlayerManager() != nullptr ? std::min(CurrentPlayerCount(), kMaxPlayers) : kMaxPlayers;
    // -1 stands for no owner and is accepted. With 4 players in the game, the owners 0 to 3 are
    // accepted as well.
    if (owner < -1 || owner >= players) {
      logMessage("Map: region %d has the owner %d outside -1..%d, skipped FAILED", readingRegion, owner, players - 1);
      return;
    }
    regions[readingRegion].owner = owner;
    return;
  }
  int32_t* productions[3] = {nullptr, nullptr, nullptr};
  if (info) {
    productions[0] = &info->resources.resource0;
    productions[1] = &info->resources.resource1;
    productions[2] = &info->resources.resource2;
  }
  // The map's own resource names are tried before the fixed keys below, so a resource named
  // "recruits" would take those lines.
  for (int i = 0; i < 3; ++i) {
    if ((value = AfterKey(line, keys[i]))) {
      int32_t number = 0;
      ParseValue(value, &number);
      // The amount is held within the limit in both directions; negative productions are allowed.
      if (info) *productions[i] = Bounded(number, -kMaxResourceAmount, kMaxResourceAmount, "region production");
      return;
    }
  }
  if ((value = AfterKey(line, "recruits:"))) {
    int32_t number = 0;
    ParseValue(value, &number);
    if (info) info->resources.recruitsPerTurn = Bounded(number, -kMaxResourceAmount, kMaxResourceAmount, "region recruits");
    return;
  }
  if ((value = AfterKey(line, "defense:"))) {
    int32_t number = 0;
    ParseValue(value, &number);
    if (info) info->defense = Bounded(number, -kMaxRegionDefence, kMaxRegionDefence, "region defence");
    return;
  }
  if ((value = AfterKey(line, "text:"))) {
    if (info) copyField(info->text, sizeof info->text, value, "region text");
    return;
  }
  if ((value = AfterKey(line, "units:"))) {
    // A line without ids leaves the starting units as the reset made them, which is empty.
    if (info) readIdList(value, info->unitTypes, kMaxStartingUnits, kMaxUnitTypes, false, "starting unit type");
    return;
  }
}

// --- The save files --------------------------------------------------------------------------

bool MapManager::SaveCurrentRegions() {
  SaveFileWriter out("current_regions.txt");
  if (!out.isOpen()) return false;
  for (int k = 0; k < regionCounter; ++k) {
    // Must be the first line of each block, since the reader gives the lines after it to this
    // region.
    out.line("Region:%d", k);
    out.line("Player:%d", regions[k].owner);
    out.idList("Units:", regions[k].units, kMaxStacksPerRegion);
    out.idList("Cards:", regions[k].cards, kMaxCardsPerRegion);
    // An entrenchment lasts into the next round; older readers skip the line and take Normal.
    out.line("MoveMode:%d", static_cast<int32_t>(regions[k].moveMode));
    // Only separates the blocks for a human reader; no key matches it, so the parser passes over
    // it.
    out.line("---");
  }
  // The result comes from finish(), so success is reported only after the whole file has been
  // handled.
  return out.finish();
}

bool MapManager::SaveRegions() {
  SaveFileWriter out("regions.txt");
  if (!out.isOpen()) return false;
  out.line("MapName:%s", mapName);
  // Written ahead of the regions because the production lines below use these names as keys. Read
  // in the other order, those keys would not be recognised.
  for (int i = 0; i < 3; ++i) out.line("resource%d:%s", i, resourceNames[i]);
  out.line("---");
  for (int k = 0; k < regionCounter; ++k) {
    // The owner, region text, starting units and map description are not written. After loading,
    // they keep the values already in memory.
    const RegionInfo& info = regionInfos[k];
    out.line("Region:%d", k);
    out.line("RegionName:%s", info.name);
    out.line("%s:%d", resourceNames[0], info.resources.resource0);
    out.line("%s:%d", resourceNames[1], info.resources.resource1);
    out.line("%s:%d", resourceNames[2], info.resources.resource2);
    out.line("recruits:%d", info.resources.recruitsPerTurn);
    out.line("defense:%d", info.defense);
    out.line("---");
  }
  return out.finish();
}

bool MapManager::LoadCurrentRegions() {
  // All lists are emptied before the first line is read. The check for ids held twice looks at
  // every region, so entries left from the running game would make it reject valid saved ones.
  for (int k = 0; k < regionCounter; ++k) {
    ClearList(regions[k].units, kMaxStacksPerRegion);
    ClearList(regions[k].cards, kMaxCardsPerRegion);
  }
  // Unlike regions.txt, lines before the first "Region:" are ignored here and do not go to region
  // 0.
  readingCurrentRegion = -1;
  return ReadSaveFile(reader, "current_regions.txt", [this](const char* line) { ParseCurrentRegionLine(line); });
}

// Uses the same line parser as the map's own regions.txt, without resetting the regions first, so
// a field that the save does not mention stays as it is.
bool MapManager::LoadSavedRegions() {
  return ReadSaveFile(reader, "regions.txt", [this](const char* line) { ParseRegionLine(line); });
}

void MapManager::ParseCurrentRegionLine(const char* line) {
  const char* value = nullptr;
  if ((value = AfterKey(line, "Region:"))) {
    readingCurrentRegion = ParseDecimal(value);
    if (!IsValidRegion(readingCurrentRegion)) {
      logMessage("Map: current_regions.txt describes region %d outside 0..%d, its lines skipped FAILED",
                 readingCurrentRegion, regionCounter - 1);
      // Makes the test below skip all lines of the refused region, up to the next "Region:".
      readingCurrentRegion = -1;
    }
    return;
  }
  if (readingCurrentRegion < 0) return;  // before the first region, or a region refused
  RegionState& region = regions[readingCurrentRegion];
  if ((value = AfterKey(line, "Player:"))) {
    const int32_t owner = ParseDecimal(value);
    if (owner < -1 || owner >= kMaxPlayers) {
      logMessage("Map: saved region %d has the owner %d outside -1..%d, skipped FAILED", readingCurrentRegion, owner,
                 kMaxPlayers - 1);
      return;
    }
    region.owner = owner;
  } else if ((value = AfterKey(line, "Units:"))) {
    // A line without ids means an empty list, but readIdList would leave the old entries, so the
    // list is ended here.
    if (!readIdList(value, region.units, kMaxStacksPerRegion, kMaxUnitStacks, true, "unit stack")) region.units[0] = -1;
    // The ids are checked against live stacks and the players' waiting lists, so the units must be
    // loaded before the regions. Without a unit manager only the range check applies.
    if (const UnitManager* units = GetUnitManager()) {
      keepOwnLiveIds(
          region.units, kMaxStacksPerRegion, regions, regionCounter, readingCurrentRegion, units->pendingUnits,
          [units](int32_t id) { return units->IsLiveStack(id); },
          [](const RegionState& r) -> const int32_t* { return r.units; }, "unit stack");
    }
  } else if ((value = AfterKey(line, "Cards:"))) {
    // Same steps as for the units, with the card instances and the warehouses as the other
    // possible holders.
    if (!readIdList(value, region.cards, kMaxCardsPerRegion, kMaxCardInstances, true, "card")) region.cards[0] = -1;
    if (const CardManager* cards = GetCardManager()) {
      keepOwnLiveIds(
          region.cards, kMaxCardsPerRegion, regions, regionCounter, readingCurrentRegion, cards->warehouses,
          [cards](int32_t id) { return cards->IsLiveInstance(id); },
          [](const RegionState& r) -> const int32_t* { return r.cards; }, "card");
    }
  } else if ((value = AfterKey(line, "MoveMode:"))) {
    const int32_t mode = ParseDecimal(value);
    // Checked before the cast, so the field never holds a value outside the enumeration.
    if (mode < static_cast<int32_t>(MoveMode::Entrenched) || mode > static_cast<int32_t>(MoveMode::EntrenchedThisTurn)) {
      logMessage("Map: saved region %d has the move mode %d outside 0..3, skipped FAILED", readingCurrentRegion, mode);
      return;
    }
    region.moveMode = static_cast<MoveMode>(mode);
  }
}

// --- The drawing -----------------------------------------------------------------------------

bool MapManager::drawingFolder(char* out, size_t size) const {
  char folder[kFolderTextSize];
  MapDataFolder(folder);
  const int n = std::snprintf(out, size, "%s%s\\", folder, GetGameHost().resolutionText());
  // snprintf returns the length it wanted to write, so a result of `size` or more means the path
  // was cut, and a negative one means an error.
  return n >= 0 && static_cast<size_t>(n) < size;
}

std::string MapManager::drawingPath() const {
  char folder[kFolderTextSize + 64];
  char path[kFolderTextSize + 96];
  drawingFolder(folder, sizeof folder);
  std::snprintf(path, sizeof path, "%sdrawing.svg", folder);
  return GameFilePath(path);
}

bool MapManager::LoadDrawing() {
  // Must happen before parsing: the image handler fills the picture slots while the document is
  // still being read.
  releasePictures();
  DestroyDrawing();
  return ParseDrawing(drawingPath().c_str());
}

bool MapManager::ParseDrawing(const char* fullPath) {
  // Has two roles. While the drawing is read, the handler sets it to the region whose picture
  // slots are being filled; afterwards it is the number of regions.
  regionCounter = 0;
  backgroundSeen = false;
  const bool loaded = ReadDrawing(fullPath, regionGroups, onDrawingImage, this);
  // Replaces the last index the handler left with the real count. After a failed read the groups
  // are empty and the count is 0.
  regionCounter = static_cast<int32_t>(regionGroups.size());
  if (loaded && !backgroundSeen) {
    logMessage("Map: the drawing has no background picture WARNING");
  }
  return loaded;
}

bool MapManager::loadDrawingPicture(KGraphic*& slot, const char* href) {
  // Also refuses a null or empty name, so `href` can be appended to the folder below.
  if (!IsPictureNameInside(href)) {
    logMessage("Map: the drawing's picture \"%.200s\" lies outside the map folder, refused FAILED", href ? href : "");
    ReplacePicture(slot, CreatePicture());  // an empty picture that draws nothing
    // A refused picture is not a failure of the drawing: its slot is filled and reading goes on.
    return true;
  }
  char folder[kFolderTextSize + 64];
  drawingFolder(folder, sizeof folder);
  const std::string path = std::string(folder) + href;
  ReplacePicture(slot, LoadPicture(GameFilePath(path.c_str())));
  return true;
}

bool MapManager::LoadGreyImage(const char* href) {
  // The slot comes from a member that the handler sets, so it is checked before it indexes the
  // array.
  if (regionCounter < 0 || regionCounter >= kMaxRegions) return false;
  return loadDrawingPicture(greyPictures[regionCounter], href);
}

bool MapManager::LoadOutlineImage(const char* href) {
  if (regionCounter < 0 || regionCounter >= kMaxRegions) return false;
  return loadDrawingPicture(outlinePictures[regionCounter], href);
}

bool MapManager::LoadBackgroundImage(const char* href) { return loadDrawingPicture(backgroundPicture, href); }
bool MapManager::LoadForegroundImage(const char* href) { return loadDrawingPicture(foregroundPicture, href); }

bool MapManager::IsPointInRegion(int32_t region, Vec3 point) const {
  // The second test protects the vector access itself, whatever the region counter says.
  if (!IsValidRegion(region) || static_cast<size_t>(region) >= regionGroups.size()) return false;
  float sx = 0.0f, sy = 0.0f;
  // The point is in screen pixels and the polygons in map pixels; the current scroll links the
  // two.
  GetMapLinks().viewScroll(&sx, &sy);
  return IsPointInGroup(regionGroups[region], point, sx, sy);
}

bool MapManager::DrawBackground() {
  int width = 0, height = 0;
  GetGameHost().screenSize(&width, &height);
  float sx = 0.0f, sy = 0.0f;
  GetMapLinks().viewScroll(&sx, &sy);
  const int16_t x = scrollPixel(sx), y = scrollPixel(sy);
  const float w = static_cast<float>(mapWidth), h = static_cast<float>(mapHeight);
  // An opaque background over the whole screen hides the white beneath it and blends with
  // nothing: both would cost a full screen of pixels and change none.
  if (backgroundOpaque && x <= 0 && y <= 0 && x + mapWidth >= width && y + mapHeight >= height) {
    // Example: a map 2000 wide at scroll -500 covers a screen 1024 wide, since -500 + 2000 is
    // 1500. At scroll -1000 it ends at 1000, and the last 24 columns need the white fill.
    DrawSubAreaOpaque(backgroundPicture, 0.0f, 0.0f, w, h, x, y);
    return true;
  }
  // Fills the whole screen first, so the parts beyond the map's edge and under transparent pixels
  // come out white.
  FillRect(backgroundPicture, 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 1.0f, 1.0f, 1.0f, 1.0f);
  DrawSubArea(backgroundPicture, 0.0f, 0.0f, w, h, x, y);
  return true;
}

bool MapManager::DrawForeground() {
  float sx = 0.0f, sy = 0.0f;
  GetMapLinks().viewScroll(&sx, &sy);
  // Drawn without a fill beneath it, so whatever is already on the screen shows through. The
  // scroll is truncated as for the background.
  DrawSubArea(foregroundPicture, 0.0f, 0.0f, static_cast<float>(mapWidth), static_cast<float>(mapHeight), scrollPixel(sx),
              scrollPixel(sy));
  return true;
}

void MapManager::DestroyDrawing() {
  while (!regionGroups.empty()) regionGroups.pop_back();  // last group first
  // Removing the elements keeps the vector's memory; this asks for it to be given back.
  regionGroups.shrink_to_fit();
  // The count must follow the emptied groups, or region indices would still pass as valid.
  regionCounter = 0;
}

// --- The singleton ---------------------------------------------------------------------------

MapManager* GetMapManager() { return mapManager; }

RegionState* RegionAt(int32_t region) {
  // Gives null when there is no map or no such region, so callers must test the result. The last
  // condition keeps the index within the fixed array. The pointer is valid only as long as the
  // current manager exists.
  if (mapManager == nullptr || !mapManager->IsValidRegion(region) || region >= kMaxRegions) return nullptr;
  return &mapManager->regions[region];
}

MapManager* NewMapManager() {
  // An earlier manager is not deleted here, so it must first be deleted or taken out with
  // ExchangeMapManager.
  mapManager = new MapManager();
  return mapManager;
}

void DeleteMapManager() {
  delete mapManager;
  // Cleared so that GetMapManager and RegionAt report no map instead of a deleted one.
  mapManager = nullptr;
}

// Swaps the pointer without deleting anything. The caller becomes responsible for the returned
// manager, which may be null, and can put it back with a second call.
MapManager* ExchangeMapManager(MapManager* manager) {
  MapManager* previous = mapManager;
  mapManager = manager;
  return previous;
}
