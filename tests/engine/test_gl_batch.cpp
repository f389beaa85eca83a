// The OpenGL draw batch, read back from the back buffer of a real window under Wine: a batch
// draws what the same picture operations draw, queues that fill up are drawn on their own,
// triangles, plain colour beneath the queue, the colour left behind, and batches into a target.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KWindow.h"
#include "gl_test_support.h"
#include "opengl/KDrawBatchGL.h"
#include "opengl/KGraphicGL.h"

using gltest::Rgba;

namespace {

using namespace gltest::colours;
using gltest::quadrant;

// The background of the pixel checks: places where nothing should be drawn are compared with
// kGrey, so a change of shade here has to be matched there.
void clearGrey() { gltest::clear(0.2f, 0.2f, 0.2f); }

// Comparison cases must draw inside this square, x and y from 200 to 327, because pixels beyond it
// are not read back. compareInterior also uses the side as its row length.
constexpr int kArea = 128;  // the compared square at (kX, kY)
constexpr int kX = 200, kY = 200;

// What `draw` leaves in the compared square of a cleared screen.
std::vector<Rgba> drawn(const std::function<void()>& draw) {
  // Clearing first gives both runs of a comparison the same background, so nothing of the earlier
  // run can show through in the later one.
  clearGrey();
  draw();
  return gltest::area(kX, kY, kArea, kArea);
}

// Compares the pixels that lie inside a uniform 3 x 3 patch of the expected picture (edges of
// primitives rasterise slightly differently between immediate mode and arrays); returns how
// many were compared and adds a failure per mismatch, at most five.
int compareInterior(const std::vector<Rgba>& expected, const std::vector<Rgba>& actual) {
  // The outermost rows and columns are left out because a 3 x 3 patch there would reach beyond the
  // vectors; at most 126 x 126 pixels are compared.
  int compared = 0, failures = 0;
  for (int y = 1; y + 1 < kArea; ++y) {
    for (int x = 1; x + 1 < kArea; ++x) {
      const Rgba& e = expected[size_t(y) * kArea + x];
      bool uniform = true;
      for (int dy = -1; dy <= 1 && uniform; ++dy) {
        for (int dx = -1; dx <= 1 && uniform; ++dx) {
          uniform = gltest::similar(expected[size_t(y + dy) * kArea + x + dx], e, 0);
        }
      }
      if (!uniform) continue;
      ++compared;
      const Rgba& a = actual[size_t(y) * kArea + x];
      // Mismatches beyond the fifth are still counted but no longer reported. The tolerance of 2
      // applies between the two pictures, while the uniformity check above uses 0.
      if (!gltest::similar(a, e, 2) && ++failures <= 5) {
        ADD_FAILURE() << "at (" << x << ", " << y << "): batch " << gltest::describe(a) << ", picture "
                      << gltest::describe(e);
      }
    }
  }
  // Uniform background counts too, so stray drawing outside the expected shape is caught. Callers
  // must check the count, since comparing no pixels at all would add no failure.
  return compared;
}

// Gives each test a fresh 32 x 32 picture of four 16-pixel colour quadrants and a batch to draw it
// with. The checks below rely on red at the top left, blue at the bottom left and white at the
// bottom right.
class GLBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(gltest::window(), nullptr);
    picture.reset(gltest::makePicture(32, 32, quadrant));
    ASSERT_NE(picture, nullptr);
    batch.reset(createDrawBatch());
    ASSERT_NE(batch, nullptr);
    ASSERT_TRUE(batch->reserveSprites(64));
    clearGrey();
  }
  void TearDown() override {
    // The renderer state is a single instance shared by the tests, so a target or view left set by
    // one would redirect the drawing of the next.
    KRendererStateGL::instance().resetRenderTargets();
    gltest::window()->setDefaultView();
  }
  std::unique_ptr<KGraphic> picture;
  // Declared after the picture and therefore destroyed before it, so the batch does not outlive
  // the picture last passed to beginBatch.
  std::unique_ptr<KDrawBatch> batch;
};

TEST_F(GLBatch, TheFactoryGivesTheOpenGLBatch) {
  // The cast yields null for an object of another class, so this pins down which implementation
  // the factory created.
  EXPECT_NE(dynamic_cast<KDrawBatchGL*>(batch.get()), nullptr);
}

TEST_F(GLBatch, ABatchDrawsWhatThePictureDrawsWhenThePivotIsZero) {
  struct Case {
    const char* name;
    float angle, zoom, alpha;
    bool flipX, flipY;
    bool tinted;
    int blend;
  };
  const Case cases[] = {
      {"plain", 0, 1, 1, false, false, false, K_BLEND_ALPHA},
      {"flipped both ways", 0, 1, 1, true, true, false, K_BLEND_ALPHA},
      {"flipped across", 0, 1, 1, true, false, false, K_BLEND_ALPHA},
      {"turned a quarter", 90, 1, 1, false, false, false, K_BLEND_ALPHA},
      {"turned 30 degrees", 30, 1, 1, false, true, false, K_BLEND_ALPHA},
      {"doubled", 0, 2, 1, false, false, false, K_BLEND_ALPHA},
      {"halved and turned back", -45, 0.5f, 1, false, false, false, K_BLEND_ALPHA},
      {"half transparent", 0, 1.5f, 0.5f, false, false, false, K_BLEND_ALPHA},
      {"tinted", 60, 1, 1, false, false, true, K_BLEND_ALPHA},
      {"tinted and added", 0, 1, 0.75f, true, false, true, K_BLEND_ADDITIVE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Blend mode and tint are set on the picture and never passed to the batch's draw call, so a
    // match shows that the batch takes both from the picture.
    picture->setBlendMode(c.blend);
    if (c.tinted) {
      picture->setColor(1, 0.5f, 0.25f, 0.8f);
    } else {
      // The cases share one picture, so an untinted case has to undo the tint that an earlier one
      // may have left.
      picture->setColor(1, 1, 1, 1);
    }
    // Starting 48 pixels inside the square leaves room for the doubled sprite: 48 + 64 = 112,
    // still below 128.
    const float x = kX + 48, y = kY + 48;
    const auto expected = drawn([&] {
      picture->renderSubAreaBlendedTransformedF(0, 0, 32, 32, x, y, c.angle, c.zoom, c.alpha, c.flipX, c.flipY, 0, 0);
    });
    const auto actual = drawn([&] {
      batch->beginBatch(picture.get());
      batch->renderSubAreaBlendedTransformed(0, 0, 32, 32, x, y, c.angle, c.zoom, c.alpha, c.flipX, c.flipY, 0, 0);
      // Sprites may wait in the queue until here, so the batch must end inside the lambda, before
      // drawn() reads the pixels.
      batch->endBatch();
    });
    EXPECT_GT(compareInterior(expected, actual), 200);
  }
  picture->setColor(1, 1, 1, 1);
  picture->setBlendMode(K_BLEND_ALPHA);
}

TEST_F(GLBatch, TheOtherSpriteFormsMatchTheirPictureOperations) {
  struct Case {
    const char* name;
    std::function<void(KGraphic*)> pictureDraw;
    std::function<void(KDrawBatch*)> batchDraw;
  };
  const Case cases[] = {
      {"blended sub-area",
       [](KGraphic* p) { p->renderSubAreaBlendedF(8, 0, 32, 24, kX + 10, kY + 20, true, false); },
       [](KDrawBatch* b) { b->renderSubAreaBlended(8, 0, 32, 24, kX + 10, kY + 20, true, false); }},
      {"scaled about a pivot",
       [](KGraphic* p) {
         // The batch's scaled form takes neither angle nor flips, so the picture's general form
         // gets 0 and false for them; zoom 2, alpha 0.6 and pivot (-16, 8) are equal on both
         // sides.
         p->renderSubAreaBlendedTransformedF(0, 0, 32, 32, kX + 40, kY + 40, 0, 2, 0.6f, false, false, -16, 8);
       },
       [](KDrawBatch* b) { b->renderSubAreaScaled(0, 0, 32, 32, kX + 40, kY + 40, 2, 0.6f, -16, 8); }},
      // A parallelogram: how a quad is cut into triangles does not change its texture mapping.
      {"arbitrary quad",
       [](KGraphic* p) {
         // Source and destination corners run in the same order: top left, bottom left, bottom
         // right, top right. The top edge spans 10 to 100 and the bottom 20 to 110, both 90 wide,
         // which makes the shape a parallelogram.
         p->renderArbitraryRect(0, 0, 0, 32, 32, 32, 32, 0, kX + 10, kY + 10, kX + 20, kY + 90, kX + 110, kY + 90,
                                kX + 100, kY + 10);
       },
       [](KDrawBatch* b) {
         b->renderArbitraryRect(0, 0, 0, 32, 32, 32, 32, 0, kX + 10, kY + 10, kX + 20, kY + 90, kX + 110, kY + 90,
                                kX + 100, kY + 10);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = drawn([&] { c.pictureDraw(picture.get()); });
    const auto actual = drawn([&] {
      batch->beginBatch(picture.get());
      c.batchDraw(batch.get());
      batch->endBatch();
    });
    EXPECT_GT(compareInterior(expected, actual), 200);
  }
}

TEST_F(GLBatch, FullQueuesAreDrawnOnTheirOwnAndNothingIsLost) {
  // The counts below overrun this capacity twice and leave a remainder: 7 sprites are 3 + 3 + 1
  // and 9 triangles are 4 + 4 + 1. Both the draws of full queues and the final partial one are
  // exercised.
  ASSERT_TRUE(batch->reserveSprites(2));  // 12 vertices: 3 sprites or 4 triangles at a time
  batch->beginBatch(picture.get());
  // A step of 40 leaves 8 pixels between the 32-pixel sprites, so a lost sprite shows as
  // background and is not hidden by its neighbour.
  for (int i = 0; i < 7; ++i) batch->renderSubAreaBlended(0, 0, 32, 32, 40.0f * i, 10, false, false);
  // Triangles over the top-left (red) texel at the origin of the picture, tinted green-free.
  for (int i = 0; i < 9; ++i) {
    const float x = 40.0f * i;
    batch->renderColorTriangle(x, 60, x + 30, 60, x, 90);
  }
  batch->endBatch();
  for (int i = 0; i < 7; ++i) {
    // Offset (8, 8) falls in the sprite's top-left quadrant and (24, 24), checked next, in its
    // bottom-right one.
    EXPECT_EQ(gltest::describeAt(40 * i + 8, 18), gltest::describe(kRed)) << "sprite " << i;
    EXPECT_EQ(gltest::describeAt(40 * i + 24, 34), gltest::describe(kWhite)) << "sprite " << i;
  }
  for (int i = 0; i < 9; ++i) EXPECT_EQ(gltest::describeAt(40 * i + 6, 66), gltest::describe(kRed)) << "triangle " << i;
}

TEST_F(GLBatch, ColourTrianglesShowTheOriginTexelModulatedByTheTint) {
  picture->setColor(0.5f, 1, 1, 1);
  batch->beginBatch(picture.get());
  batch->renderColorTriangle(100, 100, 160, 100, 100, 160);
  batch->endBatch();
  picture->setColor(1, 1, 1, 1);
  // Red at 255 times 0.5 is 127.5, hence 128 with a tolerance for rounding.
  EXPECT_TRUE(gltest::similar(gltest::pixel(110, 110), Rgba{128, 0, 0, 255})) << gltest::describeAt(110, 110);
  // The point is inside the bounding box but past the slanted edge: its offsets 50 + 50 exceed the
  // leg of 60, while those of (110, 110) add up to only 20.
  EXPECT_EQ(gltest::describeAt(150, 150), gltest::describe(kGrey)) << "outside the triangle";
}

TEST_F(GLBatch, TexturedTrianglesIgnoreTheSignOfTheirWeight) {
  auto triangle = [&](float w) {
    batch->beginBatch(picture.get());
    // The picture's left half (red over blue) on a right triangle.
    batch->renderTriangle(0, 0, 16, 0, 0, 32, kX + 10, kY + 10, 0, w, kX + 74, kY + 10, 0, w, kX + 10, kY + 110, 0, w);
    batch->endBatch();
  };
  const auto positive = drawn([&] { triangle(1); });
  const auto negative = drawn([&] { triangle(-1); });
  const auto doubled = drawn([&] { triangle(2); });
  EXPECT_GT(compareInterior(positive, negative), 500);
  EXPECT_GT(compareInterior(positive, doubled), 500);
  clearGrey();
  // The comparisons above only show that the three weights agree with each other, so one triangle
  // is drawn again and checked against fixed colours. At kY + 90 the texture row is 80 / 100 * 32
  // = 25.6, in the blue lower half.
  triangle(-1);
  EXPECT_EQ(gltest::describeAt(kX + 16, kY + 16), gltest::describe(kRed));
  EXPECT_EQ(gltest::describeAt(kX + 16, kY + 90), gltest::describe(kBlue));
}

TEST_F(GLBatch, ShadedTrianglesBlendTheirCornerShades) {
  batch->beginBatch(picture.get());
  // The white quadrant, corners shaded 0.2, 0.2 and 1.
  batch->renderTriangleColored(16, 16, 32, 16, 16, 32, 100, 100, 0, 1, 0.2f, 300, 100, 0, 1, 0.2f, 100, 300, 0, 1,
                               1.0f);
  batch->endBatch();
  // The third corner's share grows with y: at y = 105 it is 5 / 200, giving a shade of 0.22 or
  // about 56; at y = 280 it is 180 / 200, giving 0.92 or about 235.
  const Rgba nearTop = gltest::pixel(110, 105), nearBottom = gltest::pixel(105, 280);
  EXPECT_LT(nearTop.r, 80) << gltest::describe(nearTop);
  EXPECT_GT(nearBottom.r, 220) << gltest::describe(nearBottom);
  EXPECT_EQ(nearTop.r, nearTop.b);
  GLint shadeModel = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shadeModel);
  EXPECT_EQ(shadeModel, GL_FLAT) << "flat shading again after the queue";
}

TEST_F(GLBatch, PlainColourGoesBeneathTheQueueAndWhiteIsLeftCurrent) {
  // An unusual current colour is set beforehand, so the white found at the end must come from the
  // drawing in between.
  glColor4f(0.3f, 0.2f, 0.1f, 0.5f);
  batch->beginBatch(picture.get());
  batch->renderSubAreaBlended(0, 0, 32, 32, 100, 100, false, false);
  batch->renderColorRect(90, 90, 200, 200, 0, 0, 1, 1);
  batch->renderSubAreaBlended(0, 0, 32, 32, 150, 150, false, false);
  // This must be read before endBatch: the second sprite reaches to 182 and covers this point as
  // well, so blue also shows that it is still queued.
  EXPECT_EQ(gltest::describeAt(180, 180), gltest::describe(kBlue)) << "the fill is drawn at once";
  batch->endBatch();
  EXPECT_EQ(gltest::describeAt(108, 108), gltest::describe(kRed)) << "queued before the fill, drawn over it";
  EXPECT_EQ(gltest::describeAt(158, 158), gltest::describe(kRed));
  // The first sprite ends at 132 and the second begins at 150, so only the fill covers this point.
  EXPECT_EQ(gltest::describeAt(140, 140), gltest::describe(kBlue));
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(colour[i], 1.0f) << "component " << i;
}

TEST_F(GLBatch, ABatchOverAReleasedPictureDrawsNothing) {
  auto drawAt = [&](int x, int y) {
    batch->beginBatch(picture.get());
    batch->renderSubAreaBlended(0, 0, 32, 32, float(x), float(y), false, false);
    batch->endBatch();
  };
  // Only the image is released; the picture object stays alive, so beginBatch still receives a
  // valid pointer.
  picture->releaseImage();
  drawAt(100, 100);
  EXPECT_EQ(gltest::describeAt(108, 108), gltest::describe(kGrey)) << "released";
  ASSERT_FALSE(picture->loadImageFile("Z:\\no\\such\\picture.png", true, true, false, 0, nullptr));
  // A different place from the first draw, so each check looks at pixels that only its own batch
  // could have changed.
  drawAt(200, 100);
  EXPECT_EQ(gltest::describeAt(208, 108), gltest::describe(kGrey)) << "after a failed reload";
}

TEST_F(GLBatch, ABatchDrawsUprightIntoARenderTarget) {
  ASSERT_TRUE(KRendererStateGL::instance().renderToTextureSupported);
  std::unique_ptr<KGraphic> target(createGraphic());
  ASSERT_TRUE(target->reserveRenderTarget(64, 64, true, true, false));
  target->requestTargetClear();
  target->setRenderingTarget();
  batch->beginBatch(picture.get());
  batch->renderSubAreaBlended(0, 0, 32, 32, 0, 0, false, false);
  batch->renderSubAreaBlendedTransformed(0, 0, 32, 32, 32, 32, 180, 1, 1, false, false, 0, 0);
  batch->endBatch();
  target->stopRenderingTarget();
  // Pixels are read from the window, so the target is drawn there at (100, 100) once it is no
  // longer being rendered to. Target point (8, 8) then appears at (108, 108), and the second
  // sprite begins at (132, 132).
  target->renderSubAreaBlended(0, 0, 64, 64, 100, 100, false, false);
  EXPECT_EQ(gltest::describeAt(108, 108), gltest::describe(kRed));
  EXPECT_EQ(gltest::describeAt(124, 124), gltest::describe(kWhite));
  EXPECT_EQ(gltest::describeAt(140, 140), gltest::describe(kWhite)) << "the half turn puts white top-left";
  EXPECT_EQ(gltest::describeAt(156, 156), gltest::describe(kRed));
}

}  // namespace
