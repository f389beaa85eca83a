#include "GameHost.h"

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
void headlessStampActionTime() {}
int32_t headlessOption(HostOption option) {
  const int index = static_cast<int>(option);
  return index >= 0 && index < kHostOptionCount ? keptOptions[index] : 0;
}
void headlessSetOption(HostOption option, int32_t value) {
  const int index = static_cast<int>(option);
  if (index >= 0 && index < kHostOptionCount) keptOptions[index] = value;
}

const GameHost kHeadless = {headlessScreenSize, headlessResolutionText, headlessMousePosition, headlessPollInput,
                            headlessNoPress,    headlessNoPress,        headlessKeyDown,       headlessWaitKeyReleased,
                            headlessPlaySound,  headlessSetBusyCursor,  headlessDrawCursor,    headlessSetCaption,
                            headlessStampActionTime, headlessOption,    headlessSetOption};
GameHost installed = kHeadless;

template <typename F>
void take(F& to, F from) {
  if (from) to = from;
}

}  // namespace

const GameHost& GetGameHost() { return installed; }
const GameHost& HeadlessGameHost() { return kHeadless; }

void SetGameHost(const GameHost* host) {
  installed = kHeadless;
  if (host == nullptr) return;
  take(installed.screenSize, host->screenSize);
  take(installed.resolutionText, host->resolutionText);
  take(installed.mousePosition, host->mousePosition);
  take(installed.pollInput, host->pollInput);
  take(installed.newLeftPress, host->newLeftPress);
  take(installed.takeLeftClick, host->takeLeftClick);
  take(installed.keyDown, host->keyDown);
  take(installed.waitKeyReleased, host->waitKeyReleased);
  take(installed.playSound, host->playSound);
  take(installed.setBusyCursor, host->setBusyCursor);
  take(installed.drawCursor, host->drawCursor);
  take(installed.setCaption, host->setCaption);
  take(installed.stampActionTime, host->stampActionTime);
  take(installed.option, host->option);
  take(installed.setOption, host->setOption);
}
