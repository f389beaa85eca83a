/*
 * Keeps one installed set of links that starts as the defaults, so the getter works before
 * anything has been installed.
 */
#include "GameLinks.h"

#include "LinkTables.h"

namespace {

void defaultPostMessage(int32_t, int32_t, int32_t) {}
int32_t defaultCurrentPlayer() { return 0; }
int32_t defaultPhase() { return kPlacementPhase; }

const GameLinks kDefaults = {defaultPostMessage, defaultCurrentPlayer, defaultPhase};
GameLinks installed = kDefaults;

}  // namespace

const GameLinks& GetGameLinks() { return installed; }

void SetGameLinks(const GameLinks* links) {
  // Starting again from the defaults makes each call replace the earlier links instead of merging
  // with them.
  installed = kDefaults;
  if (links == nullptr) return;
  TakeLink(installed.postMessage, links->postMessage);
  TakeLink(installed.currentPlayer, links->currentPlayer);
  TakeLink(installed.phase, links->phase);
}
