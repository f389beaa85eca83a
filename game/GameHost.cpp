/*
 * The game reaches its screen, input, sound and options through one table of function pointers,
 * which starts as the headless table and can be overlaid by a host. Without a host the functions
 * report a fixed screen, no input and no message text, while options and the last action tick are
 * really stored, so code that sets them can read them back.
 */
#include "GameHost.h"

#include "GameClock.h"
#include "LinkTables.h"

namespace {

// The options of a game without a host.
int32_t keptOptions[kHostOptionCount] = {kDefaultHostOptions[0], kDefaultHostOptions[1], kDefaultHostOptions[2],
                                         kDefaultHostOptions[3], kDefaultHostOptions[4], kDefaultHostOptions[5],
                                         kDefaultHostOptions[6], kDefaultHostOptions[7]};

void headlessScreenSize(int* width, int* height) {
  *width = 1024;
  *height = 768;
}
const char* headlessResolutionText() { return "1024x768"; }
// This point lies outside the 1024 by 768 screen, so no area on the screen contains it.
void headlessMousePosition(int* x, int* y) {
  *x = -1;
  *y = -1;
}
void headlessPollInput() {}
bool headlessNoPress() { return false; }
bool headlessKeyDown(int) { return false; }
void headlessWaitKeyReleased(int) {}
void headlessPlaySound(bool) {}
void headlessSetBusyCursor(bool) {}
void headlessDrawCursor() {}
void headlessSetCaption(const char*) {}
uint32_t keptLastActionTick = 0;
// The time is taken from GameTickCount, so a pinned test tick is stamped as well.
void headlessStampActionTime() { keptLastActionTick = GameTickCount(); }
uint32_t headlessLastActionTick() { return keptLastActionTick; }
void headlessSetLastActionTick(uint32_t tick) { keptLastActionTick = tick; }
int32_t headlessOption(HostOption option) {
  const int index = static_cast<int>(option);
  // An option outside the table reads as 0, and setting one is ignored. Stored values outlast
  // SetGameHost, which resets only the function table.
  return index >= 0 && index < kHostOptionCount ? keptOptions[index] : 0;
}
void headlessSetOption(HostOption option, int32_t value) {
  const int index = static_cast<int>(option);
  if (index >= 0 && index < kHostOptionCount) keptOptions[index] = value;
}
const char* headlessMessageText(const char*) { return ""; }
void headlessLeaveGame(bool) {}
void headlessClickUpdate() {}

// Entries match GameHost's members by position alone: a new member needs its entry at the same
// place, and two functions of one type swapped here would still compile.
const GameHost kHeadless = {headlessScreenSize,      headlessResolutionText, headlessMousePosition,
                            headlessPollInput,       headlessNoPress,        headlessNoPress,
                            headlessKeyDown,         headlessWaitKeyReleased, headlessPlaySound,
                            headlessSetBusyCursor,   headlessDrawCursor,     headlessSetCaption,
                            headlessStampActionTime, headlessLastActionTick, headlessSetLastActionTick,
                            headlessOption,          headlessSetOption,      headlessMessageText,
                            headlessLeaveGame,       headlessClickUpdate};
GameHost installed = kHeadless;

}  // namespace

const GameHost& GetGameHost() { return installed; }
const GameHost& HeadlessGameHost() { return kHeadless; }

void SetGameHost(const GameHost* host) {
  // Starting from the headless table drops the functions of the previous host, so whatever
  // TakeLink does not take over is headless; nullptr leaves exactly that table. The argument must
  // not point to the table GetGameHost returns, which this line overwrites.
  installed = kHeadless;
  if (host == nullptr) return;
  TakeLink(installed.screenSize, host->screenSize);
  TakeLink(installed.resolutionText, host->resolutionText);
  TakeLink(installed.mousePosition, host->mousePosition);
  TakeLink(installed.pollInput, host->pollInput);
  TakeLink(installed.newLeftPress, host->newLeftPress);
  TakeLink(installed.takeLeftClick, host->takeLeftClick);
  TakeLink(installed.keyDown, host->keyDown);
  TakeLink(installed.waitKeyReleased, host->waitKeyReleased);
  TakeLink(installed.playSound, host->playSound);
  TakeLink(installed.setBusyCursor, host->setBusyCursor);
  TakeLink(installed.drawCursor, host->drawCursor);
  TakeLink(installed.setCaption, host->setCaption);
  TakeLink(installed.stampActionTime, host->stampActionTime);
  TakeLink(installed.lastActionTick, host->lastActionTick);
  TakeLink(installed.setLastActionTick, host->setLastActionTick);
  TakeLink(installed.option, host->option);
  TakeLink(installed.setOption, host->setOption);
  TakeLink(installed.messageText, host->messageText);
  TakeLink(installed.leaveGame, host->leaveGame);
  TakeLink(installed.clickUpdate, host->clickUpdate);
}
