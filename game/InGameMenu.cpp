// The in-game menu: opened and closed with Escape by a human player, a centred box with the
// buttons map briefing, reinforcements, objectives, close, quit and, in a quick battle, save and
// quit; the three overlay panels shown inside it; and leaving the game for the menus.
#include <cstdint>

#include "GameHost.h"
#include "GameInterface.h"
#include "GamePaths.h"
#include "GamePictures.h"
#include "GameSession.h"
#include "KFont.h"
#include "KInput.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "SaveGames.h"
#include "TextFields.h"
#include "TurnLinks.h"
#include "TurnManager.h"

namespace {

enum MenuButton { kBriefing = 0, kReinforcements, kObjectives, kClose, kQuit, kSaveAndQuit, kMenuButtons };

// Conditions of the events the two panels list: reinforcements up to 9, victory objectives 9 to 12.
constexpr int32_t kLastReinforcementCondition = 9;
constexpr int32_t kFirstObjectiveCondition = 9, kLastObjectiveCondition = 12;
constexpr int32_t kPendingEvent = 0;
constexpr int32_t kTurnReinforcement = 1;  // TURN_REINFORCEMENT: with no delay, the game's opening gift

/** The box centred on the screen and the label strips of its buttons. */
struct MenuBox {
  int bx = 0, by = 0, lw = 0, lh = 0;
  int mx = -1, my = -1;
  const InterfaceLayout* l = nullptr;
  int buttonX() const { return bx + l->menuButtonX; }
  int buttonY(int k) const { return by + l->menuButtonY + lh * k; }
  ScreenRect button(int k) const { return ScreenRect{buttonX(), buttonY(k), buttonX() + lw, buttonY(k + 1)}; }
  bool inside(const ScreenRect& r) const { return r.x1 < mx && mx < r.x2 && r.y1 < my && my < r.y2; }
};

MenuBox menuBox(const GameInterface& ui) {
  MenuBox box;
  const GameHost& host = GetGameHost();
  int w = 0, h = 0;
  host.screenSize(&w, &h);
  host.mousePosition(&box.mx, &box.my);
  box.l = &InterfaceLayoutTable(LayoutIndex(w, h));
  box.bx = (w - static_cast<int>(PictureWidth(ui.menuBoxPicture))) / 2;
  box.by = (h - static_cast<int>(PictureHeight(ui.menuBoxPicture))) / 2;
  box.lw = static_cast<int>(PictureWidth(ui.menuLabelsPicture));
  box.lh = static_cast<int>(PictureHeight(ui.menuLabelsPicture) / kMenuButtons);
  return box;
}

/** Save and quit is offered in a quick battle only. */
int shownButtons() { return GameMode == 0 ? kMenuButtons : kSaveAndQuit; }

/** The menu takes input from a human current player while nothing is under way. */
bool menuTakesInput() {
  const TurnManager* turns = GetTurnManager();
  if (turns == nullptr || !IsHumanPlayer(turns->currentPlayer)) return false;
  if (turns->IsMessageShown() || turns->IsGameOver()) return false;
  return !FightIsBusy() && !EventsDelivering();
}

KFont* fontIn(float r, float g, float b, float a) {
  KFont* font = InterfaceFont();
  if (font) font->setColor(r, g, b, a);
  return font;
}

void closePanels(GameInterface& ui) { ui.briefingShown = ui.reinforcementsShown = ui.objectivesShown = false; }

/** Switches one panel; a panel shown hides the other two. */
void togglePanel(GameInterface& ui, bool GameInterface::*panel) {
  const bool shown = !(ui.*panel);
  if (shown) closePanels(ui);
  ui.*panel = shown;
}

/** Player p's cell of the two event panels. */
void cellOf(const MenuBox& box, int32_t p, int* x0, int* y0) {
  const int32_t columns = box.l->menuPanelColumns;
  *x0 = box.bx + box.l->menuPanelX + box.l->menuPanelStepX * (p % columns);
  *y0 = box.by + box.l->menuButtonY + box.l->menuPanelStepY * (p / columns);
}

int32_t playerCount() {
  const PlayerManager* players = GetPlayerManager();
  return players ? players->playerCount : 0;
}

/** Each player's name outlined in the player's colour at the top of the player's cell. */
void drawPlayerNames(const MenuBox& box) {
  const PlayerManager* players = GetPlayerManager();
  for (int32_t p = 0; p < playerCount() && p < kMaxPlayers; ++p) {
    int x0 = 0, y0 = 0;
    cellOf(box, p, &x0, &y0);
    DrawOutlinedText(players->players[p].name, x0, y0, players->ColorOf(p));
  }
}

/** An event as the two panels list it. */
struct ListedEvent {
  int32_t player = -1, index = -1, condition = -1, state = kPendingEvent;
  const char* brief = "";
};

/**
 * Each player's events that `listed` takes by their condition, in list order, one line of 30
 * pixels each under the player's name: draw(event, x, y).
 */
template <typename Listed, typename Draw>
void forEachListedEvent(const MenuBox& box, Listed listed, Draw draw) {
  const TurnLinks& links = GetTurnLinks();
  for (int32_t p = 0; p < playerCount() && p < kMaxPlayers; ++p) {
    int x0 = 0, y0 = 0, n = 1;
    cellOf(box, p, &x0, &y0);
    for (int32_t i = 0; i < links.eventCount(p); ++i) {
      ListedEvent event;
      event.player = p;
      event.index = i;
      if (!links.eventAt(p, i, &event.condition, &event.state) || !listed(event.condition)) continue;
      const char* brief = links.eventBrief(p, i);
      event.brief = brief ? brief : "";
      draw(event, x0, y0 + 30 * n);
      ++n;
    }
  }
}

}  // namespace

void DrawOutlinedText(const char* text, int x, int y, const Vec3& colour) {
  KFont* font = fontIn(0, 0, 0, 1);
  if (font == nullptr || text == nullptr) return;
  const int offsets[4][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
  for (const auto& o : offsets) font->drawLeft(text, x + o[0], y + o[1], 0);
  fontIn(colour.x, colour.y, colour.z, 1)->drawLeft(text, x, y, 0);
}

bool GameInterface::HandleMenuKey() {
  const GameHost& host = GetGameHost();
  if (!menuTakesInput() || !host.keyDown(K_ESCAPE)) return true;
  host.waitKeyReleased(K_ESCAPE);
  menuOpen = !menuOpen;
  // Opening always starts on the briefing.
  if (menuOpen) briefingShown = true;
  else closePanels(*this);
  host.playSound(true);
  return true;
}

bool GameInterface::HandleMenu() {
  const GameHost& host = GetGameHost();
  if (!menuTakesInput() || !host.newLeftPress()) return true;
  const MenuBox box = menuBox(*this);
  for (int k = 0; k < shownButtons(); ++k) {
    if (!box.inside(box.button(k))) continue;
    host.takeLeftClick();
    switch (k) {
      case kBriefing: togglePanel(*this, &GameInterface::briefingShown); break;
      case kReinforcements: togglePanel(*this, &GameInterface::reinforcementsShown); break;
      case kObjectives: togglePanel(*this, &GameInterface::objectivesShown); break;
      case kClose:
        closePanels(*this);
        menuOpen = false;
        break;
      case kQuit: LeaveGame(); return true;
      case kSaveAndQuit:
        SaveAndQuit();
        return true;
    }
    host.playSound(true);
    return true;
  }
  return true;
}

void GameInterface::SaveAndQuit() {
  if (const MapManager* map = GetMapManager()) CopyText(saveName, map->mapName);
  const SaveOutcome outcome = SaveQuickBattle(saveName);
  if (outcome == SaveOutcome::Saved) {
    LeaveGame();
    return;
  }
  // A save that was not made is never reported as made: the player stays in the battle, which
  // is kept whole, and the box says why.
  closePanels(*this);
  menuOpen = false;
  const char* key = outcome == SaveOutcome::NoRoom ? "SAVE_NO_ROOM"
                    : outcome == SaveOutcome::Busy ? "SAVE_UNDER_WAY"
                                                   : "SAVE_NOT_WRITTEN";
  GetTurnLinks().showFightBox(key);
  GetGameHost().playSound(false);
}

bool GameInterface::LeaveGame() {
  const GameHost& host = GetGameHost();
  closePanels(*this);
  menuOpen = false;
  const bool campaign = CampaignMap != -1;
  host.leaveGame(campaign);
  if (campaign) {
    if (GameSession* session = GetGameSession()) {
      session->resetMapAndPlayersRequested = 1;
      session->unloadGameDataRequested = 1;
    }
  } else {
    // A quick battle stays loaded for the main menu's resume: nothing is to wait for.
    host.setBusyCursor(false);
  }
  CampaignMap = -1;
  host.playSound(true);
  return true;
}

bool GameInterface::DrawOverlayPanels() {
  if (!menuOpen) return true;
  const MenuBox box = menuBox(*this);
  DrawSubArea(menuBoxPicture, 0, 0, PictureWidth(menuBoxPicture), PictureHeight(menuBoxPicture),
              static_cast<int16_t>(box.bx), static_cast<int16_t>(box.by));
  DrawObjectivesPanel();
  DrawReinforcementsPanel();
  DrawMapBriefing();
  for (int k = 0; k < shownButtons(); ++k) {
    const float top = static_cast<float>(box.lh * k), bottom = static_cast<float>(box.lh * (k + 1));
    const float x = static_cast<float>(box.buttonX()), y = static_cast<float>(box.buttonY(k));
    DrawScaled(menuLabelsPicture, 0, top, static_cast<float>(box.lw), bottom, x, y, 1.0f, 0.5f, 0.5f, 0.5f, 1.0f);
    if (box.inside(box.button(k))) {
      DrawScaled(menuLabelsPicture, 0, top, static_cast<float>(box.lw), bottom, x, y, 1.0f, hoverTint.x, hoverTint.y,
                 hoverTint.z, 1.0f);
    }
  }
  return true;
}

bool GameInterface::DrawMapBriefing() {
  const MapManager* map = GetMapManager();
  if (!briefingShown || map == nullptr) return true;
  const MenuBox box = menuBox(*this);
  KFont* font = fontIn(0, 0, 0, 1);
  if (font == nullptr) return true;
  font->drawLeft(map->mapName, box.bx + box.l->menuPanelX, box.by + box.l->menuButtonY, 0);
  font->drawMultiLine(map->mapBrief, box.bx + box.l->menuPanelX, box.bx + box.l->menuBriefRight,
                      box.by + box.l->menuBriefY, 0, 0);
  return true;
}

bool GameInterface::DrawReinforcementsPanel() {
  if (!reinforcementsShown) return true;
  const MenuBox box = menuBox(*this);
  drawPlayerNames(box);
  forEachListedEvent(
      box, [](int32_t condition) { return condition <= kLastReinforcementCondition; },
      [](const ListedEvent& event, int x, int y) {
        int32_t delayTurn = -1;
        bool applied = false;
        GetTurnLinks().eventDelivery(event.player, event.index, &delayTurn, &applied);
        const bool initial = event.condition == kTurnReinforcement && delayTurn == 0;
        // Faded in red once the event is decided and its reinforcement has come; a reached event
        // whose reinforcement is still to be delivered stays black.
        const bool done = event.state != kPendingEvent && applied;
        KFont* font = done ? fontIn(1, 0, 0, 0.5f) : fontIn(0, 0, 0, 1);
        if (font) font->drawLeft(initial ? "initial reinforcement" : event.brief, x, y, 0);
      });
  return true;
}

bool GameInterface::DrawObjectivesPanel() {
  if (!objectivesShown) return true;
  const MenuBox box = menuBox(*this);
  drawPlayerNames(box);
  forEachListedEvent(
      box,
      [](int32_t condition) { return condition >= kFirstObjectiveCondition && condition <= kLastObjectiveCondition; },
      [](const ListedEvent& event, int x, int y) {
        if (KFont* font = fontIn(0, 0, 0, 1)) font->drawLeft(event.brief, x, y, 0);
        if (event.state == kPendingEvent) return;
        if (KFont* font = fontIn(1, 0, 0, 0.5f)) font->drawLeft("completed", x, y, 0);
      });
  return true;
}
