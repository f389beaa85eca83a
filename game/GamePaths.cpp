/*
 * Builds the names of map, save and picture files from a few global selections, where -1 in
 * CampaignMap or CampaignMapChoice means none is set. The folder functions read these globals on
 * each call, so they must be set beforehand. They write relative names with backslashes into the
 * caller's buffer, and GameFilePath then turns such a name into a full path, under the root folder
 * if one was set.
 */
#include "GamePaths.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "KLog.h"
#include "KSystem.h"

int GameMode = -1;
int MapNumber = -1;
int CampaignMapChoice = -1;
int CampaignMap = -1;
int ChosenSaveSlot = -1;

namespace {

std::string fileRoot;
char rootPathBuffer[K_MAX_PATH];

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// snprintf into out; on a text that does not fit, out is emptied and false returned.
template <typename... Args>
bool formatFolder(char* out, size_t size, const char* format, Args... args) {
  if (size == 0) return false;
  const int n = std::snprintf(out, size, format, args...);
  // snprintf returns the length it needed without the final zero, so n equal to size is already a
  // cut text.
  if (n < 0 || static_cast<size_t>(n) >= size) {
    out[0] = '\0';
    return false;
  }
  return true;
}

// Works from the top down so that each folder's parent is asked for first: save, save\QuickBattle,
// then save\QuickBattle\map3 for slot 3.
void createLevels(const char* first, const char* second, const char* third) {
  char level[kFolderTextSize];
  std::snprintf(level, sizeof level, "%s", first);
  createDirectory(GameFilePath(level));
  std::snprintf(level, sizeof level, "%s\\%s", first, second);
  createDirectory(GameFilePath(level));
  std::snprintf(level, sizeof level, "%s\\%s\\%s", first, second, third);
  createDirectory(GameFilePath(level));
}

}  // namespace

const char* ModeWord(int mode) { return mode == 1 ? "Campaign" : "QuickBattle"; }
const char* MapFolderPrefix(int mode) { return mode == 1 ? "menu" : "map"; }

bool MapDataFolder(char* out, size_t size) {
  // CampaignMap wins when both campaign values are set: mode 1, MapNumber 2 and CampaignMap 3 give
  // data\Campaign\menu2_map3\.
  if (CampaignMap != -1) {
    return formatFolder(out, size, "data\\%s\\menu%d_map%d\\", ModeWord(GameMode), MapNumber, CampaignMap);
  }
  if (CampaignMapChoice != -1) {
    return formatFolder(out, size, "data\\Campaign\\menu%d_map%d\\", MapNumber, CampaignMapChoice);
  }
  return formatFolder(out, size, "data\\%s\\%s%d\\", ModeWord(GameMode), MapFolderPrefix(GameMode), MapNumber);
}

bool GameFileExists(const char* relative) { return pathExists(GameFilePath(relative)); }

int FirstFreeSaveNumber() {
  int n = 0;
  char probe[kFolderTextSize];
  for (;; ++n) {
    std::snprintf(probe, sizeof probe, "save\\QuickBattle\\save%d\\preview.txt", n);
    // A number is free when it has no preview.txt, even if its folder exists, and gaps are filled:
    // with 0, 1 and 3 taken the result is 2. The second test ends the loop before ++n could
    // overflow.
    if (!GameFileExists(probe) || n == 0x7fffffff) break;
  }
  return n;
}

bool MakeSaveFolder(char* out, size_t size, int slot) {
  char third[64];
  const char* second = "QuickBattle";
  // A given slot wins over the campaign values and stays under QuickBattle whatever the mode.
  if (slot != -1) {
    std::snprintf(third, sizeof third, "map%d", slot);
  } else if (CampaignMap != -1 || CampaignMapChoice != -1) {
    // The campaign's own folder, where its progress file lies.
    second = "Campaign";
    std::snprintf(third, sizeof third, "menu%d", MapNumber);
  } else {
    second = ModeWord(GameMode);
    std::snprintf(third, sizeof third, "save%d", FirstFreeSaveNumber());
  }
  const bool fits = formatFolder(out, size, "save\\%s\\%s\\", second, third);
  createLevels("save", second, third);
  return fits;
}

bool GetSaveFolder(char* out, size_t size, int number) {
  if (CampaignMap != -1) {
    return formatFolder(out, size, "save\\%s\\menu%d_map%d\\", ModeWord(GameMode), MapNumber, CampaignMap);
  }
  if (number == -1) return formatFolder(out, size, "save\\%s\\save%d\\", ModeWord(GameMode), ChosenSaveSlot);
  return formatFolder(out, size, "save\\%s\\save%d\\", ModeWord(GameMode), number);
}

const char* GameFilePath(const char* relative) {
  if (fileRoot.empty()) return makeFilePath(relative);
  if (!composeFilePath(rootPathBuffer, sizeof rootPathBuffer, fileRoot.c_str(), relative, kSeparator)) {
    logMessage("Path: %.64s... is longer than %d characters, refused FAILED", relative ? relative : "", K_MAX_PATH - 1);
  }
  // One shared buffer holds the result and the next call overwrites it, so it must be used or
  // copied before then.
  return rootPathBuffer;
}

void SetGameFileRoot(const char* folder) { fileRoot = folder ? folder : ""; }

const char* LayoutPictureName(int layout, const char* relative) {
  static char name[kFolderTextSize];
  static const char kData[] = "data\\";
  const size_t prefix = sizeof kData - 1;
  if (layout == 0 && std::strncmp(relative, kData, prefix) == 0) {
    std::snprintf(name, sizeof name, "data\\800x600\\%s", relative + prefix);
  } else {
    std::snprintf(name, sizeof name, "%s", relative);
  }
  return name;
}
