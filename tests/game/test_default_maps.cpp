// Every map of the default data folder loads: drawing, regions, connections and pictures, at
// both screen sizes, with nothing refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "GamePaths.h"
#include "GamePictures.h"
#include "GameTestSupport.h"
#include "MapDrawing.h"
#include "MapLinks.h"
#include "MapManager.h"

namespace fs = std::filesystem;

namespace {

// An empty folder or map list fails at once, so the loops below cannot pass by having nothing to
// check.
TEST(DefaultData, EveryMapLoadsAtBothScreenSizes) {
  const std::string dataText = gametest::testDataFolder();
  ASSERT_FALSE(dataText.empty()) << "KELVARN_TEST_DATA is not set";
  const fs::path data(dataText);
  const std::vector<gametest::DataMap> maps = gametest::mapsOf(dataText);
  ASSERT_FALSE(maps.empty()) << "no map in " << dataText;

  gametest::SelectionGuard guard;
  // The root is the folder that holds the data folder, hence the parent path.
  SetGameFileRoot(data.parent_path().string().c_str());
  gametest::TestHost host;
  gametest::FakePictures pictures;
  int loaded = 0;
  for (const gametest::DataMap& entry : maps) {
    for (const char* size : {"1024x768", "800x600"}) {
      SCOPED_TRACE(entry.name + " " + size);
      ASSERT_TRUE(fs::exists(data / entry.name / size / "drawing.svg"));
      // The size and the selected map have to be set before LoadMap, which takes no arguments.
      host.resolution = size;
      entry.select();
      // A fresh capture for each load, so that a logged line is reported under the map and size
      // that caused it.
      gametest::LogCapture log;
      MapManager map;
      map.LoadMap();
      const int n = map.RegionCount();
      ASSERT_GE(n, 1);
      ASSERT_LE(n, kMaxRegions);
      ASSERT_NE(map.backgroundPicture, nullptr);
      EXPECT_TRUE(fs::exists(gametest::FakePictures::pathOf(map.backgroundPicture)));
      for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("region " + std::to_string(k));
        EXPECT_NE(map.regionInfos[k].name[0], '\0');
        ASSERT_NE(map.greyPictures[k], nullptr);
        EXPECT_TRUE(fs::exists(gametest::FakePictures::pathOf(map.greyPictures[k])));
        bool outline = false;
        for (const DrawingPolygon& polygon : map.regionGroups[k].polygons) {
          // Only a polygon that is not a hole counts, and it needs at least four points; a region
          // of holes alone fails.
          if (polygon.exclude == 0 && polygon.points.size() >= 4) outline = true;
        }
        EXPECT_TRUE(outline);
        // The anchor, where the region's labels and icons go, lies in the region.
        EXPECT_TRUE(map.IsPointInRegion(k, map.regionGroups[k].anchor));
        EXPECT_FALSE(map.regions[k].neighbours.empty());
        EXPECT_GE(map.regions[k].owner, -1);
        EXPECT_LT(map.regions[k].owner, kMaxPlayers);
        EXPECT_NE(map.regionInfos[k].unitTypes[0], -1);
      }
      for (const std::string& line : log.lines()) ADD_FAILURE() << line;
      // Released by hand while the map is still in scope, so the count of live pictures tests
      // ReleaseMap and not the end of the block.
      map.ReleaseMap();
      EXPECT_EQ(pictures.live(), 0);
      ++loaded;
    }
  }
  SetGameFileRoot(nullptr);
  // Each map was counted once per size, hence the half.
  std::printf("%d default maps loaded at two sizes\n", loaded / 2);
}

// The region test as the plain winding rule: two angles per edge, every polygon visited.
bool windingReference(const DrawingGroup& group, const Vec3& point) {
  // Adds up the signed angles under which the point sees each edge: about 2 pi either way round
  // for a point inside, about 0 outside.
  auto contains = [&](const DrawingPolygon& polygon) {
    const size_t m = polygon.points.size();
    double sum = 0.0;
    for (size_t i = 0; i < m; ++i) {
      const Vec3 a = polygon.points[i] - point;
      const Vec3 b = polygon.points[(i + 1) % m] - point;
      // The raw difference jumps where atan2 wraps: from 170 to -170 degrees it is -340, which the
      // loops below turn into the true step of +20.
      double step = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
      while (step > 3.1415927410125732) step -= 6.2831854820251465;
      while (step < -3.1415927410125732) step += 6.2831854820251465;
      sum += step;
    }
    // The cast drops the fraction before the comparison: 6.28 becomes 6 and passes, -6.28 becomes
    // -6 and passes by its size, while 3.9 becomes 3 and fails.
    return std::fabs(static_cast<float>(static_cast<int>(sum))) >= 3.1415927f;
  };
  bool inside = false;
  for (const DrawingPolygon& polygon : group.polygons) inside = inside || (!polygon.exclude && contains(polygon));
  if (!inside) return false;
  // A hole wins over any outline, wherever it stands in the group's list.
  for (const DrawingPolygon& polygon : group.polygons) {
    if (polygon.exclude && contains(polygon)) return false;
  }
  return true;
}

TEST(DefaultData, RegionTestAgreesWithThePlainWindingRuleOnTheLargestMap) {
  const std::string dataText = gametest::testDataFolder();
  ASSERT_FALSE(dataText.empty());
  const fs::path data(dataText);
  const std::vector<gametest::DataMap> maps = gametest::mapsOf(dataText);
  ASSERT_FALSE(maps.empty());
  gametest::SelectionGuard guard;
  SetGameFileRoot(data.parent_path().string().c_str());
  SetPictureOps(NoPictures());
  MapManager best;
  int bestCount = 0;
  for (const gametest::DataMap& entry : maps) {
    entry.select();
    MapManager map;
    map.LoadMap();
    // Strictly greater, so the first of equally large maps stays. The winner is loaded again into
    // best while its entry is still selected.
    if (map.RegionCount() > bestCount) {
      bestCount = map.RegionCount();
      best.ReleaseMap();
      best.LoadMap();
    }
    map.ReleaseMap();
  }
  SetGameFileRoot(nullptr);
  ASSERT_GT(bestCount, 0);
  int inside = 0;
  // A grid of 110 rows by 205 columns, 22550 points tested against every region. The fractions
  // keep the points off whole coordinates, where one could fall exactly on an edge and rounding
  // would decide.
  for (int y = 0; y < 768; y += 7) {
    for (int x = 0; x < 1024; x += 5) {
      const Vec3 p(x + 0.5f, y + 0.25f, 0);
      for (int k = 0; k < best.RegionCount(); ++k) {
        const bool a = best.IsPointInRegion(k, p);
        ASSERT_EQ(a, windingReference(best.regionGroups[k], p)) << k << " at " << p.x << "," << p.y;
        inside += a ? 1 : 0;
      }
    }
  }
  // Two tests that always answered no would agree as well; some point has to be inside.
  EXPECT_GT(inside, 0);
  best.ReleaseMap();
  SetPictureOps(nullptr);
}

// Passed to ReadDrawing where only the groups matter, so images in the drawing are dropped.
void ignoreImages(void*, DrawingImageKind, int, const tinyxml2::XMLElement*) {}

TEST(DefaultData, CampaignScreenDrawingReads) {
  const std::string dataText = gametest::testDataFolder();
  ASSERT_FALSE(dataText.empty());
  const fs::path drawing = fs::path(dataText) / "Campaign" / "drawing.svg";
  ASSERT_TRUE(fs::exists(drawing));
  std::vector<DrawingGroup> groups;
  ASSERT_TRUE(ReadDrawing(drawing.string().c_str(), groups, ignoreImages, nullptr));
  ASSERT_GE(groups.size(), 1u);
  for (const DrawingGroup& group : groups) EXPECT_TRUE(IsPointInGroup(group, group.anchor, 0, 0));
}

}  // namespace
