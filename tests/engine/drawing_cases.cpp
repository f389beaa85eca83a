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

namespace {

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

void expectBatchLikePictureOperations(KWindow* window, const AreaReader& area, int tolerance) {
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
       [](KDrawBatch* b) { b->renderArbitraryRect(0, 0, 64, 0, 64, 64, 0, 64, 560, 40, 660, 60, 640, 150, 570, 120); }},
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
