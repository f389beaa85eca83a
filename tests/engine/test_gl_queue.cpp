// The OpenGL renderer's quad queue under Wine: a table of draw sequences (quads that overlap and
// quads apart, of one state and of several, and every kind of flush point between them) each
// drawn twice from the same start, once through the queue and once with every quad drawn alone
// as it comes; the frames read back must be equal to the byte. The queue must also have joined
// runs where the sequences let it, or the table would prove nothing.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KImage.h"
#include "KPixelShader.h"
#include "KWindow.h"
#include "gl_test_support.h"
#include "opengl/KRendererStateGL.h"

using gltest::Rgba;

namespace {

// Draws each sequence twice, through the renderer's shared quad queue and then one quad at a time,
// and compares the results. An entry of the table is a callback that draws from a Kit; drawOnce
// builds a new Kit, clears the window, sets the queue's switch, runs the callback, reads the
// pixels and takes the growth of the queue's counters. The test then sets the two results side by
// side: pixels, screenshot file, and runs against quads. Window, OpenGL context and queue outlive
// a run, so drawOnce has to put back what a sequence may have changed. Only the 512 x 400 area is
// compared, so a sequence must draw what matters inside it.
constexpr int kAreaW = 512, kAreaH = 400;

// A translucent picture whose every pixel differs, so that any change of order shows.
Rgba glass(int x, int y) { return Rgba{40 + x * 6, 250 - y * 5, (x * y) & 255, 60 + (x + y) * 2}; }
// For x and y below 64 each channel stays within 0..252, since the exclusive or of two numbers
// below 64 is below 64 too. Alpha is 255, so this picture hides what lies under it where the glass
// picture lets it through.
Rgba pattern64(int x, int y) { return Rgba{x * 4, y * 4, (x ^ y) * 4, 255}; }

// What a sequence draws with: the same fresh pictures for both of its runs.
struct Kit {
  // Borrowed from the test support and shared by all runs; the pictures below belong to the Kit
  // and go with it.
  KWindow* window = gltest::window();
  std::unique_ptr<KGraphic> a{gltest::makePicture(32, 32, gltest::quadrant)};
  std::unique_ptr<KGraphic> b{gltest::makePicture(32, 32, glass)};
  std::unique_ptr<KGraphic> c{gltest::makePicture(64, 64, pattern64)};
  std::unique_ptr<KGraphic> spliced{gltest::makePicture(800, 600, pattern64, true, true)};
  // Declared before fromPixels, so it is destroyed after it: members go in reverse order, and the
  // picture reads this buffer again when reuploadPixels is called without a pointer.
  std::vector<uint32_t> pixels = std::vector<uint32_t>(16 * 16, 0xFF2040C0u);
  std::unique_ptr<KGraphic> fromPixels{createGraphic()};
  std::string shotFile;

  // The members are already built here, so the buffer holds its 256 pixels. In memory the bytes of
  // 0xFF2040C0 are red 192, green 64, blue 32, alpha 255.
  Kit() { fromPixels->createFromPixels(pixels.data(), 16, 16, true); }
};

struct Sequence {
  const char* name;
  // Called once for each run with a different Kit, so it must draw the same both times and keep
  // nothing outside the Kit. An ASSERT that fails inside it leaves only the callback; drawOnce
  // goes on to read and compare.
  std::function<void(Kit&)> draw;
  bool joins = true;       // the queue has runs to join (else every quad is a run of its own)
  bool readFront = false;  // what the present put on the screen
};

// Every fragment takes the colour of local parameter 0 (null without fragment programs).
std::unique_ptr<KPixelShader> constantColourShader() {
  static const char kProgram[] = "!!ARBfp1.0\nMOV result.color, program.local[0];\nEND\n";
  auto gen = lookUpGLFunction<PFNGLGENPROGRAMSARBPROC>("glGenProgramsARB");
  auto text = lookUpGLFunction<PFNGLPROGRAMSTRINGARBPROC>("glProgramStringARB");
  auto bind = lookUpGLFunction<PFNGLBINDPROGRAMARBPROC>("glBindProgramARB");
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // The extension text is asked as well as the addresses, because an address alone does not prove
  // that the context supports the function.
  if (!extensions || !std::strstr(extensions, "GL_ARB_fragment_program") || !gen || !text || !bind) return nullptr;
  GLuint name = 0;
  gen(1, &name);
  // The program text goes to whichever program is bound, so the new name is bound first and the
  // binding is set back to 0 afterwards, leaving no program bound for the draws that follow.
  bind(GL_FRAGMENT_PROGRAM_ARB, name);
  text(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(kProgram)), kProgram);
  bind(GL_FRAGMENT_PROGRAM_ARB, 0);
  auto shader = std::make_unique<KPixelShader>();
  shader->handle = name;
  return shader;
}

void blended(KGraphic* p, float x, float y) {
  // The whole picture at its own size. The position is a float, so that a sequence can place a
  // quad between pixels, such as at x = 41.5.
  p->renderSubAreaBlendedF(0, 0, p->imageWidth(), p->imageHeight(), x, y, false, false);
}

// Two pictures in turn, apart: two runs of two quads, queued before the flush point that follows.
void apart(Kit& k) {
  // The first quad spans x 380..412 and its neighbour starts at 440; the rows start at 250 and
  // 320. As nothing overlaps, the third quad can join the first past the second without a visible
  // change, and the fourth can join the second: four quads, two runs. This gives a flush-point
  // sequence its join even if nothing later in it can be joined.
  blended(k.a.get(), 380, 250);
  blended(k.b.get(), 440, 250);
  blended(k.a.get(), 380, 320);
  blended(k.b.get(), 440, 320);
}

const std::vector<Sequence>& sequences() {
  // Built at the first call and kept, so both runs of a sequence use the same entry. The callbacks
  // capture nothing; what they change lies in the Kit, the window or the OpenGL state.
  static const std::vector<Sequence> all = {
      // --- No flush point: the joins alone --------------------------------------------------------
      {"one picture over itself, tinted",
       [](Kit& k) {
         // Three overlapping quads of one texture with three colours. The entry expects a join, so
         // a change of colour alone must not end a run, and each quad must keep the tint it had
         // when it was asked for.
         k.b->setColor(1, 0.2f, 0.2f, 1);
         blended(k.b.get(), 10, 10);
         k.b->setColor(1, 1, 1, 0.5f);
         blended(k.b.get(), 20, 20);
         k.b->setColor(1, 1, 1, 1);
         blended(k.b.get(), 30, 30);
       }},
      {"two pictures apart, alternating",
       [](Kit& k) {
         // Steps of 40 leave 8 pixels between quads 32 wide, and the rows are 18 apart (10 + 32 =
         // 42, next row at 60). Quads of one picture can therefore be gathered past those of the
         // other. The second row swaps the pictures, so the queue cannot rely on a fixed turn.
         for (int i = 0; i < 6; ++i) blended(i % 2 ? k.b.get() : k.a.get(), 10.0f + 40 * i, 10);
         for (int i = 0; i < 6; ++i) blended(i % 2 ? k.a.get() : k.b.get(), 10.0f + 40 * i, 60);
       }},
      {"two pictures overlapping, alternating",
       [](Kit& k) {
         // Each quad is 12 right of and 9 below the one before, so it overlaps it. Joining quad 2
         // to quad 0 would put it under quad 1, where it belongs on top; hence no join is allowed
         // and the entry says false.
         for (int i = 0; i < 6; ++i) blended(i % 2 ? k.b.get() : k.a.get(), 10.0f + 12 * i, 10.0f + 9 * i);
       },
       false},
      {"pictures that touch",
       [](Kit& k) {
         // The quads share edges exactly (10 + 32 = 42), and a shared edge covers no pixel twice,
         // so their order is free. The last one starts at 41.5 and so reaches into the quad that
         // ends at 42; it has to stay above it.
         blended(k.b.get(), 10, 10);
         blended(k.a.get(), 42, 10);
         blended(k.b.get(), 74, 10);
         blended(k.a.get(), 10, 42);
         blended(k.b.get(), 41.5f, 42);  // half a pixel over the quad before
       }},
      {"blend modes of one picture",
       [](Kit& k) {
         const int modes[] = {K_BLEND_ALPHA, K_BLEND_ADDITIVE, K_BLEND_ALPHA, K_BLEND_ERASE, K_BLEND_PREMULTIPLIED};
         for (int i = 0; i < 5; ++i) {
           // The mode changes while the texture stays the same, so the texture alone cannot decide
           // what joins. The first quad of each turn overlaps quads of other modes, where order
           // matters; the second stands apart at x = 300 and up, and shares texture and mode with
           // the first, which leaves something to join.
           k.b->setBlendMode(modes[i]);
           blended(k.b.get(), 10.0f + 20 * (i % 3), 10.0f + 15 * i);
           blended(k.b.get(), 300.0f + 40 * i, 10);
         }
       }},
      {"plain colour over and under pictures",
       [](Kit& k) {
         blended(k.a.get(), 10, 10);
         // Colour quads use no picture, although they are asked for through one. An opaque one and
         // a half-transparent one lie among overlapping pictures, so a quad moved past them
         // changes the colours.
         k.a->renderColorRect(20, 20, 60, 50, 0.9f, 0.8f, 0.1f, 1);
         blended(k.b.get(), 30, 30);
         k.a->renderColorRect(25, 5, 45, 70, 0.1f, 0.3f, 0.9f, 0.5f);
         blended(k.a.get(), 200, 10);
         k.b->renderColorRect(200, 60, 240, 80, 1, 1, 1, 1);
         // Four free corners instead of a rectangle; the last picture then lies partly over it.
         k.b->renderColorQuad(10, 100, 60, 90, 70, 140, 5, 150, 0.2f, 1, 0.3f, 0.7f);
         blended(k.a.get(), 30, 110);
       }},
      {"turned and zoomed",
       [](Kit& k) {
         // A turned or zoomed quad covers other ground than its 32 x 32 source, so overlap has to
         // be judged from the final corners. The plain quads drawn after the turned ones are
         // placed across or beside them.
         k.b->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 50, 50, 30, 1.5f, 1, false, false, 0, 0);
         blended(k.a.get(), 60, 60);
         k.b->renderSubAreaBlendedTransformedF(0, 0, 32, 32, 200, 50, -45, 0.7f, 0.8f, true, false, 3, -2);
         blended(k.a.get(), 212, 52);
         k.b->renderSubAreaBlendedTransformed(0, 0, 32, 32, 300, 60, 90, 2, 1, false, true, 0, 0);
         blended(k.a.get(), 100, 150);
         k.c->renderStretched(0, 0, 64, 64, 120, 140, 200, 190, 0.6f, 20, false, false, 0, 0);
         // The corners form no rectangle: the top edge runs from (300, 150) to (380, 140), the
         // bottom one from (390, 230) to (290, 220).
         k.c->renderArbitraryRect(0, 0, 64, 0, 64, 64, 0, 64, 300, 150, 380, 140, 390, 230, 290, 220);
       }},
      {"opaque forms and a tiled one",
       [](Kit& k) {
         blended(k.b.get(), 10, 10);
         // Opaque draws stand between blended ones, so blending has to change in both directions,
         // and the glass drawn afterwards must still lie on top.
         k.a->renderSubArea(0, 0, 32, 32, 20, 20, true, false);
         blended(k.b.get(), 30, 30);
         k.a->renderSubAreaTransformedF(0, 0, 32, 32, 100, 20, 15, 1.2f, false, true, 0, 0);
         k.c->setTextureWrap(1);
         k.c->renderTiled(200, 20, 100, 80, 2.5f, 0);
         blended(k.b.get(), 210, 30);
       }},
      {"a spliced picture among others",
       [](Kit& k) {
         blended(k.b.get(), 10, 10);
         // Lies over the first glass quad and under the next picture, so the spliced draw must
         // keep its place in the order.
         k.spliced->renderSubAreaBlended(380, 250, 700, 480, 0, 0, false, false);
         blended(k.a.get(), 20, 20);
         k.spliced->renderSubAreaBlendedTransformedF(0, 0, 800, 600, 200, 100, 10, 0.3f, 1, false, false, 0, 0);
         blended(k.b.get(), 300, 200);
       }},
      // --- A flush point between ----------------------------------------------------------------
      {"a view change between",
       [](Kit& k) {
         apart(k);
         blended(k.a.get(), 10, 10);
         blended(k.b.get(), 20, 20);
         // The view moves later drawing 30 right and 20 down, as y counts upward here: the picture
         // asked for at (10, 10) shows at (40, 30), over the glass at (20, 20). Quads still
         // waiting must go out first, or they would be moved as well.
         k.window->setWorldView(30, -20, 0, 1, false);
         blended(k.a.get(), 10, 10);
         blended(k.b.get(), 100, 10);
         k.window->setDefaultView();
         blended(k.a.get(), 25, 25);
       }},
      {"a turned and zoomed view",
       [](Kit& k) {
         apart(k);
         k.window->setWorldView(0, 0, 10, 1.2f, false);
         // Both rows leave 18 pixels between quads, so they can be joined under the turned view
         // too.
         for (int i = 0; i < 6; ++i) blended(i % 2 ? k.b.get() : k.a.get(), 150.0f + 50 * i, 120);
         for (int i = 0; i < 6; ++i) blended(i % 2 ? k.a.get() : k.b.get(), 150.0f + 50 * i, 170);
         // Spans x 180..212 and y 130..162, across the glass quad at (200, 120). It may not be
         // joined to the first row's run of the same picture, because that would put it under the
         // glass.
         blended(k.a.get(), 180, 130);  // over the first row
         k.window->setDefaultView();
         blended(k.b.get(), 190, 140);
       }},
      {"a view for another size and the depth mode",
       [](Kit& k) {
         apart(k);
         blended(k.a.get(), 10, 10);
         // The view for another size and both ends of the depth mode change how a quad is placed
         // or tested, so what waits must be drawn under the settings it was asked for with.
         k.window->setWorldViewForSize(512, 384, 0, 0, 0, 1);
         blended(k.b.get(), 10, 10);
         k.window->beginDepthMode(true, true);
         blended(k.a.get(), 40, 40);
         k.window->endDepthMode();
         blended(k.b.get(), 15, 15);
       }},
      {"a clear between",
       [](Kit& k) {
         apart(k);
         blended(k.a.get(), 10, 10);
         k.window->setClearColor(0.3f, 0.1f, 0.4f, 1);
         // The last argument asks for the clear; setClearColor only chooses its colour. What was
         // asked for earlier has to be drawn before it and wiped out: a quad kept waiting would
         // reappear on the new ground, where only the glass at (20, 20) belongs.
         k.window->setWorldView(0, 0, 0, 1, true);
         blended(k.b.get(), 20, 20);
       }},
      {"a render target between",
       [](Kit& k) {
         apart(k);
         std::unique_ptr<KGraphic> target(createGraphic());
         blended(k.a.get(), 10, 10);
         ASSERT_TRUE(target->reserveRenderTarget(128, 128, true, true, false));
         target->requestTargetClear();
         // Window quads still waiting must be drawn before the switch, or they would land in the
         // target. The same holds the other way at the stop, for the three quads drawn inside.
         target->setRenderingTarget();
         blended(k.b.get(), 5, 5);
         blended(k.a.get(), 15, 15);
         k.a->renderColorRect(60, 60, 100, 70, 0, 1, 0, 1);
         target->stopRenderingTarget();
         blended(k.b.get(), 20, 20);
         // The target is local and is destroyed when the callback ends, possibly with this quad
         // still waiting; its texture has to live until the quad is drawn.
         target->renderSubAreaBlended(0, 0, 128, 128, 100, 100, false, false);
         blended(k.a.get(), 110, 110);
       }},
      {"a copy of the screen between",
       [](Kit& k) {
         apart(k);
         blended(k.a.get(), 10, 10);
         blended(k.b.get(), 20, 20);
         std::unique_ptr<KGraphic> copy(createGraphic());
         // The copy must contain the quads asked for before it and not the one at (15, 15) asked
         // for after it. It is then drawn at (200, 0), so a quad missing from it shows in the
         // compared pixels.
         ASSERT_TRUE(copy->copyBackBuffer(nullptr));
         blended(k.a.get(), 15, 15);
         copy->renderSubAreaBlended(0, 0, 100, 100, 200, 0, false, false);
         blended(k.b.get(), 210, 10);
       }},
      {"a screenshot between",
       [](Kit& k) {
         apart(k);
         blended(k.a.get(), 10, 10);
         blended(k.b.get(), 20, 20);
         // The file must show the two overlapping quads but not the one that follows. The test
         // compares the file's bytes between the runs, as the later pixels alone would not reveal
         // a late quad.
         ASSERT_TRUE(k.window->saveBackBuffer(k.shotFile.c_str(), 3, 0, 0));
         blended(k.a.get(), 15, 15);
       }},
      {"a line, a point and a masked draw between",
       [](Kit& k) {
         apart(k);
         blended(k.a.get(), 10, 10);
         // The line, the point and the masked draw each lie over a quad asked for before and under
         // one asked for after, so a wrong order on either side can show.
         k.a->renderLine(5, 5, 60, 40, 1, 1, 0, 0.7f);
         blended(k.b.get(), 20, 20);
         k.a->renderPoint(25, 25, 0, 1, 1, 1);
         blended(k.a.get(), 22, 22);
         k.b->renderMasked(0, 0, 32, 32, k.c.get(), 0, 0, 64, 64, 30, 30, 90, 80, false, false);
         blended(k.a.get(), 40, 40);
       }},
      {"a draw batch between",
       [](Kit& k) {
         apart(k);
         std::unique_ptr<KDrawBatch> batch(createDrawBatch());
         ASSERT_TRUE(batch->reserveSprites(16));
         blended(k.a.get(), 10, 10);
         batch->beginBatch(k.b.get());
         batch->renderSubAreaBlended(0, 0, 32, 32, 20, 20, false, false);
         batch->renderColorRect(15, 15, 50, 30, 0.5f, 0.5f, 1, 0.5f);
         batch->renderSubAreaBlendedTransformed(0, 0, 32, 32, 30, 10, 45, 1, 0.8f, false, false, 0, 0);
         blended(k.a.get(), 25, 25);  // queued by the picture while the batch still holds its sprites
         // The batch's sprites come out here at the latest, after the picture's quad at (25, 25).
         // That quad must leave the queue first; kept until later, it would cover them.
         batch->endBatch();
         blended(k.b.get(), 28, 28);
       }},
      {"a pixel shader switched on and off between",
       [](Kit& k) {
         apart(k);
         const std::unique_ptr<KPixelShader> shader = constantColourShader();
         blended(k.a.get(), 10, 10);
         // Both runs stop at the same place then, and the quads from apart still satisfy the join
         // and the drawn-pixel checks.
         if (!shader) return;
         k.window->setPixelShader(shader.get());
         const float green[4] = {0, 1, 0, 1};
         k.window->setPixelShaderConstant(0, green);
         blended(k.b.get(), 20, 20);
         const float red[4] = {1, 0, 0, 0.5f};
         // The constant belongs to the draw, not to the queued quad: the glass at (20, 20) must
         // already be out with green, or it would take the half-transparent red meant for the next
         // one.
         k.window->setPixelShaderConstant(0, red);
         blended(k.b.get(), 30, 30);
         k.window->clearPixelShader();
         blended(k.a.get(), 25, 25);
       }},
      {"a picture's pixels filled again and made again",
       [](Kit& k) {
         apart(k);
         blended(k.fromPixels.get(), 10, 10);
         for (uint32_t& p : k.pixels) p = 0x80F0F020u;
         // The quad at x = 10 must show the old colour and the one at x = 40 the new one, so
         // waiting quads are drawn before the texture's contents change.
         k.fromPixels->reuploadPixels();
         blended(k.fromPixels.get(), 40, 10);
         std::vector<uint32_t> other(8 * 8, 0xFF10E010u);
         blended(k.fromPixels.get(), 70, 10);
         // Making the picture again replaces 16 x 16 pixels by 8 x 8 ones from another buffer. The
         // quad at x = 70 still needs the earlier image.
         k.fromPixels->createFromPixels(other.data(), 8, 8, true);
         blended(k.fromPixels.get(), 100, 10);
         k.fromPixels->releaseImage();  // before `other` goes
       }},
      {"a picture loaded again",
       [](Kit& k) {
         apart(k);
         blended(k.a.get(), 10, 10);
         const std::vector<uint8_t> png = gltest::makePng(32, 32, glass, true);
         // The quad at (10, 10) needs the old texture, which the load replaces with the glass
         // pattern.
         k.a->loadImageFromMemory("again.png", png.data(), static_cast<unsigned long>(png.size()), true, true, false, 0,
                                  nullptr);
         blended(k.a.get(), 20, 20);
       }},
      {"filtering and wrap changed",
       [](Kit& k) {
         apart(k);
         k.c->renderSubAreaBlendedTransformedF(0, 0, 64, 64, 10, 10, 0, 1.7f, 1, false, false, 0, 0);
         // Filter and wrap belong to the texture, not to a quad. A quad that waits across the
         // change would be drawn with the new setting; at zoom 1.7 the two filters give different
         // pixels.
         k.c->setLinearFiltering(true);
         k.c->renderSubAreaBlendedTransformedF(0, 0, 64, 64, 120, 10, 0, 1.7f, 1, false, false, 0, 0);
         k.c->setTextureWrap(2);
         k.c->renderTiled(240, 10, 100, 100, 2, 0);
         k.c->setTextureWrap(1);
         k.c->renderTiled(360, 10, 100, 100, 2, 0);
       }},
      {"pictures released and deleted",
       [](Kit& k) {
         apart(k);
         blended(k.a.get(), 10, 10);
         // Releasing or deleting a picture may leave queued quads that name its texture, so they
         // have to be drawn first. The spliced picture tests this most sharply: it is deleted
         // right after its draw, with no later draw to push the quad out.
         k.a->releaseImage();
         blended(k.c.get(), 20, 20);
         blended(k.b.get(), 30, 30);
         k.c.reset();
         k.b.reset();
         k.spliced->renderSubAreaBlended(0, 0, 600, 300, 100, 60, false, false);
         k.spliced.reset();
       }},
      {"the program's own OpenGL after bindTexture",
       [](Kit& k) {
         apart(k);
         blended(k.a.get(), 10, 10);
         // Leaves the picture's texture bound for the plain OpenGL below, so waiting quads have to
         // come out before the program's own quad.
         k.c->bindTexture();
         glColor4f(1, 1, 1, 1);
         glBegin(GL_QUADS);
         glTexCoord2f(0, 0);
         glVertex2f(20, 380);
         glTexCoord2f(0, 1);
         glVertex2f(20, 320);
         glTexCoord2f(1, 1);
         glVertex2f(80, 320);
         glTexCoord2f(1, 0);
         glVertex2f(80, 380);
         glEnd();
         // The calls above changed OpenGL behind the renderer's back. Its record of the state is
         // dropped here, so that the next draw does not skip a setting it believes is still in
         // force.
         KRendererStateGL::instance().forgetState();
         blended(k.b.get(), 30, 30);
       }},
      {"the present",
       [](Kit& k) {
         apart(k);
         blended(k.a.get(), 10, 10);
         blended(k.b.get(), 20, 20);
         blended(k.a.get(), 200, 10);
         // Shows the frame, so queued quads must be in it. The last flag of the entry makes
         // drawOnce read the front buffer, as the back buffer no longer answers for what was
         // shown.
         k.window->flipBackBuffer(false, true);
       },
       true,
       true},
  };
  return all;
}

std::vector<Rgba> readFront() {
  const int height = gltest::window()->getHeight();
  // OpenGL counts rows from the bottom, so the window's top 400 rows begin at height - 400.
  std::vector<uint8_t> raw(size_t(kAreaW) * kAreaH * 4);
  glFinish();
  glReadBuffer(GL_FRONT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, height - kAreaH, kAreaW, kAreaH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  // Later reads expect the back buffer, so the choice is put back.
  glReadBuffer(GL_BACK);
  std::vector<Rgba> out(size_t(kAreaW) * kAreaH);
  // Rows stay as read, bottom row first: entry 0 is the left pixel of the window's row 399. Both
  // runs share this order, so the comparison is not affected.
  for (size_t i = 0; i < out.size(); ++i) out[i] = {raw[i * 4], raw[i * 4 + 1], raw[i * 4 + 2], raw[i * 4 + 3]};
  return out;
}

struct Drawn {
  std::vector<Rgba> pixels;
  std::vector<uint8_t> shot;  // the screenshot's file, when the sequence takes one
  // What this run added to the queue's counters, not their totals.
  uint64_t quads = 0, runs = 0;
};

std::vector<uint8_t> fileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  // A file that is not there gives an empty result, so sequences without a screenshot compare
  // empty with empty.
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    // An int, so that the end mark stays different from a byte of 255.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  return bytes;
}

Drawn drawOnce(const Sequence& s, bool oneByOne, const std::string& shotFile) {
  KQuadQueue& queue = KRendererStateGL::instance().quadQueue();
  // A new Kit for each run, because sequences recolour, reload and even delete its pictures.
  Kit kit;
  kit.shotFile = shotFile;
  std::remove(shotFile.c_str());
  gltest::clear(0.2f, 0.2f, 0.2f);
  queue.setOneByOne(oneByOne);
  // The counters run on across sequences, so the start is kept and subtracted.
  const KQuadQueue::Figures before = queue.figures();
  s.draw(kit);
  Drawn d;
  // Read before the counters are taken, so that quads drawn out by the read count for this run.
  d.pixels = s.readFront ? readFront() : gltest::area(0, 0, kAreaW, kAreaH);
  d.quads = queue.figures().quads - before.quads;
  d.runs = queue.figures().runs - before.runs;
  queue.setOneByOne(false);
  d.shot = fileBytes(shotFile);
  std::remove(shotFile.c_str());
  // Puts back what a sequence may have left: the clear colour, the unfinished frame and active
  // targets. The next run then begins like this one.
  kit.window->setClearColor(0, 0, 0, 1);
  kit.window->flipBackBuffer(false, true);
  KRendererStateGL::instance().resetRenderTargets();
  return d;
}

TEST(GLQuadQueue, EverySequenceDrawsThePixelsOfItsQuadsDrawnOneByOne) {
  ASSERT_NE(gltest::window(), nullptr);
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  // The temporary folder's path ends in a backslash, so the name is joined directly. The process
  // number keeps tests that run at once from sharing a file.
  const std::string shot = std::string(folder) + "vorle_gl_queue_" + std::to_string(GetCurrentProcessId()) + ".png";
  for (const Sequence& s : sequences()) {
    SCOPED_TRACE(s.name);
    const Drawn queued = drawOnce(s, false, shot);
    const Drawn alone = drawOnce(s, true, shot);
    ASSERT_EQ(queued.pixels.size(), alone.pixels.size());
    size_t differ = 0, drawn = 0;
    int firstX = -1, firstY = -1;
    for (size_t i = 0; i < queued.pixels.size(); ++i) {
      const Rgba& q = queued.pixels[i];
      const Rgba& o = alone.pixels[i];
      // Colours are compared exactly, without tolerance; alpha is not looked at.
      if (q.r != o.r || q.g != o.g || q.b != o.b) {
        if (differ++ == 0) {
          // An index is row times 512 plus column: 1034 gives x = 10, y = 2.
          firstX = static_cast<int>(i % kAreaW);
          firstY = static_cast<int>(i / kAreaW);
        }
      }
      // 51 is 0.2 x 255, the ground drawOnce clears to. Counting the other pixels keeps two
      // equally empty frames from passing; one 32 x 32 quad alone can give 1024.
      drawn += !(o.r == 51 && o.g == 51 && o.b == 51);
    }
    EXPECT_EQ(differ, 0u) << "first at " << firstX << "," << firstY << " (rows as read)";
    EXPECT_GT(drawn, 500u) << "the sequence draws something";
    EXPECT_EQ(queued.shot, alone.shot) << "the screenshot's file";
    EXPECT_EQ(alone.runs, alone.quads) << "one by one, every quad is a run of its own";
    // The sequence gives the queue runs to join: otherwise it drew them one by one too.
    if (s.joins) {
      // One join is enough: the test does not fix how many runs the queue makes.
      EXPECT_LT(queued.runs, queued.quads);
    } else {
      EXPECT_EQ(queued.runs, queued.quads);
    }
  }
}

}  // namespace
