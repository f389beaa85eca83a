// The 800 x 600 screens as the layout entries and the default data's pictures place them: every
// picture, text and click area inside the screen (and, for the in-game screen, clear of the side
// panel's backdrop where it lies beside the panel), every click area over its picture, and no
// text over another text or icon. Texts are measured with the game font's advances, the longest
// names of the default data standing in for every name.
#include "FightDetails.h"
#include "GameInterface.h"
#include "LayoutCheck.h"


using namespace layoutcheck;

namespace {

const InterfaceLayout& small() { return InterfaceLayoutTable(0); }

}  // namespace

TEST(LayoutCheck800, TheDefaultDataIsThere) {
  ASSERT_FALSE(gametest::testDataFolder().empty()) << "KELVARN_TEST_DATA is not set";
  EXPECT_GT(pngSize("800x600/ENM.png").first, 0);
}

TEST(LayoutCheck800, SidePanelTabsAndRegionView) {
  const InterfaceLayout& l = small();
  // The side panel shown (s = 0): its controls lie on the panel, inside the screen.
  Screen panel(Box{"the panel and its backdrop margin", W - l.panelWidth - l.panelBackdropMargin, 0, W, H});
  const auto tabs = pngSize("tab_text.png");
  for (int tab = 0; tab < 2; ++tab) {
    const int y = l.panelTabsY + tab * l.panelTabStep;
    const Box hit{"tab " + std::to_string(tab), W - l.panelWidth + l.panelTabLeft, y, W + l.panelTabRight,
                  y + l.panelTabHeight};
    // The tab's plaque in the backdrop: from 14 right of the panel's edge to 6 short of its
    // right end, 2 inside the tab's height.
    const Box plaque{"tab plaque", W - l.panelWidth + 14, y, W - 6, y + l.panelTabHeight};
    panel.click(hit, plaque);
    panel.add(Box{"tab label", hit.x1 + l.panelTabLabelX, hit.y1 + l.panelTabLabelY, hit.x1 + l.panelTabLabelX + tabs.first,
                  hit.y1 + l.panelTabLabelY + tabs.second / 2});
  }
  // The move-mode buttons.
  const auto modes = pngSize("800x600/ENM.png");
  for (int k = 0; k < 3; ++k) {
    const int x = l.regionUnitsX + l.moveModeLabelStep * k + l.moveModeLabelX;
    const Box picture{"move-mode button " + std::to_string(k), x, l.moveModeLabelY, x + modes.first / 3,
                      l.moveModeLabelY + modes.second / 2};
    const Box hit{"its hit rectangle", l.regionUnitsX + l.moveModeStep * k + l.moveModeHitLeft, l.moveModeTop,
                  l.regionUnitsX + l.moveModeStep * (k + 1), l.moveModeBottom};
    panel.click(hit, picture);
  }
  // Six unit rows: icon, count, flag and plus/minus side by side within the row; the cards'
  // row below them; the texts below the cards and above the tabs.
  std::vector<Box> icons;
  const auto flag = pngSize("flag.png");
  const int cardsTop = l.regionUnitsY + l.regionCardsY - 13;
  for (int j = 0; j < 6; ++j) {
    const int y = l.regionUnitsY + (l.regionUnitHeight + l.regionUnitGapY) * j;
    const Box icon{"unit icon", l.regionUnitsX, y - 13, l.regionUnitsX + 55, y + 42};
    const Box flagBox{"flag", l.regionUnitsX + l.regionFlagX, y - 8, l.regionUnitsX + l.regionFlagX + flag.first / 2,
                      y - 8 + flag.second};
    const Box buttons{"plus/minus", l.regionUnitsX + l.regionPlusMinusX, y - 5, l.regionUnitsX + l.regionPlusMinusX + 24,
                      y + 28};
    const Box row{"unit row", l.regionUnitsX, y, l.regionUnitsX + l.regionUnitWidth, y + l.regionUnitHeight};
    panel.add(icon), panel.add(flagBox), panel.add(buttons), panel.add(row);
    panel.addText(centred("count", "10/10", l.regionUnitsX + l.regionCountX, y + 7));
    icons.insert(icons.end(), {icon, flagBox, buttons});
    EXPECT_TRUE(buttons.x2 <= row.x2) << "the plus/minus buttons are pressed within the row";
    EXPECT_LE(icon.y2, cardsTop) << "unit row " << j << " above the cards";
  }
  for (int c = 0; c < l.regionCardColumns; ++c) {
    const int x = l.regionUnitsX + l.regionCardStepX * c, y = l.regionUnitsY + l.regionCardsY;
    const Box card{"region card", x, y - 13, x + 40, y + 47};
    panel.add(card);
    panel.addText(centred("card amount", "10", x + 30, y + 32));
    EXPECT_LE(card.y2, l.regionNameY) << "the cards above the region's texts";
  }
  const int x = W - l.regionTextRight;
  const std::string name = longestValue("regions.txt", "RegionName:");
  panel.addText(text("region name", name, x, l.regionNameY));
  panel.addText(text("defence", "defense bonus : 10", x, l.regionDefenceY));
  for (int i = 0; i < 3; ++i) {
    panel.addText(text("production", longestValue("regions.txt", "resource" + std::to_string(i) + ":") + " : 10", x,
                       l.regionProductionY + l.regionProductionStep * i));
  }
  EXPECT_LE(l.regionProductionY + 2 * l.regionProductionStep + kLine, l.panelTabsY) << "the texts above the tabs";
  panel.textsApart(icons);
}

TEST(LayoutCheck800, WarehouseAndShops) {
  const InterfaceLayout& l = small();
  Screen panel(Box{"the panel and its backdrop margin", W - l.panelWidth - l.panelBackdropMargin, 0, W, H});
  const auto title = pngSize("warehouse_title.png"), shopTabs = pngSize("buy_tab.png");
  const Box titleBox{"warehouse title", W - l.warehouseTitleLeft, l.warehouseTitleY,
                     W - l.warehouseTitleLeft + title.first, l.warehouseTitleY + title.second / 2};
  panel.add(titleBox);
  // Fifteen waiting units: the icon and the flag drawn, the cell pressed over the icon.
  for (int i = 0; i < 15; ++i) {
    const int c = i % 3, r = i / 3;
    const int x = l.warehouseX + (l.warehouseCellWidth + l.warehouseGapX) * c;
    const int y = l.warehouseY + (l.warehouseCellHeight + l.warehouseGapY) * r + 10;
    const Box icon{"waiting unit", x + l.warehouseUnitX, y, x + l.warehouseUnitX + 55, y + 55};
    panel.add(icon);
    const auto flag = pngSize("flag.png");
    panel.add(Box{"its flag", x + l.warehouseUnitFlagX, y, x + l.warehouseUnitFlagX + flag.first / 2, y + flag.second});
    const int cardY = l.warehouseY + (l.warehouseCellHeight + l.warehouseGapY) * r + 10;
    panel.add(Box{"waiting card", x + l.warehouseCardX, cardY, x + l.warehouseCardX + 40, cardY + 54});
    panel.add(Box{"its flag", x + l.warehouseCardFlagX, cardY - 5, x + l.warehouseCardFlagX + flag.first / 2,
                  cardY - 5 + flag.second});
    EXPECT_FALSE(overlap(icon, titleBox)) << show(icon);
    const int cx = l.warehouseX + 7 + (l.warehouseCellWidth + l.warehouseGapX + 2) * c;
    const int cy = l.warehouseY + (l.warehouseCellHeight + l.warehouseGapY - 1) * r + 17;
    panel.click(Box{"its cell", cx, cy, cx + l.warehouseCellWidth, cy + l.warehouseCellHeight}, icon);
    EXPECT_LE(icon.y2, l.shopTabsY) << "the waiting units above the shop's tabs";
  }
  // The shop's tabs: each tab pressed over its half of the picture.
  const Box tabsPicture{"shop tabs", W - l.shopTabsLeft, l.shopTabsY, W - l.shopTabsLeft + shopTabs.first,
                        l.shopTabsY + shopTabs.second / 2};
  panel.add(tabsPicture);
  for (int tab = 0; tab < 2; ++tab) {
    const int right = W - tab * 97;
    panel.click(Box{"shop tab", right - 97, l.shopTabsY, right - 7, l.shopTabsY + shopTabs.second / 2}, tabsPicture);
  }
  // Seven card kinds and five unit types, each icon pressed over its picture.
  const auto cards = pngSize("QuickBattle/map0/cards.png");
  for (int n = 0; n < 7; ++n) {
    const int x = l.shopX + l.shopStepX * (n % l.shopColumns), y = l.shopY + l.shopStepY * (n / l.shopColumns) + l.shopTop;
    const Box hit{"shop icon", x, y, x + l.shopStepX, y + l.shopStepY};
    const Box card{"card icon", x, y, x + cards.first / 7, y + cards.second};
    const Box unit{"unit icon", x + l.shopUnitIconX, y, x + l.shopUnitIconX + 55, y + 55};
    panel.click(Box{hit.what, hit.x1, hit.y1, std::min(hit.x2, card.x2), std::min(hit.y2, card.y2)}, card);
    panel.add(unit);
    EXPECT_LE(card.y2, l.descriptionNameY) << "the icons above the description";
  }
  // The description of the longest unit and card names, the hint.
  const int x = l.descriptionX;
  Screen unitText(Box{"the panel", W - l.panelWidth, 0, W, l.panelTabsY});
  unitText.addText(text("unit name", longestValue("units_info.txt", "name:"), x, l.descriptionNameY));
  for (int k = 0; k < 4; ++k) unitText.addText(text("stat", "defense (10)", x, l.descriptionStatsY + l.descriptionLine * k));
  for (int k = 0; k < 3; ++k) {
    unitText.addText(text("cost", longestValue("regions.txt", "resource" + std::to_string(k) + ":") + " (10)", x,
                          l.descriptionCostsY + l.descriptionLine * k));
  }
  unitText.addText(text("recruits", "recruits (10)", x, l.descriptionRecruitsY));
  unitText.textsApart();
  Screen cardText(Box{"the panel", W - l.panelWidth, 0, W, l.panelTabsY});
  cardText.addText(text("card name", longestValue("cards_info.txt", "display_name:"), x, l.descriptionNameY));
  cardText.addText(text("duration", "unlimited", x, l.cardDurationY));
  cardText.addText(text("effect", "inc: (*10)", x, l.cardEffectY));
  for (int k = 0; k < 3; ++k) {
    cardText.addText(text("price", longestValue("regions.txt", "resource" + std::to_string(k) + ":") + "(100)", x,
                          l.cardEffectY + l.descriptionLine + l.cardPricesGap + l.descriptionLine * k));
  }
  cardText.textsApart();
  Screen hint(Box{"the panel and its backdrop margin", W - l.panelWidth - l.panelBackdropMargin, 0, W, l.panelTabsY});
  const char* const lines[4] = {"move mouse over", "any icons above", "to see a", "description here"};
  int widest = 0;
  for (const char* line : lines) widest = std::max(widest, textWidth(line));
  for (int k = 0; k < 4; ++k) hint.addText(text("hint", lines[k], l.hintRight - widest, l.hintY + l.hintStep * k));
  hint.textsApart();
}

TEST(LayoutCheck800, PlayersPanelAndTheBottomBars) {
  const InterfaceLayout& l = small();
  // Beside the side panel's backdrop.
  Screen row(Box{"left of the side panel", 0, 0, W - l.panelWidth - l.panelBackdropMargin, 37});
  const auto icons = pngSize("QuickBattle/map0/resources.png");
  const int cell = icons.first / 2;
  std::vector<Box> iconBoxes;
  row.addText(text("player", longestValue("playerinfo.txt", "PLAYERSNAMES:"), l.playersNameX, l.playersNameY));
  row.addText(text("type", "computer", l.playersTypeX, l.playersTypeY));
  for (int k = 0; k < 4; ++k) {
    // Drawn at the zoom about the cell's centre.
    const int shown = static_cast<int>(cell * l.playersIconZoom);
    const int x = l.playersIconX[k] + (cell - shown) / 2, y = l.playersIconY + (cell - shown) / 2;
    const Box icon{"resource icon", x, y, x + shown, y + shown};
    row.add(icon);
    iconBoxes.push_back(icon);
    row.addText(text("stock", "999(99)", l.playersTextX[k], l.playersTextY));
    const int tx = l.playersTipX + l.playersTipStep * k;
    const Box tip{"tooltip zone", tx, l.playersTipY, tx + l.playersTipWidth, l.playersTipY + l.playersTipHeight};
    EXPECT_TRUE(overlap(tip, icon)) << show(tip) << " away from " << show(icon);
  }
  row.addText(text("kills", "Kills(99) Losts(99)", l.playersKillsX, l.playersStatsY));
  row.addText(text("share", "100%", l.playersShareX, l.playersStatsY));
  row.textsApart(iconBoxes);

  for (int lines : {1, 3}) {
    SCOPED_TRACE(lines);
    const int bar = H - 37 * lines + 9;
    Screen bottom(Box{"left of the side panel", 0, H - 37 * lines, W - l.panelWidth - l.panelBackdropMargin, H});
    const Box button{"end-turn button", l.endTurnX1, bar, l.endTurnX2, bar + 20};
    bottom.add(button);
    bottom.add(Box{"territory bar", 20, bar, 260, bar + 20});
    bottom.addText(centred("end turn", "end turn", (l.endTurnX1 + l.endTurnX2) / 2, bar + 3));
    bottom.addText(textRight("summary", "conquer " + longestValue("regions.txt", "RegionName:"), l.summaryRight, bar + 3));
    bottom.textsApart({Box{"territory bar", 20, bar, 260, bar + 20}});
  }
  Screen arrows(Box{"left of the side panel", 0, 0, W - l.panelWidth - l.panelBackdropMargin, H});
  arrows.add(Box{"right scroll arrow", l.scrollRightX, H / 2 - 50, l.scrollRightX + 32, H / 2 - 18});
}

TEST(LayoutCheck800, InGameMenuAndFightWindow) {
  const InterfaceLayout& l = small();
  const auto box = pngSize("800x600/maxi_msg_box.png"), labels = pngSize("messbox_text.png");
  const int bx = (W - box.first) / 2, by = (H - box.second) / 2;
  Screen screen;
  const Box boxRect{"menu box", bx, by, bx + box.first, by + box.second};
  screen.add(boxRect);
  Screen inBox(boxRect);
  for (int k = 0; k < 6; ++k) {
    const int y = by + l.menuButtonY + labels.second / 6 * k;
    const Box label{"menu button", bx + l.menuButtonX, y, bx + l.menuButtonX + labels.first, y + labels.second / 6};
    inBox.click(label, label);
  }
  // Six players' panel cells, four lines each, the names in the longest of the data.
  const std::string player = longestValue("playerinfo.txt", "PLAYERSNAMES:");
  for (int p = 0; p < 6; ++p) {
    const int c = p % l.menuPanelColumns, r = p / l.menuPanelColumns;
    const int x0 = bx + l.menuPanelX + l.menuPanelStepX * c, y0 = by + l.menuButtonY + l.menuPanelStepY * r;
    inBox.addText(text("player", player, x0, y0));
    const std::string objective = "conquer " + longestValue("regions.txt", "RegionName:") + " (41)";
    for (int n = 1; n <= 4; ++n) inBox.addText(text("objective", objective, x0, y0 + 30 * n));
  }
  inBox.textsApart();
  EXPECT_LE(l.menuBriefRight, box.first);
  // The panels and the briefing right of the box's rule at x 262, inside its frame 15 from its edge.
  EXPECT_GT(l.menuPanelX, 262);
  Screen frame(Box{"inside the box's frame", bx + 15, by + 15, bx + box.first - 15, by + box.second - 15});
  for (int c = 0; c < l.menuPanelColumns; ++c) {
    const std::string objective = "conquer " + longestValue("regions.txt", "RegionName:") + " (41)";
    frame.addText(text("objective", objective, bx + l.menuPanelX + l.menuPanelStepX * c, by + l.menuButtonY + 30));
  }
  frame.textsApart();

  // The step-by-step window: its background; the buttons below the players panel's line; three
  // stacks a side of two units each, their hits points wrapped to the column; the log's first
  // round below the taller column and above the status bar's three lines (later rounds, like
  // more stacks, are seen by scrolling the log with the arrow keys).
  Screen window(Box{"above the status bar", 0, 0, W, H - 3 * 37});
  Screen(Box{"the screen", 0, 0, W, H}).add(Box{"fight window", 0, 0, l.detailsWidth, l.detailsHeight});
  const int cx = W / 2, top = FightDetails::ButtonTop(H, l.detailsButtonsTop);
  EXPECT_GE(top, 37) << "the buttons below the players panel's line";
  const char* const buttons[] = {"Next", "Valid", "Stop", "End Sequence"};
  for (int b = 0; b < 4; ++b) window.addText(text(buttons[b], buttons[b], cx - 250 + 100 * b, top));
  const std::string entry = "10.00x1.00=10.00,";
  int bottom = 0;
  for (bool attacker : {true, false}) {
    const int x = attacker ? l.detailsAttackerX : l.detailsDefenderX;
    const int right = attacker ? l.detailsDefenderX - 5 : W;
    Screen column(Box{"its column", x, 0, right, H});
    column.addText(text("title", attacker ? "attacking" : "defender", x, l.detailsTitleY));
    int y = l.detailsStacksY;
    for (int i = 0; i < 3; ++i) {
      column.addText(text("stack", longestValue("units_info.txt", "name:") + " (4)", x, y));
      column.addText(text("used", "used/sel/amount:10/10/10", x, y + 15));
      column.addText(text("losts", "losts:10", x + l.detailsLostsX, y + l.detailsLostsY));
      column.addText(text("attack", "attack:10", x + l.detailsAttackX, y + l.detailsAttackY));
      column.addText(text("defense", "defense:10", x + l.detailsDefenseX, y + l.detailsDefenseY));
      column.addText(text("speed", "speed:10", x + l.detailsSpeedX, y + l.detailsSpeedY));
      // Two units: the label and an entry on a line, the second entry wrapped below.
      EXPECT_GT(textWidth("hits points:" + entry + entry), l.detailsHitsWidth);
      EXPECT_LE(textWidth(entry + entry), l.detailsHitsWidth) << "two entries a wrapped line";
      column.addText(text("hits", "hits points:" + entry, x, y + l.detailsHitsY));
      column.addText(text("hits", entry, x, y + l.detailsHitsY + 15));
      y += l.detailsHitsY + 2 * 15 + l.detailsStackGap;
    }
    column.textsApart();
    bottom = std::max(bottom, y);
  }
  EXPECT_GE(l.detailsTitleY, top + 20 + 5) << "the titles below the buttons";
  const int logTop = FightDetails::kOpeningScroll + l.detailsLogY + bottom - FightDetails::kOpeningScroll;
  window.addText(text("end", "EndFight => Not Enought units available to defend", l.detailsLogX, logTop - 15));
  for (int k = 1; k <= 11; ++k) {
    window.addText(text("log", "defender Spearmen(0) resist with hp(10.00x1.00=10.00) x damage(1.00) = 10)",
                        l.detailsLogX, logTop + 15 * k));
  }
  window.textsApart();
}
