// The application controller as the game's host: what the rules and the session ask of the
// program (screen, mouse, keys, sounds, cursor, caption, last-action tick, options, message
// texts, leaving a finished game, the click dispatch's frame) answered by the controller, the program's window, the message
// table and the screens. Installed while the controller exists.
#include "AppControllerHost.h"

#include "AppController.h"
#include "CampaignMenu.h"
#include "FightManager.h"
#include "GameHost.h"
#include "InGameClick.h"
#include "KWindow.h"
#include "MessageTable.h"
#include "ProgramObjects.h"
#include "Screens.h"

namespace {

AppController& app() { return *GetAppController(); }

void screenSize(int* width, int* height) {
  *width = app().screenWidth;
  *height = app().screenHeight;
}
const char* resolutionText() { return app().resolutionText; }
void mousePosition(int* x, int* y) {
  *x = app().mouseX;
  *y = app().mouseY;
}
void pollInput() { app().PollInput(); }
bool newLeftPress() { return app().NewLeftPress(); }
bool takeLeftClick() { return app().TakeLeftClick(); }
bool keyDown(int key) { return app().KeyDown(key); }
void waitKeyReleased(int key) { app().WaitKeyReleased(key); }
void playSound(bool accepted) { app().PlayInterfaceSound(accepted); }
void setBusyCursor(bool busy) { app().busyCursor = busy ? 1 : 0; }
void drawCursor() { app().DrawCursor(); }
void setCaption(const char* caption) {
  if (KWindow* window = GetGameWindow()) window->setTitle(caption);
}
void stampActionTime() { app().StampActionTime(); }
uint32_t lastActionTick() { return app().lastActionTick; }
void setLastActionTick(uint32_t tick) { app().lastActionTick = tick; }

int32_t option(HostOption which) {
  const AppController& a = app();
  switch (which) {
    case HostOption::TeamsOn: return a.teamsOn;
    case HostOption::StatusLines: return a.statusLines;
    case HostOption::MsgboxOn: return a.msgboxOn;
    case HostOption::MsgboxEnoughUnit: return a.msgboxEnoughUnit;
    case HostOption::TimeoverOn: return a.timeoverOn;
    case HostOption::TimeoverMs: return a.timeoverMs;
    case HostOption::SoundOn: return a.soundOn;
    case HostOption::OptionsChanged: return a.optionsChanged;
  }
  return 0;
}

void setOption(HostOption which, int32_t value) {
  AppController& a = app();
  const uint8_t on = value != 0 ? 1 : 0;
  switch (which) {
    case HostOption::TeamsOn: a.teamsOn = on; break;
    case HostOption::StatusLines: a.statusLines = value == 3 ? 3 : 1; break;
    case HostOption::MsgboxOn: a.msgboxOn = on; break;
    case HostOption::MsgboxEnoughUnit: a.msgboxEnoughUnit = on; break;
    case HostOption::TimeoverOn: a.timeoverOn = on; break;
    case HostOption::TimeoverMs: a.timeoverMs = value; break;
    case HostOption::SoundOn: a.soundOn = on; break;
    case HostOption::OptionsChanged: a.optionsChanged = on; break;
  }
}

const char* messageText(const char* key) {
  const MessageTable* table = GetMessageTable();
  return table != nullptr ? table->TextOf(key) : "";
}

// Every screen goes inactive first: a switch to a screen that does not exist changes nothing.
void leaveGame(bool toCampaign) {
  if (toCampaign) NoteCampaignMapLeft();  // a won map opens the next one
  DeactivateAllScreens();
  SwitchToScreen(toCampaign ? ScreenId::Campaign : ScreenId::MainMenu);
  AppController& a = app();
  a.busyCursor = 1;
  a.leftClickLatch = 1;
}

void clickUpdate() { InGameClickUpdate(); }

const GameHost kControllerHost = {screenSize,      resolutionText, mousePosition,     pollInput,   newLeftPress,
                                  takeLeftClick,   keyDown,        waitKeyReleased,   playSound,   setBusyCursor,
                                  drawCursor,      setCaption,     stampActionTime,   lastActionTick,
                                  setLastActionTick, option,       setOption,         messageText, leaveGame,
                                  clickUpdate};

// The fight manager's box is drawn with the message table's pictures.
void fightBoxPictures(KGraphic** box, KGraphic** checkBox, KGraphic** ok) {
  const MessageTable* table = GetMessageTable();
  *box = table ? table->boxPicture : nullptr;
  *checkBox = table ? table->checkBoxPicture : nullptr;
  *ok = table ? table->okPicture : nullptr;
}

}  // namespace

void InstallAppControllerHost() {
  SetGameHost(&kControllerHost);
  FightLinks links = GetFightLinks();  // what other owners installed stays
  links.boxPictures = fightBoxPictures;
  SetFightLinks(&links);
}
void RemoveAppControllerHost() {
  SetGameHost(nullptr);
  FightLinks links = GetFightLinks();
  links.boxPictures = nullptr;
  SetFightLinks(&links);
}
