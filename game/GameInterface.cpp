#include "GameInterface.h"

#include <cstdio>
#include <memory>

#include "GameClock.h"
#include "GameHost.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GamePictures.h"
#include "KFont.h"
#include "KInput.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "TurnLinks.h"
#include "TurnManager.h"

namespace {

constexpr InterfaceLayout kLayouts[2] = {
    // 800 x 600
    {158, 40, 7, 297, 645, 101, 140, 33, 8, 6, 645, 11, 40, 33, 8, 6, 558, 31, 42, 653, 294, 131, 87},
    // 1024 x 768
    {202, 52, 10, 380, 826, 130, 180, 42, 10, 8, 826, 20, 54, 42, 10, 8, 683, 40, 40, 833, 326, 180, 240},
};

/** The screen, the mouse and the layout of this frame. */
struct Screen {
  int w = 0, h = 0, mx = -1, my = -1;
  const InterfaceLayout* layout = nullptr;
};

Screen screen() {
  Screen s;
  const GameHost& host = GetGameHost();
  host.screenSize(&s.w, &s.h);
  host.mousePosition(&s.mx, &s.my);
  s.layout = &InterfaceLayoutTable(LayoutIndex(s.w, s.h));
  return s;
}

bool inside(const Screen& s, const ScreenRect& r) { return r.x1 < s.mx && s.mx < r.x2 && r.y1 < s.my && s.my < r.y2; }
bool insideIncluded(const Screen& s, const ScreenRect& r) {
  return r.x1 <= s.mx && s.mx <= r.x2 && r.y1 <= s.my && s.my <= r.y2;
}

bool humanCurrentPlayer() { return IsHumanPlayer(CurrentPlayer()); }

bool busy() {
  const TurnManager* turns = GetTurnManager();
  return turns != nullptr && (turns->IsMessageShown() || turns->IsGameOver());
}

/** A click that no handler has used: the left button's press while the latch is clear. */
bool clickPending() { return GetGameHost().newLeftPress(); }

void loadInto(KGraphic*& slot, const char* relative) { ReplacePicture(slot, LoadPicture(GameFilePath(relative))); }

KFont* fontIn(float r, float g, float b, float a) {
  KFont* font = InterfaceFont();
  if (font) font->setColor(r, g, b, a);
  return font;
}
KFont* fontIn(const Vec3& c, float a = 1.0f) { return fontIn(c.x, c.y, c.z, a); }

float textWidth(const char* text) {
  KFont* font = InterfaceFont();
  return font ? font->textWidth(text, 0) : 0.0f;
}

int mapWidth() {
  MapManager* map = GetMapManager();
  return map ? static_cast<int>(PictureWidth(map->backgroundPicture)) : 0;
}

int regionCount() {
  MapManager* map = GetMapManager();
  if (map == nullptr) return 0;
  return map->RegionCount() < kMaxRegions ? map->RegionCount() : kMaxRegions;
}

/** The brief of `player`'s last event of `condition`; "" when there is none. */
const char* lastBriefOf(int32_t player, int32_t condition) {
  const TurnLinks& links = GetTurnLinks();
  const char* brief = "";
  const int32_t n = links.eventCount(player);
  for (int32_t i = 0; i < n; ++i) {
    int32_t kind = -1, state = 0;
    if (links.eventAt(player, i, &kind, &state) && kind == condition) brief = links.eventBrief(player, i);
  }
  return brief ? brief : "";
}

/** Advances a pulse between its bounds: the step turns at `high` and `low`. */
void pulseTo(float& alpha, float& step, float size, float high, float low) {
  if (alpha > high) step = -size;
  else if (alpha < low) step = size;
}

std::unique_ptr<GameInterface> gameInterface;

}  // namespace

int LayoutIndex(int width, int height) { return width == 800 && height == 600 ? 0 : 1; }

const InterfaceLayout& InterfaceLayoutTable(int index) { return kLayouts[index == 0 ? 0 : 1]; }

const InterfaceLayout& CurrentLayout() {
  int w = 0, h = 0;
  GetGameHost().screenSize(&w, &h);
  return InterfaceLayoutTable(LayoutIndex(w, h));
}

InterfacePulses& GetInterfacePulses() {
  static InterfacePulses pulses;
  return pulses;
}

KFont* InterfaceFont() { return GetMapLinks().font(); }

GameInterface::~GameInterface() { deletePictures(); }

void GameInterface::deletePictures() {
  for (KGraphic** slot : {&interfacePicture, &menuBoxPicture, &menuLabelsPicture, &scrollArrowsPicture, &statusPicture,
                          &resourceIconsPicture, &cardIconsPicture, &plusMinusPicture, &moveModePicture,
                          &tabLabelsPicture, &shopTabsPicture, &warehouseTitlePicture}) {
    DeletePicture(*slot);
  }
}

bool GameInterface::Init() {
  hoverTint = Vec3(0.83984375f, 0.640625f, 0.1484375f);
  ResetState();
  LoadImages();
  LoadMapImages();
  return true;
}

bool GameInterface::ResetState() {
  briefingShown = objectivesShown = reinforcementsShown = menuOpen = false;
  tooltipsOn = true;
  gameStarted = false;
  playersPanelState = 1;
  viewScrollX = viewScrollY = 0;
  panelSlide = CurrentLayout().panelWidth;  // hidden until the game starts
  panelSlideStep = 0;
  sidePanelMode = kWarehousePanel;
  warehouseTab = kUnitsTab;
  return true;
}

bool GameInterface::LoadImages() {
  int w = 0, h = 0;
  GetGameHost().screenSize(&w, &h);
  char name[64];
  std::snprintf(name, sizeof name, "data\\interface%dx%d.png", w, h);
  loadInto(interfacePicture, name);
  loadInto(menuBoxPicture, "data\\maxi_msg_box.png");
  loadInto(menuLabelsPicture, "data\\messbox_text.png");
  loadInto(scrollArrowsPicture, "data\\dirs.png");
  loadInto(statusPicture, "data\\status.png");
  return true;
}

bool GameInterface::LoadMapImages() {
  char folder[kFolderTextSize];
  MapDataFolder(folder);
  char name[kFolderTextSize + 32];
  std::snprintf(name, sizeof name, "%sresources.png", folder);
  loadInto(resourceIconsPicture, name);
  std::snprintf(name, sizeof name, "%scards.png", folder);
  loadInto(cardIconsPicture, name);
  loadInto(plusMinusPicture, "data\\up-down.png");
  loadInto(moveModePicture, "data\\ENM.png");
  loadInto(tabLabelsPicture, "data\\tab_text.png");
  loadInto(shopTabsPicture, "data\\buy_tab.png");
  loadInto(warehouseTitlePicture, "data\\warehouse_title.png");
  return true;
}

bool GameInterface::Update() {
  HandleSidePanelSlide();
  HandleSidePanel();
  HandleScrolling();
  HandleEndTurn();
  HandleMenuKey();
  if (menuOpen) HandleMenu();
  return true;
}

bool GameInterface::Draw() {
  DrawScrollArrows();
  DrawPlayersPanel();
  DrawStatusBar();
  DrawSidePanel();
  DrawTerritoryBar();
  DrawEndTurnBar();
  DrawOverlayPanels();
  return true;
}

// --- Side panel ------------------------------------------------------------------------------

bool GameInterface::HandleSidePanelSlide() {
  const int32_t width = CurrentLayout().panelWidth;
  const GameHost& host = GetGameHost();
  if (host.keyDown(K_TAB)) {
    host.waitKeyReleased(K_TAB);
    // A slide under way keeps its direction.
    if (panelSlide == 0) panelSlideStep = 1;
    else if (panelSlide == width) panelSlideStep = -1;
    panelSlide += panelSlideStep;
  }
  if (panelSlideStep != 0) {
    panelSlide += 10 * panelSlideStep;
    if (panelSlide <= 0 && panelSlideStep == -1) {
      panelSlide = 0;
      panelSlideStep = 0;
    } else if (panelSlide >= width && panelSlideStep == 1) {
      panelSlide = width;
      panelSlideStep = 0;
    }
  }
  return true;
}

ScreenRect GameInterface::TabRect(int tab) const {
  const Screen s = screen();
  const InterfaceLayout& l = *s.layout;
  const int32_t x0 = s.w - l.panelWidth + panelSlide - 10;
  const int32_t y = l.panelTabsY + (tab == 0 ? 0 : l.panelTabStep);
  return ScreenRect{x0 + panelSlide, y, x0 + panelSlide + (l.panelWidth - panelSlide + 30), y + l.panelTabHeight};
}

bool GameInterface::HandleSidePanel() {
  HandleRegionOrders();
  HandleWarehouse();
  if (!humanCurrentPlayer() || busy()) return true;
  const Screen s = screen();
  for (int tab = 0; tab < 2; ++tab) {
    if (inside(s, TabRect(tab)) && GetGameHost().takeLeftClick()) {
      sidePanelMode = tab == 0 ? kRegionViewPanel : kWarehousePanel;
      break;
    }
  }
  return true;
}

bool GameInterface::DrawSidePanel() {
  const Screen s = screen();
  const InterfaceLayout& l = *s.layout;
  const float sx = static_cast<float>(l.panelBackdropX + sidePanelMode * l.panelBackdropStep);
  DrawScaled(interfacePicture, sx, 0.0f, sx + static_cast<float>(2 * l.panelBackdropMargin + l.panelWidth),
             static_cast<float>(s.h), static_cast<float>(s.w - l.panelWidth + panelSlide - l.panelBackdropMargin), 0.0f,
             1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
  DrawRegionView();
  DrawDescription();
  DrawWarehouse();

  // Each tab's label: its half of the label picture, 47 right of and 12 below its hit rectangle.
  const float width = PictureWidth(tabLabelsPicture);
  const float half = static_cast<float>(static_cast<int>(PictureHeight(tabLabelsPicture) / 2.0f));
  for (int tab = 0; tab < 2; ++tab) {
    const ScreenRect hit = TabRect(tab);
    const int32_t mode = tab == 0 ? kRegionViewPanel : kWarehousePanel;
    Vec3 colour(0.0f, 0.0f, 0.0f);
    if (mode == sidePanelMode) colour = Vec3(1.0f, 1.0f, 1.0f);
    else if (inside(s, hit)) colour = hoverTint;
    DrawScaled(tabLabelsPicture, 0.0f, tab * half, width, (tab + 1) * half, static_cast<float>(hit.x1 + 47),
               static_cast<float>(hit.y1 + 12), 1.0f, colour.x, colour.y, colour.z, 1.0f);
  }
  return true;
}

// --- Scrolling -------------------------------------------------------------------------------

ScreenRect GameInterface::arrowRect(int arrow) const {
  const Screen s = screen();
  const int32_t x = arrow == 0 ? 10 : static_cast<int32_t>(s.w * 0.75) + panelSlide;
  const int32_t y = s.h / 2 - 50;
  return ScreenRect{x, y, x + 32, y + 32};
}

bool GameInterface::DrawScrollArrows() {
  InterfacePulses& p = GetInterfacePulses();
  p.arrowAlpha += p.arrowStep;
  if (p.arrowAlpha > 0.75f) p.arrowStep = -0.02f;
  if (p.arrowAlpha < 0.25f) p.arrowStep = 0.02f;
  const Screen s = screen();
  if (mapWidth() == s.w && panelSlide == s.layout->panelWidth) return true;
  const ScreenRect left = arrowRect(0), right = arrowRect(1);
  DrawScaled(scrollArrowsPicture, 32, 0, 64, 32, static_cast<float>(left.x1), static_cast<float>(left.y1), 1.0f, 1.0f,
             1.0f, 1.0f, p.arrowAlpha);
  DrawScaled(scrollArrowsPicture, 0, 32, 32, 64, static_cast<float>(right.x1), static_cast<float>(right.y1), 1.0f,
             1.0f, 1.0f, 1.0f, p.arrowAlpha);
  return true;
}

bool GameInterface::HandleScrolling() {
  const Screen s = screen();
  const GameHost& host = GetGameHost();
  scrollLimitX = s.w - mapWidth() - s.layout->panelWidth + panelSlide;
  // Each later test overrides the earlier ones.
  int d = 0;
  if (inside(s, arrowRect(0))) d = 1;
  if (host.keyDown(K_RIGHT)) d = -1;
  if (inside(s, arrowRect(1))) d = -1;
  if (host.keyDown(K_LEFT)) d = 1;
  viewScrollX += 10 * d;
  if (viewScrollX <= scrollLimitX) viewScrollX = scrollLimitX;
  else if (viewScrollX >= 0) viewScrollX = 0;
  viewScrollY = 0;
  return true;
}

// --- Players panel ---------------------------------------------------------------------------

bool GameInterface::DrawPlayersPanel() {
  if (!gameStarted) return true;
  PlayerManager* players = GetPlayerManager();
  MapManager* map = GetMapManager();
  if (players == nullptr) return true;
  const Screen s = screen();
  const int32_t count = CurrentPlayerCount();
  const int32_t first = playersPanelState == 1 ? CurrentPlayer() : 0;
  const int32_t last = playersPanelState == 1 ? CurrentPlayer() : count - 1;
  const bool teams = GetGameHost().option(HostOption::TeamsOn) != 0;
  const float stripWidth = PictureWidth(statusPicture);
  const float cellW = static_cast<float>(static_cast<int>(PictureWidth(resourceIconsPicture) / 2.0f));
  const float cellH = static_cast<float>(static_cast<int>(PictureHeight(resourceIconsPicture) / 2.0f));
  int32_t delivery[4] = {0, 0, 0, 0};
  const bool delivering = GetTurnLinks().resourceDelivery(delivery);
  const int regions = regionCount();
  char text[600];

  for (int32_t p = first; p <= last; ++p) {
    const PlayerRecord* record = PlayerAt(p);
    if (record == nullptr) continue;
    const int32_t row = playersPanelState == 1 ? 0 : p;
    const int32_t top = kStatusStripHeight * row;
    const Vec3 colour = players->ColorOf(p);
    DrawSubArea(statusPicture, 0, static_cast<float>(top), stripWidth, static_cast<float>(top + kStatusStripHeight), 0,
                static_cast<int16_t>(top));
    KFont* font = fontIn(colour);
    if (teams) {
      if (record->team >= 0 && record->team < kMaxPlayers) {
        std::snprintf(text, sizeof text, "%s/%s", record->name, players->teamNames[record->team]);
      } else {
        std::snprintf(text, sizeof text, "no team");
      }
    } else {
      std::snprintf(text, sizeof text, "%s", record->name);
    }
    if (font) {
      font->drawLeft(text, s.w * 10 / 1024, top + 15, 0);
      font->drawLeft(record->playingType == HUMAN ? "human" : "computer", s.w * 190 / 1024, top + 15, 0);
    }
    static const int kIconX[4] = {270, 350, 430, 510};
    static const int kTextX[4] = {300, 380, 465, 540};
    for (int k = 0; k < 4; ++k) {
      const float cx = static_cast<float>(k % 2) * cellW, cy = static_cast<float>(k / 2) * cellH;
      DrawSubArea(resourceIconsPicture, cx, cy, cx + cellW, cy + cellH, static_cast<int16_t>(s.w * kIconX[k] / 1024),
                  static_cast<int16_t>(top + 4));
      // While the resources are delivered, the item being counted in stands out in white.
      const bool counting = delivering && delivery[k] != 0 && (k == 0 || delivery[k - 1] == 0);
      font = counting ? fontIn(1.0f, 1.0f, 1.0f, 1.0f) : fontIn(colour);
      const int32_t stock = k < 3 ? record->resources[k] : record->recruits;
      const int32_t income = k < 3 ? record->incomes[k] : record->recruitsIncome;
      std::snprintf(text, sizeof text, "%d(%d)", stock, income);
      if (font) font->drawLeft(text, s.w * kTextX[k] / 1024, top + 15, 0);
    }
    // Kills, losses and share keep the recruits' colour.
    if (font) {
      std::snprintf(text, sizeof text, "%s(%d) %s(%d)", "Kills", record->Kills, "Losts", record->Losts);
      font->drawLeft(text, static_cast<int>(s.w * 606.0 / 1024.0), top + 15, 0);
      int owned = 0;
      for (int k = 0; k < regions; ++k) owned += map->regions[k].owner == p ? 1 : 0;
      std::snprintf(text, sizeof text, "%d%%", regions > 0 ? owned * 100 / regions : 0);
      font->drawLeft(text, static_cast<int>(s.w * 740.0 / 1024.0), top + 15, 0);
    }
  }
  fontIn(1.0f, 1.0f, 1.0f, 1.0f);

  if (!tooltipsOn) return true;
  for (int32_t p = first; p <= last; ++p) {
    const PlayerRecord* record = PlayerAt(p);
    if (record == nullptr) continue;
    const int32_t top = kStatusStripHeight * (playersPanelState == 1 ? 0 : p);
    for (int k = 0; k < 4; ++k) {
      const int32_t x = s.w * 250 / 1024 + 80 * k;
      if (!inside(s, ScreenRect{x, top + 4, x + 80, top + 33})) continue;
      if (k < 3) {
        std::snprintf(text, sizeof text, "%s:%d(%d)", map ? map->resourceNames[k] : "", record->resources[k],
                      record->incomes[k]);
      } else {
        std::snprintf(text, sizeof text, "recruits:%d(%d)", record->recruits, record->recruitsIncome);
      }
      DrawTooltip(text);
    }
  }
  return true;
}

void GameInterface::DrawTooltip(const char* text) {
  if (!tooltipsOn) return;
  const Screen s = screen();
  const int half = static_cast<int>(textWidth(text) / 2.0f + 1.0f);
  FillRect(interfacePicture, static_cast<float>(s.mx - half), static_cast<float>(s.my + 40),
           static_cast<float>(s.mx + half), static_cast<float>(s.my + 70), 1.0f, 1.0f, 0.5f, 1.0f);
  if (KFont* font = fontIn(0.0f, 0.0f, 0.0f, 1.0f)) font->drawCentered(text, s.mx - half, s.mx + half, s.my + 50, 0);
}

// --- Status bar ------------------------------------------------------------------------------

namespace {

/**
 * The newest message of a queue while its shown-flag is set: pulsing for its first 10 s, then
 * drawn once more at full alpha and put away.
 */
void drawNewest(const MessageQueue& queue, int32_t kind, uint8_t& shown, float& alpha, float& step, float size, int y) {
  const GameMessage* message = queue.Newest();
  if (message == nullptr || message->kind != kind || !shown) return;
  Vec3 colour(0.0f, 0.0f, 0.0f);
  if (message->player != -1) {
    if (PlayerManager* players = GetPlayerManager()) colour = players->ColorOf(message->player);
  }
  float a = 1.0f;
  if (static_cast<int64_t>(message->tick) > static_cast<int64_t>(TickReading()) - 10000) {
    pulseTo(alpha, step, size, 1.0f, 0.0f);
    alpha += step;
    a = alpha;
  } else {
    shown = 0;
  }
  if (KFont* font = fontIn(colour, a)) font->drawLeft(GameMessageText(message->code), 17, y, 0);
}

}  // namespace

bool GameInterface::DrawStatusBar() {
  const Screen s = screen();
  const float stripWidth = PictureWidth(statusPicture);
  DrawSubArea(statusPicture, 0, 0, stripWidth, kStatusStripHeight, 0, static_cast<int16_t>(s.h - 37));
  if (GetGameHost().option(HostOption::StatusLines) != 3) return true;
  DrawSubArea(statusPicture, 0, 0, stripWidth, kStatusStripHeight, 0, static_cast<int16_t>(s.h - 74));
  DrawSubArea(statusPicture, 0, 0, stripWidth, kStatusStripHeight, 0, static_cast<int16_t>(s.h - 111));
  TurnManager* turns = GetTurnManager();
  if (turns == nullptr) return true;
  InterfacePulses& p = GetInterfacePulses();
  drawNewest(turns->infoMessages, kInfoMessage, turns->newestInfoShown, p.infoAlpha, p.infoStep, 0.05f, s.h - 24);
  drawNewest(turns->refusalMessages, kRefusalMessage, turns->newestRefusalShown, p.refusalAlpha, p.refusalStep, 0.1f,
             s.h - 61);
  return true;
}

// --- Territory bar ---------------------------------------------------------------------------

int32_t GameInterface::BarLine() const {
  int w = 0, h = 0;
  GetGameHost().screenSize(&w, &h);
  const int32_t lines = GetGameHost().option(HostOption::StatusLines) == 3 ? 3 : 1;
  return h - kStatusStripHeight * lines + 9;
}

int32_t GameInterface::TerritoryCellWidth(int32_t regions) {
  if (regions <= 0) return 20;  // no region, no cell: nothing to divide
  const int32_t w = static_cast<int32_t>(240.0 / regions);
  return w < 20 ? w : 20;
}

bool GameInterface::DrawTerritoryBar() {
  MapManager* map = GetMapManager();
  PlayerManager* players = GetPlayerManager();
  if (map == nullptr || players == nullptr) return true;
  const int regions = regionCount();
  const int32_t w = TerritoryCellWidth(regions);
  const int32_t y = BarLine();
  const int32_t count = CurrentPlayerCount();
  int32_t k = 0;
  for (int32_t p = 0; p < count && p < kMaxPlayers; ++p) {
    int owned = 0;
    for (int r = 0; r < regions; ++r) owned += map->regions[r].owner == p ? 1 : 0;
    const Vec3 colour = players->ColorOf(p);
    for (int i = 0; i < owned; ++i, ++k) {
      const int32_t right = 20 + (k + 1) * w - (i == owned - 1 ? 2 : 1);
      FillRect(interfacePicture, static_cast<float>(20 + k * w), static_cast<float>(y), static_cast<float>(right),
               static_cast<float>(y + 20), colour.x, colour.y, colour.z, 1.0f);
    }
  }
  return true;
}

// --- End of turn -----------------------------------------------------------------------------

bool GameInterface::DrawEndTurnBar() {
  const int32_t y = BarLine();
  const int32_t player = CurrentPlayer();
  float summaryWidth = 0.0f;
  if (humanCurrentPlayer()) {
    const ScreenRect button = EndTurnRect(y);
    FillRect(interfacePicture, static_cast<float>(button.x1), static_cast<float>(button.y1),
             static_cast<float>(button.x2), static_cast<float>(button.y2), 1.0f, 1.0f, 1.0f, 1.0f);
    if (KFont* font = fontIn(0.0f, 0.0f, 0.0f, 1.0f)) font->drawCentered("end turn", button.x1, button.x2, y + 3, 0);
    const char* a = lastBriefOf(player, kTurnVictory);
    const char* b = lastBriefOf(player, kConquerRegionVictory);
    char summary[520];
    if (a[0] && b[0]) std::snprintf(summary, sizeof summary, "%s / %s", a, b);
    else std::snprintf(summary, sizeof summary, "%s", a[0] ? a : b);
    if (KFont* font = fontIn(1.0f, 1.0f, 1.0f, 1.0f)) font->drawRight(summary, 685, y + 3, 0);
    summaryWidth = textWidth(summary);
  }
  if (GetGameHost().option(HostOption::TimeoverOn) != 0 && GetTurnLinks().eventCount(player) > 0) {
    if (KFont* font = fontIn(0.0f, 0.0f, 0.0f, 1.0f)) {
      font->drawRight(GetTurnLinks().eventBrief(player, 0), 685 - static_cast<int>(summaryWidth) - 5, y + 3, 0);
    }
  }
  return true;
}

bool GameInterface::HandleEndTurn() {
  if (!gameStarted || !humanCurrentPlayer() || OverlayOpen() || busy() || !clickPending()) return true;
  const TurnLinks& links = GetTurnLinks();
  const Screen s = screen();
  const GameHost& host = GetGameHost();
  // Ending the turn clears the order's regions, which a fight or move still being played out reads.
  if (insideIncluded(s, EndTurnRect(BarLine())) && !links.fightDetailsOpen() && !links.fightBusy()) {
    host.takeLeftClick();
    if (TurnManager* turns = GetTurnManager()) turns->EndTurn();
    host.playSound(true);
    return true;
  }
  const int32_t rows = playersPanelState == 1 ? 1 : CurrentPlayerCount();
  if (0 < s.mx && s.mx < s.w * 815 / 1024 && 0 < s.my && s.my < kStatusStripHeight * rows) {
    host.takeLeftClick();
    if (links.fightDetailsOpen()) playersPanelState = 1;
    else playersPanelState = playersPanelState == 1 ? 2 : 1;
  }
  return true;
}

// --- The one interface of the game -----------------------------------------------------------

namespace {

GameInterface& ui() { return *gameInterface; }
void setMode(int32_t mode) { ui().sidePanelMode = mode; }
int32_t tab() { return ui().warehouseTab; }
void setTab(int32_t tab) { ui().warehouseTab = tab; }
bool menuIsOpen() { return ui().menuOpen; }
bool overlayIsOpen() { return ui().OverlayOpen(); }
int32_t slide() { return ui().panelSlide; }
void setSlideStep(int32_t step) { ui().panelSlideStep = step; }
int32_t panelState() { return ui().playersPanelState; }
void setStarted() { ui().gameStarted = true; }
KGraphic* picture() { return ui().interfacePicture; }
void shopArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
  const ScreenRect area = ui().ShopArea();
  *x = area.x1;
  *y = area.y1;
  *width = area.x2 - area.x1;
  *height = area.y2 - area.y1;
}
void buyUnit() { ui().BuyUnitUnderMouse(); }
void buyCard() { ui().BuyCardUnderMouse(); }
void viewScroll(float* x, float* y) {
  *x = static_cast<float>(ui().viewScrollX);
  *y = static_cast<float>(ui().viewScrollY);
}

/** The interface's links while it exists (`own`), else the stand-ins again. */
void installLinks(bool own) {
  TurnLinks turn = GetTurnLinks();  // what other owners installed stays
  turn.setSidePanelMode = own ? setMode : nullptr;
  turn.warehouseTab = own ? tab : nullptr;
  turn.setWarehouseTab = own ? setTab : nullptr;
  turn.menuOpen = own ? menuIsOpen : nullptr;
  turn.overlayOpen = own ? overlayIsOpen : nullptr;
  turn.panelSlide = own ? slide : nullptr;
  turn.setPanelSlideStep = own ? setSlideStep : nullptr;
  turn.playersPanelState = own ? panelState : nullptr;
  turn.setGameStarted = own ? setStarted : nullptr;
  turn.picture = own ? picture : nullptr;
  turn.shopArea = own ? shopArea : nullptr;
  turn.buyUnitUnderMouse = own ? buyUnit : nullptr;
  turn.buyCardUnderMouse = own ? buyCard : nullptr;
  SetTurnLinks(&turn);
  MapLinks map = GetMapLinks();
  map.viewScroll = own ? viewScroll : nullptr;
  SetMapLinks(&map);
}

}  // namespace

GameInterface* GetGameInterface() { return gameInterface.get(); }

GameInterface* NewGameInterface() {
  gameInterface = std::make_unique<GameInterface>();
  installLinks(true);
  return gameInterface.get();
}

void DeleteGameInterface() {
  installLinks(false);
  gameInterface.reset();
}
