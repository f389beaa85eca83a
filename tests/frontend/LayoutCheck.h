// What the checks of the 800 x 600 screens share: boxes of pictures, texts and click areas, the
// game font's text widths, the sizes of the default data's pictures and its longest names, and a
// screen that collects boxes and checks them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GameGlyphs.h"
#include "GameTestSupport.h"
#include "KImage.h"

namespace layoutcheck {

namespace fs = std::filesystem;


constexpr int W = 800, H = 600;

struct Box {
  std::string what;
  int x1, y1, x2, y2;
};

/** A screen rectangle (of the game's or of the menus' kind) as a box. */
template <typename Rect>
Box boxOf(const std::string& what, const Rect& r) {
  return Box{what, r.x1, r.y1, r.x2, r.y2};
}

inline bool within(const Box& inner, const Box& outer) {
  return outer.x1 <= inner.x1 && inner.x2 <= outer.x2 && outer.y1 <= inner.y1 && inner.y2 <= outer.y2;
}
inline bool overlap(const Box& a, const Box& b) { return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2; }

inline std::string show(const Box& b) {
  char text[200];
  std::snprintf(text, sizeof text, "%s (%d, %d)-(%d, %d)", b.what.c_str(), b.x1, b.y1, b.x2, b.y2);
  return text;
}

/** The width of a text in the game font. */
inline int textWidth(const std::string& text) {
  static GlyphRecord table[kGameGlyphCount + 1];
  static bool built = false;
  if (!built) BuildGameGlyphTable(table), built = true;
  int width = 0;
  for (unsigned char c : text) {
    for (const GlyphRecord& g : table) {
      if (g.character == 0) break;
      if (g.character == c) {
        width += g.advance;
        break;
      }
    }
  }
  return width;
}

// A line of the font: its glyphs' ink fits the 15 pixels by which the screens set lines apart.
constexpr int kLine = 15;
inline Box text(const std::string& what, const std::string& t, int x, int y) { return Box{what + " \"" + t + "\"", x, y, x + textWidth(t), y + kLine}; }
inline Box textRight(const std::string& what, const std::string& t, int right, int y) {
  return Box{what + " \"" + t + "\"", right - textWidth(t), y, right, y + kLine};
}
inline Box centred(const std::string& what, const std::string& t, int centre, int y) {
  const int w = textWidth(t);
  return Box{what + " \"" + t + "\"", centre - w / 2, y, centre - w / 2 + w, y + kLine};
}

/** Width and height of a PNG of the data folder. */
inline std::pair<int, int> pngSize(const std::string& relative) {
  std::ifstream in(fs::path(gametest::testDataFolder()) / relative, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  auto be = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  return in ? std::make_pair(be(16), be(20)) : std::make_pair(0, 0);
}

/**
 * The values of the lines beginning with `key` in `file` of every map whose folder name begins
 * with `maps` ("QuickBattle/", "Campaign/"; "" for all).
 */
inline std::vector<std::string> valuesOf(const std::string& file, const std::string& key, const std::string& maps = "") {
  std::vector<std::string> values;
  for (const gametest::DataMap& map : gametest::mapsOf(gametest::testDataFolder())) {
    if (map.name.rfind(maps, 0) != 0) continue;
    std::ifstream in(fs::path(gametest::testDataFolder()) / map.name / file, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(all.begin(), all.end(), '\r', '\n');
    size_t at = 0;
    while (at < all.size()) {
      const size_t end = std::min(all.find('\n', at), all.size());
      const std::string line = all.substr(at, end - at);
      if (line.rfind(key, 0) == 0) values.push_back(line.substr(key.size()));
      at = end + 1;
    }
  }
  return values;
}

/** The longest (in the font) value of the lines beginning with `key` in every map's `file`. */
inline std::string longestValue(const std::string& file, const std::string& key, const std::string& maps = "") {
  std::string longest;
  for (const std::string& value : valuesOf(file, key, maps)) {
    // A list of names: each name on its own.
    size_t from = 0;
    while (from <= value.size()) {
      const size_t comma = std::min(value.find(',', from), value.size());
      const std::string name = value.substr(from, comma - from);
      if (textWidth(name) > textWidth(longest)) longest = name;
      from = comma + 1;
    }
  }
  return longest;
}

/**
 * The lines a text takes wrapped in `width` pixels as the font wraps it: a line ends at the
 * last space before the text reaches the width (or where it reaches it, without a space).
 */
inline int wrappedLines(const std::string& text, int width) {
  int lines = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t rest = text.size() - start;
    size_t end = text.size();
    for (size_t n = 2; rest > 1; ++n) {
      const bool full = textWidth(text.substr(start, n)) >= width;
      if (n >= rest) break;
      if (full) {
        end = start + n - 1;
        for (size_t i = start + n - 1; i > start; --i) {
          if (text[i] == ' ') {
            end = i;
            break;
          }
        }
        break;
      }
    }
    ++lines;
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  return lines;
}

/** A picture of the default data (PNG or JPEG) as its pixels. */
class DataPicture {
 public:
  explicit DataPicture(const std::string& relative) {
    std::ifstream in(fs::path(gametest::testDataFolder()) / relative, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool png = relative.size() > 4 && relative.compare(relative.size() - 4, 4, ".png") == 0;
    image_ = std::make_unique<KImage>(bytes.data(), bytes.size(), png ? K_IMAGE_PNG : K_IMAGE_JPG);
    EXPECT_TRUE(image_->isValid()) << relative << " does not decode";
  }
  int width() const { return image_->getWidth(); }
  int height() const { return image_->getHeight(); }
  /** The pixel at (x, y), y from the top. */
  KImageColor at(int x, int y) const { return image_->getPixelColor(x, height() - 1 - y, true); }
  int brightness(int x, int y) const {
    const KImageColor c = at(x, y);
    return (c.r + c.g + c.b) / 3;
  }
  bool opaque(int x, int y) const { return !image_->hasAlpha() || at(x, y).a >= 200; }

 private:
  std::unique_ptr<KImage> image_;
};

/**
 * The generator's button plaque lies exactly on `b` in `picture`: its ink outline one pixel in
 * from the left and right edges and near the ends of the top and bottom edges, its light face
 * five pixels in.
 */
inline void expectPlaque(const DataPicture& picture, const Box& b) {
  const int midY = (b.y1 + b.y2) / 2, w = b.x2 - b.x1;
  const int inkAt[][2] = {{b.x1 + 1, midY}, {b.x2 - 2, midY}, {b.x1 + w / 8, b.y1 + 1}, {b.x2 - 1 - w / 8, b.y1 + 1},
                          {b.x1 + w / 8, b.y2 - 2}, {b.x2 - 1 - w / 8, b.y2 - 2}};
  for (const auto& p : inkAt) {
    EXPECT_TRUE(picture.opaque(p[0], p[1]) && picture.brightness(p[0], p[1]) < 120)
        << show(b) << ": no plaque's outline at " << p[0] << ", " << p[1];
  }
  for (int x : {b.x1 + 5, b.x2 - 6}) {
    EXPECT_GT(picture.brightness(x, midY), 160) << show(b) << ": no plaque's face at " << x << ", " << midY;
  }
}

/** `b` is a window cut into `picture`: transparent from its corners in, opaque just outside. */
inline void expectWindow(const DataPicture& picture, const Box& b) {
  for (int x : {b.x1, b.x2 - 1}) {
    for (int y : {b.y1, b.y2 - 1}) EXPECT_EQ(picture.at(x, y).a, 0) << show(b) << " at " << x << ", " << y;
  }
  for (int x : {b.x1 - 1, b.x2}) {
    for (int y : {b.y1 - 1, b.y2}) EXPECT_EQ(picture.at(x, y).a, 255) << show(b) << " at " << x << ", " << y;
  }
}

/** Collects the screen's boxes and checks them. */
class Screen {
 public:
  explicit Screen(Box area = Box{"the screen", 0, 0, W, H}) : area_(std::move(area)) {}
  /** A picture, text or click area that must lie inside the area. */
  void add(const Box& b, bool isText = false) {
    EXPECT_TRUE(within(b, area_)) << show(b) << " leaves " << show(area_);
    if (isText) texts_.push_back(b);
    else drawn_.push_back(b);
  }
  void addText(const Box& b) { add(b, true); }
  /** A click area and the picture it presses. */
  void click(const Box& area, const Box& picture) {
    add(area);
    EXPECT_TRUE(within(area, picture)) << show(area) << " is not over " << show(picture);
  }
  /** No text over another text or over the icons given. */
  void textsApart(const std::vector<Box>& icons = {}) {
    for (size_t i = 0; i < texts_.size(); ++i) {
      for (size_t j = i + 1; j < texts_.size(); ++j) {
        EXPECT_FALSE(overlap(texts_[i], texts_[j])) << show(texts_[i]) << " over " << show(texts_[j]);
      }
      for (const Box& icon : icons) EXPECT_FALSE(overlap(texts_[i], icon)) << show(texts_[i]) << " over " << show(icon);
    }
  }

 private:
  Box area_;
  std::vector<Box> drawn_, texts_;
};

}  // namespace layoutcheck
