// The Direct3D 9 window, device and pictures under Wine with real Direct3D 9, read back from the
// device: the window at both game sizes, clears and views, the scaled display and the widescreen
// mapping, the video-memory requirement, pictures' textures after loading (whole and spliced),
// device loss and Reset (through the device-call seam; the Reset itself stays real), a failed
// Reset, the fullscreen switch and the screenshot.
#include <gtest/gtest.h>
#include <windows.h>
#include <d3d9.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KFactory.h"
#include "KGraphic.h"
#include "KImage.h"
#include "KPixelShader.h"
#include "KRendererState.h"
#include "KSystem.h"
#include "d3d9_test_support.h"
#include "image_fixtures.h"
#include "renderers/direct3d9/KDirect3D9Device.h"
#include "renderers/direct3d9/KDrawBatchD3D9.h"
#include "renderers/direct3d9/KGraphicD3D9.h"
#include "renderers/direct3d9/KWindowD3D9.h"

namespace {

// The channels are ints rather than bytes so that {-1, -1, -1} can stand for a read that failed:
// no real colour equals it, so the comparison fails instead of matching by chance.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
  bool operator!=(const Rgb& o) const { return !(*this == o); }
};
// GoogleTest finds this operator through the argument's namespace and prints a failed colour
// comparison as (r, g, b) instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The device-call seam: answers the device's calls as the test says.
struct Answers {
  // Stays in force until the test changes it, unlike the countdown below. D3DERR_DEVICELOST means
  // lost and not yet resettable, D3DERR_DEVICENOTRESET means a Reset may be tried. A test sets it
  // back to D3D_OK after the flip that resets, or the next flip would be told to reset again.
  HRESULT cooperativeLevel = D3D_OK;
  HRESULT createTexture = D3D_OK;
  HRESULT setTexture = D3D_OK;
  /** The next this many render-target creations find video memory full. */
  int renderTargetsOutOfMemory = 0;
  /** What the other render-target creations answer. */
  HRESULT renderTargetResult = D3D_OK;
  // Counted so that a test can show the device was asked at all, or that it was not asked even
  // once.
  int cooperativeLevelCalls = 0;
  // Counts the refused creations as well as the granted ones, so it gives the number of tries.
  int renderTargetCalls = 0;
};
// The hook's user pointer is the fixture's Answers. An answer of D3D_OK leaves the real call to
// happen, as the tests show that read real texels under the default answers; an error takes the
// place of the device's result.
HRESULT answer(void* user, KD3D9Call call) {
  Answers* answers = static_cast<Answers*>(user);
  switch (call) {
    case KD3D9Call::TestCooperativeLevel:
      ++answers->cooperativeLevelCalls;
      return answers->cooperativeLevel;
    case KD3D9Call::CreateTexture: return answers->createTexture;
    case KD3D9Call::SetTexture: return answers->setTexture;
    case KD3D9Call::CreateRenderTarget:
      // The count rises before the refusal is decided. With renderTargetsOutOfMemory at 1, the
      // first creation is refused and brings it to 0, the second gets renderTargetResult, and
      // renderTargetCalls ends at 2.
      ++answers->renderTargetCalls;
      if (answers->renderTargetsOutOfMemory > 0) {
        --answers->renderTargetsOutOfMemory;
        return D3DERR_OUTOFVIDEOMEMORY;
      }
      return answers->renderTargetResult;
  }
  // Reached only for a call that has no case above; such a call goes ahead as usual.
  return D3D_OK;
}

// Each test gets a new fixture with default answers, no window and no pictures. The renderer
// state, the device singleton, the hook and the shader list belong to the process, so SetUp and
// TearDown have to put them back between tests.
class D3D9 : public ::testing::Test {
 protected:
  // Tests switch format flags off in the shared renderer state, so it is reset first. The hook
  // goes in before the test opens a window, which puts the device calls made during creation
  // through it too.
  void SetUp() override {
    rendererState().reset();
    setDirect3D9CallHook(answer, &answers);
  }
  // The order matters. Pictures are deleted while the window and its device still exist, then the
  // window goes. The hook is removed after both, because calls made while they are torn down still
  // use the pointer to answers, and before the fixture with its answers is gone. The shader list
  // holds raw pointers to shaders local to a test, so it is emptied for the next one.
  void TearDown() override {
    pictures.clear();
    window.reset();
    setDirect3D9CallHook(nullptr, nullptr);
    KPixelShader::shaderList().clear();
  }

  // Returns the result code of createGameWindow, which the caller must check before using the
  // device. A display size of 0 x 0 asks for no scaling. Calling it again in one test replaces the
  // window: the new object is made first, the old one is then destroyed with its device, and only
  // after that does the new one create its own.
  int open(int w, int h, bool windowed = true, int displayW = 0, int displayH = 0, bool aspect = false) {
    window.reset(static_cast<KWindowD3D9*>(createWindow(K_RENDERER_D3D9, false)));
    // Set before creation, because the mapping is already expected to be right when
    // createGameWindow returns.
    window->setAspectCorrection(aspect);
    return window->createGameWindow(static_cast<short>(w), static_cast<short>(h), 32, windowed, "D3D9 test",
                                    static_cast<short>(displayW), static_cast<short>(displayH));
  }

  // Borrowed from the window and null when the set-up failed.
  IDirect3DDevice9* device() { return window->getDevice(); }
  // Reads the flag the program keeps, not the device's present answer. The two can differ: the
  // flag stays set after the device answers D3D_OK again, until a Reset has succeeded.
  bool lost() { return KDirect3D9Device::instance().deviceLost; }

  // The back buffer's pixel (x, y), read through a system-memory copy.
  Rgb backBufferPixel(int x, int y) {
    // Copies the whole back buffer for one pixel, so it is meant for a few samples per test. A
    // failed copy or a position beyond the right or bottom edge gives {-1, -1, -1}; x and y must
    // not be negative.
    d3d9test::BackBuffer back;
    if (!d3d9test::readBackBuffer(device(), &back) || x >= back.width || y >= back.height) return {-1, -1, -1};
    // The value is laid out 0xAARRGGBB, and alpha is dropped: 0xFFFF7F00 becomes (255, 127, 0).
    const uint32_t v = back.at(x, y);
    return {int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)};
  }

  // The whole back buffer, row after row, each pixel 0xRRGGBB.
  std::vector<uint32_t> backBufferImage() {
    d3d9test::BackBuffer back;
    d3d9test::readBackBuffer(device(), &back);
    // The top byte is masked out so that two frames compare by visible colour alone, whatever
    // alpha the drawing left behind.
    for (uint32_t& v : back.pixels) v &= 0xFFFFFFu;
    return back.pixels;
  }

  // Returns null when the reservation is refused. The picture stays in pictures either way, so the
  // returned pointer is borrowed and must not be deleted.
  KGraphicD3D9* target(int w, int h) {
    auto* made = static_cast<KGraphicD3D9*>(createGraphic());
    pictures.emplace_back(made);
    return made->reserveRenderTarget(w, h, true, true, false) ? made : nullptr;
  }

  // The colour has to be set first: setWorldView does the clearing, and only because its last
  // argument is true. It also puts the view back to no offset, no angle and zoom 1.
  void clearTo(float r, float g, float b) {
    window->setClearColor(r, g, b, 1);
    window->setWorldView(0, 0, 0, 1, true);
  }

  // Texel (x, y) of a picture's texture or page as bytes red, green, blue, alpha.
  static std::vector<int> texel(KGraphicD3D9* picture, int page, int x, int y) {
    IDirect3DTexture9* texture = picture->textureOf(page);
    if (!texture) return {};
    D3DSURFACE_DESC desc;
    texture->GetLevelDesc(0, &desc);
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return {};
    // Rows are stepped by the pitch the lock reports, which may be larger than the width times 4.
    const uint8_t* p = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4;
    // A 32-bit ARGB texel lies in memory as blue, green, red, alpha, so bytes 2, 1, 0, 3 give red,
    // green, blue, alpha.
    std::vector<int> out = {p[2], p[1], p[0], p[3]};
    texture->UnlockRect(0);
    return out;
  }

  // A PNG of w x h whose pixel (x, y) from the top is colour(x, y), loaded into `into` in `phase`.
  template <class Colour>
  static bool load(KGraphicD3D9* into, int w, int h, Colour colour, bool splice, int phase) {
    // Draws the image, encodes it and passes it through the real PNG loader. The encoded bytes
    // live only for this call, so a load in two phases calls this twice with the same size and
    // colours, and each call encodes the image anew.
    KImage image;
    image.create(w, h, true);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const Rgb c = colour(x, y);
        // KImage counts rows from the bottom while colour(x, y) counts from the top, hence h - 1 -
        // y: with h = 200, the top row y = 0 goes to row 199. KImageColor takes blue first.
        image.setPixelColor(x, h - 1 - y, KImageColor{uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 255}, true);
      }
    }
    std::vector<uint8_t> png;
    image.encode(K_IMAGE_PNG, &png);
    return into->loadImageFromMemory("picture.png", png.data(), static_cast<unsigned long>(png.size()), true, true,
                                     splice, phase, nullptr);
  }
  // Such a PNG loaded into a new picture.
  template <class Colour>
  KGraphicD3D9* picture(int w, int h, Colour colour, bool splice = false, int phase = 0) {
    // The picture is stored before it is loaded, so a failed load returns null but leaves the
    // object reachable as pictures.back(). Phase 0 does the whole load in one step.
    auto* made = static_cast<KGraphicD3D9*>(createGraphic());
    pictures.emplace_back(made);
    return load(made, w, h, colour, splice, phase) ? made : nullptr;
  }

  // A 2 x 2 picture, (200, 100, 40) opaque at its top-left corner, from an image with or without
  // an alpha channel, loaded as true colour with alpha.
  KGraphicD3D9* twoByTwo(bool imageAlpha, bool oneBit) {
    KImage image;
    image.create(2, 2, imageAlpha);
    // Row 1 of two is the top row, because rows count from the bottom. The colour is given as
    // blue, green, red, alpha, so this is (200, 100, 40).
    image.setPixelColor(0, 1, KImageColor{40, 100, 200, 255}, imageAlpha);
    std::vector<uint8_t> png;
    image.encode(K_IMAGE_PNG, &png);
    auto* made = static_cast<KGraphicD3D9*>(createGraphic());
    pictures.emplace_back(made);
    // Must come before the load, which is when the texture format is chosen.
    made->setOneBitAlphaFormat(oneBit);
    return made->loadImageFromMemory("p.png", png.data(), static_cast<unsigned long>(png.size()), true, true, false,
                                     0, nullptr)
               ? made
               : nullptr;
  }
  // The picture must have a single texture already: a null one is not checked for here.
  static D3DFORMAT format(KGraphicD3D9* p) {
    D3DSURFACE_DESC desc = {};
    p->textureOf(KGraphicBase::kSingleTexture)->GetLevelDesc(0, &desc);
    return desc.Format;
  }
  // For 16-bit formats only. Reads the top-left texel as one word; a failed lock gives 0, which
  // none of the expected values equals.
  static uint16_t firstTexel16(KGraphicD3D9* p) {
    IDirect3DTexture9* texture = p->textureOf(KGraphicBase::kSingleTexture);
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0;
    const uint16_t texel = *static_cast<const uint16_t*>(locked.pBits);
    texture->UnlockRect(0);
    return texel;
  }
  // Eight upper-case digits with leading zeros, the form in which the log prints a failed call's
  // result.
  static std::string hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(result));
    return text;
  }

  // The hook holds this object's address, so it must outlive the window and every device call.
  Answers answers;
  std::unique_ptr<KWindowD3D9> window;
  // Owns the pictures that the helpers and tests make; the raw pointers used in the tests are
  // borrowed from here. A picture that a test deletes itself must not be put in.
  std::vector<std::unique_ptr<KGraphic>> pictures;
};

// Red tells the column and green the row, so a shifted, mirrored or transposed picture shows as a
// wrong colour. Values wrap at 256: (33, 17) gives (33, 17, 50), and (299, 0) gives (43, 0, 43).
Rgb gradient(int x, int y) { return {x & 255, y & 255, (x + y) & 255}; }

// The second size opens over the first window, so the loop also covers destroying a window with
// its device and making another in the same process.
TEST_F(D3D9, TheWindowOpensClearsAndPresentsAtBothGameSizes) {
  const struct {
    int w, h;
  } sizes[] = {{1024, 768}, {800, 600}};
  for (const auto& size : sizes) {
    ASSERT_EQ(open(size.w, size.h), K_WINDOW_OK) << size.w;
    EXPECT_EQ(window->backBufferWidth(), size.w);
    EXPECT_EQ(window->backBufferHeight(), size.h);
    EXPECT_EQ(window->getDepth(), 32) << "a 32-bit desktop gives 32 bits whatever was asked";
    RECT client;
    GetClientRect(window->getWindowHandle(), &client);
    EXPECT_EQ(client.right, size.w);
    EXPECT_EQ(client.bottom, size.h);
    // The first flip opens the frame's scene, which the drawing after it needs.
    window->flipBackBuffer(false, true);
    window->setClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    window->setWorldView(0, 0, 0, 1, true);
    // Half of 255 is 127.5 and comes out as 127, so the expected green is 127, not 128.
    EXPECT_EQ(backBufferPixel(0, 0), (Rgb{255, 127, 0}));
    EXPECT_EQ(backBufferPixel(size.w - 1, size.h - 1), (Rgb{255, 127, 0}));
    window->flipBackBuffer(false, true);
    EXPECT_FALSE(lost());
    char name[8];
    // A size of 1 has room for the terminator alone, so the name must come back empty and not cut
    // off without an end.
    window->getRendererName(name, 1);
    EXPECT_EQ(name[0], '\0');
  }
}

TEST_F(D3D9, TheDefaultViewMapsGamePixelsOneToOneAndZoomScalesAboutTheCentre) {
  ASSERT_EQ(open(1024, 768), K_WINDOW_OK);
  KGraphic* paint = createGraphic();
  pictures.emplace_back(paint);
  window->flipBackBuffer(false, true);
  window->setClearColor(0, 0, 0, 1);
  window->setDefaultView();
  window->setWorldView(0, 0, 0, 1, true);
  // The right and bottom edges are exclusive: columns 100 to 139 and rows 200 to 219 are red, and
  // the neighbours just outside stay black. An error of one pixel in the view would fail one of
  // the five samples.
  paint->renderColorRect(100, 200, 140, 220, 1, 0, 0, 1);
  EXPECT_EQ(backBufferPixel(100, 200), (Rgb{255, 0, 0}));
  EXPECT_EQ(backBufferPixel(139, 219), (Rgb{255, 0, 0}));
  EXPECT_EQ(backBufferPixel(99, 200), (Rgb{0, 0, 0}));
  EXPECT_EQ(backBufferPixel(140, 219), (Rgb{0, 0, 0}));
  EXPECT_EQ(backBufferPixel(100, 220), (Rgb{0, 0, 0}));

  // A picture's texels land on the game pixels they are drawn to.
  KGraphicD3D9* quadrants = picture(32, 32, [](int x, int y) {
    // Red top left, green top right, blue bottom left, white bottom right: any mirroring or
    // quarter turn puts another colour at a sampled corner.
    return x < 16 ? (y < 16 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}) : (y < 16 ? Rgb{0, 255, 0} : Rgb{255, 255, 255});
  });
  ASSERT_NE(quadrants, nullptr);
  quadrants->renderSubArea(0, 0, 32, 32, 300, 100, false, false);
  EXPECT_EQ(backBufferPixel(300, 100), (Rgb{255, 0, 0}));
  EXPECT_EQ(backBufferPixel(331, 100), (Rgb{0, 255, 0}));
  EXPECT_EQ(backBufferPixel(300, 131), (Rgb{0, 0, 255}));
  EXPECT_EQ(backBufferPixel(331, 131), (Rgb{255, 255, 255}));
  // Texel (15, 15) is the last red one and texel (16, 16) the first white one. They sit on either
  // side of the seam, where a shift of half a texel would show as a blend.
  EXPECT_EQ(backBufferPixel(315, 115), (Rgb{255, 0, 0}));
  EXPECT_EQ(backBufferPixel(316, 116), (Rgb{255, 255, 255}));
  EXPECT_EQ(backBufferPixel(299, 100), (Rgb{0, 0, 0}));
  EXPECT_EQ(backBufferPixel(332, 132), (Rgb{0, 0, 0}));

  // Zoom 2 about the game area's centre (512, 384): (500, 380)-(510, 390) covers about (488, 376)-(508, 396).
  window->setWorldView(0, 0, 0, 2, true);
  paint->renderColorRect(500, 380, 510, 390, 0, 1, 0, 1);
  // The corners follow from 512 + (500 - 512) * 2 = 488 and 384 + (390 - 384) * 2 = 396. The
  // samples keep at least two pixels away from each edge, so rounding at the border does not
  // decide the test.
  EXPECT_EQ(backBufferPixel(490, 378), (Rgb{0, 255, 0}));
  EXPECT_EQ(backBufferPixel(505, 393), (Rgb{0, 255, 0}));
  EXPECT_EQ(backBufferPixel(484, 380), (Rgb{0, 0, 0}));
  EXPECT_EQ(backBufferPixel(511, 398), (Rgb{0, 0, 0}));

  // Angle 90 turns about the centre a quarter turn counter-clockwise on the screen: a rectangle
  // right of the centre, (600, 380)-(620, 390), comes to lie above it, about (508, 276)-(518, 296).
  window->setWorldView(0, 0, 90, 1, true);
  // Relative to the centre the rectangle spans 88 to 108 across and -4 to 6 down. The turn maps
  // (dx, dy) to (dy, -dx), so x runs from 512 - 4 to 512 + 6 and y from 384 - 108 to 384 - 88.
  paint->renderColorRect(600, 380, 620, 390, 0, 0, 1, 1);
  EXPECT_EQ(backBufferPixel(513, 286), (Rgb{0, 0, 255}));
  // The first black sample lies where the rectangle would be without any turn, the second where a
  // clockwise turn would put it.
  EXPECT_EQ(backBufferPixel(610, 385), (Rgb{0, 0, 0}));
  EXPECT_EQ(backBufferPixel(513, 482), (Rgb{0, 0, 0}));
  window->flipBackBuffer(false, true);
}

// Here 512 / 1024 and 384 / 768 both give a scale of 0.5. The display size and back buffer shrink
// while getWidth stays at the game's 1024, because the game goes on drawing in its own
// coordinates.
TEST_F(D3D9, AScaledDisplayDrawsTheGameIntoTheSmallerBackBuffer) {
  ASSERT_EQ(open(1024, 768, true, 512, 384), K_WINDOW_OK);
  EXPECT_EQ(window->backBufferWidth(), 512);
  EXPECT_EQ(window->backBufferHeight(), 384);
  EXPECT_EQ(window->getDisplayWidth(), 512);
  EXPECT_EQ(window->getWidth(), 1024);
  EXPECT_TRUE(window->isMapped());
  EXPECT_FLOAT_EQ(window->getMapScale(), 0.5f);
  window->flipBackBuffer(false, true);
  // The last argument is false: this sets the view without clearing, since only the scale it
  // stores is looked at.
  window->setWorldView(0, 0, 0, 1, false);
  EXPECT_TRUE(KDirect3D9Device::instance().viewScaled);
  EXPECT_FLOAT_EQ(KDirect3D9Device::instance().viewScale, 0.5f);

  // A display size that is not smaller in both directions is ignored.
  ASSERT_EQ(open(800, 600, true, 900, 300), K_WINDOW_OK);
  // 900 x 300 is lower than 800 x 600 but also wider, so it does not count as smaller and the
  // window keeps the game size without a mapping.
  EXPECT_EQ(window->backBufferWidth(), 800);
  EXPECT_FALSE(window->isMapped());
  EXPECT_EQ(window->getDisplayWidth(), 800);
}

TEST_F(D3D9, AspectCorrectionOnTheFiveByFourDesktopKeepsTheWholeGameOnTheScreen) {
  // The virtual display is 1280 x 1024: at full height a 4:3 game would be 1365 wide.
  ASSERT_EQ(open(1024, 768, false, 0, 0, true), K_WINDOW_OK);
  EXPECT_EQ(window->backBufferWidth(), 1280);
  EXPECT_EQ(window->backBufferHeight(), 1024);
  EXPECT_TRUE(window->isMapped());
  // The width decides: 1280 / 1024 = 1.25. The height is then 768 * 1.25 = 960, and the 64 rows
  // left over are split into bands of (1024 - 960) / 2 = 32 above and below.
  EXPECT_FLOAT_EQ(window->getMapScale(), 1.25f);
  EXPECT_EQ(window->areaX(), 0);
  EXPECT_EQ(window->areaY(), 32);
  EXPECT_EQ(window->areaWidth(), 1280);
  EXPECT_EQ(window->areaHeight(), 960);
  window->flipBackBuffer(false, true);
  window->setClearColor(0, 0, 1, 1);
  window->setWorldView(0, 0, 0, 1, true);
  // The game area covers rows 32 to 991. The samples take the last row of the upper band, the
  // first and last rows of the area, and the first row of the lower band.
  EXPECT_EQ(backBufferPixel(640, 31), (Rgb{0, 0, 0})) << "the clear covers the game area only";
  EXPECT_EQ(backBufferPixel(640, 32), (Rgb{0, 0, 255}));
  EXPECT_EQ(backBufferPixel(1279, 991), (Rgb{0, 0, 255}));
  EXPECT_EQ(backBufferPixel(640, 992), (Rgb{0, 0, 0}));
  EXPECT_FLOAT_EQ(KDirect3D9Device::instance().viewOffsetY, 32.0f);

  // Windowed again, the back buffer is the game size and nothing is mapped.
  window->setFullScreen(false);
  // Leaving fullscreen goes through a device Reset, so the device must not be left marked as lost.
  EXPECT_FALSE(lost());
  EXPECT_EQ(window->backBufferWidth(), 1024);
  EXPECT_FALSE(window->isMapped());
  EXPECT_FLOAT_EQ(window->getMapScale(), 1.0f) << "no zero scale once correction is off";
  window->setClearColor(0, 1, 0, 1);
  window->setWorldView(0, 0, 0, 1, true);
  EXPECT_EQ(backBufferPixel(0, 0), (Rgb{0, 255, 0}));
  window->flipBackBuffer(false, true);
}

TEST_F(D3D9, TheFullScreenSwitchResetsTheDeviceAndKeepsItsFrameOpen) {
  ASSERT_EQ(open(1024, 768, true, 0, 0, true), K_WINDOW_OK);
  KGraphicD3D9* kept = picture(64, 32, gradient);
  ASSERT_NE(kept, nullptr);
  // Opens a frame, so that the switch happens in the middle of one, as it would when the game asks
  // for it.
  window->flipBackBuffer(false, true);
  window->setFullScreen(true);
  EXPECT_FALSE(lost());
  EXPECT_EQ(window->backBufferWidth(), 1280);
  // The picture is not loaded again, so its texels must have come through the Reset: (40, 20)
  // still gives (40, 20, 60).
  EXPECT_EQ(texel(kept, KGraphicBase::kSingleTexture, 40, 20), (std::vector<int>{40, 20, 60, 255}));
  // A scene is open after the switch: drawing and the next flip work as in any frame.
  EXPECT_EQ(device()->EndScene(), D3D_OK);
  EXPECT_EQ(device()->BeginScene(), D3D_OK);
  window->setFullScreen(true);  // already fullscreen: nothing
  window->flipBackBuffer(false, true);
  window->setFullScreen(false);
  EXPECT_EQ(window->backBufferWidth(), 1024);
  // EndScene succeeds only while a scene is open, which proves the switch left one; BeginScene
  // then restores that state for the window.
  EXPECT_EQ(device()->EndScene(), D3D_OK);
  EXPECT_EQ(device()->BeginScene(), D3D_OK);
}

TEST_F(D3D9, VideoMemoryAndTextureSizeRequirements) {
  // The test prefix pins the video memory at 256 MB, which DirectDraw reports as the total.
  const uint32_t total = getDirectDrawVideoMemory();
  // The third case below asks for 0x500000 bytes. With more than 0x800000 present that demand is
  // met, so its failure can only come from the texture size.
  ASSERT_GT(total, 0x800000u);
  // Exactly the reported total is enough and one byte more is not. The last case asks for textures
  // 1048576 texels wide, beyond what the device offers.
  const struct {
    int minTexture;
    uint32_t minMemory;
    int result;
  } cases[] = {
      {512, total, K_WINDOW_OK},
      {512, total + 1, K_WINDOW_REQUIREMENTS},
      {1 << 20, 0x500000, K_WINDOW_REQUIREMENTS},
  };
  for (const auto& c : cases) {
    window.reset(static_cast<KWindowD3D9*>(createWindow(K_RENDERER_D3D9, false)));
    // The requirements are checked during creation, so they must be set before it.
    window->setRequirements(c.minTexture, static_cast<int>(c.minMemory), 0);
    EXPECT_EQ(window->createGameWindow(800, 600, 32, true, "requirements", 0, 0), c.result) << c.minMemory;
    // Run for the refused windows too: a flip after a failed set-up must do no harm.
    window->flipBackBuffer(false, true);
  }
  // The last case ended in a refusal, so the renderer state starts afresh before the window whose
  // memory figures are read.
  rendererState().reset();
  ASSERT_EQ(open(800, 600), K_WINDOW_OK);
  EXPECT_GT(window->getTotalVideoMemoryKB(), 0);
  EXPECT_GT(window->getFreeTextureMemoryKB(), 0);
  int w = 0, h = 0;
  EXPECT_TRUE(window->getMaxTextureSize(&w, &h));
  EXPECT_GE(w, 512);
  EXPECT_GE(h, 512);
  EXPECT_EQ(window->getUsedTextureMemoryKB(), 0);
  // 300 x 200 is rounded up to the next power of two on each side, 512 x 256, and the whole
  // texture counts, not just the part the image fills.
  ASSERT_NE(picture(300, 200, gradient), nullptr);
  // A 512 x 256 texture of four bytes a texel: 512 KB.
  EXPECT_EQ(window->getUsedTextureMemoryKB(), 512);
}

TEST_F(D3D9, AFailedSetUpLeavesAWindowThatNeverCallsTheAbsentDevice) {
  // Without a virtual desktop the display offers only its own size: this fullscreen device fails.
  EXPECT_EQ(open(1000, 700, false), K_WINDOW_NO_MODE);
  EXPECT_EQ(window->getDevice(), nullptr);
  // Set to zero after the set-up, so that only the calls made from here on are counted.
  answers.cooperativeLevelCalls = 0;
  window->flipBackBuffer(false, true);
  window->setDefaultView();
  window->setWorldView(0, 0, 0, 1, true);
  window->setViewport(1, 1, 10, 10);
  window->beginDepthMode(true, true);
  window->endDepthMode();
  window->setFullScreen(false);
  window->clearPixelShader();
  EXPECT_FALSE(window->saveBackBuffer("none.png", 3, 0, 0));
  // Each method above, from the flip to the screenshot, has to return before it asks the device
  // anything; one that tested the device first would raise this count.
  EXPECT_EQ(answers.cooperativeLevelCalls, 0);
  // Pictures reach the device through the shared KDirect3D9Device rather than this window object,
  // so they need their own check for its absence.
  KGraphic* nothing = createGraphic();
  pictures.emplace_back(nothing);
  uint32_t pixel = 0xFFFFFFFFu;
  EXPECT_FALSE(nothing->createFromPixels(&pixel, 1, 1, true));
  nothing->renderColorRect(0, 0, 10, 10, 1, 1, 1, 1);
}

TEST_F(D3D9, PicturesHoldTheirPixelsInTheirTexturesWholeAndSpliced) {
  ASSERT_EQ(open(800, 600), K_WINDOW_OK);
  KGraphicD3D9* whole = picture(300, 200, gradient);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->imageWidth(), 300);
  EXPECT_FALSE(whole->isSpliced());
  // Three corners and an inner point. For (299, 0) the expected texel is (43, 0, 43), because 299
  // & 255 is 43.
  for (const auto& at : {std::pair<int, int>{0, 0}, {299, 0}, {0, 199}, {123, 45}}) {
    const Rgb c = gradient(at.first, at.second);
    EXPECT_EQ(texel(whole, KGraphicBase::kSingleTexture, at.first, at.second),
              (std::vector<int>{c.r, c.g, c.b, 255}))
        << at.first << "," << at.second;
  }

  // 800 x 600 with the built-in list: two pages; each entry's rectangle lies at its place.
  KGraphicD3D9* spliced = picture(800, 600, gradient, true);
  ASSERT_NE(spliced, nullptr);
  ASSERT_TRUE(spliced->isSpliced());
  EXPECT_EQ(spliced->textureWidth(), 512);
  // The same table the spliced load is expected to follow, so the check adapts to its entries. An
  // entry of zero width ends it.
  const SpliceRect* list = getSpliceTable(800, 600);
  ASSERT_NE(list, nullptr);
  // Entries may overlap on a page; the one uploaded last holds the texel.
  int count = 0;
  while (count < 16 && list[count].x2 - list[count].x1 != 0) ++count;
  int checked = 0;
  for (int i = 0; i < count; ++i) {
    const int page = list[i].page;
    // Samples one texel inside the entry's top-left corner, not on its border.
    const int tx = static_cast<int>(list[i].dx) + 1, ty = static_cast<int>(list[i].dy) + 1;
    int from = -1;
    // Goes through the whole list without stopping, so that the last entry covering the texel
    // wins, as it does when entries are uploaded in list order.
    for (int j = 0; j < count; ++j) {
      const SpliceRect& e = list[j];
      const int dx = static_cast<int>(e.dx), dy = static_cast<int>(e.dy);
      if (e.page == page && tx >= dx && ty >= dy && tx < dx + static_cast<int>(e.x2 - e.x1) &&
          ty < dy + static_cast<int>(e.y2 - e.y1)) {
        from = j;
      }
    }
    ASSERT_GE(from, 0);
    const SpliceRect& e = list[from];
    // Undoes the placement: the texel's distance from the entry's corner on the page is added to
    // the entry's corner in the image. With x1 = 512 and dx = 0, tx = 1 comes from image column
    // 513.
    const Rgb c = gradient(static_cast<int>(e.x1) + tx - static_cast<int>(e.dx),
                           static_cast<int>(e.y1) + ty - static_cast<int>(e.dy));
    EXPECT_EQ(texel(spliced, page, tx, ty), (std::vector<int>{c.r, c.g, c.b, 255})) << "entry " << i;
    ++checked;
  }
  EXPECT_GT(checked, 1);
  EXPECT_NE(spliced->textureOf(1), nullptr);
  // An index past the last page gives null instead of a stale or foreign texture.
  EXPECT_EQ(spliced->textureOf(2), nullptr);

  // A picture from pixels keeps its own copy: the caller's buffer may change afterwards.
  std::vector<uint32_t> pixels(3 * 2, 0);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(pixels.data());
  // In an image 3 wide, pixel (1, 1) is number 1 * 3 + 1 = 4, so its bytes begin at 16. The
  // caller's order is red, green, blue, alpha, while the texture stores blue first, so the load
  // has to swap them.
  bytes[4 * 4 + 0] = 10, bytes[4 * 4 + 1] = 20, bytes[4 * 4 + 2] = 30, bytes[4 * 4 + 3] = 40;  // pixel (1, 1)
  KGraphicD3D9* fromPixels = static_cast<KGraphicD3D9*>(createGraphic());
  pictures.emplace_back(fromPixels);
  ASSERT_TRUE(fromPixels->createFromPixels(pixels.data(), 3, 2, true));
  std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
  EXPECT_EQ(texel(fromPixels, KGraphicBase::kSingleTexture, 1, 1), (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(fromPixels->imageWidth(), 3);
  EXPECT_EQ(fromPixels->textureWidth(), 4) << "the texture is a power of two; its coordinates say so";
  // A larger picture from pixels into the same picture: its copy is made for the new size.
  std::vector<uint32_t> larger(40 * 30, 0);
  // Pixel number 29 * 40 + 39 = 1199 is the last of the 1200, so a copy still sized for the
  // earlier 3 x 2 picture could not hold it. All its other bytes are 0, alpha included.
  reinterpret_cast<uint8_t*>(&larger[29 * 40 + 39])[1] = 99;  // pixel (39, 29) green 99
  ASSERT_TRUE(fromPixels->createFromPixels(larger.data(), 40, 30, true));
  EXPECT_EQ(texel(fromPixels, KGraphicBase::kSingleTexture, 39, 29), (std::vector<int>{0, 99, 0, 0}));
  EXPECT_EQ(fromPixels->textureWidth(), 64);
}

TEST_F(D3D9, WithoutThirtyTwoBitTexturesPicturesAreSixteenBitInTheFormatTheirAlphaAsks) {
  ASSERT_EQ(open(800, 600), K_WINDOW_OK);
  // A reference into the shared state: a flag changed here, after the window is open, takes effect
  // at the next load. Opening the window must come first, as these flags describe its device.
  KD3D9FormatSupport& formats = rendererState().direct3D9.formats;
  ASSERT_TRUE(formats.textureARGB1555);
  formats.textureARGB8888 = false;
  // (200, 100, 40) opaque at the top-left corner: every packing keeps the top bits of each channel.
  const struct {
    bool oneBit;
    D3DFORMAT format;
    uint16_t texel;
  } cases[] = {
      {false, D3DFMT_A4R4G4B4, 0xFC62},  // alpha F, red C, green 6, blue 2
      {true, D3DFMT_A1R5G5B5, 0xE585},   // alpha 1, red 11001, green 01100, blue 00101
  };
  // Channels are cut, not rounded. In four bits 200, 100 and 40 become 12, 6 and 2. In five bits
  // they become 25, 12 and 5, which packed below a set alpha bit make 0xE585.
  for (const auto& c : cases) {
    KGraphicD3D9* made = twoByTwo(true, c.oneBit);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(format(made), c.format);
    EXPECT_EQ(firstTexel16(made), c.texel) << c.oneBit;
  }
  // An image of 24 bits needs no alpha channel, whatever the load asks: R5G6B5, or X1R5G5B5
  // where the device has no R5G6B5.
  KGraphicD3D9* opaqueImage = twoByTwo(false, true);
  ASSERT_NE(opaqueImage, nullptr);
  EXPECT_EQ(format(opaqueImage), D3DFMT_R5G6B5);
  // Green has six bits here: 100 >> 2 is 25, where five bits would give 12.
  EXPECT_EQ(firstTexel16(opaqueImage), 0xCB25);  // red 11001, green 011001, blue 00101
  formats.textureRGB565 = false;
  KGraphicD3D9* without565 = twoByTwo(false, false);
  ASSERT_NE(without565, nullptr);
  EXPECT_EQ(format(without565), D3DFMT_X1R5G5B5);
  // The same colour bits as 0xE585 in the one-bit alpha case, but with the unused top bit 0.
  EXPECT_EQ(firstTexel16(without565), 0x6585);
}

TEST_F(D3D9, TexturesAreAPowerOfTwoPerSideAndTheEstimateCountsWhatIsDecoded) {
  ASSERT_EQ(open(800, 600), K_WINDOW_OK);
  // Must hold before the 512 x 256 checks below; a device that wants square textures would give
  // 512 x 512.
  ASSERT_TRUE(rendererState().direct3D9.formats.nonSquareTextures) << "Wine takes non-square textures";
  // Between its two phases a picture holds its decoded image, 4 bytes a pixel; then its texture.
  KGraphicD3D9* wide = picture(300, 200, gradient, false, 1);
  ASSERT_NE(wide, nullptr);
  // 300 * 200 * 4 = 240000. The estimate is static and shared by all pictures, so exact values
  // hold only while no other picture is alive.
  EXPECT_EQ(KGraphicD3D9::videoMemoryEstimate(), 240000u);
  EXPECT_EQ(wide->textureOf(KGraphicBase::kSingleTexture), nullptr);
  ASSERT_TRUE(load(wide, 300, 200, gradient, false, 2));
  EXPECT_EQ(wide->imageWidth(), 300);
  EXPECT_EQ(wide->textureWidth(), 512);
  EXPECT_EQ(wide->textureHeight(), 256);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(wide->textureOf(KGraphicBase::kSingleTexture)->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 512u);
  EXPECT_EQ(desc.Height, 256u);
  // 512 * 256 * 4 = 524288. The decoded image's 240000 bytes are no longer counted: the texture
  // replaces them and is not added to them.
  EXPECT_EQ(KGraphicD3D9::videoMemoryEstimate(), 524288u);
  // 1 is itself a power of two, so the smallest picture must not be rounded up to 2.
  KGraphicD3D9* dot = picture(1, 1, gradient);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->textureWidth(), 1);
  EXPECT_EQ(dot->textureHeight(), 1);
  // From here both sides take the larger one: 300 needs 512, so the height becomes 512 as well,
  // although 200 would fit in 256.
  rendererState().direct3D9.formats.nonSquareTextures = false;
  KGraphicD3D9* square = picture(300, 200, gradient);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->textureWidth(), 512);
  EXPECT_EQ(square->textureHeight(), 512);
}

TEST_F(D3D9, RenderTargetsTakeTheFormatsTheTargetFlagsAndOneBitAlphaChoose) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  // The device's refusal names the format asked for; Wine refuses 16-bit targets with alpha of
  // its own accord, the seam refuses the others.
  answers.renderTargetResult = D3DERR_NOTAVAILABLE;
  const struct {
    const char* name;
    bool target8888, target1555, target565, trueColour, alpha, oneBit;
    // The numeric D3DFORMAT value, as the log line prints it: 21 A8R8G8B8, 22 X8R8G8B8, 23 R5G6B5,
    // 24 X1R5G5B5, 25 A1R5G5B5, 26 A4R4G4B4.
    int format;
  } cases[] = {
      {"32 bits with alpha", true, true, true, true, true, false, 21},
      {"32 bits without alpha", true, true, true, true, false, false, 22},
      {"no 32-bit targets: one-bit alpha", false, true, true, true, true, true, 25},
      {"one-bit alpha not offered", false, false, true, true, true, true, 26},
      {"16 bits without alpha", false, true, true, false, false, false, 23},
      {"neither 32 bits nor R5G6B5", false, true, false, true, false, false, 24},
  };
  for (const auto& c : cases) {
    // All three target flags are written for every case, so none depends on what the case before
    // it left.
    KD3D9FormatSupport& formats = rendererState().direct3D9.formats;
    formats.targetARGB8888 = c.target8888;
    formats.targetARGB1555 = c.target1555;
    formats.targetRGB565 = c.target565;
    // Created before the reservation so that it catches the line logged by the failure, and anew
    // for each case so that an earlier line cannot satisfy a later one.
    fixtures::LogLines log;
    auto* made = static_cast<KGraphicD3D9*>(createGraphic());
    pictures.emplace_back(made);
    made->setOneBitAlphaFormat(c.oneBit);
    // Each reservation is refused, so the return value says nothing about the format; the log line
    // is what the case checks.
    EXPECT_FALSE(made->reserveRenderTarget(64, 32, c.trueColour, c.alpha, false)) << c.name;
    const std::string line = "D3D9: CreateSurface (render target, 64x32, format " + std::to_string(c.format) +
                             ") FAILED, 0x" + hex(D3DERR_NOTAVAILABLE);
    EXPECT_TRUE(log.any(line)) << c.name << ": " << (log.lines.empty() ? "" : log.lines.back());
  }
}

TEST_F(D3D9, ADeviceLostAndResetKeepsThePicturesAndMakesTheDefaultPoolAgain) {
  ASSERT_EQ(open(1024, 768), K_WINDOW_OK);
  KGraphicD3D9* kept = picture(64, 64, gradient);
  ASSERT_NE(kept, nullptr);
  // Owned by the test and not by the fixture, so it is destroyed when the test body ends, while
  // the window and device still exist.
  std::unique_ptr<KDrawBatchD3D9> batch(static_cast<KDrawBatchD3D9*>(createDrawBatch()));
  ASSERT_TRUE(batch->reserveSprites(16));
  ASSERT_NE(batch->vertexBuffer(), nullptr);
  KPixelShader shader;
  // Static because the shader keeps a pointer to these words and needs them again when it is made
  // anew after the Reset.
  static const uint32_t kPassColour[] = {0xFFFF0101u, 0x00000001u, 0x800F0000u, 0x90E40000u, 0x0000FFFFu};
  shader.byteCode = kPassColour;
  // Listed so that the Reset finds the shader and makes it again. The list keeps a raw pointer to
  // this local object, so the entry must be gone before the test returns.
  KPixelShader::shaderList().push_back(&shader);
  ASSERT_TRUE(shader.create());
  window->flipBackBuffer(false, true);

  // Lost and not yet resettable: nothing is presented and drawing is skipped, frame after frame.
  answers.cooperativeLevel = D3DERR_DEVICELOST;
  window->flipBackBuffer(false, true);
  window->flipBackBuffer(false, true);
  EXPECT_TRUE(lost());
  EXPECT_NE(batch->vertexBuffer(), nullptr) << "nothing is released before the device can be reset";

  // Resettable: the flip releases the default pool, resets for real and makes it again.
  answers.cooperativeLevel = D3DERR_DEVICENOTRESET;
  window->flipBackBuffer(false, true);
  EXPECT_FALSE(lost());
  // The hook would otherwise go on answering that a Reset is due, and the next flip would reset
  // again instead of presenting.
  answers.cooperativeLevel = D3D_OK;
  EXPECT_NE(batch->vertexBuffer(), nullptr);
  EXPECT_NE(shader.handle, 0u);
  // Read without loading again: the picture's own texture must hold its texels across the Reset.
  EXPECT_EQ(texel(kept, KGraphicBase::kSingleTexture, 33, 17), (std::vector<int>{33, 17, 50, 255}));
  window->flipBackBuffer(false, true);
  window->setClearColor(0, 0, 0, 1);
  window->setWorldView(0, 0, 0, 1, true);
  kept->renderColorRect(10, 10, 20, 20, 1, 1, 1, 1);
  EXPECT_EQ(backBufferPixel(15, 15), (Rgb{255, 255, 255})) << "the device draws again after the Reset";
  window->flipBackBuffer(false, true);
  // First the list forgets the shader, then its handle is released while the device still exists,
  // as the window goes only in TearDown.
  KPixelShader::shaderList().clear();
  shader.release();
}

TEST_F(D3D9, AFailedResetLeavesTheDeviceLostAndTheNextFlipTriesAgain) {
  ASSERT_EQ(open(800, 600), K_WINDOW_OK);
  KGraphicD3D9* kept = picture(32, 32, gradient);
  ASSERT_NE(kept, nullptr);
  window->flipBackBuffer(false, true);
  // A default-pool object that the window does not know about makes the real Reset fail.
  IDirect3DTexture9* held = nullptr;
  // Made on the device directly, past the program's own bookkeeping. Direct3D 9 refuses a Reset
  // while any default-pool resource is alive.
  ASSERT_EQ(device()->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &held,
                                    nullptr),
            D3D_OK);
  answers.cooperativeLevel = D3DERR_DEVICENOTRESET;
  window->flipBackBuffer(false, true);
  EXPECT_TRUE(lost()) << "a failed Reset leaves the device lost";
  // Between the failed Reset and the next try the game goes on with its frame, so view and drawing
  // calls must return without effect.
  window->setWorldView(0, 0, 0, 1, true);
  kept->renderColorRect(0, 0, 10, 10, 1, 1, 1, 1);  // skipped while lost
  window->flipBackBuffer(false, true);
  EXPECT_TRUE(lost());
  // Removes the one obstacle. The hook still answers D3DERR_DEVICENOTRESET, so the next flip tries
  // again without any other prompting.
  held->Release();
  window->flipBackBuffer(false, true);
  EXPECT_FALSE(lost()) << "the Reset is tried again and succeeds";
  answers.cooperativeLevel = D3D_OK;
  EXPECT_EQ(texel(kept, KGraphicBase::kSingleTexture, 5, 6), (std::vector<int>{5, 6, 11, 255}));
  window->flipBackBuffer(false, true);
}

TEST_F(D3D9, ALoadWhileTheDeviceIsLostWaitsWithoutPresentingAndOutOfVideoMemoryFailsTheLoad) {
  ASSERT_EQ(open(800, 600), K_WINDOW_OK);
  window->flipBackBuffer(false, true);
  // Leaves a red, unpresented frame in the back buffer, which the check after the load looks for.
  window->setClearColor(1, 0, 0, 1);
  window->setWorldView(0, 0, 0, 1, true);
  answers.cooperativeLevel = D3DERR_DEVICELOST;
  // The hook answers D3DERR_DEVICELOST for as long as the load lasts, so this returns only because
  // the load stops waiting by itself.
  KGraphicD3D9* waited = picture(16, 16, gradient);
  ASSERT_NE(waited, nullptr) << "the load goes on after the wait";
  EXPECT_GT(answers.cooperativeLevelCalls, 0);
  answers.cooperativeLevel = D3D_OK;
  EXPECT_EQ(backBufferPixel(5, 5), (Rgb{255, 0, 0})) << "the half-drawn frame was neither presented nor lost";

  answers.createTexture = D3DERR_OUTOFVIDEOMEMORY;
  EXPECT_EQ(picture(16, 16, gradient), nullptr);
  // The helper returned null, but the failed picture is still the last in the list; it must hold
  // no texture.
  EXPECT_EQ(static_cast<KGraphicD3D9*>(pictures.back().get())->textureOf(KGraphicBase::kSingleTexture), nullptr);
  answers.createTexture = D3D_OK;
  // The refusal must not stick: the next load works once the device grants textures again.
  EXPECT_NE(picture(16, 16, gradient), nullptr);
}

TEST_F(D3D9, TheScreenshotIsTheOpaqueGameAreaAtTheAskedSize) {
  ASSERT_EQ(open(800, 600), K_WINDOW_OK);
  window->flipBackBuffer(false, true);
  window->setClearColor(0, 0, 1, 0);  // a transparent clear colour still gives an opaque screenshot
  window->setWorldView(0, 0, 0, 1, true);
  KGraphic* paint = createGraphic();
  pictures.emplace_back(paint);
  // Yellow covers the top-left quarter of 800 x 600 and blue the rest, so an upside-down or
  // wrongly cropped screenshot shows in the two samples.
  paint->renderColorRect(0, 0, 400, 300, 1, 1, 0, 1);
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  const std::string name = std::string(folder) + "kelvarn_d3d9_shot.png";
  // Asks for half the game size on each side, so the image must be scaled down and not cut: pixel
  // (10, 10) from the top left shows the game around (20, 20).
  ASSERT_TRUE(window->saveBackBuffer(name.c_str(), 3, 400, 300));
  FILE* file = std::fopen(name.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> bytes;
  // An int, so that the end mark stays distinct from a data byte of 255.
  int ch;
  while ((ch = std::fgetc(file)) != EOF) bytes.push_back(static_cast<uint8_t>(ch));
  // Closed first, since Windows does not delete a file opened this way, and removed before the
  // image is checked, so that a failed check leaves nothing behind.
  std::fclose(file);
  std::remove(name.c_str());
  KImage shot(bytes.data(), bytes.size(), K_IMAGE_PNG);
  ASSERT_EQ(shot.getWidth(), 400);
  ASSERT_EQ(shot.getHeight(), 300);
  // Rows of the kit count from the bottom: the top-left quarter of the game is yellow.
  const KImageColor topLeft = shot.getPixelColor(10, 299 - 10, true);
  // Row 10 counted from the bottom lies in the blue part. Its alpha must be 255 although the clear
  // colour had an alpha of 0.
  const KImageColor bottomRight = shot.getPixelColor(390, 10, true);
  EXPECT_EQ(topLeft.r, 255);
  EXPECT_EQ(topLeft.g, 255);
  EXPECT_EQ(topLeft.b, 0);
  EXPECT_EQ(bottomRight.b, 255);
  EXPECT_EQ(bottomRight.r, 0);
  EXPECT_EQ(bottomRight.a, 255);
  EXPECT_EQ(topLeft.a, 255);
}

TEST_F(D3D9, TheInactiveWaitEndsWhenTheWindowIsClosed) {
  ASSERT_EQ(open(800, 600), K_WINDOW_OK);
  // Kept because messages are sent to the window by handle further on.
  const HWND hwnd = window->getWindowHandle();
  WNDCLASSA cls = {};
  cls.lpfnWndProc = DefWindowProcA;
  cls.hInstance = GetModuleHandleA(nullptr);
  cls.lpszClassName = "VorleOtherD3D9Window";
  RegisterClassA(&cls);
  HWND other = CreateWindowExA(0, cls.lpszClassName, "other", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               cls.hInstance, nullptr);
  ASSERT_NE(other, nullptr);
  // Windows may refuse to change the foreground window, so the loop waits up to 50 times 10 ms. It
  // handles events meanwhile, so that the game window learns it has lost the focus.
  SetForegroundWindow(other);
  for (int i = 0; i < 50 && GetForegroundWindow() != other; ++i) {
    window->processEvents();
    Sleep(10);
  }
  if (GetForegroundWindow() != other) {
    // Destroyed before the skip, which returns from the test at once.
    DestroyWindow(other);
    GTEST_SKIP() << "no other window can come to the front on this display";
  }
  window->flipBackBuffer(true, true);  // the focus loss ends the first wait
  // Posted, not sent: the message stays in the queue until the next flip is already waiting and
  // handles events. A sent one would close the window before the wait began.
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  window->flipBackBuffer(true, true);  // waits while inactive; the close must end the wait
  EXPECT_TRUE(window->isQuit());
  DestroyWindow(other);
  // Gives the front back to the game window and lets it take in the messages before TearDown
  // destroys it.
  SetForegroundWindow(hwnd);
  window->processEvents();
}

TEST_F(D3D9, DestroyingTheWindowReleasesThePicturesAndForgetsTheDevice) {
  ASSERT_EQ(open(800, 600), K_WINDOW_OK);
  KGraphicD3D9* kept = picture(16, 16, gradient);
  ASSERT_NE(kept, nullptr);
  // A window object that never made a device leaves the device of the other alone.
  delete createWindow(K_RENDERER_D3D9, false);
  // Deleting the unused window must not clear the shared device state, as only the window that
  // made the device may do so.
  EXPECT_NE(kept->textureOf(KGraphicBase::kSingleTexture), nullptr);
  EXPECT_EQ(KDirect3D9Device::instance().device, device());
  // Destroyed while the picture is still alive, the reverse of the order in TearDown. The picture
  // must lose its texture now, because its own deletion comes after the device is gone.
  window.reset();
  EXPECT_EQ(kept->textureOf(KGraphicBase::kSingleTexture), nullptr);
  EXPECT_EQ(KDirect3D9Device::instance().device, nullptr);
  EXPECT_EQ(KDirect3D9Device::instance().window, nullptr);
  uint32_t pixel = 0xFF00FF00u;
  EXPECT_FALSE(kept->createFromPixels(&pixel, 1, 1, true)) << "no picture reaches a device that is gone";
  kept->renderColorRect(0, 0, 1, 1, 1, 1, 1, 1);
}

}  // namespace

TEST_F(D3D9, ARenderTargetHoldsWhatIsDrawnIntoItAndComesBackClearedAfterAReset) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  window->flipBackBuffer(false, true);  // the frame's scene is open from the first flip on
  KGraphicD3D9* drawn = target(300, 200);
  ASSERT_NE(drawn, nullptr);
  // The device's test of the target leaves the frame's one scene as it was: open, once.
  ASSERT_TRUE(window->inScene());
  // The first EndScene succeeds, so a scene was open; the second fails, so it was open only once.
  // BeginScene restores what the window believes.
  EXPECT_EQ(device()->EndScene(), D3D_OK);
  EXPECT_NE(device()->EndScene(), D3D_OK);
  EXPECT_EQ(device()->BeginScene(), D3D_OK);
  EXPECT_EQ(drawn->imageWidth(), 300);
  EXPECT_EQ(drawn->imageHeight(), 200);
  EXPECT_GE(drawn->textureWidth(), 512);
  EXPECT_FALSE(drawn->wasRenderTargetLost());
  // From here drawing goes into the picture, with coordinates counted from its own top-left
  // corner. Slot 0 is the innermost target.
  drawn->setRenderingTarget();
  EXPECT_EQ(KGraphicD3D9::renderTargetAt(0), drawn);
  drawn->renderColorRect(0, 0, 300, 200, 0, 0, 1, 1);
  drawn->renderColorRect(10, 10, 20, 20, 1, 0, 0, 1);
  drawn->stopRenderingTarget();
  EXPECT_EQ(KGraphicD3D9::renderTargetAt(0), nullptr);
  clearTo(0, 0, 0);
  // Drawn at (100, 50), so screen (115, 65) shows target pixel (15, 15), inside the red square.
  // (109, 59) shows (9, 9), just outside it, and (399, 249) shows (299, 199), the last pixel.
  drawn->renderSubArea(0, 0, 300, 200, 100, 50, false, false);
  EXPECT_EQ(backBufferPixel(115, 65), (Rgb{255, 0, 0})) << "the target's pixel (15, 15)";
  EXPECT_EQ(backBufferPixel(109, 59), (Rgb{0, 0, 255}));
  EXPECT_EQ(backBufferPixel(399, 249), (Rgb{0, 0, 255})) << "its last pixel";
  EXPECT_EQ(backBufferPixel(400, 250), (Rgb{0, 0, 0})) << "nothing beyond the 300 x 200 asked for";
  window->flipBackBuffer(false, true);

  // The Reset takes the default pool: the target is made again, reports its loss once, and is
  // transparent black at its next use.
  answers.cooperativeLevel = D3DERR_DEVICENOTRESET;
  window->flipBackBuffer(false, true);
  answers.cooperativeLevel = D3D_OK;
  ASSERT_FALSE(lost());
  ASSERT_NE(drawn->textureOf(KGraphicBase::kSingleTexture), nullptr);
  // Asking also clears the notice: the first call says the contents were lost, the second says
  // nothing is new.
  EXPECT_TRUE(drawn->wasRenderTargetLost());
  EXPECT_FALSE(drawn->wasRenderTargetLost());
  // Entered and left without any drawing, because the new target is cleared when it is next used.
  drawn->setRenderingTarget();
  drawn->stopRenderingTarget();
  clearTo(1, 1, 1);
  // Blended over white, transparent black changes nothing. Any opaque remains of the old contents
  // would show instead.
  drawn->renderSubAreaBlended(0, 0, 300, 200, 100, 50, false, false);
  EXPECT_EQ(backBufferPixel(115, 65), (Rgb{255, 255, 255}));
  window->flipBackBuffer(false, true);

  // A target still drawn into when the device must be reset does not keep the Reset from working.
  drawn->setRenderingTarget();
  // The target is deliberately not left before the flip, so the device is still rendering into it
  // when the Reset is due.
  answers.cooperativeLevel = D3DERR_DEVICENOTRESET;
  window->flipBackBuffer(false, true);
  answers.cooperativeLevel = D3D_OK;
  EXPECT_FALSE(lost());
  EXPECT_TRUE(drawn->wasRenderTargetLost());
  window->flipBackBuffer(false, true);
}

TEST_F(D3D9, FiveNestedTargetsKeepTheLastFourAndLeavingOneDrawsIntoTheEnclosingOne) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  KGraphicD3D9* t[5];
  for (int i = 0; i < 5; ++i) {
    t[i] = target(64, 64);
    ASSERT_NE(t[i], nullptr);
  }
  for (int i = 0; i < 5; ++i) {
    t[i]->setRenderingTarget();
    // A different red for each target tells them apart: 0.2 * 3 gives 153 and 0.2 * 4 gives 204.
    t[i]->renderColorRect(0, 0, 64, 64, 0.2f * i, 0, 1, 1);
  }
  // Slot 0 holds t[4], slot 1 t[3], slot 2 t[2] and slot 3 t[1]; the fifth entry has pushed t[0]
  // out.
  for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(KGraphicD3D9::renderTargetAt(slot), t[4 - slot]);
  t[4]->stopRenderingTarget();
  // Leaving a target moves the others up one slot, so the one that enclosed it is drawn into
  // again.
  EXPECT_EQ(KGraphicD3D9::renderTargetAt(0), t[3]);
  t[3]->renderColorRect(0, 0, 8, 8, 1, 1, 1, 1);  // lands in the enclosing target
  t[3]->stopRenderingTarget();
  t[2]->stopRenderingTarget();
  t[1]->stopRenderingTarget();
  EXPECT_EQ(KGraphicD3D9::renderTargetAt(0), nullptr) << "the oldest was forgotten, not begun again";
  clearTo(0, 0, 0);
  t[3]->renderSubArea(0, 0, 64, 64, 0, 0, false, false);
  t[4]->renderSubArea(0, 0, 64, 64, 100, 0, false, false);
  t[0]->renderSubArea(0, 0, 64, 64, 200, 0, false, false);
  // Pixel (4, 4) lies in the small white square drawn after t[4] was left. (30, 30) is outside it
  // and keeps the 153 red of t[3].
  EXPECT_EQ(backBufferPixel(4, 4), (Rgb{255, 255, 255}));
  EXPECT_EQ(backBufferPixel(30, 30), (Rgb{153, 0, 255}));
  EXPECT_EQ(backBufferPixel(104, 4), (Rgb{204, 0, 255})) << "the inner target kept its own pixels";
  EXPECT_EQ(backBufferPixel(230, 30), (Rgb{0, 0, 255}));
  window->flipBackBuffer(false, true);
}

TEST_F(D3D9, OutOfVideoMemoryFlushesAsFewPicturesAsItTakesAndMakesThemAgain) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  KGraphicD3D9* a = picture(64, 64, gradient);
  // Columns and rows are swapped against a and blue is fixed at 7, so the two pictures cannot be
  // mistaken for each other.
  KGraphicD3D9* b = picture(64, 64, [](int x, int y) { return Rgb{y & 255, x & 255, 7}; });
  ASSERT_TRUE(a && b);
  // Comparing the address later shows whether this texture was released and made again or left
  // alone.
  IDirect3DTexture9* untouched = b->textureOf(KGraphicBase::kSingleTexture);
  // A picture between its two load phases has nothing to flush, and its second phase still works.
  KImage image;
  image.create(16, 16, true);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) image.setPixelColor(x, y, KImageColor{40, 80, 120, 255}, true);
  }
  std::vector<uint8_t> png;
  image.encode(K_IMAGE_PNG, &png);
  auto* phased = static_cast<KGraphicD3D9*>(createGraphic());
  pictures.emplace_back(phased);
  ASSERT_TRUE(phased->loadImageFromMemory("p.png", png.data(), static_cast<unsigned long>(png.size()), true, true,
                                          false, 1, nullptr));
  // A single refusal: releasing one picture is then enough, and b must not be touched.
  answers.renderTargetsOutOfMemory = 1;
  KGraphicD3D9* made = target(128, 128);
  ASSERT_NE(made, nullptr);
  ASSERT_TRUE(phased->loadImageFromMemory("p.png", png.data(), static_cast<unsigned long>(png.size()), true, true,
                                          false, 2, nullptr));
  EXPECT_EQ(texel(phased, KGraphicBase::kSingleTexture, 3, 3), (std::vector<int>{120, 80, 40, 255}));
  // One refused creation, the release of a as the first picture, and one creation that succeeds.
  EXPECT_EQ(answers.renderTargetCalls, 2) << "one retry after the first picture's release";
  EXPECT_EQ(texel(a, KGraphicBase::kSingleTexture, 33, 17), (std::vector<int>{33, 17, 50, 255}));
  EXPECT_EQ(b->textureOf(KGraphicBase::kSingleTexture), untouched);

  // Never enough: every picture is tried, then all come back and the target is refused.
  answers.renderTargetCalls = 0;
  // More refusals than there can be tries, so the search runs through all candidates and gives up.
  answers.renderTargetsOutOfMemory = 100;
  KGraphicD3D9* refused = static_cast<KGraphicD3D9*>(createGraphic());
  pictures.emplace_back(refused);
  EXPECT_FALSE(refused->reserveRenderTarget(128, 128, true, true, false));
  // 1 + 4: the first try, then one each for a, b, phased and refused, which is not a target itself
  // yet. The picture called made is a target and is left out.
  EXPECT_EQ(answers.renderTargetCalls, 5) << "the first try and one per picture that is not a target";
  EXPECT_EQ(texel(a, KGraphicBase::kSingleTexture, 33, 17), (std::vector<int>{33, 17, 50, 255}));
  EXPECT_EQ(texel(b, KGraphicBase::kSingleTexture, 5, 9), (std::vector<int>{9, 5, 7, 255}));
  clearTo(0, 0, 0);
  a->renderSubArea(0, 0, 64, 64, 0, 0, false, false);
  EXPECT_EQ(backBufferPixel(33, 17), (Rgb{33, 17, 50})) << "a flushed picture draws again";
  window->flipBackBuffer(false, true);
}

TEST_F(D3D9, ABatchDrawsTheSamePixelsAsThePictureOperationsAndItsRingRewindsAtTheFlip) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  KGraphicD3D9* sprite = picture(64, 64, gradient);
  ASSERT_NE(sprite, nullptr);
  // Covers a plain, a mirrored, a turned and scaled, and a free four-cornered draw. The batch
  // below repeats the same four, so its vertex arithmetic is compared with the picture's pixel by
  // pixel.
  auto pictureDraws = [&] {
    sprite->renderSubAreaBlended(0, 0, 32, 32, 10, 20, false, false);
    sprite->renderSubAreaBlended(8, 8, 40, 24, 60, 20, true, false);
    sprite->renderSubAreaBlendedTransformed(0, 0, 32, 32, 120, 40, 90, 1.5f, 1, false, true, 0, 0);
    sprite->renderArbitraryRect(0, 0, 32, 0, 32, 32, 0, 32, 200, 20, 260, 30, 250, 80, 210, 70);
  };
  clearTo(0, 0, 0);
  pictureDraws();
  // Taken before the flip, while the frame is still in the back buffer.
  const std::vector<uint32_t> expected = backBufferImage();
  window->flipBackBuffer(false, true);

  std::unique_ptr<KDrawBatchD3D9> batch(static_cast<KDrawBatchD3D9*>(createDrawBatch()));
  // Room for two sprites while four are drawn, so the batch also has to cope with being full.
  ASSERT_TRUE(batch->reserveSprites(2));
  clearTo(0, 0, 0);
  batch->beginBatch(sprite);
  batch->renderSubAreaBlended(0, 0, 32, 32, 10, 20, false, false);
  batch->renderSubAreaBlended(8, 8, 40, 24, 60, 20, true, false);
  batch->renderSubAreaBlendedTransformed(0, 0, 32, 32, 120, 40, 90, 1.5f, 1, false, true, 0, 0);
  // The picture moves its corners half a pixel up and left; the batch takes them as given.
  batch->renderArbitraryRect(0, 0, 32, 0, 32, 32, 0, 32, 199.5f, 19.5f, 259.5f, 29.5f, 249.5f, 79.5f, 209.5f, 69.5f);
  batch->endBatch();
  batch->endBatch();  // nothing queued any more: nothing drawn, nothing copied
  const std::vector<uint32_t> batched = backBufferImage();
  // Equal sizes must be certain first, as the loop uses one index for both images.
  ASSERT_EQ(batched.size(), expected.size());
  int differing = 0;
  for (size_t i = 0; i < expected.size(); ++i) differing += batched[i] != expected[i];
  EXPECT_EQ(differing, 0);
  // 12 vertices are two sprites of two triangles each, the capacity asked for; the ring is sized
  // from that and not from the four sprites drawn.
  EXPECT_EQ(batch->bufferVertices(), KDrawBatchD3D9::ringVerticesFor(12));
  EXPECT_GT(batch->ringPosition(), 0);
  window->flipBackBuffer(false, true);
  EXPECT_EQ(batch->ringPosition(), 0);

  // A transformed batch: triangles at screen positions.
  std::unique_ptr<KDrawBatchD3D9> triangles(static_cast<KDrawBatchD3D9*>(createDrawBatch()));
  ASSERT_TRUE(triangles->reserveVertices(6, K_BATCH_TRANSFORMED));
  clearTo(0, 0, 0);
  triangles->beginBatch(sprite);
  // All three corners use the same texel, (33, 17), so the whole triangle has one colour and
  // filtering cannot change the result. The last number of each corner is its weight.
  triangles->renderTriangle(33, 17, 33, 17, 33, 17, 300, 300, 0, 1, 340, 300, 0, 1, 300, 340, 0, 1);
  triangles->renderTriangle(33, 17, 33, 17, 33, 17, 400, 300, 0, 0, 440, 300, 0, 0, 400, 340, 0, 0);
  triangles->endBatch();
  EXPECT_EQ(backBufferPixel(305, 305), (Rgb{33, 17, 50}));
  EXPECT_EQ(backBufferPixel(405, 305), (Rgb{33, 17, 50})) << "a weight of 0 is taken as 1, never an infinite rhw";
  std::unique_ptr<KDrawBatchD3D9> lit(static_cast<KDrawBatchD3D9*>(createDrawBatch()));
  // Without K_BATCH_TRANSFORMED, so renderTriangle with its screen positions must queue nothing.
  ASSERT_TRUE(lit->reserveSprites(1));
  lit->beginBatch(sprite);
  lit->renderTriangle(0, 0, 0, 0, 0, 0, 500, 300, 0, 1, 540, 300, 0, 1, 500, 340, 0, 1);
  EXPECT_EQ(lit->queuedTriangleVertices(), 0) << "a lit batch has no screen positions";
  EXPECT_FALSE(lit->reserveVertices(6, 2));
  window->flipBackBuffer(false, true);
}

TEST_F(D3D9, ATextureBindThatFailsIsAskedForAgainAtTheNextDraw) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  KGraphicD3D9* sprite = picture(64, 64, gradient);
  ASSERT_NE(sprite, nullptr);
  clearTo(0, 0, 0);
  answers.setTexture = D3DERR_INVALIDCALL;
  sprite->renderSubArea(0, 0, 64, 64, 0, 0, false, false);
  EXPECT_EQ(backBufferPixel(33, 17), (Rgb{0, 0, 0})) << "nothing drawn without the texture";
  // The cache must not record a bind that failed, or the next draw would take the texture as
  // already bound and never ask again.
  EXPECT_EQ(KDirect3D9Device::instance().caches.boundTexture, nullptr);
  answers.setTexture = D3D_OK;
  sprite->renderSubArea(0, 0, 64, 64, 0, 0, false, false);
  EXPECT_EQ(backBufferPixel(33, 17), (Rgb{33, 17, 50}));
  window->flipBackBuffer(false, true);
}

TEST_F(D3D9, APixelShaderGivesTheDrawnPixelsItsConstantUntilItIsCleared) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  KGraphicD3D9* sprite = picture(8, 8, gradient);
  ASSERT_NE(sprite, nullptr);
  // ps_1_1: mov r0, c0.
  static const uint32_t kConstantColour[] = {0xFFFF0101u, 0x00000001u, 0x800F0000u, 0xA0E40000u, 0x0000FFFFu};
  KPixelShader shader;
  // The shader only points at the words, which is why the array is static. It is not put in the
  // shader list, as no Reset happens in this test.
  shader.byteCode = kConstantColour;
  ASSERT_TRUE(shader.create());
  clearTo(0, 0, 0);
  window->setPixelShader(&shader);
  const float green[4] = {0, 1, 0, 1};
  // The shader passes on this constant alone, so the white of the rectangle drawn next must come
  // out green.
  window->setPixelShaderConstant(0, green);
  sprite->renderColorRect(10, 10, 20, 20, 1, 1, 1, 1);
  // Cleared between the two draws and before any pixel is read, so each rectangle shows the state
  // it was drawn with.
  window->clearPixelShader();
  sprite->renderColorRect(30, 10, 40, 20, 1, 1, 1, 1);
  EXPECT_EQ(backBufferPixel(15, 15), (Rgb{0, 255, 0}));
  EXPECT_EQ(backBufferPixel(35, 15), (Rgb{255, 255, 255}));
  window->setPixelShader(nullptr);  // no shader: nothing changes
  sprite->renderColorRect(50, 10, 60, 20, 1, 1, 1, 1);
  EXPECT_EQ(backBufferPixel(55, 15), (Rgb{255, 255, 255}));
  window->flipBackBuffer(false, true);
  // Released here while the device still exists; the window goes only in TearDown.
  shader.release();
}

TEST_F(D3D9, APictureFromPixelsKeepsItsOwnCopyIgnoresTheKeyAndReusesItsTexture) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  auto* made = static_cast<KGraphicD3D9*>(createGraphic());
  pictures.emplace_back(made);
  // The key matches the pixels exactly, so if it were applied they would not keep their alpha of
  // 255.
  made->setColorKey(true, 10, 20, 30);
  std::vector<uint32_t> pixels(6 * 5, 0xFF1E140Au);  // bytes 10, 20, 30, 255: the key's colour
  ASSERT_TRUE(made->createFromPixels(pixels.data(), 6, 5, true));
  EXPECT_EQ(pixels[0], 0xFF1E140Au) << "the caller's buffer is left as it was";
  EXPECT_EQ(texel(made, KGraphicBase::kSingleTexture, 2, 3), (std::vector<int>{10, 20, 30, 255})) << "no key";
  // Remembered so that a refresh can be told from a new texture by its address.
  IDirect3DTexture9* first = made->textureOf(KGraphicBase::kSingleTexture);
  // Refreshed at the same size: the same texture, filled anew.
  pixels.assign(pixels.size(), 0x80402010u);
  ASSERT_TRUE(made->createFromPixels(pixels.data(), 6, 5, true));
  EXPECT_EQ(made->textureOf(KGraphicBase::kSingleTexture), first);
  // 0x80402010 lies in memory as 10, 20, 40, 80 in hexadecimal, read as red, green, blue, alpha.
  EXPECT_EQ(texel(made, KGraphicBase::kSingleTexture, 2, 3), (std::vector<int>{0x10, 0x20, 0x40, 0x80}));
  // A side above the texture size the window asked for is made all the same, with a warning.
  fixtures::LogLines log;
  // 600 is rounded up to 1024 and 2 stays 2, as the log line expected below also says.
  std::vector<uint32_t> wide(600 * 2, 0xFF0000FFu);
  ASSERT_TRUE(made->createFromPixels(wide.data(), 600, 2, true));
  EXPECT_NE(made->textureOf(KGraphicBase::kSingleTexture), nullptr);
  EXPECT_EQ(made->textureWidth(), 1024);
  EXPECT_EQ(made->textureHeight(), 2);
  EXPECT_TRUE(log.any("D3D9: Creating 600x2 texture from buffer as 1024x2, WARNING."));
}

TEST_F(D3D9, ReuploadingPixelsReadsNothingOfTheCallersBufferWhichMayBeGone) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  auto* made = static_cast<KGraphicD3D9*>(createGraphic());
  pictures.emplace_back(made);
  // A buffer the caller frees after the picture is made: reading it afterwards faults.
  const SIZE_T bytes = 8 * 8 * 4;
  // Releasing this allocation gives its pages back to the system, so a later read faults at once.
  // Freed heap memory could still be readable and would hide the mistake.
  auto* pixels = static_cast<uint32_t*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(pixels, nullptr);
  for (int i = 0; i < 64; ++i) pixels[i] = 0xFF00FF00u;
  ASSERT_TRUE(made->createFromPixels(pixels, 8, 8, true));
  ASSERT_TRUE(VirtualFree(pixels, 0, MEM_RELEASE));
  // The only source left is the picture's own copy from createFromPixels.
  made->reuploadPixels();
  EXPECT_EQ(texel(made, KGraphicBase::kSingleTexture, 3, 3), (std::vector<int>{0, 255, 0, 255}));
}

TEST_F(D3D9, DeletingTheTargetBeingDrawnIntoSendsDrawingBackToTheBackBuffer) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  window->flipBackBuffer(false, true);
  KGraphic* paint = createGraphic();
  pictures.emplace_back(paint);
  // Runs once with nothing to return to but the back buffer, and once with a target that encloses
  // the deleted one.
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "inside another target" : "the only target");
    KGraphicD3D9* outer = nested ? target(64, 64) : nullptr;
    if (nested) outer->setRenderingTarget();
    // Not put in pictures, because the test deletes it itself and the fixture would delete it a
    // second time.
    auto* doomed = static_cast<KGraphicD3D9*>(createGraphic());
    ASSERT_TRUE(doomed->reserveRenderTarget(128, 64, true, true, false));
    doomed->setRenderingTarget();
    delete doomed;
    // In the first round outer is null, which is also what slot 0 gives when no target is active.
    EXPECT_EQ(KGraphicD3D9::renderTargetAt(0), outer);
    if (nested) {
      // Drawing goes on in the enclosing target, which then draws back to the screen.
      paint->renderColorRect(0, 0, 64, 64, 0, 0, 1, 1);
      outer->stopRenderingTarget();
      clearTo(0, 0, 0);
      outer->renderSubArea(0, 0, 64, 64, 300, 300, false, false);
      // Drawn at (300, 300), so this is the outer target's pixel (30, 30), coloured after the
      // inner one was deleted.
      EXPECT_EQ(backBufferPixel(330, 330), (Rgb{0, 0, 255}));
    } else {
      // The whole game area is drawn again, with the window's view.
      clearTo(0, 0, 0);
      // Far outside the deleted target's 128 x 64: a viewport left over from it would cut this
      // rectangle away.
      paint->renderColorRect(500, 400, 520, 420, 1, 0, 0, 1);
      EXPECT_EQ(backBufferPixel(510, 410), (Rgb{255, 0, 0}));
      EXPECT_EQ(backBufferPixel(630, 470), (Rgb{0, 0, 0}));
    }
    window->flipBackBuffer(false, true);
  }
}

TEST_F(D3D9, ATargetReservedAgainReportsThatItLostItsContents) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  KGraphicD3D9* drawn = target(64, 64);
  ASSERT_NE(drawn, nullptr);
  EXPECT_FALSE(drawn->wasRenderTargetLost()) << "a new target has lost nothing";
  // Reserving again makes a new surface, so what had been drawn is gone, which the picture must
  // report once, as after a Reset.
  ASSERT_TRUE(drawn->reserveRenderTarget(32, 32, true, true, false));
  EXPECT_TRUE(drawn->wasRenderTargetLost());
  EXPECT_FALSE(drawn->wasRenderTargetLost());
  EXPECT_EQ(drawn->imageWidth(), 32);
}

TEST_F(D3D9, TheRenderTargetTestOfTheSetUpLeavesNoSceneOpenBeforeTheFirstFrame) {
  window.reset(static_cast<KWindowD3D9*>(createWindow(K_RENDERER_D3D9, false)));
  // The requirement makes the set-up try out a render target. It must be given before
  // createGameWindow, which is why this test does not use open.
  window->setRequirements(512, 0x500000, K_REQUIRE_RENDER_TARGET);
  fixtures::LogLines log;
  ASSERT_EQ(window->createGameWindow(640, 480, 32, true, "D3D9 test", 0, 0), K_WINDOW_OK);
  EXPECT_TRUE(log.any("D3D9: Render targets are supported"));
  EXPECT_FALSE(window->inScene());
  // EndScene fails when no scene is open, so the device itself confirms what the window's flag
  // says.
  EXPECT_NE(device()->EndScene(), D3D_OK) << "no scene is open on the device either";
  window->flipBackBuffer(false, true);
  ASSERT_TRUE(window->inScene());
  clearTo(0, 1, 0);
  EXPECT_EQ(backBufferPixel(320, 240), (Rgb{0, 255, 0}));
  window->flipBackBuffer(false, true);
}

TEST_F(D3D9, TheWindowHasACaptionAndASystemMenuOnly) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  const LONG_PTR style = GetWindowLongPtrA(window->getWindowHandle(), GWL_STYLE);
  // WS_CAPTION is made of two style bits, so the whole mask is compared; testing for non-zero
  // would also accept a plain border.
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_NE(style & WS_VISIBLE, 0) << "shown once made";
}

TEST_F(D3D9, BackInFrontTheFlipClipsTheCursorAsBeforeWhetherTheCursorShowsNow) {
  // Fullscreen with aspect correction on the 1280 x 1024 display: the cursor is held in the
  // game area, 1280 x 960 at y 32.
  ASSERT_EQ(open(1024, 768, false, 0, 0, true), K_WINDOW_OK);
  CURSORINFO info = {};
  info.cbSize = sizeof(info);
  // The clip depends on the cursor showing at the start, so without one the test has nothing to
  // check.
  if (!GetCursorInfo(&info) || !(info.flags & CURSOR_SHOWING)) GTEST_SKIP() << "no cursor shows on this display";
  const HWND hwnd = window->getWindowHandle();
  RECT clip;
  ASSERT_TRUE(GetClipCursor(&clip));
  // 768 * 1.25 = 960 rows starting at 32, so the clip ends at 992.
  EXPECT_EQ(clip.top, 32);
  EXPECT_EQ(clip.bottom, 992);
  // The cursor is hidden meanwhile; the window is deactivated (the clip is lifted) and then
  // found in front by a flip.
  int shown = ShowCursor(FALSE);
  // Sent straight to the window, which really stays in front. It lifts its clip, and no activation
  // message follows, so only the flip can notice and put the clip back.
  SendMessageA(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_EQ(clip.bottom, GetSystemMetrics(SM_CYSCREEN)) << "lifted";
  if (GetForegroundWindow() != hwnd) {
    // The show count is shared beyond this test, so the hiding is undone before the skip returns.
    ShowCursor(TRUE);
    GTEST_SKIP() << "the window is not in front";
  }
  window->flipBackBuffer(false, true);
  ASSERT_TRUE(GetClipCursor(&clip));
  EXPECT_EQ(clip.top, 32);
  EXPECT_EQ(clip.bottom, 992) << "the game area again, though the cursor does not show now";
  while (shown < 0) shown = ShowCursor(TRUE);
}

TEST_F(D3D9, ADrawThatFindsTheDeviceLostDrawsNothingUntilTheFlipHasResetIt) {
  ASSERT_EQ(open(640, 480), K_WINDOW_OK);
  KGraphicD3D9* sprite = picture(16, 16, gradient);
  ASSERT_NE(sprite, nullptr);
  window->flipBackBuffer(false, true);
  clearTo(0, 0, 0);
  answers.cooperativeLevel = D3DERR_DEVICELOST;
  // No flip comes between the loss and this draw, so only the draw itself can find it out.
  sprite->renderColorRect(10, 10, 20, 20, 1, 1, 1, 1);
  EXPECT_TRUE(lost()) << "the draw tested the device";
  // The device answers well again, but no Reset has happened, so the stored flag must keep the
  // next draw from reaching it.
  answers.cooperativeLevel = D3D_OK;
  sprite->renderSubAreaBlendedTransformed(0, 0, 16, 16, 40, 10, 0, 1, 1, false, false, 0, 0);
  EXPECT_EQ(backBufferPixel(15, 15), (Rgb{0, 0, 0}));
  EXPECT_EQ(backBufferPixel(45, 15), (Rgb{0, 0, 0})) << "lost until a Reset";
  // The hook answers D3D_OK here, so the flip has to reset because of the stored flag and not
  // because of the device's answer.
  window->flipBackBuffer(false, true);
  EXPECT_FALSE(lost());
  clearTo(0, 0, 0);
  sprite->renderColorRect(10, 10, 20, 20, 1, 1, 1, 1);
  EXPECT_EQ(backBufferPixel(15, 15), (Rgb{255, 255, 255}));
  window->flipBackBuffer(false, true);
}
