// OpenGL pictures as render targets, read back from the back buffer of a real window under
// Wine: sizes, drawing into a target and then drawing the target, clearing, the stack of four,
// a target left active across a flip, and what the release of a target or a copy gives back.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KFactory.h"
#include "KGraphic.h"
#include "KWindow.h"
#include "gl_test_support.h"
#include "opengl/KGraphicGL.h"
#include "opengl/KWindowGL.h"

using gltest::Rgba;

namespace {

using namespace gltest::colours;
using gltest::quadrant;


// Draws into render targets, draws the targets into the window and checks single pixels and the
// renderer's shared state against what is expected. A test reserves a target, asks for a clear if
// it needs one, makes it the active target, draws, stops it and only then draws it as a picture.
// The stack of targets, the current one and the drawing height live in one renderer state shared
// by all tests, so the fixture resets them after each. The cast here gives access to the OpenGL
// window's own record of the target, which must agree with that state.
KWindowGL* glWindow() { return static_cast<KWindowGL*>(gltest::window()); }

class GLTarget : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test's body from running, so the tests may rely on a window, on
  // target support and on a grey ground.
  void SetUp() override {
    ASSERT_NE(gltest::window(), nullptr);
    ASSERT_TRUE(KRendererStateGL::instance().renderToTextureSupported) << "the driver offers no pbuffer render-to-texture";
    gltest::clear(0.2f, 0.2f, 0.2f);
  }
  // Also runs after a test that stopped halfway, so a target or view left active does not reach
  // the next test.
  void TearDown() override {
    KRendererStateGL::instance().resetRenderTargets();
    gltest::window()->setDefaultView();
  }
  // The caller owns the picture. EXPECT is used because ASSERT cannot return from a function with
  // a result; a refused reservation is reported and the picture still returned.
  std::unique_ptr<KGraphic> target(int w, int h, bool alpha = true) {
    std::unique_ptr<KGraphic> t(createGraphic());
    EXPECT_TRUE(t->reserveRenderTarget(w, h, true, alpha, false)) << w << " x " << h;
    return t;
  }
};

TEST_F(GLTarget, TheTargetIsTheSmallestSquareOfAPowerOfTwo) {
  struct Case {
    int w, h, side;
  };
  // The longer side decides: 300 goes up to 512, 512 stays as it is, 513 needs 1024 although the
  // height is 10, and 1 is already a power of two.
  for (const Case c : {Case{300, 200, 512}, Case{512, 512, 512}, Case{513, 10, 1024}, Case{1, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    auto t = target(c.w, c.h);
    EXPECT_EQ(t->textureWidth(), c.side);
    EXPECT_EQ(t->textureHeight(), c.side);
    // The picture keeps the size asked for; only the texture behind it is larger.
    EXPECT_EQ(t->imageWidth(), c.w);
    EXPECT_EQ(t->imageHeight(), c.h);
    EXPECT_FALSE(t->wasRenderTargetLost());
  }
  std::unique_ptr<KGraphic> refused(createGraphic());
  // An empty side and one far too long are both refused with false; 20000 would need a square of
  // 32768.
  EXPECT_FALSE(refused->reserveRenderTarget(0, 10, true, true, false));
  EXPECT_FALSE(refused->reserveRenderTarget(20000, 10, true, true, false));
}

TEST_F(GLTarget, APictureDrawnIntoATargetShowsUprightWhereTheTargetIsDrawn) {
  std::unique_ptr<KGraphic> picture(gltest::makePicture(32, 32, quadrant));
  ASSERT_NE(picture, nullptr);
  for (bool alpha : {true, false}) {
    SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
    gltest::clear(0.2f, 0.2f, 0.2f);
    auto t = target(64, 64, alpha);
    t->requestTargetClear();
    t->setRenderingTarget();
    // Zero marks drawing into a target; in the window the field holds the window's height. State
    // and window each keep their own record, so both are checked at entry and at exit.
    EXPECT_EQ(KRendererStateGL::instance().drawingHeight, 0);
    EXPECT_EQ(glWindow()->drawingTarget(), static_cast<KGraphicGL*>(t.get()));
    picture->renderSubAreaBlended(0, 0, 32, 32, 0, 0, false, false);
    t->renderColorRect(40, 40, 60, 60, 0, 0, 1, 1);  // colour operations draw into the target too
    t->stopRenderingTarget();
    EXPECT_EQ(KRendererStateGL::instance().drawingHeight, gltest::window()->getHeight());
    EXPECT_EQ(glWindow()->drawingTarget(), nullptr);
    // (20, 20) lies inside the picture's 32 x 32 place in the target, so a draw that went to the
    // window would show here.
    EXPECT_EQ(gltest::describeAt(20, 20), gltest::describe(kGrey))
        << "nothing of the target's drawing reached the window";

    // Target point (x, y) now shows at (100 + x, 100 + y). The samples at 108 and 124 fall into
    // the middle of the picture's 16-pixel quadrants; an upside-down target would swap red with
    // blue and green with white. (150, 150) is (50, 50), inside the blue rectangle.
    t->renderSubAreaBlended(0, 0, 64, 64, 100, 100, false, false);
    EXPECT_EQ(gltest::describeAt(108, 108), gltest::describe(kRed));
    EXPECT_EQ(gltest::describeAt(124, 108), gltest::describe(kGreen));
    EXPECT_EQ(gltest::describeAt(108, 124), gltest::describe(kBlue));
    EXPECT_EQ(gltest::describeAt(124, 124), gltest::describe(kWhite));
    EXPECT_EQ(gltest::describeAt(150, 150), gltest::describe(kBlue));
    // The cleared rest of the target: transparent with alpha, opaque black without.
    EXPECT_EQ(gltest::describeAt(150, 110), gltest::describe(alpha ? kGrey : Rgba{0, 0, 0, 255}));
  }
}

TEST_F(GLTarget, AWorldViewInsideATargetMovesWhatIsDrawnAsInTheWindow) {
  // Translation inside a target as in the window: x to the right, y upward.
  auto t = target(64, 64);
  t->requestTargetClear();
  t->setRenderingTarget();
  // Set after the target became active, so it applies to the target's drawing. The draw at (100,
  // 100) below is not moved by it, which shows that the stop brought the window's own view back.
  gltest::window()->setWorldView(8, 4, 0, 1, false);
  t->renderColorRect(16, 16, 32, 32, 1, 0, 0, 1);
  t->stopRenderingTarget();
  t->renderSubAreaBlended(0, 0, 64, 64, 100, 100, false, false);
  // The square 16..32 moves to x 24..40 and y 12..28. (132, 120) is target point (32, 20), its
  // middle. (120, 122) is (20, 22), inside the old square but left of the moved one, and (132,
  // 130) is (32, 30), inside the old rows but below the moved ones.
  EXPECT_EQ(gltest::describeAt(132, 120), gltest::describe(kRed)) << "moved to 24..40 x 12..28";
  EXPECT_EQ(gltest::describeAt(120, 122), gltest::describe(kGrey)) << "nothing left at its own x";
  EXPECT_EQ(gltest::describeAt(132, 130), gltest::describe(kGrey)) << "nothing left at its own y";
}

TEST_F(GLTarget, AClearIsDoneOnceWhenAsked) {
  auto t = target(32, 32);
  t->requestTargetClear();
  t->setRenderingTarget();
  t->renderColorRect(0, 0, 32, 32, 1, 0, 0, 1);
  t->stopRenderingTarget();
  // The first activation used up the request, so this one must keep the contents.
  t->setRenderingTarget();  // no clear asked: the red stays
  t->stopRenderingTarget();
  t->renderSubAreaBlended(0, 0, 32, 32, 10, 10, false, false);
  EXPECT_EQ(gltest::describeAt(26, 26), gltest::describe(kRed));

  // A new request works again even if nothing is drawn between start and stop; the blended draw
  // then lets the window's grey through at (66, 26), the middle of the target's place.
  t->requestTargetClear();
  t->setRenderingTarget();
  t->stopRenderingTarget();
  t->renderSubAreaBlended(0, 0, 32, 32, 50, 10, false, false);
  EXPECT_EQ(gltest::describeAt(66, 26), gltest::describe(kGrey)) << "cleared to transparent black";
}

TEST_F(GLTarget, APictureMadeFromPixelsWhileInATargetLeavesTheTargetsViewAsItWas) {
  std::vector<uint32_t> pixels(16 * 16, 0xFF0000FFu);  // opaque red, bytes red, green, blue, alpha
  std::unique_ptr<KGraphic> made(createGraphic());
  auto t = target(64, 64);
  t->requestTargetClear();
  t->setRenderingTarget();
  // Making a picture touches OpenGL state while the target is active. If it left another view
  // behind, the next draw would miss its place at (8, 8).
  ASSERT_TRUE(made->createFromPixels(pixels.data(), 16, 16, true));
  made->renderSubAreaBlended(0, 0, 16, 16, 8, 8, false, false);
  t->stopRenderingTarget();
  t->renderSubAreaBlended(0, 0, 64, 64, 100, 100, false, false);
  // The picture covers 108..124 in the window, so 116 is its middle. (104, 104) and (130, 130) are
  // target points (4, 4) and (30, 30), on either side of it, and show the cleared target.
  EXPECT_EQ(gltest::describeAt(116, 116), gltest::describe(kRed)) << "drawn where it was asked in the target";
  EXPECT_EQ(gltest::describeAt(104, 104), gltest::describe(kGrey));
  EXPECT_EQ(gltest::describeAt(130, 130), gltest::describe(kGrey));
}

TEST_F(GLTarget, TargetsNestFourDeep) {
  // One colour for each target; the first is not used, since target 0 drops out before anything is
  // drawn into it.
  const Rgba colours[5] = {kRed, kGreen, kBlue, kWhite, Rgba{255, 255, 0, 255}};
  std::vector<std::unique_ptr<KGraphic>> targets;
  // One more than the stack holds, to see which entry gives way.
  for (int i = 0; i < 5; ++i) targets.push_back(target(16, 16));
  auto gl = [&](int i) { return static_cast<KGraphicGL*>(targets[i].get()); };
  for (int i = 0; i < 5; ++i) {
    targets[i]->requestTargetClear();
    targets[i]->setRenderingTarget();
  }
  // The newest target stands in entry 0: entry 0 is target 4 and entry 3 is target 1. Target 0 was
  // pushed out by the fifth start.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(KRendererStateGL::instance().renderTargetStack[i], gl(4 - i)) << "entry " << i;
  EXPECT_EQ(KRendererStateGL::instance().currentTarget, gl(4));

  // Each stop returns drawing to the target below it; each target gets its own colour.
  for (int i = 4; i >= 1; --i) {
    // Colours go in as 0..1, so the bytes are divided by 255.
    targets[i]->renderColorRect(0, 0, 16, 16, colours[i].r / 255.0f, colours[i].g / 255.0f, colours[i].b / 255.0f, 1);
    targets[i]->stopRenderingTarget();
    // Below target 1 nothing is left, so that case is checked after the loop, where drawing is
    // back in the window.
    if (i > 1) {
      EXPECT_EQ(KRendererStateGL::instance().currentTarget, gl(i - 1)) << "after stopping " << i;
      EXPECT_EQ(KRendererStateGL::instance().drawingHeight, 0);
      EXPECT_EQ(glWindow()->drawingTarget(), gl(i - 1));
    }
  }
  // Target 0 was started and not stopped, yet it does not come back: what leaves the stack at the
  // bottom is forgotten.
  EXPECT_EQ(KRendererStateGL::instance().currentTarget, nullptr) << "the first target fell off the stack";
  EXPECT_EQ(KRendererStateGL::instance().drawingHeight, gltest::window()->getHeight());
  EXPECT_EQ(glWindow()->drawingTarget(), nullptr);
  for (KGraphicGL* entry : KRendererStateGL::instance().renderTargetStack) EXPECT_EQ(entry, nullptr);
  for (int i = 1; i < 5; ++i) {
    // The targets stand at x = 120, 140, 160 and 180, each 16 wide, so they do not touch; the
    // sample 8 pixels in is the middle of each. A draw that went into the wrong target would show
    // as a wrong colour.
    targets[i]->renderSubAreaBlended(0, 0, 16, 16, static_cast<short>(100 + 20 * i), 100, false, false);
    EXPECT_EQ(gltest::describeAt(108 + 20 * i, 108), gltest::describe(colours[i])) << "target " << i;
  }
}

TEST_F(GLTarget, ATargetLeftActiveEndsWithTheFrame) {
  auto t = target(32, 32);
  t->requestTargetClear();
  t->setRenderingTarget();
  t->renderColorRect(0, 0, 32, 32, 0, 1, 0, 1);
  // Presenting with a target active must empty the stack and lead drawing back to the window, as
  // no stop has been called.
  gltest::window()->flipBackBuffer(false, true);

  EXPECT_EQ(KRendererStateGL::instance().currentTarget, nullptr);
  for (KGraphicGL* entry : KRendererStateGL::instance().renderTargetStack) EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(KRendererStateGL::instance().drawingHeight, gltest::window()->getHeight());
  EXPECT_EQ(glWindow()->drawingTarget(), nullptr);

  // The next frame draws into the window, and the target shows what was drawn into it.
  gltest::clear(0.2f, 0.2f, 0.2f);
  // Colour rectangles need no image, so a picture with nothing loaded can draw them.
  std::unique_ptr<KGraphic> shapes(createGraphic());
  shapes->renderColorRect(10, 10, 40, 40, 0, 0, 1, 1);
  EXPECT_EQ(gltest::describeAt(25, 25), gltest::describe(kBlue));
  // Ending the target with the frame must not cost its contents: the green drawn before the flip
  // is still there.
  t->renderSubAreaBlended(0, 0, 32, 32, 100, 100, false, false);
  EXPECT_EQ(gltest::describeAt(116, 116), gltest::describe(kGreen));
  t->stopRenderingTarget();  // a late stop changes nothing
  EXPECT_EQ(KRendererStateGL::instance().drawingHeight, gltest::window()->getHeight());
}

TEST_F(GLTarget, ReleasingATargetLeavesItAndTheStack) {
  auto outer = target(16, 16);
  auto inner = target(16, 16);
  // After both starts the stack holds inner above outer.
  outer->setRenderingTarget();
  inner->setRenderingTarget();
  // The release takes inner off, and outer moves from entry 1 back to entry 0 and becomes current
  // again.
  inner->releaseImage();  // while being drawn into: as if stopped
  EXPECT_EQ(KRendererStateGL::instance().currentTarget, static_cast<KGraphicGL*>(outer.get()));
  EXPECT_EQ(KRendererStateGL::instance().renderTargetStack[0], static_cast<KGraphicGL*>(outer.get()));
  EXPECT_EQ(KRendererStateGL::instance().renderTargetStack[1], nullptr);
  inner->setRenderingTarget();  // no pbuffer any more: nothing happens
  EXPECT_EQ(KRendererStateGL::instance().currentTarget, static_cast<KGraphicGL*>(outer.get()));
  // Released on purpose does not count as lost.
  EXPECT_FALSE(inner->wasRenderTargetLost());
  // Destroying the active target works like releasing it: the raw pointers in the stack would
  // otherwise outlive the picture. With nothing below, drawing returns to the window.
  outer.reset();
  EXPECT_EQ(KRendererStateGL::instance().renderTargetStack[0], nullptr) << "a destroyed picture does not stay on the stack";
  EXPECT_EQ(KRendererStateGL::instance().currentTarget, nullptr);
  EXPECT_EQ(KRendererStateGL::instance().drawingHeight, gltest::window()->getHeight());
  EXPECT_EQ(glWindow()->drawingTarget(), nullptr);

  // A released target can be reserved again, and reserving again replaces the old target.
  ASSERT_TRUE(inner->reserveRenderTarget(64, 64, true, true, false));
  ASSERT_TRUE(inner->reserveRenderTarget(32, 32, true, true, false));
  // 32, not 64, shows that the second reservation took effect; the draw after it proves the new
  // target usable.
  EXPECT_EQ(inner->textureWidth(), 32);
  inner->requestTargetClear();
  inner->setRenderingTarget();
  inner->renderColorRect(0, 0, 32, 32, 1, 0, 0, 1);
  inner->stopRenderingTarget();
  inner->renderSubAreaBlended(0, 0, 32, 32, 0, 0, false, false);
  EXPECT_EQ(gltest::describeAt(16, 16), gltest::describe(kRed));
}

TEST_F(GLTarget, EachCopyOfTheScreenReleasesTheTextureItReplaces) {
  std::unique_ptr<KGraphic> picture(gltest::makePicture(32, 32, quadrant));
  ASSERT_NE(picture, nullptr);
  auto* gl = static_cast<KGraphicGL*>(picture.get());
  // The first turn replaces the loaded image's texture, the later ones the texture of the copy
  // before, so both cases are covered.
  for (int copy = 0; copy < 3; ++copy) {
    const GLuint before = gl->textureName();
    ASSERT_TRUE(picture->copyBackBuffer(nullptr));
    const GLuint after = gl->textureName();
    // A name handed out again was free; a different name means the old one must be gone.
    EXPECT_TRUE(after == before || !glIsTexture(before)) << "copy " << copy << ": texture " << before << " leaked";
  }
  // A copy into a render target gives its pbuffer back too: it is an ordinary picture afterwards.
  auto t = target(16, 16);
  // Kept before the copy, since the picture knows only its new texture afterwards.
  const GLuint targetTexture = static_cast<KGraphicGL*>(t.get())->textureName();
  ASSERT_TRUE(t->copyWholeBackBuffer());
  EXPECT_TRUE(static_cast<KGraphicGL*>(t.get())->textureName() == targetTexture || !glIsTexture(targetTexture));
  // Does nothing on an ordinary picture, so the current target stays null.
  t->setRenderingTarget();
  EXPECT_EQ(KRendererStateGL::instance().currentTarget, nullptr);
  // The size follows the window now, no longer the 16 the target was reserved with.
  EXPECT_EQ(t->imageWidth(), gltest::window()->getWidth());
}

}  // namespace

// One picture through every kind of load in turn, drawn at (0, 0) after each: what shows is
// always the newest image, never what an earlier load left behind.
TEST_F(GLTarget, OnePictureReusedAcrossEveryKindOfLoad) {
  // Writes a one-colour PNG into the temporary folder and returns its path; the process number
  // keeps tests that run at once apart. A write that fails is reported by EXPECT, because the
  // lambda has a result to return.
  auto file = [](const char* name, int w, int h, Rgba colour) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "vorle_reuse_" + std::to_string(GetCurrentProcessId()) + name;
    const std::vector<uint8_t> png = gltest::makePng(w, h, [&](int, int) { return colour; }, false);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_TRUE(f && std::fwrite(png.data(), 1, png.size(), f) == png.size());
    if (f) std::fclose(f);
    return path;
  };
  const std::string red = file("red.png", 800, 600, kRed), green = file("green.png", 800, 600, kGreen);
  // A mask of full green. The masked load below must still show red undimmed, so green 255 has to
  // count as opaque.
  const std::string opaqueMask = file("mask.png", 800, 600, Rgba{0, 255, 0, 255});
  const std::vector<uint8_t> blue = gltest::makePng(32, 32, [](int, int) { return kBlue; }, true);
  std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
  std::unique_ptr<KGraphic> p(createGraphic());
  // The colours at (10, 10) and (700, 500) after drawing the whole picture at (0, 0).
  auto shown = [&]() {
    // Cleared before each look, so a small image leaves grey where it does not reach and no
    // earlier draw can pass for the new one.
    gltest::clear(0.2f, 0.2f, 0.2f);
    p->renderSubAreaBlended(0, 0, p->imageWidth(), p->imageHeight(), 0, 0, false, false);
    // The second point lies inside an 800 x 600 picture but outside the small ones, so it reveals
    // pieces of a large image that outlived their load.
    return gltest::describeAt(10, 10) + " / " + gltest::describeAt(700, 500);
  };
  const std::string grey = gltest::describe(kGrey);
  // The text shown() gives when one colour fills both points.
  auto both = [](const Rgba& c) { return gltest::describe(c) + " / " + gltest::describe(c); };

  ASSERT_TRUE(p->loadImageFile(red.c_str(), true, true, false, 0, nullptr));
  EXPECT_EQ(shown(), both(kRed)) << "whole";
  // The fourth argument asks for a spliced picture; the next line makes sure that it became one,
  // as the steps after it depend on leaving that form.
  ASSERT_TRUE(p->loadImageFile(green.c_str(), true, true, true, 0, nullptr));
  ASSERT_TRUE(p->isSpliced());
  EXPECT_EQ(shown(), both(kGreen)) << "spliced";
  ASSERT_TRUE(p->loadImageWithAlphaMask(red.c_str(), opaqueMask.c_str(), true, true, false, 0, nullptr));
  // A whole load after a spliced one must also drop the spliced form, or drawing would still use
  // the old green.
  EXPECT_FALSE(p->isSpliced());
  EXPECT_EQ(shown(), both(kRed)) << "masked";
  ASSERT_TRUE(p->loadImageFromMemory("blue.png", blue.data(), static_cast<unsigned long>(blue.size()), true, true,
                                     false, 0, nullptr));
  // The image is 32 x 32, so the second point must be bare ground; red there would come from the
  // load before.
  EXPECT_EQ(shown(), gltest::describe(kBlue) + " / " + grey) << "from memory";
  // Spliced again and not drawn, so that the next load has to clear away a large image made of
  // parts.
  ASSERT_TRUE(p->loadImageFile(green.c_str(), true, true, true, 0, nullptr));
  ASSERT_TRUE(p->createFromPixels(white.data(), 16, 16, true));
  EXPECT_FALSE(p->isSpliced());
  EXPECT_EQ(shown(), gltest::describe(kWhite) + " / " + grey) << "from pixels after a spliced load";
  // The picture changes from pixels handed over to a target. White at (10, 10) would mean that the
  // earlier texture is still drawn.
  ASSERT_TRUE(p->reserveRenderTarget(64, 64, true, true, false));
  p->requestTargetClear();
  p->setRenderingTarget();
  p->renderColorRect(0, 0, 64, 64, 1, 1, 0, 1);
  p->stopRenderingTarget();
  EXPECT_EQ(shown(), gltest::describe(Rgba{255, 255, 0, 255}) + " / " + grey) << "render target";
  // The last change is from a target back to a spliced file. Yellow or grey at either point would
  // show that the target's texture or size had stayed.
  ASSERT_TRUE(p->loadImageFile(red.c_str(), true, true, true, 0, nullptr));
  EXPECT_EQ(shown(), both(kRed)) << "spliced after the target";
  for (const std::string& path : {red, green, opaqueMask}) std::remove(path.c_str());
}
