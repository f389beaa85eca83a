// The program's whole life: start the engine, read the options, open the window, show the two
// splash pictures, make the program-wide objects and run the frame loop until the window must
// quit, then shut down in a fixed order. WinMain calls it; it is portable so that tests can run it
// on the do-nothing renderer.
#pragma once

/** Runs the game; 0 after a normal end, 1 when the window could not be opened. */
int RunGame();

/** Opens the game window; true when the window reported success. */
bool OpenGameWindow(short width, short height, short depth, bool windowed, const char* title);
