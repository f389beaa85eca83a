// The 1000-sprite scene (sprite_scene.h) on the OpenGL renderer, without frame cap or vertical
// sync. The floor: the same scene through the plainest OpenGL (one vertex array, one draw call,
// no engine code).
//
//   bench_gl_sprites [frames]
#include <windows.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "KWindow.h"
#include "gl_test_support.h"
#include "opengl/KRendererStateGL.h"
#include "sprite_scene.h"

namespace {

using namespace spritebench;

// The floor: the scene in plain OpenGL 1.1 from client arrays, its corners turned on the CPU.
class PlainScene {
 public:
  // Needs a current OpenGL context, as does the destructor. Texture coordinates are the same for
  // each sprite and are filled once here, while `draw` rewrites positions and colours.
  explicit PlainScene(const std::vector<Sprite>& sprites)
      : sprites(sprites), positions(kSprites * 8), colours(kSprites * 16), texCoords(kSprites * 8) {
    std::vector<uint8_t> texels(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const uint32_t v = spriteTexel(x, y);
        // The packed texel 0xAARRGGBB is taken apart by shifts, so the byte order does not depend
        // on the processor: 0xFF102030 becomes 10, 20, 30, FF in hexadecimal.
        uint8_t* t = &texels[(size_t(y) * kSide + x) * 4];  // bytes red, green, blue, alpha
        t[0] = uint8_t(v >> 16);
        t[1] = uint8_t(v >> 8);
        t[2] = uint8_t(v);
        t[3] = uint8_t(v >> 24);
      }
    }
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The default minifying filter expects mipmaps, and with level 0 alone the texture would be
    // incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Pair k belongs to corner k of `spriteCorners`, so the two orders must stay in step.
    const float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
    for (int i = 0; i < kSprites; ++i) std::copy(uv, uv + 8, &texCoords[size_t(i) * 8]);
  }
  ~PlainScene() { glDeleteTextures(1, &texture); }

  void draw(int n) {
    for (int i = 0; i < kSprites; ++i) {
      const Sprite& s = sprites[i];
      float corners[4][2];
      spriteCorners(s, n, corners);
      // Each sprite takes 8 position floats and 16 colour floats: sprite 2 starts at 16 and 32,
      // and its corner 3 fills positions 22 and 23 and colours 44 to 47.
      float* p = &positions[size_t(i) * 8];
      float* col = &colours[size_t(i) * 16];
      for (int k = 0; k < 4; ++k) {
        p[k * 2] = corners[k][0];
        p[k * 2 + 1] = kHeight - corners[k][1];  // OpenGL's y runs upward
        col[k * 4] = s.r;
        col[k * 4 + 1] = s.g;
        col[k * 4 + 2] = s.b;
        col[k * 4 + 3] = s.a;
      }
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel, with the origin at the bottom left, which is what the flipped y above
    // relies on.
    glOrtho(0, kWidth, 0, kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // OpenGL stores just the addresses and reads the arrays at glDrawArrays, so the vectors must
    // be filled and keep their storage until then.
    glVertexPointer(2, GL_FLOAT, 0, positions.data());
    glColorPointer(4, GL_FLOAT, 0, colours.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    glDrawArrays(GL_QUADS, 0, kSprites * 4);
  }

 private:
  const std::vector<Sprite>& sprites;
  GLuint texture = 0;
  std::vector<float> positions, colours, texCoords;
};

}  // namespace

int main(int argc, char** argv) {
  // Values below 10, and text that atoi turns into 0, run 10 frames.
  const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
  KWindow* window = gltest::window(kWidth, kHeight);
  const std::vector<Sprite> sprites = makeSprites();
  int result = 0;
  {
    // The inner block ends the scene's life before the window is deleted, so its texture is
    // released while the context still exists.
    PlainScene plain(sprites);
    // Gives the device context current on this thread, so it has to follow the creation of the
    // window.
    const HDC dc = wglGetCurrentDC();
    Renderer renderer{"bench_gl_sprites",
                      "floor (plain OpenGL, one array):",
                      window,
                      [] {
                        // On the 0 to 255 scale this is 25.5, 25.5 and 51, so the stored red and
                        // green depend on rounding.
                        glClearColor(0.1f, 0.1f, 0.2f, 1);
                        glClear(GL_COLOR_BUFFER_BIT);
                      },
                      [&](int n) { plain.draw(n); },
                      [dc] { SwapBuffers(dc); },
                      [] {
                        // Reads the whole drawing area back and counts the pixels that differ from
                        // the clear colour.
                        const std::vector<gltest::Rgba> frame = gltest::area(0, 0, kWidth, kHeight);
                        return size_t(std::count_if(frame.begin(), frame.end(), [](const gltest::Rgba& c) {
                          return !cleared(c.r, c.g, c.b);
                        }));
                      },
                      [] { glFinish(); },
                      // The floor binds its own texture and sets its blending behind the pictures' back.
                      [] { KRendererStateGL::instance().forgetState(); }};
    result = run(renderer, frames);
  }
  // Comes after the block because `run`, the callbacks and the scene's destructor all still need
  // the window or its context.
  delete window;
  return result;
}
