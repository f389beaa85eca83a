// The main of every test program. A modal message box would block an automated run until someone
// dismissed it: here every box is printed instead, and the test that caused it fails.
#include <gtest/gtest.h>

#include <cstdio>

#include "KSystem.h"

namespace {

int reportMessageBox(void*, const char* caption, const char* text) {
  std::fprintf(stderr, "message box: [%s] %s\n", caption ? caption : "", text ? text : "");
  ADD_FAILURE() << "unexpected message box: [" << (caption ? caption : "") << "] " << (text ? text : "");
  return 1;  // IDOK
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setMessageBoxHook(reportMessageBox, nullptr);
  return RUN_ALL_TESTS();
}
