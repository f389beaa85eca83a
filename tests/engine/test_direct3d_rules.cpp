// The rules the Direct3D windows apply to what their device reports: the depth that little
// video memory forces, the memory held against the requirement, the KB and MB the queries and
// the log give, the packed clear colour and the view mapping of a view of another size.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "KDirect3DRules.h"

namespace {

TEST(Direct3DRules, LittleVideoMemoryStartsTheDeviceAtSixteenBits) {
  const struct {
    uint32_t vram;
    int asked, depth;
  } cases[] = {
      {0, 32, 32},           // unknown: as asked
      {1, 32, 16},           // known and tiny
      {0x7FFFFF, 32, 16},    // just below 8 MB
      {0x800000, 32, 32},    // 8 MB is enough
      {0x10000000, 16, 16},  // never raised
  };
  for (const auto& c : cases) EXPECT_EQ(depthForVideoMemory(c.vram, c.asked), c.depth) << c.vram;
}

TEST(Direct3DRules, TheRequirementIsHeldAgainstTheTotalWhenKnownElseTheTextureMemory) {
  EXPECT_EQ(comparedVideoMemory(0x10000000, 0x100), 0x10000000u);
  EXPECT_EQ(comparedVideoMemory(0, 0x4FFFFF), 0x4FFFFFu);
  EXPECT_EQ(comparedVideoMemory(0, 0), 0u);
}

TEST(Direct3DRules, SizesRoundUpToWholeUnitsWithoutOverflow) {
  const struct {
    uint32_t bytes;
    int kb, totalKb;
    uint32_t mb;
  } cases[] = {
      {0, 0, -1, 0},
      {1, 1, 1, 1},
      {1024, 1, 1, 1},
      {1025, 2, 2, 1},
      {0x500000, 5120, 5120, 5},
      {0x500001, 5121, 5121, 6},
      {0xFFFFFFFFu, 4194304, 4194304, 4096},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wholeKilobytes(c.bytes), c.kb) << c.bytes;
    EXPECT_EQ(totalVideoMemoryKB(c.bytes), c.totalKb) << c.bytes;
    EXPECT_EQ(wholeMegabytes(c.bytes), c.mb) << c.bytes;
  }
}

TEST(Direct3DRules, TheClearColourPacksTruncatedChannelsAsArgb) {
  EXPECT_EQ(packClearColour(1, 0.5f, 0, 1), 0xFFFF7F00u);
  EXPECT_EQ(packClearColour(0, 0, 0, 0), 0u);
  EXPECT_EQ(packClearColour(0.999f, 0.004f, 0.25f, 0.5f), 0x7FFE013Fu);
  // Out of range: the low 8 bits of the truncated value; values no integer holds give 0.
  EXPECT_EQ(packClearColour(2.0f, -1.0f, 0, 1), 0xFFFE0100u);
  EXPECT_EQ(packClearColour(std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f, 1), 0xFF000000u);
}

TEST(Direct3DRules, AViewOfAnotherWidthIsScaledAndAViewWithoutWidthIsNot) {
  const struct {
    float view;
    int area;
    bool scaled;
    float scale;
  } cases[] = {
      {1024, 1024, false, 1.0f},
      {1024.7f, 1024, false, 1.0f},  // truncated to the area's width
      {512, 1024, true, 2.0f},
      {1024, 1440, true, 1.40625f},
      {0, 1024, false, 1.0f},
      {-5, 1024, false, 1.0f},
      {std::numeric_limits<float>::quiet_NaN(), 1024, false, 1.0f},
  };
  for (const auto& c : cases) {
    const KViewMapping m = viewMappingForSize(c.view, c.area);
    EXPECT_EQ(m.scaled, c.scaled) << c.view;
    EXPECT_FLOAT_EQ(m.scale, c.scale) << c.view;
    EXPECT_TRUE(std::isfinite(m.scale) && m.scale > 0) << c.view;
  }
}

}  // namespace

namespace {

struct Adapter {
  std::vector<int> accepted;
  std::vector<int> asked;
};
bool accepts(void* context, int format) {
  Adapter* adapter = static_cast<Adapter*>(context);
  adapter->asked.push_back(format);
  for (int f : adapter->accepted) {
    if (f == format) return true;
  }
  return false;
}

TEST(Direct3DRules, TheFullscreenFormatFallsBackAsTheAdapterRefuses) {
  const struct {
    int depth;
    std::vector<int> accepted;
    int format;
    std::vector<int> asked;
  } cases[] = {
      {32, {20}, 20, {20}},
      {32, {22, 23}, 22, {20, 22}},
      {32, {23}, 23, {20, 22, 23}},  // a 16-bit back buffer and depth 16
      {32, {}, 24, {20, 22, 23}},    // the last one is taken without asking
      {16, {23}, 23, {23}},
      {16, {20, 22}, 24, {23}},      // from R5G6B5 straight to X1R5G5B5
  };
  for (const auto& c : cases) {
    Adapter adapter{c.accepted, {}};
    EXPECT_EQ(fullscreenBackBufferFormat(c.depth, accepts, &adapter), c.format);
    EXPECT_EQ(adapter.asked, c.asked);
  }
  EXPECT_EQ(depthOfBackBufferFormat(23), 16);
  EXPECT_EQ(depthOfBackBufferFormat(24), 16);
  EXPECT_EQ(depthOfBackBufferFormat(22), 32);
  EXPECT_EQ(depthOfBackBufferFormat(20), 32);
}

TEST(Direct3DRules, OneAdapterGetsSoftwareVertexProcessingAtOnce) {
  EXPECT_TRUE(wantsSoftwareVertexProcessing("Mobile Intel(R) 965 Express Chipset Family"));
  EXPECT_FALSE(wantsSoftwareVertexProcessing("Mobile Intel(R) 945 Express"));
  EXPECT_FALSE(wantsSoftwareVertexProcessing(""));
  EXPECT_FALSE(wantsSoftwareVertexProcessing(nullptr));
}

}  // namespace
