// The menu screens of the 800 x 600 screen as their layout entries and the default data's pictures
// place them (the checks of LayoutCheck.h): the main menu and its boxes, the options screen, the
// quick battle menu, the load screen and the campaign screen's two phases. Where a click area
// presses a picture painted into a screen's backdrop (a button's plaque, a window cut into the
// backdrop, a panel), the backdrop's own pixels show that the picture lies there.
#include <map>
#include <regex>

#include "CampaignMenu.h"
#include "LayoutCheck.h"
#include "MainMenu.h"
#include "MenuLayouts.h"
#include "MessageTable.h"
#include "OptionsMenu.h"
#include "SaveGames.h"

using namespace layoutcheck;

namespace {

const MenuLayout& small() { return MenuLayoutTable(0); }

/** The texts of data\msgbox.txt by key. */
std::string messageText(const std::string& key) {
  std::ifstream in(fs::path(gametest::testDataFolder()) / "msgbox.txt", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = all.find(key + ":");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 1;
  return all.substr(from, all.find('\r', from) - from);
}

/** The longest brief of the maps in `maps` wrapped from left to right: its lines. */
int briefLines(const std::string& maps, int left, int right) {
  int most = 0;
  for (const std::string& brief : valuesOf("regions.txt", "MapBrief:", maps)) {
    most = std::max(most, wrappedLines(brief, right - left));
  }
  return most;
}

/** The brighter parchment of a panel, not the leather or the dark ground around it. */
void expectOnPanel(const DataPicture& picture, const Box& b) {
  for (int x : {b.x1, b.x2 - 1}) {
    for (int y : {b.y1, b.y2 - 1}) EXPECT_GT(picture.brightness(x, y), 150) << show(b) << " at " << x << ", " << y;
  }
}

/** The dark leather or ground (below `limit`: the settings grid's ground is a mid-tone). */
void expectOnDark(const DataPicture& picture, const Box& b, int limit = 110) {
  for (int x : {b.x1, b.x2 - 1}) {
    for (int y : {b.y1, b.y2 - 1}) EXPECT_LT(picture.brightness(x, y), limit) << show(b) << " at " << x << ", " << y;
  }
}

}  // namespace

TEST(LayoutCheck800, MainMenuButtonsAndBoxes) {
  const auto buttons = pngSize("800x600/mainmenu.png");
  const auto title = pngSize("name.png");
  EXPECT_EQ(pngSize("800x600/splash_screen.png"), std::make_pair(W, H));
  const MainMenuLayout l = ComputeMainMenuLayout(W, buttons.first, buttons.second, 0);
  Screen screen;
  screen.add(Box{"title", (W - title.first) / 2, 50, (W - title.first) / 2 + title.first, 50 + title.second});
  const ScreenRect resume = l.Resume();
  screen.add(Box{"resume", resume.x1, resume.y1, resume.x2, resume.y2});
  for (int i = 0; i < MainMenu::kSlidingButtons; ++i) {
    const ScreenRect b = l.Button(i);
    screen.add(Box{"button " + std::to_string(i), b.x1, b.y1, b.x2, b.y2});
  }
  EXPECT_GE(resume.y1, 50 + title.second) << "the buttons begin under the title";
  // The menu box, its lines and OK (the box picture is the same at both sizes).
  const auto box = pngSize("msgbox.png"), ok = pngSize("buttonOK.png");
  const int bx = (W - box.first) / 2, by = (H - 2 * box.second) / 2 + 75;
  screen.add(Box{"menu box", bx, by, bx + box.first, by + box.second});
  screen.add(Box{"OK", bx + 30, by + 200, bx + 30 + ok.first, by + 200 + ok.second});
}

TEST(LayoutCheck800, OptionsScreen) {
  const DataPicture background("800x600/options.png");
  EXPECT_EQ(background.width(), W);
  EXPECT_EQ(background.height(), H);
  const auto toggles = pngSize("options_menu.png");
  const OptionsLayout o = ComputeOptionsLayout(0, toggles.first, toggles.second);
  Screen screen;
  const Box fullscreen = boxOf("full-screen toggle", o.fullscreen), sound = boxOf("sound toggle", o.sound);
  const Box back = boxOf("back button", o.back);
  screen.add(fullscreen), screen.add(sound), screen.click(back, back);
  expectPlaque(background, back);
  EXPECT_FALSE(overlap(fullscreen, sound));
  EXPECT_FALSE(overlap(sound, back));
  // The notice box over the screen, its two lines inside it.
  const auto box = pngSize("msgbox.png"), ok = pngSize("buttonOK.png");
  const MessageBoxLayout m = ComputeMessageBoxLayout(W, H, box.first, box.second, ok.first, ok.second,
                                                     MessageBoxView::kMenuShift);
  const Box boxRect{"notice box", m.boxX, m.boxY, m.boxX + box.first, m.boxY + box.second};
  screen.add(boxRect);
  Screen inBox(boxRect);
  inBox.click(boxOf("OK", m.ok), boxOf("OK", m.ok));
  for (const char* key : {"FULLSCREEN", "WINDOWED"}) inBox.addText(centred(key, messageText(key), W / 2, m.textY));
  inBox.addText(centred("EFFECTIVE", messageText("EFFECTIVE"), W / 2, m.textY + 20));
}

TEST(LayoutCheck800, QuickBattleMenu) {
  const MenuLayout& l = small();
  const DataPicture backdrop("800x600/quickbattleMenu1.png"), overlay("800x600/quickbattleMenu2.png");
  EXPECT_EQ(backdrop.width(), W);
  EXPECT_EQ(overlay.height(), H);
  Screen screen;
  // The buttons, each pressed on its plaque of the overlay.
  const struct {
    const char* what;
    ScreenRect rect;
  } buttons[] = {{"start", l.start},          {"back", l.back},        {"random map", l.randomMap},
                 {"sort by name", l.sortByName}, {"sort by players", l.sortByPlayers},
                 {"scroll up", l.scrollUp},   {"scroll down", l.scrollDown}};
  std::vector<Box> buttonBoxes;
  for (const auto& b : buttons) {
    const Box button = boxOf(b.what, b.rect);
    screen.click(button, button);
    expectPlaque(overlay, button);
    buttonBoxes.push_back(button);
  }
  for (size_t i = 0; i < buttonBoxes.size(); ++i) {
    for (size_t j = i + 1; j < buttonBoxes.size(); ++j) EXPECT_FALSE(overlap(buttonBoxes[i], buttonBoxes[j]));
  }
  screen.click(boxOf("the scroll track", l.scrollTrack), Box{"the arrows' column", l.scrollUp.x1, l.scrollUp.y1,
                                                             l.scrollDown.x2, l.scrollDown.y2});

  // The preview window and the list window are cut into the backdrop; a map (and a square one)
  // is drawn inside the first.
  const Box preview{"preview window", l.previewLeft, l.previewTop, l.previewLeft + l.previewWidth,
                    l.previewTop + l.previewBoxHeight};
  expectWindow(backdrop, preview);
  EXPECT_TRUE(within(Box{"square map", l.previewLeft + l.previewSquareOffset, l.previewTop,
                         l.previewLeft + l.previewSquareOffset + l.previewSquareWidth,
                         l.previewTop + l.previewSquareWidth * 3 / 4}, preview));
  const Box list = boxOf("list window", l.listWindow);
  expectWindow(backdrop, list);
  screen.add(preview), screen.add(list);
  screen.addText(centred("map name", longestValue("preview.txt", "Name:", "QuickBattle/"), l.mapNameX, l.mapNameY));
  EXPECT_LE(l.mapNameY + 18, l.previewTop) << "the map's name above the preview";

  // A list of up to six maps rests inside the window; the thumb stays in its track for 1 to 20.
  const std::string name = longestValue("preview.txt", "Name:", "QuickBattle/");
  for (int n = 1; n <= 6; ++n) {
    const int scroll = l.listRestBase - 30 * n;
    for (int k = 0; k < n; ++k) {
      const int y = l.listY + scroll + 30 * k;
      const Box row{"list row", l.listX, y, l.listX + l.listRowWidth, y + 26};
      EXPECT_TRUE(within(row, list)) << n << " maps: " << show(row);
      const Box nameBox{"name box", l.listX, y, l.listX + l.listRowNameWidth, y + 26};
      const Box playersBox{"players box", l.listX + l.listRowPlayersLeft, y, row.x2, y + 26};
      const int top = l.listTextTop + scroll + 30 * k;
      EXPECT_TRUE(within(text("name", name, l.listNameTextX, top), nameBox));
      EXPECT_TRUE(within(text("players", "6 players", l.listPlayersTextX, top), playersBox));
    }
  }
  for (int n = 1; n <= 20; ++n) {
    // The offset of n maps: from the lowest to 0, or the lowest alone where that is above 0.
    const int lowest = l.listRestBase - 30 * n;
    for (int scroll : {lowest, std::max(lowest, 0)}) {
      const int top = static_cast<int>(l.thumbTrackTop - l.thumbRate * scroll - 3);
      EXPECT_TRUE(within(Box{"thumb", l.thumbX, top, l.thumbX + 26, top + 26},
                         Box{"between the arrows", l.scrollTrack.x1, l.scrollUp.y2, l.scrollTrack.x2, l.scrollDown.y1}))
          << n << " maps, offset " << scroll;
    }
  }

  // The map's brief under the list, above the grid; six players' rows on the left, their names
  // and teams, each side in its zone.
  const int briefBottom = l.briefTop + 18 * briefLines("QuickBattle/", l.briefLeft, l.briefRight);
  EXPECT_LE(briefBottom, l.gridTop) << "the brief above the grid";
  EXPECT_GE(l.briefTop, l.randomMap.y2);
  screen.add(Box{"brief", l.briefLeft, l.briefTop, l.briefRight, briefBottom});
  const std::string player = longestValue("playerinfo.txt", "PLAYERSNAMES:");
  const std::string team = longestValue("playerinfo.txt", "TEAMNAME:");
  std::vector<Box> swatches;
  for (int p = 0; p < 6; ++p) {
    const int top = l.playersTop + l.playersStep * p;
    const Box swatch{"colour", l.swatchX, top, l.swatchX + l.swatchWidth, top + l.swatchHeight};
    screen.add(swatch);
    swatches.push_back(swatch);
    const int centre = (l.nameLeft + l.nameRight) / 2;
    const Box nameZone{"name zone", l.nameLeft, l.zonesTop + l.zonesStep * p, l.nameRight,
                       l.zonesTop + l.zonesStep * (p + 1)};
    const Box sideZone{"side zone", l.sideLeft, nameZone.y1, l.sideZoneRight, nameZone.y1 + l.zonesHeight};
    screen.add(nameZone), screen.add(sideZone);
    // With teams: the name and the team, each on its line, in the name's zone.
    for (const Box& t : {centred("player", player, centre, top + l.teamNameY), centred("team", team, centre, top + l.teamLineY),
                         centred("player", player, centre, top + l.playerTextY)}) {
      EXPECT_TRUE(within(t, nameZone)) << show(t);
    }
    screen.addText(centred("team", team, centre, top + l.teamLineY));
    screen.addText(centred("player", player, centre, top + l.teamNameY));
    for (const char* side : {"Computer", "Human"}) {
      const Box t = centred("side", side, (l.sideLeft + l.sideRight) / 2, top + l.playerTextY);
      EXPECT_TRUE(within(t, sideZone)) << show(t) << " pressed outside " << show(sideZone);
    }
    screen.addText(centred("side", "Computer", (l.sideLeft + l.sideRight) / 2, top + l.playerTextY));
    EXPECT_LE(sideZone.x2, l.start.x1) << "the players on the left half";
  }

  // The grid: its labels and cells from their pictures, on the grid's dark ground, above the
  // buttons.
  const auto labels = pngSize("800x600/mapmenu_types.png"), cells = pngSize("800x600/mapmenu_vars.png");
  const int lh = labels.second / 5, cw = cells.first, ch = cells.second / 13;
  for (int r = 0; r < 5; ++r) {
    const int top = l.gridTop + (lh + l.gridGap) * r;
    const Box label{"grid label", l.gridLeft, top, l.gridLeft + labels.first, top + lh};
    screen.add(label);
    expectOnDark(backdrop, label, 160);
    for (int c = 0; c < 3; ++c) {
      const Box cell{"grid cell", l.gridLeft + labels.first + cw * c, top, l.gridLeft + labels.first + cw * (c + 1), top + ch};
      screen.click(cell, cell);
      expectOnDark(backdrop, cell, 160);
      EXPECT_LE(cell.y2, l.start.y1) << "the grid above the buttons";
    }
  }
  screen.textsApart(swatches);
}

TEST(LayoutCheck800, LoadScreen) {
  const MenuLayout& l = small();
  const DataPicture background("800x600/loadscreen.png");
  EXPECT_EQ(background.width(), W);
  EXPECT_EQ(background.height(), H);
  Screen screen;
  const Box back = boxOf("back button", l.back);
  screen.click(back, back);
  expectPlaque(background, back);
  // Every row the screen shows, on the list's leather; its texts inside it, none over another;
  // it is pressed over its box.
  const std::string map = longestValue("preview.txt", "Name:", "QuickBattle/");
  int shown = 0;
  for (int k = 0; k < kMaxListedSaves; ++k) {
    if (!SaveRowShown(W, k)) continue;
    ++shown;
    const int top = l.saveRowsTop + l.saveRowStep * k;
    const Box row{"save row", l.saveRowLeft, top, l.saveRowRight, top + l.saveRowHeight};
    screen.click(Box{"its zone", l.saveRowLeft, top, l.saveZoneRight, top + l.saveRowHeight}, row);
    expectOnDark(background, Box{row.what, row.x1 - 2, row.y1 - 2, row.x2 + 2, row.y2 + 2});
    Screen inRow(row);
    inRow.addText(text("save", map, l.saveNameX, top + l.saveTextTop));
    inRow.addText(text("time", "saved time: Wednesday 30 September 2026 - 23:59:59", l.saveTimeX, top + l.saveTimeTop));
    inRow.addText(text("map", "map: " + map, l.saveMapX, top + l.saveTextTop));
    inRow.addText(text("players", "6 players", l.savePlayersX, top + l.saveTextTop));
    inRow.textsApart();
    EXPECT_LE(row.y2, back.y1);
  }
  EXPECT_EQ(shown, 9);
  const Box thumb{"thumb", l.saveThumbX, l.saveThumbY, l.saveThumbX + 26, l.saveThumbY + 26};
  screen.add(thumb);
  expectOnDark(background, thumb);
}

TEST(LayoutCheck800, CampaignFactionsAndMaps) {
  const MenuLayout& l = small();
  // The faction drawing: its background fills the screen; each realm's region is pressed over
  // the realm's picture.
  EXPECT_EQ(pngSize("800x600/Campaign/realm_0.png").first > 0, true);
  std::ifstream in(fs::path(gametest::testDataFolder()) / "800x600/Campaign/drawing.svg", std::ios::binary);
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(svg.find("width=\"800\" height=\"600\" xlink:href=\"background.jpg\""), std::string::npos);
  const std::regex image(R"re(id="realm_(\d+)" x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)")re");
  const std::regex path(R"re(id="realm_outline_(\d+)" fill="none" d="([^"]*)")re");
  std::map<int, Box> realms;
  Screen screen;
  for (std::sregex_iterator m(svg.begin(), svg.end(), image), end; m != end; ++m) {
    const int x = std::stoi((*m)[2]), y = std::stoi((*m)[3]);
    realms[std::stoi((*m)[1])] = Box{"realm " + (*m)[1].str(), x, y, x + std::stoi((*m)[4]), y + std::stoi((*m)[5])};
    screen.add(realms[std::stoi((*m)[1])]);
  }
  EXPECT_EQ(realms.size(), 3u);
  int regions = 0;
  for (std::sregex_iterator m(svg.begin(), svg.end(), path), end; m != end; ++m, ++regions) {
    const std::string d = (*m)[2];
    const std::regex point(R"((\d+),(\d+))");
    Box region{"its region", W, H, 0, 0};
    for (std::sregex_iterator p(d.begin(), d.end(), point), e; p != e; ++p) {
      region.x1 = std::min(region.x1, std::stoi((*p)[1])), region.y1 = std::min(region.y1, std::stoi((*p)[2]));
      region.x2 = std::max(region.x2, std::stoi((*p)[1])), region.y2 = std::max(region.y2, std::stoi((*p)[2]));
    }
    screen.click(region, realms[std::stoi((*m)[1])]);
  }
  EXPECT_EQ(regions, 3);
  const auto banner = pngSize("Campaign/select_your_faction.png");
  screen.add(Box{"banner", (W - banner.first) / 2, 27, (W - banner.first) / 2 + banner.first, 27 + banner.second});

  // The map phase on each campaign's picture: the upper back button's plaque; the mini map on
  // its dark ground inside the area that starts the map; the list's rows and the headings on
  // their panels; the brief on its panel, above Start and the lower back button (the quick
  // battle overlay's plaques).
  const DataPicture buttons("800x600/quickbattleMenu2.png");
  const CampaignLayout c = ComputeCampaignLayout(0);
  const auto headings = pngSize("Campaign/campaign_screen_text.png");
  const std::string name = longestValue("preview.txt", "Name:", "Campaign/");
  for (int k = 0; k < CampaignMenu::kCampaigns; ++k) {
    SCOPED_TRACE(k);
    const DataPicture picture("800x600/Campaign/campaign" + std::to_string(k) + ".png");
    EXPECT_EQ(picture.width(), W);
    Screen phase;
    const Box upper = boxOf("upper back button", c.upperBack);
    phase.click(upper, upper);
    expectPlaque(picture, upper);
    const Box mini{"mini map", l.miniMapLeft, l.miniMapTop, l.miniMapLeft + l.miniMapWidth, l.miniMapTop + l.miniMapHeight};
    phase.click(boxOf("start area", c.miniMapArea), boxOf("start area", c.miniMapArea));
    EXPECT_TRUE(within(mini, boxOf("start area", c.miniMapArea)));
    expectOnDark(picture, Box{mini.what, mini.x1 - 1, mini.y1 - 1, mini.x2 + 1, mini.y2 + 1});
    const Box mapsHeading{"maps heading", l.headingMapsX, l.headingMapsY, l.headingMapsX + headings.first,
                          l.headingMapsY + headings.second / 2};
    const Box briefHeading{"brief heading", l.headingBriefX, l.headingBriefY, l.headingBriefX + headings.first,
                           l.headingBriefY + headings.second / 2};
    expectOnPanel(picture, mapsHeading), expectOnPanel(picture, briefHeading);
    phase.add(mapsHeading), phase.add(briefHeading);
    for (int i = 0; i < 7; ++i) {
      const ScreenRect hit = c.Row(i);
      const Box fill{"row", l.campaignFillLeft, hit.y1, l.campaignFillRight, hit.y2};
      phase.click(boxOf("row's zone", hit), fill);
      expectOnPanel(picture, fill);
      EXPECT_GE(fill.y1, mapsHeading.y2);
      phase.addText(text("map", name, l.campaignNameX, l.campaignNameTop + l.campaignRowStep * i));
      EXPECT_LE(l.campaignNameX + textWidth(name), fill.x2) << "the name inside its row";
    }
    const int lines = briefLines("Campaign/", l.campaignBriefLeft, l.campaignBriefRight);
    const Box brief{"brief", l.campaignBriefLeft, l.campaignBriefTop, l.campaignBriefRight, l.campaignBriefTop + 18 * lines};
    expectOnPanel(picture, brief);
    EXPECT_GE(brief.y1, briefHeading.y2);
    EXPECT_LE(brief.y2, c.start.y1);
    phase.add(brief);
    for (const ScreenRect& b : {c.start, c.lowerBack}) {
      phase.click(boxOf("button", b), boxOf("button", b));
      expectPlaque(buttons, boxOf("button", b));
      EXPECT_FALSE(overlap(boxOf("button", b), mini));
    }
    phase.textsApart();
  }
}
