// The owner of the per-game managers. Screens and rules never make or destroy a manager
// themselves: they set request flags, and the session performs the pending requests at the start
// of the next frame in one fixed order. The session also runs the in-game frame and keeps the
// two start-up pictures.
#pragma once

#include <cstdint>

#include "SaveCheck.h"

class KGraphic;

class GameSession {
 public:
  GameSession();
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  bool ClearMapLoaded();
  bool ClearRequests();
  /** Performs the pending requests in their fixed order; always answers false. */
  bool ProcessRequests();

  bool UnloadMapAndPlayers();
  bool UnloadGameData();
  bool LoadMapAndPlayers();
  bool CreateGameData();
  bool ResetMapAndPlayers();
  /**
   * Reads the save chosen on the load screen into the managers, from a standing start: no order
   * played out, no box, question or step-by-step window, no delivery. Every load is asked for
   * through RequestSavedGame, which has checked the save first.
   */
  bool LoadSavedGame();

  /**
   * Loading save `number` as the load screen starts it: the whole save is checked first
   * (CheckSavedGame), and only an accepted one is loaded: the selection then names its map and
   * the save, and the requests are set to unload the running game's data, reset (or load) the
   * map and players, create the game data and read the save, with the busy cursor. A refused
   * save changes nothing; the answer says why. The caller sets the save's levels as the game's.
   */
  SaveCheck RequestSavedGame(int32_t number);

  /**
   * Key L: the save last chosen on the load screen again, when it is of the map in play and
   * nothing is under way (SomethingUnderWay). A refusal plays the failure sound with a log line.
   * True when the load was asked for.
   */
  bool ReloadChosenSave();

  /** The in-game frame, run when no menu screen is active. */
  bool Update();
  /** End-of-run hook, called before anything is destroyed. */
  bool Shutdown() { return true; }

  /**
   * Whether the save chosen on the load screen can be loaded into the running game: one is
   * chosen, and it was saved on the map being played.
   */
  bool ChosenSaveFitsCurrentMap() const;

  KGraphic* backgroundPicture = nullptr;
  KGraphic* splashPicture = nullptr;

  // Request flags, 1 = pending.
  uint8_t unloadGameDataRequested = 0;
  uint8_t createGameDataRequested = 0;
  uint8_t unloadMapAndPlayersRequested = 0;
  uint8_t resetMapAndPlayersRequested = 0;
  uint8_t loadMapAndPlayersRequested = 0;
  uint8_t loadSavedGameRequested = 0;

  uint8_t gameDataExists = 0;
  uint8_t mapAndPlayersExist = 0;

  /** Test seam: called with the name of every work the session performs, in order. */
  using TraceHook = void (*)(void* user, const char* work);
  void SetTraceHook(TraceHook hook, void* user) {
    trace_ = hook;
    traceUser_ = user;
  }

 private:
  void trace(const char* work) const {
    if (trace_) trace_(traceUser_, work);
  }
  void showMapNameInCaption() const;
  /** Clears a request flag and the busy cursor, as every performed request does. */
  static void done(uint8_t& flag);

  TraceHook trace_ = nullptr;
  void* traceUser_ = nullptr;
};

GameSession* GetGameSession();
void NewGameSession();
void DeleteGameSession();
