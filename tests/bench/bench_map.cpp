// Map loading and the point-in-region test on the default data: the time to load each map
// (its files and drawing, without pictures) and the cost of one point-in-region call on the
// largest map. Usage: bench_map [data folder]; by default the source tree's data folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GamePaths.h"
#include "GameTestSupport.h"
#include "GamePictures.h"
#include "MapManager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  std::string data = argc > 1 ? argv[1] : "";
  if (data.empty() && std::getenv("KELVARN_TEST_DATA")) data = std::getenv("KELVARN_TEST_DATA");
#ifdef KELVARN_DEFAULT_DATA
  if (data.empty()) data = KELVARN_DEFAULT_DATA;
#endif
  const fs::path folder(data);
  const std::vector<gametest::DataMap> maps = gametest::mapsOf(data);
  if (maps.empty()) {
    std::fprintf(stderr, "bench_map: no map in \"%s\"\n", data.c_str());
    return 1;
  }
  SetGameFileRoot(folder.parent_path().string().c_str());
  SetPictureOps(NoPictures());  // files and drawing only

  std::printf("map loading (files and drawing, no pictures), 1024x768 drawings\n");
  std::printf("  %-24s %8s %12s\n", "map", "regions", "ms per load");
  gametest::DataMap largest = maps[0];
  int largestCount = -1;
  for (const gametest::DataMap& entry : maps) {
    entry.select();
    MapManager map;
    int runs = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration spent{};
    int regions = 0;
    while (runs < 5 || (seconds(spent) < 0.25 && runs < 2000)) {
      map.LoadMap();
      regions = map.RegionCount();
      map.ReleaseMap();
      ++runs;
      spent = Clock::now() - start;
    }
    std::printf("  %-24s %8d %12.3f\n", entry.name.c_str(), regions, seconds(spent) * 1000.0 / runs);
    if (regions > largestCount) {
      largestCount = regions;
      largest = entry;
    }
  }

  largest.select();
  MapManager map;
  map.LoadMap();
  // Points on a grid over the whole map, each tested against every region, as the hover does.
  std::vector<Vec3> points;
  for (int y = 0; y < 768; y += 16) {
    for (int x = 0; x < 1024; x += 16) points.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
  }
  long long calls = 0, hits = 0;
  const Clock::time_point start = Clock::now();
  Clock::duration spent{};
  while (seconds(spent) < 0.5) {
    for (const Vec3& p : points) {
      for (int k = 0; k < map.RegionCount(); ++k) hits += map.IsPointInRegion(k, p) ? 1 : 0;
    }
    calls += static_cast<long long>(points.size()) * map.RegionCount();
    spent = Clock::now() - start;
  }
  size_t vertices = 0;
  for (const DrawingGroup& group : map.regionGroups) {
    for (const DrawingPolygon& polygon : group.polygons) vertices += polygon.points.size();
  }
  std::printf("point in region on %s (%d regions, %lu vertices)\n", largest.name.c_str(), map.RegionCount(), static_cast<unsigned long>(vertices));
  std::printf("  %.1f ns per call, %.1f us per frame for all regions (%lld calls, %.1f%% inside)\n",
              seconds(spent) * 1e9 / static_cast<double>(calls),
              seconds(spent) * 1e6 / static_cast<double>(calls) * map.RegionCount(), calls,
              100.0 * static_cast<double>(hits) / static_cast<double>(calls));
  map.ReleaseMap();
  return 0;
}
