// The world of a screen test: a private game folder, the AppController fed by a scripted mouse
// and keyboard, the game session, the message table, a do-nothing window, the game font and
// every screen picture as recording pictures of chosen sizes, all drawing into one log.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "AppController.h"
#include "GameGlyphs.h"
#include "GameTestSupport.h"
#include "RecordingGraphic.h"

class GameSession;
class MessageTable;
class KWindowNull;

namespace screentest {

/** The mouse and keys a test holds. */
struct ScriptedInput : AppController::InputSource {
  int x = -1, y = -1;
  bool leftDown = false;
  std::set<int> keysDown;
  int keyWaits = 0;

  bool LeftButtonDown() override { return leftDown; }
  int MouseX() override { return x; }
  int MouseY() override { return y; }
  bool KeyDown(int key) override { return keysDown.count(key) > 0; }
  void WaitKeyReleased(int key) override {
    ++keyWaits;
    keysDown.erase(key);
  }
};

/** The name under which the recording font picture logs its glyphs. */
constexpr const char* kFontPicture = "font";

class ScreenWorld {
 public:
  /** Picture sizes by file name ("data\\mainmenu.png"); unlisted pictures are 0 x 0. */
  explicit ScreenWorld(std::map<std::string, std::pair<float, float>> sizes = DefaultSizes(),
                       const std::string& msgboxText = DefaultMessages());
  ~ScreenWorld();
  ScreenWorld(const ScreenWorld&) = delete;
  ScreenWorld& operator=(const ScreenWorld&) = delete;

  /** The sizes of the default data's pictures. */
  static std::map<std::string, std::pair<float, float>> DefaultSizes();
  /** A msgbox.txt whose every text is its key in lower case ("winner"), so lines name their key. */
  static std::string DefaultMessages();

  /**
   * Puts the mouse at (x, y) as the last snapshot saw it, with the left button down or up; the
   * next snapshot keeps it there.
   */
  void mouse(int x, int y, bool leftDown);
  /** The left button released, the mouse where it is. */
  void release() { mouse(input.x, input.y, false); }
  /** One frame of `run` with the button up at (x, y), then one with it pressed there. */
  void click(int x, int y);
  /** One frame of `run` with the same press still held at (x, y). */
  void hold(int x, int y);
  /** A game with its map and players, as the session holds one. */
  void startGame();

  /** Lines of text drawn since the log was last cleared. */
  std::vector<testsupport::TextLine> text() const;
  /** The picture a screen loaded from `relative`, or null. */
  testsupport::RecordingGraphic* picture(const std::string& relative) const;

  /** The frame of the screen under test. */
  std::function<void()> run = [] {};

  gametest::TempRoot root;
  gametest::FakePictures mapPictures;  // the rules' pictures (map, players) are recorded, not made
  testsupport::DrawLog log;
  ScriptedInput input;
  AppController* app = nullptr;
  GameSession* session = nullptr;
  MessageTable* table = nullptr;
  KWindowNull* window = nullptr;
  GlyphRecord glyphs[kGameGlyphCount + 1];

 private:
  static KGraphic* makePicture(const char* relative);
  static ScreenWorld* current_;
  std::map<std::string, std::pair<float, float>> sizes_;
  std::map<std::string, testsupport::RecordingGraphic*> loaded_;
  gametest::SelectionGuard selection_;
};

}  // namespace screentest
