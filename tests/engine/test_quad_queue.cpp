// The quad queue without a renderer: which quads share a run and in which order the runs come
// (a table of sequences, and the rule checked on many random ones), the overlap of the pixel
// centres two quads may cover, in the window's pixels through the view's map, and the flush:
// what the back end is given, when it is asked for the view, the texture test, the one-by-one
// seam, the limits and the trace of the benchmark.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "KQuadQueue.h"

namespace {

// Records what the queue draws: each run's state and the quads in it, by the number each quad
// carries in its first texture coordinate.
class RecordingSink : public KQuadSink {
 public:
  struct Drawn {
    std::vector<KQuadState> states;
    std::vector<std::vector<int>> runs;
    float lastColour[4];
  };
  std::vector<Drawn> flushes;
  int mapQuestions = 0;
  bool affine = true;
  bool colourOnce = false;
  float map[6] = {1, 0, 0, 0, 1, 0};

  void drawRuns(const KQuadVertex* vertices, const KQuadRun* runs, int count, const float lastColour[4]) override {
    Drawn d;
    for (int i = 0; i < count; ++i) {
      d.states.push_back(runs[i].state);
      std::vector<int> ids;
      EXPECT_EQ(runs[i].count % 4, 0);
      for (int v = runs[i].first; v < runs[i].first + runs[i].count; v += 4) {
        ids.push_back(static_cast<int>(vertices[v].u));
        for (int k = 1; k < 4; ++k) EXPECT_EQ(vertices[v + k].u, vertices[v].u) << "a quad's corners stay together";
      }
      d.runs.push_back(ids);
    }
    for (int i = 0; i < 4; ++i) d.lastColour[i] = lastColour[i];
    flushes.push_back(d);
  }
  bool windowMap(float m[6]) override {
    ++mapQuestions;
    for (int i = 0; i < 6; ++i) m[i] = map[i];
    return affine;
  }
  bool colourOnceAfterAChange() override { return colourOnce; }
};

KQuadState textured(uint32_t texture, bool blended = true) {
  KQuadState s;
  s.textured = true;
  s.texture = texture;
  s.blended = blended;
  s.sourceFactor = 1;
  s.destinationFactor = 2;
  return s;
}

struct Rect {
  float left, bottom, right, top;
};

// Queues quad `id` covering the rectangle, in colour (id / 100, 0, 0, 1).
void add(KQuadQueue& q, const KQuadState& state, int id, const Rect& r, bool endsItsState = false) {
  const float red = id / 100.0f;
  const KQuadVertex corners[4] = {{r.left, r.top, float(id), 0, red, 0, 0, 1},
                                  {r.left, r.bottom, float(id), 1, red, 0, 0, 1},
                                  {r.right, r.bottom, float(id), 1, red, 0, 0, 1},
                                  {r.right, r.top, float(id), 0, red, 0, 0, 1}};
  q.add(state, corners, endsItsState);
}

// --- Which quads share a run ------------------------------------------------------------------

struct Step {
  char state;  // 'a', 'b', 'c': three textures; 'u': untextured, opaque
  Rect rect;
};

KQuadState stateOf(char c) {
  if (c == 'u') return KQuadState{};
  return textured(static_cast<uint32_t>(c));
}

// The runs as text: "a:0,2 b:1" (state letter, then the quads in drawing order).
std::string runsOf(const RecordingSink::Drawn& d) {
  std::string out;
  for (size_t i = 0; i < d.runs.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += d.states[i].textured ? static_cast<char>(d.states[i].texture) : 'u';
    out += ':';
    for (size_t k = 0; k < d.runs[i].size(); ++k) out += (k ? "," : "") + std::to_string(d.runs[i][k]);
  }
  return out;
}

TEST(QuadQueue, AQuadJoinsTheLastRunOfItsStateOnlyOverWhatItDoesNotOverlap) {
  // Quads of 10 x 10 at x = 0, 20, 40 ... do not meet; one at 5 overlaps the first.
  auto at = [](float x) { return Rect{x, 0, x + 10, 10}; };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* runs;
  };
  const std::vector<Case> cases = {
      {"one state", {{'a', at(0)}, {'a', at(0)}, {'a', at(20)}}, "a:0,1,2"},
      {"two states apart, alternating", {{'a', at(0)}, {'b', at(20)}, {'a', at(40)}, {'b', at(60)}}, "a:0,2 b:1,3"},
      {"over the quad of the other state", {{'a', at(0)}, {'b', at(20)}, {'a', at(25)}}, "a:0 b:1 a:2"},
      {"over its own run only", {{'a', at(0)}, {'b', at(20)}, {'a', at(5)}}, "a:0,2 b:1"},
      {"only the last run of the state", {{'a', at(0)}, {'b', at(20)}, {'a', at(25)}, {'b', at(60)}, {'a', at(80)}},
       "a:0 b:1,3 a:2,4"},
      {"behind a run it overlaps, an older run never takes it",
       {{'a', at(0)}, {'b', at(20)}, {'a', at(20)}, {'c', at(100)}, {'a', at(40)}}, "a:0 b:1 a:2,4 c:3"},
      {"untextured quads are a state of their own",
       {{'u', at(0)}, {'a', at(20)}, {'u', at(40)}, {'a', at(5)}}, "u:0,2 a:1,3"},
      {"three states", {{'a', at(0)}, {'b', at(20)}, {'c', at(40)}, {'a', at(60)}, {'b', at(80)}, {'c', at(100)}},
       "a:0,3 b:1,4 c:2,5"},
      // Touching edges share no pixel centre; half a pixel over, they do.
      {"touching", {{'a', at(0)}, {'b', at(10)}, {'a', at(20)}}, "a:0,2 b:1"},
      {"half a pixel over", {{'a', at(0)}, {'b', Rect{10, 0, 20, 10}}, {'a', Rect{19.5f, 0, 29.5f, 10}}},
       "a:0 b:1 a:2"},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    KQuadQueue queue(sink);
    for (size_t i = 0; i < c.steps.size(); ++i) add(queue, stateOf(c.steps[i].state), int(i), c.steps[i].rect);
    queue.flush();
    ASSERT_EQ(sink.flushes.size(), 1u) << c.name;
    EXPECT_EQ(runsOf(sink.flushes[0]), c.runs) << c.name;
  }
}

// Every quad is drawn once, in its own state, and every pair of quads that overlap is drawn in
// the order given, whatever the runs.
TEST(QuadQueue, OnManyRandomSequencesOverlappingQuadsKeepTheirOrder) {
  std::mt19937 random(38);
  for (int trial = 0; trial < 300; ++trial) {
    RecordingSink sink;
    KQuadQueue queue(sink);
    const int n = 2 + static_cast<int>(random() % 60);
    std::vector<Rect> rects;
    std::vector<char> states;
    for (int i = 0; i < n; ++i) {
      const float x = float(random() % 200), y = float(random() % 200);
      const float w = float(1 + random() % 40), h = float(1 + random() % 40);
      rects.push_back(Rect{x, y, x + w, y + h});
      states.push_back("abcu"[random() % 4]);
      add(queue, stateOf(states.back()), i, rects.back());
    }
    queue.flush();
    ASSERT_EQ(sink.flushes.size(), 1u);
    const RecordingSink::Drawn& d = sink.flushes[0];
    std::vector<int> position(n, -1);
    int drawnCount = 0;
    for (size_t r = 0; r < d.runs.size(); ++r) {
      for (int id : d.runs[r]) {
        ASSERT_EQ(position[id], -1) << "quad " << id << " drawn twice";
        EXPECT_EQ(d.states[r], stateOf(states[id])) << "quad " << id << " drawn in another state";
        position[id] = drawnCount++;
      }
    }
    ASSERT_EQ(drawnCount, n);
    auto meet = [](const Rect& a, const Rect& b) {
      // Pixel centres (whole numbers plus a half) inside both.
      return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
    };
    for (int i = 0; i < n; ++i) {
      for (int j = i + 1; j < n; ++j) {
        if (meet(rects[i], rects[j])) {
          EXPECT_LT(position[i], position[j]) << "trial " << trial << ": " << i << ", " << j;
        }
      }
    }
  }
}

TEST(QuadQueue, StatesDifferOnlyInWhatTheyDrawWith) {
  KQuadState a = textured(7, false), b = textured(7, false);
  b.sourceFactor = 99;  // not blended: the factors are not used
  EXPECT_EQ(a, b);
  a.blended = b.blended = true;
  EXPECT_NE(a, b);
  KQuadState plain, other;
  other.texture = 5;  // not textured: the name is not used
  EXPECT_EQ(plain, other);
  EXPECT_NE(textured(7), textured(8));
  KQuadState edges = textured(7);
  edges.clampEdges = true;
  EXPECT_NE(edges, textured(7));
  // The colour counts only where it is given once for the draw.
  KQuadState red = textured(7), green = textured(7);
  red.colour[0] = 1;
  green.colour[1] = 0.5f;
  EXPECT_EQ(red, green) << "the colour at the corners";
  red.colourAtCorners = false;
  EXPECT_NE(red, green) << "one at the corners, one once";
  green.colourAtCorners = false;
  EXPECT_NE(red, green);
  green = red;
  EXPECT_EQ(red, green);
}

// A device that takes a quad's colour at its corners only when the quad follows on from one drawn
// like it, and once after any change: each quad keeps the form it would have had drawn alone, and
// quads of two forms, or given once in two colours, never share a run.
TEST(QuadQueue, WithTheColourOnceAfterAChangeEachQuadKeepsTheFormItHadAlone) {
  RecordingSink sink;
  sink.colourOnce = true;
  KQuadQueue queue(sink);
  // Each quad as "<id>c" (the colour at its corners) or "<id>o" (once).
  const KQuadQueue::TraceHook formOf = [](void* context, const KQuadState& state, const KQuadVertex corners[4]) {
    auto* out = static_cast<std::string*>(context);
    *out += std::to_string(static_cast<int>(corners[0].u)) + (state.colourAtCorners ? "c " : "o ");
    if (!state.colourAtCorners) {
      EXPECT_FLOAT_EQ(state.colour[0], corners[0].r) << "the quad's own colour";
    }
  };
  std::string forms;
  queue.setTraceHook(formOf, &forms);
  auto at = [](float x) { return Rect{x, 0, x + 10, 10}; };
  add(queue, textured('a'), 10, at(0));   // the first: once
  add(queue, textured('a'), 20, at(20));  // follows on
  add(queue, textured('b'), 30, at(40));  // another texture: once
  add(queue, textured('a'), 40, at(60));  // back: once, in its own colour
  add(queue, textured('a'), 50, at(80));  // follows on: joins 20's run
  add(queue, textured('a', false), 55, at(90));  // blending off: once
  queue.flushIfUsing('z');                 // a texture changes on the device, unused here
  add(queue, textured('a', false), 60, at(100));
  queue.flush();
  add(queue, textured('a'), 70, at(0));
  add(queue, textured('a'), 80, at(20), true);  // follows on, and changes the state after it
  add(queue, textured('a'), 90, at(40));
  queue.flush();
  EXPECT_EQ(forms, "10o 20c 30o 40o 50c 55o 60o 70o 80c 90o ");
  ASSERT_EQ(sink.flushes.size(), 2u);
  EXPECT_EQ(runsOf(sink.flushes[0]), "a:10 a:20,50 b:30 a:40 a:55 a:60");
  EXPECT_EQ(runsOf(sink.flushes[1]), "a:70 a:80 a:90");

  // Once in one colour: the quads share a run.
  const KQuadVertex grey[4] = {{0, 0, 1, 0, .5f, .5f, .5f, 1}, {0, 10, 1, 0, .5f, .5f, .5f, 1},
                               {10, 10, 1, 0, .5f, .5f, .5f, 1}, {10, 0, 1, 0, .5f, .5f, .5f, 1}};
  KQuadVertex apart[4];
  for (int i = 0; i < 4; ++i) {
    apart[i] = grey[i];
    apart[i].x += 50;
    apart[i].u = 2;
  }
  queue.add(textured('a'), grey);
  queue.add(textured('b'), grey);   // over the first
  queue.add(textured('a'), apart);  // once, after a change, in the first one's colour
  queue.flush();
  EXPECT_EQ(runsOf(sink.flushes[2]), "a:1,2 b:1");

  // A device that keeps the colour at the corners: every quad so.
  RecordingSink plain;
  KQuadQueue other(plain);
  forms.clear();
  other.setTraceHook(formOf, &forms);
  add(other, textured('a'), 1, at(0));
  add(other, textured('b'), 2, at(20), true);
  other.flush();
  add(other, KQuadState{}, 3, at(40));
  EXPECT_EQ(forms, "1c 2c 3c ");
}

// --- Overlap, in window pixels ----------------------------------------------------------------

TEST(QuadQueue, BoundsAreThePixelCentresTheCornersMayCover) {
  struct Case {
    const char* name;
    float x[4], y[4];
    KQuadBounds bounds;
  };
  const std::vector<Case> cases = {
      {"whole pixels", {0, 0, 10, 10}, {0, 5, 5, 0}, {0, 9, 0, 4}},
      {"a centre on the edge counts", {0.5f, 0.5f, 2.5f, 2.5f}, {0, 1, 1, 0}, {0, 2, 0, 0}},
      // The device rounds corners to its sub-pixel grid: a hair short of a centre may reach it.
      {"a hair short of a centre counts", {0.5f, 0.5f, 2.499f, 2.499f}, {0, 1, 1, 0}, {0, 2, 0, 0}},
      {"a sliver between two centres covers none", {3.6f, 3.6f, 4.4f, 4.4f}, {0, 1, 1, 0}, {4, 3, 0, 0}},
      // A quad turned by 45 degrees: the bounds of its corners.
      {"turned corners", {10, 15, 20, 15}, {15, 10, 15, 20}, {10, 19, 10, 19}},
      {"far outside", {-3e20f, -3e20f, 3e20f, 3e20f}, {0, 1, 1, 0}, {-1000000000, 1000000000, 0, 0}},
  };
  for (const Case& c : cases) {
    const KQuadBounds b = KQuadQueue::windowBounds(c.x, c.y);
    EXPECT_EQ(b.x0, c.bounds.x0) << c.name;
    EXPECT_EQ(b.x1, c.bounds.x1) << c.name;
    EXPECT_EQ(b.y0, c.bounds.y0) << c.name;
    EXPECT_EQ(b.y1, c.bounds.y1) << c.name;
  }
  EXPECT_TRUE(KQuadQueue::windowBounds(cases[3].x, cases[3].y).empty());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float bad[4] = {0, nan, 1, 1}, ys[4] = {0, 1, 1, 0};
  const KQuadBounds anywhere = KQuadQueue::windowBounds(bad, ys);
  EXPECT_TRUE(KQuadQueue::overlap(anywhere, KQuadQueue::windowBounds(cases[0].x, cases[0].y)))
      << "a corner that is not a number may lie anywhere";
  EXPECT_FALSE(KQuadQueue::overlap(KQuadQueue::windowBounds(cases[3].x, cases[3].y), anywhere))
      << "a quad that covers no pixel centre overlaps nothing";
}

TEST(QuadQueue, OverlapIsTestedInTheWindowsPixelsThroughTheView) {
  auto runsUnder = [](const float map[6], bool affine) {
    RecordingSink sink;
    for (int i = 0; i < 6; ++i) sink.map[i] = map[i];
    sink.affine = affine;
    KQuadQueue queue(sink);
    add(queue, textured('a'), 0, Rect{0, 0, 10, 10});
    add(queue, textured('b'), 1, Rect{10, 0, 20, 10});
    add(queue, textured('a'), 2, Rect{20, 0, 30, 10});
    queue.flush();
    return runsOf(sink.flushes.at(0));
  };
  const float identity[6] = {1, 0, 0, 0, 1, 0};
  EXPECT_EQ(runsUnder(identity, true), "a:0,2 b:1");
  // Scaled by 1.025 the edge at 20 falls on the pixel centre 20.5: which quad covers it is the
  // device's choice, so the order stays.
  const float scaled[6] = {1.025f, 0, 0, 0, 1.025f, 0};
  EXPECT_EQ(runsUnder(scaled, true), "a:0 b:1 a:2");
  // Moved by whole pixels, nothing changes; by half a pixel, the edges fall on centres.
  const float moved[6] = {1, 0, 300, 0, 1, -40};
  EXPECT_EQ(runsUnder(moved, true), "a:0,2 b:1");
  const float halfMoved[6] = {1, 0, 0.5f, 0, 1, 0};
  EXPECT_EQ(runsUnder(halfMoved, true), "a:0 b:1 a:2");
  // Turned a quarter: x becomes y, and the quads still only touch.
  const float turned[6] = {0, -1, 500, 1, 0, 0};
  EXPECT_EQ(runsUnder(turned, true), "a:0,2 b:1");
  // A view that is no such map: every quad in the order given.
  EXPECT_EQ(runsUnder(identity, false), "a:0 b:1 a:2");
}

// --- Flushing ---------------------------------------------------------------------------------

TEST(QuadQueue, AFlushDrawsTheRunsInOrderAndLeavesTheLastQuadsColour) {
  RecordingSink sink;
  KQuadQueue queue(sink);
  queue.flush();
  EXPECT_TRUE(sink.flushes.empty()) << "nothing queued, nothing drawn";
  EXPECT_EQ(sink.mapQuestions, 0) << "the view is asked for only when a quad comes";
  add(queue, textured('a'), 10, Rect{0, 0, 10, 10});
  add(queue, textured('b'), 20, Rect{50, 0, 60, 10});
  add(queue, textured('a'), 30, Rect{100, 0, 110, 10});  // joins the first run
  EXPECT_EQ(queue.queuedQuads(), 3);
  EXPECT_EQ(queue.queuedRuns(), 2);
  EXPECT_EQ(sink.mapQuestions, 1);
  queue.flush();
  ASSERT_EQ(sink.flushes.size(), 1u);
  EXPECT_EQ(runsOf(sink.flushes[0]), "a:10,30 b:20");
  EXPECT_FLOAT_EQ(sink.flushes[0].lastColour[0], 0.3f) << "the last quad queued, not the last drawn";
  EXPECT_TRUE(queue.empty());
  queue.flush();
  EXPECT_EQ(sink.flushes.size(), 1u);
  // After a flush point the view may be another: asked again at the next quad.
  add(queue, textured('a'), 1, Rect{0, 0, 10, 10});
  add(queue, textured('a'), 2, Rect{0, 0, 10, 10});
  EXPECT_EQ(sink.mapQuestions, 2);
  EXPECT_EQ(queue.figures().quads, 3u);
  EXPECT_EQ(queue.figures().runs, 2u);
  EXPECT_EQ(queue.figures().flushes, 1u);
}

TEST(QuadQueue, ATextureChangeFlushesOnlyWhenAQueuedQuadUsesIt) {
  RecordingSink sink;
  KQuadQueue queue(sink);
  add(queue, textured('a'), 0, Rect{0, 0, 10, 10});
  add(queue, KQuadState{}, 1, Rect{20, 0, 30, 10});
  queue.flushIfUsing('b');
  queue.flushIfUsing(0);  // the untextured quad's name is no texture
  EXPECT_TRUE(sink.flushes.empty());
  EXPECT_EQ(queue.queuedQuads(), 2);
  queue.flushIfUsing('a');
  ASSERT_EQ(sink.flushes.size(), 1u);
  EXPECT_EQ(runsOf(sink.flushes[0]), "a:0 u:1");
}

TEST(QuadQueue, OneByOneDrawsEveryQuadAloneAsItComes) {
  RecordingSink sink;
  KQuadQueue queue(sink);
  add(queue, textured('a'), 0, Rect{0, 0, 10, 10});
  queue.setOneByOne(true);
  ASSERT_EQ(sink.flushes.size(), 1u) << "what was queued before is drawn first";
  add(queue, textured('a'), 1, Rect{0, 0, 10, 10});
  add(queue, textured('b'), 2, Rect{50, 0, 60, 10});
  add(queue, textured('a'), 3, Rect{100, 0, 110, 10});
  ASSERT_EQ(sink.flushes.size(), 4u);
  EXPECT_EQ(runsOf(sink.flushes[1]), "a:1");
  EXPECT_EQ(runsOf(sink.flushes[2]), "b:2");
  EXPECT_EQ(runsOf(sink.flushes[3]), "a:3");
  EXPECT_TRUE(queue.empty());
  queue.setOneByOne(false);
  add(queue, textured('a'), 4, Rect{0, 0, 10, 10});
  add(queue, textured('a'), 5, Rect{0, 0, 10, 10});
  EXPECT_EQ(sink.flushes.size(), 4u);
}

TEST(QuadQueue, AFullQueueIsDrawnBeforeItTakesMore) {
  RecordingSink sink;
  KQuadQueue queue(sink);
  for (int i = 0; i < KQuadQueue::kMostQuads + 1; ++i) add(queue, textured('a'), i % 100, Rect{0, 0, 1, 1});
  ASSERT_EQ(sink.flushes.size(), 1u);
  EXPECT_EQ(sink.flushes[0].runs.at(0).size(), size_t(KQuadQueue::kMostQuads));
  EXPECT_EQ(queue.queuedQuads(), 1);
  queue.flush();
  // As many runs as the queue holds, each over the one before: the next one draws them first.
  RecordingSink runsSink;
  KQuadQueue runs(runsSink);
  for (int i = 0; i <= KQuadQueue::kMostRuns; ++i) add(runs, textured(i % 2 ? 'a' : 'b'), i, Rect{0, 0, 10, 10});
  ASSERT_EQ(runsSink.flushes.size(), 1u);
  EXPECT_EQ(runsSink.flushes[0].runs.size(), size_t(KQuadQueue::kMostRuns));
  EXPECT_EQ(runsSink.mapQuestions, 1) << "drawing a full queue leaves the view as it was";
  runs.flush();
  EXPECT_EQ(runsOf(runsSink.flushes[1]), "b:" + std::to_string(KQuadQueue::kMostRuns));
}

TEST(QuadQueue, TheTraceSeesEveryQuadInTheOrderGiven) {
  RecordingSink sink;
  KQuadQueue queue(sink);
  std::vector<int> seen;
  queue.setTraceHook(
      [](void* context, const KQuadState& state, const KQuadVertex corners[4]) {
        auto* out = static_cast<std::vector<int>*>(context);
        out->push_back(static_cast<int>(corners[0].u) * 1000 + static_cast<int>(state.texture));
      },
      &seen);
  add(queue, textured('a'), 0, Rect{0, 0, 10, 10});
  add(queue, textured('b'), 1, Rect{50, 0, 60, 10});
  add(queue, textured('a'), 2, Rect{100, 0, 110, 10});
  EXPECT_EQ(seen, (std::vector<int>{'a', 1000 + 'b', 2000 + 'a'}));
  queue.setTraceHook(nullptr, nullptr);
  add(queue, textured('a'), 3, Rect{0, 0, 10, 10});
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
