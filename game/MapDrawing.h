// The region geometry of an SVG drawing, shared by the map and the campaign screen: the reader
// of the drawing subset, the path and translate number rules, the point-in-region test and the
// check of the picture names a drawing gives.
//
// The subset: the first "svg" element; its "g" children with id "map" hold the background and
// foreground images (an image id beginning with "foreground" is the foreground, any other the
// background); a "g" whose id is "layer" followed by a number of 0 or more is a region group,
// numbered in document order, with its images and its "path" children (a path id beginning with
// "exclude" is a hole). A path's "d" lists the outline's vertices and ends with one more
// coordinate pair, the region's anchor, unless the path has a child "path" giving the anchor by
// its translate and "sodipodi:cx"/"sodipodi:cy".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Vec3.h"

namespace tinyxml2 {
class XMLElement;
}

/** Most region groups a drawing may give; further groups are skipped with a log line. */
constexpr int kMaxRegions = 42;

/** The folder of the campaign screen's drawing and of every picture it names. */
constexpr const char* kCampaignFolder = "data\\Campaign\\";

struct DrawingPolygon {
  std::vector<Vec3> points;  // vertices in file order, then the first vertex again (z = 0)
  uint8_t exclude;           // 1 for a hole of the region

  explicit DrawingPolygon(uint8_t excludeFlag) : exclude(excludeFlag) {}
};

struct DrawingGroup {
  std::vector<DrawingPolygon> polygons;
  Vec3 anchor;  // the region's reference point, map pixels; (0, 0) until a path sets it

  DrawingGroup() : anchor(0.0f, 0.0f, 0.0f) {}
};

/** What the reader hands to its owner for each image of the drawing. */
enum class DrawingImageKind { Background, Foreground, Region };

/**
 * Called for every image: its kind, the index of the region group it belongs to (kind Region;
 * the group is appended after its images), and the element (for its id, position and href).
 */
using DrawingImageHandler = void (*)(void* owner, DrawingImageKind kind, int region,
                                     const tinyxml2::XMLElement* image);

/**
 * Reads the drawing at the full path into `groups` (emptied first). False only when the
 * document cannot be loaded; `groups` is then empty.
 */
bool ReadDrawing(const char* fullPath, std::vector<DrawingGroup>& groups, DrawingImageHandler onImage, void* owner);

/** The same from a text held in memory. */
bool ReadDrawingText(const char* text, std::vector<DrawingGroup>& groups, DrawingImageHandler onImage, void* owner);

/**
 * Splits a "d" text into its numbers: `numbers` gets every number, the one still being read at
 * the end included; the result is the count of numbers that a separator ended.
 */
size_t TokenizePathData(const char* d, std::vector<double>& numbers);

/**
 * Fills a polygon and the anchor from a "d" text: the vertex pairs, the first vertex repeated,
 * and the last coordinate pair as the anchor (also when the text ends with a separator). A text
 * with fewer than two numbers gives no points and leaves the anchor.
 */
void BuildPolygonFromPathData(const char* d, DrawingPolygon& polygon, Vec3& anchor);

/**
 * The two numbers of the text after "translate", each truncated toward zero: "(12.7,-30.2)"
 * gives (12, -30). A missing second value is 0; values after the second are ignored.
 */
bool ParseTranslate(const char* text, float* x, float* y);

/** Top-left corner of an image: its "x" and "y" truncated, or its translate when one lacks. */
Vec3 ReadImagePosition(const tinyxml2::XMLElement* image);

/** True when the screen point lies in the group with the view scroll (sx, sy). */
bool IsPointInGroup(const DrawingGroup& group, const Vec3& point, float sx, float sy);

/**
 * True when a picture name from a drawing stays inside its folder: not empty, no drive or
 * leading separator, no ".." part.
 */
bool IsPictureNameInside(const char* name);

/** A double truncated toward zero and clamped to 32 bits. */
int32_t TruncateToInt(double value);
