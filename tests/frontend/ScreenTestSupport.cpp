/*
 * Builds and tears down the surroundings in which a screen is run frame by frame and its drawing
 * read back. The constructor puts the controller, window, font, session and message table in
 * place; screens then get their pictures from makePicture, which reaches the living world through
 * current_. A test sets `run`, moves the scripted mouse with mouse, click or hold, and reads
 * text() or picture(). Because current_ and the program's objects are global, only one world can
 * live at a time.
 */
#include "ScreenTestSupport.h"

#include <cctype>

#include "GameSession.h"
#include "KFont.h"
#include "KNullRenderer.h"
#include "MessageTable.h"
#include "ProgramObjects.h"
#include "Screens.h"

namespace screentest {

ScreenWorld* ScreenWorld::current_ = nullptr;

std::map<std::string, std::pair<float, float>> ScreenWorld::DefaultSizes() {
  return {
      {"data\\mainmenu.png", {300, 480}},   {"data\\name.png", {700, 150}},
      {"data\\msgbox.png", {280, 250}},     {"data\\buttonOK.png", {80, 32}},
      {"data\\slot.png", {19, 19}},         {"data\\options.png", {1024, 768}},
      {"data\\options_menu.png", {360, 352}}, {"data\\splash_screen.png", {1024, 768}},
  };
}

std::string ScreenWorld::DefaultMessages() {
  const char* keys[] = {"THERE_IS_A_GAME_STARTED",
                        "FULLSCREEN",
                        "WINDOWED",
                        "EFFECTIVE",
                        "DO_YOU_REALLY_WANT_TO_QUIT_0",
                        "DO_YOU_REALLY_WANT_TO_QUIT_1",
                        "DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_0",
                        "DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_1",
                        "DO_YOU_REALLY_WANT_TO_START_CAMPAIGN_2",
                        "DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_0",
                        "DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_1",
                        "DO_YOU_REALLY_WANT_TO_START_QUICKBATTLE_2",
                        "DO_YOU_REALLY_WANT_TO_LOAD_GAME_0",
                        "DO_YOU_REALLY_WANT_TO_LOAD_GAME_1",
                        "DO_YOU_REALLY_WANT_TO_LOAD_GAME_2"};
  std::string file;
  for (const char* key : keys) {
    std::string text = key;
    // "THERE_IS_A_GAME_STARTED" becomes "there is a game started". The cast to unsigned char is
    // needed because tolower is undefined for negative values.
    for (char& c : text) c = c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    file += std::string(key) + ":" + text + "\r";
  }
  return file;
}

ScreenWorld::ScreenWorld(std::map<std::string, std::pair<float, float>> sizes, const std::string& msgboxText)
    : sizes_(std::move(sizes)) {
  // Set before anything loads a picture: makePicture dereferences it without a check, and this
  // constructor already calls it for the splash screen.
  current_ = this;
  if (!msgboxText.empty()) root.write("data\\msgbox.txt", msgboxText);
  NewAppController();
  app = GetAppController();
  app->SetInputSource(&input);
  SetScreenPictureMaker(makePicture);

  window = new KWindowNull();
  SetGameWindow(window);
  BuildGameGlyphTable(glyphs);
  SetGameFont(new KFont(new testsupport::RecordingGraphic(&log, kFontPicture, 255, 94), glyphs));

  NewGameSession();
  session = GetGameSession();
  session->ClearMapLoaded();
  session->ClearRequests();
  session->backgroundPicture = makePicture("data\\splash_screen.png");

  NewMessageTable();
  table = GetMessageTable();
  table->LoadImages();
}

ScreenWorld::~ScreenWorld() {
  DeleteMessageTable();
  DeleteGameSession();
  delete GetGameFont();
  SetGameFont(nullptr);
  DeleteGameWindow();
  SetScreenPictureMaker(nullptr);
  // The input is a member of this world, so the controller has to let go of it before it is
  // destroyed.
  app->SetInputSource(nullptr);
  DeleteAppController();
  current_ = nullptr;
}

KGraphic* ScreenWorld::makePicture(const char* relative) {
  ScreenWorld& world = *current_;
  float width = 0, height = 0;
  const auto size = world.sizes_.find(relative);
  if (size != world.sizes_.end()) {
    width = size->second.first;
    height = size->second.second;
  }
  auto* picture = new testsupport::RecordingGraphic(&world.log, relative, width, height);
  picture->loadImageFile(relative, true, true, false, 0, nullptr);
  // Loading the same name again replaces the pointer, so picture() gives the latest one.
  world.loaded_[relative] = picture;
  return picture;
}

testsupport::RecordingGraphic* ScreenWorld::picture(const std::string& relative) const {
  const auto found = loaded_.find(relative);
  return found == loaded_.end() ? nullptr : found->second;
}

// Position goes to both the scripted input and the controller, so a frame run without a new
// snapshot already sees it; the button goes to the input alone.
void ScreenWorld::mouse(int x, int y, bool leftDown) {
  input.x = x;
  input.y = y;
  input.leftDown = leftDown;
  app->mouseX = x;
  app->mouseY = y;
}

void ScreenWorld::click(int x, int y) {
  // The frame with the button up comes first, so that the next one brings a new press and not one
  // still held from an earlier click.
  mouse(x, y, false);
  run();
  hold(x, y);
}

void ScreenWorld::hold(int x, int y) {
  mouse(x, y, true);
  run();
}

void ScreenWorld::startGame() {
  session->mapAndPlayersExist = 1;
  session->gameDataExists = 1;
}

std::vector<testsupport::TextLine> ScreenWorld::text() const { return testsupport::TextLines(log, kFontPicture, glyphs); }

}  // namespace screentest
