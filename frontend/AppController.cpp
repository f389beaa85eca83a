/*
 * Owns the one application controller and serves the interface with input, sounds, the drawn
 * cursor and a frame rate. Input comes from input_ when it is set and from KInput otherwise.
 * PollInput refreshes the mouse position and releases the click latch that TakeLeftClick sets. The
 * cursor pictures and sounds stay null until LoadCursorsAndSounds runs, so drawing and playing
 * check them first.
 */
#include "AppController.h"

#include <cstdio>

#include "AppControllerHost.h"
#include "GameClock.h"
#include "KGraphic.h"
#include "KInput.h"
#include "KSound.h"
#include "KWindow.h"
#include "GamePaths.h"
#include "ProgramObjects.h"
#include "Screens.h"

namespace {

AppController* appController = nullptr;

// The caller owns the returned sound; the controller deletes its two in the destructor.
KSound* LoadInterfaceSound(const char* relative, int32_t volume) {
  KSound* sound = new KSound();
  sound->loadSample(GameFilePath(relative), 0, false, 1);
  sound->setVolume(volume);
  return sound;
}

}  // namespace

AppController* GetAppController() { return appController; }
AppController* AppController::Instance() { return appController; }
void NewAppController() {
  appController = new AppController();
  InstallAppControllerHost();
}
void DeleteAppController() {
  // Undoes NewAppController in reverse order, so the host is removed while the controller still
  // exists.
  RemoveAppControllerHost();
  delete appController;
  appController = nullptr;
}

// The global pointer is assigned only after this returns, so code called from here cannot yet
// reach this object through Instance().
AppController::AppController() {
  // Every field has its default from the class definition, before anything can call back.
  mouseX = -1;
  mouseY = -1;
  clickTiming = ClickTiming(GameTickCount());
  LoadOptions();
  ShowSystemCursor(false);
  ApplyScreenLayout();
}

AppController::~AppController() {
  delete arrowCursorPicture;
  delete busyCursorPicture;
  delete successSound;
  delete failureSound;
}

void AppController::ApplyScreenLayout() {
  // Only exactly 800 x 600 gives layout 0; 1024 x 768, like every other size, gives 1.
  layoutIndex = (screenWidth == 800 && screenHeight == 600) ? 0 : 1;
  std::snprintf(resolutionText, sizeof resolutionText, "%dx%d", screenWidth, screenHeight);
}

KWindow* AppController::GetWindow() { return GetGameWindow(); }

void AppController::LoadCursorsAndSounds() {
  arrowCursorPicture = LoadScreenPicture("data\\Cursor.png");
  busyCursorPicture = LoadScreenPicture("data\\CursorBusy.png");
  successSound = LoadInterfaceSound("data\\success.ogg", SoundVolume());
  failureSound = LoadInterfaceSound("data\\failure.wav", SoundVolume());
  InstallInGameInput(*this);
}

bool AppController::LeftButtonDown() { return input_ ? input_->LeftButtonDown() : KInput::isLeftButtonDown(); }

bool AppController::KeyDown(int key) {
  return input_ ? input_->KeyDown(key) : KInput::isKeyDown(static_cast<KKeyCode>(key));
}

void AppController::WaitKeyReleased(int key) {
  if (input_) input_->WaitKeyReleased(key);
  else KInput::waitKeyReleased(static_cast<KKeyCode>(key));
}

void AppController::PollInput() {
  // The latch is cleared only once the button is up, so it stays set for as long as a taken click
  // is held.
  if (!LeftButtonDown()) leftClickLatch = 0;
  mouseX = input_ ? input_->MouseX() : KInput::getMouseX();
  mouseY = input_ ? input_->MouseY() : KInput::getMouseY();
}

bool AppController::TakeLeftClick() {
  if (!NewLeftPress()) return false;
  leftClickLatch = 1;
  return true;
}

void AppController::PlayInterfaceSound(bool accepted) {
  // The hook is told of the request even when sound is off or another sound is still playing.
  if (soundHook_) soundHook_(soundHookUser_, accepted);
  if (!soundOn) return;
  // A request made while either sound plays is dropped, not queued.
  if ((successSound && successSound->isPlaying()) || (failureSound && failureSound->isPlaying())) return;
  KSound* sound = accepted ? successSound : failureSound;
  if (sound) sound->playSample();
}

// The product is cut to a whole number: a power0 of 8 gives 100, and 5 gives 62 from 62.5.
int32_t AppController::SoundVolume() const { return static_cast<int32_t>(power0 * 12.5f); }

void AppController::ShowSystemCursor(bool shown) {
  if (shown) KInput::showCursor();
  else KInput::hideCursor();
  systemCursorShown = shown;
}

void AppController::DrawCursor() {
  if (busyCursor) {
    // The position passed is 8 pixels left of and above the mouse, so a mouse at (100, 50) gives
    // (92, 42); the arrow is shifted only upwards.
    if (busyCursorPicture)
      busyCursorPicture->renderSubAreaBlendedTransformedF(0, 0, 48, 64, static_cast<float>(mouseX - 8),
                                                          static_cast<float>(mouseY - 8), 0, 1, 1, false, false,
                                                          -24, -32);
  } else if (arrowCursorPicture) {
    arrowCursorPicture->renderSubAreaBlendedTransformedF(0, 0, 32, 64, static_cast<float>(mouseX),
                                                         static_cast<float>(mouseY - 8), 0, 1, 1, false, false, -16,
                                                         -32);
  }
}

bool AppController::ResetFps() {
  fpsFrames = 0;
  fpsStartTick = GameTickCount();
  fps = 0.0f;
  return true;
}

bool AppController::CountFrame() {
  ++fpsFrames;
  const uint32_t now = GameTickCount();
  int32_t elapsed = TickSince(now, fpsStartTick);
  if (elapsed < 0) elapsed = -elapsed;
  // Until more than a second has passed, fps keeps its last value. Then 120 frames over 2000 ms
  // give 60, and counting restarts from now.
  if (elapsed < 1001) return true;
  fps = fpsFrames * 1000.0f / elapsed;
  fpsStartTick = now;
  fpsFrames = 0;
  return true;
}

bool AppController::StampActionTime() {
  lastActionTick = GameTickCount();
  return true;
}
