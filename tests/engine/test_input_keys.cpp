// The portable part of the input: the key table, the translation of virtual keys, the mouse
// mapping, the wheel delta and the software cursor's pixels; and the do-nothing objects that the
// factories make where no renderer is built.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KInput.h"
#include "KWindow.h"

namespace {

TEST(InputKeys, TheTableHoldsEveryCodeInOrderWithItsVirtualKey) {
  // Each row holds its own index as its code, so a key can be reached as KInputKeyTable[code]
  // without a search. A row inserted out of order would break that.
  for (int code = 0; code < K_KEY_TABLE_ROWS; ++code) EXPECT_EQ(KInputKeyTable[code].code, code);
  EXPECT_EQ(KInputKeyTable[K_NONE].virtualKey, 9999);
  struct Row {
    KKeyCode code;
    int virtualKey;
  };
  // The numbers are Windows virtual-key codes, written out so that the table can be checked
  // without the Windows headers.
  const Row rows[] = {
      {K_LEFT, 0x25},     {K_UP, 0x26},        {K_DOWN, 0x28},       {K_RIGHT, 0x27},    {K_SPACE, 0x20},
      {K_LSHIFT, 0xA0},   {K_RSHIFT, 0xA1},    {K_RETURN, 0x0D},     {K_RCONTROL, 0xA3}, {K_LCONTROL, 0xA2},
      {K_F1, 0x70},       {K_F12, 0x7B},       {K_BACKSPACE, 0x08},  {K_TAB, 0x09},      {K_ESCAPE, 0x1B},
      {K_A, 0x41},        {K_Z, 0x5A},         {K_0, 0x30},          {K_9, 0x39},        {K_NUMPAD0, 0x60},
      {K_NUMPAD9, 0x69},  {K_MULTIPLY, 0x6A},  {K_ADD, 0x6B},        {K_SUBTRACT, 0x6D}, {K_DECIMAL, 0x6E},
      {K_DIVIDE, 0x6F},   {K_CLEAR, 0x0C},     {K_ALT, 0x12},        {K_LWIN, 0x5B},     {K_RWIN, 0x5C},
      {K_NUMLOCK, 0x90},  {K_SCROLLLOCK, 0x91}, {K_OEM_1, 0xBA},     {K_OEM_PLUS, 0xBB}, {K_OEM_COMMA, 0xBC},
      {K_OEM_MINUS, 0xBD}, {K_OEM_PERIOD, 0xBE}, {K_OEM_2, 0xBF},    {K_OEM_3, 0xC0},    {K_OEM_4, 0xDB},
      {K_OEM_5, 0xDC},    {K_OEM_6, 0xDD},     {K_OEM_7, 0xDE},      {K_END, 0x23},      {K_HOME, 0x24},
      {K_DELETE, 0x2E},   {K_INSERT, 0x2D},    {K_PRINTSCREEN, 0x2C}, {K_PAGEUP, 0x21},  {K_PAGEDOWN, 0x22},
  };
  for (const Row& r : rows) EXPECT_EQ(KInputKeyTable[r.code].virtualKey, r.virtualKey) << "code " << r.code;
  // The ranges run without gaps, and no virtual key appears twice.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(KInputKeyTable[K_F1 + i].virtualKey, 0x70 + i);
  // Stepping from K_A works only while the letters are consecutive in KKeyCode; the same holds for
  // the other ranges.
  for (int i = 0; i < 26; ++i) EXPECT_EQ(KInputKeyTable[K_A + i].virtualKey, 'A' + i);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(KInputKeyTable[K_0 + i].virtualKey, '0' + i);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(KInputKeyTable[K_NUMPAD0 + i].virtualKey, 0x60 + i);
  std::set<int> keys;
  for (int code = 0; code < K_NONE; ++code) keys.insert(KInputKeyTable[code].virtualKey);
  // A set keeps one copy of a repeated key, so moving a code onto another's key lowers the count.
  EXPECT_EQ(keys.size(), 100u);
}

TEST(InputKeys, VirtualKeysTranslateToTheFirstMatchingCode) {
  struct Case {
    int virtualKey;
    KKeyCode code;
  };
  // The table tells left from right at this point, so the generic 0x10 and 0x11 match nothing.
  // 0x10041 must not be cut to its low 16 bits, which would turn it into 0x41, K_A.
  const Case cases[] = {{0x41, K_A}, {0x07, K_NONE}, {0x10, K_NONE}, {0x11, K_NONE}, {0xA1, K_RSHIFT},
                        {0x22, K_PAGEDOWN}, {9999, K_NONE}, {-1, K_NONE}, {0x10041, K_NONE}};
  for (const Case& c : cases) EXPECT_EQ(KInput::keyCodeFromVirtualKey(c.virtualKey), c.code) << c.virtualKey;
  // Systems that do not tell left from right report the generic Shift and Control keys.
  KInput::adaptKeyTable(false);
  EXPECT_EQ(KInput::keyCodeFromVirtualKey(0x10), K_LSHIFT);
  // K_LCONTROL holds 0x11 as well, but the first match in the table wins, and that is K_RCONTROL.
  EXPECT_EQ(KInput::keyCodeFromVirtualKey(0x11), K_RCONTROL);
  EXPECT_EQ(KInputKeyTable[K_LCONTROL].virtualKey, 0x11);
  // The table is shared, so the left and right keys are put back before the test ends. Otherwise
  // the table test would fail when run after this one.
  KInput::adaptKeyTable(true);
  EXPECT_EQ(KInput::keyCodeFromVirtualKey(0x10), K_NONE);
  EXPECT_EQ(KInputKeyTable[K_LSHIFT].virtualKey, 0xA0);
}

TEST(InputMouse, ClientPositionsMapToGamePixels) {
  const float scale = 1024.5f / 1400.0f;  // aspect correction: 1400 pixels wide at x 140
  struct Case {
    int client, offset;
    float scale;
    int expected;
  };
  // The offset is taken off first, then the result is scaled and cut towards zero: (1539 - 140) *
  // scale is about 1023.8 and gives 1023, and -40 * scale is about -29.3 and gives -29, not -30.
  // In the last case the difference, 4000000000, does not fit a 32-bit int; the product has to
  // stop at the largest int instead of wrapping.
  const Case cases[] = {{140, 140, scale, 0}, {1539, 140, scale, 1023}, {100, 140, scale, -29},
                        {300, 0, 1.0f, 300},  {-5, 0, 1.0f, -5},       {2000000000, -2000000000, 4.0f, 2147483647}};
  for (const Case& c : cases) {
    EXPECT_EQ(KInput::mapMouseCoordinate(c.client, c.offset, c.scale), c.expected) << c.client << " " << c.offset;
  }
}

TEST(InputMouse, TheWheelDeltaIsClearedWhenRead) {
  KInput::setWheelDelta(120);
  EXPECT_EQ(KInput::getWheelDelta(), 120);
  // The first read took the 120, so a second read before new wheel movement finds 0.
  EXPECT_EQ(KInput::getWheelDelta(), 0);
  KInput::setWheelDelta(-240);
  EXPECT_EQ(KInput::getWheelDelta(), -240);
}

TEST(InputCursor, TheArrowHasItsPointAtTheTopLeftPixel) {
  const uint32_t* p = KInput::softwareCursorPixels();
  // The top byte is the alpha: W and B are opaque, T is fully transparent. Pixel x, y lies at
  // index y * 16 + x.
  const uint32_t W = 0xFFFFFFFFu, B = 0xFF000000u, T = 0;
  EXPECT_EQ(p[0], W);
  EXPECT_EQ(p[1], W);
  EXPECT_EQ(p[2], T);
  EXPECT_EQ(p[16 + 1], B);
  EXPECT_EQ(p[8 * 16 + 8], B);
  EXPECT_EQ(p[8 * 16 + 9], W);
  EXPECT_EQ(p[13 * 16 + 3], T);
  EXPECT_EQ(p[13 * 16 + 4], W);
  int white = 0, black = 0;
  for (int i = 0; i < 256; ++i) {
    if (p[i] == W) ++white;
    if (p[i] == B) ++black;
  }
  // The black body is outlined in white all round, so it shows on any background: no black
  // pixel touches a transparent one or the picture's edge.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (p[y * 16 + x] != B) continue;
      // Only the four direct neighbours count; a black pixel may touch a transparent one at a
      // corner.
      const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& [nx, ny] : around) {
        // The range tests come first, so p is not read outside the 16 x 16 pixels when the
        // neighbour lies beyond the edge.
        EXPECT_TRUE(nx >= 0 && nx < 16 && ny >= 0 && ny < 16 && p[ny * 16 + nx] != T) << x << "," << y;
      }
    }
  }
  for (int x = 0; x < 16; ++x) EXPECT_EQ(p[15 * 16 + x], T) << "the last row is empty";
  EXPECT_EQ(white, 33);
  EXPECT_EQ(black, 57);
}

#if !defined(_WIN32)
// Calls are made in the order a game would use them, and each has to return without a device.
// Outside Windows the factories still hand out objects rather than null.
TEST(NativeFactories, GiveDoNothingObjectsThatGameCodeCanDrive) {
  std::unique_ptr<KWindow> window(createWindow(K_RENDERER_OPENGL, false));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->createGameWindow(1024, 768, 32, true, "Kelvarn", 0, 0), K_WINDOW_NO_DEVICE);
  // The width asked for is kept even though no window was opened.
  EXPECT_EQ(window->getWidth(), 1024);
  EXPECT_FALSE(window->isQuit());
  window->flipBackBuffer(true, true);
  window->terminate();
  // Before terminate the window did not report quitting; the failed creation alone does not set
  // it.
  EXPECT_TRUE(window->isQuit());
  char name[8];
  window->getRendererName(name, sizeof(name));
  EXPECT_STREQ(name, "none");
  std::unique_ptr<KGraphic> picture(createGraphic());
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->loadImageFile("data/font.png", true, true, false, 0, nullptr));
  EXPECT_EQ(picture->imageWidth(), 0);
  // Drawing a picture whose load failed must be harmless.
  picture->renderSubAreaBlended(0, 0, 10, 10, 0, 0, false, false);
  // The batch is declared after the picture and so is destroyed first, while the picture passed to
  // beginBatch still exists.
  std::unique_ptr<KDrawBatch> batch(createDrawBatch());
  ASSERT_NE(batch, nullptr);
  batch->beginBatch(picture.get());
  batch->endBatch();
  // No cursor was set up in this test, so both calls have to cope with there being none.
  KInput::drawSoftwareCursor();
  KInput::destroySoftwareCursor();
}
#endif

}  // namespace
