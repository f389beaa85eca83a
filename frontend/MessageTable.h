// The texts of every message box, read once at start-up from data\msgbox.txt into fixed slots
// by key, and the pictures of a box (the box, the small check box, the OK button) with the one
// layout that every box of the game uses: the menus' confirmation boxes, the options notice,
// the fight message box and the turn windows all draw through MessageTable::RunBox.
#pragma once

#include <cstdint>

#include "Screens.h"
#include "Vec3.h"

class AppController;
class KGraphic;

/** Where the parts of a box lie on the screen. */
struct MessageBoxLayout {
  int boxX = 0, boxY = 0;  ///< top-left corner of the box picture
  int textY = 0;           ///< y of a line at offset 0
  ScreenRect ok;           ///< the OK button
  ScreenRect closeArea;    ///< the cross in the box's corner
};

/**
 * The layout on a screen of `screenWidth` x `screenHeight` of a box picture `boxWidth` x
 * `boxHeight` with an OK button `okWidth` x `okHeight`, shifted down by `shift` (75 on the
 * menu screens, 0 in the game). Whole pixels; divisions truncate.
 */
MessageBoxLayout ComputeMessageBoxLayout(int screenWidth, int screenHeight, int boxWidth, int boxHeight, int okWidth,
                                         int okHeight, int shift);

/** What a box shows: up to four lines (null or empty lines are skipped) and how it is dressed. */
struct MessageBoxView {
  static constexpr int kMenuShift = 75;
  static constexpr int kMaxLines = 4;
  const char* lines[kMaxLines] = {nullptr, nullptr, nullptr, nullptr};
  /** Below the layout's text line. */
  int lineOffsets[kMaxLines] = {0, 30, 60, 90};
  Vec3 textColour = Vec3(1, 0, 0);
  float textAlpha = 1.0f;
  /** Alpha of the box picture, drawn in white (the fight box fades it while a target is chosen). */
  float boxAlpha = 1.0f;
  int shift = 0;
  /** The box also closes, without its action, by a press on its corner cross. */
  bool hasCloseArea = false;
};

/** What a press did to a box this frame. */
enum class MessageBoxPress { None, Ok, Close };

class MessageTable {
 public:
  static constexpr int kSlotCount = 256;
  /** Bytes of a slot, the terminating zero included: texts keep at most 255 bytes. */
  static constexpr int kSlotSize = 256;
  /** Slots filled by keys of data\msgbox.txt: 0 to 83. */
  static constexpr int kKeyedSlots = 84;

  MessageTable();
  ~MessageTable();
  MessageTable(const MessageTable&) = delete;
  MessageTable& operator=(const MessageTable&) = delete;

  /** The box pictures, then the texts of data\msgbox.txt. */
  bool LoadImages();
  /** Reads data\msgbox.txt; a missing file leaves every slot empty. */
  bool ReadTexts();
  /** The same for a file given by its full path; false when it could not be read. */
  bool ReadTextsFrom(const char* fullPath);
  /** One line of the file: "KEY:text" sets the key's slot to the text as it stands. */
  void ParseTextLine(const char* line);
  void ClearTexts();

  /** The text of a slot; "" for a slot out of range. */
  const char* Text(int slot) const;
  /** The text of a key ("WINNER"); "" for an unknown key. */
  const char* TextOf(const char* key) const;
  /** The slot of a key; -1 for an unknown key. */
  static int SlotOf(const char* key);

  /**
   * Draws a box in the common layout over the current screen and handles its buttons: a new
   * press on OK, or on the corner cross of a box that has one, is latched (so the press does not
   * also reach what lies under the box) and reported; the caller closes the box.
   */
  MessageBoxPress RunBox(AppController& app, const MessageBoxView& view);
  MessageBoxLayout Layout(const AppController& app, int shift) const;

  KGraphic* boxPicture = nullptr;       ///< data\msgbox.png
  KGraphic* checkBoxPicture = nullptr;  ///< data\slot.png
  KGraphic* okPicture = nullptr;        ///< data\buttonOK.png

 private:
  char texts_[kSlotCount][kSlotSize];
};

MessageTable* GetMessageTable();
void NewMessageTable();
void DeleteMessageTable();
