// The in-game click dispatch. During a game, single and double clicks on the map and double
// clicks in the side panel's shop come from the window's events rather than from the per-frame
// mouse snapshot: InGameClick is the window's event callback and notes every button-up;
// a double click less than 300 ms after the last button-up acts at once, and InGameClickUpdate,
// run once per in-game frame, fires the pending single click once 301 ms or more have passed
// since the last in-map frame before the release. Both act on the map's selected region, or buy
// the shop item under the mouse.
#pragma once

#include <cstdint>

struct KWindowEvent;
class AppController;

/** Where the mouse of the last snapshot lies. */
enum class ClickArea { Elsewhere, Map, ShopUnits, ShopCards };

/** What an event or a frame asks of the game. */
enum class ClickAction { None, MapSingleClick, MapDoubleClick, BuyUnit, BuyCard };

/** The timing of the clicks; one for the program, kept by the application controller. */
class ClickTiming {
 public:
  /** The double-click window: a double click counts when it comes sooner after the button-up. */
  static constexpr int32_t kDoubleClickMs = 300;

  /** All ticks start at `now` (0 when it is not above 0). */
  explicit ClickTiming(uint32_t now = 0);

  /**
   * A window event of `type` (KWindowEventType) while the current player is human and no menu
   * is active; `loadScreenActive` keeps a double click from reaching the map (its state is
   * still noted).
   */
  ClickAction OnEvent(int32_t type, ClickArea area, uint32_t now, bool loadScreenActive);
  /** An in-game frame with the mouse in the map area and a human current player. */
  ClickAction OnMapFrame(uint32_t now);

  /** -1 nothing yet; 0 a single click pending; 1 handled; 2 a double click just handled. */
  int32_t state = -1;
  int32_t frameTick = 0;      // the latest in-map frame or button-up
  int32_t referenceTick = 0;  // the frame tick as it was just before the latest button-up
  int32_t lastButtonUpTick = 0;
  int32_t lastDoubleClickTick = 0;
};

/** The area of a screen point, by the map view and the shop area of the current layout. */
ClickArea ClickAreaAt(int x, int y);

/** The window's event callback during the whole run; always true. */
bool InGameClick(KWindowEvent* event);
/** Once per in-game frame: fires a pending single click; always true. */
bool InGameClickUpdate();

/** Gives the map the game's font and installs the event callback in the controller's window. */
void InstallInGameInput(AppController& app);
