/*
 * Runs the campaign screen in two phases told apart by chosenCampaign: while it is -1 a drawing of
 * the factions waits for a choice, afterwards the chosen campaign's maps are listed and one can be
 * started. Loading or making a game is not done here but asked for through request flags of the
 * GameSession, with MapNumber, CampaignMapChoice, CampaignMap and GameMode telling which map is
 * meant. Previews come from the campaign's folder, progress from the save folder. After a won map
 * NoteCampaignMapLeft opens the next one and saves the progress.
 */
#include "CampaignMenu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "AppController.h"
#include "GameFiles.h"
#include "GameHost.h"
#include "GamePaths.h"
#include "GameSession.h"
#include "KFont.h"
#include "KGraphic.h"
#include "KLog.h"
#include "KSound.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "MapMiniature.h"
#include "MenuLayouts.h"
#include "PlayerManager.h"
#include "ProgramObjects.h"
#include "QuickBattleMenu.h"
#include "TextFields.h"
#include "TurnManager.h"
#include "tinyxml2.h"

namespace {

CampaignMenu* campaignMenu = nullptr;

const Vec3 kBlack(0, 0, 0);

// Emptying the slot lets the drawing code skip it, and lets it be dropped a second time without a
// double delete.
void DropPicture(KGraphic*& picture) {
  delete picture;
  picture = nullptr;
}

constexpr int kBannerTop = 27;
constexpr int kBannerStartSpeed = 100, kBannerReturnSpeed = -20, kBannerOvershoot = 100;

/** The longest picture name a drawing may give; longer ones are refused. */
constexpr size_t kMaxPictureName = 128;

bool ChosenMapNameLink(char* out, size_t size) {
  const CampaignMenu* menu = GetCampaignMenu();
  return menu && menu->ChosenMapName(out, size);
}

/** data\Campaign\menu<campaign>_map<n>\preview.txt, the preview of a campaign's map n. */
std::string PreviewName(int32_t campaign, int n) {
  char name[kFolderTextSize];
  std::snprintf(name, sizeof name, "%smenu%d_map%d\\preview.txt", kCampaignFolder, campaign, n);
  return name;
}

bool CanOpen(const std::string& relative) {
  std::FILE* probe = std::fopen(GameFilePath(relative.c_str()), "rb");
  if (!probe) return false;
  std::fclose(probe);
  return true;
}

// The drawing reader hands every image here: the map group's to the background and foreground,
// every image of a region group to that group's one picture (the last one wins).
void OnDrawingImage(void* owner, DrawingImageKind kind, int group, const tinyxml2::XMLElement* image) {
  CampaignMenu& menu = *static_cast<CampaignMenu*>(owner);
  const char* href = image->Attribute("xlink:href");
  switch (kind) {
    case DrawingImageKind::Background: menu.LoadBackground(href); break;
    case DrawingImageKind::Foreground: menu.LoadForeground(href); break;
    case DrawingImageKind::Region:
      // The group is checked here because it indexes layerPositions directly; LoadLayerImage makes
      // the same check for its own array.
      if (group >= 0 && group < kMaxRegions) menu.layerPositions[group] = ReadImagePosition(image);
      menu.LoadLayerImage(group, href);
      break;
  }
}

}  // namespace

CampaignMenu* GetCampaignMenu() { return campaignMenu; }
void NewCampaignMenu() { campaignMenu = new CampaignMenu(); }
void DeleteCampaignMenu() {
  delete campaignMenu;
  campaignMenu = nullptr;
}

ScreenRect CampaignLayout::Row(int i) const {
  // With rowTop 100, rowStep 30 and rowHeight 25, row 2 spans 160 to 185, which leaves 5 pixels
  // before the next row.
  const int top = rowTop + rowStep * i;
  return ScreenRect{rowLeft, top, rowRight, top + rowHeight};
}

CampaignLayout ComputeCampaignLayout(int layoutIndex) {
  const MenuLayout& m = MenuLayoutTable(layoutIndex);
  CampaignLayout l;
  // Start and the lower back button are the quick battle menu's, cut from its overlay.
  l.upperBack = m.upperBack, l.start = m.start, l.lowerBack = m.back;
  l.miniMapArea = m.miniMapArea;
  l.rowTop = m.campaignRowTop, l.rowHeight = m.campaignRowHeight, l.rowStep = m.campaignRowStep;
  l.rowLeft = m.campaignHitLeft, l.rowRight = m.campaignHitRight;
  return l;
}

// Hands out the addresses of active and chosenCampaign, so the menu must stay at one place in
// memory and take both registrations back in its destructor.
CampaignMenu::CampaignMenu() : hoverTint(MenuHoverTint()) {
  ClearPreviewRecords(previews, kMaxMaps);
  RegisterScreen(ScreenId::Campaign, &active);
  RegisterCampaignChoice(&chosenCampaign);
  installMapLinks();
}

CampaignMenu::~CampaignMenu() {
  removeMapLinks();
  RegisterCampaignChoice(nullptr);
  UnregisterScreen(ScreenId::Campaign);
  Release();
}

// In a campaign the map takes its name from this screen's list; other modes keep the links
// installed before.
void CampaignMenu::installMapLinks() {
  // Copies the present links, changes one and sets them all, so what other owners installed stays
  // in force.
  MapLinks links = GetMapLinks();
  previousListedMapName_ = links.listedMapName;
  links.listedMapName = [](char* out, size_t size) -> bool {
    if (GameMode == 1) return ChosenMapNameLink(out, size);
    const CampaignMenu* menu = GetCampaignMenu();
    return menu && menu->previousListedMapName_ && menu->previousListedMapName_(out, size);
  };
  SetMapLinks(&links);
}

void CampaignMenu::removeMapLinks() {
  MapLinks links = GetMapLinks();
  // Puts the saved function back over whatever is set now, so a later owner of the same link has
  // to remove its own first.
  links.listedMapName = previousListedMapName_;
  SetMapLinks(&links);
}

bool CampaignMenu::ChosenMapName(char* out, size_t size) const {
  if (CampaignMapChoice < 0 || CampaignMapChoice >= mapCount || CampaignMapChoice >= kMaxMaps) return false;
  CopyText(out, size, previews[CampaignMapChoice].Name);
  return true;
}

// Returns the screen to the faction phase with no map chosen. Each picture is deleted before it is
// loaded again, so Init can be called more than once.
bool CampaignMenu::Init() {
  CampaignMapChoice = -1;
  hoverTint = MenuHoverTint();
  active = 0;
  currentMap = 0;
  maxMap = kDefaultMaxMap;
  chosenCampaign = -1;
  // The 800 x 600 screen has its own campaign pictures and buttons; the banner and the headings
  // are the same.
  const int layout = CurrentLayoutIndex();
  for (int c = 0; c < kCampaigns; ++c) {
    char name[kFolderTextSize];
    std::snprintf(name, sizeof name, "%scampaign%d.png", kCampaignFolder, c);
    delete campaignPictures[c];
    campaignPictures[c] = LoadScreenPicture(LayoutPictureName(layout, name));
  }
  const std::string folder = kCampaignFolder;
  delete textPanelPicture;
  textPanelPicture = LoadScreenPicture((folder + "campaign_screen_text.png").c_str());
  delete bannerPicture;
  bannerPicture = LoadScreenPicture((folder + "select_your_faction.png").c_str());
  delete buttonsPicture;
  buttonsPicture = LoadScreenPicture(LayoutPictureName(layout, "data\\quickbattleMenu2.png"));
  // Has to follow the banner's loading, because the starting place is taken from the picture's
  // width.
  ResetBannerSlide();
  LoadDrawing();
  std::memset(hoverFlags, 0, sizeof hoverFlags);
  for (int k = 0; k < kMaxMaps; ++k) previews[k].mapNumber = k;
  return true;
}

CampaignLayout CampaignMenu::Layout() const { return ComputeCampaignLayout(CurrentLayoutIndex()); }

bool CampaignMenu::Update() {
  if (!active) return false;
  AppController* app = GetAppController();
  if (!app) return false;

  BeginScreenFrame();
  if (chosenCampaign < 0 || chosenCampaign >= kCampaigns) {
    DrawFactionMap();  // shows the hover of the frame before
    SlideBanner();
    // The back button goes before the faction click, because HandleFactionClick uses up any press
    // and answers one outside the campaigns with the refusal sound. UpdateHover comes between them
    // so that the click is judged by the mouse of this frame.
    HandleBackButton();
    UpdateHover();
    HandleFactionClick();
  } else {
    DrawFullScreen(campaignPictures[chosenCampaign], app->screenWidth, app->screenHeight);
    DrawMiniMap();
    DrawMapList();
    DrawTextPanel();
    DrawMapBrief();
    const CampaignLayout layout = Layout();
    // The back button's hover comes from campaign 0's picture, whichever campaign is shown.
    if (MouseInside(*app, layout.upperBack)) DrawHoveredArea(campaignPictures[0], layout.upperBack, hoverTint);
    DrawBackButton();
    // Rows go first: HandleMapClick leaves a press outside the rows unused, while HandleButtons
    // takes any press and refuses one that hits no button. Swapped, a click on a map would be used
    // up before its row could answer.
    HandleMapClick();
    HandleButtons();
  }
  EndScreenFrame(*app);
  return true;
}

// --- The faction drawing ----------------------------------------------------------------------

bool CampaignMenu::LoadDrawing() {
  releaseDrawing();
  // Each screen layout has its own drawing; its pictures lie beside it.
  char name[kFolderTextSize];
  std::snprintf(name, sizeof name, "%sdrawing.svg", CurrentMenuLayout().campaignFolder);
  ParseDrawing(GameFilePath(name));
  return true;
}

bool CampaignMenu::ParseDrawing(const char* fullPath) {
  ReadDrawing(fullPath, regionGroups, OnDrawingImage, this);
  // Groups beyond kCampaigns are still drawn and hovered, up to kMaxRegions, but
  // HandleFactionClick passes over them.
  if (GroupCount() > kCampaigns) {
    logMessage("Campaign: the drawing has %d campaigns, only the first %d can be chosen WARNING", GroupCount(),
               kCampaigns);
  }
  return true;
}

bool CampaignMenu::loadDrawingPicture(KGraphic*& slot, const char* href) {
  // The old picture goes first, so a refused name leaves an empty slot and not the picture of an
  // earlier drawing. The return is true even then; the rest of the drawing is still used.
  DropPicture(slot);
  if (!IsPictureNameInside(href) || std::strlen(href) > kMaxPictureName) {
    logMessage("Campaign: the drawing's picture \"%.64s\" is not a name inside the campaign folder, refused FAILED",
               href ? href : "");
    return true;
  }
  const std::string relative = std::string(CurrentMenuLayout().campaignFolder) + href;
  slot = LoadScreenPicture(relative.c_str());
  return true;
}

bool CampaignMenu::LoadLayerImage(int group, const char* href) {
  if (group < 0 || group >= kMaxRegions) return false;
  return loadDrawingPicture(layerPictures[group], href);
}

bool CampaignMenu::LoadBackground(const char* href) { return loadDrawingPicture(backgroundPicture, href); }
bool CampaignMenu::LoadForeground(const char* href) { return loadDrawingPicture(foregroundPicture, href); }

bool CampaignMenu::IsPointInRegion(int group, Vec3 point) const {
  if (group < 0 || group >= GroupCount()) return false;
  return IsPointInGroup(regionGroups[group], point, 0.0f, 0.0f);
}

void CampaignMenu::releaseDrawing() {
  while (!regionGroups.empty()) regionGroups.pop_back();  // last group first
  for (KGraphic*& picture : layerPictures) DropPicture(picture);
  DropPicture(backgroundPicture);
  DropPicture(foregroundPicture);
}

bool CampaignMenu::DrawFactionMap() {
  // The drawing is laid out for its screen layout and drawn at the origin, unscaled.
  const MenuLayout& l = CurrentMenuLayout();
  const float width = static_cast<float>(l.drawingWidth), height = static_cast<float>(l.drawingHeight);
  auto drawWhole = [width, height](KGraphic* picture) {
    if (!picture) return;
    SetWhite(picture);
    picture->renderSubAreaBlendedTransformedF(0, 0, width, height, 0, 0, 0, 1.0f, 1.0f, false, false, 0, 0);
  };
  drawWhole(backgroundPicture);
  // A hovered campaign shows at 0.6, the others at half that.
  for (int k = 0; k < GroupCount() && k < kMaxRegions; ++k) {
    KGraphic* layer = layerPictures[k];
    if (!layer) continue;
    layer->setColor(1, 1, 1, hoverFlags[k] ? 1.0f : 0.5f);
    layer->renderSubAreaBlendedTransformed(0, 0, layer->imageWidth(), layer->imageHeight(),
                                           static_cast<short>(static_cast<int>(layerPositions[k].x)),
                                           static_cast<short>(static_cast<int>(layerPositions[k].y)), 0, 1.0f, 0.6f,
                                           false, false, 0, 0);
    // The colour set above stays with the picture, so white is restored for the next drawing of
    // it.
    SetWhite(layer);
  }
  drawWhole(foregroundPicture);
  return true;
}

bool CampaignMenu::ResetBannerSlide() {
  // Starts just outside the left edge: a banner 400 wide begins at -400.
  bannerX = -PictureWidthOf(bannerPicture);
  bannerSpeed = kBannerStartSpeed;
  return true;
}

// On a screen 1024 wide, a 400 wide banner has its centred place at 312. It starts at -400 and
// moves by 100, 99, 98 and so on; the ninth step brings it to 464, past 412, so it is set to 412
// and turned round at -20 a frame. Six frames later it reaches 292, left of 312, is set to 312 and
// stops.
bool CampaignMenu::SlideBanner() {
  AppController* app = GetAppController();
  if (!app) return true;
  const int bw = PictureWidthOf(bannerPicture), bh = PictureHeightOf(bannerPicture);
  const float centre = (app->screenWidth - bw) * 0.5f;
  bannerX += bannerSpeed;
  if (bannerSpeed > 0) --bannerSpeed;
  if (bannerX > centre + kBannerOvershoot) {
    bannerX = static_cast<int32_t>(centre + kBannerOvershoot);
    bannerSpeed = kBannerReturnSpeed;
  } else if (bannerX < centre && bannerSpeed == kBannerReturnSpeed) {
    bannerX = static_cast<int32_t>(centre);
    // Speed 0 closes the return branch, so the sound below is heard once per slide.
    bannerSpeed = 0;
    // The arrival is heard whatever else is playing.
    if (app->soundOn && app->successSound) app->successSound->playSample();
  }
  if (bannerPicture) {
    SetWhite(bannerPicture);
    bannerPicture->renderSubAreaBlended(0, 0, static_cast<float>(bw), static_cast<float>(bh),
                                        static_cast<short>(bannerX), kBannerTop, false, false);
  }
  return true;
}

bool CampaignMenu::UpdateHover() {
  const AppController* app = GetAppController();
  if (!app) return true;
  // The mouse needs no conversion: the drawing lies at the origin, unscaled, so screen and drawing
  // coordinates agree.
  const Vec3 mouse(static_cast<float>(app->mouseX), static_cast<float>(app->mouseY), 0.0f);
  for (int k = 0; k < GroupCount() && k < kMaxRegions; ++k) hoverFlags[k] = IsPointInRegion(k, mouse) ? 1 : 0;
  return true;
}

bool CampaignMenu::HandleFactionClick() {
  AppController* app = GetAppController();
  // TakeLeftClick stands last because it latches the press; an inactive screen must not use it up.
  if (!active || !app || !app->TakeLeftClick()) return true;
  // Where campaigns overlap the later one is chosen; a group without a campaign picture is none.
  int chosen = -1;
  for (int k = 0; k < GroupCount() && k < kCampaigns; ++k) {
    if (hoverFlags[k]) chosen = k;
  }
  if (chosen < 0) {
    app->PlayInterfaceSound(false);
    return true;
  }
  // Set before the previews are loaded, since LoadPreviews and LoadProgress build their paths from
  // it. MapNumber and GameMode below tie the game to this campaign; SaveProgress refuses to write
  // unless they agree with it.
  chosenCampaign = chosen;
  currentMap = 0;
  maxMap = kDefaultMaxMap;
  MapNumber = chosen;
  CampaignMapChoice = 0;
  GameMode = 1;
  app->StampActionTime();
  app->busyCursor = 1;
  if (GameSession* session = GetGameSession()) {
    // Only flags are set here. A game in memory is to be unloaded; map and players are to be reset
    // if they exist and loaded if they do not.
    if (session->gameDataExists) session->unloadGameDataRequested = 1;
    if (session->mapAndPlayersExist) session->resetMapAndPlayersRequested = 1;
    else session->loadMapAndPlayersRequested = 1;
  }
  LoadPreviews();
  LoadProgress();
  app->PlayInterfaceSound(true);
  return true;
}

void CampaignMenu::goBack() {
  AppController* app = GetAppController();
  SwitchToScreen(ScreenId::MainMenu);
  CampaignMap = -1;
  if (app) {
    // The button is still down from this click; the latch keeps the main menu from taking the same
    // press.
    app->leftClickLatch = 1;
    app->PlayInterfaceSound(true);
  }
}

bool CampaignMenu::HandleBackButton() {
  AppController* app = GetAppController();
  if (!active || !app || !TakeClickIn(*app, Layout().upperBack)) return true;
  goBack();
  return true;
}

// Draws nothing itself: Update paints the hovered button, and this call handles its press in the
// map phase.
bool CampaignMenu::DrawBackButton() { return HandleBackButton(); }

// --- The map phase ----------------------------------------------------------------------------

bool CampaignMenu::DrawMiniMap() {
  const MenuLayout& l = CurrentMenuLayout();
  MiniaturePlacement at;
  at.width = l.miniMapWidth;
  at.left = static_cast<float>(l.miniMapLeft);
  at.top = static_cast<float>(l.miniMapTop);
  at.boxHeight = l.miniMapHeight;
  at.drawingWidth = l.drawingWidth;
  DrawMapMiniature(GetMapManager(), GetPlayerManager(), at);
  return true;
}

bool CampaignMenu::DrawMapList() {
  AppController* app = GetAppController();
  if (!app) return true;
  const CampaignLayout layout = Layout();
  const MenuLayout& l = CurrentMenuLayout();
  // Maps open in order: with five listed and currentMap 2, rows 0 to 2 are drawn.
  for (int i = 0; i < mapCount && i < kMaxMaps && i <= currentMap; ++i) {
    const MapPreview& record = previews[i];
    const ScreenRect row = layout.Row(i);
    float grey = 0.5f;
    int left = l.campaignFillLeft;
    // The choice is tested before the closed state, so a selected row is 0.2 even if its map is
    // inactive. Inactive rows get 0.7 and a left edge of their own, the others 0.5.
    if (record.mapNumber == CampaignMapChoice) {
      grey = 0.2f;
    } else if (!record.Active) {
      grey = 0.7f;
      left = l.campaignInactiveLeft;
    }
    // The banner picture serves here only as the means to draw a plain rectangle; without it the
    // names appear with no fill behind them.
    if (bannerPicture) {
      bannerPicture->renderColorRect(static_cast<float>(left), static_cast<float>(row.y1),
                                     static_cast<float>(l.campaignFillRight), static_cast<float>(row.y2), grey, grey,
                                     grey, 1);
    }
    if (KFont* font = GameFontIn(MouseInside(*app, row) ? hoverTint : Vec3::One)) {
      font->drawLeft(record.Name, l.campaignNameX, l.campaignNameTop + l.campaignRowStep * i, 0);
    }
  }
  return true;
}

bool CampaignMenu::DrawTextPanel() {
  AppController* app = GetAppController();
  if (!app) return true;
  const CampaignLayout layout = Layout();
  const MenuLayout& l = CurrentMenuLayout();
  const float pw = static_cast<float>(PictureWidthOf(textPanelPicture));
  // The picture holds both headings, one above the other: the upper half is placed over the maps,
  // the lower half over the brief.
  const float ph = static_cast<float>(PictureHeightOf(textPanelPicture) / 2);
  DrawImage(textPanelPicture, 0, 0, pw, ph, static_cast<float>(l.headingMapsX), static_cast<float>(l.headingMapsY),
            kBlack);
  DrawImage(textPanelPicture, 0, ph, pw, 2 * ph, static_cast<float>(l.headingBriefX), static_cast<float>(l.headingBriefY),
            kBlack);
  for (const ScreenRect* button : {&layout.start, &layout.lowerBack}) {
    DrawHoveredArea(buttonsPicture, *button, MouseInside(*app, *button) ? hoverTint : Vec3::One);
  }
  return true;
}

bool CampaignMenu::DrawMapBrief() {
  // The text comes from the map manager and not from the preview record, so it follows the map
  // that is loaded rather than the row just clicked.
  const MapManager* map = GetMapManager();
  if (!map) return true;
  const MenuLayout& l = CurrentMenuLayout();
  if (KFont* font = GameFontIn(kBlack)) {
    font->drawMultiLine(map->mapBrief, l.campaignBriefLeft, l.campaignBriefRight, l.campaignBriefTop, KFont::AlignLeft, 0);
  }
  return true;
}

// Asks the session to drop a running game and, with reset, to read map and players anew.
// HandleButtons passes false and sets the reset itself, together with the request to create the
// game.
void CampaignMenu::requestPreviewMap(bool reset) {
  AppController* app = GetAppController();
  if (app) {
    app->StampActionTime();
    app->busyCursor = 1;
  }
  GameSession* session = GetGameSession();
  if (!session) return;
  if (session->gameDataExists) session->unloadGameDataRequested = 1;
  if (reset) session->resetMapAndPlayersRequested = 1;
}

bool CampaignMenu::HandleMapClick() {
  AppController* app = GetAppController();
  if (!active || !app || !app->NewLeftPress()) return true;
  const CampaignLayout layout = Layout();
  for (int i = 0; i < mapCount && i < kMaxMaps; ++i) {
    if (!MouseInside(*app, layout.Row(i))) continue;
    // From here the press belongs to the row, opened or not, so HandleButtons does not answer it
    // with a second sound.
    app->leftClickLatch = 1;
    // A map not yet opened, like a closed one, is refused: its row is not even drawn.
    if (!previews[i].Active || i > currentMap) {
      app->PlayInterfaceSound(false);
      return true;
    }
    app->PlayInterfaceSound(true);
    CampaignMapChoice = i;
    requestPreviewMap(true);
    return true;
  }
  return true;
}

bool CampaignMenu::HandleButtons() {
  AppController* app = GetAppController();
  if (!active || !app || !app->TakeLeftClick()) return true;
  const CampaignLayout layout = Layout();
  if (MouseInside(*app, layout.start) || MouseInside(*app, layout.miniMapArea)) {
    if (MapManager* map = GetMapManager()) map->PrepareStart();
    // Remembers which map is played: NoteCampaignMapLeft hands it to OpenMapAfter after a victory,
    // and does nothing while it is -1.
    CampaignMap = CampaignMapChoice;
    DeactivateAllScreens();  // the chosen campaign stays: the game comes back to its list
    requestPreviewMap(false);
    if (GameSession* session = GetGameSession()) {
      // The reset reads the map again from the running map's folder before the game is made.
      session->resetMapAndPlayersRequested = 1;
      session->createGameDataRequested = 1;
    }
    app->PlayInterfaceSound(true);
    return true;
  }
  if (MouseInside(*app, layout.lowerBack)) {
    goBack();
    return true;
  }
  app->PlayInterfaceSound(false);
  return true;
}

// --- Previews and progress --------------------------------------------------------------------

bool CampaignMenu::LoadPreviews() {
  // mapCount doubles as the index of the record being filled: ReadPreview and ParsePreviewLine
  // work on previews[mapCount], and it is raised only after the file has been read.
  mapCount = 0;
  // Every record starts over, so nothing of another campaign's maps shows in this one's list.
  // What a preview that lacks those lines shows: a name of the map's number, a map that can be played.
  ClearPreviewRecords(previews, kMaxMaps);
  for (int n = 0; n < kMaxMaps; ++n) {
    std::snprintf(previews[n].Name, sizeof previews[n].Name, "map%d", n);
    previews[n].Active = 1;
  }
  // The first missing file ends the list: with map0, map1 and map3 present, two maps are listed.
  while (mapCount < kMaxMaps && CanOpen(PreviewName(chosenCampaign, mapCount))) {
    ReadPreview();
    ++mapCount;
  }
  if (mapCount == kMaxMaps && CanOpen(PreviewName(chosenCampaign, mapCount))) {
    logMessage("Campaign: only the first %d maps of campaign %d are listed WARNING", kMaxMaps, chosenCampaign);
  }
  return true;
}

bool CampaignMenu::ReadPreview() {
  if (mapCount < 0 || mapCount >= kMaxMaps) return true;
  const std::string name = PreviewName(chosenCampaign, mapCount);
  reader.Read(GameFilePath(name.c_str()), [this](const char* line) { ParsePreviewLine(line); });
  return true;
}

bool CampaignMenu::ParsePreviewLine(const char* line) {
  if (!line || mapCount < 0 || mapCount >= kMaxMaps) return true;
  char copy[256];
  CopyText(copy, line);
  ApplyPreviewNameLine(previews[mapCount], copy);
  return true;
}

namespace {
/** save\Campaign\menu<n>\preview.txt of the chosen campaign. */
std::string ProgressName(int32_t campaign) {
  char name[kFolderTextSize];
  std::snprintf(name, sizeof name, "save\\%s\\%s%d\\preview.txt", "Campaign", "menu", campaign);
  return name;
}
}  // namespace

bool CampaignMenu::LoadProgress() {
  // The starting values are set first, so a campaign without a progress file begins with map 0
  // open.
  currentMap = 0;
  maxMap = kDefaultMaxMap;
  reader.Read(GameFilePath(ProgressName(chosenCampaign).c_str()), [this](const char* line) { ParseProgressLine(line); });
  return true;
}

bool CampaignMenu::ParseProgressLine(const char* line) {
  if (!line) return true;
  // Lines with neither key, such as the closing "---", are passed over. A current_map above the
  // number of maps is kept as read; DrawMapList and HandleMapClick stop at mapCount in any case.
  if (const char* v = AfterKey(line, "current_map:")) {
    // Map 0 can always be played: the faction click chooses it.
    currentMap = ParseDecimal(v);
    if (currentMap < 0) currentMap = 0;
  } else if (const char* v = AfterKey(line, "max_map:")) {
    maxMap = ParseDecimal(v);
  }
  return true;
}

bool CampaignMenu::SaveProgress() {
  // The file lies in the folder of the campaign in play, which the game selection names.
  if (chosenCampaign < 0 || GameMode != 1 || MapNumber != chosenCampaign) return false;
  if (CampaignMap == -1 && CampaignMapChoice == -1) return false;
  char folder[kFolderTextSize];
  if (!MakeSaveFolder(folder, -1)) return false;
  const std::string name = std::string(folder) + "preview.txt";
  // A write that fails on the way keeps the progress as it was: an empty file would send the
  // campaign back to its first map.
  ReplacingFile file(GameFilePath(name.c_str()));
  if (file.stream()) std::fprintf(file.stream(), "current_map:%d\rmax_map:%d\r---\r", currentMap, maxMap);
  const bool written = file.commit();
  if (!written) logMessage("Campaign: the progress file %s could not be written FAILED", name.c_str());
  return written;
}

bool CampaignMenu::OpenMapAfter(int32_t played) {
  if (chosenCampaign < 0 || played < 0) return false;
  // The last map that may open is the smaller of mapCount - 1 and maxMap. With six maps and maxMap
  // 4, winning map 1 opens map 2, and winning map 4 stays at 4. Replaying map 0 when currentMap is
  // 3 gives 1, which is not above 3, so no opened map closes again.
  int32_t last = mapCount - 1;
  if (maxMap < last) last = maxMap;
  const int32_t next = played < last ? played + 1 : last;
  if (next > currentMap) currentMap = next;
  return SaveProgress();
}

bool CampaignMenu::Release() {
  for (KGraphic*& picture : campaignPictures) DropPicture(picture);
  for (KGraphic** picture : {&bannerPicture, &textPanelPicture, &buttonsPicture}) DropPicture(*picture);
  releaseDrawing();
  return true;
}

// --- Leaving a campaign map ---------------------------------------------------------------------

namespace {
/** The end-of-game window tells of a human player's victory, alone or with a team. */
bool HumanWon(const TurnManager& turn) {
  // The outcome is read from the window's first line by comparing it with the message texts.
  // Losses are tested first, so a text that stood for both would count as a loss.
  const char* first = turn.endLines[0];
  for (const char* loss : {"LOSER", "TEAM_LOSE_0"}) {
    if (std::strcmp(first, GetGameHost().messageText(loss)) == 0) return false;
  }
  for (const char* win : {"WINNER", "TEAM_WIN_0"}) {
    // An empty first line is no victory, even where the message text is empty too.
    if (first[0] != '\0' && std::strcmp(first, GetGameHost().messageText(win)) == 0) return true;
  }
  return false;
}
}  // namespace

// Has to run while the turn manager still holds the end lines of the finished game; leaveGame
// calls it before it switches screens. Outside a started campaign map it changes nothing.
void NoteCampaignMapLeft() {
  CampaignMenu* menu = GetCampaignMenu();
  if (!menu || CampaignMap == -1 || GameMode != 1 || MapNumber < 0 || MapNumber >= CampaignMenu::kCampaigns) return;
  // The list comes back on the campaign being played, also when a screen passed through during
  // the game (the main menu's resume) cleared the choice.
  if (menu->chosenCampaign != MapNumber) {
    // This reload has to come before OpenMapAfter, which needs this campaign's mapCount, maxMap
    // and currentMap; with another campaign's numbers a wrong map could be opened and saved.
    menu->chosenCampaign = MapNumber;
    menu->LoadPreviews();
    menu->LoadProgress();
  }
  const TurnManager* turn = GetTurnManager();
  if (turn && HumanWon(*turn)) menu->OpenMapAfter(CampaignMap);
}
