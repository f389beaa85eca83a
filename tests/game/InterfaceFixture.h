// A small game for the tests of the in-game interface: the rules' world of square regions with
// its pictures recorded (named by their file, sized from the test's table), a turn manager, a
// font whose glyphs are recorded and read back as texts, and the host's side (screen, mouse,
// left button and latch, keys, options) set by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameClock.h"
#include "GameHost.h"
#include "GameInterface.h"
#include "KFont.h"
#include "KInput.h"
#include "MapLinks.h"
#include "RecordingGraphic.h"
#include "RulesFixture.h"
#include "TurnLinks.h"
#include "TurnManager.h"

namespace uitest {

using testsupport::DrawLog;
using testsupport::RecordingGraphic;

constexpr int kAdvance = 8;

/** The controller's side, as the test sets it. */
struct Input {
  int width = 1024, height = 768;
  int mx = -1, my = -1;
  bool buttonDown = false;
  bool latch = false;
  std::vector<int> keys;  // held until the game waits for their release
  int statusLines = 3;
  bool timeover = false;
  bool teams = false;
  bool fightBusy = false, detailsOpen = false;
  KFont* font = nullptr;
};

inline Input& input() {
  static Input state;
  return state;
}

/** Glyphs of 8 pixels; glyph i lies at (8 i, 0). */
inline const std::string& characters() {
  static const std::string text =
      " 0123456789()x/-%:,.=>;+ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz*";
  return text;
}
inline const GlyphRecord* glyphs() {
  static std::vector<GlyphRecord> table = [] {
    std::vector<GlyphRecord> out;
    for (size_t i = 0; i < characters().size(); ++i) {
      const int16_t x = static_cast<int16_t>(kAdvance * i);
      out.push_back(GlyphRecord{static_cast<uint8_t>(characters()[i]), x, 0, static_cast<int16_t>(x + 7), 9,
                                kAdvance, 10});
    }
    out.push_back(GlyphRecord{0, 0, 0, 0, 0, 0, 0});
    return out;
  }();
  return table.data();
}

/** One text drawn by the font: its left edge, its line's top and its colour. */
struct Text {
  std::string text;
  int x, y;
  float r, g, b, a;
};

/** The font's draws as texts: glyphs that follow each other on a line make one text. */
inline std::vector<Text> texts(const DrawLog& log) {
  std::vector<Text> out;
  float nextX = -1e9f, lineY = -1e9f, prevX = -1e9f;
  for (const auto& call : log.draws("font")) {
    const int index = static_cast<int>(call.sx1) / kAdvance;
    const char c = index >= 0 && index < static_cast<int>(characters().size()) ? characters()[index] : '?';
    // Right-aligned texts are laid from their right end, one glyph to the left each time.
    if (!out.empty() && call.dy == lineY && call.dx == prevX - kAdvance && out.back().x == prevX) {
      out.back().text.insert(out.back().text.begin(), c);
      out.back().x = static_cast<int>(call.dx);
    } else {
      if (call.dx != nextX || call.dy != lineY || out.empty()) {
        out.push_back(Text{"", static_cast<int>(call.dx), static_cast<int>(call.dy), call.r, call.g, call.b, call.a});
      }
      out.back().text += c;
    }
    prevX = call.dx;
    nextX = call.dx + kAdvance;
    lineY = call.dy;
  }
  return out;
}

/** The drawn texts that are exactly `text`. */
inline std::vector<Text> find(const DrawLog& log, const std::string& text) {
  std::vector<Text> out;
  for (const Text& t : texts(log)) {
    if (t.text == text) out.push_back(t);
  }
  return out;
}

inline GameHost inputHost(GameHost host) {
  host.screenSize = [](int* w, int* h) {
    *w = input().width;
    *h = input().height;
  };
  host.mousePosition = [](int* x, int* y) {
    *x = input().mx;
    *y = input().my;
  };
  host.newLeftPress = [] { return input().buttonDown && !input().latch; };
  host.takeLeftClick = [] {
    if (input().latch || !input().buttonDown) return false;
    input().latch = true;
    return true;
  };
  host.keyDown = [](int key) {
    for (int k : input().keys) {
      if (k == key) return true;
    }
    return false;
  };
  host.waitKeyReleased = [](int key) {
    auto& keys = input().keys;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
      if (*it == key) {
        keys.erase(it);
        return;
      }
    }
  };
  host.option = [](HostOption o) -> int32_t {
    switch (o) {
      case HostOption::StatusLines: return input().statusLines;
      case HostOption::TimeoverOn: return input().timeover;
      case HostOption::TeamsOn: return input().teams;
      default: return HeadlessGameHost().option(o);
    }
  };
  return host;
}

/** The world with its interface; the turn manager decides whose turn it is. */
class InterfaceWorld : public rulestest::World {
 public:
  explicit InterfaceWorld(int regions = 4) : World(regions) {
    input() = Input();
    font_ = std::make_unique<KFont>(new RecordingGraphic(&fontLog, "font"), glyphs());
    input().font = font_.get();
    MapLinks links{};
    links.font = [] { return input().font; };
    SetMapLinks(&links);
    host_ = inputHost(GetGameHost());
    SetGameHost(&host_);
    TurnLinks turn{};
    turn.fightBusy = [] { return input().fightBusy; };
    turn.fightDetailsOpen = [] { return input().detailsOpen; };
    SetTurnLinks(&turn);
    using Size = std::pair<std::string, std::pair<float, float>>;
    pictures.sizes = {Size{"background.png", {1200.0f, 700.0f}}, Size{"status.png", {1024.0f, 222.0f}},
                      Size{"tab_text.png", {100.0f, 40.0f}}, Size{"resources.png", {64.0f, 64.0f}},
                      Size{"dirs.png", {64.0f, 64.0f}}};
  }
  ~InterfaceWorld() {
    unload();
    if (GetGameInterface()) DeleteGameInterface();
    if (GetTurnManager()) DeleteTurnManager();
    SetTurnLinks(nullptr);
    SetMapLinks(nullptr);
    SetGameTickOverride(false);
    input() = Input();
    font_.reset();
  }

  /** The managers, a turn manager and an interface made as the session makes them. */
  void load() {
    if (GetGameInterface()) DeleteGameInterface();
    if (GetTurnManager()) DeleteTurnManager();
    World::load();
    NewTurnManager()->Init();
    NewGameInterface()->Init();
  }
  GameInterface& ui() { return *GetGameInterface(); }
  TurnManager& turns() { return *GetTurnManager(); }

  /** The game has started and its panel is fully shown. */
  void started() {
    ui().gameStarted = true;
    ui().panelSlide = 0;
    ui().panelSlideStep = 0;
  }
  /** One frame's click at (x, y): the button down, the latch clear. */
  static void clickAt(int x, int y) {
    input().mx = x;
    input().my = y;
    input().buttonDown = true;
    input().latch = false;
  }
  void clearDraws() {
    fontLog.clear();
    pictures.clearCalls();
  }
  /** The recorded calls of one picture of kind `what` ("fill", "draw", "scaled"). */
  std::vector<gametest::PictureCall> callsOf(KGraphic* picture, const std::string& what) const {
    std::vector<gametest::PictureCall> out;
    for (const auto& call : pictures.calls()) {
      if (call.what == what && call.picture == gametest::FakePictures::idOf(picture)) out.push_back(call);
    }
    return out;
  }

  /** Adds `amount` units of `type` to region k as one stack. */
  void stack(int k, int type, int amount) {
    for (int i = 0; i < amount; ++i) ASSERT_TRUE(units().AddUnitToRegion(k, type, 0));
  }

  DrawLog fontLog;

 private:
  std::unique_ptr<KFont> font_;
  GameHost host_{};
};

}  // namespace uitest
