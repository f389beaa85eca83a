#include <gtest/gtest.h>

#include <string>

#include "AppController.h"
#include "GameMain.h"
#include "GameTestSupport.h"
#include "KSystem.h"
#include "ProgramObjects.h"

namespace {

std::string shownBox;
int recordBox(void*, const char* caption, const char* text) {
  shownBox = std::string(caption) + "|" + text;
  return 1;
}

TEST(GameMain, AWindowThatCannotOpenEndsTheProgramWithAMessage) {
  // The native build has no renderer: its window never opens, as a machine without a usable
  // display driver would behave.
  gametest::TempRoot root;
  root.write("data\\options.txt", "width:800\rheight:600\r");
  void* previousUser = nullptr;
  const KMessageBoxHook previous = getMessageBoxHook(&previousUser);
  setMessageBoxHook(recordBox, nullptr);
  const int result = RunGame();
  setMessageBoxHook(previous, previousUser);

  EXPECT_EQ(result, 1);
  EXPECT_EQ(shownBox, "Kelvarn|The game window (800x600) could not be opened.");
  EXPECT_EQ(GetGameWindow(), nullptr) << "the window object is gone";
  EXPECT_EQ(GetAppController(), nullptr) << "and so is the controller";
  EXPECT_EQ(root.read("data\\options.txt"), "width:800\rheight:600\r") << "the options are left as they were";
}

}  // namespace
