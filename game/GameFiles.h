// What the readers and writers of the players', units' and cards' files share: opening a file of
// the current map or of a save, writing lines ended by a carriage return, the comma-ended lists
// of the files, the TRUE / FALSE / 1 fields, and the two record layouts that the unit and card
// save files have in common (a table of slots, and one id list per player).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KeyValueReader.h"
#include "KLog.h"

using LineHandler = std::function<void(const char* line)>;

/**
 * Reads `name` from the current map's data folder, line by line. `onOpen`, when given, runs once
 * when the file was opened, before its first line. False when the file could not be read.
 */
bool ReadMapDataFile(KeyValueReader& reader, const char* name, const LineHandler& onLine,
                     const std::function<void()>& onOpen = nullptr);

/** The same for `name` in the folder of the save being loaded (GetSaveFolder with -1). */
bool ReadSaveFile(KeyValueReader& reader, const char* name, const LineHandler& onLine,
                  const std::function<void()>& onOpen = nullptr);

/** Name of the map's resource 0, 1 or 2 (the MapManager's, or "res<i>" while no map exists). */
const char* MapResourceName(int index);

/** The name of `name` in the current map's data folder, for GameFilePath ("" when it does not fit). */
std::string MapDataPath(const char* name);

/**
 * A file written whole or not at all: the text goes into a new file beside it ("<path>.new"),
 * which replaces the file in one step only once it is written and closed. Until then the old
 * file keeps its content, and a write that fails on the way (a full disk) leaves it whole.
 */
class ReplacingFile {
 public:
  /** Creates the new file beside `fullPath`; stream() is null when it could not be created. */
  explicit ReplacingFile(std::string fullPath);
  /** A file neither committed nor abandoned yet is abandoned. */
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  std::FILE* stream() const { return file_; }
  /** Closes the new file and puts it in the old one's place; true when that holds all that was written. */
  bool commit();
  /** Closes and removes the new file; the old one stays as it was. */
  void abandon();

 private:
  std::string path_;
  std::string temp_;
  std::FILE* file_ = nullptr;
};

/**
 * A save file being written: `name` in the folder MakeSaveFolder(-1) gives, through a
 * ReplacingFile. When the file cannot be created nothing is written and every call does nothing.
 */
class SaveFileWriter {
 public:
  explicit SaveFileWriter(const char* name);
  ~SaveFileWriter();
  SaveFileWriter(const SaveFileWriter&) = delete;
  SaveFileWriter& operator=(const SaveFileWriter&) = delete;

  bool isOpen() const { return file_ != nullptr; }
  /** One line, ended by a carriage return alone. */
  void line(const char* format, ...) K_PRINTF_FORMAT(2, 3);
  /** Text without a line end. */
  void text(const char* format, ...) K_PRINTF_FORMAT(2, 3);
  /** "<key>" followed by "%d," for each id of `list` up to the first -1; no line when it is empty. */
  void idList(const char* key, const int32_t* list, int capacity);
  /** Closes the file; true when it was written whole. */
  bool finish();

 private:
  std::unique_ptr<ReplacingFile> out_;
  std::FILE* file_ = nullptr;  // out_'s stream while it is open
  std::string path_;
  bool failed_ = false;
};

/** Items of a list each ended by ','; the text after the last comma is ignored. */
std::vector<std::string> ListItems(const char* value);

/**
 * Numbers of a comma-ended list. With `digitsOnly` an item keeps only its digits and '-';
 * otherwise it is read as a decimal integer as it stands.
 */
std::vector<int32_t> ListNumbers(const char* value, bool digitsOnly);

/**
 * A line "<index>:<number>,<number>,...": only digits and '-' make up the numbers, every ':'
 * takes the digits since the last ':' or ',' as the index, every ',' ends one number (the text
 * after the last comma is ignored).
 */
struct IndexedNumbers {
  bool hasIndex = false;  // a ':' was seen
  int32_t index = -1;
  std::vector<int32_t> numbers;
};
IndexedNumbers ParseIndexedNumbers(const char* line);

/**
 * A cost line "<name of resource i>:<cost>" (MapResourceName) sets costs[i], a negative cost
 * taken as 0 with a log line naming `what`. False when the line names no resource.
 */
bool ParseCostLine(const char* line, int32_t (&costs)[3], const char* what);

/** "TRUE..." in any case gives true, "FALSE..." false, otherwise true only for the integer 1. */
bool ParseTruth(const char* value);

/** An upper-cased copy. */
std::string UpperCased(const char* text);

/** `value` limited to 0 .. INT32_MAX, with a log line naming `what` when it was negative. */
int32_t NonNegative(int32_t value, const char* what);

/** `value` limited to low .. high, with a log line naming `what` when it was outside. */
int32_t Bounded(int32_t value, int32_t low, int32_t high, const char* what);

/** a + b, kept within the 32-bit range. */
int32_t SaturatedAdd(int32_t a, int64_t b);

/**
 * The table of slots of units.txt and cards.txt: "<countKey>%d", "---", then per slot "id:%d"
 * and either "<freeKey>true" or "amount:%d" and "type:%d", and "---".
 */
struct SlotTableView {
  const char* countKey;  // "nbUnitsAvailable:"
  const char* freeKey;   // "killed:"
  int32_t capacity;
  std::function<bool(int32_t slot)> isFree;
  std::function<int32_t(int32_t slot)> amount;
  std::function<int32_t(int32_t slot)> type;
};
void WriteSlotTable(SaveFileWriter& out, const SlotTableView& view, int32_t count);

/**
 * Reading that table back: `count` starts at -1 when the file opens, so the "---" after the
 * header makes it 0; each "---" closes slot `count`. Lines of a slot beyond the capacity are
 * refused.
 */
struct SlotTableReader {
  const char* freeKey;
  const char* what;  // "unit stack", for the log
  int32_t capacity;
  std::function<void(int32_t slot)> begin;  // "id:": the slot's state is cleared
  std::function<void(int32_t slot, bool isFree)> setFree;
  std::function<void(int32_t slot, int32_t amount)> setAmount;
  std::function<void(int32_t slot, int32_t type)> setType;
  std::function<void(int32_t slot)> end;  // "---": the slot is complete
  void parse(const char* line, int32_t& count, bool& warned) const;
};

/**
 * The per-player id lists of units_to_be_added.txt and cards_to_be_added.txt: for each player
 * "Player:%d", "<key>" with the ids (left out when empty), "---".
 */
void WritePlayerLists(SaveFileWriter& out, const char* key, const int32_t (*lists)[16], int32_t playerCount);

/**
 * One line of those files: "Player:" chooses the list (a player outside 0..5 chooses none),
 * `key` fills it with the ids that `valid` accepts, at most 15, -1 after them.
 */
void ParsePlayerListLine(const char* line, const char* key, int32_t& parsedPlayer, int32_t (*lists)[16],
                         const std::function<bool(int32_t id)>& valid, const char* what);
