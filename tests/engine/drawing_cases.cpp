#include "drawing_cases.h"

#include <gtest/gtest.h>

#include <memory>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KWindow.h"

using gltest::Rgba;
using namespace gltest::colours;

namespace drawcases {

namespace {

std::unique_ptr<KGraphic> picture(int w, int h, const std::function<Rgba(int, int)>& colour) {
  const std::vector<uint8_t> png = gltest::makePng(w, h, colour, true);
  std::unique_ptr<KGraphic> p(createGraphic());
  EXPECT_TRUE(p->loadImageFromMemory("case.png", png.data(), static_cast<unsigned long>(png.size()), true, true,
                                     false, 0, nullptr));
  return p;
}
std::unique_ptr<KGraphic> quadrants() { return picture(32, 32, gltest::quadrant); }
std::unique_ptr<KGraphic> white() { return picture(16, 16, [](int, int) { return kWhite; }); }

// 0.2 grey, as the OpenGL tests clear; half of it is 25 or 26.
const Rgba kHalfBlueOnGrey{25, 25, 153, 255};
const Rgba kHalfWhiteAddedToGrey{178, 178, 178, 255};

}  // namespace

std::vector<DrawCase> all() {
  return {
      {"blended picture in place",
       [](KWindow*) { quadrants()->renderSubAreaBlended(0, 0, 32, 32, 100, 100, false, false); },
       {{108, 108, kRed}, {124, 108, kGreen}, {108, 124, kBlue}, {124, 124, kWhite}, {140, 108, kGrey}}},
      {"mirrored left to right",
       [](KWindow*) { quadrants()->renderSubAreaBlendedF(0, 0, 32, 32, 200, 100, true, false); },
       {{208, 108, kGreen}, {224, 108, kRed}, {208, 124, kWhite}, {224, 124, kBlue}}},
      {"opaque sub-area",
       [](KWindow*) { quadrants()->renderSubArea(16, 16, 32, 32, 260, 100, false, false); },
       {{268, 108, kWhite}, {280, 108, kGrey}}},
      {"turned a quarter counter-clockwise",
       [](KWindow*) { quadrants()->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 500, 100, 90, 1, 1, false, false, 0, 0); },
       {{508, 108, kGreen}, {524, 108, kWhite}, {508, 124, kRed}, {524, 124, kBlue}}},
      {"zoomed twice about the centre",
       [](KWindow*) { quadrants()->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 600, 100, 0, 2, 1, false, false, 0, 0); },
       {{592, 92, kRed}, {640, 92, kGreen}, {592, 140, kBlue}, {640, 140, kWhite}, {578, 116, kGrey}}},
      {"tinted red",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->setColor(1, 0, 0, 1);
         p->renderSubAreaBlended(0, 0, 16, 16, 700, 100, false, false);
       },
       {{708, 108, kRed}}},
      {"half alpha",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->setColor(0, 0, 1, 0.5f);
         p->renderSubAreaBlended(0, 0, 16, 16, 740, 100, false, false);
       },
       {{748, 108, kHalfBlueOnGrey}}},
      {"additive",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->setBlendMode(K_BLEND_ADDITIVE);
         p->renderSubAreaBlendedTransformed(0, 0, 16, 16, 780, 100, 0, 1, 0.5f, false, false, 0, 0);
       },
       {{788, 108, kHalfWhiteAddedToGrey}}},
      {"colour rectangles",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = white();
         p->renderColorRect(100, 300, 140, 340, 1, 0, 0, 1);
         p->renderColorRect(160, 300, 200, 340, 0, 0, 1, 0.5f);
       },
       {{120, 320, kRed}, {180, 320, kHalfBlueOnGrey}, {150, 320, kGrey}}},
      {"colour quad",
       [](KWindow*) { white()->renderColorQuad(300, 300, 360, 300, 360, 360, 300, 360, 0, 1, 0, 1); },
       {{330, 330, kGreen}, {370, 330, kGrey}}},
      {"stretched twice",
       [](KWindow*) { quadrants()->renderStretched(0, 0, 32, 32, 100, 500, 164, 564, 1, 0, false, false, 0, 0); },
       {{116, 516, kRed}, {148, 516, kGreen}, {116, 548, kBlue}, {148, 548, kWhite}}},
      {"render target drawn back",
       [](KWindow*) {
         std::unique_ptr<KGraphic> target(createGraphic());
         ASSERT_TRUE(target->reserveRenderTarget(64, 64, true, true, false));
         target->requestTargetClear();
         target->setRenderingTarget();
         target->renderColorRect(0, 0, 32, 32, 1, 0, 0, 1);
         target->stopRenderingTarget();
         target->renderSubAreaBlended(0, 0, 64, 64, 300, 500, false, false);
       },
       {{316, 516, kRed}, {348, 548, kGrey}}},
      {"moved view",
       [](KWindow* window) {
         std::unique_ptr<KGraphic> p = quadrants();
         // x to the right, y upward on the screen.
         window->setWorldView(50, 20, 0, 1, false);
         p->renderSubAreaBlended(0, 0, 32, 32, 500, 500, false, false);
         window->setDefaultView();
       },
       {{558, 488, kRed}, {508, 508, kGrey}}},
      {"draw batch",
       [](KWindow*) {
         std::unique_ptr<KGraphic> p = quadrants();
         std::unique_ptr<KDrawBatch> batch(createDrawBatch());
         ASSERT_TRUE(batch->reserveSprites(4));
         batch->beginBatch(p.get());
         batch->renderSubAreaBlended(0, 0, 16, 16, 700, 500, false, false);
         batch->renderSubAreaScaled(16, 16, 32, 32, 740, 500, 1, 1, 0, 0);
         batch->endBatch();
         batch->renderSubAreaBlended(0, 0, 16, 16, 780, 500, false, false);  // after endBatch: nothing
       },
       {{708, 508, kRed}, {748, 508, kWhite}, {788, 508, kGrey}}},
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

std::vector<std::vector<Rgba>> onOpenGL(const std::vector<DrawCase>& cases) {
  std::vector<std::vector<Rgba>> seen;
  KWindow* glWindow = gltest::window();
  for (const DrawCase& c : cases) seen.push_back(run(glWindow, c, gltest::pixel));
  return seen;
}

void expectAll(KWindow* window, const char* rendererName, const std::vector<DrawCase>& cases,
               const std::vector<std::vector<Rgba>>& reference, const std::function<Rgba(int, int)>& read,
               int tolerance) {
  ASSERT_EQ(reference.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::vector<Rgba> seen = run(window, cases[i], read);
    for (size_t k = 0; k < seen.size(); ++k) {
      const Probe& p = cases[i].probes[k];
      EXPECT_TRUE(gltest::similar(seen[k], p.expected, tolerance))
          << rendererName << ": " << cases[i].name << " at " << p.x << "," << p.y << ": "
          << gltest::describe(seen[k]) << ", expected " << gltest::describe(p.expected);
      EXPECT_TRUE(gltest::similar(seen[k], reference[i][k], tolerance))
          << cases[i].name << " at " << p.x << "," << p.y << ": " << rendererName << " " << gltest::describe(seen[k])
          << ", OpenGL " << gltest::describe(reference[i][k]);
    }
  }
}

}  // namespace drawcases
