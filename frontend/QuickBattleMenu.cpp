/*
 * Runs the quick battle screen: each frame is drawn in layers, from the map preview and the list
 * up through the backdrop, the player rows, the overlay and the settings grid, and then the
 * handlers take the mouse and keys. They change MapNumber, the selected map's levels, the players'
 * types and options on the AppController. Loading a map and creating a game are only requested
 * here, by flags on the GameSession. The selected map is the record whose mapNumber equals
 * MapNumber, so sorting the list does not change the selection.
 */
#include "QuickBattleMenu.h"

#include <cstdio>

#include "AppController.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "KFont.h"
#include "KGraphic.h"
#include "KInput.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "MapMiniature.h"
#include "MenuLayouts.h"
#include "PlayerManager.h"
#include "ProgramObjects.h"
#include "TextFields.h"

namespace {

QuickBattleMenu* quickBattleMenu = nullptr;

/** The grey behind the preview and list windows of the backdrop. */
constexpr float kWindowGrey = 0.82f;

// The list's rows are 30 pixels apart; the scroll thumb is a square.
constexpr int kRowStep = 30, kRowHeight = 26;
constexpr int kThumbSize = 26;

// The settings grid's pictures: five labels, thirteen value cells.
constexpr int kLabelRows = 5, kCellRows = 13;
// Where a grid row's cells start in the value picture, counted in picture rows, and how many there
// are.
struct GridRowCells {
  int firstCell, cells;
};
// Indexed by grid row. Each start is the previous start plus its cell count (0+2, 2+2, 4+3, 7+3),
// and the last row ends at 10+3, which is kCellRows.
constexpr GridRowCells kGridRowCells[QuickBattleMenu::kGridRows] = {{0, 2}, {2, 2}, {4, 3}, {7, 3}, {10, 3}};

const Vec3 kBlack(0, 0, 0);

/** The top of the scroll thumb for a list offset. */
double ThumbTop(const MenuLayout& l, int32_t listScroll) { return l.thumbTrackTop - l.thumbRate * listScroll - 3; }

// Hands out the copy that startBattle took, so levels edited on the screen do not show here until
// a battle is started. Without a menu it gives default settings.
GameSettings ChosenSettingsLink() {
  const QuickBattleMenu* menu = GetQuickBattleMenu();
  return menu ? menu->chosenSettings : GameSettings();
}

// Declared ahead because installMapLinks takes its address before the definition further down.
bool ListedMapNameLink(char* out, size_t size);

}  // namespace

QuickBattleMenu* GetQuickBattleMenu() { return quickBattleMenu; }
void NewQuickBattleMenu() { quickBattleMenu = new QuickBattleMenu(); }
void DeleteQuickBattleMenu() {
  delete quickBattleMenu;
  quickBattleMenu = nullptr;
}

// The file-level pointer is set only after this constructor returns, so the links installed here
// find no menu until then and answer with default settings or false.
QuickBattleMenu::QuickBattleMenu() : hoverTint(MenuHoverTint()) {
  ClearPreviewRecords(previews, kMaxMaps);
  RegisterScreen(ScreenId::QuickBattle, &active);
  installMapLinks();
}

QuickBattleMenu::~QuickBattleMenu() {
  // Taken out first: the file-level pointer still leads here while the destructor runs, so a link
  // called later in the teardown would reach a half-destroyed object.
  removeMapLinks();
  UnregisterScreen(ScreenId::QuickBattle);
  delete backgroundPicture;
  delete overlayPicture;
  delete settingLabelsPicture;
  delete settingCellsPicture;
  delete sliderPicture;
}

// The map reads the settings of the game in play and the listed map's name from this screen.
void QuickBattleMenu::installMapLinks() {
  // Starts from the links in force and replaces two of them, so the others stay. The earlier name
  // link is kept, both for campaign maps and for putting back later.
  MapLinks links = GetMapLinks();
  previousListedMapName_ = links.listedMapName;
  links.chosenSettings = ChosenSettingsLink;
  links.listedMapName = ListedMapNameLink;
  SetMapLinks(&links);
}

void QuickBattleMenu::removeMapLinks() {
  MapLinks links = GetMapLinks();
  links.chosenSettings = nullptr;  // the default again
  // Overwrites whatever name link is in force, so screens that chain onto it must be destroyed in
  // the reverse order of their creation.
  links.listedMapName = previousListedMapName_;
  SetMapLinks(&links);
}

namespace {
// Gives the selected record's name in game mode 0 and passes other modes on to the earlier link.
// On false for want of a menu or a record, out is left untouched.
bool ListedMapNameLink(char* out, size_t size) {
  QuickBattleMenu* menu = GetQuickBattleMenu();
  if (!menu) return false;
  // A campaign map is named by the campaign screen's list (or its own preview).
  if (GameMode != 0) return menu->PreviousListedMapName(out, size);
  const MapPreview* record = menu->SelectedRecord();
  if (!record) return false;
  CopyText(out, size, record->Name);
  return true;
}
}  // namespace

// False as well when no name link was installed before this screen.
bool QuickBattleMenu::PreviousListedMapName(char* out, size_t size) const {
  return previousListedMapName_ && previousListedMapName_(out, size);
}

bool QuickBattleMenu::LoadImages() {
  CampaignMapChoice = -1;
  listScroll = 0;
  sortByPlayers = false;
  hoverTint = MenuHoverTint();
  active = false;
  // The two arrays run in parallel. The loop knows the slider by its index 2, so a change of order
  // must change that test too.
  KGraphic** pictures[] = {&backgroundPicture, &overlayPicture, &sliderPicture, &settingLabelsPicture,
                           &settingCellsPicture};
  const char* const files[] = {"data\\quickbattleMenu1.png", "data\\quickbattleMenu2.png", "data\\slider.png",
                               "data\\mapmenu_types.png", "data\\mapmenu_vars.png"};
  // The 800 x 600 screen has its own backdrop, buttons and grid pictures; the thumb is the same.
  const int layout = CurrentLayoutIndex();
  for (int i = 0; i < 5; ++i) {
    delete *pictures[i];
    *pictures[i] = LoadScreenPicture(i == 2 ? files[i] : LayoutPictureName(layout, files[i]));
  }
  // Reading a preview fills records by position, while an earlier sort may have moved them, so the
  // numbers are laid out afresh before ListMaps. The count of -1 stands until a preview supplies
  // one, and the list then shows no player count.
  for (int k = 0; k < kMaxMaps; ++k) {
    previews[k].mapNumber = k;
    previews[k].nbPlayers = -1;
  }
  ListMaps();
  return true;
}

const MenuLayout& QuickBattleMenu::Layout() const { return CurrentMenuLayout(); }

bool QuickBattleMenu::Run() {
  if (!active) return false;
  AppController* app = GetAppController();
  if (!app) return false;

  CampaignMapChoice = -1;
  BeginScreenFrame();
  const int W = app->screenWidth, H = app->screenHeight;
  // The picture serves here only as the means to draw a plain rectangle; its own image follows
  // later, over the preview and the list.
  if (backgroundPicture) {
    backgroundPicture->renderColorRect(0, 0, static_cast<float>(W), static_cast<float>(H), kWindowGrey, kWindowGrey,
                                       kWindowGrey, 1);
  }
  DrawMapPreview();
  // The list under the backdrop: its opaque parts hide the rows scrolled out of the window.
  DrawMapList();
  // The player rows and the map's texts have to come after this, or the backdrop would be drawn
  // over them.
  DrawFullScreen(backgroundPicture, W, H);
  DrawPlayerColours();
  DrawPlayerNames();
  DrawPlayerTypes();
  DrawMapName();
  DrawMapBrief();
  DrawFullScreen(overlayPicture, W, H);
  DrawSettingsGrid();
  const MenuLayout& layout = Layout();
  // A hovered button is its own part of the overlay drawn once more with the tint, so this must
  // follow the overlay.
  for (const ScreenRect* button :
       {&layout.start, &layout.back, &layout.randomMap, &layout.sortByName, &layout.sortByPlayers}) {
    if (MouseInside(*app, *button)) DrawHoveredArea(overlayPicture, *button, hoverTint);
  }
  // Input comes after the drawing, so what a click changes is seen in the next frame.
  HandleInput();
  EndScreenFrame(*app);
  return true;
}

bool QuickBattleMenu::HandleInput() {
  // Sorting comes before the list's own handler, so rows are tested for a click in the order they
  // now have.
  HandleSortButtons();
  HandleRandomMap();
  HandleMapList();
  HandleTypeColumn();
  HandleSettingsGrid();
  HandleStartButton();
  HandleBackButton();
  return true;
}

// --- Drawing ----------------------------------------------------------------------------------

bool QuickBattleMenu::DrawMapPreview() {
  const MapManager* map = GetMapManager();
  if (!map) return true;
  // A square map is drawn narrower and further in from the window's left.
  const MenuLayout& l = Layout();
  // Compares the map's two sides; the layout holds a separate width for the square case and an
  // offset that is added to the normal left edge.
  const bool square = map->mapWidth == map->mapHeight;
  const int offsetX = square ? l.previewSquareOffset : 0;
  MiniaturePlacement at;
  at.width = square ? l.previewSquareWidth : l.previewWidth;
  at.left = static_cast<float>(offsetX + l.previewLeft);
  at.top = static_cast<float>(l.previewTop);
  at.boxHeight = l.previewBoxHeight;
  at.drawingWidth = l.drawingWidth;
  DrawMapMiniature(map, GetPlayerManager(), at);
  return true;
}

ScreenRect QuickBattleMenu::listRow(const MenuLayout& layout, int k) const {
  // A negative listScroll moves the rows up: at -60, row 3 lies at listY - 60 + 90, which is listY
  // + 30. Rows are 26 high in steps of 30, which leaves 4 pixels between them. Drawing and click
  // tests both use this.
  return RectAt(layout.listX, layout.listY + listScroll + kRowStep * k, layout.listRowWidth, kRowHeight);
}

bool QuickBattleMenu::DrawMapList() {
  AppController* app = GetAppController();
  if (!app) return true;
  const MenuLayout& layout = Layout();
  for (int k = 0; k < mapCount && k < kMaxMaps; ++k) {
    const MapPreview& record = previews[k];
    const ScreenRect row = listRow(layout, k);
    // Middle grey is a map that can be chosen, the darker one the selected map, the lighter one an
    // inactive map. Selection is tested first, so a selected map that is inactive still shows as
    // selected.
    float grey = 0.5f;
    if (record.mapNumber == MapNumber) grey = 0.2f;
    else if (!record.Active) grey = 0.7f;
    if (backgroundPicture) {
      const float x = static_cast<float>(row.x1), y1 = static_cast<float>(row.y1), y2 = static_cast<float>(row.y2);
      backgroundPicture->renderColorRect(x, y1, x + layout.listRowNameWidth, y2, grey, grey, grey, 1);
      // The name and the player count have a bar each; what lies between them is not painted.
      backgroundPicture->renderColorRect(x + layout.listRowPlayersLeft, y1, x + layout.listRowWidth, y2, grey, grey,
                                         grey, 1);
    }
    KFont* font = GameFontIn(MouseInside(*app, row) ? hoverTint : Vec3::One);
    // Before the font exists the bars are still drawn, only without text.
    if (!font) continue;
    // Uses the same scroll and step as listRow; if one changes without the other, the text drifts
    // off its bar.
    const int top = listScroll + layout.listTextTop + kRowStep * k;
    font->drawLeft(record.Name, layout.listNameTextX, top, 0);
    // A preview without its count shows none.
    if (record.nbPlayers >= 0) {
      char players[32];
      std::snprintf(players, sizeof players, "%d players", record.nbPlayers);
      font->drawLeft(players, layout.listPlayersTextX, top, 0);
    }
  }
  if (sliderPicture) {
    SetWhite(sliderPicture);
    sliderPicture->renderSubAreaBlended(0, 0, kThumbSize, kThumbSize, static_cast<short>(layout.thumbX),
                                        static_cast<short>(static_cast<int>(ThumbTop(layout, listScroll))), false, false);
  }
  return true;
}

namespace {
/** The hover and click zone of player p's name (part 0) or side (part 1). */
ScreenRect PlayerZone(const MenuLayout& l, int p, int part) {
  const int top = l.zonesTop + l.zonesStep * p;
  // The side's zone ends at sideZoneRight, whereas DrawPlayerTypes centres its text up to
  // sideRight, so the two edges can be set apart in a layout.
  return part == 0 ? ScreenRect{l.nameLeft, top, l.nameRight, top + l.zonesHeight}
                   : ScreenRect{l.sideLeft, top, l.sideZoneRight, top + l.zonesHeight};
}

// Gives 0 for a null manager, which is why the loops over players may use the pointer without a
// test of their own. The upper limit keeps them within kMaxPlayers entries.
int PlayerRows(const PlayerManager* players) {
  if (!players) return 0;
  return players->playerCount < kMaxPlayers ? players->playerCount : kMaxPlayers;
}
}  // namespace

bool QuickBattleMenu::DrawPlayerColours() {
  const PlayerManager* players = GetPlayerManager();
  if (!backgroundPicture) return true;
  const MenuLayout& l = Layout();
  const float x1 = static_cast<float>(l.swatchX), x2 = static_cast<float>(l.swatchX + l.swatchWidth);
  for (int p = 0; p < PlayerRows(players); ++p) {
    const float top = static_cast<float>(l.playersTop + l.playersStep * p), bottom = top + l.swatchHeight;
    // The grey square is the frame: the colour drawn next is 4 pixels smaller on each side.
    backgroundPicture->renderColorRect(x1, top, x2, bottom, 0.5f, 0.5f, 0.5f, 1);
    const Vec3 colour = players->ColorOf(p);
    backgroundPicture->renderColorRect(x1 + 4, top + 4, x2 - 4, bottom - 4, colour.x, colour.y, colour.z, 1);
  }
  return true;
}

bool QuickBattleMenu::DrawPlayerNames() {
  const PlayerManager* players = GetPlayerManager();
  AppController* app = GetAppController();
  if (!app) return true;
  const MenuLayout& l = Layout();
  for (int p = 0; p < PlayerRows(players); ++p) {
    const PlayerRecord& player = players->players[p];
    const int top = l.playersTop + l.playersStep * p;
    // Only a human player's name lights up under the mouse.
    const bool hovered = player.playingType == HUMAN && MouseInside(*app, PlayerZone(l, p, 0));
    KFont* font = GameFontIn(hovered ? hoverTint : kBlack);
    if (!font) continue;
    // The team number is checked before it is used as an index; outside the range the player is
    // shown as having no team.
    const bool hasTeam = player.team >= 0 && player.team < kMaxPlayers;
    const char* team = hasTeam ? players->teamNames[player.team] : "no team";
    // Room for two texts of 256 characters, the three of the separator and the end mark; snprintf
    // cuts anything longer.
    char text[2 * 256 + 4];
    // Without teams the name stands alone. With teams, a layout whose teamLineY is 0 or more puts
    // the team on a line of its own, and a negative teamLineY joins both on one line, such as "Ann
    // / Reds".
    if (!app->teamsOn) {
      std::snprintf(text, sizeof text, "%s", player.name);
      font->drawCentered(text, l.nameLeft, l.nameRight, top + l.playerTextY, 0);
    } else if (l.teamLineY >= 0) {
      std::snprintf(text, sizeof text, "%s", player.name);
      font->drawCentered(text, l.nameLeft, l.nameRight, top + l.teamNameY, 0);
      std::snprintf(text, sizeof text, "%s", team);
      font->drawCentered(text, l.nameLeft, l.nameRight, top + l.teamLineY, 0);
    } else {
      std::snprintf(text, sizeof text, "%s / %s", player.name, team);
      font->drawCentered(text, l.nameLeft, l.nameRight, top + l.teamNameY, 0);
    }
  }
  return true;
}

bool QuickBattleMenu::DrawPlayerTypes() {
  const PlayerManager* players = GetPlayerManager();
  AppController* app = GetAppController();
  if (!app) return true;
  const MenuLayout& l = Layout();
  for (int p = 0; p < PlayerRows(players); ++p) {
    const char* side = players->players[p].playingType == HUMAN ? "Human" : "Computer";
    if (KFont* font = GameFontIn(MouseInside(*app, PlayerZone(l, p, 1)) ? hoverTint : kBlack)) {
      font->drawCentered(side, l.sideLeft, l.sideRight, l.playersTop + l.playersStep * p + l.playerTextY, 0);
    }
  }
  return true;
}

bool QuickBattleMenu::DrawMapName() {
  const MapManager* map = GetMapManager();
  if (!map) return true;
  const MenuLayout& l = Layout();
  // Both bounds are the same x, so the name is centred on a point and not within a box.
  if (KFont* font = GameFontIn(kBlack)) font->drawCentered(map->mapName, l.mapNameX, l.mapNameX, l.mapNameY, 0);
  return true;
}

bool QuickBattleMenu::DrawMapBrief() {
  const MapManager* map = GetMapManager();
  if (!map) return true;
  const MenuLayout& l = Layout();
  if (KFont* font = GameFontIn(kBlack)) font->drawMultiLine(map->mapBrief, l.briefLeft, l.briefRight, l.briefTop, KFont::AlignLeft, 0);
  return true;
}

ScreenRect QuickBattleMenu::gridCell(int row, int cell) const {
  // Cells start where the label ends, and rows follow at the label height plus the gap. With
  // labels 100 wide and cells 40 wide, cell 2 starts at gridLeft + 180.
  const int lw = PictureWidthOf(settingLabelsPicture), lh = PictureHeightOf(settingLabelsPicture) / kLabelRows;
  const int cw = PictureWidthOf(settingCellsPicture), ch = PictureHeightOf(settingCellsPicture) / kCellRows;
  const MenuLayout& l = Layout();
  return RectAt(l.gridLeft + lw + cw * cell, l.gridTop + (lh + l.gridGap) * row, cw, ch);
}

// False means that the row has nothing to show or change, and callers then skip it. The clock and
// team rows read the controller and hold for all maps; the others read the selected map's record.
bool QuickBattleMenu::gridValue(int row, int32_t* value) const {
  const AppController* app = GetAppController();
  if (row == kTurnClockRow || row == kTeamPlayRow) {
    if (!app) return false;
    *value = row == kTurnClockRow ? app->timeoverOn : app->teamsOn;
    return true;
  }
  const MapPreview* record = SelectedRecord();
  if (!record) return false;
  *value = row == kInitResRow ? record->settings.InitRes
                              : (row == kUnitStrengthRow ? record->settings.UnitStrength : record->settings.RegRes);
  return true;
}

// Levels change only in the record in memory; WriteMapPreview puts them on disk when another map
// is selected or a battle starts.
void QuickBattleMenu::setGridValue(int row, int32_t value) {
  AppController* app = GetAppController();
  MapPreview* record = SelectedRecord();
  switch (row) {
    case kTurnClockRow:
      if (!app) return;
      app->timeoverOn = static_cast<uint8_t>(value);
      // A clock switched on runs for a length a player can act in.
      if (value && app->timeoverMs < AppController::kMinimumTimeoverMs) app->timeoverMs = AppController::kDefaultTimeoverMs;
      return;
    case kTeamPlayRow:
      if (app) app->teamsOn = static_cast<uint8_t>(value);
      return;
    case kInitResRow:
      if (record) record->settings.InitRes = value;
      return;
    case kUnitStrengthRow:
      if (record) record->settings.UnitStrength = value;
      return;
    // Takes the remaining row, RegRes. A new grid row needs its own case, or it would write here.
    default:
      if (record) record->settings.RegRes = value;
      return;
  }
}

namespace {
/** The value cell `cell` of a grid row stands for: on (1) and off (0), or the levels 1 to 3. */
int32_t CellValue(int row, int cell) {
  // In the two switch rows the first cell is on, so cell 0 gives 1 and cell 1 gives 0. In a level
  // row cell 0 gives level 1 and cell 2 gives level 3.
  if (row == QuickBattleMenu::kTurnClockRow || row == QuickBattleMenu::kTeamPlayRow) return cell == 0 ? 1 : 0;
  return cell + 1;
}
}  // namespace

bool QuickBattleMenu::DrawSettingsGrid() {
  AppController* app = GetAppController();
  if (!app) return true;
  // The same division as in gridCell; the two must stay alike, or the cells would be drawn at one
  // size and clicked at another.
  const int lw = PictureWidthOf(settingLabelsPicture), lh = PictureHeightOf(settingLabelsPicture) / kLabelRows;
  const int cw = PictureWidthOf(settingCellsPicture), ch = PictureHeightOf(settingCellsPicture) / kCellRows;
  const MenuLayout& l = Layout();
  for (int row = 0; row < kGridRows; ++row) {
    int32_t current = 0;
    if (!gridValue(row, &current)) continue;
    const float top = static_cast<float>(l.gridTop + (lh + l.gridGap) * row);
    DrawImage(settingLabelsPicture, 0, static_cast<float>(lh * row), static_cast<float>(lw),
              static_cast<float>(lh * (row + 1)), static_cast<float>(l.gridLeft), top, kBlack);
    for (int c = 0; c < kGridRowCells[row].cells; ++c) {
      const ScreenRect cell = gridCell(row, c);
      // Row 3 starts at picture row 7, so its second cell is picture row 8; with cells 20 high
      // that is the strip from 160 to 180.
      const int picture = kGridRowCells[row].firstCell + c;
      // Hover wins over the current value, which is drawn in its own colours; the rest are
      // blackened.
      const Vec3& tint = MouseInside(*app, cell) ? hoverTint : (CellValue(row, c) == current ? Vec3::One : kBlack);
      DrawImage(settingCellsPicture, 0, static_cast<float>(ch * picture), static_cast<float>(cw),
                static_cast<float>(ch * (picture + 1)), static_cast<float>(cell.x1), static_cast<float>(cell.y1), tint);
    }
  }
  return true;
}

// --- Input ------------------------------------------------------------------------------------

bool QuickBattleMenu::HandleSortButtons() {
  AppController* app = GetAppController();
  if (!app) return true;
  const MenuLayout& layout = Layout();
  for (const bool byPlayers : {false, true}) {
    if (!TakeClickIn(*app, byPlayers ? layout.sortByPlayers : layout.sortByName)) continue;
    // Set before the call, since SortMaps picks the order by this flag.
    sortByPlayers = byPlayers;
    SortMaps();
    app->PlayInterfaceSound(true);
  }
  return true;
}

// Does not test Active; that is left to the callers. Choosing the map already selected goes the
// same way and asks for it to be loaded again.
void QuickBattleMenu::selectMap(const MapPreview& record) {
  const int32_t number = record.mapNumber;
  // Must come before MapNumber changes, because it writes the record that MapNumber selects; the
  // other way round the new map's file would be written and the old map's levels would not.
  WriteMapPreview();  // the map being left keeps its levels
  MapNumber = number;
  AppController* app = GetAppController();
  if (app) {
    app->StampActionTime();
    app->busyCursor = 1;
  }
  if (GameSession* session = GetGameSession()) {
    // Unloading is asked for only while a game is held; the reset is asked for in either case.
    if (session->gameDataExists) session->unloadGameDataRequested = 1;
    session->resetMapAndPlayersRequested = 1;  // loads the newly selected map and its players
  }
  if (app) app->PlayInterfaceSound(true);
}

bool QuickBattleMenu::HandleRandomMap() {
  AppController* app = GetAppController();
  if (!app || !TakeClickIn(*app, Layout().randomMap)) return true;
  // Gives a position in the list, not a map number, and -1 when there is no other active map to
  // change to.
  const int k = PickRandomMap();
  if (k < 0) app->PlayInterfaceSound(false);
  else selectMap(previews[k]);
  return true;
}

bool QuickBattleMenu::HandleMapList() {
  AppController* app = GetAppController();
  if (!active || !app) return true;
  const MenuLayout& layout = Layout();
  // Rows scrolled out of sight still have their rectangles, so the window is tested first; without
  // that, a click elsewhere on the screen could pick a hidden row.
  if (app->NewLeftPress() && MouseInside(*app, layout.listWindow)) {
    for (int k = 0; k < mapCount && k < kMaxMaps; ++k) {
      if (!MouseInside(*app, listRow(layout, k))) continue;
      // Marks the press as used, also when the map is refused, so that holding the button does not
      // choose again in each frame.
      app->leftClickLatch = 1;
      if (!previews[k].Active) app->PlayInterfaceSound(false);
      else selectMap(previews[k]);
      break;
    }
  }

  // Scrolling: the keys while held; the arrows and the track on every frame the button is held,
  // since they leave the press unlatched.
  if (app->KeyDown(K_UP)) listScroll += 2;
  if (app->KeyDown(K_DOWN)) listScroll -= 2;
  if (app->NewLeftPress()) {
    if (MouseInside(*app, layout.scrollUp)) listScroll += 2;
    if (MouseInside(*app, layout.scrollDown)) listScroll -= 2;
    if (MouseInside(*app, layout.scrollTrack)) {
      // A press above the thumb scrolls towards the start, one below it towards the end, and one
      // on it does nothing. With a track top of 100, a rate of 0.5 and listScroll at -60, the
      // thumb lies from 127 to 153.
      const double thumbTop = ThumbTop(layout, listScroll);
      if (app->mouseY < thumbTop) listScroll += 2;
      else if (app->mouseY > thumbTop + kThumbSize) listScroll -= 2;
    }
  }
  // The steps above add up unchecked, so the bounds are applied once after all of them.
  ClampListScroll();
  return true;
}

bool QuickBattleMenu::HandleTypeColumn() {
  AppController* app = GetAppController();
  PlayerManager* players = GetPlayerManager();
  if (!app || !players) return true;
  for (int p = 0; p < PlayerRows(players); ++p) {
    if (!TakeClickIn(*app, PlayerZone(Layout(), p, 1))) continue;
    // A click on the player who is already human changes nothing, so the names are not reset
    // either.
    if (players->players[p].playingType == HUMAN) return true;
    // One human player, and every name as the map's player file gives it.
    for (int q = 0; q < PlayerRows(players); ++q) {
      players->players[q].playingType = COMPUTER;
      CopyText(players->players[q].name, players->SavedPlayerNames[q]);
    }
    // Has to follow the loop, which turned this player into a computer along with the rest.
    players->players[p].playingType = HUMAN;
    app->PlayInterfaceSound(true);
    return true;
  }
  return true;
}

bool QuickBattleMenu::HandleSettingsGrid() {
  AppController* app = GetAppController();
  if (!app) return true;
  for (int row = 0; row < kGridRows; ++row) {
    int32_t current = 0;
    // Also makes sure that setGridValue will find the controller or record it writes to.
    if (!gridValue(row, &current)) continue;
    for (int c = 0; c < kGridRowCells[row].cells; ++c) {
      if (!TakeClickIn(*app, gridCell(row, c))) continue;
      const int32_t value = CellValue(row, c);
      // A click on the value already set is taken, but it changes nothing and makes no sound.
      if (value != current) {
        setGridValue(row, value);
        app->optionsChanged = 1;
        app->PlayInterfaceSound(true);
      }
      return true;
    }
  }
  return true;
}

bool QuickBattleMenu::HandleStartButton() {
  AppController* app = GetAppController();
  if (!active || !app || !TakeClickIn(*app, Layout().start)) return true;
  // With no map listed there is no battle to start: the press is refused.
  if (mapCount <= 0) {
    app->PlayInterfaceSound(false);
    return true;
  }
  startBattle();
  return true;
}

// Starts a battle without a click. It looks for the map number and not the list position, since
// sorting moves the records, and returns false, with nothing changed, for a map that is not listed
// or not active.
bool QuickBattleMenu::StartBattleOn(int32_t mapNumber) {
  for (int k = 0; k < mapCount && k < kMaxMaps; ++k) {
    if (previews[k].mapNumber != mapNumber || !previews[k].Active) continue;
    // Comes first because startBattle takes its settings from the record MapNumber selects.
    selectMap(previews[k]);
    startBattle();
    return true;
  }
  return false;
}

void QuickBattleMenu::startBattle() {
  AppController* app = GetAppController();
  // A copy, made before the game is requested, so the new game reads these levels through
  // ChosenSettingsLink. With no record selected, the settings of the previous start remain.
  if (const MapPreview* record = SelectedRecord()) chosenSettings = record->settings;
  WriteMapPreview();
  if (app) {
    app->StampActionTime();
    app->busyCursor = 1;
  }
  if (GameSession* session = GetGameSession()) {
    // A game still held is unloaded and its map read again, so the new game starts clean.
    if (session->gameDataExists) {
      session->unloadGameDataRequested = 1;
      session->resetMapAndPlayersRequested = 1;
    }
    // Asked for whether or not an old game has to be unloaded first.
    session->createGameDataRequested = 1;
  }
  if (MapManager* map = GetMapManager()) map->PrepareStart();
  DeactivateAllScreens();
  ClearChosenCampaign();
  if (app) app->PlayInterfaceSound(true);
}

bool QuickBattleMenu::HandleBackButton() {
  AppController* app = GetAppController();
  // Tests active again because HandleStartButton runs earlier in the same frame and may have
  // closed the screens.
  if (!active || !app || !TakeClickIn(*app, Layout().back)) return true;
  SwitchToScreen(ScreenId::MainMenu);
  app->PlayInterfaceSound(true);
  return true;
}
