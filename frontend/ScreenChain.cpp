#include "ScreenChain.h"

#include "AppController.h"

void CreateScreens() {}

void InitScreens() {}

bool RunActiveScreen(AppController* app, float power) {
  (void)app;
  (void)power;
  return false;
}

void DeleteScreens() {}
