/*
 * Holds the game's message texts in fixed slots and draws every message box from one shared set of
 * pictures. LoadImages fills both; a text line reaches its slot through the kKeys table, which
 * lookups by key search as well. RunBox computes the layout anew on each call, draws the box and
 * then tests its buttons, so the drawn button and its click area come from the same rectangle. It
 * keeps no open or closed state, so the caller calls it each frame while the box is up.
 */
#include "MessageTable.h"

#include <cstring>

#include "AppController.h"
#include "GamePaths.h"
#include "KFont.h"
#include "KGraphic.h"
#include "KeyValueReader.h"
#include "ProgramObjects.h"
#include "TextFields.h"

namespace {

MessageTable* messageTable = nullptr;

// One row of the table that both reading and lookup walk from the top. A key listed twice would
// always give its first slot, and a new slot number must stay below kSlotCount.
struct KeySlot {
  const char* key;  // with its colon, as the file gives it
  int slot;
};

// Slots 14, 15, 29 to 32 and 36 to 39 have no key and stay empty.
const KeySlot kKeys[] = {
    {"THERE_IS_A_GAME_STARTED:", 0},
    {"FULLSCREEN:", 1},
    {"WINDOWED:", 2},
    {"EFFECTIVE:", 3},
    {"CONNEXION_0:", 4},
    {"CONNEXION_1:", 5},
    {"CONNEXION_2:", 6},
    {"LOSER:", 7},
    {"TOTAL_AHN_0:", 8},
    {"TOTAL_AHN_1:", 9},
    {"OPP_GLOBAL_0:", 10},
    {"OPP_GLOBAL_1:", 11},
    {"OPP_TURN_ECLAPSED_0:", 12},
    {"OPP_TURN_ECLAPSED_1:", 13},
    {"TEAM_LOSE_0:", 16},
    {"TEAM_LOSE_1:", 17},
    {"WINNER:", 18},
    {"GLOBAL_VICTORY:", 19},
    {"CONQUEST_VICTORY:", 20},
    {"TURN_ECLAPSED_VICTORY:", 21},
    {"TEAM_WIN_0:", 22},
    {"TEAM_WIN_1:", 23},
    {"DO_YOU_REALLY_WANT_TO_QUIT_0:", 24},
    {"DO_YOU_REALLY_WANT_TO_QUIT_1:", 25},
    {"DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_0:", 26},
    {"DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_1:", 27},
    {"DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_2:", 28},
    {"DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_0:", 33},
    {"DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_1:", 34},
    {"DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_2:", 35},
    {"DO_YOU_REALLY_WANT_TO_LOAD_GAME_0:", 40},
    {"DO_YOU_REALLY_WANT_TO_LOAD_GAME_1:", 41},
    {"DO_YOU_REALLY_WANT_TO_LOAD_GAME_2:", 42},
    {"CAN_ATTACK_MINUS_0:", 43},
    {"CAN_ATTACK_MINUS_1:", 44},
    {"CAN_ATTACK_MINUS_2:", 45},
    {"CAN_REINFORCE_MINUS_0:", 46},
    {"CAN_REINFORCE_MINUS_1:", 47},
    {"CAN_REINFORCE_MINUS_2:", 48},
    {"ALREADY_USE_ATTACK_0:", 49},
    {"ALREADY_USE_ATTACK_1:", 50},
    {"ALREADY_USE_ATTACK_2:", 51},
    {"LAUNCH_ATOMIC_BOMB_0:", 52},
    {"LAUNCH_ATOMIC_BOMB_1:", 53},
    {"LAUNCH_ATOMIC_BOMB_2:", 54},
    {"NEVER_SHOW_AGAIN_0:", 55},
    {"NEVER_SHOW_AGAIN_1:", 56},
    {"SELECT_THE_REGION_0:", 57},
    {"SELECT_THE_REGION_1:", 58},
    {"SELECT_THE_REGION_2:", 59},
    {"BUY_CARDS_OR_UNITS_0:", 60},
    {"BUY_CARDS_OR_UNITS_1:", 61},
    {"BUY_CARDS_OR_UNITS_2:", 62},
    {"ONLY_AVAILABLE_0:", 63},
    {"ONLY_AVAILABLE_1:", 64},
    {"ONLY_AVAILABLE_2:", 65},
    {"NOT_ENOUGH_UNITS_0:", 66},
    {"NOT_ENOUGH_UNITS_1:", 67},
    {"NOT_ENOUGH_UNITS_2:", 68},
    {"DONT_BELONG_0:", 69},
    {"DONT_BELONG_1:", 70},
    {"DONT_BELONG_2:", 71},
    // The save's refusals: the in-game menu's (no room, not written, something under way) and the
    // load screen's (a save refused by its check).
    {"SAVE_NO_ROOM_0:", 72},
    {"SAVE_NO_ROOM_1:", 73},
    {"SAVE_NO_ROOM_2:", 74},
    {"SAVE_NOT_WRITTEN_0:", 75},
    {"SAVE_NOT_WRITTEN_1:", 76},
    {"SAVE_NOT_WRITTEN_2:", 77},
    {"SAVE_UNDER_WAY_0:", 78},
    {"SAVE_UNDER_WAY_1:", 79},
    {"SAVE_UNDER_WAY_2:", 80},
    {"SAVE_REFUSED_0:", 81},
    {"SAVE_REFUSED_1:", 82},
    {"SAVE_REFUSED_2:", 83},
};

}  // namespace

MessageTable* GetMessageTable() { return messageTable; }
void NewMessageTable() { messageTable = new MessageTable(); }
// Clearing the pointer makes GetMessageTable return null afterwards, and a repeated call harmless.
void DeleteMessageTable() {
  delete messageTable;
  messageTable = nullptr;
}

MessageBoxLayout ComputeMessageBoxLayout(int screenWidth, int screenHeight, int boxWidth, int boxHeight, int okWidth,
                                         int okHeight, int shift) {
  MessageBoxLayout layout;
  layout.boxX = (screenWidth - boxWidth) / 2;
  // Puts the box's bottom edge at mid-screen before the shift. For a 300 x 250 box on 800 x 600
  // with shift 75, boxX is 250, boxY is 50 + 75 = 125 and textY is 150 + 75 = 225.
  layout.boxY = (screenHeight - 2 * boxHeight) / 2 + shift;
  layout.textY = screenHeight / 4 + shift;
  layout.ok = RectAt(layout.boxX + 30, layout.boxY + 200, okWidth, okHeight);
  // These offsets, like the OK button's 30 and 200, are pixels within the box picture, so a
  // picture with its cross elsewhere needs new numbers. With the box at (250, 125) the area runs
  // from (483, 146) to (502, 165).
  layout.closeArea = ScreenRect{layout.boxX + 233, layout.boxY + 21, layout.boxX + 252, layout.boxY + 40};
  return layout;
}

MessageTable::MessageTable() { ClearTexts(); }

MessageTable::~MessageTable() {
  delete boxPicture;
  delete checkBoxPicture;
  delete okPicture;
}

// Can be called again, because the old pictures are freed first. Texts are cleared before reading,
// so a key missing from the file leaves an empty slot rather than an earlier text. The result is
// true even when a picture or the text file could not be loaded.
bool MessageTable::LoadImages() {
  delete boxPicture;
  delete checkBoxPicture;
  delete okPicture;
  boxPicture = LoadScreenPicture("data\\msgbox.png");
  checkBoxPicture = LoadScreenPicture("data\\slot.png");
  okPicture = LoadScreenPicture("data\\buttonOK.png");
  ClearTexts();
  ReadTexts();
  return true;
}

bool MessageTable::ReadTexts() {
  ReadTextsFrom(GameFilePath("data\\msgbox.txt"));
  return true;
}

// Does not clear first: slots whose keys are not in this file keep their present texts.
bool MessageTable::ReadTextsFrom(const char* fullPath) {
  KeyValueReader reader;
  return reader.Read(fullPath, [this](const char* line) { ParseTextLine(line); });
}

// The first matching key takes the line, and a line without a known key changes nothing. When a
// key occurs twice in the file, the later line overwrites the earlier one.
void MessageTable::ParseTextLine(const char* line) {
  if (!line) return;
  for (const KeySlot& key : kKeys) {
    if (const char* text = AfterKey(line, key.key)) {
      // A text longer than its slot is cut to the slot; it never runs into the next one.
      CopyText(texts_[key.slot], kSlotSize, text);
      return;
    }
  }
}

void MessageTable::ClearTexts() { std::memset(texts_, 0, sizeof texts_); }

// The pointer leads into the table's own storage, so a later read changes the text behind it and
// deleting the table ends its life.
const char* MessageTable::Text(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return "";
  return texts_[slot];
}

int MessageTable::SlotOf(const char* key) {
  if (!key) return -1;
  const size_t length = std::strlen(key);
  for (const KeySlot& k : kKeys) {
    // The colon test demands the whole key: "WIN" matches the start of "WINNER:", but the
    // character at index 3 is 'N', so it is passed over. An empty key, or one given with its
    // colon, finds nothing and yields -1.
    if (std::strncmp(k.key, key, length) == 0 && k.key[length] == ':') return k.slot;
  }
  return -1;
}

// An unknown key becomes slot -1, which Text answers with an empty string.
const char* MessageTable::TextOf(const char* key) const { return Text(SlotOf(key)); }

MessageBoxLayout MessageTable::Layout(const AppController& app, int shift) const {
  return ComputeMessageBoxLayout(app.screenWidth, app.screenHeight, PictureWidthOf(boxPicture),
                                 PictureHeightOf(boxPicture), PictureWidthOf(okPicture), PictureHeightOf(okPicture),
                                 shift);
}

// Box, texts and button are drawn in this order so that each lies over the one before. A missing
// box picture or font skips only its own part; the presses are still tested.
MessageBoxPress MessageTable::RunBox(AppController& app, const MessageBoxView& view) {
  const MessageBoxLayout layout = Layout(app, view.shift);

  if (boxPicture) {
    // Always from white: another box may have left the picture faded.
    SetWhite(boxPicture, view.boxAlpha);
    boxPicture->renderSubAreaBlended(0, 0, static_cast<float>(PictureWidthOf(boxPicture)),
                                     static_cast<float>(PictureHeightOf(boxPicture)),
                                     static_cast<short>(layout.boxX), static_cast<short>(layout.boxY), false, false);
    // All boxes share this picture, so a faded alpha must not stay on it for the next drawing.
    SetWhite(boxPicture);
  }

  if (KFont* font = GetGameFont()) {
    font->setColor(view.textColour.x, view.textColour.y, view.textColour.z, view.textAlpha);
    for (int i = 0; i < MessageBoxView::kMaxLines; ++i) {
      const char* line = view.lines[i];
      // Each line is centred on the whole screen's width, not on the box. On a screen 768 high
      // with shift 0, the default offsets give y 192, 222, 252 and 282.
      if (line && line[0]) font->drawCentered(line, 0, app.screenWidth, layout.textY + view.lineOffsets[i], 0);
    }
  }

  const ScreenRect& ok = layout.ok;
  DrawButtonImage(okPicture, 0, 0, static_cast<float>(ok.x2 - ok.x1), static_cast<float>(ok.y2 - ok.y1),
                  static_cast<float>(ok.x1), static_cast<float>(ok.y1), MouseInside(app, ok), Vec3(1, 1, 0));

  // The cross is tested before OK, and at most one press is reported per call. In a box without a
  // cross, a press on that corner is not taken here.
  if (view.hasCloseArea && TakeClickIn(app, layout.closeArea)) return MessageBoxPress::Close;
  if (TakeClickIn(app, ok)) return MessageBoxPress::Ok;
  return MessageBoxPress::None;
}
