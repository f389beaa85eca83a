// The drawing: the "d" and translate numbers, the groups, images and anchors of the SVG subset,
// the point-in-region test, the map's pictures and their drawing.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "GameLimits.h"
#include "GamePaths.h"
#include "GameTestSupport.h"
#include "KeyValueReader.h"
#include "MapDrawing.h"
#include "MapLinks.h"
#include "MapManager.h"

namespace {

using gametest::FakePictures;
using gametest::LogCapture;
using gametest::SelectionGuard;
using gametest::TempRoot;

// Holds x and y without z, which the vertex test checks on its own. Equality is exact, with no
// tolerance: expected values are written as floats, so a coordinate that was rounded or held
// elsewhere shows up as a difference.
struct Point {
  float x, y;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// Copies the outline in its stored order, the closing repeat of the first vertex included, so that
// gtest can compare whole vectors with ==.
std::vector<Point> points(const DrawingPolygon& polygon) {
  std::vector<Point> out;
  for (const Vec3& v : polygon.points) out.push_back({v.x, v.y});
  return out;
}

// Stands in for the image callback where a test looks at groups, outlines and anchors alone. It
// touches neither its context nor the element, which is why the callers can pass nullptr as
// context.
void noImages(void*, DrawingImageKind, int, const tinyxml2::XMLElement*) {}

// Wraps a body in one root element that declares the xlink and sodipodi prefixes used by the image
// links and by the label centres in the tests.
std::string svg(const std::string& body) {
  return "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
         "xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\">" +
         body + "</svg>";
}

// Reads a body as a whole drawing, leaving the images out. The check is EXPECT and not ASSERT
// because gtest's fatal checks need a function that returns void. After a failed read the caller
// still gets a vector, so callers check its size before they index it.
std::vector<DrawingGroup> readText(const std::string& body) {
  std::vector<DrawingGroup> groups;
  EXPECT_TRUE(ReadDrawingText(svg(body).c_str(), groups, noImages, nullptr));
  return groups;
}

// The expected outlines follow from how many numbers a separator has ended. "M 10,20 L 30,40 L
// 50,60" ends five of its six, which makes two whole pairs: two vertices, then the first again.
// The last two numbers are the anchor whether or not they were ended.
TEST(PathData, VerticesFirstVertexAgainAndTheAnchor) {
  struct Case {
    const char* d;
    std::vector<Point> points;
    Point anchor;
  };
  // A separator after the 60 ends a sixth number, so (50, 60) becomes a vertex as well as the
  // anchor. "M10,20L30,40" holds three numbers, 10, 2030 and 40: one ended pair, (10, 2030), and
  // an anchor made of the last two, (2030, 40). "M 10,20" has no ended pair, so its outline is
  // just the repeated first vertex.
  const Case cases[] = {
      {"M 10,20 L 30,40 L 50,60", {{10, 20}, {30, 40}, {10, 20}}, {50, 60}},
      // Ending with a separator: the anchor is still the last pair.
      {"M 10,20 L 30,40 L 50,60 ", {{10, 20}, {30, 40}, {50, 60}, {10, 20}}, {50, 60}},
      {"M 1.5,-2.25 L 3,4 L 5,6 L 7,8", {{1.5f, -2.25f}, {3, 4}, {5, 6}, {1.5f, -2.25f}}, {7, 8}},
      {"M 10,20 L 30,40 z 1,2", {{10, 20}, {30, 40}, {10, 20}}, {1, 2}},
      // Letters are skipped, they end no number: "20L30" reads 2030.
      {"M10,20L30,40", {{10, 2030}, {10, 2030}}, {2030, 40}},
      {"M 10,20", {{10, 20}}, {10, 20}},
      // Other commands are skipped letters: "m 5,5 l 1e3,2" reads 5, 5, 13, 2.
      {"m 5,5 l 1e3,2", {{5, 5}, {5, 5}}, {13, 2}},
  };
  for (const Case& c : cases) {
    DrawingPolygon polygon(0);
    // Starts at a value that no case expects, so an anchor that was not written would be noticed.
    Vec3 anchor(-1, -1, 0);
    BuildPolygonFromPathData(c.d, polygon, anchor);
    EXPECT_EQ(points(polygon), c.points) << c.d;
    EXPECT_EQ((Point{anchor.x, anchor.y}), c.anchor) << c.d;
    for (const Vec3& v : polygon.points) EXPECT_EQ(v.z, 0.0f);
  }
  // Fewer than two numbers: no points, the anchor as it was.
  for (const char* d : {"", "M", "M 7", "z z"}) {
    // With "M 7" there is one number and so no pair for an anchor. The -1 that was put in must
    // still be there afterwards.
    DrawingPolygon polygon(0);
    Vec3 anchor(-1, -1, 0);
    BuildPolygonFromPathData(d, polygon, anchor);
    EXPECT_TRUE(polygon.points.empty()) << d;
    EXPECT_EQ(anchor.x, -1.0f) << d;
  }
}

// The returned count covers numbers followed by a separator, while the vector also holds a last
// number that the text's end cuts off. The difference decides whether the last pair is a vertex.
// The same vector serves three calls, so the expected contents also show that earlier numbers are
// dropped.
TEST(PathData, TokenizerCountsOnlyEndedNumbers) {
  std::vector<double> n;
  EXPECT_EQ(TokenizePathData("M 10,20 L 30,40 L 50,60", n), 5u);
  EXPECT_EQ(n, (std::vector<double>{10, 20, 30, 40, 50, 60}));
  // A run of separators makes no empty numbers, and the closing comma ends the 2, so both numbers
  // count.
  EXPECT_EQ(TokenizePathData(" ,, 1 , 2,", n), 2u);
  EXPECT_EQ(n, (std::vector<double>{1, 2}));
  // A second decimal point does not begin a new number: "1.2.3" is one number, read up to that
  // point as 1.2. The 4 is stored but not counted.
  EXPECT_EQ(TokenizePathData("1.2.3,4", n), 1u);
  EXPECT_EQ(n, (std::vector<double>{1.2, 4}));
}

TEST(PathData, LongListsAndLongNumbersDoNotOverflow) {
  std::string d = "M";
  // Writes the pairs (0,0), (1,0) up to (99,49). With the closing "7,9" that makes 10002 numbers,
  // 10001 of them ended, hence 5000 whole pairs.
  for (int i = 0; i < 5000; ++i) d += " " + std::to_string(i % 100) + "," + std::to_string(i / 100);
  d += " 7,9";
  DrawingPolygon polygon(0);
  Vec3 anchor(0, 0, 0);
  BuildPolygonFromPathData(d.c_str(), polygon, anchor);
  EXPECT_EQ(polygon.points.size(), 5001u);  // 5000 vertices and the first again; (7, 9) is the anchor
  EXPECT_EQ(anchor.x, 7.0f);
  EXPECT_EQ(anchor.y, 9.0f);

  // A 1 with 80 zeros is about 1e80. A double holds that, but a float ends near 3.4e38, so the
  // value has to be brought within the limit before it is narrowed.
  const std::string longNumber = "1" + std::string(80, '0') + ".5";
  const std::string d2 = "M " + longNumber + ",2 L 3,4 L 5,6";
  // The polygon still holds the 5001 points of the first path. Three points afterwards, two
  // vertices and the closing one, show that building replaces the outline and does not append to
  // it.
  BuildPolygonFromPathData(d2.c_str(), polygon, anchor);
  ASSERT_EQ(polygon.points.size(), 3u);
  EXPECT_EQ(polygon.points[0].x, static_cast<float>(kMaxDrawingCoordinate));  // held at the limit
  EXPECT_EQ(anchor.y, 6.0f);
}

// An anchor near the float range overflowed the map's 32-bit label positions (anchor + scroll +
// offset) while the region was drawn. Outlines and anchors are held within the drawings' limit.
TEST(DrawingGroups, CoordinatesBeyondTheDrawingsLimitAreHeldAtIt) {
  // The limit is compared as a float because that is how points and anchors store it.
  const float limit = static_cast<float>(kMaxDrawingCoordinate);
  // The three groups reach the limit by different ways: layer0 through plain path numbers, layer1
  // through the sum of a translate and a centre, which must be held as well, and layer2 stays just
  // inside it. Both signs occur, since the limit applies below zero too.
  const std::vector<DrawingGroup> groups = readText(
      "<g id=\"layer0\"><path d=\"M 3000000000,-3000000000 L 1,1 L 99999999999999,-99999999999999\"/></g>"
      "<g id=\"layer1\"><path d=\"M 0,0 L 10,0 L 1,1\">"
      "<path transform=\"translate(2147483647,-2147483647)\" sodipodi:cx=\"2147483647\" sodipodi:cy=\"-99999999999999\"/>"
      "</path></g>"
      "<g id=\"layer2\"><path d=\"M 0,0 L 1,1 L -199999,199999\"/></g>");
  ASSERT_EQ(groups.size(), 3u);
  ASSERT_EQ(groups[0].polygons.size(), 1u);
  EXPECT_EQ(groups[0].polygons[0].points[0].x, limit);
  EXPECT_EQ(groups[0].polygons[0].points[0].y, -limit);
  EXPECT_EQ(groups[0].anchor.x, limit);
  EXPECT_EQ(groups[0].anchor.y, -limit);
  EXPECT_EQ(groups[1].anchor.x, limit);
  EXPECT_EQ(groups[1].anchor.y, -limit);
  EXPECT_EQ(groups[2].anchor.x, -199999.0f);  // within the limit: as written
  EXPECT_EQ(groups[2].anchor.y, 199999.0f);
}

// A comma or the closing bracket ends a number, and other characters such as blanks are skipped.
// "(10 20)" is therefore the single number 1020 with y left at 0, and in "(1,2" the unclosed 2 is
// not taken, so y is 0.
TEST(Translate, NumbersTruncatedAndAtMostTwo) {
  struct Case {
    const char* text;
    float x, y;
  };
  // The fraction is cut towards zero: -3.9 gives -3 and 4.99 gives 4. An empty place counts as 0,
  // as in "(,7)", a third number is ignored, and a number above the 32-bit range is held at its
  // top.
  const Case cases[] = {
      {"(12.7,-30.2)", 12, -30}, {"(10 20)", 1020, 0}, {"(1,2,3)", 1, 2}, {"(5)", 5, 0},
      {"()", 0, 0},              {"(,7)", 0, 7},       {"( -3.9 , 4.99 )", -3, 4},
      {"(99999999999,1)", 2147483647.0f, 1}, {"(1,2", 1, 0},
  };
  for (const Case& c : cases) {
    // Both start at -1, so an expected 0 proves that the function wrote it and did not just leave
    // the variable alone.
    float x = -1, y = -1;
    MapManager::ParseTranslate(c.text, &x, &y);  // answers true for every text; the numbers are the result
    EXPECT_EQ(x, c.x) << c.text;
    EXPECT_EQ(y, c.y) << c.text;
  }
}

// An id that starts with "layer" makes a region even with no digits after it, or with a letter or
// a blank there. A minus sign, a capital L or a "map" id does not. The place in the result comes
// from the document, not from the number in the id.
TEST(DrawingGroups, WhichGroupsAreRegionsAndTheirOrder) {
  const char* regionIds[] = {"layer0", "layer12", "layerA", "layer", "layer 3"};
  const char* otherIds[] = {"layer-1", "Layer1", "mapx", "map", ""};
  std::string body;
  // These groups stand before the regions and have a usable path each, so one taken by mistake
  // would change the count and shift the regions behind it.
  for (const char* id : otherIds) body += std::string("<g id=\"") + id + "\"><path d=\"M 0,0 L 1,1 L 9,9\"/></g>";
  body += "<g><path d=\"M 0,0 L 1,1 L 9,9\"/></g>";  // no id
  int k = 0;
  for (const char* id : regionIds) {
    // Gives each region its own anchor, (k, k + 100), as a marker. The third region's path ends in
    // "2,102", which tells later which group landed at index 2.
    const std::string a = std::to_string(k), b = std::to_string(k + 100);
    body += std::string("<g id=\"") + id + "\"><path d=\"M 0,0 L 1,1 L " + a + "," + b + "\"/></g>";
    ++k;
  }
  const std::vector<DrawingGroup> groups = readText(body);
  ASSERT_EQ(groups.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(groups[i].anchor.x, static_cast<float>(i)) << regionIds[i];  // document order
    EXPECT_EQ(groups[i].anchor.y, static_cast<float>(i + 100));
  }
  // layer5 before layer2: region 0 is layer5.
  const std::vector<DrawingGroup> order =
      readText("<g id=\"layer5\"><path d=\"M 0,0 L 5,5\"/></g><g id=\"layer2\"><path d=\"M 0,0 L 2,2\"/></g>");
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].anchor.x, 5.0f);
  EXPECT_EQ(order[1].anchor.x, 2.0f);
}

// A label has two sources. The last pair of a path gives the anchor, unless a path nested inside
// it carries a translate or a centre: then the sum of those two replaces it. A missing part counts
// as 0.
TEST(DrawingGroups, AnchorsHolesAndGroupsWithoutPaths) {
  const std::vector<DrawingGroup> groups = readText(
      "<g id=\"layer0\">"
      "<path id=\"exclude_lake\" d=\"M 1,1 L 2,2 L 3,3\"/>"
      "<path id=\"region\" d=\"M 0,0 L 10,0 L 10,10 L 4,5\"/>"
      "</g>"
      "<g id=\"layer1\"><path d=\"M 0,0 L 10,0 L 1,1\">"
      "<path transform=\"translate(20.9,30)\" sodipodi:cx=\"5.7\" sodipodi:cy=\"-2.5\"/></path></g>"
      "<g id=\"layer2\"><path d=\"M 0,0 L 10,0 L 1,1\"><path sodipodi:cx=\"8\"/></path></g>"
      "<g id=\"layer3\"><image id=\"grey\" xlink:href=\"g.png\"/></g>");
  ASSERT_EQ(groups.size(), 4u);
  ASSERT_EQ(groups[0].polygons.size(), 2u);
  // The start of the path's id, "exclude", marks the polygon as a hole. It stays in the group's
  // list in its document place and its last pair, (3, 3), is overwritten by the next path's.
  EXPECT_EQ(groups[0].polygons[0].exclude, 1);
  EXPECT_EQ(groups[0].polygons[1].exclude, 0);
  EXPECT_EQ(groups[0].anchor.x, 4.0f);  // the last path decides
  EXPECT_EQ(groups[0].anchor.y, 5.0f);
  // Both parts lose their fraction before they are added: 20.9 and 5.7 give 20 + 5, where adding
  // first would give 26.
  EXPECT_EQ(groups[1].anchor.x, 25.0f);  // 20 + 5
  EXPECT_EQ(groups[1].anchor.y, 28.0f);  // 30 - 2
  EXPECT_EQ(groups[2].anchor.x, 8.0f);   // no translate: 0 + 8
  EXPECT_EQ(groups[2].anchor.y, 0.0f);
  // A group with nothing but an image still takes its place in the list, so that the regions
  // behind it keep their numbers.
  EXPECT_TRUE(groups[3].polygons.empty());
}

// Too many groups are not a failed read: readText expects success, the first 42 remain and the
// others are dropped. The log capture has to exist before the reading starts.
TEST(DrawingGroups, MoreThanFortyTwoGroupsAreCappedWithALogLine) {
  std::string body;
  for (int k = 0; k < 60; ++k) body += "<g id=\"layer" + std::to_string(k) + "\"><path d=\"M 0,0 L 1,0 L 1,1\"/></g>";
  LogCapture log;
  EXPECT_EQ(readText(body).size(), 42u);
  EXPECT_TRUE(log.contains("more than 42"));
}

// Passing a filled vector shows that a failed read leaves no old groups behind. A well-formed
// document whose root is not svg counts as read and gives no groups, even though it contains a
// layer group.
TEST(DrawingGroups, DocumentsThatCannotBeRead) {
  std::vector<DrawingGroup> groups(3);
  EXPECT_FALSE(ReadDrawingText("<svg><g id=\"layer0\">", groups, noImages, nullptr));
  EXPECT_TRUE(groups.empty());
  EXPECT_FALSE(ReadDrawing("/no/such/drawing.svg", groups, noImages, nullptr));
  EXPECT_TRUE(ReadDrawingText("<html><g id=\"layer0\"/></html>", groups, noImages, nullptr));
  EXPECT_TRUE(groups.empty());
}

TEST(DrawingGroups, ADrawingFileLargerThanTheTextReadersLimitIsRefusedWhole) {
  // A drawing padded to just past the limit, and the same drawing just within it.
  const std::string head = "<svg><g id=\"layer0\"><path id=\"r\" d=\"M 0,0 L 10,0 L 10,10 5,5\"/></g><!--";
  const std::string tail = "--></svg>";
  for (const bool over : {true, false}) {
    SCOPED_TRACE(over ? "over the limit" : "within it");
    TempRoot root;
    // The limit itself is still accepted; one byte more is refused. Both sizes are exact, so a
    // change from "larger than" to "at least" would fail here.
    const size_t size = KeyValueReader::kDefaultLimit + (over ? 1 : 0);
    // The padding is blanks inside an XML comment, so the drawing means the same at both sizes.
    // The subtraction is unsigned and relies on the limit being larger than head and tail
    // together.
    root.write("drawing.svg", head + std::string(size - head.size() - tail.size(), ' ') + tail);
    gametest::LogCapture log;
    // Two old groups go in. A refusal must leave none of them, and a successful read must leave
    // exactly the one from the file.
    std::vector<DrawingGroup> groups(2);
    EXPECT_EQ(ReadDrawing(root.full("drawing.svg").c_str(), groups, noImages, nullptr), !over);
    EXPECT_EQ(groups.size(), over ? 0u : 1u);
    EXPECT_EQ(log.contains("is larger than 1048576 bytes"), over);
  }
}

// --- Point in region ------------------------------------------------------------------------

DrawingGroup groupOf(const std::vector<std::pair<std::string, bool>>& paths) {
  std::string body = "<g id=\"layer0\">";
  for (const auto& p : paths) {
    // The flag of the pair selects an id that makes the path a hole; otherwise it is ordinary
    // outline.
    body += std::string("<path id=\"") + (p.second ? "exclude_x" : "region") + "\" d=\"" + p.first + "\"/>";
  }
  const std::vector<DrawingGroup> groups = readText(body + "</g>");
  // An empty result would make groups[0] invalid, so a group without polygons is returned instead.
  // An empty path list normally gives such a group too, because the layer element is still
  // written.
  return groups.empty() ? DrawingGroup() : groups[0];
}

// The screen point minus the scroll is tested against the outlines. It is inside when an ordinary
// polygon contains it and no hole does, in whatever order the polygons stand.
TEST(PointInRegion, ScrollHolesConcaveShapesAndTwoPolygons) {
  // The last pair of each of these paths is the label anchor and no corner: the square has the
  // four corners from (100, 100) to (200, 200).
  const std::string square = "M 100,100 L 200,100 L 200,200 L 100,200 L 150,150";
  const std::string lake = "M 140,140 L 160,140 L 160,160 L 140,160 L 150,150";
  // A U open at the top: the notch (150, 120) is outside.
  const std::string u = "M 100,100 L 130,100 L 130,170 L 170,170 L 170,100 L 200,100 L 200,200 L 100,200 L 0,0";
  const std::string far = "M 400,400 L 500,400 L 500,500 L 400,500 L 0,0";
  struct Case {
    const char* what;
    DrawingGroup group;
    float sx, sy, x, y;
    bool inside;
  };
  // With a scroll of -100, screen x 50 is drawing x 150 and inside, while screen x 150 becomes 250
  // and is outside. With a scroll of 30 down, y 225 becomes 195, just within the square's lower
  // edge at 200. A hole also cuts through two squares lying on each other, and a group of holes
  // alone contains nothing.
  const Case cases[] = {
      {"square", groupOf({{square, false}}), 0, 0, 150, 150, true},
      {"square outside", groupOf({{square, false}}), 0, 0, 250, 150, false},
      {"scrolled", groupOf({{square, false}}), -100, 0, 50, 150, true},
      {"scrolled away", groupOf({{square, false}}), -100, 0, 150, 150, false},
      {"scrolled down", groupOf({{square, false}}), 0, 30, 150, 225, true},
      {"lake", groupOf({{square, false}, {lake, true}}), 0, 0, 150, 150, false},
      {"shore", groupOf({{square, false}, {lake, true}}), 0, 0, 120, 120, true},
      {"lake first", groupOf({{lake, true}, {square, false}}), 0, 0, 150, 150, false},
      {"U notch", groupOf({{u, false}}), 0, 0, 150, 120, false},
      {"U arm", groupOf({{u, false}}), 0, 0, 115, 120, true},
      {"U base", groupOf({{u, false}}), 0, 0, 150, 185, true},
      {"second polygon", groupOf({{square, false}, {far, false}}), 0, 0, 450, 450, true},
      {"between polygons", groupOf({{square, false}, {far, false}}), 0, 0, 300, 300, false},
      {"hole in one polygon hides the other", groupOf({{square, false}, {square, false}, {lake, true}}), 0, 0, 150,
       150, false},
      {"only holes", groupOf({{square, true}}), 0, 0, 150, 150, false},
      {"no paths", groupOf({}), 0, 0, 150, 150, false},
      {"empty path", groupOf({{"", false}}), 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPointInGroup(c.group, Vec3(c.x, c.y, 0), c.sx, c.sy), c.inside) << c.what;
  }
}

// --- The map's drawing and pictures -------------------------------------------------------

class MapDrawingFiles : public ::testing::Test {
 protected:
  // Must be the folder LoadMap reads for the map chosen in SetUp; choosing another map there means
  // changing this path too.
  static constexpr const char* kFolder = "data\\QuickBattle\\map1\\1024x768\\";
  void SetUp() override { gametest::selectQuickBattle(1); }
  // The links belong to the fixture and end with it, so they are withdrawn here. This also keeps
  // one test's scroll out of the next.
  void TearDown() override { SetMapLinks(nullptr); }

  void writeDrawing(const std::string& body) { root.write(std::string(kFolder) + "drawing.svg", svg(body)); }
  /** The view scroll the map reads from now on, on a screen of 800 x 600 (the pictures' sizes
      in these tests are the map's, larger than the screen). */
  void scrollTo(float x, float y) {
    // The values go into a static because the callback captures nothing. It reads them when it is
    // called, so a test can scroll again after the map has been loaded.
    scroll[0] = x;
    scroll[1] = y;
    links.viewScroll = [](float* sx, float* sy) {
      *sx = scroll[0];
      *sy = scroll[1];
    };
    SetMapLinks(&links);
    host.width = 800;
    host.height = 600;
  }

  SelectionGuard guard;
  TempRoot root;
  FakePictures pictures;
  gametest::TestHost host;
  MapLinks links{};
  static inline float scroll[2] = {0, 0};
};

// Regions get their pictures by the place of their group: "outline_7" and "grey_7" in the first
// layer belong to region 0. Both "grey" and "shadow" ids fill the grey slot.
TEST_F(MapDrawingFiles, PicturesOfTheMapAndOfEachRegion) {
  // Set before loading, because the map takes its width and height from the background picture.
  pictures.sizes = {{"sea.png", {1400, 900}}};
  writeDrawing(
      "<g id=\"map\"><image id=\"background\" xlink:href=\"sea.png\"/>"
      "<image id=\"foreground_night\" xlink:href=\"night.png\"/><text>title</text></g>"
      "<g id=\"layer0\"><image id=\"outline_7\" xlink:href=\"o0.png\"/>"
      "<image id=\"grey_7\" x=\"10.9\" y=\"5\" xlink:href=\"g0.png\"/><path d=\"M 0,0 L 9,0 L 9,9 L 4,4\"/></g>"
      "<g id=\"layer1\"><image id=\"shadow\" x=\"10\" transform=\"translate(3,4)\" xlink:href=\"img/g1.png\"/></g>"
      "<g id=\"layer2\"><image id=\"grey_2\" xlink:href=\"g2.png\"/></g>");
  MapManager map;
  map.LoadMap();
  ASSERT_EQ(map.RegionCount(), 3);
  EXPECT_EQ(map.mapWidth, 1400);
  EXPECT_EQ(map.mapHeight, 900);
  EXPECT_EQ(FakePictures::pathOf(map.backgroundPicture), root.full(std::string(kFolder) + "sea.png"));
  EXPECT_EQ(FakePictures::pathOf(map.foregroundPicture), root.full(std::string(kFolder) + "night.png"));
  EXPECT_EQ(FakePictures::pathOf(map.outlinePictures[0]), root.full(std::string(kFolder) + "o0.png"));
  EXPECT_EQ(FakePictures::pathOf(map.greyPictures[0]), root.full(std::string(kFolder) + "g0.png"));
  EXPECT_EQ(FakePictures::pathOf(map.greyPictures[1]), root.full(std::string(kFolder) + "img\\g1.png"));
  EXPECT_EQ(map.outlinePictures[1], nullptr);
  // The fraction of x="10.9" is cut off. For region 1 the translate wins over the x attribute,
  // giving (3, 4) and not 10 or 13; with neither, the position is (0, 0).
  EXPECT_EQ(map.greyPositions[0].x, 10.0f);
  EXPECT_EQ(map.greyPositions[0].y, 5.0f);
  EXPECT_EQ(map.greyPositions[1].x, 3.0f);
  EXPECT_EQ(map.greyPositions[1].y, 4.0f);
  EXPECT_EQ(map.greyPositions[2].x, 0.0f);
  EXPECT_EQ(map.greyPositions[2].y, 0.0f);
  EXPECT_EQ(FakePictures::pathOf(map.flagPicture), root.full("data\\flag.png"));
  EXPECT_EQ(FakePictures::pathOf(map.shieldPicture), root.full("data\\shield.png"));
  EXPECT_EQ(FakePictures::pathOf(map.arrowPicture), root.full("data\\arrow.png"));
  EXPECT_EQ(FakePictures::pathOf(map.diskPicture), root.full("data\\disk.png"));
  EXPECT_EQ(FakePictures::pathOf(map.minicardsPicture), root.full("data\\QuickBattle\\map1\\minicards.png"));
  // Six come from the drawing (background, foreground, one outline, three greys) and five are the
  // flag, shield, arrow, disk and minicards.
  EXPECT_EQ(pictures.live(), 11);

  // A reload, and a second load without release, leave as many pictures as one load.
  map.ReloadMap();
  EXPECT_EQ(pictures.live(), 11);
  map.LoadMap();
  EXPECT_EQ(pictures.live(), 11);
  map.ReleaseMap();
  EXPECT_EQ(pictures.live(), 0);
  // The pointers must be cleared on release, since a second release relies on them to know that
  // nothing is left.
  EXPECT_EQ(map.backgroundPicture, nullptr);
  EXPECT_EQ(map.greyPictures[0], nullptr);
  EXPECT_EQ(map.minicardsPicture, nullptr);
  map.ReleaseMap();  // twice: nothing deleted twice
}

// Different ids can mean the same slot: "map1" replaces the "background" picture and "shadow"
// replaces "grey_0". The replaced picture must be deleted at once, because no pointer to it
// remains for ReleaseMap. The id "fg" does not fill the foreground slot.
TEST_F(MapDrawingFiles, ASlotNamedTwiceKeepsTheLaterPictureAndReleasesTheFirst) {
  writeDrawing(
      "<g id=\"map\"><image id=\"background\" xlink:href=\"a.png\"/><image id=\"fg\" xlink:href=\"b.png\"/>"
      "<image id=\"map1\" xlink:href=\"c.png\"/></g>"
      "<g id=\"layer0\"><image id=\"grey_0\" xlink:href=\"g1.png\"/><image id=\"shadow\" x=\"7\" y=\"8\" "
      "xlink:href=\"g2.png\"/><image id=\"outline_0\" xlink:href=\"o1.png\"/><image id=\"outline_1\" "
      "xlink:href=\"o2.png\"/></g>");
  MapManager map;
  map.LoadMap();
  EXPECT_EQ(FakePictures::pathOf(map.backgroundPicture), root.full(std::string(kFolder) + "c.png"));
  EXPECT_EQ(map.foregroundPicture, nullptr);
  EXPECT_EQ(FakePictures::pathOf(map.greyPictures[0]), root.full(std::string(kFolder) + "g2.png"));
  // The position changes along with the picture: the first grey had none, and the 7 comes from the
  // later one.
  EXPECT_EQ(map.greyPositions[0].x, 7.0f);
  EXPECT_EQ(FakePictures::pathOf(map.outlinePictures[0]), root.full(std::string(kFolder) + "o2.png"));
  EXPECT_EQ(pictures.live(), 3 + 5);  // background, grey, outline and the five map pictures
  map.ReleaseMap();
  EXPECT_EQ(pictures.live(), 0);
}

TEST_F(MapDrawingFiles, PictureNamesLeadingOutsideTheMapFolderAreRefused) {
  struct Case {
    const char* name;
    bool inside;
  };
  // Two dots count when they form a whole part of the path, so "..x.png" and "a..b/c.png" pass. A
  // leading slash of either kind, a drive letter with or without a slash, and an empty name are
  // refused. Even "img/..", which leads back only to the folder itself, is refused.
  const Case cases[] = {
      {"ok.png", true},           {"img/ok.png", true},      {"img\\ok.png", true},  {"..x.png", true},
      {"a..b/c.png", true},       {"../x.png", false},       {"..\\x.png", false},   {"img/../../x.png", false},
      {"img/..", false},          {"/etc/passwd", false},    {"\\x.png", false},     {"C:\\x.png", false},
      {"c:x.png", false},         {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPictureNameInside(c.name), c.inside) << c.name;

  writeDrawing(
      "<g id=\"map\"><image id=\"background\" xlink:href=\"../../../flag.png\"/></g>"
      "<g id=\"layer0\"><image id=\"grey_0\" xlink:href=\"/etc/hosts\"/><image id=\"outline_0\"/></g>");
  LogCapture log;
  MapManager map;
  map.LoadMap();
  EXPECT_EQ(map.RegionCount(), 1);
  // Looks at the paths that were actually requested, so a refused name must be stopped before
  // loading and not just reported in the log.
  for (const std::string& path : pictures.loads()) {
    EXPECT_EQ(path.find(".."), std::string::npos) << path;
    EXPECT_EQ(path.find("hosts"), std::string::npos) << path;
  }
  EXPECT_TRUE(log.contains("../../../flag.png"));
  EXPECT_TRUE(log.contains("/etc/hosts"));
  // The slots hold empty pictures that draw nothing.
  EXPECT_EQ(FakePictures::pathOf(map.backgroundPicture), "");
  EXPECT_EQ(FakePictures::pathOf(map.greyPictures[0]), "");
  map.ReleaseMap();
}

// With a background not known to be opaque, the order matters: first a fill of the whole 800 x 600
// screen, then the picture in its own size at the scroll, cut to whole pixels (-120.75 gives
// -120).
TEST_F(MapDrawingFiles, BackgroundAndForegroundDrawing) {
  pictures.sizes = {{"sea.png", {1400, 900}}};
  scrollTo(-120.75f, 0);
  writeDrawing("<g id=\"map\"><image id=\"background\" xlink:href=\"sea.png\"/></g>");
  MapManager map;
  map.LoadMap();
  // Drops whatever was recorded before, so that the counts below cover the drawing calls alone.
  pictures.clearCalls();
  map.DrawBackground();
  map.DrawForeground();  // no foreground: nothing
  const int bg = FakePictures::idOf(map.backgroundPicture);
  ASSERT_EQ(pictures.calls().size(), 2u);
  const gametest::PictureCall& fill = pictures.calls()[0];
  EXPECT_EQ(fill.what, "fill");
  EXPECT_EQ(fill.picture, bg);
  EXPECT_EQ(fill.c, 800.0f);
  EXPECT_EQ(fill.d, 600.0f);
  const gametest::PictureCall& draw = pictures.calls()[1];
  EXPECT_EQ(draw.what, "draw");
  EXPECT_EQ(draw.picture, bg);
  EXPECT_EQ(draw.c, 1400.0f);
  EXPECT_EQ(draw.d, 900.0f);
  EXPECT_EQ(draw.dx, -120);
  EXPECT_EQ(draw.dy, 0);

  // With a foreground, it is drawn with the background's size at the scroll.
  writeDrawing(
      "<g id=\"map\"><image id=\"background\" xlink:href=\"sea.png\"/>"
      "<image id=\"foreground\" xlink:href=\"f.png\"/></g>");
  // Reads the rewritten file and loads new pictures, so the foreground's id is asked for after
  // this and the earlier background id is not used again.
  map.ReloadMap();
  pictures.clearCalls();
  map.DrawForeground();
  ASSERT_EQ(pictures.calls().size(), 1u);
  EXPECT_EQ(pictures.calls()[0].picture, FakePictures::idOf(map.foregroundPicture));
  EXPECT_EQ(pictures.calls()[0].c, 1400.0f);
  map.ReleaseMap();
}

// The fill can be left out when the picture is opaque and covers the screen: neither scroll value
// is above 0, and scroll plus picture size reaches 800 across and 600 down.
TEST_F(MapDrawingFiles, AnOpaqueBackgroundOverTheWholeScreenIsDrawnAloneWithoutBlending) {
  pictures.sizes = {{"sea.png", {1400, 900}}, {"glass.png", {1400, 900}}};
  pictures.opaqueFiles = {"sea.png"};
  struct Case {
    const char* picture;
    float scrollX, scrollY;
    bool alone;  // drawn alone without blending, else over the white fill
  };
  // At -600 the right edge is at 1400 - 600 = 800, exactly enough; at -601 it is at 799 and one
  // column stays open. Downwards, 900 - 300 = 600 is enough and 900 - 301 = 599 is not. A scroll
  // of 0.5 becomes 0 and still covers.
  const Case cases[] = {
      {"sea.png", -120.75f, 0, true},
      {"sea.png", -600, -300, true},   // its right and bottom edges on the screen's
      {"sea.png", 1, 0, false},        // a column of white on the left
      {"sea.png", 0, 0.5f, true},      // the scroll is taken in whole pixels
      {"sea.png", 0, 1, false},
      {"sea.png", -601, 0, false},     // a column on the right
      {"sea.png", 0, -301, false},     // a row at the bottom
      {"glass.png", -120, 0, false},   // not opaque
  };
  for (const Case& c : cases) {
    writeDrawing(std::string("<g id=\"map\"><image id=\"background\" xlink:href=\"") + c.picture + "\"/></g>");
    MapManager map;
    map.LoadMap();
    // Set after loading, which shows that the choice between the two ways is made at each drawing
    // and not stored with the map.
    scrollTo(c.scrollX, c.scrollY);
    pictures.clearCalls();
    map.DrawBackground();
    const int bg = FakePictures::idOf(map.backgroundPicture);
    const std::string what = c.picture + std::string(" at ") + std::to_string(c.scrollX) + ", " + std::to_string(c.scrollY);
    if (c.alone) {
      ASSERT_EQ(pictures.calls().size(), 1u) << what;
      EXPECT_EQ(pictures.calls()[0].what, "opaque") << what;
    } else {
      ASSERT_EQ(pictures.calls().size(), 2u) << what;
      EXPECT_EQ(pictures.calls()[0].what, "fill") << what;
      EXPECT_EQ(pictures.calls()[1].what, "draw") << what;
    }
    // The picture is the last call in both ways, so the checks on size and position serve both.
    const gametest::PictureCall& draw = pictures.calls().back();
    EXPECT_EQ(draw.picture, bg) << what;
    EXPECT_EQ(draw.c, 1400.0f) << what;
    EXPECT_EQ(draw.d, 900.0f) << what;
    EXPECT_EQ(draw.dx, static_cast<int>(c.scrollX)) << what;
    EXPECT_EQ(draw.dy, static_cast<int>(c.scrollY)) << what;
    map.ReleaseMap();
    EXPECT_FALSE(map.backgroundOpaque) << "released with its picture";
  }
}

// Pictures are optional for the rules of the map: without a background the size stays 0 and
// nothing is drawn, yet the region outlines still answer.
TEST_F(MapDrawingFiles, DrawingWithoutBackgroundOrWithoutPictures) {
  writeDrawing("<g id=\"layer0\"><path d=\"M 0,0 L 10,0 L 10,10 L 0,10 L 5,5\"/></g>");
  LogCapture log;
  MapManager map;
  map.LoadMap();
  EXPECT_EQ(map.RegionCount(), 1);
  EXPECT_EQ(map.mapWidth, 0);
  EXPECT_TRUE(log.contains("no background"));
  pictures.clearCalls();
  map.DrawBackground();
  map.DrawForeground();
  EXPECT_TRUE(pictures.calls().empty());
  EXPECT_TRUE(map.IsPointInRegion(0, Vec3(5, 5, 0)));
  // The one region has index 0, so 1 is the first index past the end. Both it and -1 must answer
  // false without reading the list.
  EXPECT_FALSE(map.IsPointInRegion(1, Vec3(5, 5, 0)));
  EXPECT_FALSE(map.IsPointInRegion(-1, Vec3(5, 5, 0)));
  map.ReleaseMap();
}

TEST_F(MapDrawingFiles, RegionTestUsesTheViewScrollAndTheRegionIndex) {
  scrollTo(0, 0);
  // Written as it comes and not through svg(), which would put a second root around it.
  root.write(std::string(kFolder) + "drawing.svg", gametest::squaresDrawing(3));
  MapManager map;
  map.LoadMap();
  ASSERT_EQ(map.RegionCount(), 3);
  EXPECT_TRUE(map.IsPointInRegion(1, Vec3(40, 10, 0)));  // region 1: 30..50
  EXPECT_FALSE(map.IsPointInRegion(0, Vec3(40, 10, 0)));
  // The same screen point now means drawing x 40 + 30 = 70, which lies in region 2 and no longer
  // in region 1.
  scrollTo(-30, 0);
  EXPECT_TRUE(map.IsPointInRegion(0, Vec3(40, 10, 0)) == false);
  EXPECT_TRUE(map.IsPointInRegion(2, Vec3(40, 10, 0)));
  // The anchor stays in drawing coordinates: it is 70 with the view scrolled by -30, so the scroll
  // is applied when testing and not written into the groups.
  EXPECT_EQ(map.regionGroups[2].anchor.x, 70.0f);
  map.ReleaseMap();
}

}  // namespace
