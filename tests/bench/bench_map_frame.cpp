// The in-game map frame with OpenGL at 1024 x 768: the 42-region quick battle map of the default
// data with every region owned, three stacks and two cards on each, the mouse over one region
// (its stack fan, cards and tooltips drawn) and the arrows of a move order; and, in the same run,
// the floor: the plainest OpenGL drawing of the quads the map frame draws, at the same places
// and sizes (one texture, one glBegin/glEnd). Prints ms per frame of both and their ratio.
//
//   bench_map_frame [frames] [data folder] [picture.png]
//
// With a picture name, one more map frame is saved there as PNG, to look at.
#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CardManager.h"
#include "GameGlyphs.h"
#include "GameHost.h"
#include "GameLinks.h"
#include "GamePaths.h"
#include "GamePictures.h"
#include "GameRandom.h"
#include "GameSession.h"
#include "KFont.h"
#include "KGraphic.h"
#include "KImage.h"
#include "KWindow.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "PlayerManager.h"
#include "RecordingGraphic.h"
#include "RecordingPictureOps.h"
#include "UnitManager.h"
#include "gl_test_support.h"

namespace {

constexpr int kMapNumber = 2;  // the default data's 42-region map
constexpr int kHovered = 20;

int mouseX = -1, mouseY = -1;
KFont* font = nullptr;
GlyphRecord glyphs[kGameGlyphCount + 1];

testsupport::DrawLog countLog;
const PictureOps countingPictures = testsupport::ForwardingPictureOps(
    []() -> KGraphic* { return new testsupport::RecordingGraphic(&countLog, "picture"); },
    [](KGraphic* p, const char* path) {  // the size of the file, as the real picture will have it
      std::unique_ptr<KImage> image(readImageFile(path));
      if (image) static_cast<testsupport::RecordingGraphic*>(p)->setSize(image->getWidth(), image->getHeight());
    });

/** The session loads the map and players and makes the game data; then the frame is set up. */
void makeGame(GameSession& session) {
  SeedGameRandom(7);
  session.LoadMapAndPlayers();
  session.CreateGameData();
  MapManager& map = *GetMapManager();
  PlayerManager& players = *GetPlayerManager();
  UnitManager& units = *GetUnitManager();
  CardManager& cards = *GetCardManager();
  for (int k = 0; k < map.RegionCount(); ++k) {
    map.regions[k].owner = k % std::max(1, players.playerCount);
    for (int s = 0; s < 3 && units.typeCount > 0; ++s) {
      for (int n = 0; n <= s; ++n) units.AddUnitToRegion(k, (k + s) % units.typeCount, 0);
    }
    for (int c = 0; c < 2 && cards.kindCount > 0; ++c) cards.AddCardToRegion(k, (k + c) % cards.kindCount, 0);
  }
  players.players[0].playingType = HUMAN;
  GetTurnManager()->phase = kMovePhase;
  map.started = 1;
  TurnStandIns().fight.sourceRegion = 0;
  const Vec3& anchor = map.regionGroups[kHovered].anchor;
  mouseX = static_cast<int>(anchor.x);
  mouseY = static_cast<int>(anchor.y);
  map.UpdateMouse();
}

void releaseGame(GameSession& session) {
  session.UnloadMapAndPlayers();
  session.UnloadGameData();
}

/** One frame of the map as the in-game frame draws it. */
void mapFrame() {
  GetMapManager()->Draw();
  GetMapManager()->UpdateMouse();
}

std::string dataFolder(int argc, char** argv) {
  std::string data = argc > 2 ? argv[2] : "";
  if (data.empty() && std::getenv("KELVARN_TEST_DATA")) data = std::getenv("KELVARN_TEST_DATA");
#ifdef KELVARN_DEFAULT_DATA
  if (data.empty()) data = KELVARN_DEFAULT_DATA;
#endif
  if (!data.empty() && data[0] == '/') data = "Z:" + data;  // the build machine's path under Wine
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  const std::filesystem::path data(dataFolder(argc, argv));
  SetGameFileRoot(data.parent_path().string().c_str());
  GameMode = 0;
  MapNumber = kMapNumber;
  CampaignMapChoice = -1;
  CampaignMap = -1;

  KWindow* window = gltest::window(1024, 768);
  window->setMaxFrameRate(-1);

  GameHost host{};
  host.mousePosition = [](int* x, int* y) {
    *x = mouseX;
    *y = mouseY;
  };
  SetGameHost(&host);
  MapLinks mapLinks{};
  mapLinks.font = [] { return font; };
  SetMapLinks(&mapLinks);
  BuildGameGlyphTable(glyphs);
  GameSession session;

  // The number of pictures the frame draws, counted once with recording pictures.
  SetPictureOps(&countingPictures);
  font = new KFont(new testsupport::RecordingGraphic(&countLog, "font"), glyphs);
  makeGame(session);
  const int regions = GetMapManager()->RegionCount();
  mapFrame();
  countLog.clear();
  mapFrame();
  // The screen rectangle of each draw: the source's size scaled about its centre, or the fill.
  struct Quad {
    float x1, y1, x2, y2;
  };
  std::vector<Quad> quadList;
  for (const testsupport::DrawCall& call : countLog.calls) {
    if (call.kind == testsupport::DrawCall::kFill) {
      quadList.push_back({call.sx1, call.sy1, call.sx2, call.sy2});
      continue;
    }
    const float w = (call.sx2 - call.sx1) * call.zoom, h = (call.sy2 - call.sy1) * call.zoom;
    const float cx = call.dx + (call.sx2 - call.sx1) / 2, cy = call.dy + (call.sy2 - call.sy1) / 2;
    quadList.push_back({cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2});
  }
  const int quads = static_cast<int>(quadList.size());
  releaseGame(session);
  delete font;
  SetPictureOps(nullptr);

  font = new KFont(GameFilePath("data\\font.png"), glyphs);
  makeGame(session);
  if (regions != 42) std::fprintf(stderr, "bench_map_frame: the map has %d regions, not 42\n", regions);

  std::unique_ptr<KGraphic> quadPicture(gltest::makePicture(64, 64, [](int x, int y) {
    return gltest::Rgba{x * 4, y * 4, 128, 255};
  }));
  auto floorFrame = [&] {
    quadPicture->bindTexture();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    for (const Quad& q : quadList) {
      glTexCoord2f(0, 0);
      glVertex2f(q.x1, q.y1);
      glTexCoord2f(1, 0);
      glVertex2f(q.x2, q.y1);
      glTexCoord2f(1, 1);
      glVertex2f(q.x2, q.y2);
      glTexCoord2f(0, 1);
      glVertex2f(q.x1, q.y2);
    }
    glEnd();
  };
  // Seconds for `frames` frames drawn by `draw`, after a warm-up.
  auto measure = [&](const std::function<void()>& draw) {
    auto frame = [&] {
      window->setClearColor(0.1f, 0.1f, 0.2f, 1);
      window->setWorldView(0, 0, 0, 1, true);
      draw();
      window->flipBackBuffer(false, true);
    };
    for (int i = 0; i < 20; ++i) frame();
    glFinish();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < frames; ++i) frame();
    glFinish();
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  };
  const double mapSeconds = measure(mapFrame);
  const double floorSeconds = measure(floorFrame);

  char renderer[256];
  window->getRendererName(renderer, sizeof(renderer));
  const double mapMs = 1000.0 * mapSeconds / frames, floorMs = 1000.0 * floorSeconds / frames;
  std::printf("bench_map_frame: renderer %s\n", renderer);
  std::printf("bench_map_frame: %d frames of the %d-region map at 1024x768, %d pictures and glyphs a frame\n", frames,
              regions, quads);
  std::printf("bench_map_frame: %-30s %7.3f ms per frame\n", "map frame:", mapMs);
  std::printf("bench_map_frame: %-30s %7.3f ms per frame\n", "floor (the same quads, plain):", floorMs);
  std::printf("bench_map_frame: ratio %.2f; goal for the map frame: at most 4 ms (%s)\n", mapMs / floorMs,
              mapMs <= 4.0 ? "met" : "not met");
  if (argc > 3) {
    window->setWorldView(0, 0, 0, 1, true);
    mapFrame();
    if (!window->saveBackBuffer(argv[3], 3, 0, 0)) std::fprintf(stderr, "bench_map_frame: %s not saved\n", argv[3]);
    window->flipBackBuffer(false, true);
  }
  quadPicture.reset();
  releaseGame(session);
  delete font;
  SetMapLinks(nullptr);
  SetGameHost(nullptr);
  delete window;
  return 0;
}
