/*
 * Turns window events and map frames into map clicks and shop purchases. Both entry points check
 * that a game with a human current player is on, then pass the area under the mouse and the
 * current tick to the controller's ClickTiming, whose answer goes to run(). The timing only
 * decides; run() acts, and drops the action while a screen is active. Button-ups are noted by the
 * event path and waited out by the frame path, so both must share the one ClickTiming object.
 */
#include "InGameClick.h"

#include "AppController.h"
#include "GameClock.h"
#include "GameLinks.h"
#include "GameSession.h"
#include "KFont.h"
#include "KInput.h"
#include "KWindow.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "ProgramObjects.h"
#include "Screens.h"
#include "TurnLinks.h"

namespace {

/** A tick of the counter as the timing keeps it: a count beyond the int32 range is taken as 0. */
int32_t tickOf(uint32_t now) {
  const int32_t tick = static_cast<int32_t>(now);
  return tick > 0 ? tick : 0;
}

/** A game exists and none of the menus that take the mouse is up. */
bool gameTakesClicks() {
  const GameSession* session = GetGameSession();
  return session && session->gameDataExists && !IsScreenActive(ScreenId::MainMenu) &&
         !IsScreenActive(ScreenId::Options) && !IsScreenActive(ScreenId::QuickBattle);
}

/** An action reaches the game only in the in-game frame's hands: while no screen is active. */
bool noScreenActive() {
  for (int id = 0; id < kScreenCount; ++id) {
    if (IsScreenActive(static_cast<ScreenId>(id))) return false;
  }
  return true;
}

ClickArea mouseArea(const AppController& app) { return ClickAreaAt(app.mouseX, app.mouseY); }

void run(ClickAction action) {
  if (action == ClickAction::None || !noScreenActive()) return;
  MapManager* map = GetMapManager();
  switch (action) {
    case ClickAction::MapSingleClick:
      if (map) map->HandleClick();
      break;
    case ClickAction::MapDoubleClick:
      if (map) map->HandleDoubleClick();
      break;
    case ClickAction::BuyUnit:
      GetTurnLinks().buyUnitUnderMouse();
      break;
    case ClickAction::BuyCard:
      GetTurnLinks().buyCardUnderMouse();
      break;
    case ClickAction::None:
      break;
  }
}

}  // namespace

// With state at -1, no single click can fire before a first button-up has been noted.
ClickTiming::ClickTiming(uint32_t now) {
  const int32_t tick = tickOf(now);
  frameTick = referenceTick = lastButtonUpTick = lastDoubleClickTick = tick;
}

ClickAction ClickTiming::OnEvent(int32_t type, ClickArea area, uint32_t now, bool loadScreenActive) {
  if (area == ClickArea::Elsewhere) return ClickAction::None;
  const int32_t tick = tickOf(now);
  if (type == KEVENT_DOUBLECLICK) {
    lastDoubleClickTick = tick;
    // With a button-up at 1010, a double click at 1309 counts (299) and one at 1310 does not
    // (300); a late one leaves the state as it was.
    if (tick - lastButtonUpTick >= kDoubleClickMs) return ClickAction::None;
    state = 2;
    switch (area) {
      case ClickArea::Map:
        return loadScreenActive ? ClickAction::None : ClickAction::MapDoubleClick;
      case ClickArea::ShopUnits:
        return ClickAction::BuyUnit;
      default:
        return ClickAction::BuyCard;
    }
  }
  if (type == KEVENT_MOUSEUP) {
    lastButtonUpTick = tick;
    referenceTick = frameTick;
    frameTick = tick;
    state = state == 2 ? 1 : 0;  // the release that ends a double click fires nothing
  }
  return ClickAction::None;
}

ClickAction ClickTiming::OnMapFrame(uint32_t now) {
  frameTick = tickOf(now);
  // With a map frame at 1000 and the button-up at 1010, referenceTick is 1000, so a frame at 1300
  // still waits and one at 1301 fires. State 1 then prevents a second firing until another
  // button-up.
  if (state != 0 || frameTick - referenceTick <= kDoubleClickMs) return ClickAction::None;
  state = 1;
  return ClickAction::MapSingleClick;
}

ClickArea ClickAreaAt(int x, int y) {
  if (IsInMapView(x, y)) return ClickArea::Map;
  int32_t sx = 0, sy = 0, sw = 0, sh = 0;
  GetTurnLinks().shopArea(&sx, &sy, &sw, &sh);
  // The borders are excluded: with sx 800 and sw 200, x from 801 to 999 counts. An area left at
  // zero matches no point.
  if (!(sx < x && x < sx + sw && sy < y && y < sy + sh)) return ClickArea::Elsewhere;
  switch (GetTurnLinks().warehouseTab()) {
    case 0:
      return ClickArea::ShopUnits;
    case 1:
      return ClickArea::ShopCards;
    default:
      return ClickArea::Elsewhere;
  }
}

bool InGameClick(KWindowEvent* event) {
  AppController* app = GetAppController();
  if (!event || !app || !gameTakesClicks() || !IsHumanPlayer(CurrentPlayer())) return true;
  // The load screen is not among the menus that gameTakesClicks() rejects, so its state is handed
  // over separately.
  run(app->clickTiming.OnEvent(event->type, mouseArea(*app), GameTickCount(), IsScreenActive(ScreenId::Load)));
  return true;
}

bool InGameClickUpdate() {
  AppController* app = GetAppController();
  if (!app || !gameTakesClicks() || mouseArea(*app) != ClickArea::Map || !IsHumanPlayer(CurrentPlayer())) return true;
  run(app->clickTiming.OnMapFrame(GameTickCount()));
  return true;
}

void InstallInGameInput(AppController& app) {
  MapLinks links = GetMapLinks();  // what other owners installed stays
  links.font = GetGameFont;
  SetMapLinks(&links);
  if (KWindow* window = app.GetWindow()) window->setEventCallback(InGameClick);
}
