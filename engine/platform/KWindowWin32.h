// What every Win32 window of the engine shares: the event record built from a message, the
// hook-then-callback step of the window procedures, the accelerator table and the window class.
// Windows build only.
#pragma once

#include <windows.h>

#include "KWindow.h"

/** Fills `event` from one message as the window procedures hand it to the game's callback. */
void fillWindowEvent(KWindowEvent* event, UINT message, WPARAM wParam, LPARAM lParam);

/**
 * Runs the hook, then (with an event built by fillWindowEvent) the callback. False when either
 * stopped the message: the window procedure then answers 0 without its own handling.
 */
bool passMessageToGame(HWND window, UINT message, WPARAM wParam, LPARAM lParam, KWindowMessageHook hook,
                       KWindowEventCallback callback);

/** The two-entry accelerator table (Alt+Return and F10, both K_WINDOW_ACCELERATOR_COMMAND). */
HACCEL createWindowAccelerators();

/**
 * Registers an engine window class: CS_DBLCLKS (so that double clicks arrive as messages), the
 * arrow cursor, the program's icon resource 160, `background` as brush. False when it failed
 * for another reason than an existing class of that name.
 */
bool registerEngineWindowClass(const char* className, WNDPROC procedure, HBRUSH background);

/** Stores (or, with null, forgets) the window object of an engine window. */
void setWindowObject(HWND window, void* object);
void* getWindowObject(HWND window);
