/*
 * Saves a quick battle as a numbered set of text files, lists such sets and reads them back.
 * SaveQuickBattle runs the table of write steps and then writes the preview, whose presence is
 * what makes a save count: ListSavePreviews walks the numbers from 0 and stops at the first
 * without one. ReadSavedGameFiles runs a second table, in the order loading needs. The steps fetch
 * their manager from the global accessors when they run, so both directions work on whichever
 * managers are current at that moment.
 */
#include "SaveGames.h"

#include <cstdio>
#include <cstring>

#include "CardManager.h"
#include "DateUtils.h"
#include "EventManager.h"
#include "GameFiles.h"
#include "GameHost.h"
#include "GamePaths.h"
#include "KLog.h"
#include "KeyValueReader.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "PreviewFields.h"
#include "TextFields.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "UnitManager.h"

namespace {

const char* const kWeekdays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Indexed from 0, while a date's month counts from 1, so FormatSaveTime subtracts one; the
// weekdays above are indexed directly, with 0 for Sunday.
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

// The list's window, in the vertical fraction of the screen width where row 0 begins.
double listTop(int screenWidth) { return screenWidth * 68.0 / 1024.0; }

/** The preview file of save `number`, for GameFilePath; false when the name does not fit. */
bool previewName(int32_t number, char (&out)[kFolderTextSize + 16]) {
  char folder[kFolderTextSize];
  if (!GetSaveFolder(folder, number)) return false;
  // snprintf answers the length the whole name needs, so a result of the buffer's size or more
  // means it was cut. Such a name is refused, because a cut one would point at a different file.
  return std::snprintf(out, sizeof out, "%spreview.txt", folder) < static_cast<int>(sizeof out);
}

/** A text of one preview line: cut to `size` - 1 bytes and at the first line end. */
template <size_t N>
void copyLineText(char (&out)[N], const char* text) {
  CopyText(out, text ? text : "");
  // The preview holds one field per line, so a name such as "a" followed by a line end and
  // "Active:false" would otherwise add a field of its own. Without a line end, strcspn gives the
  // text's length and this only rewrites the terminator.
  out[std::strcspn(out, "\r\n")] = '\0';
}

// The steps are plain functions because SaveStep holds a bare function pointer. A missing manager
// makes a step answer false, which counts as a failed file.
bool saveUnitStacks() { return GetUnitManager() && GetUnitManager()->SaveStacks(); }
bool saveUnitTypes() { return GetUnitManager() && GetUnitManager()->SaveTypes(); }
bool saveUnitsToBeAdded() { return GetUnitManager() && GetUnitManager()->SaveUnitsToBeAdded(); }
bool saveCardInstances() { return GetCardManager() && GetCardManager()->SaveInstances(); }
bool saveCardCatalogue() { return GetCardManager() && GetCardManager()->SaveCatalogue(); }
bool saveCardWarehouses() { return GetCardManager() && GetCardManager()->SaveWarehouses(); }
bool saveCurrentRegions() { return GetMapManager() && GetMapManager()->SaveCurrentRegions(); }
bool saveRegions() { return GetMapManager() && GetMapManager()->SaveRegions(); }
bool savePlayers() { return GetPlayerManager() && GetPlayerManager()->SavePlayers(); }
bool saveColors() { return GetPlayerManager() && GetPlayerManager()->SaveColors(); }
bool saveTurn() { return GetTurnManager() && GetTurnManager()->SaveTurn(); }
bool saveEvents() { return GetEventManager() && GetEventManager()->SaveEvents(); }
bool saveReinforcements() { return GetEventManager() && GetEventManager()->SaveReinforcements(); }

// The readers look up their manager again on each run, so a manager exchanged between two runs is
// picked up without touching the table.
bool loadUnitTypes() { return GetUnitManager() && GetUnitManager()->LoadSavedTypes(); }
bool loadCardCatalogue() { return GetCardManager() && GetCardManager()->LoadSavedCatalogue(); }
bool loadUnitStacks() { return GetUnitManager() && GetUnitManager()->LoadStacks(); }
bool loadCardInstances() { return GetCardManager() && GetCardManager()->LoadInstances(); }
bool loadUnitsToBeAdded() { return GetUnitManager() && GetUnitManager()->LoadUnitsToBeAdded(); }
bool loadCardWarehouses() { return GetCardManager() && GetCardManager()->LoadWarehouses(); }
bool loadCurrentRegions() { return GetMapManager() && GetMapManager()->LoadCurrentRegions(); }
bool loadRegions() { return GetMapManager() && GetMapManager()->LoadSavedRegions(); }
bool loadPlayers() { return GetPlayerManager() && GetPlayerManager()->LoadPlayers(); }
bool loadColors() { return GetPlayerManager() && GetPlayerManager()->LoadColors(); }
bool loadTurn() { return GetTurnManager() && GetTurnManager()->LoadTurn(); }
bool loadEvents() { return GetEventManager() && GetEventManager()->LoadEvents(); }
bool loadReinforcements() { return GetEventManager() && GetEventManager()->LoadReinforcements(); }

// Names the same thirteen files as kSaveSteps in another order. A file added to one table must be
// added to the other, or it is written without being read, or expected without having been
// written. The file names here serve reports only; the function beside each one decides what is
// read.
const SaveStep kReadSteps[] = {
    {"units_info.txt", loadUnitTypes},
    {"cards_info.txt", loadCardCatalogue},
    {"units.txt", loadUnitStacks},
    {"cards.txt", loadCardInstances},
    {"units_to_be_added.txt", loadUnitsToBeAdded},
    {"cards_to_be_added.txt", loadCardWarehouses},
    {"current_regions.txt", loadCurrentRegions},
    {"regions.txt", loadRegions},
    {"currents_players.txt", loadPlayers},
    {"colors.txt", loadColors},
    {"current_turn.txt", loadTurn},
    {"current_events.txt", loadEvents},
    {"current_reinforcements.txt", loadReinforcements},
};

// The order of the files: the preview follows them all.
const SaveStep kSaveSteps[] = {
    {"units.txt", saveUnitStacks},
    {"units_info.txt", saveUnitTypes},
    {"units_to_be_added.txt", saveUnitsToBeAdded},
    {"cards.txt", saveCardInstances},
    {"cards_info.txt", saveCardCatalogue},
    {"cards_to_be_added.txt", saveCardWarehouses},
    {"current_regions.txt", saveCurrentRegions},
    {"regions.txt", saveRegions},
    {"currents_players.txt", savePlayers},
    {"colors.txt", saveColors},
    {"current_turn.txt", saveTurn},
    {"current_events.txt", saveEvents},
    {"current_reinforcements.txt", saveReinforcements},
};

}  // namespace

void SaveSlot::Clear(int32_t number) {
  // Filling raw bytes works only while the slot and its base hold plain data; a member with a
  // constructor, such as a std::string, would be corrupted. The cast tells the compiler that the
  // fill is intended.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  settings = GameSettings{1, 2, 2};
  mapNumber = number;
  nbPlayers = -1;
}

// Rows are 30 high, but row 0 starts at a height that grows with the screen width, so wider
// screens can show fewer rows. At width 1024 it starts at 68 and rows 0 to 7 fit: row 7 ends at
// 308, row 8 would end at 338, past 333. At width 640 it starts at 42.5, above 52, so row 0 itself
// is not shown.
bool SaveRowShown(int screenWidth, int k) {
  const double top = listTop(screenWidth);
  return k >= 0 && top + 30.0 * k >= 52.0 && top + 30.0 * (k + 1) <= 333.0;
}

// Lies 15 below the start that SaveRowShown tests, with any fraction dropped: at width 1024 row 2
// gives 68 + 60 + 15 = 143.
int SaveRowTop(int screenWidth, int k) { return static_cast<int>(listTop(screenWidth) + 30.0 * k + 15.0); }

// A weekday or month out of range leaves its place blank instead of reading past the tables.
// Numbers are not padded with zeros, and a text longer than `size` is cut but still terminated.
void FormatSaveTime(const GameDate& date, char* out, size_t size) {
  const char* weekday = date.weekday >= 0 && date.weekday < 7 ? kWeekdays[date.weekday] : "";
  const char* month = date.month >= 1 && date.month <= 12 ? kMonths[date.month - 1] : "";
  std::snprintf(out, size, "%s %d %s %d - %d:%d:%d", weekday, date.day, month, date.year, date.hour, date.minute,
                date.second);
}

bool WriteSavePreview(const char* nickName) {
  SaveFileWriter out("preview.txt");
  if (!out.isOpen()) return false;
  const MapManager* map = GetMapManager();
  const PlayerManager* players = GetPlayerManager();
  char name[sizeof SaveSlot::nickName];
  // Cut to the size of the slot's own field, so the name in the file is one that fits when read
  // back.
  copyLineText(name, nickName);
  const DayAndSeconds now = NowDayAndSeconds();
  GameDate date;
  DateTimeFromDayAndSeconds(now.day, static_cast<uint32_t>(now.seconds), &date);
  char saveTime[sizeof SaveSlot::saveTime];
  FormatSaveTime(date, saveTime, sizeof saveTime);
  GameSettings settings = GetMapLinks().chosenSettings();

  out.line("CurrentMap:%d", MapNumber);
  out.line("Name:%s", map ? map->mapName : "");
  out.line("NickName:%s", name);
  out.line("nbPlayers:%d", players ? players->playerCount : 0);
  out.line("Active:true");
  out.line("SaveTime:%s", saveTime);
  for (int s = 0; s < 3; ++s) out.line("%s%s", LevelKey(s), LevelWord(s, SettingLevel(settings, s)));
  out.line("---");
  // The lines above are not checked one by one; this result alone decides whether the preview
  // counts as written.
  return out.finish();
}

// Handles the three keys whose meaning belongs to a save and passes other lines to the reader
// shared with map previews. The map goes into currentMap because Clear put the save's number into
// mapNumber. Keys match only at the start of a line, so "NickName:" is not taken for "Name:".
void ApplySavePreviewLine(SaveSlot& slot, const char* line) {
  if (line == nullptr) return;
  char copy[kSavePreviewLimit];
  CopyText(copy, line);
  if (const char* v = AfterKey(copy, "CurrentMap:")) slot.currentMap = ParseDecimal(v);
  else if (const char* v = AfterKey(copy, "NickName:")) CopyText(slot.nickName, v);
  else if (const char* v = AfterKey(copy, "SaveTime:")) CopyText(slot.saveTime, v);
  else ApplyPreviewLine(slot, copy);
}

bool SavePreviewExists(int32_t number) {
  char name[kFolderTextSize + 16];
  return previewName(number, name) && GameFileExists(name);
}

// Lines are applied one at a time, and a field the file does not mention keeps its old value, so
// callers should clear the slot first, as ListSavePreviews does.
bool ReadSavePreview(KeyValueReader& reader, int32_t number, SaveSlot& slot) {
  char name[kFolderTextSize + 16];
  if (!previewName(number, name)) return false;
  return reader.Read(GameFilePath(name), [&slot](const char* line) { ApplySavePreviewLine(slot, line); });
}

int32_t ListSavePreviews(KeyValueReader& reader, SaveSlot* slots, int32_t capacity) {
  // The save folders are named from the selection: a campaign map left chosen would name its own.
  GameMode = 0;
  CampaignMapChoice = -1;
  CampaignMap = -1;
  int32_t count = 0;
  // The first gap ends the list: with previews for 0, 1 and 3, only 0 and 1 are listed.
  while (count < capacity && SavePreviewExists(count)) {
    slots[count].Clear(count);
    // An unreadable save still takes its slot, holding what Clear set. Skipping it would shift the
    // later saves and break the match between slot and save number.
    if (!ReadSavePreview(reader, count, slots[count])) {
      logMessage("Load: the preview of save %d could not be read; the save cannot be loaded WARNING", count);
    }
    ++count;
  }
  // One number past the end is probed, without touching a slot, only to tell a full list from one
  // that was cut short.
  if (count == capacity && SavePreviewExists(count)) {
    logMessage("Load: only the first %d saves are listed WARNING", capacity);
  }
  return count;
}

const SaveStep* QuickBattleSaveSteps(size_t* count) {
  if (count) *count = sizeof kSaveSteps / sizeof kSaveSteps[0];
  return kSaveSteps;
}

const SaveStep* SavedGameReadSteps(size_t* count) {
  if (count) *count = sizeof kReadSteps / sizeof kReadSteps[0];
  return kReadSteps;
}

const char* ReadSavedGameFiles() {
  const char* missing = nullptr;
  for (const SaveStep& step : kReadSteps) {
    // The step must stand first in the condition: with the test of `missing` before it, the steps
    // after the first failure would not run at all. The answer points at a name in the static
    // table, so nothing has to be freed.
    if (!step.run() && missing == nullptr) missing = step.file;
  }
  return missing;
}

int32_t NextSaveNumberWithRoom() {
  const int32_t number = FirstFreeSaveNumber();
  int width = 0, height = 0;
  GetGameHost().screenSize(&width, &height);
  // The save number doubles as its row in the list. At width 1024 numbers 0 to 7 pass and 8 gives
  // -1, long before the limit of 20 matters.
  return number < kMaxListedSaves && SaveRowShown(width, number) ? number : -1;
}

// The three refusals come before the first write, so a refused save leaves no files behind. After
// them the outcome depends on the files and then on the preview.
SaveOutcome SaveQuickBattle(const char* saveName, int32_t* saveNumber) {
  if (saveNumber) *saveNumber = -1;
  if (GameMode != 0 || CampaignMap != -1 || CampaignMapChoice != -1) {
    logMessage("Save: only a quick battle is saved FAILED");
    return SaveOutcome::NotQuickBattle;
  }
  // What is left of an order, a delivery or a question would be lost: the game would load without it.
  if (SomethingUnderWay()) {
    logMessage("Save: an order, a delivery or a box is under way, nothing saved FAILED");
    return SaveOutcome::Busy;
  }
  // A save the load screen can never offer is refused rather than reported done.
  const int32_t number = NextSaveNumberWithRoom();
  if (number < 0) {
    // `number` is already -1 here, so the number to report is asked for again.
    logMessage("Save: the load screen has no room for save %d FAILED", FirstFreeSaveNumber());
    return SaveOutcome::NoRoom;
  }
  // Given out before anything is written, so the caller also learns the folder's number when the
  // outcome is WriteFailed.
  if (saveNumber) *saveNumber = number;

  bool complete = true;
  for (const SaveStep& step : kSaveSteps) {
    if (!step.run()) {
      logMessage("Save: %s of save %d was not written FAILED", step.file, number);
      complete = false;
    }
  }
  if (!complete) {
    logMessage("Save: save %d is incomplete and has no preview; it is not listed FAILED", number);
    return SaveOutcome::WriteFailed;
  }
  // The preview takes its place only once it is whole (SaveFileWriter): a failed one leaves no
  // preview, and the save removes nothing, of this folder or of another save.
  if (!WriteSavePreview(saveName)) {
    logMessage("Save: the preview of save %d was not written; the save is not listed FAILED", number);
    return SaveOutcome::WriteFailed;
  }
  return SaveOutcome::Saved;
}
