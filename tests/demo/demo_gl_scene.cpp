// Opens a 1024 x 768 window of the chosen renderer (OpenGL unless asked otherwise), draws a test
// scene for a few frames and writes a screenshot:
// a spliced 1024 x 768 background, blended, tinted, turned, zoomed and flipped sprites, colour
// rectangles, lines, points and a shape. Pictures come from the data folder when it is there
// (KELVARN_TEST_DATA or data\ beside the program), else they are generated.
//
//   demo_gl_scene [--renderer=opengl|d3d7] [screenshot.png]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "KFactory.h"
#include "KGraphic.h"
#include "KLog.h"
#include "KSystem.h"
#include "KWindow.h"
#include "gl_test_support.h"

namespace {

std::string dataFolder() {
  if (const char* folder = std::getenv("KELVARN_TEST_DATA")) return folder;
  return makeFilePath("data");
}

// A picture from the data folder, or the generated stand-in when the file is not there.
KGraphic* picture(const char* name, int w, int h, const std::function<gltest::Rgba(int, int)>& colour,
                  bool splice = false) {
  // Owned here until release() hands the picture to the caller, so a failed generation frees it
  // and returns null.
  std::unique_ptr<KGraphic> p(createGraphic());
  const std::string path = dataFolder() + "/" + name;
  // A load that succeeds but leaves no width counts as a missing file, and the same object then
  // takes the generated picture. A file may have another size than w by h, which is why main()
  // asks each picture for its size.
  if (p->loadImageFile(path.c_str(), true, true, splice, 0, nullptr) && p->imageWidth() > 0) {
    std::printf("demo: %s from the data folder\n", name);
    return p.release();
  }
  std::printf("demo: %s generated\n", name);
  const std::vector<uint8_t> png = gltest::makePng(w, h, colour, true);
  if (png.empty() || !p->loadImageFromMemory("generated.png", png.data(), static_cast<unsigned long>(png.size()), true,
                                             true, splice, 0, nullptr)) {
    return nullptr;
  }
  return p.release();
}

/** The renderer named on the command line: "opengl" (the default) or "d3d7". */
bool rendererChoice(const char* argument, RendererKind* kind) {
  if (std::strcmp(argument, "opengl") == 0) {
    *kind = K_RENDERER_OPENGL;
  } else if (std::strcmp(argument, "d3d7") == 0) {
    *kind = K_RENDERER_D3D7;
  } else {
    // *kind keeps its former value; the match is exact, case included.
    return false;
  }
  return true;
}

}  // namespace

// Returns 2 for an unknown renderer, 1 when the Direct3D 7 window, a picture or the screenshot
// fails, else 0. Quitting the window early ends the loop before the screenshot and also returns 0.
int main(int argc, char** argv) {
  setLogOutput(stdout);
  const char* shot = "demo_gl_scene.png";
  RendererKind kind = K_RENDERER_OPENGL;
  for (int i = 1; i < argc; ++i) {
    // The prefix is 11 characters long, so argv[i] + 11 is the bare name. Any other argument is
    // taken as the screenshot's path, and the last one wins.
    if (std::strncmp(argv[i], "--renderer=", 11) == 0) {
      if (!rendererChoice(argv[i] + 11, &kind)) {
        std::fprintf(stderr, "demo: unknown renderer %s (opengl or d3d7)\n", argv[i] + 11);
        return 2;
      }
    } else {
      shot = argv[i];
    }
  }
  KWindow* window = nullptr;
  if (kind == K_RENDERER_OPENGL) {
    window = gltest::window(1024, 768);
  } else {
    window = createWindow(kind, false);
    const int result = window ? window->createGameWindow(1024, 768, 32, true, "Vorle demo", 0, 0) : K_WINDOW_NO_DEVICE;
    if (result != K_WINDOW_OK) {
      std::fprintf(stderr, "demo: the window could not be made (result %d)\n", result);
      return 1;
    }
  }

  std::unique_ptr<KGraphic> background(picture("loadscreen.png", 1024, 768, [](int x, int y) {
    // Multiplying before dividing keeps the ramp smooth in whole numbers: x = 511 gives 127 and x
    // = 1023 gives 255.
    return gltest::Rgba{x * 255 / 1023, y * 255 / 767, 128, 255};
  }, true));
  std::unique_ptr<KGraphic> sprite(picture("bomb.png", 160, 160, [](int x, int y) {
    const int dx = x - 80, dy = y - 80;
    const bool inside = dx * dx + dy * dy < 70 * 70;
    return gltest::Rgba{inside ? 200 : 0, inside ? 60 : 0, 40, inside ? 255 : 0};
  }));
  std::unique_ptr<KGraphic> flag(picture("flag.png", 52, 26, [](int x, int y) {
    // Four differently coloured quarters, white, cyan, magenta and blue, make a flip in either
    // direction visible.
    return gltest::Rgba{x < 26 ? 255 : 0, y < 13 ? 255 : 0, 255, 255};
  }));
  std::unique_ptr<KGraphic> shapes(createGraphic());

  if (!background || !sprite || !flag) {
    std::fprintf(stderr, "demo: a picture could not be made\n");
    return 1;
  }
  for (int frame = 0; frame < 30 && !window->isQuit(); ++frame) {
    window->setClearColor(0.1f, 0.1f, 0.15f, 1);
    window->setWorldView(0, 0, 0, 1, true);
    background->renderSubAreaBlended(0, 0, background->imageWidth(), background->imageHeight(), 0, 0, false, false);

    const float sw = sprite->imageWidth(), sh = sprite->imageHeight();
    sprite->setColor(1, 1, 1, 1);
    sprite->renderSubAreaBlended(0, 0, sw, sh, 40, 40, false, false);
    // Turns one degree per frame, so the screenshot in frame 29 shows it at 59 degrees.
    sprite->renderSubAreaBlendedTransformed(0, 0, sw, sh, 260, 40, 30.0f + frame, 1.0f, 1.0f, false, false, 0, 0);
    sprite->renderSubAreaBlendedTransformed(0, 0, sw, sh, 480, 40, 0, 0.5f, 0.6f, false, false, 0, 0);
    sprite->setColor(0.3f, 1.0f, 0.3f, 1.0f);
    sprite->renderSubAreaBlended(0, 0, sw, sh, 660, 40, false, false);
    sprite->setBlendMode(K_BLEND_ADDITIVE);
    sprite->setColor(0.4f, 0.4f, 1.0f, 1.0f);
    sprite->renderSubAreaBlendedTransformedF(0, 0, sw, sh, 820.0f, 40.0f, -45.0f, 1.2f, 1.0f, false, false, 0, 0);
    // Blend mode and tint belong to the picture and last until set again; without this the next
    // frame's first sprites would be added to the background.
    sprite->setBlendMode(K_BLEND_ALPHA);
    sprite->setColor(1, 1, 1, 1);

    const float fw = flag->imageWidth(), fh = flag->imageHeight();
    // Bit 0 of i drives the first flip and bit 1 the second, so the four flags show neither, each
    // alone and both. At zoom 2 the generated 52 pixels become 104, which fits the step of 120.
    for (int i = 0; i < 4; ++i) {
      flag->renderSubAreaBlendedTransformed(0, 0, fw, fh, static_cast<short>(60 + i * 120), 300, 0, 2.0f, 1.0f,
                                            i & 1, (i & 2) != 0, 0, 0);
    }

    shapes->renderColorRect(40, 420, 240, 520, 1, 0.8f, 0, 1);
    shapes->renderColorRect(140, 470, 340, 570, 0, 0.5f, 1, 0.5f);
    for (int i = 0; i < 20; ++i) {
      // About 18 degrees a step, so 20 lines go once round; i = 5 ends near (500, 590).
      const float a = i * 0.314159f;
      shapes->renderLine(500, 500, 500 + 90 * std::cos(a), 500 + 90 * std::sin(a), 1, 1, 1, 1);
    }
    // Twenty columns by ten rows, 5 apart: i = 45 is column 5, row 2, at (675, 430).
    for (int i = 0; i < 200; ++i) shapes->renderPoint(650.0f + (i % 20) * 5, 420.0f + (i / 20) * 5, 1, 0, 1, 1);
    shapes->renderColorQuad(800, 420, 780, 600, 980, 620, 940, 440, 0.2f, 1, 0.6f, 0.7f);
    if (frame == 29) {
      // Saved before the flip, after which the back buffer need not hold this frame.
      if (!window->saveBackBuffer(shot, 3, 0, 0)) {
        std::fprintf(stderr, "demo: the screenshot %s could not be written\n", shot);
        return 1;
      }
      std::printf("demo: screenshot written to %s\n", shot);
    }
    window->flipBackBuffer(false, true);
  }
  // Left to the end of main(), these would be destroyed after the window is deleted; resetting
  // them here releases the pictures while it still exists.
  background.reset();
  sprite.reset();
  flag.reset();
  shapes.reset();
  delete window;
  return 0;
}
