// The draw batch's queue without a renderer: reserved storage and its size limits, when a queue
// is drawn on its own (full, or the other kind of primitive), the corners, texture coordinates
// and colours every queuing operation stores, the guards that queue nothing, and each queuing
// renderer's own rules (its row of the renderer table) against what its batch is to do.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "KDrawBatchQueue.h"
#include "KNullRenderer.h"
#include "KRendererTable.h"
#include "opengl/KOpenGLRules.h"

namespace {

// Exercises the vertex queue behind a draw batch by replacing the renderer with a subclass that
// copies the queue whenever it is told to draw. Pictures here are just a width and height, which
// turn source pixels into texture coordinates. A test reserves storage, begins a batch with a
// picture, queues primitives and then reads either the pending vertices or the recorded copies.
// That order matters: reserving again empties the queue, and a batch begun without a usable
// picture refuses most primitives. The last tests take their rules from the renderer table, so a
// changed row shows up here as a changed position, depth or vertex count.
class TexturedPicture : public KGraphicNull {
 public:
  TexturedPicture(float w, float h) : w(w), h(h) {}
  float textureWidth() override { return w; }
  float textureHeight() override { return h; }

 private:
  float w, h;
};

// Records every drawing of its queue, with a copy of what was queued.
class RecordingBatch : public KDrawBatchQueue {
 public:
  // The contents have to be copies, because the queue's storage is refilled after a drawing. The
  // smooth flag is also taken at that moment, since the batch clears its own by the time endBatch
  // returns.
  struct Drawn {
    int sprites = 0, triangles = 0;
    bool smooth = false;
    std::vector<float> positions, colours, texCoords;
  };
  std::vector<Drawn> drawn;
  // Counts colour rectangles painted at once. Under rules that queue rectangles as sprites it must
  // stay 0.
  int fills = 0;
  // White leaves colours as they are. Tests change it between queuing calls to show that the tint
  // is read when a primitive is queued, not when the queue is drawn.
  float tintColour[4] = {1, 1, 1, 1};
  // Screen y is stored upward as height minus y, so y 20 becomes 580 here. A height of 0 gives
  // plain negation, -20.
  float height = 600;

  // Tests that name no rules run under the OpenGL ones: no half-pixel shift, and depth stored as 1
  // - z.
  explicit RecordingBatch(const KBatchRules& rules = kOpenGLBatchRules) : KDrawBatchQueue(rules) {}

 protected:
  void fillColourRect(float, float, float, float, const float*) override { ++fills; }
  // Runs while the counts still describe the queue. One queue holds one kind of primitive, so
  // whichever count is above zero tells the layout. Nothing is reset here; that stays with the
  // base class.
  void drawQueue() override {
    Drawn d;
    d.sprites = spriteVertexCount;
    d.triangles = triangleVertexCount;
    d.smooth = smoothShading;
    const int n = spriteVertexCount > 0 ? spriteVertexCount : triangleVertexCount;
    // Sprites store x, y, z and triangles x, y, z and weight. Four sprite vertices and three
    // triangle vertices both come to 12 floats, so a wrong stride would not show in the size
    // alone.
    const int components = spriteVertexCount > 0 ? 3 : 4;
    d.positions.assign(positions, positions + n * components);
    d.colours.assign(colours, colours + n * 4);
    d.texCoords.assign(texCoords, texCoords + n * 2);
    drawn.push_back(d);
  }
  void pictureTint(float rgba[4]) override {
    for (int i = 0; i < 4; ++i) rgba[i] = tintColour[i];
  }
  float drawingHeight() override { return height; }
};

// Begins each test with an open, empty batch. The 256 x 128 picture has power-of-two sides, so the
// texture coordinates expected below are exact in a float, and its unequal sides reveal a mix-up
// of width and height.
class DrawBatchQueue : public ::testing::Test {
 protected:
  TexturedPicture picture{256, 128};
  RecordingBatch batch;

  void SetUp() override {
    // Storage must exist before anything is queued. At six vertices a sprite this gives room for
    // 96, enough that the fixture's tests never flush because the queue is full. A failed
    // assertion here keeps the test body from running.
    ASSERT_TRUE(batch.reserveSprites(16));
    batch.beginBatch(&picture);
  }
  void sprite() { batch.renderSubAreaBlended(0, 0, 16, 16, 10, 20, false, false); }
  void triangle() { batch.renderColorTriangle(0, 0, 10, 0, 0, 10); }
  // Position component i of queued vertex v (sprites 3 components, triangles 4).
  float spritePos(int v, int i) const { return batch.positionData()[v * 3 + i]; }
  float trianglePos(int v, int i) const { return batch.positionData()[v * 4 + i]; }
  float tex(int v, int i) const { return batch.texCoordData()[v * 2 + i]; }
  float colour(int v, int i) const { return batch.colourData()[v * 4 + i]; }
};

// Reserving is counted at six vertices per sprite, although a queued sprite takes four: 1024
// sprites give 6144 vertices. A count of zero succeeds with no storage, while a refused count also
// leaves none, so capacity alone does not tell success from failure.
TEST(DrawBatchReserve, CountsAndLimits) {
  struct Case {
    const char* name;
    bool sprites;
    int32_t count;
    bool ok;
    int32_t capacity;
  };
  const int32_t most = KDrawBatchQueue::kMaxVertices;
  // The count most / 6 + 1 is the smallest whose sixfold exceeds the limit. The largest int32
  // would overflow when multiplied by six, so the count has to be checked before the product is
  // trusted.
  const Case cases[] = {
      {"1024 sprites", true, 1024, true, 6144},
      {"no sprites", true, 0, true, 0},
      {"negative sprites", true, -1, false, 0},
      {"sprites whose vertex count overflows", true, std::numeric_limits<int32_t>::max(), false, 0},
      {"one sprite past the limit", true, most / 6 + 1, false, 0},
      {"100 vertices", false, 100, true, 100},
      {"negative vertices", false, -5, false, 0},
      {"most negative vertices", false, std::numeric_limits<int32_t>::min(), false, 0},
      {"one vertex past the limit", false, most + 1, false, 0},
      {"largest vertex count", false, std::numeric_limits<int32_t>::max(), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingBatch batch;
    ASSERT_TRUE(batch.reserveVertices(8, K_BATCH_LIT));  // storage that a failed reserve must drop
    const bool ok = c.sprites ? batch.reserveSprites(c.count) : batch.reserveVertices(c.count, K_BATCH_TRANSFORMED);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(batch.capacityVertices(), c.capacity);
    // The three arrays come and go together: all are null exactly when the capacity is 0,
    // including after a successful reserve of nothing.
    EXPECT_EQ(batch.positionData() != nullptr, c.capacity > 0);
    EXPECT_EQ(batch.colourData() != nullptr, c.capacity > 0);
    EXPECT_EQ(batch.texCoordData() != nullptr, c.capacity > 0);
  }
}

// Positions take 16 bytes a vertex, the four floats of the triangle layout, so the same storage
// serves sprites too. Texture coordinates take 8. For 6144 vertices that is 98304 and 49152 bytes.
// A count outside the limits gives 0 rather than a wrapped size.
TEST(DrawBatchReserve, ByteSizesDoNotOverflow) {
  const int32_t most = KDrawBatchQueue::kMaxVertices;
  EXPECT_EQ(KDrawBatchQueue::positionBytes(6144), 6144u * 16);
  EXPECT_EQ(KDrawBatchQueue::texCoordBytes(6144), 6144u * 8);
  EXPECT_EQ(KDrawBatchQueue::positionBytes(most), size_t(most) * 16);
  EXPECT_EQ(KDrawBatchQueue::texCoordBytes(most), size_t(most) * 8);
  EXPECT_EQ(KDrawBatchQueue::positionBytes(most + 1), 0u);
  EXPECT_EQ(KDrawBatchQueue::positionBytes(-1), 0u);
  EXPECT_EQ(KDrawBatchQueue::texCoordBytes(std::numeric_limits<int32_t>::max()), 0u);
}

TEST_F(DrawBatchQueue, ReleasingOrReservingAgainDropsTheQueue) {
  sprite();
  batch.releaseBuffers();
  EXPECT_EQ(batch.capacityVertices(), 0);
  EXPECT_EQ(batch.positionData(), nullptr);
  batch.endBatch();  // nothing may be drawn from storage that is gone
  EXPECT_TRUE(batch.drawn.empty());

  ASSERT_TRUE(batch.reserveSprites(4));
  batch.beginBatch(&picture);
  sprite();
  // Reserving in the middle of a batch discards the four vertices already queued instead of
  // drawing them, so the endBatch below has nothing to hand over.
  ASSERT_TRUE(batch.reserveSprites(8));
  EXPECT_EQ(batch.queuedSpriteVertices(), 0);
  batch.endBatch();
  EXPECT_TRUE(batch.drawn.empty());
}

TEST_F(DrawBatchQueue, EndingAnEmptyQueueDrawsNothing) {
  batch.endBatch();
  EXPECT_TRUE(batch.drawn.empty());
}

TEST(DrawBatchFill, AFullQueueIsDrawnBeforeTheNextPrimitive) {
  struct Case {
    const char* name;
    bool sprites;
    int fit;  // primitives that fit in 1024 reserved sprites (6144 vertices)
    int vertices;
  };
  // The 6144 vertices hold 6144 / 4 = 1536 sprites or 6144 / 3 = 2048 triangles. Both divide
  // evenly, so the last primitive that fits fills the storage completely.
  const Case cases[] = {{"sprites", true, 1536, 4}, {"triangles", false, 2048, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TexturedPicture picture(64, 64);
    RecordingBatch batch;
    ASSERT_TRUE(batch.reserveSprites(1024));
    batch.beginBatch(&picture);
    // Uses the index as the x of the first corner, so the first stored float identifies which
    // primitive opens the queue.
    auto queueOne = [&](int i) {
      if (c.sprites) {
        batch.renderSubAreaBlended(0, 0, 8, 8, float(i), 0, false, false);
      } else {
        batch.renderColorTriangle(float(i), 0, float(i) + 1, 0, float(i), 1);
      }
    };
    // Filling the storage to the last vertex does not draw it. The flush waits for the next
    // primitive that finds no room.
    for (int i = 0; i < c.fit; ++i) queueOne(i);
    EXPECT_TRUE(batch.drawn.empty());
    queueOne(c.fit);
    ASSERT_EQ(batch.drawn.size(), 1u);
    EXPECT_EQ(c.sprites ? batch.drawn[0].sprites : batch.drawn[0].triangles, 6144);
    EXPECT_EQ(c.sprites ? batch.queuedSpriteVertices() : batch.queuedTriangleVertices(), c.vertices);
    // The primitive after the flush starts the new queue: its first corner is at x = fit.
    EXPECT_EQ(batch.positionData()[0], float(c.fit));
    // A flush in mid-batch must keep the picture, or the primitives after it would be refused.
    EXPECT_EQ(batch.batchPicture(), &picture);
    batch.endBatch();
    ASSERT_EQ(batch.drawn.size(), 2u);
  }
}

// With room for three vertices a triangle fits exactly and a four-vertex sprite never does. The
// last sprite also differs in kind from the queued triangle, so the size check has to come before
// the flush for a change of kind; otherwise the triangle would be drawn for a sprite that is then
// dropped.
TEST(DrawBatchFill, APrimitiveLargerThanTheStorageIsNotQueued) {
  TexturedPicture picture(64, 64);
  RecordingBatch batch;
  ASSERT_TRUE(batch.reserveVertices(3, K_BATCH_LIT));
  batch.beginBatch(&picture);
  batch.renderSubAreaBlended(0, 0, 8, 8, 0, 0, false, false);
  EXPECT_EQ(batch.queuedSpriteVertices(), 0);
  batch.renderColorTriangle(0, 0, 1, 0, 0, 1);
  EXPECT_EQ(batch.queuedTriangleVertices(), 3);
  batch.renderSubAreaBlended(0, 0, 8, 8, 0, 0, false, false);  // does not fit even when empty
  EXPECT_TRUE(batch.drawn.empty());
  EXPECT_EQ(batch.queuedTriangleVertices(), 3);
}

// Sprites and triangles have different vertex layouts and cannot share a queue. Each change of
// kind draws what is pending, and endBatch draws the rest, so triangle, sprite, triangle gives
// three drawings in the order of the calls.
TEST_F(DrawBatchQueue, AnotherKindOfPrimitiveDrawsTheQueueFirst) {
  triangle();
  sprite();
  ASSERT_EQ(batch.drawn.size(), 1u);
  EXPECT_EQ(batch.drawn[0].triangles, 3);
  EXPECT_EQ(batch.drawn[0].sprites, 0);
  EXPECT_EQ(batch.queuedSpriteVertices(), 4);
  EXPECT_EQ(batch.queuedTriangleVertices(), 0);
  triangle();
  ASSERT_EQ(batch.drawn.size(), 2u);
  EXPECT_EQ(batch.drawn[1].sprites, 4);
  batch.endBatch();
  ASSERT_EQ(batch.drawn.size(), 3u);
  EXPECT_EQ(batch.drawn[2].triangles, 3);
}

TEST_F(DrawBatchQueue, NothingIsQueuedWithoutAPictureOrTexture) {
  TexturedPicture empty(0, 0);
  // The casts give both list elements the same type, which the loop needs to deduce its list. A
  // null picture and one of size 0 x 0 must behave alike: the second has no size to divide texture
  // coordinates by.
  for (KGraphic* p : {static_cast<KGraphic*>(nullptr), static_cast<KGraphic*>(&empty)}) {
    batch.beginBatch(p);
    sprite();
    triangle();
    batch.renderTriangle(0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1);
    batch.renderSubAreaScaled(0, 0, 8, 8, 0, 0, 1, 1, 0, 0);
    EXPECT_EQ(batch.queuedSpriteVertices() + batch.queuedTriangleVertices(), 0);
  }
}

// The triangle queued first is the probe. Zoom 0, alpha 0 and negative alpha must be rejected
// before the queue is flushed for a change of kind, or the triangle would be drawn early.
TEST_F(DrawBatchQueue, TransformsThatShowNothingChangeNothing) {
  triangle();
  struct Case {
    float zoom, alpha;
  };
  for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, -0.5f}}) {
    batch.renderSubAreaBlendedTransformed(0, 0, 16, 16, 0, 0, 30, c.zoom, c.alpha, false, false, 0, 0);
    batch.renderSubAreaScaled(0, 0, 16, 16, 0, 0, c.zoom, c.alpha, 0, 0);
  }
  EXPECT_TRUE(batch.drawn.empty());  // the triangle queue was not drawn for them
  EXPECT_EQ(batch.queuedTriangleVertices(), 3);
  EXPECT_EQ(batch.queuedSpriteVertices(), 0);
}

// Flipping swaps texture coordinates and leaves the corners in place. Unflipped, u runs from 32 /
// 256 = 0.125 to 64 / 256 = 0.25 and v from 16 / 128 = 0.125 to 48 / 128 = 0.375. The 32 x 32 area
// at (100, 50) reaches down to 82, which is stored as 600 - 82 = 518.
TEST_F(DrawBatchQueue, SpriteCornersAndTextureCoordinates) {
  struct Case {
    bool flipX, flipY;
    float u1, u2, v1, v2;  // u of the left corners, of the right corners; v of the top, of the bottom
  };
  // Source (32, 16)-(64, 48) of a 256 x 128 texture.
  const Case cases[] = {{false, false, 0.125f, 0.25f, 0.125f, 0.375f},
                        {true, false, 0.25f, 0.125f, 0.125f, 0.375f},
                        {false, true, 0.125f, 0.25f, 0.375f, 0.125f},
                        {true, true, 0.25f, 0.125f, 0.375f, 0.125f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
    // Beginning again leaves the queue empty even without an endBatch, so every case counts its
    // own four vertices from index 0.
    batch.beginBatch(&picture);
    batch.renderSubAreaBlended(32, 16, 64, 48, 100, 50, c.flipX, c.flipY);
    ASSERT_EQ(batch.queuedSpriteVertices(), 4);
    // (left, top), (left, bottom), (right, bottom), (right, top); y upward against 600.
    const float expect[4][4] = {{100, 550, c.u1, c.v1}, {100, 518, c.u1, c.v2}, {132, 518, c.u2, c.v2},
                                {132, 550, c.u2, c.v1}};
    for (int v = 0; v < 4; ++v) {
      EXPECT_FLOAT_EQ(spritePos(v, 0), expect[v][0]) << "corner " << v;
      EXPECT_FLOAT_EQ(spritePos(v, 1), expect[v][1]) << "corner " << v;
      EXPECT_FLOAT_EQ(spritePos(v, 2), 0) << "corner " << v;
      EXPECT_FLOAT_EQ(tex(v, 0), expect[v][2]) << "corner " << v;
      EXPECT_FLOAT_EQ(tex(v, 1), expect[v][3]) << "corner " << v;
    }
  }
}

// The pivot is given relative to the sprite's centre, here (110, 205). Doubling about (0, 0)
// spreads x from 90 to 130, while a pivot of (-10, -5) is the top-left corner, which then stays at
// (100, 200). For the quarter turn the top-left offset (-10, 5), y upward, becomes (-5, -10),
// which lands on (105, 385).
TEST_F(DrawBatchQueue, ZoomAboutThePivotAndTurnAboutTheCentre) {
  struct Case {
    const char* name;
    float angle, zoom, cx, cy;
    float corners[4][2];  // expected positions, y upward against 600
  };
  // A 20 x 10 source drawn at (100, 200).
  const Case cases[] = {
      {"unchanged", 0, 1, 0, 0, {{100, 400}, {100, 390}, {120, 390}, {120, 400}}},
      {"doubled about the centre", 0, 2, 0, 0, {{90, 405}, {90, 385}, {130, 385}, {130, 405}}},
      {"doubled about the top-left corner", 0, 2, -10, -5, {{100, 400}, {100, 380}, {140, 380}, {140, 400}}},
      {"turned a quarter counter-clockwise", 90, 1, 0, 0, {{105, 385}, {115, 385}, {115, 405}, {105, 405}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    batch.beginBatch(&picture);
    batch.renderSubAreaBlendedTransformed(0, 0, 20, 10, 100, 200, c.angle, c.zoom, 1, false, false, c.cx, c.cy);
    ASSERT_EQ(batch.queuedSpriteVertices(), 4);
    for (int v = 0; v < 4; ++v) {
      // A tolerance is needed because the sine and cosine of a quarter turn are not exact in
      // floating point.
      EXPECT_NEAR(spritePos(v, 0), c.corners[v][0], 1e-3) << "corner " << v;
      EXPECT_NEAR(spritePos(v, 1), c.corners[v][1], 1e-3) << "corner " << v;
    }
  }
}

// The call's alpha multiplies the tint's alpha alone, 0.8 * 0.5 = 0.4, and red, green and blue
// stay unscaled. Vertices 0 to 3 belong to that sprite and 4 to 7 to the plain one, which keeps
// 0.8.
TEST_F(DrawBatchQueue, ColoursComeFromTheTintWhenQueued) {
  const float tint[4] = {0.5f, 0.25f, 1, 0.8f};
  std::copy(tint, tint + 4, batch.tintColour);
  batch.renderSubAreaBlendedTransformed(0, 0, 8, 8, 0, 0, 0, 1, 0.5f, false, false, 0, 0);
  batch.renderSubAreaBlended(0, 0, 8, 8, 0, 0, false, false);
  batch.tintColour[0] = 0;  // a later tint does not change what is queued
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(colour(0, i), i == 3 ? 0.4f : tint[i]);
    EXPECT_FLOAT_EQ(colour(3, i), i == 3 ? 0.4f : tint[i]);
    EXPECT_FLOAT_EQ(colour(4, i), tint[i]);
    EXPECT_FLOAT_EQ(colour(7, i), tint[i]);
  }
}

TEST_F(DrawBatchQueue, ArbitraryRectKeepsItsCornerOrder) {
  // Takes four source corners and then four target corners, paired by position. The target is no
  // rectangle, so any sorting into left, right, top and bottom would move a corner.
  batch.renderArbitraryRect(0, 0, 0, 128, 256, 128, 256, 0, 10, 20, 15, 80, 90, 70, 85, 25);
  const float expect[4][4] = {{10, 580, 0, 0}, {15, 520, 0, 1}, {90, 530, 1, 1}, {85, 575, 1, 0}};
  for (int v = 0; v < 4; ++v) {
    EXPECT_FLOAT_EQ(spritePos(v, 0), expect[v][0]);
    EXPECT_FLOAT_EQ(spritePos(v, 1), expect[v][1]);
    EXPECT_FLOAT_EQ(tex(v, 0), expect[v][2]);
    EXPECT_FLOAT_EQ(tex(v, 1), expect[v][3]);
  }
}

// Position and depth are stored multiplied by the size of the weight, so a later division restores
// them: x is 10 * 2 = 20, y is (600 - 20) * 2 = 1160 and depth (1 - 0.25) * 2 = 1.5. A weight of
// -2 must store the same as 2. Texture coordinates are not multiplied.
TEST_F(DrawBatchQueue, TrianglesCarryTheirPerspectiveWeight) {
  struct Case {
    const char* name;
    float w;
  };
  for (const Case c : {Case{"positive weight", 2}, Case{"negative weight", -2}}) {
    SCOPED_TRACE(c.name);
    batch.beginBatch(&picture);
    batch.renderTriangle(0, 0, 128, 0, 0, 64, 10, 20, 0.25f, c.w, 30, 20, 0.25f, c.w, 10, 40, 0.25f, c.w);
    ASSERT_EQ(batch.queuedTriangleVertices(), 3);
    const float expect[3][6] = {{20, 1160, 1.5f, 2, 0, 0}, {60, 1160, 1.5f, 2, 0.5f, 0}, {20, 1120, 1.5f, 2, 0, 0.5f}};
    for (int v = 0; v < 3; ++v) {
      for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(trianglePos(v, i), expect[v][i]) << "corner " << v << " " << i;
      EXPECT_FLOAT_EQ(tex(v, 0), expect[v][4]);
      EXPECT_FLOAT_EQ(tex(v, 1), expect[v][5]);
    }
    EXPECT_FALSE(batch.smoothShaded());
  }
}

// With weight 0 replaced by 1, positions stay finite and unscaled: y is 600 - 20 = 580 and depth 1
// - 0.25 = 0.75.
TEST_F(DrawBatchQueue, AWeightOfZeroIsTakenAsOneInsteadOfInfinity) {
  batch.renderTriangle(0, 0, 128, 0, 0, 64, 10, 20, 0.25f, 0, 30, 20, 0.25f, 0, 10, 40, 0.25f, 0);
  ASSERT_EQ(batch.queuedTriangleVertices(), 3);
  const float expect[3][4] = {{10, 580, 0.75f, 1}, {30, 580, 0.75f, 1}, {10, 560, 0.75f, 1}};
  for (int v = 0; v < 3; ++v) {
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(trianglePos(v, i), expect[v][i]) << "corner " << v << " " << i;
  }
}

// Each corner's shade multiplies red, green and blue but not alpha. In the tinted case the first
// corner, shade 0.5, becomes 0.25, 0.5, 0.125 with alpha still 0.75.
TEST_F(DrawBatchQueue, ShadedTrianglesScaleTheTintPerCorner) {
  struct Case {
    const char* name;
    float tint[4];
  };
  const Case cases[] = {{"untinted", {1, 1, 1, 1}}, {"tinted", {0.5f, 1, 0.25f, 0.75f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::copy(c.tint, c.tint + 4, batch.tintColour);
    batch.beginBatch(&picture);
    batch.renderTriangleColored(0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0.5f, 1, 0, 0, 1, 1.0f, 0, 1, 0, 1, 0.25f);
    const float shade[3] = {0.5f, 1.0f, 0.25f};
    for (int v = 0; v < 3; ++v) {
      for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(colour(v, i), shade[v] * c.tint[i]);
      EXPECT_FLOAT_EQ(colour(v, 3), c.tint[3]);
    }
    EXPECT_TRUE(batch.smoothShaded());
    // Smooth shading belongs to the queue, not to the batch. It must still be set while the queue
    // is drawn and be cleared afterwards, so that later flat primitives do not inherit it.
    batch.endBatch();
    EXPECT_TRUE(batch.drawn.back().smooth);
    EXPECT_FALSE(batch.smoothShaded());
  }
}

// A colour triangle has no source area, so its three corners use texture coordinate (0, 0), and
// the tint still applies. Depth is stored as 0 and weight as 1, without the 1 - z that textured
// triangles get under these rules.
TEST_F(DrawBatchQueue, ColourTrianglesSampleTheOrigin) {
  batch.tintColour[1] = 0.5f;
  batch.renderColorTriangle(1, 2, 3, 4, 5, 6);
  const float expect[3][2] = {{1, 598}, {3, 596}, {5, 594}};
  for (int v = 0; v < 3; ++v) {
    EXPECT_FLOAT_EQ(trianglePos(v, 0), expect[v][0]);
    EXPECT_FLOAT_EQ(trianglePos(v, 1), expect[v][1]);
    EXPECT_FLOAT_EQ(trianglePos(v, 2), 0);
    EXPECT_FLOAT_EQ(trianglePos(v, 3), 1);
    EXPECT_FLOAT_EQ(tex(v, 0), 0);
    EXPECT_FLOAT_EQ(tex(v, 1), 0);
    EXPECT_FLOAT_EQ(colour(v, 1), 0.5f);
  }
}

// --- Each renderer's rules ------------------------------------------------------------------------

// A batch with the rules of `kind`'s row, reserved for `vertices` of `vertexKind` and begun with
// `picture`; y turned against 0, as the Direct3D batches turn it.
struct RuledBatch {
  // Reading the rules through the table puts the renderer's row itself under test. The 60 vertices
  // leave room for all a test queues, so no flush interferes. EXPECT is used because googletest's
  // fatal assertions cannot be used in a constructor.
  RuledBatch(RendererKind kind, int32_t vertexKind, KGraphic* picture) : batch(*rendererRow(kind).batchRules) {
    batch.height = 0;
    EXPECT_TRUE(batch.reserveVertices(60, vertexKind));
    batch.beginBatch(picture);
  }
  float pos(int v, int i, int components) const { return batch.positionData()[v * components + i]; }
  RecordingBatch batch;
};

TEST(BatchRules, WhichPrimitivesMoveHalfAPixel) {
  // sprite, arbitrary corners, queued colour rectangle, colour triangle, triangle
  const struct {
    RendererKind kind;
    // A shift moves the primitive left and up: with 0.5, x 10 becomes 9.5 and the stored y goes
    // from -20 to -19.5.
    float shifts[5];
  } cases[] = {{K_RENDERER_OPENGL, {0, 0, 0, 0, 0}},
               {K_RENDERER_D3D7, {0.5f, 0, 0, 0.5f, 0.5f}},
               {K_RENDERER_D3D9, {0.5f, 0, 0, 0, 0.5f}}};
  TexturedPicture picture(32, 32);
  for (const auto& c : cases) {
    SCOPED_TRACE(rendererRow(c.kind).name);
    // Queues one primitive into a fresh batch and reports the screen position of its first vertex.
    // Triangles are divided by their stored weight, so one of weight 2 compares with the same
    // numbers as a sprite. False means nothing was queued.
    auto queued = [&](const std::function<void(KDrawBatch&)>& queue, bool triangle, float* x, float* y) {
      RuledBatch b(c.kind, K_BATCH_TRANSFORMED, &picture);
      queue(b.batch);
      const int n = triangle ? b.batch.queuedTriangleVertices() : b.batch.queuedSpriteVertices();
      if (n == 0) return false;
      const int components = triangle ? 4 : 3;
      *x = b.pos(0, 0, components) / (triangle ? b.pos(0, 3, 4) : 1);
      *y = b.pos(0, 1, components) / (triangle ? b.pos(0, 3, 4) : 1);
      return true;
    };
    const std::function<void(KDrawBatch&)> primitives[5] = {
        [](KDrawBatch& b) { b.renderSubAreaBlended(0, 0, 16, 16, 10, 20, false, false); },
        [](KDrawBatch& b) { b.renderArbitraryRect(0, 0, 16, 0, 16, 16, 0, 16, 10, 20, 26, 20, 26, 36, 10, 36); },
        [](KDrawBatch& b) { b.renderColorRect(10, 20, 26, 36, 1, 1, 1, 1); },
        [](KDrawBatch& b) { b.renderColorTriangle(10, 20, 26, 20, 10, 36); },
        [](KDrawBatch& b) { b.renderTriangle(0, 0, 16, 0, 0, 16, 10, 20, 0, 2, 26, 20, 0, 2, 10, 36, 0, 2); },
    };
    // Indexes 3 and 4 are the triangles, which selects the four-float layout.
    for (int i = 0; i < 5; ++i) {
      float x = 0, y = 0;
      if (!queued(primitives[i], i >= 3, &x, &y)) {
        EXPECT_EQ(i, 2) << "only a colour rectangle may be drawn rather than queued";
        continue;
      }
      EXPECT_FLOAT_EQ(x, 10 - c.shifts[i]) << "primitive " << i;
      EXPECT_FLOAT_EQ(y, -20 + c.shifts[i]) << "primitive " << i;
    }
  }
}

// The same depth 0.25 is stored inverted for OpenGL, 0.75, and unchanged for Direct3D. Under the
// Direct3D rules triangles with a weight are refused on a lit batch, while colour triangles are
// accepted on both kinds.
TEST(BatchRules, TrianglesOfScreenPositionsAndTheirDepth) {
  TexturedPicture picture(32, 32);
  const struct {
    RendererKind kind;
    bool onLitBatch;
    float depth;  // of z 0.25 after the division by the weight
  } cases[] = {{K_RENDERER_OPENGL, true, 0.75f}, {K_RENDERER_D3D7, false, 0.25f}, {K_RENDERER_D3D9, false, 0.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rendererRow(c.kind).name);
    for (const int32_t kind : {K_BATCH_LIT, K_BATCH_TRANSFORMED}) {
      RuledBatch b(c.kind, kind, &picture);
      b.batch.renderTriangle(0, 0, 16, 0, 0, 16, 10, 20, 0.25f, 2, 26, 20, 0.25f, 2, 10, 36, 0.25f, 2);
      b.batch.renderTriangleColored(0, 0, 16, 0, 0, 16, 10, 20, 0.25f, 2, 1, 26, 20, 0.25f, 2, 1, 10, 36, 0.25f, 2, 1);
      const bool queues = kind == K_BATCH_TRANSFORMED || c.onLitBatch;
      // Two triangles of three vertices make 6. Both the plain and the shaded call must follow the
      // same guard, or the count would be 3.
      ASSERT_EQ(b.batch.queuedTriangleVertices(), queues ? 6 : 0) << (kind == K_BATCH_LIT ? "lit" : "transformed");
      if (queues) {
        EXPECT_FLOAT_EQ(b.pos(0, 2, 4) / b.pos(0, 3, 4), c.depth);
      }
      b.batch.renderColorTriangle(10, 20, 26, 20, 10, 36);
      EXPECT_EQ(b.batch.queuedTriangleVertices(), queues ? 9 : 3) << "colour triangles queue on either kind";
    }
  }
}

// Both zooming calls must treat the sign alike, so the count is 8 or 0 and never 4. Zoom 0 adds
// nothing even under the rules that accept -1.
TEST(BatchRules, ASpriteOfNegativeZoomIsQueuedOnlyWhereTheRendererDrawsIt) {
  TexturedPicture picture(32, 32);
  const struct {
    RendererKind kind;
    bool queued;
  } cases[] = {{K_RENDERER_OPENGL, true}, {K_RENDERER_D3D7, false}, {K_RENDERER_D3D9, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(rendererRow(c.kind).name);
    RuledBatch b(c.kind, K_BATCH_LIT, &picture);
    b.batch.renderSubAreaBlendedTransformed(0, 0, 16, 16, 10, 20, 0, -1, 1, false, false, 0, 0);
    b.batch.renderSubAreaScaled(0, 0, 16, 16, 10, 20, -1, 1, 0, 0);
    EXPECT_EQ(b.batch.queuedSpriteVertices(), c.queued ? 8 : 0);
    b.batch.renderSubAreaScaled(0, 0, 16, 16, 10, 20, 0, 1, 0, 0);
    EXPECT_EQ(b.batch.queuedSpriteVertices(), c.queued ? 8 : 0) << "zoom 0 is never queued";
  }
}

TEST(BatchRules, ColourRectanglesAreFilledBeneathOrQueuedInOrder) {
  TexturedPicture picture(32, 32);
  auto sprite = [](KDrawBatch& b) { b.renderSubAreaBlended(0, 0, 16, 16, 10, 20, false, false); };
  {
    // OpenGL: filled at once, the queued sprite still to be drawn over it.
    RuledBatch b(K_RENDERER_OPENGL, K_BATCH_LIT, &picture);
    sprite(b.batch);
    b.batch.renderColorRect(0, 0, 50, 50, 0, 1, 0, 1);
    EXPECT_EQ(b.batch.fills, 1);
    // The fill does not flush the queue, so the sprite, though queued earlier, ends up on top of
    // the rectangle.
    EXPECT_TRUE(b.batch.drawn.empty());
    EXPECT_EQ(b.batch.queuedSpriteVertices(), 4);
  }
  // Direct3D 7 and 9: queued behind the sprite in its own colour, sampling the picture's origin;
  // without a picture, Direct3D 7 queues it all the same and Direct3D 9 does not.
  const struct {
    RendererKind kind;
    bool withoutPicture;
  } queuing[] = {{K_RENDERER_D3D7, true}, {K_RENDERER_D3D9, false}};
  for (const auto& c : queuing) {
    SCOPED_TRACE(rendererRow(c.kind).name);
    RuledBatch b(c.kind, K_BATCH_LIT, &picture);
    sprite(b.batch);
    b.batch.renderColorRect(1, 2, 50, 60, 0, 1, 0.5f, 0.25f);
    EXPECT_EQ(b.batch.fills, 0);
    ASSERT_EQ(b.batch.queuedSpriteVertices(), 8);
    // The corners run left-top, right-top, right-bottom, left-bottom, unlike a sprite's order, and
    // carry no half-pixel shift. Vertices 0 to 3 are the sprite's, hence the offset of 4.
    const float corners[4][2] = {{1, -2}, {50, -2}, {50, -60}, {1, -60}};
    for (int v = 0; v < 4; ++v) {
      EXPECT_FLOAT_EQ(b.pos(4 + v, 0, 3), corners[v][0]);
      EXPECT_FLOAT_EQ(b.pos(4 + v, 1, 3), corners[v][1]);
      EXPECT_EQ(b.batch.texCoordData()[(4 + v) * 2], 0);
      EXPECT_EQ(b.batch.texCoordData()[(4 + v) * 2 + 1], 0);
      EXPECT_EQ(b.batch.colourData()[(4 + v) * 4 + 2], 0.5f) << "the rectangle's colour, not the tint";
    }
    // Without a picture the other primitives queue nothing.
    b.batch.endBatch();
    b.batch.beginBatch(nullptr);
    b.batch.renderColorRect(1, 2, 50, 60, 0, 0, 1, 1);
    sprite(b.batch);
    // The 4 are the rectangle's own vertices; the sprite adds none without a picture. A rectangle
    // that is not queued is dropped, not filled instead.
    EXPECT_EQ(b.batch.queuedSpriteVertices(), c.withoutPicture ? 4 : 0);
    EXPECT_EQ(b.batch.fills, 0);
  }
}

}  // namespace
