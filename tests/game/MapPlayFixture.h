// A small game for the tests of the map view and the map's play: the rules' world of square
// regions (region k's square from (30 (k mod 7), 30 (k / 7)) to 20 pixels further, anchor at its
// centre), drawn 100 pixels down the screen so that every region lies in the map view; pictures
// that record their draws (named by their file, sized from a table); a font that records its
// glyphs; the host's side (screen, mouse, left button and latch, Shift, status lines) set by the
// test; and a turn manager whose current player and phase the test chooses. The stand-ins of the
// managers still to come start afresh with each world.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GamePictures.h"
#include "KFont.h"
#include "GameHost.h"
#include "KInput.h"
#include "MapLinks.h"
#include "RecordingGraphic.h"
#include "RecordingPictureOps.h"
#include "RulesFixture.h"
#include "TurnLinks.h"
#include "TurnManager.h"

namespace mapplay {

using testsupport::DrawCall;
using testsupport::DrawLog;
using testsupport::RecordingGraphic;

constexpr int kScrollY = 100;
constexpr int kGlyphAdvance = 8;

/** The controller's side of the map, as the test sets it. */
struct Input {
  int mx = -1, my = -1;
  bool buttonDown = false;
  bool latch = false;
  bool shift = false;
  int statusLines = 1;
  int width = 1024, height = 768;
  KFont* font = nullptr;
};

inline Input& input() {
  static Input state;
  return state;
}

/** The pictures' draws, and the size of each picture by its file name. */
struct Pictures {
  DrawLog log;
  std::map<std::string, std::pair<float, float>> sizes;
};

inline Pictures*& pictures() {
  static Pictures* current = nullptr;
  return current;
}

inline std::string baseName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

inline const PictureOps& recordingOps() {
  static const PictureOps ops = testsupport::ForwardingPictureOps(
      []() -> KGraphic* { return new RecordingGraphic(&pictures()->log, "(empty)"); },
      [](KGraphic* p, const char* path) {
        auto* picture = static_cast<RecordingGraphic*>(p);
        picture->setName(baseName(path));
        const auto size = pictures()->sizes.find(picture->name());
        if (size != pictures()->sizes.end()) picture->setSize(size->second.first, size->second.second);
      });
  return ops;
}

/** Glyphs of 8 pixels for the characters the map writes; glyph i lies at (8 i, 0). */
inline const GlyphRecord* glyphs() {
  static std::vector<GlyphRecord> table = [] {
    const std::string characters = "0123456789()x/- ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwyz";
    std::vector<GlyphRecord> out;
    for (size_t i = 0; i < characters.size(); ++i) {
      const int16_t x = static_cast<int16_t>(8 * i);
      out.push_back(GlyphRecord{static_cast<uint8_t>(characters[i]), x, 0, static_cast<int16_t>(x + 7), 9,
                                kGlyphAdvance, 10});
    }
    out.push_back(GlyphRecord{0, 0, 0, 0, 0, 0, 0});
    return out;
  }();
  return table.data();
}

/** One text drawn by the font: its centre, the line's top and its colour. */
struct Label {
  std::string text;
  int centreX, y;
  float r, g, b;
  bool operator==(const Label& o) const {
    return text == o.text && centreX == o.centreX && y == o.y && r == o.r && g == o.g && b == o.b;
  }
};
inline std::ostream& operator<<(std::ostream& out, const Label& l) {
  return out << "\"" << l.text << "\"@(" << l.centreX << "," << l.y << ") rgb " << l.r << "," << l.g << "," << l.b;
}

/** The font's draws as texts: glyphs that follow each other on a line make one text. */
inline std::vector<Label> labels(const DrawLog& log) {
  std::vector<Label> out;
  float nextX = -1e9f, lineY = -1e9f;
  for (const DrawCall& call : log.draws("font")) {
    char character = '?';
    for (const GlyphRecord* g = glyphs(); g->character; ++g) {
      if (call.sx1 == g->x1) character = static_cast<char>(g->character);
    }
    if (call.dx != nextX || call.dy != lineY) {
      out.push_back(Label{"", static_cast<int>(call.dx), static_cast<int>(call.dy), call.r, call.g, call.b});
    }
    out.back().text += character;
    nextX = call.dx + kGlyphAdvance;
    lineY = call.dy;
  }
  for (Label& label : out) label.centreX += kGlyphAdvance * static_cast<int>(label.text.size()) / 2;
  return out;
}

/** The black texts of the log (the labels themselves, not their white outlines). */
inline std::vector<Label> blackLabels(const DrawLog& log) {
  std::vector<Label> out;
  for (const Label& label : labels(log)) {
    if (label.r == 0 && label.g == 0 && label.b == 0) out.push_back(label);
  }
  return out;
}

inline MapLinks inputLinks() {
  MapLinks links{};
  links.viewScroll = [](float* x, float* y) {
    *x = 0.0f;
    *y = static_cast<float>(kScrollY);
  };
  links.font = [] { return input().font; };
  return links;
}

/** `host` with the screen, mouse, latch, Shift keys and status lines of the test's input. */
inline GameHost inputHost(GameHost host) {
  host.screenSize = [](int* w, int* h) {
    *w = input().width;
    *h = input().height;
  };
  host.mousePosition = [](int* x, int* y) {
    *x = input().mx;
    *y = input().my;
  };
  host.takeLeftClick = [] {
    if (input().latch || !input().buttonDown) return false;
    input().latch = true;
    return true;
  };
  host.keyDown = [](int key) { return (key == K_LSHIFT || key == K_RSHIFT) && input().shift; };
  host.option = [](HostOption o) -> int32_t {
    if (o == HostOption::StatusLines) return input().statusLines;
    return rulestest::recordingHost().option(o);
  };
  return host;
}

/** The world with recording pictures, a recording font and the test's input. */
class PlayWorld : public rulestest::World {
 public:
  explicit PlayWorld(int regions = 4) : World(regions) {
    mapplay::pictures() = &pictures_;
    SetPictureOps(&recordingOps());
    input() = Input();
    font_ = std::make_unique<KFont>(new RecordingGraphic(&pictures_.log, "font"), glyphs());
    input().font = font_.get();
    links_ = inputLinks();
    SetMapLinks(&links_);
    host_ = inputHost(GetGameHost());
    SetGameHost(&host_);
    ResetTurnStandIns();
    MapViewAnimation() = MapAnimation();
  }
  ~PlayWorld() {
    unload();
    if (GetTurnManager()) DeleteTurnManager();
    SetMapLinks(nullptr);
    ResetTurnStandIns();
    input() = Input();
    font_.reset();
    mapplay::pictures() = nullptr;
  }

  /**
   * The managers, and a turn manager for the map's questions about its windows and pacing; the
   * test's recorder keeps choosing the turn and hearing the messages.
   */
  void load() {
    if (GetTurnManager()) DeleteTurnManager();
    World::load();
    NewTurnManager()->Init();
    gameLinks_ = rulestest::recordingLinks();
    SetGameLinks(&gameLinks_);
  }
  TurnManager& turns() { return *GetTurnManager(); }

  /** Gives the pictures of these files (by name) their sizes; call before load(). */
  void size(const std::string& file, float w, float h) { pictures_.sizes[file] = {w, h}; }
  DrawLog& log() { return pictures_.log; }

  /** Region k's anchor on the screen. */
  static int anchorX(int k) { return 30 * (k % 7) + 10; }
  static int anchorY(int k) { return 30 * (k / 7) + 10 + kScrollY; }
  /** The mouse over region k. */
  static void mouseOn(int k) {
    input().mx = anchorX(k);
    input().my = anchorY(k);
  }

  /** Adds `amount` units of `type` to region k as one stack. */
  void stack(int k, int type, int amount) {
    for (int i = 0; i < amount; ++i) ASSERT_TRUE(units().AddUnitToRegion(k, type, 0));
  }
  /** Adds a card of kind `kind` (amount `amount`) to region k. */
  void card(int k, int kind, int amount) {
    for (int i = 0; i < amount; ++i) ASSERT_TRUE(cards().AddCardToRegion(k, kind, 0));
  }
  /** The turn the rules see. */
  void turn(int player, int phase) {
    record.player = player;
    record.phase = phase;
  }
  TurnStandInState::Fight& fight() { return TurnStandIns().fight; }

 private:
  Pictures pictures_;
  std::unique_ptr<KFont> font_;
  MapLinks links_{};
  GameHost host_{};
  GameLinks gameLinks_{};
};

}  // namespace mapplay
