// The Direct3D 7 pictures under Wine, read back by surface Lock: texture surfaces and their
// sizes and formats after a whole and a spliced load, the phase that uploads cutting the pages,
// pictures made from pixels, a device loss and a desktop mode change that keep every picture's
// pixels, a device that cannot be made again at once, render targets reserved, cleared, drawn
// into, copied and deleted while drawn into, the video-memory flush, and copies of the back
// buffer.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KFactory.h"
#include "KGraphic.h"
#include "KImage.h"
#include "KRendererState.h"
#include "KWindow.h"
#include "d3d7_test_support.h"
#include "gl_test_support.h"
#include "renderers/direct3d7/KGraphicD3D7.h"
#include "renderers/direct3d7/KRendererStateD3D7.h"

using d3d7test::SurfacePixels;

namespace {

// Red follows x, green follows y and blue mixes both, so a pixel that lands in the wrong place
// shows up as a wrong colour. Each channel keeps its low eight bits: (299, 199) gives red 43,
// green 199, blue 72. The pattern repeats after 256 pixels along either axis.
gltest::Rgba pattern(int x, int y) { return {x & 255, y & 255, (x * 3 + y) & 255, 255}; }
// The pattern as a 32-bit value with alpha on top, then red, green and blue, the order in which
// the tests compare surface reads. Pixel (37, 11) has blue 37 * 3 + 11 = 122 and so packs to
// 0xFF250B7A.
uint32_t patternArgb(int x, int y) {
  const gltest::Rgba c = pattern(x, y);
  return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
}

std::string tempFile(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // GetTempPathA ends the folder with a backslash, so the name is appended without a separator.
  return std::string(folder) + name;
}

/** A PNG of the pattern written to a file; its path. */
std::string patternFile(const char* name, int w, int h) {
  // The last argument chooses an image with an alpha channel; false makes a 24-bit one.
  const std::vector<uint8_t> png = gltest::makePng(w, h, pattern, true);
  const std::string path = tempFile(name);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // A file that cannot be opened is not reported here. The path is returned all the same, and the
  // loads that use it carry their own checks.
  if (f) {
    std::fwrite(png.data(), 1, png.size(), f);
    std::fclose(f);
  }
  return path;
}

// The cast is not checked at run time: the picture must come from createGraphic() while Direct3D 7
// is the renderer in use.
KGraphicD3D7* d3d7(KGraphic* picture) { return static_cast<KGraphicD3D7*>(picture); }

/** Every pixel of the w x h area at (dx, dy) of the surface is the pattern's pixel (x0 + i, y0 + j). */
::testing::AssertionResult holdsPattern(IDirectDrawSurface7* surface, int x0, int y0, int w, int h, int dx, int dy) {
  SurfacePixels pixels;
  // A surface that is missing or cannot be read becomes a failed assertion, so callers may pass
  // the result of surfaceOf() without testing it first.
  if (!d3d7test::readSurface(surface, &pixels)) return ::testing::AssertionFailure() << "no surface to read";
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      // The comparison is exact and includes alpha: a pixel with the right colour but less than
      // full opacity fails. It stops at the first difference and names its place on the surface,
      // not in the pattern.
      const uint32_t got = pixels.at(dx + i, dy + j), want = patternArgb(x0 + i, y0 + j);
      if (got != want) {
        return ::testing::AssertionFailure() << "surface (" << dx + i << ", " << dy + j << ") is "
                                             << d3d7test::hex(got) << ", not " << d3d7test::hex(want);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Gives each test the window, an empty log and a fault seam wired into the renderer. A test
// provokes a fault by setting a field of the seam and then making the call that should meet it.
class D3D7Picture : public ::testing::Test {
 protected:
  void SetUp() override {
    window = d3d7test::window();
    // The renderer is handed the address of a member of this fixture, so later writes to the seam
    // reach it without another call, and the pointer must not outlive the test.
    KRendererStateD3D7::instance().setFaultSeam(&seam);
    // The log starts empty, so a line found by logHas() was written during this test and not by an
    // earlier one.
    d3d7test::clearLog();
  }
  // TearDown runs before the fixture is destroyed, so the renderer lets go of the seam while it
  // still exists.
  void TearDown() override { KRendererStateD3D7::instance().setFaultSeam(nullptr); }
  KWindow* window = nullptr;
  KD3D7FaultSeam seam;
};

TEST_F(D3D7Picture, AWholeLoadHoldsThePixelsInItsTextureAndDrawsThemInPlace) {
  const std::string path = patternFile("vorle_d3d7_300.png", 300, 200);
  std::unique_ptr<KGraphic> picture(createGraphic());
  // In these calls the fourth argument asks for a spliced load. The fifth is the phase: 0 loads in
  // one call, while 1 and then 2 split the work. The last is a splice list of the caller's own, or
  // null.
  ASSERT_TRUE(picture->loadImageFile(path.c_str(), true, true, false, 0, nullptr));
  EXPECT_EQ(picture->imageWidth(), 300);
  EXPECT_EQ(picture->imageHeight(), 200);
  IDirectDrawSurface7* surface = d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture);
  ASSERT_NE(surface, nullptr);
  SurfacePixels pixels;
  ASSERT_TRUE(d3d7test::readSurface(surface, &pixels));
  // A power of two per side: the device under test takes non-square textures.
  ASSERT_TRUE(rendererState().direct3D7.nonSquareTextures);
  // Each side is rounded up on its own: 300 becomes 512 and 200 becomes 256. The image size stays
  // 300 x 200.
  EXPECT_EQ(pixels.width, 512);
  EXPECT_EQ(pixels.height, 256);
  EXPECT_EQ(picture->textureWidth(), 512);
  EXPECT_EQ(picture->textureHeight(), 256);
  EXPECT_TRUE(holdsPattern(surface, 0, 0, 300, 200, 0, 0));

  // A black ground makes a pixel drawn outside the picture's rectangle visible to the checks
  // below.
  d3d7test::clear(0, 0, 0);
  picture->renderSubArea(0, 0, 300, 200, 10, 20, false, false);
  SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  // The four corners and one inner point. They would show a scaled or shifted draw without
  // comparing the whole area. Alpha is masked off because the colour alone matters on the back
  // buffer.
  for (const POINT p : {POINT{0, 0}, POINT{299, 0}, POINT{0, 199}, POINT{150, 77}, POINT{299, 199}}) {
    EXPECT_EQ(back.at(10 + p.x, 20 + p.y) & 0xFFFFFF, patternArgb(p.x, p.y) & 0xFFFFFF) << p.x << "," << p.y;
  }
  // The picture covers columns 10 to 309, so columns 9 and 310 are its nearest neighbours and must
  // still be black.
  EXPECT_EQ(back.at(9, 20) & 0xFFFFFF, 0u);
  EXPECT_EQ(back.at(310, 20) & 0xFFFFFF, 0u);
  window->flipBackBuffer(false, true);
  DeleteFileA(path.c_str());
}

TEST_F(D3D7Picture, ATinyPictureGetsASurfaceOfItsOwnSizeAndUndecodableBytesAreRefused) {
  // One pixel is the smallest image there is; its surface is not padded to a larger size.
  const std::string path = patternFile("vorle_d3d7_1x1.png", 1, 1);
  std::unique_ptr<KGraphic> picture(createGraphic());
  ASSERT_TRUE(picture->loadImageFile(path.c_str(), true, true, false, 0, nullptr));
  SurfacePixels pixels;
  ASSERT_TRUE(d3d7test::readSurface(d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture), &pixels));
  EXPECT_EQ(pixels.width, 1);
  EXPECT_EQ(pixels.height, 1);
  const unsigned char garbage[64] = {1, 2, 3};
  // The refused load goes to a picture that already holds an image. The old image must not survive
  // it: the surface is gone and the width is 0 afterwards.
  EXPECT_FALSE(picture->loadImageFromMemory("garbage.png", garbage, sizeof(garbage), true, true, false, 0, nullptr));
  EXPECT_EQ(d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture), nullptr);
  EXPECT_EQ(picture->imageWidth(), 0);
  DeleteFileA(path.c_str());
}

/** The surface format of a surface, by its bits and masks. */
struct SurfaceFormat {
  // The zeros stand when there is no surface or its description cannot be had, so a format check
  // then fails on the bit count.
  DWORD bits = 0, alphaMask = 0, redMask = 0;
};
SurfaceFormat formatOf(IDirectDrawSurface7* surface) {
  SurfaceFormat f;
  DDSURFACEDESC2 description = {};
  // DirectDraw reads dwSize to tell which version of the structure it is given and refuses the
  // call if it is not set.
  description.dwSize = sizeof(description);
  if (!surface || FAILED(surface->GetSurfaceDesc(&description))) return f;
  f.bits = description.ddpfPixelFormat.dwRGBBitCount;
  // The alpha mask has a meaning only when the DDPF_ALPHAPIXELS flag is set. Without it the format
  // counts as having no alpha, as R5G6B5 does.
  f.alphaMask = (description.ddpfPixelFormat.dwFlags & DDPF_ALPHAPIXELS) ? description.ddpfPixelFormat.dwRGBAlphaBitMask : 0;
  f.redMask = description.ddpfPixelFormat.dwRBitMask;
  return f;
}

TEST_F(D3D7Picture, WithoutThirtyTwoBitTexturesTheImagesDepthChoosesTheFormat) {
  // The device as one without ARGB8888 would enumerate it.
  const KD3D7FormatSupport enumerated = rendererState().direct3D7.formats;
  // The two formats expected below must really exist on the device, or the choice between them
  // could not be tested.
  ASSERT_TRUE(enumerated.rgb565 && enumerated.argb4444);
  // The format list is shared renderer state, not the picture's own, which is why a copy was taken
  // above and is put back at the end.
  rendererState().direct3D7.formats.argb8888 = false;
  const std::vector<uint8_t> opaquePng = gltest::makePng(8, 8, pattern, false);
  const std::vector<uint8_t> alphaPng = gltest::makePng(8, 8, pattern, true);
  std::unique_ptr<KGraphic> picture(createGraphic());
  // A 24-bit image asked with alpha: R5G6B5, and the keyed pixel (0, 0) stays opaque.
  picture->setColorKey(true, 0, 0, 0);
  ASSERT_TRUE(picture->loadImageFromMemory("opaque.png", opaquePng.data(), static_cast<unsigned long>(opaquePng.size()),
                                           true, true, false, 0, nullptr));
  IDirectDrawSurface7* surface = d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture);
  SurfaceFormat f = formatOf(surface);
  EXPECT_EQ(f.bits, 16u);
  EXPECT_EQ(f.alphaMask, 0u);
  // Red in the top five of sixteen bits, as R5G6B5 has it; one with an alpha bit on top would
  // start red lower.
  EXPECT_EQ(f.redMask, 0xF800u);
  SurfacePixels pixels;
  ASSERT_TRUE(d3d7test::readSurface(surface, &pixels));
  EXPECT_EQ(pixels.at(0, 0) >> 24, 0xFFu) << "no alpha to make it transparent";
  // A 32-bit image: four alpha bits.
  ASSERT_TRUE(picture->loadImageFromMemory("alpha.png", alphaPng.data(), static_cast<unsigned long>(alphaPng.size()),
                                           true, true, false, 0, nullptr));
  f = formatOf(d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture));
  EXPECT_EQ(f.bits, 16u);
  EXPECT_EQ(f.alphaMask, 0xF000u);
  // Pixels: four alpha bits whatever the picture prefers.
  picture->setOneBitAlphaFormat(true);
  // Sixteen half-transparent white pixels for a 4 x 4 picture: an alpha that a single bit could
  // not express.
  std::vector<uint32_t> raw(16, 0x80FFFFFFu);
  ASSERT_TRUE(picture->createFromPixels(raw.data(), 4, 4, true));
  f = formatOf(d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture));
  EXPECT_EQ(f.bits, 16u);
  EXPECT_EQ(f.alphaMask, 0xF000u);
  // Puts the device's real format list back for the tests that follow.
  rendererState().direct3D7.formats = enumerated;
}

TEST_F(D3D7Picture, PixelBuffersAreNeitherKeyedNorChanged) {
  std::vector<uint32_t> pixels(4, 0xFFFF00FFu);  // bytes 255, 0, 255, 255: the key
  std::unique_ptr<KGraphic> picture(createGraphic());
  picture->setColorKey(true, 255, 0, 255);
  ASSERT_TRUE(picture->createFromPixels(pixels.data(), 2, 2, true));
  // The load works on its own data: the key must not be written into memory that belongs to the
  // caller.
  EXPECT_EQ(pixels[0], 0xFFFF00FFu) << "the caller's buffer";
  SurfacePixels read;
  ASSERT_TRUE(d3d7test::readSurface(d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture), &read));
  // Red and blue are equal here, so the value reads the same in the buffer's byte order and in the
  // surface's. The full alpha shows that the key was not applied, although it matches the colour
  // exactly.
  EXPECT_EQ(read.at(1, 1), 0xFFFF00FFu) << "opaque magenta: " << d3d7test::hex(read.at(1, 1));
}

TEST_F(D3D7Picture, ThePhaseThatUploadsCutsThePagesAndTheRebuildCutsThemAlike) {
  const std::string path = patternFile("vorle_d3d7_phases.png", 800, 600);
  std::unique_ptr<KGraphic> picture(createGraphic());
  // Phase 1 is asked without splicing and phase 2 with it. The picture must follow phase 2, the
  // one that makes the surfaces.
  ASSERT_TRUE(picture->loadImageFile(path.c_str(), true, true, false, 1, nullptr));
  ASSERT_TRUE(picture->loadImageFile(path.c_str(), true, true, true, 2, nullptr));
  ASSERT_TRUE(picture->isSpliced());
  // The first page holds the top left 512 x 512 pixels of the image at its own origin.
  EXPECT_TRUE(holdsPattern(d3d7(picture.get())->surfaceOf(0), 0, 0, 512, 512, 0, 0));
  SetForegroundWindow(window->getWindowHandle());
  SetFocus(window->getWindowHandle());
  // The loss is met during the next flip, and the device and the pictures are made again before
  // that call returns, so the checks can follow at once.
  seam.surfaceLost = 1;
  window->flipBackBuffer(false, true);
  ASSERT_TRUE(d3d7test::logHas("D3D7: Re-create device")) << d3d7test::log();
  EXPECT_TRUE(picture->isSpliced()) << "rebuilt as it was uploaded";
  // Nothing has loaded the picture again: the renderer rebuilt it, and the cut has to be the one
  // made in phase 2, not the whole texture that phase 1 asked for.
  EXPECT_TRUE(holdsPattern(d3d7(picture.get())->surfaceOf(0), 0, 0, 512, 512, 0, 0));
  DeleteFileA(path.c_str());
}

TEST_F(D3D7Picture, ADeviceThatCannotBeMadeAgainIsTriedOnceAFrameAndEveryPictureKeepsItsOrigin) {
  const std::string path = patternFile("vorle_d3d7_again.png", 64, 32);
  // The buffer's bytes run red, green, blue, alpha, so 0xFF336699 is red 0x99, green 0x66, blue
  // 0x33. A surface reads it back as 0xFF996633.
  std::vector<uint32_t> raw(16 * 8, 0xFF336699u);
  std::unique_ptr<KGraphic> first(createGraphic()), second(createGraphic()), third(createGraphic());
  ASSERT_TRUE(first->loadImageFile(path.c_str(), true, true, false, 0, nullptr));
  ASSERT_TRUE(second->loadImageFile(path.c_str(), true, true, false, 0, nullptr));
  ASSERT_TRUE(third->createFromPixels(raw.data(), 16, 8, true));
  SetForegroundWindow(window->getWindowHandle());
  SetFocus(window->getWindowHandle());
  // The desktop's mode changed: every interface and every picture's surfaces go, and making
  // the device again fails while the video memory cannot be read.
  seam.wrongMode = true;
  // Far more failures than the attempts made below, so the device stays out of reach until the
  // count is set to 0.
  seam.videoMemoryQueryFailures = 1000;
  window->flipBackBuffer(false, true);
  // Counts the attempts by their log line, which is written for a failed attempt as well.
  // Searching on from at + 1 finds each line once.
  auto recreations = []() {
    int n = 0;
    for (size_t at = d3d7test::log().find("D3D7: Re-create device"); at != std::string::npos;
         at = d3d7test::log().find("D3D7: Re-create device", at + 1)) {
      ++n;
    }
    return n;
  };
  // One flip makes one attempt. Having failed, it leaves no device behind instead of trying again
  // in the same frame.
  EXPECT_EQ(recreations(), 1) << d3d7test::log();
  EXPECT_EQ(KRendererStateD3D7::instance().device, nullptr);
  // A load meanwhile tries once more, on its own, and fails.
  std::unique_ptr<KGraphic> meanwhile(createGraphic());
  // A load does not wait for the pause between frames, so the count goes from 1 to 2 even though
  // the flip has only just failed.
  EXPECT_FALSE(meanwhile->loadImageFile(path.c_str(), true, true, false, 0, nullptr));
  EXPECT_EQ(recreations(), 2);
  // A frame soon after tries nothing; a frame after the pause, with a device to be had, makes
  // it, and every picture is rebuilt.
  seam.videoMemoryQueryFailures = 0;
  // The device could be had by now, yet the count stays at 2: it is the time since the last
  // attempt that holds this frame back.
  window->flipBackBuffer(false, true);
  EXPECT_EQ(recreations(), 2);
  // Must be longer than the renderer's pause between attempts, or the next flip would skip its
  // attempt too and the count would not reach 3.
  Sleep(600);
  window->flipBackBuffer(false, true);
  EXPECT_EQ(recreations(), 3);
  ASSERT_NE(KRendererStateD3D7::instance().device, nullptr);
  // Both file pictures and the one made from pixels come back without a new load, although several
  // attempts failed in between.
  EXPECT_TRUE(holdsPattern(d3d7(first.get())->surfaceOf(KGraphicBase::kSingleTexture), 0, 0, 64, 32, 0, 0));
  EXPECT_TRUE(holdsPattern(d3d7(second.get())->surfaceOf(KGraphicBase::kSingleTexture), 0, 0, 64, 32, 0, 0));
  SurfacePixels pixels;
  ASSERT_TRUE(d3d7test::readSurface(d3d7(third.get())->surfaceOf(KGraphicBase::kSingleTexture), &pixels));
  EXPECT_EQ(pixels.at(15, 7), 0xFF996633u) << d3d7test::hex(pixels.at(15, 7));
  DeleteFileA(path.c_str());
}

TEST_F(D3D7Picture, DeletingTheTargetBeingDrawnIntoSendsDrawingBackToTheBackBuffer) {
  // shapes never gets an image; it serves to draw coloured rectangles into whatever is the current
  // target.
  std::unique_ptr<KGraphic> shapes(createGraphic()), outer(createGraphic()), inner(createGraphic());
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "nested in another target" : "the only target");
    ASSERT_TRUE(outer->reserveRenderTarget(64, 64, true, true, false));
    // The round before deleted the inner picture, so each round needs a new one. The outer picture
    // lives on and reserves its target again.
    inner.reset(createGraphic());
    ASSERT_TRUE(inner->reserveRenderTarget(32, 32, true, true, false));
    d3d7test::clear(0, 0, 0);
    if (nested) outer->setRenderingTarget();
    inner->setRenderingTarget();
    // Deletes the picture while it is the current target. Drawing must fall back to the target
    // that enclosed it, or to the back buffer if there was none.
    inner.reset();
    // No target is set after the deletion, so where this red rectangle lands shows where drawing
    // went.
    shapes->renderColorRect(0, 0, 16, 16, 1, 0, 0, 1);
    if (nested) {
      // The enclosing target is drawn into again.
      outer->stopRenderingTarget();
      SurfacePixels pixels;
      ASSERT_TRUE(d3d7test::readSurface(d3d7(outer.get())->surfaceOf(KGraphicBase::kSingleTexture), &pixels));
      EXPECT_EQ(pixels.at(8, 8), 0xFFFF0000u) << d3d7test::hex(pixels.at(8, 8));
      // The first rectangle went into the outer target in this round. Drawing it again on the back
      // buffer lets the check below serve both rounds.
      shapes->renderColorRect(0, 0, 16, 16, 1, 0, 0, 1);
    }
    SurfacePixels back;
    ASSERT_TRUE(d3d7test::readBackBuffer(&back));
    EXPECT_TRUE(d3d7test::rgbNear(back.at(8, 8), 255, 0, 0)) << d3d7test::hex(back.at(8, 8));
    // The view is the window's again: a rectangle at the far corner of the game area shows.
    shapes->renderColorRect(1000, 740, 1024, 768, 0, 1, 0, 1);
    ASSERT_TRUE(d3d7test::readBackBuffer(&back));
    EXPECT_TRUE(d3d7test::rgbNear(back.at(1010, 750), 0, 255, 0)) << d3d7test::hex(back.at(1010, 750));
    window->flipBackBuffer(false, true);
  }
}

TEST_F(D3D7Picture, SixteenBitLoadsKeepTheTopBitsOfEachChannel) {
  const std::string path = patternFile("vorle_d3d7_16.png", 64, 32);
  struct Case {
    const char* name;
    bool oneBit;
    uint32_t alphaMask;
    int bits[4];  // red, green, blue, alpha bits kept
  };
  const Case cases[] = {{"four alpha bits", false, 0xF000, {4, 4, 4, 4}}, {"one alpha bit", true, 0x8000, {5, 5, 5, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not every device offers a format with one alpha bit; without it the case has nothing to
    // test.
    if (c.oneBit && !rendererState().direct3D7.formats.argb1555) continue;
    std::unique_ptr<KGraphic> picture(createGraphic());
    picture->setOneBitAlphaFormat(c.oneBit);
    // The second argument is false here, unlike in the other loads, and that leads to a 16-bit
    // surface.
    ASSERT_TRUE(picture->loadImageFile(path.c_str(), false, true, false, 0, nullptr));
    IDirectDrawSurface7* surface = d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture);
    ASSERT_NE(surface, nullptr);
    DDSURFACEDESC2 description = {};
    description.dwSize = sizeof(description);
    ASSERT_TRUE(SUCCEEDED(surface->GetSurfaceDesc(&description)));
    EXPECT_EQ(description.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(description.ddpfPixelFormat.dwRGBAlphaBitMask, c.alphaMask);
    SurfacePixels pixels;
    ASSERT_TRUE(d3d7test::readSurface(surface, &pixels));
    // Keeps the top bits and clears the rest, so channels are cut and not rounded: 63 at four bits
    // is 3 << 4 = 48, where rounding would give 64. Full alpha becomes 240 at four bits and 128 at
    // one.
    auto top = [](int value, int bits) { return (value >> (8 - bits)) << (8 - bits); };
    for (const POINT p : {POINT{0, 0}, POINT{63, 31}, POINT{37, 11}}) {
      const gltest::Rgba want = pattern(p.x, p.y);
      const uint32_t got = pixels.at(p.x, p.y);
      EXPECT_EQ(int((got >> 16) & 0xFF), top(want.r, c.bits[0])) << p.x << "," << p.y;
      EXPECT_EQ(int((got >> 8) & 0xFF), top(want.g, c.bits[1]));
      EXPECT_EQ(int(got & 0xFF), top(want.b, c.bits[2]));
      EXPECT_EQ(int(got >> 24), top(255, c.bits[3]));
    }
  }
  DeleteFileA(path.c_str());
}

TEST_F(D3D7Picture, ASplicedLoadPutsEveryEntryOnItsPage) {
  const std::string path = patternFile("vorle_d3d7_800.png", 800, 600);
  std::unique_ptr<KGraphic> picture(createGraphic());
  ASSERT_TRUE(picture->loadImageFile(path.c_str(), true, true, true, 0, nullptr));
  ASSERT_TRUE(picture->isSpliced());
  const SpliceRect* list = getSpliceTable(800, 600);
  ASSERT_NE(list, nullptr);
  // What each page must hold: the entries painted in list order (a later one covers an earlier).
  std::vector<std::vector<int64_t>> expected(KGraphicBase::kMaxPages, std::vector<int64_t>(512 * 512, -1));
  int entries = 0;
  // An entry of zero width ends the list.
  for (const SpliceRect* e = list; e->x2 - e->x1 != 0; ++e, ++entries) {
    for (int y = int(e->y1); y < int(e->y2); ++y) {
      for (int x = int(e->x1); x < int(e->x2); ++x) {
        // A source pixel keeps its distance from the entry's corner: with x1 = 512 and dx = 0, x =
        // 600 lands in column 88. Rows are 512 pixels long, the width of a page.
        expected[e->page][size_t(int(e->dy) + y - int(e->y1)) * 512 + int(e->dx) + x - int(e->x1)] = patternArgb(x, y);
      }
    }
  }
  for (int page = 0; page < KGraphicBase::kMaxPages; ++page) {
    SCOPED_TRACE(page);
    SurfacePixels pixels;
    const bool used = std::any_of(expected[page].begin(), expected[page].end(), [](int64_t v) { return v >= 0; });
    // A page has a surface exactly when some entry paints on it; an unused page must not have one.
    ASSERT_EQ(d3d7test::readSurface(d3d7(picture.get())->surfaceOf(page), &pixels), used);
    if (!used) continue;
    int wrong = 0;
    for (size_t i = 0; i < expected[page].size(); ++i) {
      // Places that no entry covers are passed over, since the list says nothing about what they
      // hold. Mismatches are counted so that a bad page gives one failure, not thousands.
      if (expected[page][i] >= 0 && pixels.argb[i] != uint32_t(expected[page][i])) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_GT(entries, 1);
  // A list with an entry on a page beyond the eighth still loads; that entry makes nothing.
  const SpliceRect mine[3] = {{0, 0, 64, 64, 0, 0, 0}, {64, 0, 128, 64, 9, 0, 0}, {}};
  ASSERT_TRUE(picture->loadImageFile(path.c_str(), true, true, true, 0, mine));
  EXPECT_TRUE(holdsPattern(d3d7(picture.get())->surfaceOf(0), 0, 0, 64, 64, 0, 0));
  DeleteFileA(path.c_str());
}

TEST_F(D3D7Picture, PicturesFromPixelsKeepTheirOwnCopyAndReuseTheirSurface) {
  std::vector<uint32_t> pixels(6);
  for (int i = 0; i < 6; ++i) pixels[i] = 0xFF000000u | uint32_t(i * 40);  // bytes r, g, b, a: red = i * 40
  std::unique_ptr<KGraphic> picture(createGraphic());
  ASSERT_TRUE(picture->createFromPixels(pixels.data(), 3, 2, true));
  IDirectDrawSurface7* first = d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture);
  SurfacePixels read;
  ASSERT_TRUE(d3d7test::readSurface(first, &read));
  // Pixel (2, 1) of a picture three wide is number 1 * 3 + 2 = 5, whose red is 5 * 40 = 200. Red
  // sits in the buffer's low byte but in bits 16 to 23 of the surface read.
  EXPECT_EQ(read.at(2, 1), 0xFF000000u | (200u << 16));
  // The same size refills the surface the picture has.
  pixels[0] = 0xFF0000FFu;
  ASSERT_TRUE(picture->createFromPixels(pixels.data(), 3, 2, true));
  EXPECT_EQ(d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture), first);
  ASSERT_TRUE(d3d7test::readSurface(first, &read));
  EXPECT_EQ(read.at(0, 0), 0xFFFF0000u) << d3d7test::hex(read.at(0, 0));
  // Another size cannot use the 3 x 2 surface, so the last pixel of the larger picture is checked
  // on whatever surface it now has.
  std::vector<uint32_t> larger(40 * 30, 0xFF00FF00u);
  ASSERT_TRUE(picture->createFromPixels(larger.data(), 40, 30, true));
  ASSERT_TRUE(d3d7test::readSurface(d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture), &read));
  EXPECT_EQ(read.at(39, 29), 0xFF00FF00u);
  // A null buffer and a side of zero are refused with false.
  EXPECT_FALSE(picture->createFromPixels(nullptr, 3, 2, true));
  EXPECT_FALSE(picture->createFromPixels(pixels.data(), 0, 2, true));
}

/** Every surface of a picture read whole, to compare before and after a loss. */
std::vector<SurfacePixels> readAll(KGraphic* picture) {
  std::vector<SurfacePixels> all;
  // The loop takes the single texture and then the pages, so whole and spliced pictures are read
  // alike. Surfaces a picture lacks are left out, which makes the length of the result a check in
  // itself.
  for (int page = KGraphicBase::kSingleTexture; page < KGraphicBase::kMaxPages; ++page) {
    SurfacePixels p;
    if (d3d7test::readSurface(d3d7(picture)->surfaceOf(page), &p)) all.push_back(p);
  }
  return all;
}

TEST_F(D3D7Picture, ALossAndAModeChangeKeepEveryPicturesPixels) {
  const std::string path = patternFile("vorle_d3d7_loss.png", 300, 200);
  const std::string splicedPath = patternFile("vorle_d3d7_loss_800.png", 800, 600);
  const std::vector<uint8_t> png = gltest::makePng(64, 48, pattern, true);
  // Alpha 0x80 makes these pixels half transparent, so the comparison also shows whether alpha
  // survives the rebuild.
  std::vector<uint32_t> raw(16 * 8, 0x80402010u);

  std::unique_ptr<KGraphic> file(createGraphic()), memory(createGraphic()), spliced(createGraphic()),
      fromPixels(createGraphic()), copy(createGraphic()), target(createGraphic()), shapes(createGraphic());
  ASSERT_TRUE(file->loadImageFile(path.c_str(), true, true, false, 0, nullptr));
  ASSERT_TRUE(memory->loadImageFromMemory("memory.png", png.data(), static_cast<unsigned long>(png.size()), true, true,
                                          false, 0, nullptr));
  ASSERT_TRUE(spliced->loadImageFile(splicedPath.c_str(), true, true, true, 0, nullptr));
  ASSERT_TRUE(fromPixels->createFromPixels(raw.data(), 16, 8, true));
  // The copy is taken from a green frame that is not drawn again. After a loss its pixels can come
  // only from what the picture has kept.
  d3d7test::clear(0, 1, 0);
  ASSERT_TRUE(copy->copyBackBuffer(nullptr));
  ASSERT_TRUE(target->reserveRenderTarget(64, 64, true, true, false));
  EXPECT_FALSE(target->wasRenderTargetLost());

  std::vector<KGraphic*> kept = {file.get(), memory.get(), spliced.get(), fromPixels.get(), copy.get()};
  std::vector<std::vector<SurfacePixels>> before;
  // Read before any fault, and used for both rounds, so the second round would also show damage
  // that built up over two rebuilds.
  for (KGraphic* p : kept) before.push_back(readAll(p));

  struct Fault {
    const char* name;
    bool wrongMode;
    const char* line;
  };
  for (const Fault fault : {Fault{"lost primary surface", false, "D3D7: Re-create device"},
                            Fault{"desktop mode change", true, "D3D7: Re-create interfaces"}}) {
    SCOPED_TRACE(fault.name);
    d3d7test::clearLog();
    SetForegroundWindow(window->getWindowHandle());
    SetFocus(window->getWindowHandle());
    if (fault.wrongMode) {
      seam.wrongMode = true;
    } else {
      seam.surfaceLost = 1;
    }
    // The fault is met and repaired inside this flip; the surfaces are read straight after it.
    window->flipBackBuffer(false, true);
    ASSERT_TRUE(d3d7test::logHas(fault.line)) << d3d7test::log();
    for (size_t i = 0; i < kept.size(); ++i) {
      SCOPED_TRACE(i);
      const std::vector<SurfacePixels> after = readAll(kept[i]);
      // The counts must agree before the loop below may index the earlier surfaces by the later
      // ones' positions.
      ASSERT_EQ(after.size(), before[i].size());
      for (size_t s = 0; s < after.size(); ++s) EXPECT_EQ(after[s].argb, before[i][s].argb);
    }
    EXPECT_NE(d3d7(target.get())->surfaceOf(KGraphicBase::kSingleTexture), nullptr);
    EXPECT_EQ(target->imageWidth(), 64);
    // A picture from a file never reports a lost target. The target itself is not asked inside the
    // loop, because asking uses up its answer.
    EXPECT_FALSE(file->wasRenderTargetLost());
  }
  // The mode change made the target anew, empty: it says so once.
  EXPECT_TRUE(target->wasRenderTargetLost());
  EXPECT_FALSE(target->wasRenderTargetLost());
  // The rebuilt pictures still draw.
  d3d7test::clear(0, 0, 0);
  file->renderSubArea(0, 0, 300, 200, 0, 0, false, false);
  SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  EXPECT_EQ(back.at(123, 45) & 0xFFFFFF, patternArgb(123, 45) & 0xFFFFFF);
  window->flipBackBuffer(false, true);
  DeleteFileA(path.c_str());
  DeleteFileA(splicedPath.c_str());
}

TEST_F(D3D7Picture, RenderTargetsAreReservedClearedDrawnIntoAndCopied) {
  const std::string path = patternFile("vorle_d3d7_target.png", 100, 50);
  std::unique_ptr<KGraphic> source(createGraphic()), target(createGraphic()), inner(createGraphic());
  ASSERT_TRUE(source->loadImageFile(path.c_str(), true, true, false, 0, nullptr));
  ASSERT_TRUE(target->reserveRenderTarget(300, 200, true, true, false));
  EXPECT_EQ(target->imageWidth(), 300);
  EXPECT_EQ(target->imageHeight(), 200);
  EXPECT_GE(target->textureWidth(), 512);
  ASSERT_TRUE(inner->reserveRenderTarget(32, 32, true, true, false));

  // Blue marks the back buffer, so a draw meant for the target that ends up here can be told apart
  // later.
  d3d7test::clear(0, 0, 1);
  // The clear is asked for first and carried out for the drawing that follows; without it the new
  // target's contents could not be relied on.
  target->requestTargetClear();
  target->setRenderingTarget();
  target->renderColorRect(0, 0, 10, 10, 1, 0, 0, 1);
  source->renderSubArea(0, 0, 100, 50, 20, 30, false, false);
  // A nested target, then back to the enclosing one.
  inner->requestTargetClear();
  // Set while the other target is still being drawn into. Stopping the inner one must return to
  // that target, not to the back buffer.
  inner->setRenderingTarget();
  inner->renderColorRect(0, 0, 32, 32, 0, 1, 0, 1);
  inner->stopRenderingTarget();
  // The far corner of the 300 x 200 target: a view left at the inner target's 32 x 32 would clip
  // this rectangle.
  target->renderColorRect(290, 190, 300, 200, 1, 1, 1, 1);
  target->stopRenderingTarget();

  SurfacePixels pixels;
  ASSERT_TRUE(d3d7test::readSurface(d3d7(target.get())->surfaceOf(KGraphicBase::kSingleTexture), &pixels));
  EXPECT_EQ(pixels.at(5, 5), 0xFFFF0000u) << d3d7test::hex(pixels.at(5, 5));
  // (15, 5) lies right of the red rectangle and above the picture drawn at (20, 30), so it shows
  // the clear alone.
  EXPECT_EQ(pixels.at(15, 5), 0u) << "cleared to transparent black: " << d3d7test::hex(pixels.at(15, 5));
  EXPECT_EQ(pixels.at(295, 195), 0xFFFFFFFFu) << d3d7test::hex(pixels.at(295, 195));
  EXPECT_TRUE(holdsPattern(d3d7(target.get())->surfaceOf(KGraphicBase::kSingleTexture), 0, 0, 100, 50, 20, 30));
  ASSERT_TRUE(d3d7test::readSurface(d3d7(inner.get())->surfaceOf(KGraphicBase::kSingleTexture), &pixels));
  EXPECT_EQ(pixels.at(31, 31), 0xFF00FF00u);

  // Drawing goes to the back buffer again, and the target is drawn like any picture.
  target->renderSubArea(0, 0, 300, 200, 100, 100, false, false);
  SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  // With the target drawn at (100, 100), this is its pixel (5, 5), inside the red rectangle.
  EXPECT_TRUE(d3d7test::rgbNear(back.at(105, 105), 255, 0, 0)) << d3d7test::hex(back.at(105, 105));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(50, 50), 0, 0, 255));
  // The picture sits at (20, 30) in the target and the target at (100, 100) on screen, so its
  // pixel (40, 20) shows at (160, 150).
  EXPECT_EQ(back.at(120 + 40, 130 + 20) & 0xFFFFFF, patternArgb(40, 20) & 0xFFFFFF);
  window->flipBackBuffer(false, true);
  DeleteFileA(path.c_str());
}

TEST_F(D3D7Picture, AFullVideoMemoryFlushesPicturesAndRebuildsThem) {
  const std::string path = patternFile("vorle_d3d7_flush.png", 64, 64);
  std::unique_ptr<KGraphic> loaded(createGraphic()), pending(createGraphic()), target(createGraphic());
  ASSERT_TRUE(loaded->loadImageFile(path.c_str(), true, true, false, 0, nullptr));
  // A picture between its two load phases holds nothing of the device and keeps its decode.
  ASSERT_TRUE(pending->loadImageFile(path.c_str(), true, true, false, 1, nullptr));
  // One failure: the first try to make the target fails, the pictures are flushed, and the second
  // try succeeds.
  seam.outOfVideoMemory = 1;
  ASSERT_TRUE(target->reserveRenderTarget(64, 64, true, true, false));
  EXPECT_TRUE(d3d7test::logHas("D3D7: Out of video memory for 64x64 render target, flushing"));
  EXPECT_TRUE(d3d7test::logHas("D3D7: Render target created after ")) << d3d7test::log();
  // The flush took this picture's texture, and it is back with the same pixels without a new load.
  EXPECT_TRUE(holdsPattern(d3d7(loaded.get())->surfaceOf(KGraphicBase::kSingleTexture), 0, 0, 64, 64, 0, 0));
  // The flush fell between the two phases; phase 2 must still find the pixels that phase 1
  // decoded.
  ASSERT_TRUE(pending->loadImageFile(path.c_str(), true, true, false, 2, nullptr));
  EXPECT_TRUE(holdsPattern(d3d7(pending.get())->surfaceOf(KGraphicBase::kSingleTexture), 0, 0, 64, 64, 0, 0));

  d3d7test::clearLog();
  // Enough failures that the try after the flush fails as well, which is the case where the
  // reservation has to give up.
  seam.outOfVideoMemory = 100000;
  EXPECT_FALSE(target->reserveRenderTarget(64, 64, true, true, false));
  EXPECT_TRUE(d3d7test::logHas("D3D7: CreateSurface (render target) FAILED after flush"));
  // The target held a surface from the reservation above. A failed one leaves it with none.
  EXPECT_EQ(d3d7(target.get())->surfaceOf(KGraphicBase::kSingleTexture), nullptr);
  seam.outOfVideoMemory = 0;
  EXPECT_TRUE(holdsPattern(d3d7(loaded.get())->surfaceOf(KGraphicBase::kSingleTexture), 0, 0, 64, 64, 0, 0));
  DeleteFileA(path.c_str());
}

TEST_F(D3D7Picture, AMaskedDrawTakesTheMasksAlpha) {
  // The picture is opaque red throughout and the mask starts fully transparent, so any gap in the
  // red on screen comes from the mask.
  std::vector<uint32_t> red(8 * 8, 0xFF0000FFu), mask(8 * 8, 0);
  for (int y = 0; y < 8; ++y) {
    for (int x = 4; x < 8; ++x) mask[size_t(y) * 8 + x] = 0xFFFFFFFFu;  // right half opaque
  }
  std::unique_ptr<KGraphic> picture(createGraphic()), maskPicture(createGraphic());
  ASSERT_TRUE(picture->createFromPixels(red.data(), 8, 8, true));
  ASSERT_TRUE(maskPicture->createFromPixels(mask.data(), 8, 8, true));
  d3d7test::clear(0, 0, 0);
  // Picture and mask are both stretched from 8 x 8 to 16 x 16, so the mask's edge at column 4
  // falls on screen column 108.
  picture->renderMasked(0, 0, 8, 8, maskPicture.get(), 0, 0, 8, 8, 100, 100, 116, 116, false, false);
  SurfacePixels back;
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  // Screen column 103 takes mask column 1, which is transparent, and 112 takes column 6, which is
  // opaque. Column 117 lies outside the rectangle, which ends at 116.
  EXPECT_TRUE(d3d7test::rgbNear(back.at(103, 108), 0, 0, 0)) << d3d7test::hex(back.at(103, 108));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(112, 108), 255, 0, 0)) << d3d7test::hex(back.at(112, 108));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(117, 108), 0, 0, 0));
  // The second stage is off again: a plain draw is not masked.
  picture->renderSubArea(0, 0, 8, 8, 200, 100, false, false);
  ASSERT_TRUE(d3d7test::readBackBuffer(&back));
  EXPECT_TRUE(d3d7test::rgbNear(back.at(201, 101), 255, 0, 0));
  window->flipBackBuffer(false, true);
}

// A filter for copyBackBuffer(): it gets a pixel's position and pointers to its channels and
// changes them in place. Limiting it to rows 0 to 9 leaves other rows to show the unfiltered
// frame.
void swapRedAndBlue(int, int y, int* r, int*, int* b) {
  if (y < 10) std::swap(*r, *b);
}

TEST_F(D3D7Picture, BackBufferCopiesTakeTheFrameThroughTheFilterAndReportFailure) {
  std::unique_ptr<KGraphic> shapes(createGraphic()), copy(createGraphic());
  const std::string path = patternFile("vorle_d3d7_copy.png", 800, 600);
  // Starts from a spliced picture so that the copy has pages to drop before it becomes a single
  // texture.
  ASSERT_TRUE(copy->loadImageFile(path.c_str(), true, true, true, 0, nullptr));
  ASSERT_TRUE(copy->isSpliced());
  d3d7test::clear(0, 0, 0);
  shapes->renderColorRect(0, 0, 100, 100, 1, 0, 0, 1);
  ASSERT_TRUE(copy->copyBackBuffer(swapRedAndBlue));
  EXPECT_FALSE(copy->isSpliced());
  EXPECT_EQ(d3d7(copy.get())->surfaceOf(0), nullptr);
  EXPECT_EQ(copy->imageWidth(), 1024);
  EXPECT_EQ(copy->imageHeight(), 768);
  // A surface of the screen's own size.
  EXPECT_EQ(copy->textureWidth(), 1024);
  EXPECT_EQ(copy->textureHeight(), 768);
  SurfacePixels pixels;
  ASSERT_TRUE(d3d7test::readSurface(d3d7(copy.get())->surfaceOf(KGraphicBase::kSingleTexture), &pixels));
  EXPECT_EQ(pixels.width, 1024);
  EXPECT_EQ(pixels.height, 768);
  // Row 5 passes through the filter, so the red rectangle reads as blue there, while row 50 keeps
  // its red.
  EXPECT_EQ(pixels.at(50, 5), 0xFF0000FFu) << d3d7test::hex(pixels.at(50, 5));   // filtered rows
  EXPECT_EQ(pixels.at(50, 50), 0xFFFF0000u) << d3d7test::hex(pixels.at(50, 50));  // as drawn
  EXPECT_EQ(pixels.at(500, 500), 0xFF000000u);
  ASSERT_TRUE(copy->copyWholeBackBuffer());
  ASSERT_TRUE(d3d7test::readSurface(d3d7(copy.get())->surfaceOf(KGraphicBase::kSingleTexture), &pixels));
  // The same pixel is red in an unfiltered copy of the same frame, so the filter changed the
  // picture and not the back buffer.
  EXPECT_EQ(pixels.at(50, 5), 0xFFFF0000u);

  // The one failed lock makes the copy return false, and the picture loses the copy it held
  // instead of keeping an outdated one.
  seam.backBufferLockFailures = 1;
  EXPECT_FALSE(copy->copyBackBuffer(nullptr));
  EXPECT_EQ(d3d7(copy.get())->surfaceOf(KGraphicBase::kSingleTexture), nullptr);
  window->flipBackBuffer(false, true);
  DeleteFileA(path.c_str());
}

TEST_F(D3D7Picture, ALoadOnALostDeviceRegainsItWithoutPresenting) {
  const std::string path = patternFile("vorle_d3d7_wait.png", 32, 32);
  std::unique_ptr<KGraphic> other(createGraphic()), picture(createGraphic());
  ASSERT_TRUE(other->loadImageFile(path.c_str(), true, true, false, 0, nullptr));
  // Sets the renderer's own flag instead of using the seam, so the loss is already known when the
  // load begins.
  KRendererStateD3D7::instance().deviceLost = true;
  // The test never flips, so the device has to be regained inside this call, before the new
  // texture can be made.
  ASSERT_TRUE(picture->loadImageFile(path.c_str(), true, true, false, 0, nullptr));
  EXPECT_TRUE(d3d7test::logHas("D3D7: Waiting for access"));
  EXPECT_TRUE(d3d7test::logHas("D3D7: Re-create device"));
  EXPECT_FALSE(KRendererStateD3D7::instance().deviceLost);
  EXPECT_TRUE(holdsPattern(d3d7(picture.get())->surfaceOf(KGraphicBase::kSingleTexture), 0, 0, 32, 32, 0, 0));
  // Regaining the device for one picture's load rebuilds the other picture too.
  EXPECT_TRUE(holdsPattern(d3d7(other.get())->surfaceOf(KGraphicBase::kSingleTexture), 0, 0, 32, 32, 0, 0));
  DeleteFileA(path.c_str());
}

}  // namespace
