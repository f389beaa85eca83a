// The quick battle menu's list of maps: reading the previews, writing the map settings file,
// sorting, the scroll bounds and the random choice.
#include <cstdio>
#include <cstring>
#include <utility>

#include "GameFiles.h"
#include "GamePaths.h"
#include "GameRandom.h"
#include "KLog.h"
#include "MenuLayouts.h"
#include "PreviewFields.h"
#include "QuickBattleMenu.h"
#include "TextFields.h"

namespace {

/**
 * Writes the settings file text of `record` to `path`; false when it could not be written whole,
 * and the file that was there is then left as it was (an empty one would list the map anew).
 */
bool writePreviewFile(const char* path, const MapPreview& record) {
  ReplacingFile file(path);
  std::FILE* out = file.stream();
  if (!out) return false;
  std::fprintf(out, "Name:%s\rnbPlayers:%d\rActive:%s\r", record.Name, record.nbPlayers,
               record.Active ? "true" : "false");
  GameSettings settings = record.settings;
  for (int s = 0; s < 3; ++s) std::fprintf(out, "%s%s\r", LevelKey(s), LevelWord(s, SettingLevel(settings, s)));
  std::fprintf(out, "---\r");
  return file.commit();
}

/** Signed 8-bit order of two names: positive when `a` sorts after `b`. */
int compareNames(const char* a, const char* b) {
  for (int k = 0; k < 256; ++k) {
    const signed char ca = static_cast<signed char>(a[k]), cb = static_cast<signed char>(b[k]);
    if (ca != cb) return ca > cb ? 1 : -1;
    if (ca == 0) return 0;
  }
  return 0;
}

/** The exchange sort of the list: records i < j change places whenever `after(i, j)`. */
template <typename After>
void exchangeSort(MapPreview* records, int count, After after) {
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (after(records[i], records[j])) std::swap(records[i], records[j]);
    }
  }
}

/** data\QuickBattle\map<n>\preview.txt can be opened for reading. */
bool dataPreviewExists(int n) {
  char name[kFolderTextSize];
  std::snprintf(name, sizeof name, "data\\%s\\%s%d\\preview.txt", "QuickBattle", "map", n);
  std::FILE* probe = std::fopen(GameFilePath(name), "rb");
  if (!probe) return false;
  std::fclose(probe);
  return true;
}

}  // namespace

void ClearPreviewRecords(MapPreview* records, int count) {
  for (int k = 0; k < count; ++k) {
    MapPreview& record = records[k];
    record.listNumber = record.mapNumber = k;
    record.currentMap = -1;
    record.nbPlayers = -1;
    record.Name[0] = '\0';
    record.Active = 0;
  }
}

bool QuickBattleMenu::ListMaps() {
  mapCount = 0;
  // The list ends at the first folder without a preview, and has room for kMaxMaps.
  while (mapCount < kMaxMaps && dataPreviewExists(mapCount)) {
    ReadMapPreview();
    ++mapCount;
  }
  if (mapCount == kMaxMaps && dataPreviewExists(mapCount)) {
    logMessage("Quick battle: only the first %d maps are listed WARNING", kMaxMaps);
  }
  return true;
}

bool QuickBattleMenu::ReadMapPreview() {
  if (mapCount < 0 || mapCount >= kMaxMaps) return true;
  MapPreview& record = previews[mapCount];
  // What a preview that lacks those lines leaves: the folder's name, a map that can be played.
  std::snprintf(record.Name, sizeof record.Name, "map%d", mapCount);
  record.Active = 1;
  record.listNumber = mapCount;
  const char* const forms[] = {"save\\%s\\%s%d\\preview.txt", "data\\%s\\%s%d\\preview.txt"};
  for (const char* form : forms) {
    char name[kFolderTextSize];
    std::snprintf(name, sizeof name, form, "QuickBattle", "map", mapCount);
    // A copy that cannot be read whole (missing, unreadable, too large) gives way to the next.
    if (reader.Read(GameFilePath(name), [this](const char* line) { ParseMapPreviewLine(line); })) break;
  }
  return true;
}

bool QuickBattleMenu::ParseMapPreviewLine(const char* line) {
  if (!line || mapCount < 0 || mapCount >= kMaxMaps) return true;
  MapPreview& record = previews[mapCount];
  record.listNumber = mapCount;
  char copy[256];
  CopyText(copy, line);
  ApplyPreviewLine(record, copy);
  return true;
}

bool QuickBattleMenu::WriteMapPreview() {
  const MapPreview* record = SelectedRecord();
  if (!record) return true;
  char folder[kFolderTextSize];
  if (!MakeSaveFolder(folder, record->listNumber)) return true;
  char name[kFolderTextSize + 16];
  std::snprintf(name, sizeof name, "%spreview.txt", folder);
  if (!writePreviewFile(GameFilePath(name), *record)) {
    logMessage("Quick battle: the settings of %s could not be written WARNING", name);
  }
  return true;
}

bool QuickBattleMenu::SortMaps() { return sortByPlayers ? SortByPlayers() : SortByName(); }

bool QuickBattleMenu::SortByPlayers() {
  exchangeSort(previews, mapCount, [](const MapPreview& a, const MapPreview& b) { return a.nbPlayers < b.nbPlayers; });
  return true;
}

bool QuickBattleMenu::SortByName() {
  exchangeSort(previews, mapCount, [](const MapPreview& a, const MapPreview& b) { return compareNames(a.Name, b.Name) > 0; });
  return true;
}

bool QuickBattleMenu::ClampListScroll() {
  if (listScroll > 0) listScroll = 0;
  // This bound wins: a short list rests lower in its window.
  const int32_t lowest = Layout().listRestBase - 30 * mapCount;
  if (listScroll < lowest) listScroll = lowest;
  return true;
}

MapPreview* QuickBattleMenu::SelectedRecord() {
  for (int k = 0; k < mapCount && k < kMaxMaps; ++k) {
    if (previews[k].mapNumber == MapNumber) return &previews[k];
  }
  return nullptr;
}

const MapPreview* QuickBattleMenu::SelectedRecord() const {
  return const_cast<QuickBattleMenu*>(this)->SelectedRecord();
}

int QuickBattleMenu::PickRandomMap() {
  if (mapCount <= 0) return -1;
  if (mapCount == 1) return 0;  // a single map is taken again, active or not
  const MapPreview* selected = SelectedRecord();
  auto eligible = [&](int k) { return &previews[k] != selected && previews[k].Active; };
  int candidates = 0;
  for (int k = 0; k < mapCount; ++k) candidates += eligible(k) ? 1 : 0;
  if (candidates == 0) return -1;
  int k = GameRandomBelow(mapCount);
  // Draws again while the draw is the selected or an inactive map; bounded, and after that the
  // next candidate in list order is taken.
  for (int draws = 1; !eligible(k) && draws < kRandomDraws; ++draws) k = GameRandomBelow(mapCount);
  while (!eligible(k)) k = (k + 1) % mapCount;
  return k;
}
