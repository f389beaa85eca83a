"""Where the game program puts what the drivers press and look at, for each of its screen layouts:
1024 x 768 and 800 x 600. The places follow the program's own layout tables (the in-game one of
game/GameInterface.cpp, the menus' of frontend/MenuLayouts.cpp, the main menu's of
frontend/MainMenu.cpp) and the sizes of the default data's pictures; a driver takes one layout
(menu_drive.use_layout) and reads every place from it.
"""

# The pictures that the 800 x 600 layout has its own copies of, in data/800x600/.
OWN_PICTURES = {"splash_screen.png", "mainmenu.png", "maxi_msg_box.png", "ENM.png", "options.png",
                "loadscreen.png", "quickbattleMenu1.png", "quickbattleMenu2.png", "mapmenu_types.png",
                "mapmenu_vars.png"}
STRIP = 37  # a line of the players panel and of the status bar


def _menu(bx, by, row):
    """The main menu with its buttons' column at (bx, by), rows `row` high (sliding button i from
    by + row i): a press in the middle of the right half of each button."""
    at = lambda i: (bx + (row * 15) // 8, by + row * i + row // 2)
    return dict(BUTTON_X=bx, BUTTON_Y=by, ROW=row, QB_BUTTON=at(0), CAMPAIGN_BUTTON=at(1), LOAD_AT=at(2),
                OPTIONS_AT=at(3), QUIT_AT=at(4))


def _box(w, h, box=(280, 250), ok=(80, 32)):
    """The menus' confirmation box (data/msgbox.png) and its OK button on a w x h screen."""
    bx, by = (w - box[0]) // 2, (h - 2 * box[1]) // 2 + 75
    return dict(BOX_AT=(bx, by), OK_AT=(bx + 30, by + 200), OK_CLICK=(bx + 30 + ok[0] // 2 - 2, by + 200 + ok[1] // 2))


def _in_game(w, h, panel, margin, backdrop_x, backdrop_step, end_turn, right_arrow, tabs, tab_x, shop, shop_step,
             shop_tabs_y, waiting, modes, labels, details_lowest):
    """The in-game screen with the side panel shown and three status lines."""
    left = w - panel - margin
    bar = h - 3 * STRIP + 9
    tab_y = lambda tab: tabs[0] + (tabs[1] if tab else 0) + tabs[2] // 2
    return dict(
        PANEL_LEFT=left, PANEL_WIDTH=panel,
        # The side panel's backdrops in the interface picture: the warehouse's, the region view's.
        WAREHOUSE_BACKDROP=backdrop_x + backdrop_step, REGION_BACKDROP=backdrop_x + 2 * backdrop_step,
        END_TURN=(end_turn[0], bar, end_turn[1], bar + 20), RIGHT_ARROW_X=right_arrow,
        REGION_TAB=(tab_x, tab_y(0)), WAREHOUSE_TAB=(tab_x, tab_y(1)),
        SHOP_ICON=shop, SHOP_STEP=shop_step, WAITING_ITEM=waiting,
        UNITS_TAB_HALF=(w - 50, shop_tabs_y + 13), CARDS_TAB_HALF=(w - 150, shop_tabs_y + 13),
        # Move-mode button k: pressed at (x + step k + dx, y); its picture at (x + step k + dx, y).
        MODE_BUTTONS=modes, MODE_LABELS=labels,
        VIEW=(0, STRIP, w - panel, h - 3 * STRIP),
        # The step-by-step fight window's buttons: 350 above the middle, at the lowest the layout's.
        DETAIL_TOP=max(details_lowest, h // 2 - 350), DETAIL_CX=w // 2)


LAYOUTS = {
    1024: dict(
        W=1024, H=768, OWN="", MAPS="1024x768", NEUTRAL=(40, 740), TITLE_AT=(162, 50),
        **_menu(694, 288, 80), **_box(1024, 768),
        BACK_CLICK=(886, 721), BACK_RECT=(786, 705, 986, 737),
        QB_BUTTONS={"start": (555, 705, 755, 737), "back": (786, 705, 986, 737), "random map": (545, 363, 945, 389),
                    "sort by name": (602, 36, 728, 58), "sort by players": (765, 36, 920, 58),
                    "scroll up": (949, 32, 989, 58), "scroll down": (949, 363, 989, 389)},
        # The list's rows: from x, row 0 of an unscrolled list at y, to right; a short list rests
        # at rest - 30 n lower; a probe inside the name box; the window's grey above the rows.
        QB_LIST=dict(x=560, y=83, right=945, rest=256, probe=260), QB_GREY_AT=(700, 100), START_AT=(600, 712),
        # The load screen's row k from y + step k, its box from x1 to x2, pressed up to zone.
        SAVE_ROWS=dict(y=83, step=30, height=26, x1=60, x2=950, zone=945), LOAD_BELOW=(400, 700),
        **_in_game(1024, 768, 202, 52, 10, 380, (695, 805), 768, (683, 40, 40), 920, (833 + 22, 346 + 30), (45, 60),
                   297, (826 + 7 + 27, 20 + 17 + 21), (826, 60, 35, 57), (826, 61, 11, 39), 10)),
    800: dict(
        W=800, H=600, OWN="800x600/", MAPS="800x600", NEUTRAL=(40, 580), TITLE_AT=(50, 50),
        **_menu(530, 269, 64), **_box(800, 600),
        BACK_CLICK=(690, 566), BACK_RECT=(600, 550, 780, 582),
        QB_BUTTONS={"start": (404, 550, 584, 582), "back": (600, 550, 780, 582), "random map": (412, 240, 732, 266),
                    "sort by name": (410, 14, 536, 36), "sort by players": (556, 14, 711, 36),
                    "scroll up": (740, 14, 780, 40), "scroll down": (740, 240, 780, 266)},
        QB_LIST=dict(x=418, y=54, right=728, rest=172, probe=200), QB_GREY_AT=(600, 80), START_AT=(494, 566),
        SAVE_ROWS=dict(y=60, step=48, height=42, x1=36, x2=738, zone=738), LOAD_BELOW=(504, 548),
        **_in_game(800, 600, 158, 40, 7, 297, (486, 596), 564, (532, 34, 31), 725, (645 + 19, 252 + 20 + 30), (38, 60),
                   245, (645 + 7 + 20, 22 + 17 + 16), (645, 47, 28, 45), (645, 47, 10, 25), 44)),
}
