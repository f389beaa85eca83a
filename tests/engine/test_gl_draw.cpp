// The OpenGL picture's drawing forms, read back from the back buffer of a real window under
// Wine: placement, flips, blend modes, tint, turns and zooms about the pivot, spliced pictures,
// plain colour, shapes and the window's views. Interior pixels are compared, never edges.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KFactory.h"
#include "KGraphic.h"
#include "KWindow.h"
#include "drawing_cases.h"
#include "gl_test_support.h"
#include "opengl/KGraphicGL.h"

using gltest::Rgba;

namespace {

using namespace gltest::colours;
using gltest::quadrant;

// Wraps the new picture in an owning pointer, so it is deleted with the test. The wrapped pointer
// is null when the picture could not be made, so tests check it before drawing. Its four 16 x 16
// quadrants differ in colour, which makes a flip, a turn or a shift show up as a changed order of
// colours.
std::unique_ptr<KGraphic> quadrants() { return std::unique_ptr<KGraphic>(gltest::makePicture(32, 32, quadrant)); }

// 0.2 of 255 is 51. Untouched pixels are later compared with kGrey, so the two have to stay in
// step.
void clearGrey() { gltest::clear(0.2f, 0.2f, 0.2f); }

// The colours at the centres of the four quadrants of a 32 x 32 square at (x, y), in the order
// top-left, top-right, bottom-left, bottom-right; `scale` for a square of 32 * scale.
std::vector<std::string> quadrantsAt(int x, int y, int scale = 1) {
  // 8 and 24 are the middles of the two 16-pixel halves, 8 pixels from the nearest colour change,
  // so rounding at an edge cannot reach them. At scale 2 they become 16 and 48 in a 64 x 64
  // square.
  const int a = 8 * scale, b = 24 * scale;
  std::vector<std::string> out;
  for (const auto& p : {std::make_pair(a, a), std::make_pair(b, a), std::make_pair(a, b), std::make_pair(b, b)}) {
    // Colours are turned into text so that four of them compare as one vector and a failure prints
    // what was found in each quadrant.
    out.push_back(gltest::describe(gltest::pixel(x + p.first, y + p.second)));
  }
  return out;
}

// Runs the expected colours through the same describe() as the pixels read back, so both sides of
// a comparison have the same form.
std::vector<std::string> names(std::initializer_list<Rgba> colours) {
  std::vector<std::string> out;
  for (const Rgba& c : colours) out.push_back(gltest::describe(c));
  return out;
}

// Gives each test a grey back buffer and puts the default view back afterwards. The tests draw
// into the window that gltest::window() returns, so a view left turned or zoomed would displace
// whatever is drawn next. TearDown also runs when an assertion has ended the test body early.
class GLDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(gltest::window(), nullptr);
    clearGrey();
  }
  void TearDown() override { gltest::window()->setDefaultView(); }
};

// Brings drawing methods with different parameter lists under one signature, so that a single loop
// can hold them all to the same expectations. The name goes into the failure message.
struct Form {
  const char* name;
  // Draws the whole 32 x 32 source with its top-left corner at (x, y). The picture is borrowed for
  // the call.
  std::function<void(KGraphic*, short x, short y, bool flipX, bool flipY)> draw;
};

// The table is built on the first call and then reused. Forms that take an angle, a zoom, an alpha
// or a pivot get the values that change nothing, so they must give the same pixels as the plain
// forms.
const std::vector<Form>& untransformedForms() {
  static const std::vector<Form> forms = {
      {"renderSubArea", [](KGraphic* p, short x, short y, bool fx, bool fy) { p->renderSubArea(0, 0, 32, 32, x, y, fx, fy); }},
      {"renderSubAreaF", [](KGraphic* p, short x, short y, bool fx, bool fy) { p->renderSubAreaF(0, 0, 32, 32, x, y, fx, fy); }},
      {"renderSubAreaBlended",
       [](KGraphic* p, short x, short y, bool fx, bool fy) { p->renderSubAreaBlended(0, 0, 32, 32, x, y, fx, fy); }},
      {"renderSubAreaBlendedF",
       [](KGraphic* p, short x, short y, bool fx, bool fy) { p->renderSubAreaBlendedF(0, 0, 32, 32, x, y, fx, fy); }},
      {"renderSubAreaTransformed",
       [](KGraphic* p, short x, short y, bool fx, bool fy) {
         // Angle 0 and zoom 1 come before the flips, and the last two zeros leave the pivot at the
         // centre of the square.
         p->renderSubAreaTransformed(0, 0, 32, 32, x, y, 0, 1, fx, fy, 0, 0);
       }},
      {"renderSubAreaTransformedF",
       [](KGraphic* p, short x, short y, bool fx, bool fy) {
         p->renderSubAreaTransformedF(0, 0, 32, 32, x, y, 0, 1, fx, fy, 0, 0);
       }},
      {"renderSubAreaBlendedTransformed",
       [](KGraphic* p, short x, short y, bool fx, bool fy) {
         // The blended form takes one more number than the unblended one: the 1 after the zoom is
         // the alpha, here full.
         p->renderSubAreaBlendedTransformed(0, 0, 32, 32, x, y, 0, 1, 1, fx, fy, 0, 0);
       }},
      {"renderSubAreaBlendedTransformedF",
       [](KGraphic* p, short x, short y, bool fx, bool fy) {
         p->renderSubAreaBlendedTransformedF(0, 0, 32, 32, x, y, 0, 1, 1, fx, fy, 0, 0);
       }},
      {"renderSplicedBlendedTransformed on an unspliced picture",
       [](KGraphic* p, short x, short y, bool fx, bool fy) {
         // This picture has one texture and no splice list, so the spliced form has to draw it
         // like any ordinary picture.
         p->renderSplicedBlendedTransformed(0, 0, 32, 32, x, y, 0, 1, 1, fx, fy, 0, 0);
       }},
  };
  return forms;
}

// Runs nine forms with four flip combinations each. Each draw is checked for the order of its
// quadrants and for staying inside its square on the left, the top and the right.
TEST_F(GLDraw, EveryFormPlacesThePictureUprightAndHonoursBothFlips) {
  auto picture = quadrants();
  ASSERT_TRUE(picture);
  struct Flip {
    bool x, y;
    std::vector<std::string> expected;
  };
  // Expected colours are listed row by row. A horizontal flip swaps the columns, so red green /
  // blue white becomes green red / white blue; a vertical flip swaps the rows instead.
  const std::vector<Flip> flips = {
      {false, false, names({kRed, kGreen, kBlue, kWhite})},
      {true, false, names({kGreen, kRed, kWhite, kBlue})},
      {false, true, names({kBlue, kWhite, kRed, kGreen})},
      {true, true, names({kWhite, kBlue, kGreen, kRed})},
  };
  for (const Form& form : untransformedForms()) {
    for (const Flip& flip : flips) {
      // Every draw goes to the same place, so without this clear a form that drew nothing could
      // pass on the pixels of the one before.
      clearGrey();
      form.draw(picture.get(), 100, 60, flip.x, flip.y);
      EXPECT_EQ(quadrantsAt(100, 60), flip.expected) << form.name << " flipX " << flip.x << " flipY " << flip.y;
      // The three probes lie 4 pixels outside the square 100..132 by 60..92, each level with its
      // inside on the other axis. They catch a draw that is shifted or too large even when the
      // quadrant centres still match.
      EXPECT_TRUE(gltest::similar(gltest::pixel(96, 64), kGrey)) << form.name << ": drew left of its position";
      EXPECT_TRUE(gltest::similar(gltest::pixel(104, 56), kGrey)) << form.name << ": drew above its position";
      EXPECT_TRUE(gltest::similar(gltest::pixel(136, 64), kGrey)) << form.name << ": drew wider than the source";
    }
  }
}

// Works out each blend mode's result on the processor and compares it with what OpenGL drew.
// Source and background differ in all three channels, so swapped factors or swapped channels would
// show.
TEST_F(GLDraw, BlendModesCombineThePictureWithTheBackground) {
  // Source (200, 100, 50) at alpha 128 over the background (51, 102, 153).
  std::unique_ptr<KGraphic> picture(gltest::makePicture(16, 16, [](int, int) { return Rgba{200, 100, 50, 128}; }));
  ASSERT_TRUE(picture);
  const double a = 128 / 255.0;
  const Rgba src{200, 100, 50, 255}, dst{51, 102, 153, 255};
  // Computes source * sf + destination * df for each channel, rounded to the nearest whole number
  // and capped at 255 as the frame buffer caps it. For red with alpha blending: 200 * 0.502 + 51 *
  // 0.498 = 125.8, so 126.
  auto mix = [&](double sf, double df) {
    auto ch = [&](int s, int d) { return std::min(255, static_cast<int>(s * sf + d * df + 0.5)); };
    return Rgba{ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), 255};
  };
  struct Case {
    int mode;
    Rgba expected;
  };
  // Each mode stands with its source and destination factors. Red comes out as 151 for additive,
  // 126 for alpha, 225 for premultiplied and 25 for erase, far enough apart that a tolerance of 3
  // cannot confuse them.
  const Case cases[] = {
      {K_BLEND_ADDITIVE, mix(a, 1)},
      {K_BLEND_ALPHA, mix(a, 1 - a)},
      {K_BLEND_PREMULTIPLIED, mix(1, 1 - a)},
      {K_BLEND_ERASE, mix(0, 1 - a)},
  };
  for (const Case& c : cases) {
    // The result depends on what lies underneath, so the background (51, 102, 153) is restored
    // before each mode.
    gltest::clear(0.2f, 0.4f, 0.6f);
    picture->setBlendMode(c.mode);
    picture->setBlendMode(7);  // an unknown mode keeps the one before
    picture->renderSubAreaBlended(0, 0, 16, 16, 200, 200, false, false);
    // The centre of the 16 x 16 square drawn at (200, 200).
    const Rgba got = gltest::pixel(208, 208);
    EXPECT_TRUE(gltest::similar(got, c.expected, 3))
        << "mode " << c.mode << ": " << gltest::describe(got) << " expected " << gltest::describe(c.expected);
  }
}

// With source alpha 1 the factor 1 - alpha is 0, so the background goes to black although the
// picture itself is white. The second probe, 10 pixels left of the square, shows that the rest of
// the buffer keeps its colour.
TEST_F(GLDraw, EraseModeClearsWhereAnOpaquePictureLies) {
  std::unique_ptr<KGraphic> picture(gltest::makePicture(16, 16, [](int, int) { return kWhite; }));
  ASSERT_TRUE(picture);
  gltest::clear(0.8f, 0.6f, 0.4f);
  picture->setBlendMode(K_BLEND_ERASE);
  picture->renderSubAreaBlended(0, 0, 16, 16, 300, 300, false, false);
  EXPECT_TRUE(gltest::similar(gltest::pixel(308, 308), Rgba{0, 0, 0, 255}));
  EXPECT_TRUE(gltest::similar(gltest::pixel(290, 308), Rgba{204, 153, 102, 255}));
}

// Draws a white picture over black, so the pixel read back is the tint itself multiplied by the
// effective alpha.
TEST_F(GLDraw, TintModulatesTheBlendedDrawsAndIsClamped) {
  std::unique_ptr<KGraphic> picture(gltest::makePicture(16, 16, [](int, int) { return kWhite; }));
  ASSERT_TRUE(picture);
  struct Case {
    float r, g, b, a;
    float alphaArgument;
    Rgba expected;  // over black
  };
  // In the first row 0.5 * 255 gives 128 and 0.25 * 255 gives 64. In the last, 0.5 * 0.5 leaves an
  // alpha of 0.25, and white at a quarter over black is 64.
  const Case cases[] = {
      {1, 0.5f, 0.25f, 1, 1, {255, 128, 64, 255}},
      {1, 1, 1, 1, 1, kWhite},             // exactly (1, 1, 1, 1) turns the tint off
      {2, -1, 0.5f, 1, 1, {255, 0, 128, 255}},  // clamped to 0..1
      {1, 1, 1, 0.5f, 0.5f, {64, 64, 64, 255}},  // tint alpha times the alpha argument
  };
  for (const Case& c : cases) {
    gltest::clear(0, 0, 0);
    // The tint stays on the picture between draws, and all cases share one picture. Each row
    // therefore also shows that a new tint replaces the previous one.
    picture->setColor(c.r, c.g, c.b, c.a);
    picture->renderSubAreaBlendedTransformed(0, 0, 16, 16, 50, 50, 0, 1, c.alphaArgument, false, false, 0, 0);
    const Rgba got = gltest::pixel(58, 58);
    EXPECT_TRUE(gltest::similar(got, c.expected, 2))
        << "tint (" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ") alpha " << c.alphaArgument << ": "
        << gltest::describe(got);
  }
  // Green is set first so that a tint surviving the second call would show as a green pixel
  // instead of white. The check uses a form without an alpha argument.
  picture->setColor(0, 1, 0, 1);
  picture->setColor(1, 1, 1, 1);
  gltest::clear(0, 0, 0);
  picture->renderSubAreaBlended(0, 0, 16, 16, 50, 50, false, false);
  EXPECT_TRUE(gltest::similar(gltest::pixel(58, 58), kWhite)) << "the tint must be off after setColor(1, 1, 1, 1)";
}

// Checks the direction of the turn, the fixed point of the zoom and the meaning of the pivot
// offset in all four transformed forms. The offset counts from the centre of the destination
// square, so (0, 0) is the centre and (16, 16) the bottom-right corner of a 32 x 32 draw.
TEST_F(GLDraw, TransformedDrawsTurnAndZoomAboutThePivot) {
  auto picture = quadrants();
  ASSERT_TRUE(picture);
  using Draw = std::function<void(KGraphic*, float angle, float zoom, float cx, float cy)>;
  // Position and flips are fixed here, which leaves angle, zoom and pivot offset to vary. The
  // square at (100, 100) has its centre at (116, 116).
  const std::vector<std::pair<const char*, Draw>> forms = {
      {"renderSubAreaTransformed",
       [](KGraphic* p, float a, float z, float cx, float cy) {
         p->renderSubAreaTransformed(0, 0, 32, 32, 100, 100, a, z, false, false, cx, cy);
       }},
      {"renderSubAreaTransformedF",
       [](KGraphic* p, float a, float z, float cx, float cy) {
         p->renderSubAreaTransformedF(0, 0, 32, 32, 100, 100, a, z, false, false, cx, cy);
       }},
      {"renderSubAreaBlendedTransformed",
       [](KGraphic* p, float a, float z, float cx, float cy) {
         // The 1 after the zoom is full alpha, so the blended forms must match the unblended ones
         // colour for colour.
         p->renderSubAreaBlendedTransformed(0, 0, 32, 32, 100, 100, a, z, 1, false, false, cx, cy);
       }},
      {"renderSubAreaBlendedTransformedF",
       [](KGraphic* p, float a, float z, float cx, float cy) {
         p->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 100, 100, a, z, 1, false, false, cx, cy);
       }},
  };
  for (const auto& form : forms) {
    // A quarter turn counter-clockwise on the screen: top-left goes to bottom-left.
    clearGrey();
    form.second(picture.get(), 90, 1, 0, 0);
    // Read row by row, the old right column (green, white) has become the top row and the old left
    // column (red, blue) the bottom row.
    EXPECT_EQ(quadrantsAt(100, 100), names({kGreen, kWhite, kRed, kBlue})) << form.first << " angle 90";
    // Zoom 2 about the centre (116, 116): the square covers 84..148.
    clearGrey();
    form.second(picture.get(), 0, 2, 0, 0);
    // The doubled square has quadrants of 32 pixels, so the samples lie 16 and 48 pixels from its
    // corner at (84, 84).
    EXPECT_EQ(quadrantsAt(84, 84, 2), names({kRed, kGreen, kBlue, kWhite})) << form.first << " zoom 2";
    EXPECT_TRUE(gltest::similar(gltest::pixel(80, 116), kGrey)) << form.first << " zoom 2 reaches too far left";
    // Zoom 2 about the pivot moved to the bottom-right corner (132, 132): the square covers 68..132.
    clearGrey();
    // The left edge lies 32 pixels from the pivot at 132 and moves to 64 pixels away, so to 68,
    // while the right edge sits on the pivot and stays.
    form.second(picture.get(), 0, 2, 16, 16);
    EXPECT_EQ(quadrantsAt(68, 68, 2), names({kRed, kGreen, kBlue, kWhite})) << form.first << " zoom 2, pivot moved";
    // Half a turn about the moved pivot (132, 132): the square goes to 132..164.
    clearGrey();
    // Half a turn about 132 takes x to 264 - x: the left edge 100 goes to 164 and the right edge
    // stays at 132. Both axes reverse, so red ends up at the bottom right.
    form.second(picture.get(), 180, 1, 16, 16);
    EXPECT_EQ(quadrantsAt(132, 132), names({kWhite, kBlue, kGreen, kRed})) << form.first << " angle 180, pivot moved";
  }
}

// Collects the argument values for which a transformed draw must leave the buffer alone, then the
// one negative zoom that does draw. The two families differ: the unblended forms refuse a zoom of
// zero or less, while the blended form refuses zero and accepts -1.
TEST_F(GLDraw, ZoomAndAlphaGuardsOfTheTransformedForms) {
  auto picture = quadrants();
  ASSERT_TRUE(picture);
  picture->renderSubAreaTransformedF(0, 0, 32, 32, 100, 100, 0, -1, false, false, 0, 0);
  picture->renderSubAreaTransformed(0, 0, 32, 32, 100, 100, 0, 0, false, false, 0, 0);
  picture->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 100, 100, 0, 0, 1, false, false, 0, 0);
  // Here the zoom is valid and the alpha is 0. The next call does the same with a negative alpha.
  picture->renderSubAreaBlendedTransformed(0, 0, 32, 32, 100, 100, 0, 1, 0, false, false, 0, 0);
  picture->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 100, 100, 0, 1, -0.5f, false, false, 0, 0);
  // One check serves all five calls above. They aim at the same square on the grey left by SetUp,
  // so a single one that drew would change it.
  for (const std::string& c : quadrantsAt(100, 100)) EXPECT_EQ(c, gltest::describe(kGrey));
  // Blended with zoom -1: mirrored through the pivot, which is half a turn.
  picture->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 100, 100, 0, -1, 1, false, false, 0, 0);
  // Zoom -1 about the centre takes x to 232 - x and y likewise, so opposite corners change places.
  // No clear is needed before this draw, because the check above found the square still grey.
  EXPECT_EQ(quadrantsAt(100, 100), names({kWhite, kBlue, kGreen, kRed}));
}

// Covers three ways to end up without an image: nothing loaded, a file that does not exist, and
// bytes that cannot be decoded. Each draw must then return without touching the buffer.
TEST_F(GLDraw, APictureWithoutImageDrawsNothing) {
  std::unique_ptr<KGraphic> empty(createGraphic());
  std::unique_ptr<KGraphic> missing(createGraphic());
  EXPECT_FALSE(missing->loadImageFile("Z:\\no\\such\\picture.png", true, true, false, 0, nullptr));
  std::unique_ptr<KGraphic> garbage(createGraphic());
  const unsigned char bytes[] = "this is not a picture at all";
  // Loading from memory answers true even though nothing could be decoded, unlike the missing file
  // above. A caller learns of it from an image width of 0, so the return value alone is not
  // enough.
  EXPECT_TRUE(garbage->loadImageFromMemory("garbage.png", bytes, sizeof(bytes), true, true, false, 0, nullptr));
  EXPECT_EQ(garbage->imageWidth(), 0);
  // The cast is unchecked and relies on createGraphic() returning an OpenGL picture in this test
  // program.
  EXPECT_EQ(static_cast<KGraphicGL*>(garbage.get())->textureName(), KGraphicGL::kNoTexture)
      << "no texture may be made for bytes that do not decode";
  // One call from each group of drawing methods, aimed at the area from 100 to 164, so that a
  // picture lacking the guard in any of them would mark the region sampled below.
  for (KGraphic* p : {empty.get(), missing.get(), garbage.get()}) {
    p->renderSubArea(0, 0, 32, 32, 100, 100, false, false);
    p->renderSubAreaBlended(0, 0, 32, 32, 100, 100, false, false);
    p->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 100, 100, 30, 2, 1, false, false, 0, 0);
    p->renderStretched(0, 0, 32, 32, 100, 100, 164, 164, 1, 0, false, false, 0, 0);
    p->renderTiled(100, 100, 64, 64, 2, 0);
    p->renderArbitraryRect(0, 0, 0, 32, 32, 32, 32, 0, 100, 100, 100, 164, 164, 164, 164, 100);
  }
  // Scale 2 spreads the four samples over the whole 64 x 64 area that the stretched, tiled and
  // free-corner draws aim at.
  for (const std::string& c : quadrantsAt(100, 100, 2)) EXPECT_EQ(c, gltest::describe(kGrey));
}

using drawcases::pattern;

// A plain TEST, so GLDraw's grey clear and view reset do not run around these cases. The window
// and the pixel reader are handed in as arguments, together with the renderer the cases are to be
// judged for.
TEST(GLDrawCases, EveryCaseShowsItsPixels) {
  drawcases::expectAll(gltest::window(), drawcases::kOpenGL, drawcases::all(), gltest::pixel, 3);
}

// Takes the reader for a whole area, where the cases above take the one for single pixels.
TEST_F(GLDraw, SplicedPicturesDrawnWholeMatchTheUnsplicedPicture) {
  drawcases::expectSplicedLikeUnspliced(gltest::window(), gltest::area);
}

// The spliced draws must leave as many matrices on OpenGL's modelview stack as they found. One
// left behind would displace later draws, and repeated often enough would overflow the stack,
// whose depth is limited.
TEST_F(GLDraw, TheSplicedWalkKeepsTheMatrixStackBalanced) {
  std::unique_ptr<KGraphic> spliced(gltest::makePicture(800, 600, pattern, true, true));
  // The picture has to be spliced, or the calls below would not exercise the walk over its pieces.
  ASSERT_TRUE(spliced && spliced->isSpliced());
  GLint before = 0, after = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &before);
  // The three calls are degenerate in different ways: a source of no height (300 to 300), one
  // whose bottom lies above its top (500 to 100), and a zoom of 0.
  spliced->renderSplicedBlendedTransformedF(0, 300, 800, 300, 0, 0, 0, 1, 1, false, false, 0, 0);  // empty rows
  spliced->renderSplicedTransformedF(0, 500, 800, 100, 0, 0, 0, 1, false, false, 0, 0);           // reversed rows
  spliced->renderSplicedTransformedF(0, 0, 800, 600, 0, 0, 0, 0, false, false, 0, 0);             // zoom 0
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &after);
  EXPECT_EQ(after, before);
  auto picture = quadrants();
  // An equal depth does not prove that the matrix on top is unchanged, so an ordinary draw is
  // checked for its position as well.
  picture->renderSubAreaBlended(0, 0, 32, 32, 100, 60, false, false);
  EXPECT_EQ(quadrantsAt(100, 60), names({kRed, kGreen, kBlue, kWhite})) << "a later draw lands where it belongs";
}

// Plain rectangles need no image, so an empty picture serves to draw them. The two alphas tell
// replacing from blending.
TEST_F(GLDraw, ColourRectanglesAreOpaqueAtFullAlphaAndBlendOtherwise) {
  std::unique_ptr<KGraphic> shapes(createGraphic());
  shapes->setBlendMode(K_BLEND_ADDITIVE);  // the picture's mode is not used
  gltest::clear(0, 0, 1);
  // Over blue, an additive draw would give magenta, so pure red shows that the rectangle replaced
  // the background.
  shapes->renderColorRect(10, 10, 50, 50, 1, 0, 0, 1);
  shapes->renderColorRect(60, 10, 100, 50, 1, 0, 0, 0.5f);
  EXPECT_TRUE(gltest::similar(gltest::pixel(30, 30), kRed));
  // Half red over half of the blue background gives 127.5 in both channels, read as 128 within the
  // tolerance.
  EXPECT_TRUE(gltest::similar(gltest::pixel(80, 30), Rgba{128, 0, 128, 255}, 2)) << gltest::describe(gltest::pixel(80, 30));
  EXPECT_TRUE(gltest::similar(gltest::pixel(30, 55), kBlue)) << "the rectangle ends at y2";
}

TEST_F(GLDraw, LinesPointsAndColourQuads) {
  std::unique_ptr<KGraphic> shapes(createGraphic());
  gltest::clear(0, 0, 0);
  // y = 50.5 is the middle of pixel row 50, so the line falls on that row and does not straddle
  // two. The point below uses half coordinates for the same reason.
  shapes->renderLine(10, 50.5f, 60, 50.5f, 1, 1, 1, 0.5f);
  shapes->renderPoint(20.5f, 30.5f, 0, 1, 0, 1);
  // White at alpha 0.5 over black gives 128. A second pass over the same pixels would raise it to
  // about 192.
  EXPECT_TRUE(gltest::similar(gltest::pixel(30, 50), Rgba{128, 128, 128, 255}, 2))
      << "a half-transparent line is blended once: " << gltest::describe(gltest::pixel(30, 50));
  EXPECT_TRUE(gltest::similar(gltest::pixel(30, 52), Rgba{0, 0, 0, 255}));
  EXPECT_TRUE(gltest::similar(gltest::pixel(20, 30), kGreen));
  // A diamond: its centre is filled, the corners of its bounding box are not.
  shapes->renderColorQuad(200, 100, 150, 150, 200, 200, 250, 150, 1, 1, 0, 1);
  EXPECT_TRUE(gltest::similar(gltest::pixel(200, 150), Rgba{255, 255, 0, 255}));
  EXPECT_TRUE(gltest::similar(gltest::pixel(160, 110), Rgba{0, 0, 0, 255}));
}

TEST_F(GLDraw, StretchedArbitraryAndTiledDraws) {
  auto picture = quadrants();
  ASSERT_TRUE(picture);
  // Stretched to 64 x 32: each quadrant 32 x 16.
  picture->renderStretched(0, 0, 32, 32, 100, 100, 164, 132, 1, 0, false, false, 0, 0);
  // The probes are the centres of the four 32 x 16 quadrants: 100 + 16 and 132 + 16 across, 100 +
  // 8 and 116 + 8 down.
  EXPECT_TRUE(gltest::similar(gltest::pixel(116, 108), kRed));
  EXPECT_TRUE(gltest::similar(gltest::pixel(148, 108), kGreen));
  EXPECT_TRUE(gltest::similar(gltest::pixel(116, 124), kBlue));
  EXPECT_TRUE(gltest::similar(gltest::pixel(148, 124), kWhite));
  EXPECT_TRUE(gltest::similar(gltest::pixel(170, 108), kGrey));
  // Source corners onto destination corners turned by a quarter: top-left to top-right and so on.
  clearGrey();
  // Four source corners come first, then the four destination corners in the same order. Source
  // (0, 0), red, goes to (332, 100) at the top right, and source (0, 32), blue, goes to (300, 100)
  // at the top left.
  picture->renderArbitraryRect(0, 0, 0, 32, 32, 32, 32, 0, 332, 100, 300, 100, 300, 132, 332, 132);
  EXPECT_EQ(quadrantsAt(300, 100), names({kBlue, kRed, kWhite, kGreen}));
  // Tiled twice each way with repeat wrapping: every 32 x 32 tile shows the picture half-turned.
  clearGrey();
  // Two repeats reach past the end of the texture, which needs repeat wrapping. The setting stays
  // with the picture, so it is put back after the draw. A 32 x 32 picture fills its texture, so no
  // transparent rest shows between the tiles.
  picture->setTextureWrap(1);
  picture->renderTiled(200, 200, 64, 64, 2, 0);
  picture->setTextureWrap(0);
  for (int tile = 0; tile < 4; ++tile) {
    // Tiles are numbered row by row: tile 3 starts at (232, 232).
    const int x = 200 + (tile % 2) * 32, y = 200 + (tile / 2) * 32;
    EXPECT_EQ(quadrantsAt(x, y), names({kWhite, kBlue, kGreen, kRed})) << "tile " << tile;
  }
}

// The mask is opaque on its left half and transparent on its right, so the picture must keep its
// left column and show the grey background in the right one.
TEST_F(GLDraw, MaskedDrawTakesTheAlphaOfTheMask) {
  // A masked draw samples two textures at once. Without multitexture support the test fails here
  // with a clear cause instead of on pixel colours.
  ASSERT_TRUE(KRendererStateGL::instance().multitextureSupported);
  auto picture = quadrants();
  std::unique_ptr<KGraphic> mask(gltest::makePicture(32, 32, [](int x, int) {
    return Rgba{255, 255, 255, x < 16 ? 255 : 0};
  }));
  ASSERT_TRUE(picture && mask);
  // Three rectangles follow one another: the source in the picture, the source in the mask and the
  // destination on the screen.
  picture->renderMasked(0, 0, 32, 32, mask.get(), 0, 0, 32, 32, 100, 100, 132, 132, false, false);
  EXPECT_EQ(quadrantsAt(100, 100), names({kRed, kGrey, kBlue, kGrey}));
  clearGrey();
  picture->renderMasked(0, 0, 32, 32, nullptr, 0, 0, 32, 32, 100, 100, 132, 132, false, false);
  EXPECT_EQ(quadrantsAt(100, 100), names({kGrey, kGrey, kGrey, kGrey})) << "no mask, nothing drawn";
  // The mask's unit is switched off again: an ordinary draw afterwards is whole.
  picture->renderSubAreaBlended(0, 0, 32, 32, 200, 100, false, false);
  EXPECT_EQ(quadrantsAt(200, 100), names({kRed, kGreen, kBlue, kWhite}));
}

// Draws plain squares under different views and checks where they land. Each probe lies inside the
// expected square or just outside it, so a wrong sign, centre or factor fails at least one of
// them.
TEST_F(GLDraw, ViewsMoveTurnAndZoomWhatIsDrawn) {
  KWindow* window = gltest::window();
  std::unique_ptr<KGraphic> shapes(createGraphic());
  auto square = [&]() { shapes->renderColorRect(100, 100, 120, 120, 1, 1, 1, 1); };
  auto white = [](int x, int y) { return gltest::similar(gltest::pixel(x, y), kWhite); };
  // Translation: x to the right, y upward on the screen.
  window->setWorldView(30, 20, 0, 1, false);
  // The square 100..120 moves to x 130..150 and y 80..100. Its middle goes from (110, 110) to
  // (140, 90), because a positive y offset lifts the picture on the screen.
  square();
  EXPECT_TRUE(white(140, 90));
  EXPECT_FALSE(white(110, 110));
  // Half a turn about the centre of the game area (512, 384).
  clearGrey();
  window->setWorldView(0, 0, 180, 1, false);
  square();
  // Half a turn about (512, 384) takes x to 1024 - x and y to 768 - y, applied here to the
  // square's middle.
  EXPECT_TRUE(white(1024 - 110, 768 - 110));
  // Zoom 2 about the centre: x 500..520 becomes 488..528, y 370..390 becomes 356..396.
  clearGrey();
  window->setWorldView(0, 0, 0, 2, false);
  // Each edge's distance from the centre doubles: 512 + 2 * (500 - 512) = 488 and 384 + 2 * (370 -
  // 384) = 356.
  shapes->renderColorRect(500, 370, 520, 390, 1, 1, 1, 1);
  EXPECT_TRUE(white(490, 358));
  EXPECT_TRUE(white(526, 394));
  EXPECT_FALSE(white(485, 360));
  EXPECT_FALSE(white(530, 398));
  // The default view maps 1:1 again, and setWorldView with clearScreen clears.
  window->setClearColor(0, 0, 0, 1);
  // The probe (500, 380) lies inside the white square just drawn with zoom 2, so black there can
  // come only from the clear.
  window->setWorldView(0, 0, 0, 1, true);
  EXPECT_TRUE(gltest::similar(gltest::pixel(500, 380), Rgba{0, 0, 0, 255}));
  window->setDefaultView();
  square();
  EXPECT_TRUE(white(110, 110));
  // A view of half the game size doubles everything about its own centre.
  clearGrey();
  window->setWorldViewForSize(512, 384, 0, 0, 0, 1);
  // Screen y 700..710 is 58..68 counted from the bottom of the 768-high game area. Doubled, that
  // is 116..136 from the bottom, and x 10..20 becomes 20..40. The probe (30, 768 - 126) is the
  // middle of that square, while (15, 705) is where the default view would have put it.
  shapes->renderColorRect(10, 700, 20, 710, 1, 1, 1, 1);  // OpenGL y 58..68 of the 384-high view
  EXPECT_TRUE(white(30, 768 - 126));
  EXPECT_FALSE(white(15, 705));
}

}  // namespace
