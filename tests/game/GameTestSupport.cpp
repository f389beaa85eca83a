/*
 * Lets game code run in a test without a screen, real pictures or the program's own folder. Most
 * helpers are scope objects: the constructor redirects one global of the game or process (file
 * root, log output, picture operations, host, size limit), and the destructor puts it back. The
 * picture and host operations are plain functions with no context argument, so they reach the
 * living FakePictures or TestHost through a static current_ pointer. What the game does through
 * them is recorded in that object's fields for the test to read. Such an object must therefore
 * outlive the game calls that use it, and a second one would take over the pointer.
 */
#include "GameTestSupport.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "GamePaths.h"
#include "GamePictures.h"
#include "KLog.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

namespace gametest {

// Works on its own copy and changes both kinds of separator, so mixed names come out uniform:
// "save\\a/b" becomes "save/a/b" on POSIX. File names that are compared or opened go through here.
std::string platformName(std::string relative) {
  for (char& c : relative) {
    if (c == '\\' || c == '/') c = static_cast<char>(fs::path::preferred_separator);
  }
  return relative;
}

std::string squaresDrawing(int count) {
  std::string svg =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
      " <g id=\"map\"><image id=\"background\" x=\"0\" y=\"0\" xlink:href=\"background.png\"/></g>\n";
  for (int k = 0; k < count; ++k) {
    // Seven squares to a row, 30 pixels apart: k = 9 gives x = 30 * 2 = 60 and y = 30 * 1 = 30.
    const int x = 30 * (k % 7), y = 30 * (k / 7);
    char group[512];
    // The path's first four points are the corners and the fifth is the centre; for k = 9 they are
    // 60,30 80,30 80,50 60,50 and then 70,40. A longer template needs a larger buffer, as snprintf
    // cuts the text at 511 characters without an error.
    std::snprintf(group, sizeof group,
                  " <g id=\"layer%d\">\n"
                  "  <image id=\"grey_%d\" x=\"%d\" y=\"%d\" xlink:href=\"grey_%d.png\"/>\n"
                  "  <image id=\"outline_%d\" x=\"%d\" y=\"%d\" xlink:href=\"outline_%d.png\"/>\n"
                  "  <path id=\"region_%d\" d=\"M %d,%d L %d,%d L %d,%d L %d,%d L %d,%d\"/>\n"
                  " </g>\n",
                  k, k, x, y, k, k, x, y, k, k, x, y, x + 20, y, x + 20, y + 20, x, y + 20, x + 10, y + 10);
    svg += group;
  }
  return svg + "</svg>\n";
}

// The order of this list is the order in which the destructor reads saved_ by index; a new global
// has to be added to both and to the array's size.
SelectionGuard::SelectionGuard() : saved_{GameMode, MapNumber, CampaignMapChoice, CampaignMap, ChosenSaveSlot} {}

SelectionGuard::~SelectionGuard() {
  GameMode = saved_[0];
  MapNumber = saved_[1];
  CampaignMapChoice = saved_[2];
  CampaignMap = saved_[3];
  ChosenSaveSlot = saved_[4];
}

// ChosenSaveSlot stays as it was. Nothing is restored here, so a test that must leave the globals
// unchanged holds a SelectionGuard around the call.
void selectQuickBattle(int number) {
  GameMode = 0;
  MapNumber = number;
  CampaignMapChoice = -1;
  CampaignMap = -1;
}

TempRoot::TempRoot() {
  std::random_device device;
  std::mt19937 generator(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("kelvarn-game-" + std::to_string(generator()));
    std::error_code error;
    // create_directory returns true only when it made the folder, so a name already taken leads to
    // another attempt and two tests never share a folder.
    if (fs::create_directory(candidate, error)) {
      path_ = candidate.string();
      break;
    }
  }
  SetGameFileRoot(path_.c_str());
}

// The root is reset before the folder goes, so the game is not left pointing at a removed folder.
// The empty check covers a constructor that made no folder, and the error code keeps remove_all
// from throwing out of a destructor.
TempRoot::~TempRoot() {
  SetGameFileRoot(nullptr);
  std::error_code error;
  if (!path_.empty()) fs::remove_all(path_, error);
}

// The name must not begin with a separator: joining a rooted path would replace the test folder
// instead of extending it.
std::string TempRoot::full(const std::string& relative) const {
  return (fs::path(path_) / platformName(relative)).string();
}

void TempRoot::write(const std::string& relative, const std::string& content) const {
  const fs::path file = full(relative);
  fs::create_directories(file.parent_path());
  // Binary mode keeps "\r" and "\n" as given on every platform; an existing file is replaced, not
  // appended to.
  std::ofstream out(file, std::ios::binary);
  out << content;
}

// A file that cannot be opened reads as an empty string, the same as an empty file; exists() tells
// them apart.
std::string TempRoot::read(const std::string& relative) const {
  std::ifstream in(full(relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempRoot::exists(const std::string& relative) const { return fs::exists(full(relative)); }

void TempRoot::makeFolder(const std::string& relative) const { fs::create_directories(full(relative)); }

// The last line gets its "\r" too: {"a", "b"} gives "a\rb\r", and an empty list gives an empty
// string.
std::string crLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\r";
  return s;
}

#ifdef _WIN32
// Nothing is limited here and active_ keeps its false, which a test can check before it expects a
// write to fail.
FileSizeLimit::FileSizeLimit(long) {}
FileSizeLimit::~FileSizeLimit() {}
#else
FileSizeLimit::FileSizeLimit(long bytes) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  previous_[0] = static_cast<long>(limit.rlim_cur);
  previous_[1] = static_cast<long>(limit.rlim_max);
  // The write beyond the limit fails with EFBIG instead of ending the process.
  previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft one
  // again without special rights.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The limit is lifted before the signal's handling is restored; in the other order a write in
// between could still end the process.
FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  limit.rlim_cur = static_cast<rlim_t>(previous_[0]);
  limit.rlim_max = static_cast<rlim_t>(previous_[1]);
  if (active_) setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, previousSignal_ ? previousSignal_ : SIG_DFL);
}
#endif

LogCapture::LogCapture() {
  std::random_device device;
  path_ = (fs::temp_directory_path() / ("kelvarn-log-" + std::to_string(device()) + ".txt")).string();
  file_ = std::fopen(path_.c_str(), "w+b");
  // The log gets this object's address as the context for collect, so the object must stay in
  // place while it captures.
  setLogOutput(file_, &LogCapture::collect, this);
}

LogCapture::~LogCapture() {
  // The log lets go of the file before it is closed, so no later line is written to a closed file.
  setLogOutput(nullptr);
  if (file_) std::fclose(file_);
  std::error_code error;
  fs::remove(path_, error);
}

// The line is copied into a string, so the caller's buffer need only last for the call.
void LogCapture::collect(void* self, const char* line) { static_cast<LogCapture*>(self)->lines_.push_back(line); }

bool LogCapture::contains(const std::string& part) const {
  for (const std::string& line : lines_) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

namespace {
// Stands behind the KGraphic pointers the game holds. The game never gets a real KGraphic from
// these operations, so only they and pathOf and idOf may look inside one. The size stays 0 x 0
// until a loaded path matches a key of `sizes`.
struct FakePicture {
  int id;
  std::string path;
  float width = 0, height = 0;
  bool opaque = false;
};
FakePicture* fake(KGraphic* p) { return reinterpret_cast<FakePicture*>(p); }
}  // namespace

FakePictures* FakePictures::current_ = nullptr;

struct FakePictureOps {
  static KGraphic* create() {
    FakePictures& f = *FakePictures::current_;
    ++f.live_;
    // The counter is raised first, so ids start at 1 and 0 remains free for idOf's answer to a
    // null picture.
    FakePicture* p = new FakePicture{++f.created_, "", 0, 0};
    return reinterpret_cast<KGraphic*>(p);
  }
  static void load(KGraphic* picture, const char* path) {
    FakePictures& f = *FakePictures::current_;
    FakePicture* p = fake(picture);
    p->path = path;
    f.loads_.push_back(path);
    // Every key is tried, so the last match wins. Keys are plain endings compared as given:
    // "1.png" also matches "grey_11.png", and a key with separators must have them in the path's
    // form.
    for (const auto& size : f.sizes) {
      const std::string& key = size.first;
      // The length test comes first because the unsigned subtraction would wrap for a path shorter
      // than the key.
      if (p->path.size() >= key.size() && p->path.compare(p->path.size() - key.size(), key.size(), key) == 0) {
        p->width = size.second.first;
        p->height = size.second.second;
      }
    }
    for (const std::string& key : f.opaqueFiles) {
      if (p->path.size() >= key.size() && p->path.compare(p->path.size() - key.size(), key.size(), key) == 0) {
        p->opaque = true;
      }
    }
  }
  static bool opaque(KGraphic* p) { return fake(p)->opaque; }
  static void drawOpaque(KGraphic* p, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy) {
    FakePictures::current_->calls_.push_back({fake(p)->id, "opaque", sx1, sy1, sx2, sy2, dx, dy});
  }
  static float width(KGraphic* p) { return fake(p)->width; }
  static float height(KGraphic* p) { return fake(p)->height; }
  static void fill(KGraphic* p, float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
    // A fill has no destination, so dx and dy are 0; the colour goes into r, g, bl and alpha,
    // since b already names a rectangle edge.
    PictureCall call{fake(p)->id, "fill", x1, y1, x2, y2, 0, 0};
    call.r = r;
    call.g = g;
    call.bl = b;
    call.alpha = a;
    FakePictures::current_->calls_.push_back(call);
  }
  static void draw(KGraphic* p, float sx1, float sy1, float sx2, float sy2, int16_t dx, int16_t dy) {
    FakePictures::current_->calls_.push_back({fake(p)->id, "draw", sx1, sy1, sx2, sy2, dx, dy});
  }
  static void drawScaled(KGraphic* p, float sx1, float sy1, float sx2, float sy2, float dx, float dy, float zoom,
                         float r, float g, float b, float alpha) {
    // The destination is fractional here, so it is kept in x and y, and the whole-number dx and dy
    // stay 0.
    PictureCall call{fake(p)->id, "scaled", sx1, sy1, sx2, sy2, 0, 0};
    call.x = dx;
    call.y = dy;
    call.zoom = zoom;
    call.r = r;
    call.g = g;
    call.bl = b;
    call.alpha = alpha;
    FakePictures::current_->calls_.push_back(call);
  }
  static void drawTransformed(KGraphic* p, float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                              float zoom, float r, float g, float b, float alpha) {
    // drawScaled appends the record and the lines below relabel that same one, so a transformed
    // draw counts as one call.
    drawScaled(p, sx1, sy1, sx2, sy2, dx, dy, zoom, r, g, b, alpha);
    PictureCall& call = FakePictures::current_->calls_.back();
    call.what = "transformed";
    call.angle = angle;
  }
  // Recorded calls keep the id and loads_ keeps the path, so both can still be checked after the
  // picture is gone.
  static void destroy(KGraphic* p) {
    --FakePictures::current_->live_;
    delete fake(p);
  }
};

namespace {
// Filled by position, so the order must be that of PictureOps' members. Width and height, like
// draw and drawOpaque, share a signature, so swapping them would still compile.
const PictureOps kFakeOps = {FakePictureOps::create, FakePictureOps::load,  FakePictureOps::width,  FakePictureOps::height,
                             FakePictureOps::fill,   FakePictureOps::draw,  FakePictureOps::destroy,
                             FakePictureOps::drawScaled, FakePictureOps::drawTransformed,
                             FakePictureOps::opaque, FakePictureOps::drawOpaque};
}

FakePictures::FakePictures() {
  // Set before the operations are installed, and cleared after they are removed, so none of them
  // finds it null.
  current_ = this;
  SetPictureOps(&kFakeOps);
}

FakePictures::~FakePictures() {
  SetPictureOps(nullptr);
  current_ = nullptr;
}

bool FakePictures::loaded(const std::string& name) const {
  const std::string suffix = platformName(name);
  for (const std::string& path : loads_) {
    if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) return true;
  }
  return false;
}

// "(none)" marks a null pointer, while a picture created but not loaded gives "". Any other
// pointer must come from the fake operations.
std::string FakePictures::pathOf(const void* picture) {
  return picture ? reinterpret_cast<const FakePicture*>(picture)->path : std::string("(none)");
}

int FakePictures::idOf(const void* picture) { return picture ? reinterpret_cast<const FakePicture*>(picture)->id : 0; }

void DataMap::select() const {
  GameMode = mode;
  MapNumber = number;
  CampaignMapChoice = -1;
  CampaignMap = campaignMap;
}

std::vector<DataMap> mapsOf(const std::string& dataFolder) {
  const fs::path data(dataFolder);
  std::vector<DataMap> maps;
  // n serves as quick battle map number and as campaign menu number, so the two kinds alternate:
  // map0, menu0's maps, map1 and so on. Numbers 0 to 19 are all tried, so a gap does not end the
  // search. Campaign/menu1_map0 becomes mode 1, number 1, campaignMap 0.
  for (int n = 0; n < 20; ++n) {
    if (fs::exists(data / "QuickBattle" / ("map" + std::to_string(n)) / "regions.txt")) {
      maps.push_back({"QuickBattle/map" + std::to_string(n), 0, n, -1});
    }
    for (int m = 0; m < 20; ++m) {
      const std::string folder = "menu" + std::to_string(n) + "_map" + std::to_string(m);
      if (fs::exists(data / "Campaign" / folder / "regions.txt")) maps.push_back({"Campaign/" + folder, 1, n, m});
    }
  }
  return maps;
}

std::string testDataFolder() {
  const char* value = std::getenv("KELVARN_TEST_DATA");
  std::string folder = value ? value : "";
#ifdef _WIN32
  // Under Wine the variable holds the build machine's path; its root is drive Z:.
  if (!folder.empty() && folder[0] == '/') folder = "Z:" + folder;
#endif
  return folder;
}

}  // namespace gametest

namespace gametest {

TestHost* TestHost::current_ = nullptr;

struct TestHostCalls {
  static TestHost& h() { return *TestHost::current_; }
  static void screenSize(int* w, int* hgt) {
    *w = h().width;
    *hgt = h().height;
  }
  static const char* resolutionText() { return h().resolution.c_str(); }
  static void mousePosition(int* x, int* y) {
    *x = h().mouseX;
    *y = h().mouseY;
  }
  static void pollInput() { ++h().polls; }
  static bool keyDown(int key) {
    for (int k : h().keysDown) {
      if (k == key) return true;
    }
    return false;
  }
  // Returns at once by dropping the key from keysDown, so the next keyDown for it is false and a
  // game loop waiting on a held key can go on.
  static void waitKeyReleased(int key) {
    std::vector<int>& keys = h().keysDown;
    for (size_t i = 0; i < keys.size(); ++i) {
      // After an erase the next key sits at the same index, so i steps back before the loop's
      // increment. At index 0 it wraps to the largest size_t and the increment brings it back to
      // 0.
      if (keys[i] == key) keys.erase(keys.begin() + static_cast<long>(i--));
    }
  }
  static void playSound(bool accepted) { h().sounds.push_back(accepted); }
  static void setBusyCursor(bool busy) { h().busyCursor = busy; }
  static void drawCursor() { ++h().cursorsDrawn; }
  static void setCaption(const char* caption) { h().captions.push_back(caption); }
  static void stampActionTime() { ++h().stamps; }
  static int32_t option(HostOption o) { return h().options[static_cast<int>(o)]; }
  static void setOption(HostOption o, int32_t value) { h().options[static_cast<int>(o)] = value; }
};

TestHost::TestHost() {
  // Each test starts from the default options, whatever an earlier one set.
  for (int i = 0; i < kHostOptionCount; ++i) options[i] = kDefaultHostOptions[i];
  current_ = this;
  GameHost host{};
  host.screenSize = TestHostCalls::screenSize;
  host.resolutionText = TestHostCalls::resolutionText;
  host.mousePosition = TestHostCalls::mousePosition;
  host.pollInput = TestHostCalls::pollInput;
  host.keyDown = TestHostCalls::keyDown;
  host.waitKeyReleased = TestHostCalls::waitKeyReleased;
  host.playSound = TestHostCalls::playSound;
  host.setBusyCursor = TestHostCalls::setBusyCursor;
  host.drawCursor = TestHostCalls::drawCursor;
  host.setCaption = TestHostCalls::setCaption;
  host.stampActionTime = TestHostCalls::stampActionTime;
  host.option = TestHostCalls::option;
  host.setOption = TestHostCalls::setOption;
  SetGameHost(&host);
}

TestHost::~TestHost() {
  SetGameHost(nullptr);
  current_ = nullptr;
}

}  // namespace gametest
