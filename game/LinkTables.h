// What the link tables (GameHost, GameLinks, MapLinks, TurnLinks) share: installing a table keeps the
// default of every member left null.
#pragma once

/** `slot` takes `given` unless it is null. */
template <typename F>
void TakeLink(F& slot, F given) {
  if (given) slot = given;
}
