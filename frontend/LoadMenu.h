// The load screen: the saved quick battles listed from their previews (no scrolling: the rows
// that fit the list's window are shown, and only those take a click), and Back. The screen
// loads nothing itself: a click on a save has the game session check the whole save and, once it
// is accepted, unload the running game, load the save's map and players, make the game data and
// read the save's files; the chosen levels become the save's. A refused save leaves the running
// game alone and shows a box saying so; the screen stays.
#pragma once

#include <cstdint>

#include "KeyValueReader.h"
#include "SaveGames.h"
#include "Screens.h"
#include "Vec3.h"

class KGraphic;

class LoadMenu {
 public:
  LoadMenu();
  ~LoadMenu();
  LoadMenu(const LoadMenu&) = delete;
  LoadMenu& operator=(const LoadMenu&) = delete;

  /** Pictures and the list of saves (start-up); the screen stays inactive. */
  bool LoadImages();
  /**
   * Writes the preview of the save being made (the last of its files). False when it could not
   * be written whole.
   */
  bool WritePreview(const char* nickName);
  /** Lists the saves again (start-up, and each time the main menu opens the screen). */
  bool ListSaves();
  /** Reads the preview of save `saveCount` into its record. */
  bool ReadPreview();
  bool ParsePreviewLine(const char* line);
  /** The frame, while active; false (and nothing done) while inactive. */
  bool Run();
  bool DrawSlots();
  bool HandleInput();
  bool HandleSlotClick();
  bool HandleBackButton();
  /** The box of a refused save, while it is open: OK or its cross closes it. */
  bool RunRefusalBox();

  /** The back button's rectangle at the current screen size. */
  ScreenRect BackButton() const;
  /** Row k's click zone (its box is a little wider to the right). */
  ScreenRect SlotZone(int k) const;

  KeyValueReader reader{kSavePreviewLimit};
  SaveSlot saves[kMaxListedSaves];
  Vec3 hoverTint;
  bool active = false;
  KGraphic* backgroundPicture = nullptr;  ///< data\loadscreen.png
  KGraphic* sliderPicture = nullptr;      ///< data\slider.png
  int32_t saveCount = 0;
  /** The box that tells a save was refused is shown; the list takes no press meanwhile. */
  uint8_t refusalBoxOpen = 0;
};

LoadMenu* GetLoadMenu();
void NewLoadMenu();
void DeleteLoadMenu();
