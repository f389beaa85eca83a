#include "GameLinks.h"

#include "AppController.h"

namespace {

bool keptTeamsOn = false;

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

const GameLinks kDefaults = {defaultPostMessage, defaultPlaySound, defaultTeamsOn,
                             defaultSetTeamsOn,  defaultCurrentPlayer, defaultPhase};
GameLinks installed = kDefaults;

}  // namespace

const GameLinks& GetGameLinks() { return installed; }

void SetGameLinks(const GameLinks* links) {
  installed = kDefaults;
  if (links == nullptr) return;
  if (links->postMessage) installed.postMessage = links->postMessage;
  if (links->playSound) installed.playSound = links->playSound;
  if (links->teamsOn) installed.teamsOn = links->teamsOn;
  if (links->setTeamsOn) installed.setTeamsOn = links->setTeamsOn;
  if (links->currentPlayer) installed.currentPlayer = links->currentPlayer;
  if (links->phase) installed.phase = links->phase;
}
