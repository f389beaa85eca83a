// Saved quick battles: the save itself (every manager's file in a fixed order into a new save
// folder, then the preview that marks the save complete), the preview's text, reading previews
// back and listing the saves, and which rows of the load screen's list are shown — the one rule
// that says both which saves can be chosen and whether a new save could ever be.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameTypes.h"

class KeyValueReader;
struct GameDate;

/** One listed save: its preview fields, then the time it was saved and its name. */
struct SaveSlot : MapPreview {
  char saveTime[256];
  char nickName[128];

  /** Every field zeroed; the levels {1, 2, 2}, the map number `number`, the player count -1. */
  void Clear(int32_t number);
};

/** The load screen's list has room for this many saves. */
constexpr int kMaxListedSaves = 20;
/** A save preview larger than this is not read (the save is listed, inactive). */
constexpr size_t kSavePreviewLimit = 4096;

/** Row `k` of the save list fits the list's window at a screen width of `screenWidth`. */
bool SaveRowShown(int screenWidth, int k);
/** The top of row `k` of the save list. */
int SaveRowTop(int screenWidth, int k);

/** "Tuesday 15 December 2026 - 9:5:3": the save time text of a date. */
void FormatSaveTime(const GameDate& date, char* out, size_t size);

/**
 * Writes the preview of the save being made, with `nickName` as its name (cut to fit the
 * name's field), the map, the players, the local time and the chosen settings: "preview.txt"
 * in the folder MakeSaveFolder gives for a new save. False when it could not be written whole.
 */
bool WriteSavePreview(const char* nickName);

/** A line of a save preview into `slot`. */
void ApplySavePreviewLine(SaveSlot& slot, const char* line);

/** Whether save `number`'s preview exists (can be opened). */
bool SavePreviewExists(int32_t number);
/**
 * Reads save `number`'s preview into `slot` through `reader`; false when it could not be read
 * whole (a missing one, or one beyond the reader's limit), and the slot keeps what it had.
 */
bool ReadSavePreview(KeyValueReader& reader, int32_t number, SaveSlot& slot);

/**
 * Lists the quick battle saves into `slots` (save N in slot N), from save 0 up to the first
 * number without a preview, at most `capacity`: the game selection becomes quick battle with no
 * campaign map (the save folders are named from it). Answers the number listed.
 */
int32_t ListSavePreviews(KeyValueReader& reader, SaveSlot* slots, int32_t capacity);

/** How a save ended. */
enum class SaveOutcome {
  Saved,           // every file and the preview written
  NotQuickBattle,  // only a quick battle is saved; nothing written
  Busy,            // something is under way that no file holds (SomethingUnderWay); nothing written
  NoRoom,          // the new save's number could never be chosen on the load screen; nothing written
  WriteFailed,     // a file could not be written: no preview, so the save is not listed
};

/**
 * One file of a save and the manager's writer or reader of it (false: not written or read whole,
 * or no manager).
 */
struct SaveStep {
  const char* file;
  bool (*run)();
};
/** The files of a save in the order they are written, the preview not counted. */
const SaveStep* QuickBattleSaveSteps(size_t* count);

/**
 * The files of a save in the order a load reads them, each by its manager's reader (false: not
 * read whole, refused by its reader, or no manager). The types and kinds come before the stacks
 * and cards that name them. The preview is the load screen's.
 */
const SaveStep* SavedGameReadSteps(size_t* count);

/**
 * Reads the save chosen on the load screen (GetSaveFolder with -1) into the managers the
 * accessors give, every file in the order of SavedGameReadSteps, also after one failed. Answers
 * the first file not read, null when every one was.
 */
const char* ReadSavedGameFiles();

/**
 * The number a new save would get (the first free save folder), or -1 when the load screen
 * could never offer it: beyond the list's room or below its last row at this screen size.
 */
int32_t NextSaveNumberWithRoom();

/**
 * Saves the running quick battle under `saveName` into the first free save folder. Every file
 * is written even after one fails, but the preview only when all were, so an incomplete save is
 * never listed as complete; a failure is logged. `saveNumber`, when given, receives the number
 * of the folder (-1 when nothing was written).
 */
SaveOutcome SaveQuickBattle(const char* saveName, int32_t* saveNumber = nullptr);
