// The game selection globals and the folders built from them: the current map's data folder
// and the save folders. Folder texts use '\' and end with it; the caller appends the file name
// and passes the result to GameFilePath, which turns it into the platform's path.
#pragma once

#include <cstddef>

// Game selection (-1 = none), set by the menus and read by the rules and the file paths.
extern int GameMode;           // 0 quick battle, 1 campaign
extern int MapNumber;          // the quick battle map, or the campaign in a campaign
extern int CampaignMapChoice;  // the map picked on the campaign screen
extern int CampaignMap;        // the campaign map being played
extern int ChosenSaveSlot;     // the save last chosen on the load screen

/** Size that every folder buffer of the game has. */
constexpr size_t kFolderTextSize = 256;

/** "QuickBattle" for mode 0, "Campaign" for mode 1; a mode not yet chosen (-1) counts as 0. */
const char* ModeWord(int mode);
/** Prefix of a map folder: "map" for mode 0, "menu" for mode 1; other modes as 0. */
const char* MapFolderPrefix(int mode);

/**
 * The folder of the current map's data files, e.g. "data\QuickBattle\map3\" or
 * "data\Campaign\menu2_map1\". False (and an empty text) only when `size` is too small.
 */
bool MapDataFolder(char* out, size_t size);

/**
 * The folder a save file is written to, created level by level. A slot other than -1 gives the
 * quick battle map's settings folder "save\QuickBattle\map<slot>\"; -1 gives the first free
 * "save\QuickBattle\save<n>\" (a folder is taken once its preview.txt exists), or, while a
 * campaign map is chosen or running, the campaign's progress folder "save\Campaign\menu<n>\".
 */
bool MakeSaveFolder(char* out, size_t size, int slot);

/**
 * A game file (named as for GameFilePath) exists, whether or not it can be opened now: a save's
 * preview that another program holds open still marks its folder as used.
 */
bool GameFileExists(const char* relative);

/** The number n of the first "save\QuickBattle\save<n>\" whose preview.txt does not exist. */
int FirstFreeSaveNumber();

/** The folder a save is read from; -1 asks for the save chosen on the load screen. */
bool GetSaveFolder(char* out, size_t size, int number);

template <size_t N>
bool MapDataFolder(char (&out)[N]) { return MapDataFolder(out, N); }
template <size_t N>
bool MakeSaveFolder(char (&out)[N], int slot) { return MakeSaveFolder(out, N, slot); }
template <size_t N>
bool GetSaveFolder(char (&out)[N], int number) { return GetSaveFolder(out, N, number); }

/**
 * The name of a program-wide picture ("data\\ENM.png") for screen layout `layout` (0 for
 * 800 x 600): that layout has its own copy, in "data\\800x600\\", of each picture that the
 * caller names for it; every other layout takes the picture itself.
 * Returns one buffer that the next call overwrites.
 */
const char* LayoutPictureName(int layout, const char* relative);

/**
 * Full path of a game file named relative to the program folder ("data\font.png"): the
 * engine's makeFilePath, or, while a root folder is set, the same name below that folder.
 * Returns one buffer that the next call overwrites; an empty text when the path does not fit.
 */
const char* GameFilePath(const char* relative);

/**
 * Test seam: game files are looked up below `folder` instead of the program folder while it
 * is set (nullptr or "" restores the program folder).
 */
void SetGameFileRoot(const char* folder);
