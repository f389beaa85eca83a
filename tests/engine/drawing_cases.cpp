#include "drawing_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KWindow.h"

using gltest::Rgba;
using namespace gltest::colours;

namespace drawcases {

std::unique_ptr<KGraphic> picture(int w, int h, const std::function<Rgba(int, int)>& colour, bool splice) {
  const std::vector<uint8_t> png = gltest::makePng(w, h, colour, true);
  std::unique_ptr<KGraphic> p(createGraphic());
  EXPECT_TRUE(p->loadImageFromMemory("case.png", png.data(), static_cast<unsigned long>(png.size()), true, true,
                                     splice, 0, nullptr));
  return p;
}

Probe probe(int x, int y, const Rgba& every) { return Probe{x, y, {every, every, every, every}}; }

Probe probe(int x, int y, const Rgba& openGL, const Rgba& direct3D7, const Rgba& direct3D9, const Rgba& software) {
  return Probe{x, y, {openGL, direct3D7, direct3D9, software}};
}

namespace {

std::unique_ptr<KGraphic> quadrants() { return picture(32, 32, gltest::quadrant); }
std::unique_ptr<KGraphic> white() { return picture(16, 16, [](int, int) { return kWhite; }); }
std::unique_ptr<KGraphic> red() { return picture(8, 8, [](int, int) { return kRed; }); }
// 8 columns, the left four transparent.
std::unique_ptr<KGraphic> halfMask() {
  return picture(8, 8, [](int x, int) { return Rgba{255, 255, 255, x < 4 ? 0 : 255}; });
}

// 0.2 grey, as the OpenGL tests clear; half of it is 25 or 26.
const Rgba kHalfBlueOnGrey{25, 25, 153, 255};
const Rgba kHalfRedOnGrey{153, 25, 25, 255};
const Rgba kHalfGreenOnGrey{25, 153, 25, 255};
const Rgba kHalfWhiteAddedToGrey{178, 178, 178, 255};
const Rgba kHalfRedAddedToGrey{178, 51, 51, 255};
const Rgba kBlack{0, 0, 0, 255};

// Where each renderer puts a pixel's centre decides which pixels a shape at fractional
// positions covers. OpenGL lays the shapes on whole pixels first (centres at halves; y is
// truncated after it is turned upward against the screen height, so toward the bottom of the
// screen); the Direct3D renderers take them as given with the device's centres on whole
// coordinates; the software library takes them as given with centres at halves. For a
// rectangle from 400.75 to 440.75 that is columns 400 to 439 on OpenGL, 401 to 440 on the
// others; from 300.75 to 340.75 it is rows 301 to 340 everywhere.
Probe shapeEdge(int x, int y, bool inOpenGL, const Rgba& colour) {
  const Rgba in = colour, out = kGrey;
  return probe(x, y, inOpenGL ? in : out, inOpenGL ? out : in, inOpenGL ? out : in, inOpenGL ? out : in);
}

}  // namespace

std::vector<DrawCase> all() {
  return {
      {"blended picture in place",
       [](KWindow*) { quadrants()->renderSubAreaBlended(0, 0, 32, 32, 100, 100, false, false); },
       {probe(108, 108, kRed), probe(124, 108, kGreen), probe(108, 124, kBlue), probe(124, 124, kWhite),
        probe(140, 108, kGrey)}},
      {"mirrored left to right",
       [](KWindow*) { quadrants()->renderSubAreaBlendedF(0, 0, 32, 32, 200, 100, true, false); },
       {probe(208, 108, kGreen), probe(224, 108, kRed), probe(208, 124, kWhite), probe(224, 124, kBlue)}},
      {"opaque sub-area",
       [](KWindow*) { quadrants()->renderSubArea(16, 16, 32, 32, 260, 100, false, false); },
       {probe(268, 108, kWhite), probe(280, 108, kGrey)}},
      {"turned a quarter counter-clockwise",
       [](KWindow*) { quadrants()->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 500, 100, 90, 1, 1, false, false, 0, 0); },
       {probe(508, 108, kGreen), probe(524, 108, kWhite), probe(508, 124, kRed), probe(524, 124, kBlue)}},
      {"zoomed twice about the centre",
       [](KWindow*) { quadrants()->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 600, 100, 0, 2, 1, false, false, 0, 0); },
       {probe(592, 92, kRed), probe(640, 92, kGreen), probe(592, 140, kBlue), probe(640, 140, kWhite),
        probe(578, 116, kGrey)}},
      {"tinted red",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->setColor(1, 0, 0, 1);
         p->renderSubAreaBlended(0, 0, 16, 16, 700, 100, false, false);
       },
       {probe(708, 108, kRed)}},
      {"half alpha",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->setColor(0, 0, 1, 0.5f);
         p->renderSubAreaBlended(0, 0, 16, 16, 740, 100, false, false);
       },
       {probe(748, 108, kHalfBlueOnGrey)}},
      {"additive",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->setBlendMode(K_BLEND_ADDITIVE);
         p->renderSubAreaBlendedTransformed(0, 0, 16, 16, 780, 100, 0, 1, 0.5f, false, false, 0, 0);
       },
       {probe(788, 108, kHalfWhiteAddedToGrey)}},
      // The opaque forms draw in white on OpenGL; the Direct3D renderers modulate every texture by
      // the vertex colour, the tint (whose alpha an opaque draw does not use), and the software
      // library takes the tint's colour and its alpha.
      {"tinted opaque",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->setColor(1, 0, 0, 1);
         p->renderSubArea(0, 0, 16, 16, 820, 100, false, false);
         p->setColor(0, 1, 0, 0.5f);
         p->renderSubAreaTransformedF(0, 0, 16, 16, 860, 100, 0, 1, false, false, 0, 0);
       },
       {probe(828, 108, kWhite, kRed, kRed, kRed), probe(868, 108, kWhite, kGreen, kGreen, kHalfGreenOnGrey)}},
      // Integer renderSplicedBlendedTransformed of a picture that is not spliced: OpenGL and the
      // software picture draw it as renderSubAreaBlendedTransformed; on the Direct3D renderers it
      // is the float spliced form, which draws nothing for such a picture.
      {"integer spliced form, not spliced",
       [](KWindow*) { quadrants()->renderSplicedBlendedTransformed(0, 0, 32, 32, 900, 100, 0, 1, 1, false, false, 0, 0); },
       {probe(908, 108, kRed, kGrey, kGrey, kRed)}},
      {"colour rectangles",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->renderColorRect(100, 300, 140, 340, 1, 0, 0, 1);
         p->renderColorRect(160, 300, 200, 340, 0, 0, 1, 0.5f);
       },
       {probe(120, 320, kRed), probe(180, 320, kHalfBlueOnGrey), probe(150, 320, kGrey), probe(100, 300, kRed),
        probe(139, 339, kRed), probe(140, 320, kGrey), probe(120, 340, kGrey)}},
      {"colour quad",
       [](KWindow*) { white()->renderColorQuad(300, 300, 360, 300, 360, 360, 300, 360, 0, 1, 0, 1); },
       {probe(330, 330, kGreen), probe(370, 330, kGrey), probe(300, 300, kGreen), probe(359, 359, kGreen)}},
      {"shapes at fractional positions",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->renderColorRect(400.75f, 300.75f, 440.75f, 340.75f, 1, 0, 0, 1);
         p->renderColorQuad(460.75f, 300.75f, 500.75f, 300.75f, 500.75f, 340.75f, 460.75f, 340.75f, 0, 0, 1, 1);
       },
       {probe(420, 320, kRed), shapeEdge(400, 320, true, kRed), shapeEdge(440, 320, false, kRed),
        probe(420, 300, kGrey), probe(420, 340, kRed), probe(480, 320, kBlue),
        shapeEdge(460, 320, true, kBlue),
        shapeEdge(500, 320, false, kBlue)}},
      {"line",
       [](KWindow*) { white()->renderLine(520, 320.25f, 620, 320.25f, 0, 1, 0, 1); },
       {probe(570, 320, kGreen), probe(570, 322, kGrey), probe(570, 318, kGrey)}},
      // A point blends: OpenGL with ordinary alpha blending, the Direct3D renderers with the
      // factors the last draw left (another picture's additive rectangle); the software picture
      // draws no points.
      {"point after another picture's additive draw",
       [](KWindow*) {
         std::unique_ptr<KGraphic> adding = white(), p = white();
         adding->setBlendMode(K_BLEND_ADDITIVE);
         adding->renderColorRect(640, 340, 650, 350, 0, 0, 0, 1);
         p->renderPoint(660.25f, 320.25f, 1, 0, 0, 0.5f);
       },
       {probe(660, 320, kHalfRedOnGrey, kHalfRedAddedToGrey, kHalfRedAddedToGrey, kGrey), probe(662, 320, kGrey)}},
      {"stretched twice",
       [](KWindow*) { quadrants()->renderStretched(0, 0, 32, 32, 100, 500, 164, 564, 1, 0, false, false, 0, 0); },
       {probe(116, 516, kRed), probe(148, 516, kGreen), probe(116, 548, kBlue), probe(148, 548, kWhite)}},
      // Turned a quarter counter-clockwise about its centre and flipped left to right: OpenGL
      // ignores the flip; the software picture mirrors but does not turn.
      {"stretched, turned and flipped",
       [](KWindow*) { quadrants()->renderStretched(0, 0, 32, 32, 180, 500, 244, 564, 1, 90, true, false, 0, 0); },
       {probe(196, 516, kGreen, kRed, kRed, kGreen), probe(228, 516, kWhite, kBlue, kBlue, kRed),
        probe(196, 548, kRed, kGreen, kGreen, kWhite), probe(228, 548, kBlue, kWhite, kWhite, kBlue)}},
      // The source corners 0.75 to 32: Direct3D 7 reads whole texels from 0 and so draws 32
      // columns, 260 to 291; the others draw the 31.25 columns of the source as given, 260 to 290.
      {"blended blit of a fractional source",
       [](KWindow*) { quadrants()->renderSubAreaBlendedF(0.75f, 0, 32, 32, 260, 500, false, false); },
       {probe(260, 508, kRed), probe(290, 508, kGreen), probe(291, 508, kGrey, kGreen, kGrey, kGrey),
        probe(292, 508, kGrey)}},
      // renderSubAreaTransformed with the pivot 0.75 right of the centre, neither turned nor
      // zoomed. OpenGL lays the quad's corners on whole pixels about the pivot at 16.75: from
      // 320.75, columns 321 to 352. The Direct3D renderers draw at trunc(dx + 16.75) = 336 with
      // the corner 16.75 left of it and half a pixel more: from 318.75, columns 319 to 350; the
      // software picture draws neither turned nor zoomed at dx: columns 320 to 351.
      {"opaque transformed about a pivot off the centre",
       [](KWindow*) { quadrants()->renderSubAreaTransformed(0, 0, 32, 32, 320, 500, 0, 1, false, false, 0.75f, 0); },
       {probe(319, 508, kGrey, kRed, kRed, kGrey), probe(320, 508, kGrey, kRed, kRed, kRed),
        probe(321, 508, kRed), probe(351, 508, kGreen, kGrey, kGrey, kGreen),
        probe(352, 508, kGreen, kGrey, kGrey, kGrey)}},
      // Zoom -1: the blended forms draw the picture mirrored through its pivot everywhere; the
      // opaque ones draw nothing on OpenGL, mirrored on the Direct3D renderers and the software
      // library.
      {"negative zoom",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = quadrants();
         p->renderSubAreaTransformedF(0, 0, 32, 32, 380, 500, 0, -1, false, false, 0, 0);
         p->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 430, 500, 0, -1, 1, false, false, 0, 0);
       },
       {probe(388, 508, kGrey, kWhite, kWhite, kWhite), probe(404, 524, kGrey, kRed, kRed, kRed),
        probe(438, 508, kWhite), probe(454, 524, kRed)}},
      // renderTiled with the texture repeating twice each way. OpenGL shows it turned by 180
      // degrees; Direct3D 7 upright from the rectangle's corner; Direct3D 9 and the software
      // picture draw nothing.
      {"tiled, repeating",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = quadrants();
         p->setTextureWrap(1);
         p->renderTiled(480, 500, 64, 64, 2, 0);
       },
       {probe(488, 508, kWhite, kRed, kGrey, kGrey), probe(504, 508, kBlue, kGreen, kGrey, kGrey),
        probe(488, 524, kGreen, kBlue, kGrey, kGrey), probe(520, 508, kWhite, kRed, kGrey, kGrey)}},
      // Clamped, 65 wide: OpenGL draws 64 columns (the half width in whole pixels) and the
      // texture's edge beyond its first copy; Direct3D 7 draws all 65 columns, its texture's edge
      // texels beyond the first copy.
      {"tiled, clamped, odd width",
       [](KWindow*) { quadrants()->renderTiled(560, 500, 65, 64, 2, 0); },
       {probe(568, 508, kWhite, kRed, kGrey, kGrey), probe(616, 540, kBlue, kWhite, kGrey, kGrey),
        probe(624, 516, kGrey, kWhite, kGrey, kGrey)}},
      {"render target drawn back",
       [](KWindow*) {
         std::unique_ptr<KGraphic> target(createGraphic());
         ASSERT_TRUE(target->reserveRenderTarget(64, 64, true, true, false));
         target->requestTargetClear();
         target->setRenderingTarget();
         target->renderColorRect(0, 0, 32, 32, 1, 0, 0, 1);
         target->stopRenderingTarget();
         target->renderSubAreaBlended(0, 0, 64, 64, 300, 580, false, false);
       },
       {probe(316, 596, kRed), probe(348, 628, kGrey)}},
      {"moved view",
       [](KWindow* window) {
         std::unique_ptr<KGraphic> p = quadrants();
         // x to the right, y upward on the screen.
         window->setWorldView(50, 20, 0, 1, false);
         p->renderSubAreaBlended(0, 0, 32, 32, 500, 600, false, false);
         window->setDefaultView();
       },
       {probe(558, 588, kRed), probe(508, 608, kGrey)}},
      // A mask of 8 columns, the left four transparent, stretched twice across 32 pixels: with the
      // mask repeating, pixels 20 to 23 from the left take its transparent half again. The
      // software picture draws no masked pictures.
      {"masked, the mask repeating",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = red(), mask = halfMask();
         mask->setTextureWrap(1);
         p->renderMasked(0, 0, 8, 8, mask.get(), 0, 0, 16, 8, 600, 600, 632, 616, false, false);
       },
       {probe(602, 608, kGrey), probe(612, 608, kRed, kRed, kRed, kGrey), probe(621, 608, kGrey),
        probe(629, 608, kRed, kRed, kRed, kGrey)}},
      // The same mask clamped, while the picture repeats: beyond its first copy the mask's
      // opaque edge lies under pixels 16 to 31 from the left.
      {"masked, the mask clamped",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = red(), mask = halfMask();
         p->setTextureWrap(1);
         p->renderMasked(0, 0, 8, 8, mask.get(), 0, 0, 16, 8, 640, 600, 672, 616, false, false);
       },
       {probe(642, 608, kGrey), probe(652, 608, kRed, kRed, kRed, kGrey), probe(661, 608, kRed, kRed, kRed, kGrey),
        probe(669, 608, kRed, kRed, kRed, kGrey)}},
      {"draw batch",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = quadrants();
         std::unique_ptr<KDrawBatch> batch(createDrawBatch());
         ASSERT_TRUE(batch->reserveSprites(4));
         batch->beginBatch(p.get());
         batch->renderSubAreaBlended(0, 0, 16, 16, 700, 500, false, false);
         batch->renderSubAreaScaled(16, 16, 32, 32, 740, 500, 1, 1, 0, 0);
         batch->endBatch();
         // Queued again without beginBatch: the queuing batches keep their picture and draw it at
         // the next endBatch; the software batch forgot its picture at endBatch.
         batch->renderSubAreaBlended(0, 0, 16, 16, 780, 500, false, false);
         batch->endBatch();
       },
       {probe(708, 508, kRed), probe(748, 508, kWhite), probe(788, 508, kRed, kRed, kRed, kGrey)}},
      // renderColorRect in a batch. OpenGL fills it at once, beneath what is still queued; the
      // Direct3D batches queue it in order, textured by the texel at the picture's origin (red,
      // which takes the green away: black); the software batch draws each call at once. Without a
      // picture OpenGL fills it in its colour and Direct3D 7 draws it untextured, but the Direct3D
      // 9 and software batches draw nothing.
      {"colour rectangles in a batch",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = quadrants();
         std::unique_ptr<KDrawBatch> batch(createDrawBatch());
         ASSERT_TRUE(batch->reserveSprites(8));
         batch->beginBatch(p.get());
         batch->renderSubAreaBlended(0, 0, 16, 16, 810, 510, false, false);
         batch->renderColorRect(800, 500, 840, 540, 0, 1, 0, 1);
         batch->endBatch();
         batch->beginBatch(nullptr);
         batch->renderColorRect(860, 500, 900, 540, 0, 0, 1, 1);
         batch->endBatch();
       },
       {probe(818, 518, kRed, kBlack, kBlack, kGreen), probe(835, 535, kGreen, kBlack, kBlack, kGreen),
        probe(880, 520, kBlue, kBlue, kGrey, kGrey)}},
      // A textured triangle of screen positions with a weight: a batch of lit vertices (the kind
      // reserveSprites makes) queues it on OpenGL and the software batch draws it at once, while
      // the Direct3D batches take it only as transformed vertices; a transformed batch draws it
      // everywhere.
      {"triangles on a lit and a transformed batch",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = quadrants();
         for (const int kind : {K_BATCH_LIT, K_BATCH_TRANSFORMED}) {
           std::unique_ptr<KDrawBatch> batch(createDrawBatch());
           ASSERT_TRUE(batch->reserveVertices(30, kind));
           const float x = kind == K_BATCH_LIT ? 700.0f : 760.0f;
           batch->beginBatch(p.get());
           batch->renderTriangle(0, 0, 32, 0, 0, 32, x, 600, 0.5f, 1, x + 40, 600, 0.5f, 1, x, 640, 0.5f, 1);
           batch->endBatch();
         }
       },
       {probe(705, 605, kRed, kGrey, kGrey, kRed), probe(765, 605, kRed), probe(735, 635, kGrey)}},
      {"blended at a fractional position",
       [](KWindow*) { quadrants()->renderSubAreaBlendedF(0, 0, 32, 32, 900.75f, 600.75f, false, false); },
       {probe(900, 616, kGrey), probe(901, 616, kRed), probe(932, 616, kGreen), probe(933, 616, kGrey),
        probe(916, 600, kGrey), probe(916, 601, kRed)}},
  };
}

std::vector<Rgba> run(KWindow* window, const DrawCase& c, const std::function<Rgba(int, int)>& read) {
  window->setDefaultView();
  white()->renderColorRect(0, 0, 1024, 768, 0.2f, 0.2f, 0.2f, 1);
  c.draw(window);
  std::vector<Rgba> seen;
  for (const Probe& p : c.probes) seen.push_back(read(p.x, p.y));
  window->flipBackBuffer(false, true);
  return seen;
}

void expectAll(KWindow* window, Renderer renderer, const std::vector<DrawCase>& cases,
               const std::function<Rgba(int, int)>& read, int tolerance) {
  static const char* const kNames[kRenderers] = {"OpenGL", "Direct3D 7", "Direct3D 9", "software"};
  for (const DrawCase& c : cases) {
    const std::vector<Rgba> seen = run(window, c, read);
    for (size_t k = 0; k < seen.size(); ++k) {
      const Probe& p = c.probes[k];
      EXPECT_TRUE(gltest::similar(seen[k], p.expected[renderer], tolerance))
          << kNames[renderer] << ": " << c.name << " at " << p.x << "," << p.y << ": " << gltest::describe(seen[k])
          << ", expected " << gltest::describe(p.expected[renderer]);
    }
  }
}

Rgba pattern(int x, int y) {
  return Rgba{(x * 7 + y) & 255, (y * 5 + (x >> 3)) & 255, ((x >> 6) * 37 + (y >> 6) * 53) & 255, 255};
}

namespace {

void clearGrey(KWindow* window) {
  window->setDefaultView();
  white()->renderColorRect(0, 0, 1024, 768, 0.2f, 0.2f, 0.2f, 1);
}

// Pixels of `got` other than `expected` by more than `tolerance` inside the w x h area but its
// outermost ring (where an edge may fall on either side); the first described in `first`.
int differences(const std::vector<Rgba>& got, const std::vector<Rgba>& expected, int w, int h, int tolerance,
                std::string* first) {
  int count = 0;
  for (int y = 1; y < h - 1; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      const size_t i = size_t(y) * w + x;
      if (!gltest::similar(got[i], expected[i], tolerance) && count++ == 0) {
        *first = std::to_string(x) + "," + std::to_string(y) + ": " + gltest::describe(got[i]) + " instead of " +
                 gltest::describe(expected[i]);
      }
    }
  }
  return count;
}

}  // namespace

void expectSplicedLikeUnspliced(KWindow* window, const AreaReader& area) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{800, 600}, Size{1024, 768}, Size{1024, 520}, Size{1024, 640}}) {
    std::unique_ptr<KGraphic> plain = picture(size.w, size.h, pattern, false);
    std::unique_ptr<KGraphic> spliced = picture(size.w, size.h, pattern, true);
    ASSERT_TRUE(plain && spliced) << size.w << "x" << size.h;
    ASSERT_TRUE(spliced->isSpliced());
    ASSERT_EQ(spliced->textureWidth(), 512);
    using Draw = std::function<void(KGraphic*)>;
    const float w = static_cast<float>(size.w), h = static_cast<float>(size.h);
    const std::vector<std::pair<const char*, Draw>> draws = {
        {"blended", [&](KGraphic* p) { p->renderSubAreaBlended(0, 0, w, h, 0, 0, false, false); }},
        {"opaque", [&](KGraphic* p) { p->renderSubArea(0, 0, w, h, 0, 0, false, false); }},
        {"flipped", [&](KGraphic* p) { p->renderSubAreaBlendedF(0, 0, w, h, 0, 0, true, true); }},
        {"part", [&](KGraphic* p) { p->renderSubAreaBlended(100, 50, w - 90, h - 30, 7, 9, false, false); }},
        {"part flipped", [&](KGraphic* p) { p->renderSubAreaF(300, 400, w - 1, h, 20, 30, false, true); }},
    };
    for (const auto& draw : draws) {
      clearGrey(window);
      draw.second(plain.get());
      const std::vector<Rgba> expected = area(0, 0, size.w, size.h);
      clearGrey(window);
      draw.second(spliced.get());
      const std::vector<Rgba> got = area(0, 0, size.w, size.h);
      std::string first;
      EXPECT_EQ(differences(got, expected, size.w, size.h, 0, &first), 0)
          << size.w << "x" << size.h << " " << draw.first << ", first at " << first;
      window->flipBackBuffer(false, true);
    }
  }
}

void expectBatchLikePictureOperations(KWindow* window, const AreaReader& area, int tolerance, float cornerMove) {
  std::unique_ptr<KGraphic> p = picture(64, 64, pattern);
  // Each sprite as the picture draws it and as the batch queues it.
  struct Sprite {
    const char* name;
    std::function<void(KGraphic*)> direct;
    std::function<void(KDrawBatch*)> queued;
  };
  const std::vector<Sprite> sprites = {
      {"in place", [](KGraphic* g) { g->renderSubAreaBlendedF(0, 0, 64, 64, 40, 40, false, false); },
       [](KDrawBatch* b) { b->renderSubAreaBlended(0, 0, 64, 64, 40, 40, false, false); }},
      {"part, flipped both ways", [](KGraphic* g) { g->renderSubAreaBlendedF(8, 4, 40, 60, 140, 40, true, true); },
       [](KDrawBatch* b) { b->renderSubAreaBlended(8, 4, 40, 60, 140, 40, true, true); }},
      {"turned, zoomed, faded",
       [](KGraphic* g) { g->renderSubAreaBlendedTransformedF(0, 0, 64, 64, 260, 60, 30, 1.5f, 0.6f, false, true, 0, 0); },
       [](KDrawBatch* b) { b->renderSubAreaBlendedTransformed(0, 0, 64, 64, 260, 60, 30, 1.5f, 0.6f, false, true, 0, 0); }},
      {"zoomed about a pivot",
       [](KGraphic* g) { g->renderSubAreaBlendedTransformedF(0, 0, 64, 64, 400, 60, 0, 2, 1, false, false, -20, 10); },
       [](KDrawBatch* b) { b->renderSubAreaScaled(0, 0, 64, 64, 400, 60, 2, 1, -20, 10); }},
      {"corners placed at will",
       [](KGraphic* g) { g->renderArbitraryRect(0, 0, 64, 0, 64, 64, 0, 64, 560, 40, 660, 60, 640, 150, 570, 120); },
       [cornerMove](KDrawBatch* b) {
         const float m = cornerMove;
         b->renderArbitraryRect(0, 0, 64, 0, 64, 64, 0, 64, 560 - m, 40 - m, 660 - m, 60 - m, 640 - m, 150 - m, 570 - m,
                                120 - m);
       }},
  };
  const int w = 720, h = 200;
  auto tinted = [&](bool tint) {
    if (tint) {
      p->setColor(0.5f, 1, 0.25f, 0.8f);
    } else {
      p->setColor(1, 1, 1, 1);
    }
  };
  for (const bool tint : {false, true}) {
    SCOPED_TRACE(tint ? "tinted" : "untinted");
    tinted(tint);
    clearGrey(window);
    for (const Sprite& s : sprites) s.direct(p.get());
    const std::vector<Rgba> expected = area(0, 0, w, h);
    window->flipBackBuffer(false, true);
    const size_t drawn = std::count_if(expected.begin(), expected.end(),
                                       [](const Rgba& c) { return !gltest::similar(c, kGrey, 0); });
    ASSERT_GT(drawn, size_t(5 * 64 * 64)) << "the picture operations drew the sprites";

    // Room for two sprites only: the batch is drawn in parts and every sprite still shows.
    for (const int room : {static_cast<int>(sprites.size()) + 1, 2}) {
      SCOPED_TRACE(room == 2 ? "a batch longer than its reservation" : "one batch");
      tinted(tint);
      std::unique_ptr<KDrawBatch> batch(createDrawBatch());
      ASSERT_TRUE(batch->reserveSprites(room));
      clearGrey(window);
      batch->beginBatch(p.get());
      for (const Sprite& s : sprites) s.queued(batch.get());
      batch->endBatch();
      const std::vector<Rgba> got = area(0, 0, w, h);
      std::string first;
      EXPECT_EQ(differences(got, expected, w, h, tolerance, &first), 0) << "first at " << first;
      window->flipBackBuffer(false, true);
    }
  }
  p->setColor(1, 1, 1, 1);
}

}  // namespace drawcases
