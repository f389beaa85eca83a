// The software picture and draw batch over the rasterizer library linked in (the table the
// window fills from skarnel.dll is filled here with the static library's functions): which entry
// point each drawing form reaches with which values, the tint, render targets and their stack,
// and the pixels that result, read back by copying the frame into a picture.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KDrawBatchSoftware.h"
#include "KGraphicSoftware.h"
#include "KSoftwareState.h"
#include "image_fixtures.h"

namespace {

// Looks a name up among the entry points that K_SOFTWARE_ENTRY_POINTS lists and gives the address
// of the linked function, or null for a name not listed. The unused first parameter is there
// because fill passes its context pointer to the resolver.
void* linkedEntry(void*, const char* name) {
// Expands to one comparison per entry point. The leading :: takes the library's global function.
#define K_LINKED(entry) \
  if (std::strcmp(name, #entry) == 0) return reinterpret_cast<void*>(&::entry);
  K_SOFTWARE_ENTRY_POINTS(K_LINKED)
#undef K_LINKED
  return nullptr;
}

// A resolver with one gap: the triangle entry point is reported missing and other names are passed
// on to linkedEntry.
void* allButTriangles(void* context, const char* name) {
  return std::strcmp(name, "gfxRenderTriangle") == 0 ? nullptr : linkedEntry(context, name);
}

// The calls that draw or free, as text, each then passed on to the library.
std::vector<std::string> calls;
// Four significant digits keep the expected texts short: 8 / 48 becomes 0.1667 and a quarter turn
// 1.571. A negative zero prints as -0, so the sign of an angle of zero shows in the text too.
std::string format(const char* name, std::initializer_list<double> values) {
  std::string out = name;
  char buffer[32];
  for (double v : values) {
    std::snprintf(buffer, sizeof buffer, " %.4g", v);
    out += buffer;
  }
  return out;
}

// Stands in for the table's entry: notes the call first, then draws for real, so a test can check
// both the values and the pixels. The filter and the sprite are left out of the text.
void recordSprite(float x, float y, float w, float h, float a, uint8_t f, const SoftwareSprite* s) {
  calls.push_back(format("sprite", {x, y, w, h, a}));
  gfxRenderSprite(x, y, w, h, a, f, s);
}
// The text ends with the two mirror flags and the tint. The filter f is passed on but not noted,
// so a wrong filter would not show in these tests.
void recordSubArea(float x, float y, float w, float h, float sx, float sy, float sw, float sh, float a, bool fx,
                   bool fy, uint8_t f, int32_t r, int32_t g, int32_t b, const SoftwareSprite* s) {
  calls.push_back(format("subArea", {x, y, w, h, sx, sy, sw, sh, a, double(fx), double(fy), double(r), double(g),
                                     double(b)}));
  gfxRenderSpriteSubArea(x, y, w, h, sx, sy, sw, sh, a, fx, fy, f, r, g, b, s);
}
// Neither the filter nor the tint r, g, b appears in the text; a test of a turned picture's tint
// has to look at the pixels.
void recordTurned(float sx1, float sy1, float sx2, float sy2, float x, float y, float angle, float px, float py,
                  float zoom, float a, bool fx, bool fy, uint8_t f, int32_t r, int32_t g, int32_t b,
                  const SoftwareSprite* s) {
  calls.push_back(format("turned", {sx1, sy1, sx2, sy2, x, y, angle, px, py, zoom, a, double(fx), double(fy)}));
  gfxRenderRotatedSpriteArbitrary(sx1, sy1, sx2, sy2, x, y, angle, px, py, zoom, a, fx, fy, f, r, g, b, s);
}
void recordLine(float x1, float y1, float x2, float y2, float a, int32_t r, int32_t g, int32_t b) {
  calls.push_back(format("line", {x1, y1, x2, y2, a, double(r), double(g), double(b)}));
  gfxRenderLine(x1, y1, x2, y2, a, r, g, b);
}
// The text leaves out the z values, the alpha of the second and third corner, the filter, m and
// the tint. Each corner shows as x, y, u, v, s, with the first corner's alpha after its s.
void recordTriangle(float x1, float y1, float z1, float u1, float v1, float s1, float a1, float x2, float y2, float z2,
                    float u2, float v2, float s2, float a2, float x3, float y3, float z3, float u3, float v3, float s3,
                    float a3, uint8_t f, int32_t m, int32_t r, int32_t g, int32_t b, const SoftwareSprite* s) {
  calls.push_back(format("triangle", {x1, y1, u1, v1, s1, a1, x2, y2, u2, v2, s2, x3, y3, u3, v3, s3}));
  gfxRenderTriangle(x1, y1, z1, u1, v1, s1, a1, x2, y2, z2, u2, v2, s2, a2, x3, y3, z3, u3, v3, s3, a3, f, m, r, g, b,
                    s);
}
void recordDispose(SoftwareSprite* s) {
  calls.push_back("dispose");
  gfxDisposeSprite(s);
}

// A 64 x 48 frame of the linked library behind the software pictures.
class SoftwarePicture : public ::testing::Test {
 protected:
  // The order matters: fill writes the table, so the recorders go in after it, and the renderer
  // must be initialized before a frame can begin. The frame stays open during the test, so drawing
  // calls have somewhere to go.
  void SetUp() override {
    KSoftwareState& s = softwareState();
    s.reset();
    ASSERT_TRUE(s.api.fill(linkedEntry, nullptr));
    s.api.gfxRenderSprite = recordSprite;
    s.api.gfxRenderSpriteSubArea = recordSubArea;
    s.api.gfxRenderRotatedSpriteArbitrary = recordTurned;
    s.api.gfxRenderLine = recordLine;
    s.api.gfxRenderTriangle = recordTriangle;
    s.api.gfxDisposeSprite = recordDispose;
    ASSERT_TRUE(gfxInitializeRenderer(64, 48, nullptr, false, "", 0));
    s.loadNumber = 1;
    s.viewWidth = 64;
    s.viewHeight = 48;
    KGraphicSoftware::SetScreenSize(64, 48);
    gfxBeginRendering();
    gfxClearScreen(0, 0, 0, 1);
    // The list is global and outlives a test, so whatever the previous test left in it is dropped
    // here.
    calls.clear();
  }
  // Undoes SetUp backwards: the open frame is ended before the renderer is shut down, and the
  // shared state is reset last so that the next test starts from none of this one's values.
  void TearDown() override {
    softwareState().disposeWhiteSprite();
    gfxEndRendering(false);
    gfxUnInitializeRenderer();
    softwareState().reset();
  }

  /** A picture of w x h pixels of one colour (bytes red, green, blue, alpha). */
  std::unique_ptr<KGraphicSoftware> solid(int w, int h, uint32_t rgba) {
    // One buffer serves all calls, so each new picture overwrites the pixels given for the one
    // before. The cast comes before the multiplication, which keeps the product out of int range
    // trouble.
    pixels.assign(size_t(w) * h, rgba);
    std::unique_ptr<KGraphicSoftware> p(new KGraphicSoftware());
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns one.
    EXPECT_TRUE(p->createFromPixels(pixels.data(), w, h, true));
    return p;
  }
  /** The frame's pixel (x, y) as red, green, blue. */
  std::vector<int> at(int x, int y) {
    // The frame is copied anew at each call, so the answer includes whatever was drawn just
    // before.
    KGraphicSoftware frame;
    EXPECT_TRUE(frame.copyBackBuffer(nullptr));
    const SoftwareSprite* s = frame.spriteRecord();
    // The colour plane holds three bytes per pixel, row after row, with alpha in a plane of its
    // own. In the 64 pixel wide frame, (12, 12) starts at byte (12 * 64 + 12) * 3 = 2340.
    const uint8_t* p = s->colour + (size_t(y) * s->width + x) * 3;
    return {p[0], p[1], p[2]};
  }
  std::vector<uint32_t> pixels;
};

// The low byte comes first in memory on a little-endian machine: 0xFF0000FF is stored as 255, 0,
// 0, 255.
constexpr uint32_t kRed = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;  // bytes red, green, blue, alpha

TEST(SoftwareApi, FillsEveryEntryPointOrNone) {
  SoftwareRendererApi api;
  EXPECT_TRUE(api.fill(linkedEntry, nullptr));
  EXPECT_TRUE(api.complete());
  EXPECT_EQ(api.gfxRenderTriangle, &gfxRenderTriangle);
  // The second fill works on a table that is already complete. The resolver still finds
  // gfxInitializeRenderer, so its null below shows that a failed fill also takes back entries
  // other than the missing one.
  EXPECT_FALSE(api.fill(allButTriangles, nullptr));
  EXPECT_FALSE(api.complete());
  EXPECT_EQ(api.gfxInitializeRenderer, nullptr) << "no half-filled table";
}

TEST_F(SoftwarePicture, EachFormReachesItsEntryPoint) {
  // At 16 x 8 the two sides differ, so a mix-up of width and height changes the expected numbers.
  std::unique_ptr<KGraphicSoftware> p = solid(16, 8, kWhite);
  struct Case {
    const char* what;
    std::function<void()> draw;
    // The text the recorder must produce, or an empty string when nothing may reach the library.
    std::string call;
  };
  // Screen values are fractions of the 64 x 48 frame: 32 / 64 = 0.5, 16 / 64 = 0.25, 8 / 48 =
  // 0.1667. Source values are fractions of the picture: the part from x = 8 to 16 starts at 0.5
  // and is 0.5 wide. The pivot counts from the centre, so a shift of 8 in 16 pixels gives 0.5 +
  // 0.5 = 1. Degrees become radians with the sign turned: 90 gives -1.571. Colours are cut to
  // whole bytes, 0.5 * 255 to 127.
  const Case cases[] = {
      {"whole, blended", [&] { p->renderSubAreaBlended(0, 0, 16, 8, 32, 24, false, false); },
       "sprite 0.5 0.5 0.25 0.1667 1"},
      {"whole, opaque", [&] { p->renderSubAreaF(0, 0, 16, 8, 32, 24, false, false); }, "sprite 0.5 0.5 0.25 0.1667 1"},
      {"part", [&] { p->renderSubAreaBlendedF(8, 0, 16, 8, 16, 0, false, false); },
       "subArea 0.25 0 0.125 0.1667 0.5 0 0.5 1 1 0 0 255 255 255"},
      {"opaque, mirrored", [&] { p->renderSubArea(0, 0, 16, 8, 0, 0, true, false); },
       "subArea 0 0 0.25 0.1667 0 0 1 1 1 1 0 255 255 255"},
      {"blended, mirrored: the turning entry point",
       [&] { p->renderSubAreaBlended(0, 0, 16, 8, 0, 0, false, true); },
       "turned 0 0 1 1 0 0 -0 0.5 0.5 1 1 0 1"},
      {"turned and zoomed about a moved pivot",
       [&] { p->renderSubAreaBlendedTransformedF(0, 0, 16, 8, 0, 0, 90, 2, 0.5f, false, false, 8, 0); },
       "turned 0 0 1 1 0 0 -1.571 1 0.5 2 0.5 0 0"},
      {"stretched", [&] { p->renderStretched(0, 0, 16, 8, 0, 0, 64, 48, 0.5f, 30, false, false, 0, 0); },
       "subArea 0 0 1 1 0 0 1 1 0.5 0 0 255 255 255"},
      {"line", [&] { p->renderLine(0, 0, 32, 24, 1, 0.5f, 0, 1); }, "line 0 0 0.5 0.5 1 255 127 0"},
      {"colour rectangle", [&] { p->renderColorRect(0, 0, 32, 24, 1, 0, 0, 0.25f); },
       "subArea 0 0 0.5 0.5 0 0 1 1 0.25 0 0 255 0 0"},
      {"narrower than a pixel: nothing", [&] { p->renderSubAreaBlendedF(0, 0, 0.5f, 8, 0, 0, false, false); }, ""},
      {"flat colour rectangle: nothing", [&] { p->renderColorRect(0, 0, 32, 0.5f, 1, 1, 1, 1); }, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty list, so calls[0] belongs to this case.
    calls.clear();
    c.draw();
    EXPECT_EQ(calls.empty() ? std::string() : calls[0], c.call) << c.what;
    // A second call would mean the form was drawn twice or in pieces, which comparing the first
    // text alone would miss.
    EXPECT_LE(calls.size(), 1u) << c.what;
  }
}

TEST_F(SoftwarePicture, TheWholeSpriteEntryPointOnlyWithoutTintOrView) {
  std::unique_ptr<KGraphicSoftware> p = solid(16, 8, kWhite);
  // A tint needs the entry point that takes colour values; the whole-sprite one has no parameters
  // for them.
  p->setColor(1, 0.5f, 0.5f, 1);
  p->renderSubAreaBlended(0, 0, 16, 8, 0, 0, false, false);
  p->setColor(2, 1, 1, 1);  // values of 1 or more: no tint
  p->renderSubAreaBlended(0, 0, 16, 8, 0, 0, false, false);
  // With a view in force the same untinted draw must leave the whole-sprite entry point as well.
  // TearDown's reset clears this flag's effect on later tests.
  softwareState().identityView = false;
  p->renderSubAreaBlended(0, 0, 16, 8, 0, 0, false, false);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], "subArea 0 0 0.25 0.1667 0 0 1 1 1 0 0 255 127 127");
  EXPECT_EQ(calls[1], "sprite 0 0 0.25 0.1667 1");
  // Only the name is compared, since the test sets no view that would fix the numbers.
  EXPECT_EQ(calls[2].substr(0, 7), "subArea");
}

// The library is told to add by a negative alpha. The first call multiplies the tint's alpha by
// the call's, 0.5 * 0.5 = 0.25, and then turns the sign. The rectangle and the line show -0.5, so
// the picture's tint does not enter into them.
TEST_F(SoftwarePicture, TheAdditiveModeSignsEveryBlendedAlphaNegative) {
  std::unique_ptr<KGraphicSoftware> p = solid(16, 8, kWhite);
  p->setBlendMode(K_BLEND_ADDITIVE);
  p->setColor(1, 1, 1, 0.5f);
  // An angle of 0 and a zoom of 1 need no turning, so this transformed form ends in subArea.
  p->renderSubAreaBlendedTransformed(0, 0, 16, 8, 0, 0, 0, 1, 0.5f, false, false, 0, 0);
  p->renderColorRect(0, 0, 8, 8, 1, 1, 1, 0.5f);
  p->renderLine(0, 0, 8, 8, 1, 1, 1, 0.5f);
  p->renderSubAreaF(0, 0, 16, 8, 0, 0, false, false);  // the opaque forms do not blend
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0], "subArea 0 0 0.25 0.1667 0 0 1 1 -0.25 0 0 255 255 255");
  EXPECT_EQ(calls[1], "subArea 0 0 0.125 0.1667 0 0 1 1 -0.5 0 0 255 255 255");
  EXPECT_EQ(calls[2], "line 0 0 0.125 0.1667 -0.5 255 255 255");
  EXPECT_EQ(calls[3], "subArea 0 0 0.25 0.1667 0 0 1 1 0.5 0 0 255 255 255");
}

TEST_F(SoftwarePicture, TintsAreClampedSoANegativeAlphaNeverTurnsAdditive) {
  std::unique_ptr<KGraphicSoftware> p = solid(8, 8, kRed);
  // One value above 1, two below 0 and one within the range, giving 255, 0, 127 and an alpha of 0.
  p->setColor(2, -1, 0.5f, -0.5f);
  int32_t rgb[3];
  float alpha;
  p->libraryTint(rgb, &alpha);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(rgb[2], 127);
  EXPECT_EQ(alpha, 0.0f);
  // Unclamped, -0.5 would reach the library as additive red on the black frame.
  p->renderSubAreaBlended(0, 0, 8, 8, 4, 4, false, false);
  // The picture covers 4 to 12 in both directions, so (8, 8) lies well inside it.
  EXPECT_EQ(at(8, 8), (std::vector<int>{0, 0, 0}));
  p->setColor(1, 1, 1, 0.5f);
  p->renderSubAreaBlended(0, 0, 8, 8, 4, 4, false, false);
  // Half of 255 over black is 127.5, which arrives as 128 in the frame, whereas the tint's own 0.5
  // is cut to 127.
  EXPECT_EQ(at(8, 8), (std::vector<int>{128, 0, 0}));
}

TEST_F(SoftwarePicture, ARefusedTargetLeavesAnEmptyPictureThatDrawsNowhere) {
  KGraphicSoftware target;
  // 40000 is wider than the library's largest sprite. The calls that follow must cope with a
  // picture that has no sprite.
  EXPECT_FALSE(target.reserveRenderTarget(40000, 8, true, true, false));
  EXPECT_EQ(target.imageWidth(), 0.0f);
  EXPECT_EQ(target.imageHeight(), 0.0f);
  target.requestTargetClear();
  target.setRenderingTarget();  // nothing to draw into: drawing stays on the screen
  EXPECT_EQ(softwareState().drawingWidth, 64.0f);
  EXPECT_EQ(softwareState().targetCount, 0);
  target.renderColorRect(0, 0, 4, 4, 1, 1, 1, 1);
  // The rectangle, drawn through the empty picture, must appear on the screen.
  EXPECT_EQ(at(1, 1), (std::vector<int>{255, 255, 255}));
}

TEST_F(SoftwarePicture, TargetsNestAndTheOldestOfFiveFallsOut) {
  std::vector<std::unique_ptr<KGraphicSoftware>> targets;
  // The widths run from 8 to 12, so drawingWidth tells which target is current. Those with an even
  // index have alpha.
  for (int i = 0; i < 5; ++i) {
    targets.emplace_back(new KGraphicSoftware());
    ASSERT_TRUE(targets.back()->reserveRenderTarget(8 + i, 8, true, i % 2 == 0, false));
  }
  // Without alpha the target is opaque from the start.
  const SoftwareSprite* opaque = targets[1]->spriteRecord();
  EXPECT_EQ(opaque->alpha[0], 255);
  EXPECT_EQ(targets[0]->spriteRecord()->alpha[0], 0);
  // The newest target stands at index 0. With room for four, setting the fifth pushes out
  // targets[0] and leaves targets[1] at index 3.
  for (auto& t : targets) t->setRenderingTarget();
  KSoftwareState& s = softwareState();
  EXPECT_EQ(s.targetCount, 4);
  EXPECT_EQ(s.targets[0], targets[4].get());
  EXPECT_EQ(s.targets[3], targets[1].get());
  EXPECT_EQ(s.drawingWidth, 12.0f);
  // Stopping takes the 12 wide target off, and the one below it, 11 wide, becomes current with its
  // own view size.
  targets[4]->stopRenderingTarget();
  EXPECT_EQ(s.drawingWidth, 11.0f) << "the enclosing target is begun again";
  EXPECT_EQ(s.viewWidth, 11);
  EXPECT_EQ(s.targets[0], targets[3].get());
  // A target that goes away while drawn into leaves the stack; drawing returns to the screen.
  targets[3].reset();
  EXPECT_EQ(s.targets[0], targets[2].get());
  // Targets are still on the stack here, yet drawing goes to the screen: destroying the current
  // target does not begin the next one, unlike stopRenderingTarget.
  EXPECT_EQ(s.drawingWidth, 64.0f);
  KGraphicSoftware::resetRenderTargets();
  EXPECT_EQ(s.targetCount, 0);
  EXPECT_EQ(s.drawingWidth, 64.0f);
}

TEST_F(SoftwarePicture, AFlipDuringATargetSendsTheNextFrameToTheScreen) {
  KGraphicSoftware target;
  ASSERT_TRUE(target.reserveRenderTarget(16, 16, true, true, false));
  target.setRenderingTarget();
  // The window's flip: the frame ends, the stack is emptied, the next frame begins.
  gfxEndRendering(true);
  KGraphicSoftware::resetRenderTargets();
  gfxBeginRendering();
  // The rectangle lies outside the 16 x 16 target but inside the screen, so a white pixel at (25,
  // 25) shows which of them was drawn into.
  target.renderColorRect(20, 20, 30, 30, 1, 1, 1, 1);
  EXPECT_EQ(at(25, 25), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(target.spriteRecord()->colour[0], 0) << "nothing went into the target";
}

TEST_F(SoftwarePicture, ADrawnTargetShowsItsPixelsAndItsClearedTransparentRest) {
  KGraphicSoftware target;
  ASSERT_TRUE(target.reserveRenderTarget(16, 16, true, true, false));
  target.requestTargetClear();
  target.setRenderingTarget();
  // Green fills the left half; columns 8 to 15 keep what the requested clear gave them.
  target.renderColorRect(0, 0, 8, 16, 0, 1, 0, 1);
  // The target must be stopped before it is drawn, so that its picture goes to the screen and not
  // into itself.
  target.stopRenderingTarget();
  target.renderSubAreaBlended(0, 0, 16, 16, 10, 10, false, false);
  EXPECT_EQ(at(12, 12), (std::vector<int>{0, 255, 0}));
  // Screen column 22 is target column 22 - 10 = 12, in the transparent half, so the black frame
  // shows through.
  EXPECT_EQ(at(22, 12), (std::vector<int>{0, 0, 0}));
}

TEST_F(SoftwarePicture, SpritesOfAnUnloadedLibraryAreNotFreedThroughIt) {
  std::unique_ptr<KGraphicSoftware> p = solid(4, 4, kWhite);
  std::unique_ptr<KGraphicSoftware> kept = solid(4, 4, kWhite);
  // While the library is loaded, destroying a picture frees its sprite through the table, once.
  p.reset();
  EXPECT_EQ(calls, (std::vector<std::string>{"dispose"}));
  calls.clear();
  // What the window does when it frees the library; the sprites it made are the library's own.
  SoftwareSprite keptSprite = *kept->spriteRecord(), white = softwareState().whiteSprite;
  softwareState().forgetLibrary();
  kept->renderSubAreaBlended(0, 0, 4, 4, 0, 0, false, false);
  kept.reset();
  EXPECT_TRUE(calls.empty());
  // Called directly and not through the table, so the planes are freed once without adding to the
  // recorded calls.
  gfxDisposeSprite(&keptSprite);
  gfxDisposeSprite(&white);
}

// Fixes all the arguments but the bytes and the phase, which are what the loading tests vary.
bool loadPng(KGraphic& p, const fixtures::Bytes& png, int phase) {
  return p.loadImageFromMemory("picture.png", png.data(), static_cast<unsigned long>(png.size()), true, true, false,
                               phase, nullptr);
}

TEST_F(SoftwarePicture, EveryPhaseUpToOneLoadsAndAPhaseAboveOneDoesNothing) {
  const fixtures::Bytes png = fixtures::pngGrey(12, 5);
  for (const int phase : {0, 1, -1}) {
    KGraphicSoftware p;
    ASSERT_TRUE(loadPng(p, png, phase)) << phase;
    ASSERT_NE(p.spriteRecord(), nullptr) << phase << ": the sprite is made at once";
    EXPECT_EQ(p.spriteRecord()->width, 12);
    EXPECT_EQ(p.imageWidth(), 12.0f);
  }
  KGraphicSoftware kept;
  ASSERT_TRUE(loadPng(kept, fixtures::pngGrey(3, 3), 0));
  // Phases above 1 report success without touching the picture: the width stays 3 and does not
  // become 12.
  EXPECT_TRUE(loadPng(kept, png, 2));
  EXPECT_TRUE(loadPng(kept, png, 7));
  ASSERT_NE(kept.spriteRecord(), nullptr) << "the picture it held stays";
  EXPECT_EQ(kept.spriteRecord()->width, 3);
}

TEST_F(SoftwarePicture, BytesThatDoNotDecodeAreRefusedAndLeaveNoImage) {
  KGraphicSoftware p;
  // The picture holds an image first, so the failed load must also drop the old one and not just
  // fail to make a new one.
  ASSERT_TRUE(loadPng(p, fixtures::pngGrey(4, 4), 0));
  const fixtures::Bytes noImage(64, 0x5A);
  EXPECT_FALSE(loadPng(p, noImage, 0));
  EXPECT_EQ(p.spriteRecord(), nullptr);
  EXPECT_EQ(p.imageWidth(), 0.0f);
}

TEST_F(SoftwarePicture, APictureMayBeAsWideAsTheLibrarysLargestSprite) {
  // The window answers SK_MAX_SIZE for the largest texture; a picture wider than the other
  // renderers' textures still loads.
  KGraphicSoftware p;
  ASSERT_TRUE(loadPng(p, fixtures::pngGrey(10000, 2), 0));
  ASSERT_NE(p.spriteRecord(), nullptr);
  EXPECT_EQ(p.spriteRecord()->width, 10000);
  // The buffer is as large as the refused picture claims, so the refusal can come from the width
  // alone.
  std::vector<uint32_t> wide(size_t(SK_MAX_SIZE) + 1, kWhite);
  EXPECT_FALSE(p.createFromPixels(wide.data(), SK_MAX_SIZE + 1, 1, true));
}

TEST_F(SoftwarePicture, BeforeTheLibraryGoesEverySpriteIsFreedThroughIt) {
  // Together with the target below this makes three sprites; the empty picture has none to free.
  std::unique_ptr<KGraphicSoftware> a = solid(4, 4, kWhite), b = solid(2, 2, kRed);
  KGraphicSoftware target, empty;
  ASSERT_TRUE(target.reserveRenderTarget(8, 8, true, true, false));
  // A target is left current on purpose, since releaseAll must also take it off the stack.
  target.setRenderingTarget();
  calls.clear();
  KGraphicSoftware::releaseAll();
  EXPECT_EQ(calls, (std::vector<std::string>(3, "dispose"))) << "the three sprites, not the empty picture";
  EXPECT_EQ(softwareState().targetCount, 0) << "nothing is drawn into a sprite that is gone";
  EXPECT_EQ(a->spriteRecord(), nullptr);
  EXPECT_EQ(target.spriteRecord(), nullptr);
  calls.clear();
  // The destructors run after their sprites are gone and must not free them again.
  a.reset();
  b.reset();
  EXPECT_TRUE(calls.empty()) << "each freed once";
}

TEST_F(SoftwarePicture, TheBatchDrawsAtOnceThroughItsPictureAndOnlyBetweenBeginAndEnd) {
  std::unique_ptr<KGraphicSoftware> p = solid(16, 16, kWhite);
  KDrawBatchSoftware batch;
  batch.renderSubAreaBlended(0, 0, 16, 16, 10.5f, 20.5f, false, false);  // no picture yet
  EXPECT_TRUE(calls.empty());
  batch.beginBatch(p.get());
  batch.renderSubAreaBlended(0, 0, 16, 16, 10.5f, 20.5f, false, false);
  // The same draw made directly on the picture gives the expected text, half pixels included.
  p->renderSubAreaBlendedF(0, 0, 16, 16, 10.5f, 20.5f, false, false);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], calls[1]);
  calls.clear();
  // The corners' fourth values, 0.5, 2 and 1, are the weights; the next call has 1 in all three
  // places and must give the same text.
  batch.renderTriangle(0, 0, 16, 0, 0, 16, 0, 0, 0, 0.5f, 32, 0, 0, 2, 0, 24, 0, 1);
  batch.renderTriangle(0, 0, 16, 0, 0, 16, 0, 0, 0, 1, 32, 0, 0, 1, 0, 24, 0, 1);
  // The fifth value of the first corner is 0.5 and shows up as that corner's s, while the others
  // stay at 1.
  batch.renderTriangleColored(0, 0, 16, 0, 0, 16, 0, 0, 0, 1, 0.5f, 32, 0, 0, 1, 1, 0, 24, 0, 1, 1);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], calls[1]) << "the weights are not used";
  EXPECT_EQ(calls[0], "triangle 0 0 0 0 1 1 0.5 0 1 0 1 0 0.5 0 1 1");
  EXPECT_EQ(calls[2], "triangle 0 0 0 0 0.5 1 0.5 0 1 0 1 0 0.5 0 1 1");
  calls.clear();
  // Wipes what the batch drew so far, so a black pixel at the end shows that nothing was drawn
  // after endBatch.
  gfxClearScreen(0, 0, 0, 1);
  batch.endBatch();
  batch.renderSubAreaBlended(0, 0, 16, 16, 0, 0, false, false);
  batch.renderColorTriangle(0, 0, 8, 0, 0, 8);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(at(2, 2), (std::vector<int>{0, 0, 0}));
}

}  // namespace
