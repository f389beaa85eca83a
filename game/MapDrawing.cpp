/*
 * Turns the SVG subset into region groups, each a list of polygons with one anchor, and answers
 * which group a screen point hits. Both readers empty the result, parse the text and share one
 * walk over the document, which hands each image element to the caller's handler as it is met. A
 * region's index is the number of groups kept so far, so its images are reported before the group
 * itself is in the vector. Numbers are parsed as double and clamped before they are narrowed.
 * Nothing is remembered between calls.
 */
#include "MapDrawing.h"

#include <tinyxml2.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "GameLimits.h"
#include "KLog.h"
#include "KeyValueReader.h"
#include "TextFields.h"

namespace {

// Null text gives false, so a missing attribute can be passed in directly.
bool startsWith(const char* text, const char* prefix) {
  return text != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool isNumberCharacter(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// "layer" followed by a number of 0 or more ("layerA" and "layer" read as 0).
bool isRegionGroupId(const char* id) {
  // The 5 steps over the letters of "layer". A negative number, as in "layer-1", makes the id no
  // region group.
  return startsWith(id, "layer") && ParseDecimal(id + 5) >= 0;
}

// A coordinate held within the drawings' limit: the map adds anchors to its scroll and to the
// labels' offsets in 32 bits, so a coordinate near the float range would overflow there.
float toCoordinate(double value) {
  constexpr double limit = kMaxDrawingCoordinate;
  // Compared while still a double: converting a value beyond float's range would be undefined.
  if (value > limit) return static_cast<float>(limit);
  if (value < -limit) return static_cast<float>(-limit);
  return static_cast<float>(value);
}

// Anchor from the path's child path: its translate, moved by its sodipodi centre.
void readChildAnchor(const tinyxml2::XMLElement* child, Vec3& anchor) {
  // Without a translate these stay 0 and the centre alone gives the anchor. A translate of (10,5)
  // with a centre of 100.7 and 20 gives (110, 25).
  float x = 0.0f, y = 0.0f;
  const char* transform = child->Attribute("transform");
  if (startsWith(transform, "translate")) ParseTranslate(transform + 9, &x, &y);
  // Summed as double, because two values near the 32-bit limits would overflow an int.
  double ax = x, ay = y;
  if (const char* cx = child->Attribute("sodipodi:cx")) ax += TruncateToInt(ParseDecimalValue(cx));
  if (const char* cy = child->Attribute("sodipodi:cy")) ay += TruncateToInt(ParseDecimalValue(cy));
  anchor.x = toCoordinate(ax);
  anchor.y = toCoordinate(ay);
}

void readRegionGroup(const tinyxml2::XMLElement* g, int region, DrawingGroup& group, DrawingImageHandler onImage,
                     void* owner) {
  for (const tinyxml2::XMLElement* image = g->FirstChildElement("image"); image;
       image = image->NextSiblingElement("image")) {
    onImage(owner, DrawingImageKind::Region, region, image);
  }
  for (const tinyxml2::XMLElement* path = g->FirstChildElement("path"); path;
       path = path->NextSiblingElement("path")) {
    group.polygons.emplace_back(0);
    // The reference holds only until the next emplace_back, which may move the polygons.
    DrawingPolygon& polygon = group.polygons.back();
    const char* d = path->Attribute("d");
    // Works on a copy that starts from the group's current anchor, so a path without coordinates
    // changes nothing. When several paths give an anchor the last one wins, holes included.
    Vec3 anchor = group.anchor;
    BuildPolygonFromPathData(d ? d : "", polygon, anchor);
    if (startsWith(path->Attribute("id"), "exclude")) polygon.exclude = 1;
    if (const tinyxml2::XMLElement* child = path->FirstChildElement("path")) readChildAnchor(child, anchor);
    group.anchor = anchor;
  }
}

bool readDocument(tinyxml2::XMLDocument& document, std::vector<DrawingGroup>& groups, DrawingImageHandler onImage,
                  void* owner) {
  const tinyxml2::XMLElement* svg = document.FirstChildElement("svg");
  if (svg == nullptr) return true;  // a document without drawing: no regions, no pictures
  bool warnedTooMany = false;
  for (const tinyxml2::XMLElement* g = svg->FirstChildElement("g"); g; g = g->NextSiblingElement("g")) {
    const char* id = g->Attribute("id");
    if (id == nullptr) continue;
    if (std::strcmp(id, "map") == 0) {
      for (const tinyxml2::XMLElement* image = g->FirstChildElement("image"); image;
           image = image->NextSiblingElement("image")) {
        const bool foreground = startsWith(image->Attribute("id"), "foreground");
        onImage(owner, foreground ? DrawingImageKind::Foreground : DrawingImageKind::Background, -1, image);
      }
    } else if (isRegionGroupId(id)) {
      // Tested before the group's images are reported, so the handler never gets an index of
      // kMaxRegions or more and can use it for arrays of that size.
      if (groups.size() >= static_cast<size_t>(kMaxRegions)) {
        if (!warnedTooMany) logMessage("Drawing: more than %d region groups, group %.64s and later skipped WARNING", kMaxRegions, id);
        warnedTooMany = true;
        continue;
      }
      // The index follows document order, not the number in the id: if "layer7" is the first
      // group, it becomes region 0.
      const int region = static_cast<int>(groups.size());
      DrawingGroup group;
      readRegionGroup(g, region, group, onImage, owner);
      groups.push_back(std::move(group));
    }
  }
  return true;
}

}  // namespace

int32_t TruncateToInt(double value) {
  if (!(value == value)) return 0;  // NaN
  // Both limits are tested before the cast, since converting an out-of-range double to an integer
  // is undefined.
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(value);
}

bool ReadDrawing(const char* fullPath, std::vector<DrawingGroup>& groups, DrawingImageHandler onImage, void* owner) {
  // Emptied before anything can fail, so a false result never leaves an earlier drawing's groups
  // behind.
  groups.clear();
  // Read under the text readers' size limit: a drawing file of any size would be taken into
  // memory whole, and then again as its document.
  KeyValueReader reader;
  size_t size = 0;
  const char* text = reader.ReadWhole(fullPath, &size);
  if (text == nullptr) return false;
  tinyxml2::XMLDocument document;
  if (document.Parse(text, size) != tinyxml2::XML_SUCCESS) return false;
  return readDocument(document, groups, onImage, owner);
}

bool ReadDrawingText(const char* text, std::vector<DrawingGroup>& groups, DrawingImageHandler onImage, void* owner) {
  groups.clear();
  tinyxml2::XMLDocument document;
  if (text == nullptr || document.Parse(text) != tinyxml2::XML_SUCCESS) return false;
  return readDocument(document, groups, onImage, owner);
}

size_t TokenizePathData(const char* d, std::vector<double>& numbers) {
  numbers.clear();
  size_t ended = 0;
  std::string current;
  for (const char* p = d ? d : ""; *p; ++p) {
    const char c = *p;
    if (c == ' ' || c == ',') {
      // Runs of separators, such as a comma and a space, end one number only; the empty ones
      // between add nothing.
      if (!current.empty()) {
        numbers.push_back(ParseDecimalValue(current.c_str()));
        current.clear();
        ++ended;
      }
    } else if (isNumberCharacter(c)) {
      current.push_back(c);
    }
    // 'M', 'L', 'z' and every other character are skipped.
  }
  // This last number is stored but not counted in the result. The difference tells
  // BuildPolygonFromPathData that the text stopped inside a number.
  if (!current.empty()) numbers.push_back(ParseDecimalValue(current.c_str()));
  return ended;
}

void BuildPolygonFromPathData(const char* d, DrawingPolygon& polygon, Vec3& anchor) {
  std::vector<double> n;
  // For "M 10,20 30,40 50,60 5,6", n holds 8 numbers and c is 7, as the final 6 has no separator
  // after it. The loop takes the pairs at 0, 2 and 4 and stops at 6, so (5, 6) becomes the anchor
  // and not a vertex.
  const size_t c = TokenizePathData(d, n);
  polygon.points.clear();
  // Also guards the reads of n[0], n[1] and n[n.size() - 2] below.
  if (n.size() < 2) return;
  for (size_t i = 0; i + 1 < c; i += 2) {
    polygon.points.emplace_back(toCoordinate(n[i]), toCoordinate(n[i + 1]), 0.0f);
  }
  polygon.points.emplace_back(toCoordinate(n[0]), toCoordinate(n[1]), 0.0f);
  // The last coordinate pair: the number left at the end when there is one, else the last two
  // that separators ended.
  anchor.x = toCoordinate(n[n.size() - 2]);
  anchor.y = toCoordinate(n[n.size() - 1]);
}

bool ParseTranslate(const char* text, float* x, float* y) {
  int values[2] = {0, 0};
  int count = 0;
  std::string current;
  for (const char* p = text ? text : ""; *p; ++p) {
    const char c = *p;
    if (isNumberCharacter(c)) {
      current.push_back(c);
    } else if (c == ',' || c == ')') {
      // A number is stored when ',' or ')' ends it, so "(5)" gives (5, 0). Values after the second
      // are counted but not kept.
      if (count < 2) values[count] = TruncateToInt(ParseDecimalValue(current.c_str()));
      ++count;
      current.clear();
    }
  }
  *x = static_cast<float>(values[0]);
  *y = static_cast<float>(values[1]);
  return true;
}

Vec3 ReadImagePosition(const tinyxml2::XMLElement* image) {
  Vec3 position(0.0f, 0.0f, 0.0f);
  const char* x = image->Attribute("x");
  const char* y = image->Attribute("y");
  if (x) position.x = static_cast<float>(TruncateToInt(ParseDecimalValue(x)));
  if (y) position.y = static_cast<float>(TruncateToInt(ParseDecimalValue(y)));
  const char* transform = image->Attribute("transform");
  // One missing attribute is enough for the translate to replace both coordinates, even the one
  // that was read above.
  if ((x == nullptr || y == nullptr) && startsWith(transform, "translate")) {
    ParseTranslate(transform + 9, &position.x, &position.y);
  }
  return position;
}

namespace {

// The winding of the polygon around the point, truncated: about ±6 inside, 0 outside. A point
// strictly outside the polygon's bounding box has winding 0 and is answered without the angles;
// each vertex's angle is taken once and serves both of its edges.
bool polygonContains(const DrawingPolygon& polygon, const Vec3& point, const Vec3& scroll) {
  const size_t m = polygon.points.size();
  if (m == 0) return false;
  // The bounding box is in map pixels, so the scroll is taken off the point. The angles below add
  // it to the vertices instead, which gives the same differences.
  const Vec3 p = point - scroll;
  float minX = polygon.points[0].x, maxX = minX, minY = polygon.points[0].y, maxY = minY;
  for (const Vec3& v : polygon.points) {
    minX = v.x < minX ? v.x : minX;
    maxX = v.x > maxX ? v.x : maxX;
    minY = v.y < minY ? v.y : minY;
    maxY = v.y > maxY ? v.y : maxY;
  }
  if (p.x < minX || p.x > maxX || p.y < minY || p.y > maxY) return false;

  double sum = 0.0;
  const Vec3 first = polygon.points[0] + scroll - point;
  double angleA = std::atan2(static_cast<double>(first.y), static_cast<double>(first.x));
  for (size_t i = 0; i < m; ++i) {
    const Vec3 b = polygon.points[(i + 1) % m] + scroll - point;
    const double angleB = std::atan2(static_cast<double>(b.y), static_cast<double>(b.x));
    // The step must be the short way round. Going from angle 3.0 to -3.0 gives -6.0, which the
    // loop turns into about 0.283; otherwise an edge crossing atan2's jump would spoil the sum.
    double step = angleB - angleA;
    while (step > 3.1415927410125732) step -= 6.2831854820251465;
    while (step < -3.1415927410125732) step += 6.2831854820251465;
    sum += step;
    angleA = angleB;
  }
  // A full turn of about 6.283 truncates to 6 and passes the test; rounding noise around 0
  // truncates to 0. The absolute value accepts both drawing directions.
  const int32_t t = TruncateToInt(sum);
  return std::fabs(static_cast<float>(t)) >= 3.1415927f;
}

}  // namespace

bool IsPointInGroup(const DrawingGroup& group, const Vec3& point, float sx, float sy) {
  const Vec3 scroll(sx, sy, 0.0f);
  const Vec3 p(point.x, point.y, 0.0f);
  bool inside = false;
  // Outlines are searched first and holes second, so a hole removes the point wherever its path
  // stands in the file.
  for (const DrawingPolygon& polygon : group.polygons) {
    if (polygon.exclude == 0 && polygonContains(polygon, p, scroll)) {
      inside = true;
      break;
    }
  }
  if (!inside) return false;
  for (const DrawingPolygon& polygon : group.polygons) {
    if (polygon.exclude != 0 && polygonContains(polygon, p, scroll)) return false;
  }
  return true;
}

bool IsPictureNameInside(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (name[0] == '\\' || name[0] == '/') return false;
  if (std::strchr(name, ':') != nullptr) return false;  // a drive, or a stream of another file
  // No ".." part between separators.
  const char* part = name;
  // The loop also handles the terminating zero, so the last part is checked too: "a/.." is
  // refused, while "..a" has three characters and passes.
  for (const char* p = name;; ++p) {
    if (*p == '\\' || *p == '/' || *p == '\0') {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == '\0') break;
      part = p + 1;
    }
  }
  return true;
}
