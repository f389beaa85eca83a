#include "GameLinks.h"

#include "AppController.h"
#include "LinkTables.h"

namespace {

bool keptTeamsOn = false;
uint32_t keptLastActionTick = 0;

void defaultPostMessage(int32_t, int32_t, int32_t) {}
// The application controller's sounds and option while it exists; without one, no sound and an
// option kept here.
void defaultPlaySound(bool accepted) {
  if (AppController* app = GetAppController()) app->PlayInterfaceSound(accepted);
}
bool defaultTeamsOn() {
  const AppController* app = GetAppController();
  return app != nullptr ? app->teamsOn != 0 : keptTeamsOn;
}
void defaultSetTeamsOn(bool on) {
  if (AppController* app = GetAppController()) {
    app->teamsOn = on ? 1 : 0;
  } else {
    keptTeamsOn = on;
  }
}
int32_t defaultCurrentPlayer() { return 0; }
int32_t defaultPhase() { return kPlacementPhase; }
const char* defaultMessageText(const char*) { return ""; }
bool defaultEnoughUnitsBoxOn() {
  const AppController* app = GetAppController();
  return app == nullptr || app->msgboxEnoughUnit != 0;
}
uint32_t defaultLastActionTick() {
  const AppController* app = GetAppController();
  return app != nullptr ? app->lastActionTick : keptLastActionTick;
}
void defaultSetLastActionTick(uint32_t tick) {
  if (AppController* app = GetAppController()) {
    app->lastActionTick = tick;
  } else {
    keptLastActionTick = tick;
  }
}
void defaultLeaveGame(bool) {}

const GameLinks kDefaults = {defaultPostMessage,      defaultPlaySound,      defaultTeamsOn,
                             defaultSetTeamsOn,       defaultCurrentPlayer,  defaultPhase,
                             defaultMessageText,      defaultEnoughUnitsBoxOn, defaultLastActionTick,
                             defaultSetLastActionTick, defaultLeaveGame};
GameLinks installed = kDefaults;

}  // namespace

const GameLinks& GetGameLinks() { return installed; }

void SetGameLinks(const GameLinks* links) {
  installed = kDefaults;
  if (links == nullptr) return;
  TakeLink(installed.postMessage, links->postMessage);
  TakeLink(installed.playSound, links->playSound);
  TakeLink(installed.teamsOn, links->teamsOn);
  TakeLink(installed.setTeamsOn, links->setTeamsOn);
  TakeLink(installed.currentPlayer, links->currentPlayer);
  TakeLink(installed.phase, links->phase);
  TakeLink(installed.messageText, links->messageText);
  TakeLink(installed.enoughUnitsBoxOn, links->enoughUnitsBoxOn);
  TakeLink(installed.lastActionTick, links->lastActionTick);
  TakeLink(installed.setLastActionTick, links->setLastActionTick);
  TakeLink(installed.leaveGame, links->leaveGame);
}
