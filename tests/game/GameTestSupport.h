// Helpers of the game tests: a private folder that stands for the program folder, fixture files
// written into it by name (with '\' separators, as the game names them), and a log capture.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "GameHost.h"

namespace gametest {

/** A fresh folder, made the game's file root for the test's life, removed afterwards. */
class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::string& path() const { return path_; }
  /** The platform path of a name given with '\' separators. */
  std::string full(const std::string& relative) const;
  /** Writes `content` as it stands (binary) to `relative`, making its folders. */
  void write(const std::string& relative, const std::string& content) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  void makeFolder(const std::string& relative) const;

 private:
  std::string path_;
};

/** A name given with '\' or '/' separators in the platform's form. */
std::string platformName(std::string name);

/**
 * A drawing of `count` square regions of 20 x 20 pixels, region k at (30 (k mod 7), 30 (k / 7)),
 * each with a grey and an outline picture and its anchor at its centre; the map group names
 * "background.png".
 */
std::string squaresDrawing(int count);

/**
 * The game's host for a test, installed for the object's life: it answers from its fields and
 * records what the game asks of the program. One at a time.
 */
class TestHost {
 public:
  TestHost();
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  int width = 1024, height = 768;
  std::string resolution = "1024x768";
  int mouseX = -1, mouseY = -1;
  /** Keys held down until the game waits for their release. */
  std::vector<int> keysDown;
  std::vector<bool> sounds;  // true: the success sound
  bool busyCursor = false;
  std::vector<std::string> captions;
  int polls = 0, cursorsDrawn = 0, stamps = 0;
  int32_t options[kHostOptionCount];

 private:
  static TestHost* current_;
  friend struct TestHostCalls;
};

/** Restores the game selection globals when it goes. */
class SelectionGuard {
 public:
  SelectionGuard();
  ~SelectionGuard();

 private:
  int saved_[5];
};

/** Selects quick battle map `number` with no campaign map. */
void selectQuickBattle(int number);

/** Lines from a text in '\n' form, every line ended by "\r" as the game's writers do. */
std::string crLines(const std::vector<std::string>& lines);

/**
 * While it lives no file of the process grows beyond `bytes`, as a full disk stops a write
 * half-way: a write past the limit fails. Only where the system offers such a limit (POSIX);
 * elsewhere `active()` is false and nothing is limited.
 */
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
  long previous_[2] = {0, 0};
  void (*previousSignal_)(int) = nullptr;
};

/** Captures the engine's log lines while it lives. */
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(const std::string& part) const;

 private:
  static void collect(void* self, const char* line);
  std::string path_;
  std::FILE* file_ = nullptr;
  std::vector<std::string> lines_;
};

/** One call made on a fake picture. */
struct PictureCall {
  int picture;       // id of the picture
  std::string what;  // "fill", "draw", "opaque", "scaled" or "transformed"
  float a, b, c, d;  // the rectangle (fill: x1 y1 x2 y2; draw, opaque and scaled: source)
  int dx, dy;        // draw and opaque: destination
  // scaled and transformed: the destination as given, the zoom, the tint and the alpha; fill: the colour
  float x = 0, y = 0, zoom = 1, r = 1, g = 1, bl = 1, alpha = 1;
  float angle = 0;  // transformed: the turn in degrees
};

/**
 * Installs picture operations that record instead of drawing, for the life of the object.
 * A picture loaded from a file whose name ends with a key of `sizes` reports that size.
 */
class FakePictures {
 public:
  FakePictures();
  ~FakePictures();
  FakePictures(const FakePictures&) = delete;
  FakePictures& operator=(const FakePictures&) = delete;

  int live() const { return live_; }
  int created() const { return created_; }
  /** Full paths of every load, in order. */
  const std::vector<std::string>& loads() const { return loads_; }
  bool loaded(const std::string& suffix) const;
  const std::vector<PictureCall>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  /** The path a picture was loaded from ("" for an empty picture); for ids of KGraphic*. */
  static std::string pathOf(const void* picture);
  static int idOf(const void* picture);

  std::vector<std::pair<std::string, std::pair<float, float>>> sizes;
  /** Pictures loaded from a file whose name ends with one of these are opaque; their draws
      without blending are recorded as "opaque". */
  std::vector<std::string> opaqueFiles;

 private:
  static FakePictures* current_;
  int live_ = 0;
  int created_ = 0;
  std::vector<std::string> loads_;
  std::vector<PictureCall> calls_;
  friend struct FakePictureOps;
};

/** A map folder of a data folder, with the selection that loads it. */
struct DataMap {
  std::string name;  // "QuickBattle/map2", "Campaign/menu1_map0"
  int mode, number, campaignMap;
  /** Sets the game selection globals to this map. */
  void select() const;
};

/** The quick battle and campaign maps of `dataFolder` (those with a regions.txt). */
std::vector<DataMap> mapsOf(const std::string& dataFolder);

/** The default data folder of the tests (KELVARN_TEST_DATA), empty when unset. */
std::string testDataFolder();

}  // namespace gametest
