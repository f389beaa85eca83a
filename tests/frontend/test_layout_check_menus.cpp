// The main menu of the 800 x 600 screen as its layout and the default data's pictures place it
// (the checks of LayoutCheck.h).
#include "LayoutCheck.h"
#include "MainMenu.h"

using namespace layoutcheck;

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

