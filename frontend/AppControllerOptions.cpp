// The options file of the AppController: data\options.txt, one "key:value" line per option.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "AppController.h"
#include "GameFiles.h"
#include "GamePaths.h"
#include "KLog.h"
#include "KeyValueReader.h"
#include "TextFields.h"

namespace {

constexpr const char* kOptionsFile = "data\\options.txt";
constexpr size_t kValueSize = 256;

/** TRUE or FALSE when the value begins with that word; otherwise unchanged. */
void ReadSwitch(const char* value, uint8_t* field) {
  // The caller has already turned the value into capitals, so "true" in the file counts too.
  // Trailing text is not looked at: "TRUE" followed by anything still switches the field on.
  if (std::strncmp(value, "TRUE", 4) == 0) *field = 1;
  else if (std::strncmp(value, "FALSE", 5) == 0) *field = 0;
}

// Lets the timeover option tell a number from a stray word: "45000" and "-5" pass, while "soon"
// does not and leaves the turn clock as it was.
bool HasDigit(const char* value) {
  for (const char* p = value; *p; ++p) {
    if (std::isdigit(static_cast<unsigned char>(*p))) return true;
  }
  return false;
}

const char* Switch(bool on) { return on ? "TRUE" : "FALSE"; }

/** `value` within low..high; a value outside is logged. */
int32_t ClampOption(const char* key, int32_t value, int32_t low, int32_t high) {
  const int32_t kept = value < low ? low : value > high ? high : value;
  if (kept != value) logMessage("Options: %s %d is out of range, %d taken WARNING", key, value, kept);
  return kept;
}

}  // namespace

void AppController::LoadOptions() { LoadOptionsFrom(GameFilePath(kOptionsFile)); }

// The screen size is judged after the last line, since width and height come on separate lines:
// going from 1024x768 to 800x600 passes through 800x768, which would be refused halfway. A
// corrected size does not set optionsChanged, so by itself it causes no rewrite of the file.
void AppController::LoadOptionsFrom(const char* path) {
  KeyValueReader reader;
  reader.Read(path, [this](const char* line) { ParseOptionLine(line); });
  // The game has a layout and map drawings for two sizes only: at any other every map would have
  // no regions and every battle would end at once. The size written back is the one played.
  const bool known = (screenWidth == 800 && screenHeight == 600) || (screenWidth == 1024 && screenHeight == 768);
  if (!known) {
    logMessage("Options: the game has no layout for the screen size %dx%d, using 1024x768 WARNING", screenWidth,
               screenHeight);
    screenWidth = 1024;
    screenHeight = 768;
  }
}

void AppController::ParseOptionLine(const char* line) {
  // A key's place in this table is its case number in the switch below, so the two must be changed
  // together, along with the count in the loop. The colon belongs to the key: without it "msgbox"
  // would also match a "msgbox_enough_unit" line.
  static const char* const keys[] = {"fullscreen:", "power0:", "power1:", "width:", "height:",
                                     "splash_delay:", "renderer:", "msgbox:", "multistatusbar:",
                                     "timeover:", "teams:", "msgbox_enough_unit:", "sound_on:"};
  int key = -1;
  const char* rest = nullptr;
  for (int i = 0; i < 13 && key < 0; ++i) {
    if ((rest = AfterKey(line, keys[i])) != nullptr) key = i;
  }
  if (key < 0) return;

  char value[kValueSize];
  CopyText(value, rest);
  // The cast to unsigned char is needed because toupper is undefined for the negative values that
  // bytes above 127 can have as plain char.
  for (char* p = value; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));

  switch (key) {
    case 0: ReadSwitch(value, &fullscreen); break;
    case 1: power0 = ClampOption("power0", ParseDecimal(value), 0, kMaximumPower0); break;
    case 2: power1 = ParseDecimal(value); break;
    case 3: screenWidth = ParseDecimal(value); break;
    case 4: screenHeight = ParseDecimal(value); break;
    case 5: {
      // Clamped in seconds before any conversion: a huge value would not fit a float, nor the
      // whole milliseconds the splash wait takes.
      const double seconds = ParseDecimalValue(value);
      // A value of 1.5 becomes 1500 ms, 5000 is cut to 3600 s and so to 3600000 ms, and a negative
      // one gives no delay.
      const double kept = seconds < 0 ? 0 : seconds > kMaximumSplashSeconds ? kMaximumSplashSeconds : seconds;
      if (kept != seconds) logMessage("Options: splash_delay %.32s is out of range, %g taken WARNING", value, kept);
      splashDelayMs = static_cast<float>(kept * 1000.0);
      break;
    }
    // Unlike the switches this compares the whole value, so anything but exactly "OPENGL" selects
    // 0.
    case 6: rendererKind = std::strcmp(value, "OPENGL") == 0 ? 1 : 0; break;
    case 7: ReadSwitch(value, &msgboxOn); break;
    case 8: {
      // Starts from the present setting, so a value that is neither TRUE nor FALSE keeps the one
      // or three lines in force.
      uint8_t on = statusLines == 3;
      ReadSwitch(value, &on);
      statusLines = on ? 3 : 1;
      break;
    }
    case 9:
      if (std::strncmp(value, "FALSE", 5) == 0) {
        timeoverOn = 0;
        // A custom clock does not survive being switched off: a later TRUE starts from the
        // default.
        timeoverMs = kDefaultTimeoverMs;
      } else if (std::strncmp(value, "TRUE", 4) == 0) {
        timeoverOn = 1;
        timeoverMs = kDefaultTimeoverMs;
      } else if (HasDigit(value)) {
        timeoverOn = 1;
        timeoverMs = ParseDecimal(value);
        if (timeoverMs < kMinimumTimeoverMs) {
          logMessage("Options: turn clock of %d ms is too short, using %d ms WARNING", timeoverMs, kMinimumTimeoverMs);
          timeoverMs = kMinimumTimeoverMs;
        }
      } else {
        logMessage("Options: timeover value %.32s is no number, ignored WARNING", value);
      }
      break;
    case 10: ReadSwitch(value, &teamsOn); break;
    case 11: ReadSwitch(value, &msgboxEnoughUnit); break;
    case 12: ReadSwitch(value, &soundOn); break;
  }
}

// Picks the timeover text that ParseOptionLine turns back into the same state: off gives FALSE,
// 60000 ms gives TRUE and 45000 ms gives "45000".
bool AppController::WriteOptions(std::FILE* out) const {
  char timeover[32];
  if (!timeoverOn) std::snprintf(timeover, sizeof timeover, "FALSE");
  else if (timeoverMs == kDefaultTimeoverMs) std::snprintf(timeover, sizeof timeover, "TRUE");
  else std::snprintf(timeover, sizeof timeover, "%d", timeoverMs);

  // The splash delay goes back to seconds, 1500 ms as 1.500000, the unit ParseOptionLine expects.
  // A key added here also needs its entry there, or the next start passes over its line.
  const int n = std::fprintf(out,
                             "fullscreen:%s\rpower0:%d\rpower1:%d\rwidth:%d\rheight:%d\rsplash_delay:%f\r"
                             "renderer:%s\rmsgbox:%s\rmultistatusbar:%s\rtimeover:%s\rteams:%s\r"
                             "msgbox_enough_unit:%s\rsound_on:%s\r",
                             Switch(fullscreen), power0, power1, screenWidth, screenHeight,
                             splashDelayMs * 0.001, rendererKind == 1 ? "OPENGL" : "DIRECTX", Switch(msgboxOn),
                             Switch(statusLines == 3), timeover, Switch(teamsOn), Switch(msgboxEnoughUnit),
                             Switch(soundOn));
  return n > 0 && std::ferror(out) == 0;
}

bool AppController::SaveOptions() { return SaveOptionsTo(GameFilePath(kOptionsFile)); }

bool AppController::SaveOptionsTo(const char* path) {
  if (!optionsChanged) return true;
  // A failed write never leaves a truncated options file behind.
  ReplacingFile file(path ? path : "");
  if (!file.stream()) {
    logMessage("Options: cannot create the new file beside %s FAILED", path ? path : "");
    return false;
  }
  const bool written = WriteOptions(file.stream());
  if (!written) {
    file.abandon();
    logMessage("Options: writing %s FAILED", path);
    return false;
  }
  // A complete write can still fail here, when the new file takes the old one's place, so this
  // result counts as well.
  if (!file.commit()) {
    logMessage("Options: writing or replacing %s FAILED", path);
    return false;
  }
  return true;
}
