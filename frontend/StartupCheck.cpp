#include "StartupCheck.h"

#include <cstdio>

#include "GamePaths.h"
#include "KLog.h"
#include "KSystem.h"

namespace {

constexpr const char* kRepair = "Unpack the game's release zip again: kelvarn.exe needs its whole data folder beside it.";

}  // namespace

bool StartupCheck::CheckDataFolder() {
  const std::string folder = GameFilePath("data");
  if (directoryExists(folder.c_str())) return true;
  fail("Kelvarn cannot start: its data folder is missing.\n\nLooked for the folder:\n" + folder + "\n\n" + kRepair);
  return false;
}

void StartupCheck::PictureLoaded(const char* relative, bool loaded) {
  if (loaded || Failed() || !relative) return;
  const std::string path = GameFilePath(relative);
  // A file that opens but gives no picture is damaged (or not a picture at all); telling the two
  // apart tells the player whether something was deleted or overwritten.
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (file) std::fclose(file);
  const std::string what = file ? " could not be read: the file is damaged or is not a picture.\n\nRead from:\n"
                                : " is missing.\n\nLooked for it at:\n";
  fail("Kelvarn cannot start: the picture " + std::string(relative) + what + path + "\n\n" + kRepair);
}

void StartupCheck::fail(std::string message) {
  message_ = std::move(message);
  // The log keeps it on one line, as every other entry.
  std::string line = message_;
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  logMessage("Start-up: %s FAILED", line.c_str());
}
