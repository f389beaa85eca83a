// The course of a game: whose turn it is, which phase the round is in (placement, then moves),
// the round counter, when a turn passes, the pace of a computer player's actions, the end of the
// game and what its window and the message window show, the two status-message queues, and the
// save file current_turn.txt.
#pragma once

#include <cstdint>

#include "GameMessages.h"
#include "KeyValueReader.h"
#include "Vec3.h"

struct RegionState;

class TurnManager {
 public:
  TurnManager();
  ~TurnManager();
  TurnManager(const TurnManager&) = delete;
  TurnManager& operator=(const TurnManager&) = delete;

  /** A new game: round 0, placement phase, player 0, no window, no computer pacing. */
  bool Init();
  /** Empties both message queues. */
  bool Release();

  /** Ends the current turn (callers first add the turn's time, AddTurnTime). */
  bool NextPlayer();
  /** The turn's time is added and the turn passes (a log line names whose turn it is now). */
  void EndTurn();
  /** Once per in-game frame while the game runs and no fight is busy. */
  bool Update();
  /** Evaluates the events and tells whether the current player has anything left in the phase. */
  bool HasSomethingToDo();
  /** One paced action of a computer current player; once per in-game frame. */
  void ComputerStep();
  /** The end-of-game rules; Update applies them every frame. */
  void ApplyEndOfGameRules();

  /**
   * The time since the current turn began joins the current player's playingTime; a turn that a
   * starting reinforcement kept adds only what came after the time already added.
   */
  void AddTurnTime();
  /** A computer player starts acting: its first action comes ten frames from now. */
  void StartComputerPacing();

  bool IsMessageShown() const { return messageShown != 0; }
  bool IsGameOver() const { return gameOver != 0; }

  /** Queues one status message and shows it in place of the other kind's. */
  void PostMessage(int32_t code, int32_t kind, int32_t player);
  /** Hides both shown messages (an accepted order). */
  void ClearShownMessages() { newestRefusalShown = newestInfoShown = 0; }

  /** The message window shows the texts of `key`_0, _1 and _2 (a missing connection). */
  void OpenMessageWindow(const char* key);
  /** OK on the message window. */
  void PressMessageOk() { messageShown = 0; }
  /** OK on the end-of-game window: the game is left through the session's requests. */
  void PressEndOfGameOk();
  /** The end-of-game window, then the message window over it; once per frame of a started game. */
  bool Draw();
  /** While the game has ended: its lines and OK (PressEndOfGameOk on a new left press). */
  bool DrawEndOfGameWindow();
  /** While the message window is shown: its lines that are not empty and OK (PressMessageOk). */
  bool DrawMessageWindow();
  /** The end-of-game window's lines to draw: 3 after a loss, else 2 (the third is not shown). */
  int ShownEndLines() const;

  bool SaveTurn();
  bool LoadTurn();
  void ParseTurnLine(const char* line);

  // --- Data: read and written by the other managers and the interface ------------------------
  KeyValueReader turnReader;
  MessageQueue infoMessages;
  MessageQueue refusalMessages;
  uint8_t newestRefusalShown = 0;
  uint8_t newestInfoShown = 0;
  int32_t phase = 0;          // kPlacementPhase or kMovePhase
  int32_t turn = 0;           // rounds begun since the start
  int32_t currentPlayer = 0;  // 0 .. playerCount - 1
  char endLines[3][128] = {};
  uint8_t gameOver = 0;
  uint8_t messageShown = 0;
  char messageLines[3][256] = {};
  Vec3 endTextColour;
  int32_t computerStep = -1;  // 1 while a computer player's actions are paced; -1 idle
  float computerTimer = 0.0f;  // grows by 0.1 a frame; the computer acts when computerStep <= it

 private:
  // The tick up to which the current turn's time is in playingTime; -1 while none of it is.
  int32_t turnTimeAddedTo_ = -1;

  bool isComputer(int32_t player) const;
  bool placementStep();
  void setEndLines(const char* first, const char* second, const char* third);
  void endOneTurnCards(int32_t player);
};

/** Whether region `region` can spare a unit: a first stack, and a second one or two units in it. */
bool RegionCanSpareUnit(const RegionState& region);

/** The texts of `key`_0, `key`_1 and `key`_2 of the message table, as a box's three lines. */
void CopyBoxTexts(const char* key, char (&lines)[3][256]);

TurnManager* GetTurnManager();
/** Makes the turn manager and routes the status messages, the current player and the phase to it. */
TurnManager* NewTurnManager();
/** Deletes it; the messages, the current player and the phase return to their defaults. */
void DeleteTurnManager();
/**
 * Puts `manager` (null: none) in the singleton's place and answers the one that was there, which
 * the caller gives back the same way: a check of a save reads into managers of its own while the
 * running game's wait. The caller owns the manager it put in.
 */
TurnManager* ExchangeTurnManager(TurnManager* manager);
