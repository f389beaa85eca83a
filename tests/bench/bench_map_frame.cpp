// The in-game map frame with OpenGL at 1024 x 768: the 42-region quick battle map of the default
// data with every region owned, three stacks and two cards on each, the mouse over one region
// (its stack fan, cards and tooltips drawn) and the arrows of a move order. In the same run, the
// floors: the quads of one map frame, taken as the renderer's queue was given them (texture,
// blending, corners and colours), drawn again by the plainest OpenGL:
//   (a) every quad with one 64 x 64 texture in one glBegin/glEnd (a bound no program reaches:
//       the frame draws many textures);
//   (b) with their own textures and states, in frame order, one glBegin/glEnd per run of one
//       state;
//   (c) the same, each quad moved back to the last run of its state when it overlaps no quad in
//       between (the order worked out once, beforehand);
//   (c') as (c), one glDrawArrays per run from a client vertex array.
// Each floor's pixels are compared with the map frame's. The figures come in interleaved
// rounds; the summary gives the medians and the ratios of the map frame to each floor.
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
#include "GameRandom.h"
#include "GameSession.h"
#include "KFont.h"
#include "KGraphic.h"
#include "KQuadQueue.h"
#include "KWindow.h"
#include "MapLinks.h"
#include "MapManager.h"
#include "PlayerManager.h"
#include "TurnLinks.h"
#include "TurnManager.h"
#include "UnitManager.h"
#include "gl_test_support.h"
#include "opengl/KRendererStateGL.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

constexpr int kMapNumber = 2;  // the default data's 42-region map
constexpr int kHovered = 20;
constexpr int kWidth = 1024, kHeight = 768;
constexpr int kRounds = 3, kBlocks = 10;

int mouseX = -1, mouseY = -1;
KFont* font = nullptr;
GlyphRecord glyphs[kGameGlyphCount + 1];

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

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// --- The frame's own quads --------------------------------------------------------------------

struct TracedQuad {
  KQuadState state;
  KQuadVertex corners[4];
};

struct Run {
  KQuadState state;
  std::vector<KQuadVertex> vertices;  // four a quad
};

/** The runs of one state in frame order, as they come. */
std::vector<Run> consecutiveRuns(const std::vector<TracedQuad>& quads) {
  std::vector<Run> runs;
  for (const TracedQuad& q : quads) {
    if (runs.empty() || runs.back().state != q.state) runs.push_back(Run{q.state, {}});
    runs.back().vertices.insert(runs.back().vertices.end(), q.corners, q.corners + 4);
  }
  return runs;
}

// The order of (c), worked out once by the engine's own rule: a queue that keeps what it would draw.
class KeptRuns : public KQuadSink {
 public:
  explicit KeptRuns(const float map[6]) { std::copy(map, map + 6, map_); }
  std::vector<Run> runs;
  void drawRuns(const KQuadVertex* vertices, const KQuadRun* r, int count, const float*) override {
    for (int i = 0; i < count; ++i) runs.push_back(Run{r[i].state, {vertices + r[i].first, vertices + r[i].first + r[i].count}});
  }
  bool windowMap(float m[6]) override {
    std::copy(map_, map_ + 6, m);
    return true;
  }

 private:
  float map_[6];
};

std::vector<Run> joinedRuns(const std::vector<TracedQuad>& quads) {
  // The default view at 1024 x 768: y upward already, one unit a pixel.
  const float identity[6] = {1, 0, 0, 0, 1, 0};
  KeptRuns kept(identity);
  KQuadQueue queue(kept);
  for (const TracedQuad& q : quads) queue.add(q.state, q.corners);
  queue.flush();
  return kept.runs;
}

// --- The floors: plain OpenGL -------------------------------------------------------------------

void setState(const KQuadState& s) {
  if (s.textured) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    if (s.clampEdges) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  if (s.blended) {
    glEnable(GL_BLEND);
    glBlendFunc(s.sourceFactor, s.destinationFactor);
  } else {
    glDisable(GL_BLEND);
  }
}

// The colour once for the run, or at the corners, as the renderer gives it.
void immediateRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    setState(run.state);
    const bool atCorners = run.state.colourAtCorners;
    if (!atCorners) glColor4f(run.state.colour[0], run.state.colour[1], run.state.colour[2], run.state.colour[3]);
    glBegin(GL_QUADS);
    for (size_t v = 0; v < run.vertices.size(); ++v) {
      const KQuadVertex& c = run.vertices[v];
      if (atCorners && v % 4 == 0) glColor4f(c.r, c.g, c.b, c.a);
      glTexCoord2f(c.u, c.v);
      glVertex2f(c.x, c.y);
    }
    glEnd();
  }
}

// (c'): the runs' vertices in one array, one draw call a run.
class ArrayRuns {
 public:
  explicit ArrayRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
      ranges.push_back({run.state, static_cast<GLint>(vertices.size()), static_cast<GLsizei>(run.vertices.size())});
      vertices.insert(vertices.end(), run.vertices.begin(), run.vertices.end());
    }
  }
  void draw() const {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(KQuadVertex), &vertices[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(KQuadVertex), &vertices[0].u);
    glColorPointer(4, GL_FLOAT, sizeof(KQuadVertex), &vertices[0].r);
    bool colourArray = true;
    for (const Range& r : ranges) {
      setState(r.state);
      if (r.state.colourAtCorners != colourArray) {
        colourArray = r.state.colourAtCorners;
        if (colourArray) {
          glEnableClientState(GL_COLOR_ARRAY);
        } else {
          glDisableClientState(GL_COLOR_ARRAY);
        }
      }
      if (!colourArray) glColor4f(r.state.colour[0], r.state.colour[1], r.state.colour[2], r.state.colour[3]);
      glDrawArrays(GL_QUADS, r.first, r.count);
    }
  }

 private:
  struct Range {
    KQuadState state;
    GLint first;
    GLsizei count;
  };
  std::vector<Range> ranges;
  std::vector<KQuadVertex> vertices;
};

// (a): every quad with one texture, in one glBegin/glEnd.
void oneTexture(const std::vector<TracedQuad>& quads, KGraphic* picture) {
  picture->bindTexture();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  for (const TracedQuad& q : quads) {
    for (const KQuadVertex& c : q.corners) {
      glTexCoord2f(c.u, c.v);
      glVertex2f(c.x, c.y);
    }
  }
  glEnd();
}

size_t differingPixels(const std::vector<gltest::Rgba>& a, const std::vector<gltest::Rgba>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b;
  return n + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(kBlocks, std::atoi(argv[1])) : 300;
  const std::filesystem::path data(dataFolder(argc, argv));
  SetGameFileRoot(data.parent_path().string().c_str());
  GameMode = 0;
  MapNumber = kMapNumber;
  CampaignMapChoice = -1;
  CampaignMap = -1;

  KWindow* window = gltest::window(kWidth, kHeight);
  window->setMaxFrameRate(-1);
  KRendererStateGL& gl = KRendererStateGL::instance();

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
  font = new KFont(GameFilePath("data\\font.png"), glyphs);
  makeGame(session);
  const int regions = GetMapManager()->RegionCount();
  if (regions != 42) std::fprintf(stderr, "bench_map_frame: the map has %d regions, not 42\n", regions);

  auto clear = [&] {
    window->setClearColor(0.1f, 0.1f, 0.2f, 1);
    window->setWorldView(0, 0, 0, 1, true);
  };
  // The quads of one map frame as the queue is given them, and that frame's pixels.
  for (int i = 0; i < 3; ++i) {  // the hover fan opens over the first frames
    clear();
    mapFrame();
    window->flipBackBuffer(false, true);
  }
  std::vector<TracedQuad> quads;
  gl.quadQueue().setTraceHook(
      [](void* context, const KQuadState& state, const KQuadVertex corners[4]) {
        TracedQuad q{state, {corners[0], corners[1], corners[2], corners[3]}};
        static_cast<std::vector<TracedQuad>*>(context)->push_back(q);
      },
      &quads);
  clear();
  const KQuadQueue::Figures before = gl.quadQueue().figures();
  mapFrame();
  const std::vector<gltest::Rgba> mapPixels = gltest::area(0, 0, kWidth, kHeight);
  const KQuadQueue::Figures after = gl.quadQueue().figures();
  gl.quadQueue().setTraceHook(nullptr, nullptr);
  window->flipBackBuffer(false, true);

  const std::vector<Run> frameOrder = consecutiveRuns(quads);
  const std::vector<Run> joined = joinedRuns(quads);
  const ArrayRuns arrays(joined);
  std::unique_ptr<KGraphic> quadPicture(gltest::makePicture(64, 64, [](int x, int y) {
    return gltest::Rgba{x * 4, y * 4, 128, 255};
  }));

  struct Figure {
    const char* label;
    const char* name;
    std::function<void()> draw;
    bool floor;
    std::vector<double> ms;
  };
  std::vector<Figure> figures = {
      {"map frame", "map frame:", mapFrame, false, {}},
      {"(a)", "(a) one texture, one glBegin:", [&] { oneTexture(quads, quadPicture.get()); }, true, {}},
      {"(b)", "(b) own states, frame order:", [&] { immediateRuns(frameOrder); }, true, {}},
      {"(c)", "(c) runs joined, glBegin a run:", [&] { immediateRuns(joined); }, true, {}},
      {"(c')", "(c') runs joined, arrays:", [&] { arrays.draw(); }, true, {}},
  };
  auto frame = [&](const Figure& f) {
    clear();
    f.draw();
    window->flipBackBuffer(false, true);
  };

  char renderer[256];
  window->getRendererName(renderer, sizeof(renderer));
  std::printf("bench_map_frame: renderer %s\n", renderer);
  std::printf("bench_map_frame: %d frames a figure and round of the %d-region map at %dx%d, %d rounds\n", frames,
              regions, kWidth, kHeight, kRounds);
  std::printf("bench_map_frame: the frame: %zu quads; the engine drew them in %llu runs (%llu flushes); "
              "(b) %zu runs, (c) %zu runs\n",
              quads.size(), static_cast<unsigned long long>(after.runs - before.runs),
              static_cast<unsigned long long>(after.flushes - before.flushes), frameOrder.size(), joined.size());
  // The floors draw the frame that was traced: each must show its pixels.
  for (size_t k = 2; k < figures.size(); ++k) {
    clear();
    figures[k].draw();
    const size_t differ = differingPixels(gltest::area(0, 0, kWidth, kHeight), mapPixels);
    window->flipBackBuffer(false, true);
    gl.forgetState();
    std::printf("bench_map_frame: %-32s %zu of %d pixels differ from the map frame\n", figures[k].name, differ,
                kWidth * kHeight);
  }

  for (int i = 0; i < 20; ++i) {  // warm-up
    for (const Figure& f : figures) frame(f);
    gl.forgetState();
  }
  const int blockFrames = std::max(1, frames / kBlocks);
  for (int round = 1; round <= kRounds; ++round) {
    std::vector<double> seconds(figures.size(), 0.0);
    for (int block = 0; block < kBlocks; ++block) {
      for (size_t k = 0; k < figures.size(); ++k) {
        glFinish();
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        for (int i = 0; i < blockFrames; ++i) frame(figures[k]);
        glFinish();
        QueryPerformanceCounter(&end);
        // A floor sets the device's state behind the renderer's back.
        if (figures[k].floor) gl.forgetState();
        seconds[k] += double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
      }
    }
    std::printf("bench_map_frame: round %d:", round);
    for (size_t k = 0; k < figures.size(); ++k) {
      figures[k].ms.push_back(1000.0 * seconds[k] / (kBlocks * blockFrames));
      std::printf(" %s %.2f ms%s", figures[k].label, figures[k].ms.back(), k + 1 < figures.size() ? "," : "\n");
    }
  }
  auto ratio = [&](size_t k) {
    std::vector<double> r;
    for (int i = 0; i < kRounds; ++i) r.push_back(figures[0].ms[i] / figures[k].ms[i]);
    return median(r);
  };
  std::printf("bench_map_frame: medians of the rounds:\n");
  std::printf("bench_map_frame: %-32s %7.3f ms per frame\n", figures[0].name, median(figures[0].ms));
  for (size_t k = 1; k < figures.size(); ++k) {
    std::printf("bench_map_frame: %-32s %7.3f ms per frame; the map frame %.2fx it\n", figures[k].name,
                median(figures[k].ms), ratio(k));
  }
  const double toC = ratio(3), toArrays = ratio(4);
  std::printf("bench_map_frame: goal: the map frame at most 1.1x (c) and 1.2x (c'): %.2fx and %.2fx (%s)\n", toC,
              toArrays, toC <= 1.1 && toArrays <= 1.2 ? "met" : "not met");
  if (argc > 3) {
    clear();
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
