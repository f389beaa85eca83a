/*
 * Text files of the map and of a save pass through here, read line by line and written so that the
 * old file survives a failed write. Reading builds a path from a folder and a name and hands each
 * line to the caller's handler; the line parsers further down keep their position between lines in
 * variables the caller owns. Writing goes through SaveFileWriter into a ReplacingFile, whose
 * commit puts the finished file in place.
 */
#include "GameFiles.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <utility>

#include "GameLimits.h"
#include "GamePaths.h"
#include "KSystem.h"
#include "MapManager.h"
#include "TextFields.h"

namespace {

bool readFile(KeyValueReader& reader, const std::string& relative, const LineHandler& onLine,
              const std::function<void()>& onOpen) {
  const char* path = GameFilePath(relative.c_str());
  if (path == nullptr || path[0] == '\0') return false;
  bool opened = false;
  // The first delivered line triggers onOpen, so a caller that clears its old data there keeps it
  // when the file cannot be opened; a file that delivers no line does not trigger it either.
  return reader.Read(path, [&](const char* line) {
    if (!opened) {
      opened = true;
      if (onOpen) onOpen();
    }
    onLine(line);
  });
}

}  // namespace

const char* MapResourceName(int index) {
  static const char* const kFallback[3] = {"res0", "res1", "res2"};
  if (index < 0 || index > 2) return "";
  const MapManager* map = GetMapManager();
  return map != nullptr ? map->resourceNames[index] : kFallback[index];
}

std::string MapDataPath(const char* name) {
  char folder[kFolderTextSize];
  if (!MapDataFolder(folder)) return std::string();
  return std::string(folder) + name;
}

bool ReadMapDataFile(KeyValueReader& reader, const char* name, const LineHandler& onLine,
                     const std::function<void()>& onOpen) {
  const std::string relative = MapDataPath(name);
  if (relative.empty()) return false;
  return readFile(reader, relative, onLine, onOpen);
}

bool ReadSaveFile(KeyValueReader& reader, const char* name, const LineHandler& onLine,
                  const std::function<void()>& onOpen) {
  char folder[kFolderTextSize];
  if (!GetSaveFolder(folder, -1)) return false;
  return readFile(reader, std::string(folder) + name, onLine, onOpen);
}

// --- Writing ---------------------------------------------------------------------------------

ReplacingFile::ReplacingFile(std::string fullPath) : path_(std::move(fullPath)) {
  if (path_.empty()) return;
  temp_ = path_ + ".new";
  file_ = std::fopen(temp_.c_str(), "wb");
}

ReplacingFile::~ReplacingFile() { abandon(); }

bool ReplacingFile::commit() {
  if (file_ == nullptr) return false;
  const bool written = std::ferror(file_) == 0;
  // Buffered text may reach the disk only at fclose, so a full disk can show up here after the
  // earlier writes seemed to succeed; both results must hold before the old file is replaced.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  // Replaced in one step: at no moment is there no file, nor one written in part.
  if (written && closed && replaceFile(temp_.c_str(), path_.c_str())) return true;
  std::remove(temp_.c_str());
  return false;
}

void ReplacingFile::abandon() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  std::remove(temp_.c_str());
}

SaveFileWriter::SaveFileWriter(const char* name) {
  char folder[kFolderTextSize];
  if (!MakeSaveFolder(folder, -1)) return;
  path_ = std::string(folder) + name;
  const char* full = GameFilePath(path_.c_str());
  if (full != nullptr && full[0] != '\0') {
    out_ = std::make_unique<ReplacingFile>(full);
    file_ = out_->stream();
  }
  failed_ = file_ == nullptr;  // a file never created was not written
}

// Destruction commits what was written so far, unlike a bare ReplacingFile, which discards it; a
// caller that needs to know the outcome calls finish() itself.
SaveFileWriter::~SaveFileWriter() { finish(); }

void SaveFileWriter::line(const char* format, ...) {
  if (file_ == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file_, format, args);
  va_end(args);
  std::fputc('\r', file_);
}

void SaveFileWriter::text(const char* format, ...) {
  if (file_ == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file_, format, args);
  va_end(args);
}

void SaveFileWriter::idList(const char* key, const int32_t* list, int capacity) {
  if (file_ == nullptr || list[0] == -1) return;
  std::fputs(key, file_);
  // The list {4, 7, -1} gives "4,7," after the key; the comma behind the last id is needed, since
  // ListItems drops an item without one.
  for (int i = 0; i < capacity && list[i] != -1; ++i) std::fprintf(file_, "%d,", list[i]);
  std::fputc('\r', file_);
}

bool SaveFileWriter::finish() {
  if (file_ == nullptr) return !failed_ && !path_.empty();
  // Cleared first, since commit() closes the stream; later line() calls then do nothing, and a
  // second finish(), such as the destructor's, returns the stored result instead of committing
  // twice.
  file_ = nullptr;
  if (!out_->commit()) {
    failed_ = true;
    logMessage("Save: writing %s FAILED", path_.c_str());
  }
  return !failed_;
}

// --- Fields ----------------------------------------------------------------------------------

std::vector<std::string> ListItems(const char* value) {
  std::vector<std::string> items;
  std::string item;
  // The value "4,,7,9" gives "4", "" and "7": an empty item is kept, the 9 without a comma is
  // lost. A null value gives an empty list.
  for (const char* p = value; p != nullptr && *p; ++p) {
    if (*p == ',') {
      items.push_back(item);
      item.clear();
    } else {
      item.push_back(*p);
    }
  }
  return items;
}

std::vector<int32_t> ListNumbers(const char* value, bool digitsOnly) {
  std::vector<int32_t> numbers;
  for (std::string& item : ListItems(value)) {
    if (digitsOnly) {
      std::string kept;
      for (char c : item) {
        if ((c >= '0' && c <= '9') || c == '-') kept.push_back(c);
      }
      item.swap(kept);
    }
    numbers.push_back(ParseDecimal(item.c_str()));
  }
  return numbers;
}

IndexedNumbers ParseIndexedNumbers(const char* line) {
  IndexedNumbers parsed;
  std::string number;
  // For "3:10,20,5" the colon turns 3 into the index, the commas store 10 and 20, and the 5 is
  // dropped. Other characters are passed over without ending a number, so "1 2," stores 12.
  for (const char* p = line; p != nullptr && *p; ++p) {
    const char c = *p;
    if ((c >= '0' && c <= '9') || c == '-') {
      number.push_back(c);
    } else if (c == ':') {
      parsed.hasIndex = true;
      parsed.index = ParseDecimal(number.c_str());
      number.clear();
    } else if (c == ',') {
      parsed.numbers.push_back(ParseDecimal(number.c_str()));
      number.clear();
    }
  }
  return parsed;
}

bool ParseCostLine(const char* line, int32_t (&costs)[3], const char* what) {
  for (int i = 0; i < 3; ++i) {
    const std::string key = std::string(MapResourceName(i)) + ":";
    if (const char* v = AfterKey(line, key.c_str())) {
      int32_t cost = 0;
      ParseValue(v, &cost);
      costs[i] = Bounded(cost, 0, kMaxResourceAmount, what);
      return true;
    }
  }
  return false;
}

std::string UpperCased(const char* text) {
  std::string upper(text != nullptr ? text : "");
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool ParseTruth(const char* value) {
  const std::string upper = UpperCased(value);
  if (upper.compare(0, 4, "TRUE") == 0) return true;
  if (upper.compare(0, 5, "FALSE") == 0) return false;
  return ParseDecimal(value) == 1;
}

int32_t NonNegative(int32_t value, const char* what) {
  if (value >= 0) return value;
  logMessage("Rules: %s %d is negative, taken as 0 FAILED", what, value);
  return 0;
}

int32_t Bounded(int32_t value, int32_t low, int32_t high, const char* what) {
  if (value >= low && value <= high) return value;
  const int32_t kept = value < low ? low : high;
  logMessage("Rules: %s %d is outside %d..%d, taken as %d FAILED", what, value, low, high, kept);
  return kept;
}

int32_t SaturatedAdd(int32_t a, int64_t b) {
  // Adding in 64 bits keeps the excess visible: 2147483600 + 100 gives 2147483700, which is
  // returned as 2147483647.
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > INT32_MAX) return INT32_MAX;
  if (sum < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(sum);
}

// --- Slot tables -----------------------------------------------------------------------------

void WriteSlotTable(SaveFileWriter& out, const SlotTableView& view, int32_t count) {
  if (count > view.capacity) count = view.capacity;
  out.line("%s%d", view.countKey, count);
  out.line("---");
  for (int32_t slot = 0; slot < count; ++slot) {
    out.line("id:%d", slot);
    if (view.isFree(slot)) {
      out.line("%strue", view.freeKey);
    } else {
      out.line("amount:%d", view.amount(slot));
      out.line("type:%d", view.type(slot));
    }
    out.line("---");
  }
}

void SlotTableReader::parse(const char* line, int32_t& count, bool& warned) const {
  // The counter, not the number after "id:", decides the slot. With capacity 2 the header's "---"
  // moves count from -1 to 0 without calling end, the next two close slots 0 and 1, and count then
  // stays at 2, where a further "---" logs once through warned.
  const bool inside = count >= 0 && count < capacity;
  const char* value = nullptr;
  if (AfterKey(line, "---")) {
    if (count < capacity) {
      if (inside) end(count);
      ++count;
    } else if (!warned) {
      warned = true;
      logMessage("Save: more than %d %s slots, the rest skipped FAILED", capacity, what);
    }
    return;
  }
  if (!inside) return;  // before the header's "---", or beyond the table
  if (AfterKey(line, "id:")) {
    begin(count);
  } else if ((value = AfterKey(line, "amount:"))) {
    setAmount(count, ParseDecimal(value));
  } else if ((value = AfterKey(line, freeKey))) {
    setFree(count, ParseTruth(value));
  } else if ((value = AfterKey(line, "type:"))) {
    setType(count, ParseDecimal(value));
  }
}

// --- Per-player lists ------------------------------------------------------------------------

void WritePlayerLists(SaveFileWriter& out, const char* key, const int32_t (*lists)[16], int32_t playerCount) {
  for (int32_t p = 0; p < playerCount && p < 6; ++p) {
    out.line("Player:%d", p);
    // An empty list writes no key line, so reading the file back leaves that player's list
    // untouched; it has to be emptied beforehand.
    out.idList(key, lists[p], 15);
    out.line("---");
  }
}

void ParsePlayerListLine(const char* line, const char* key, int32_t& parsedPlayer, int32_t (*lists)[16],
                         const std::function<bool(int32_t id)>& valid, const char* what) {
  const char* value = nullptr;
  if ((value = AfterKey(line, "Player:"))) {
    // The caller keeps parsedPlayer between lines: this line sets it, and later key lines fill
    // that player's list. A refused player sets it to -1, so its ids are skipped rather than given
    // to the previous player.
    parsedPlayer = ParseDecimal(value);
    if (parsedPlayer < 0 || parsedPlayer >= 6) {
      logMessage("Save: %s list of player %d outside 0..5, skipped FAILED", what, parsedPlayer);
      parsedPlayer = -1;
    }
    return;
  }
  if (!(value = AfterKey(line, key)) || parsedPlayer < 0) return;
  int32_t* list = lists[parsedPlayer];
  int n = 0;
  // Each key line starts again at n = 0 and so replaces the list. At most 15 of the 16 cells take
  // ids, which leaves room for the -1 even in a full list; refused ids leave no gap.
  for (int32_t id : ListNumbers(value, true)) {
    if (!valid(id)) {
      logMessage("Save: %s id %d of player %d is not in use, skipped FAILED", what, id, parsedPlayer);
    } else if (n >= 15) {
      logMessage("Save: more than 15 %s ids for player %d, id %d skipped FAILED", what, parsedPlayer, id);
    } else {
      list[n++] = id;
    }
  }
  list[n] = -1;
}
