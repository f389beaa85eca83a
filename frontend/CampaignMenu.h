// The campaign screen. In the faction phase it shows the campaign drawing
// (data\Campaign\drawing.svg), one region per campaign, the one under the mouse highlighted,
// with the banner sliding in; a click chooses that campaign. In the map phase it shows the
// campaign's picture, the list of its maps (read from their previews; the progress file says how
// far down the list maps may be chosen), the chosen map in miniature with its brief, Start and
// Back. Like the quick battle menu it loads no map itself: it sets the game selection and asks
// the game session.
//
// The progress file save\Campaign\menu<n>\preview.txt holds "current_map:", "max_map:" and
// "---"; winning a campaign map opens the next one in it.
#pragma once

#include <cstdint>
#include <vector>

#include "GameTypes.h"
#include "KeyValueReader.h"
#include "MapDrawing.h"
#include "Screens.h"
#include "Vec3.h"

class KGraphic;

/** Where the screen's buttons and rows lie for a screen layout (0: 800 x 600; MenuLayouts.h). */
struct CampaignLayout {
  ScreenRect upperBack, start, lowerBack;
  ScreenRect miniMapArea;  ///< a press inside it starts the chosen map too
  int rowTop = 0, rowHeight = 0, rowStep = 0, rowLeft = 0, rowRight = 0;

  /** The hover and click rectangle of list row i. */
  ScreenRect Row(int i) const;
};

CampaignLayout ComputeCampaignLayout(int layoutIndex);

class CampaignMenu {
 public:
  static constexpr int kCampaigns = 3;  ///< one picture each
  static constexpr int kMaxMaps = 20;
  static constexpr size_t kFileLimit = 2048;
  static constexpr int32_t kDefaultMaxMap = 4;

  CampaignMenu();
  ~CampaignMenu();
  CampaignMenu(const CampaignMenu&) = delete;
  CampaignMenu& operator=(const CampaignMenu&) = delete;

  /** Pictures, banner, drawing and the initial state (start-up). */
  bool Init();
  /** The frame, while active; false (and nothing done) while inactive. */
  bool Update();

  // The faction drawing.
  bool LoadDrawing();
  bool ParseDrawing(const char* fullPath);
  bool LoadLayerImage(int group, const char* href);
  bool LoadBackground(const char* href);
  bool LoadForeground(const char* href);
  bool IsPointInRegion(int group, Vec3 point) const;
  int GroupCount() const { return static_cast<int>(regionGroups.size()); }

  // The campaign's maps and the player's progress in it.
  bool LoadPreviews();
  bool ReadPreview();
  bool ParsePreviewLine(const char* line);
  bool LoadProgress();
  bool ParseProgressLine(const char* line);
  /** Writes the progress file of the chosen campaign; false when it could not be written whole. */
  bool SaveProgress();
  /**
   * The campaign map `played` was won: the map after it may be chosen from now on (never beyond
   * the campaign's last map or its max map), and the progress file is written.
   */
  bool OpenMapAfter(int32_t played);

  // The steps of a frame.
  bool ResetBannerSlide();
  bool DrawFactionMap();
  bool SlideBanner();
  bool UpdateHover();
  bool HandleFactionClick();
  bool HandleBackButton();
  bool DrawBackButton();
  bool DrawMiniMap();
  bool DrawMapList();
  bool DrawTextPanel();
  bool DrawMapBrief();
  bool HandleMapClick();
  bool HandleButtons();

  bool Release();
  CampaignLayout Layout() const;
  /** The name of map CampaignMapChoice in the list; false when the list has no such map. */
  bool ChosenMapName(char* out, size_t size) const;

  KeyValueReader reader{kFileLimit};  ///< previews and progress
  int32_t mapCount = 0;
  MapPreview previews[kMaxMaps];
  int32_t currentMap = 0;
  int32_t maxMap = kDefaultMaxMap;
  int32_t chosenCampaign = -1;
  uint8_t active = 0;
  Vec3 hoverTint;
  KGraphic* campaignPictures[kCampaigns] = {};
  KGraphic* textPanelPicture = nullptr;
  KGraphic* buttonsPicture = nullptr;  ///< data\quickbattleMenu2.png: Start and Back are cut from it
  Vec3 layerPositions[kMaxRegions];
  std::vector<DrawingGroup> regionGroups;
  KGraphic* layerPictures[kMaxRegions] = {};
  KGraphic* backgroundPicture = nullptr;
  KGraphic* foregroundPicture = nullptr;
  uint8_t hoverFlags[kMaxRegions] = {};
  KGraphic* bannerPicture = nullptr;
  int32_t bannerX = 0;
  int32_t bannerSpeed = 0;

 private:
  /** The drawing's picture `href` into `slot`; a name that would leave the folder gives an empty picture. */
  bool loadDrawingPicture(KGraphic*& slot, const char* href);
  void releaseDrawing();
  /** Back to the main menu (either back button). */
  void goBack();
  /** Asks the session for the chosen map as the preview, the game data given up. */
  void requestPreviewMap(bool reset);
  void installMapLinks();
  void removeMapLinks();

  bool (*previousListedMapName_)(char* out, size_t size) = nullptr;
};

CampaignMenu* GetCampaignMenu();
void NewCampaignMenu();
void DeleteCampaignMenu();

/**
 * A finished campaign map is left for the campaign screen: the screen lists the played campaign
 * again and, when a human player won the map, the map after it is opened in the progress file.
 * Called while CampaignMap still names the played map.
 */
void NoteCampaignMapLeft();
