// What the game asks of the program built around it: the screen, the mouse snapshot and the
// left-button click latch, the keys, the two interface sounds, the cursor, the window caption,
// the tick of the last action, the options, the message table's texts, the way out of a
// finished game and the in-game click dispatch's frame. The front end installs its application controller as the host when the
// controller is made; tests install their own. Without a host the game runs headless: a
// 1024 x 768 screen, no mouse, no key or button down, no sound, no window, the last-action tick
// and the options kept here (the options at their defaults), no message text, and leaving the
// game does nothing.
#pragma once

#include <cstdint>

/** The options the game reads (and a few it writes), by name. */
enum class HostOption : int32_t {
  TeamsOn,           // team play (the players file and the quick battle settings write it)
  StatusLines,       // lines of the in-game status bar: 1 or 3
  MsgboxOn,          // confirmation and notice boxes are shown
  MsgboxEnoughUnit,  // the not-enough-units box is shown
  TimeoverOn,        // the turn clock runs
  TimeoverMs,        // its length
  SoundOn,           // interface sounds and music play
  OptionsChanged,    // the options file is written back at exit
};
constexpr int kHostOptionCount = 8;
/** The options' values before anything set them, in HostOption order (the controller's defaults). */
constexpr int32_t kDefaultHostOptions[kHostOptionCount] = {0, 1, 1, 1, 0, 60000, 1, 0};

struct GameHost {
  /** Game screen size in pixels. */
  void (*screenSize)(int* width, int* height);
  /** "%dx%d" of the screen size: the folder of a map's drawing. */
  const char* (*resolutionText)();
  /** The mouse position of the last snapshot, in game pixels (-1 before the first). */
  void (*mousePosition)(int* x, int* y);
  /** Takes the mouse snapshot; the click latch is released while the left button is up. */
  void (*pollInput)();
  /** A press of the left button that no handler has used yet. */
  bool (*newLeftPress)();
  /** NewLeftPress, and the press is latched (used once). */
  bool (*takeLeftClick)();
  /** `key` is an engine KKeyCode. */
  bool (*keyDown)(int key);
  void (*waitKeyReleased)(int key);
  /** The interface sound of an accepted (true) or refused (false) action, by the sound rule. */
  void (*playSound)(bool accepted);
  /** Shows the busy cursor (true) or the arrow (false) from the next drawing on. */
  void (*setBusyCursor)(bool busy);
  void (*drawCursor)();
  /** The window's caption. */
  void (*setCaption)(const char* caption);
  /** The turn clock counts from now. */
  void (*stampActionTime)();
  /** The tick of the last action, from which the turn clock and a save's time count. */
  uint32_t (*lastActionTick)();
  void (*setLastActionTick)(uint32_t tick);
  int32_t (*option)(HostOption option);
  void (*setOption)(HostOption option, int32_t value);
  /** The message table's text of `key` ("WINNER"); "" for an unknown or null key. Never null. */
  const char* (*messageText)(const char* key);
  /**
   * Leaving a finished game: every screen inactive, then the campaign screen (`toCampaign`) or
   * the main menu active, the busy cursor shown and the left click latched.
   */
  void (*leaveGame)(bool toCampaign);
  /** The in-game click dispatch's frame: a single click pending since a release fires once due. */
  void (*clickUpdate)();
};

/** The installed host (every member set; the headless defaults where nothing was installed). */
const GameHost& GetGameHost();

/** Installs a host; members left null keep the headless defaults. nullptr restores them all. */
void SetGameHost(const GameHost* host);

/** The headless defaults, for a host that wants to pass some calls on to them. */
const GameHost& HeadlessGameHost();
