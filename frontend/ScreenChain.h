// The program-wide screens in the order in which the frame loop offers them the frame.
#pragma once

class AppController;

/** Makes the screens' singletons (first frame). */
void CreateScreens();
/** Loads the screens' pictures; the main menu becomes the active screen. */
void InitScreens();
/**
 * Offers the frame to each screen in order, setting the music each wants before its turn; true
 * when a screen was active and took the frame.
 */
bool RunActiveScreen(AppController* app, float power);
/** Destroys the screens in the order they were made. */
void DeleteScreens();
