// The Windows entry point. The arguments are not read.
#include <windows.h>

#include "GameMain.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return RunGame(); }
