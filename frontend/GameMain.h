// The program's whole life: start the engine, read the options, open the window, show the two
// splash pictures, make the program-wide objects and run the frame loop until the window must
// quit, then shut down in a fixed order. WinMain calls it; it is portable so that tests can run it
// on the do-nothing renderer.
#pragma once

/**
 * Runs the game; 0 after a normal end, 1 when it could not start: the window did not open, or
 * the data folder or a picture that the start-up loads is missing or unreadable (a box says which);
 * 3 when the autoplay seam (AutoPlay.h) stopped on a failure.
 */
int RunGame();

/** Opens the game window; true when the window reported success. */
bool OpenGameWindow(short width, short height, short depth, bool windowed, const char* title);

class KWindow;

/**
 * Test seam: makes the game window in place of the engine's factory (nullptr restores it). The
 * native build has no renderer, so a test gives the loop a window that opens.
 */
void SetGameWindowMaker(KWindow* (*maker)(int rendererKind));

/** Test seam: called at every switch of the music with the track (null: none) and its volume. */
using MusicSwitchHook = void (*)(void* user, const char* track, int volume);
void SetMusicSwitchHook(MusicSwitchHook hook, void* user);
