// The OpenGL picture's textures under Wine: sizes, splicing, phases, the colour key and the
// colouring of transparent texels, alpha masks, pictures made from pixels, settings, copies of
// the screen and the release of every picture. Texels are read back with glGetTexImage.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KFactory.h"
#include "KGraphic.h"
#include "KWindow.h"
#include "gl_test_support.h"
#include "opengl/KGraphicGL.h"

using gltest::Rgba;

namespace {

// Opens up the OpenGL picture's own methods, such as textureName() and bindTextureCached(). The
// cast is unchecked, so it must be given a picture made by the OpenGL renderer.
KGraphicGL* gl(KGraphic* p) { return static_cast<KGraphicGL*>(p); }

// The texture of an unspliced picture, rows from the picture's top, RGBA.
std::vector<uint8_t> texels(KGraphic* picture) {
  KGraphicGL* p = gl(picture);
  // These are the sides of the texture, not of the image. glGetTexImage writes the whole texture,
  // so a buffer sized for a smaller image would be overrun.
  const int w = static_cast<int>(p->textureWidth()), h = static_cast<int>(p->textureHeight());
  std::vector<uint8_t> out(size_t(w) * h * 4);
  // glGetTexImage reads whichever texture is bound, so the picture has to be bound first.
  p->bindTextureCached();
  // Rows are packed without padding, which is the layout texel() counts on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

// Takes the width of the texture, since that is the length of a stored row; the image's width
// would pick the wrong texel. For (3, 5) in an 8-wide texture the offset is (5 * 8 + 3) * 4 = 172.
// Coordinates are not checked.
Rgba texel(const std::vector<uint8_t>& t, int textureWidth, int x, int y) {
  const uint8_t* p = t.data() + (size_t(y) * textureWidth + x) * 4;
  return Rgba{p[0], p[1], p[2], p[3]};
}

// The process id keeps two runs at the same time from writing each other's files. GetTempPathA
// ends the folder with a backslash, so the name can be appended directly. The caller deletes the
// file.
std::string tempFile(const char* name) {
  char folder[MAX_PATH];
  GetTempPathA(MAX_PATH, folder);
  return std::string(folder) + "vorle_gl_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the expression, so the file is closed even after a short write. Its
  // result counts too, because buffered bytes may fail to reach the disk only at that point.
  return std::fclose(f) == 0 && ok;
}

Rgba grey(int, int) { return Rgba{100, 100, 100, 255}; }

// The window must exist first, because creating and reading textures needs its OpenGL context.
// Nothing is cleared here, so tests that read the screen clear it themselves.
class GLPicture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(gltest::window(), nullptr); }
};

// The longer side of the image decides: 300 x 200 needs 512, which is then used both ways, and
// 1025 x 10 goes up to 2048. Sizes at and beyond the limit are tried as well.
TEST_F(GLPicture, TextureSidesArePowersOfTwoOfAtLeastFourAndCapped) {
  struct Case {
    int w, h, side;
  };
  for (const Case c : {Case{300, 200, 512}, Case{1, 1, 4}, Case{5, 3, 8}, Case{800, 600, 1024},
                       Case{1024, 1024, 1024}, Case{1025, 10, 2048}}) {
    std::unique_ptr<KGraphic> p(gltest::makePicture(c.w, c.h, grey));
    ASSERT_TRUE(p) << c.w << "x" << c.h;
    EXPECT_EQ(p->imageWidth(), c.w);
    EXPECT_EQ(p->imageHeight(), c.h);
    EXPECT_EQ(p->textureWidth(), c.side) << c.w << "x" << c.h;
    EXPECT_EQ(p->textureHeight(), c.side) << c.w << "x" << c.h;
    EXPECT_FALSE(p->isSpliced());
  }
  // Doubling a side until it reaches INT_MAX would overflow an int, so such a size must be
  // answered with 0. The next two lines test both sides of the limit: one past it is refused, the
  // limit itself is accepted.
  EXPECT_EQ(KGraphicGL::textureSideFor(INT_MAX, 1, 4), 0) << "no overflow, and refused";
  EXPECT_EQ(KGraphicGL::textureSideFor(KGraphicGL::kMaxTextureSide + 1, 1, 4), 0);
  EXPECT_EQ(KGraphicGL::textureSideFor(KGraphicGL::kMaxTextureSide, 1, 4), KGraphicGL::kMaxTextureSide);
  std::unique_ptr<KGraphic> huge(gltest::makePicture(KGraphicGL::kMaxTextureSide + 8, 2, grey));
  EXPECT_FALSE(huge) << "a picture larger than the largest texture is refused";
}

// Reads the whole texture back to show where the image lies in it and that nothing stray is left
// around it. The sizes include a tall thin and a wide flat image, where nearly all of the square
// is rest.
TEST_F(GLPicture, TheImageLiesTopLeftAndTheRestIsTransparentBlack) {
  // Only what the image covers is staged; every other texel of the square texture is filled.
  struct Case {
    int w, h, side;
  };
  for (const Case c : {Case{300, 200, 512}, Case{1, 1, 4}, Case{5, 300, 512}, Case{1024, 3, 1024}}) {
    // Each texel carries its own position in red and green, modulo 256, so a shifted or
    // upside-down image is noticed. The last texel of the 300 x 200 image holds (43, 199).
    std::unique_ptr<KGraphic> p(gltest::makePicture(c.w, c.h, [](int x, int y) { return Rgba{x & 255, y & 255, 7, 255}; }));
    ASSERT_TRUE(p) << c.w << "x" << c.h;
    const auto t = texels(p.get());
    // Tolerance 0: texels read back from the texture must match exactly, with no blending or
    // rounding in between.
    EXPECT_TRUE(gltest::similar(texel(t, c.side, 0, 0), Rgba{0, 0, 7, 255}, 0));
    EXPECT_TRUE(gltest::similar(texel(t, c.side, c.w - 1, c.h - 1), Rgba{(c.w - 1) & 255, (c.h - 1) & 255, 7, 255}, 0))
        << "row 0 is the top row";
    // Wrong texels are counted and reported once, since a 512 x 512 texture could otherwise
    // produce more than 200,000 failure messages. The four channels are never negative, so their
    // sum is 0 only when all of them are.
    int coloured = 0;
    for (int y = 0; y < c.side; ++y) {
      for (int x = 0; x < c.side; ++x) {
        const Rgba t0 = texel(t, c.side, x, y);
        if ((x >= c.w || y >= c.h) && t0.r + t0.g + t0.b + t0.a != 0) ++coloured;
      }
    }
    EXPECT_EQ(coloured, 0) << c.w << "x" << c.h << ": texels beyond the image";
  }
}

// Draws from the image and from the filled rest of a very large texture, since an error in filling
// it would show as stray colour.
TEST_F(GLPicture, AWideFlatPictureHasItsSquareTextureAndDrawsWithItsTransparentRest) {
  // 8192 x 16 on a texture of 8192 x 8192, staged without the texture's 256 MB.
  std::unique_ptr<KGraphic> p(gltest::makePicture(8192, 16, [](int x, int) {
    return x < 4096 ? gltest::colours::kRed : gltest::colours::kBlue;
  }));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->textureWidth(), 8192);
  EXPECT_EQ(p->textureHeight(), 8192);
  gltest::clear(0.2f, 0.2f, 0.2f);
  // A 64 x 64 square of its source: the image's 16 rows, then the transparent rest of the texture.
  p->renderSubAreaBlended(4064, 0, 4128, 64, 100, 100, false, false);
  // The whole texture unblended, the image a sliver of it: the rest shows its black.
  p->renderTiled(300, 100, 64, 64, 1, 0);
  // The source columns 4064..4128 straddle the colour change at 4096, so the first 32 drawn
  // columns are red and the next 32 blue. Row 108 is the eighth below the top, within the image's
  // 16 rows.
  EXPECT_TRUE(gltest::similar(gltest::pixel(110, 108), gltest::colours::kRed));
  EXPECT_TRUE(gltest::similar(gltest::pixel(150, 108), gltest::colours::kBlue));
  // Both points lie more than 16 rows below y = 100, where the source is transparent, so the grey
  // background shows through.
  for (const auto& xy : {std::make_pair(110, 120), std::make_pair(150, 160)}) {
    EXPECT_TRUE(gltest::similar(gltest::pixel(xy.first, xy.second), gltest::colours::kGrey))
        << xy.first << "," << xy.second << " " << gltest::describeAt(xy.first, xy.second);
  }
  // 8192 texels squeezed into 64 pixels is 128 texels to a pixel, so the image's 16 rows take up
  // an eighth of one pixel row. Drawn unblended, the transparent rest covers the grey with its
  // black.
  for (const auto& xy : {std::make_pair(302, 102), std::make_pair(330, 130), std::make_pair(361, 161)}) {
    EXPECT_TRUE(gltest::similar(gltest::pixel(xy.first, xy.second), Rgba{0, 0, 0, 255}))
        << xy.first << "," << xy.second << " " << gltest::describeAt(xy.first, xy.second);
  }
}

// Asking for splicing has three outcomes: a size that fits one texture stays whole, a size with a
// built-in list is cut into pages, and another size is refused unless the caller brings a list.
TEST_F(GLPicture, SplicingFollowsTheListsAndRefusesSizesWithout) {
  std::unique_ptr<KGraphic> square(gltest::makePicture(1024, 1024, grey, true, true));
  ASSERT_TRUE(square);
  EXPECT_FALSE(square->isSpliced()) << "1024 x 1024 is one texture";
  EXPECT_EQ(square->textureWidth(), 1024);

  std::unique_ptr<KGraphic> screen(gltest::makePicture(800, 600, grey, true, true));
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->isSpliced());
  // For a spliced picture the texture width is that of a page, while the image width remains that
  // of the whole picture.
  EXPECT_EQ(screen->textureWidth(), 512);
  EXPECT_EQ(screen->imageWidth(), 800);

  EXPECT_EQ(gltest::makePicture(640, 480, grey, true, true), nullptr) << "no built-in list for 640 x 480";

  // A caller's list, with an entry that reaches beyond its page and one on a page past the last.
  const std::vector<uint8_t> png = gltest::makePng(640, 480, grey, true);
  // An entry holds the source rectangle as left, top, right, bottom, then the page and the
  // position on that page. No count is passed along, so the row of zeros marks the end. In the
  // second entry 450 + 128 = 578 and 100 + 480 = 580, both past 512, so 62 columns and 412 rows
  // fit.
  const SpliceRect list[] = {
      {0, 0, 512, 480, 0, 0, 0},
      {512, 0, 640, 480, 1, 450, 100},  // 128 x 480 at (450, 100): cut at the page's edges
      {0, 0, 10, 10, 9, 0, 0},          // page 9: neither uploaded nor drawn
      {0, 0, 0, 0, 0, 0, 0},
  };
  std::unique_ptr<KGraphic> own(createGraphic());
  EXPECT_TRUE(own->loadImageFromMemory("own.png", png.data(), static_cast<unsigned long>(png.size()), true, true,
                                       true, 0, list));
  EXPECT_TRUE(own->isSpliced());
  own->renderSubAreaBlended(0, 0, 640, 480, 0, 0, false, false);  // must not fault
}

// Phase 0 decodes and uploads in one call. Phase 1 decodes and keeps the pixels without a texture,
// and phase 2 makes the texture from them, so the two must run in that order on the same picture.
TEST_F(GLPicture, PhaseOneThenTwoGivesThePictureOfPhaseZero) {
  // The factors 10 and 20 keep the largest values, 190 and 180, within a byte.
  const std::vector<uint8_t> png = gltest::makePng(20, 10, [](int x, int y) { return Rgba{x * 10, y * 20, 99, 255}; }, true);
  const unsigned long size = static_cast<unsigned long>(png.size());
  std::unique_ptr<KGraphic> whole(createGraphic()), staged(createGraphic());
  ASSERT_TRUE(whole->loadImageFromMemory("p.png", png.data(), size, true, true, false, 0, nullptr));
  ASSERT_TRUE(staged->loadImageFromMemory("p.png", png.data(), size, true, true, false, 1, nullptr));
  EXPECT_EQ(staged->imageWidth(), 20) << "phase 1 decodes";
  EXPECT_EQ(gl(staged.get())->textureName(), KGraphicGL::kNoTexture) << "phase 1 makes no texture";
  // Phase 2 gets no bytes, because it works from what phase 1 has decoded.
  ASSERT_TRUE(staged->loadImageFromMemory("p.png", nullptr, 0, true, true, false, 2, nullptr));
  EXPECT_EQ(texels(whole.get()), texels(staged.get()));

  // Phase 3 changes nothing; a phase 2 with nothing decoded answers false.
  EXPECT_TRUE(staged->loadImageFromMemory("x.bmp", nullptr, 0, true, true, false, 3, nullptr));
  EXPECT_EQ(staged->imageWidth(), 20);
  EXPECT_EQ(texels(whole.get()), texels(staged.get())) << "phase 3 keeps the uploaded texture";
  // The upload has used up the decoded pixels, so another phase 2 fails. Handing it the file's
  // bytes does not help, as this phase does not decode.
  EXPECT_FALSE(staged->loadImageFromMemory("p.png", png.data(), size, true, true, false, 2, nullptr));
}

// Transparent texels still have a colour, and linear filtering mixes it into the visible edge
// beside them. The test fixes which colour they get, both for keyed texels and for texels that
// were transparent in the file.
TEST_F(GLPicture, ColourKeyAndTheColouringOfTransparentTexels) {
  const Rgba key{255, 0, 255, 255}, c{9, 8, 7, 255}, t{0, 0, 0, 0}, g{100, 100, 100, 255};
  // 24-bit: the keyed texel becomes transparent and keeps its own colour.
  std::unique_ptr<KGraphic> rgb(createGraphic());
  // The key has to be set before the load, because it is applied while the picture is being
  // loaded.
  rgb->setColorKey(true, 255, 0, 255);
  const auto png24 = gltest::makePng(4, 4, [&](int x, int y) { return x == 1 && y == 1 ? key : g; }, false);
  ASSERT_TRUE(rgb->loadImageFromMemory("k.png", png24.data(), static_cast<unsigned long>(png24.size()), true, true,
                                       false, 0, nullptr));
  auto t24 = texels(rgb.get());
  EXPECT_EQ(gltest::describe(texel(t24, 4, 1, 1)), gltest::describe(Rgba{255, 0, 255, 0}));
  EXPECT_EQ(gltest::describe(texel(t24, 4, 2, 1)), gltest::describe(g));

  // 32-bit: column 2 holds two transparent texels above the colour C.
  //   G G T G / G G T G / G G C G / G G G G
  std::unique_ptr<KGraphic> rgba(gltest::makePicture(4, 4, [&](int x, int y) {
    if (x == 2 && y < 2) return t;
    if (x == 2 && y == 2) return c;
    return g;
  }));
  ASSERT_TRUE(rgba);
  auto t32 = texels(rgba.get());
  EXPECT_EQ(gltest::describe(texel(t32, 4, 2, 1)), gltest::describe(Rgba{9, 8, 7, 0})) << "takes the colour below";
  // Below (2, 0) lies (2, 1), itself transparent. Its neighbours (1, 1) and (3, 1) are both grey,
  // so either diagonal gives the same answer.
  EXPECT_EQ(gltest::describe(texel(t32, 4, 2, 0)), gltest::describe(Rgba{100, 100, 100, 0}))
      << "takes a diagonal neighbour below when the one straight below is transparent";
}

// The mask's red and blue are 0 and the colour file has no alpha channel, so an alpha of 128 can
// come only from the mask's green. The colours themselves must come through unchanged: (3, 5)
// gives 90 and 150.
TEST_F(GLPicture, AlphaMaskGivesEveryTexelTheMasksGreen) {
  const std::string colour = tempFile("colour.png"), mask = tempFile("mask.png");
  ASSERT_TRUE(writeFile(colour, gltest::makePng(8, 8, [](int x, int y) { return Rgba{x * 30, y * 30, 5, 255}; }, false)));
  ASSERT_TRUE(writeFile(mask, gltest::makePng(8, 8, [](int, int) { return Rgba{0, 128, 0, 255}; }, false)));
  std::unique_ptr<KGraphic> p(createGraphic());
  ASSERT_TRUE(p->loadImageWithAlphaMask(colour.c_str(), mask.c_str(), true, true, false, 0, nullptr));
  const auto t = texels(p.get());
  EXPECT_EQ(gltest::describe(texel(t, 8, 3, 5)), gltest::describe(Rgba{90, 150, 5, 128}));
  EXPECT_EQ(texel(t, 8, 7, 7).a, 128);
  // The colour file is still there, yet a missing mask fails the whole load. The picture that was
  // loaded before is gone as well, as its width of 0 shows.
  EXPECT_FALSE(p->loadImageWithAlphaMask(colour.c_str(), "Z:\\missing\\mask.png", true, true, false, 0, nullptr));
  EXPECT_EQ(p->imageWidth(), 0);
  DeleteFileA(colour.c_str());
  DeleteFileA(mask.c_str());
}

// The picture works on the caller's buffer and reads it again on every reupload. The buffer must
// therefore be writable and stay alive and in place for as long as reuploads are made.
TEST_F(GLPicture, PicturesFromPixelsKeepTheBufferForReuploads) {
  // On a little-endian machine the lowest byte comes first in memory, so red is the low byte and
  // alpha the high one.
  std::vector<uint32_t> pixels(8 * 4, 0xFF0000FFu);  // bytes red 255, green 0, blue 0, alpha 255
  pixels[5] = 0xFF00FF00u;                            // green
  std::unique_ptr<KGraphic> p(createGraphic());
  // A side of 0 and a null buffer are both refused.
  EXPECT_FALSE(p->createFromPixels(pixels.data(), 0, 4, true));
  EXPECT_FALSE(p->createFromPixels(nullptr, 8, 4, true));
  p->setColorKey(true, 0, 255, 0);
  ASSERT_TRUE(p->createFromPixels(pixels.data(), 8, 4, true));
  // The keyed pixel becomes 0 altogether, colour and alpha. This differs from the loaders, where a
  // keyed texel keeps its colour and loses its alpha.
  EXPECT_EQ(pixels[5], 0u) << "the key changes the caller's buffer";
  // Here the texture takes the sides as given, 8 x 4, and is not made square as for a loaded
  // image.
  EXPECT_EQ(p->textureWidth(), 8);
  EXPECT_EQ(p->textureHeight(), 4);
  auto t = texels(p.get());
  EXPECT_EQ(gltest::describe(texel(t, 8, 0, 0)), gltest::describe(Rgba{255, 0, 0, 255}));
  // Changing the buffer does nothing to the texture by itself; the new colour arrives with
  // reuploadPixels().
  pixels[0] = 0xFFFF0000u;  // blue
  p->reuploadPixels();
  t = texels(p.get());
  EXPECT_EQ(gltest::describe(texel(t, 8, 0, 0)), gltest::describe(Rgba{0, 0, 255, 255}));
}

TEST_F(GLPicture, FilteringAndWrapSettingsReachTheTexture) {
  std::unique_ptr<KGraphic> p(gltest::makePicture(16, 16, grey));
  ASSERT_TRUE(p);
  // OpenGL answers for the texture that is bound, so the picture is bound anew before each query.
  // A load may also have given it a different texture since the last one.
  auto parameter = [&](GLenum name) {
    gl(p.get())->bindTextureCached();
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
  };
  EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  p->setLinearFiltering(true);
  EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  // Mode 2 is mirrored repeat. The load below turns it into plain repeat, while the linear filter
  // passes through the load unchanged.
  p->setTextureWrap(2);
  EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_MIRRORED_REPEAT);
  const auto png = gltest::makePng(16, 16, grey, true);
  ASSERT_TRUE(p->loadImageFromMemory("again.png", png.data(), static_cast<unsigned long>(png.size()), true, true, false,
                                     0, nullptr));
  EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT) << "the loaders know clamp and repeat only";
  EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR) << "settings survive a load";
}

// Releases all pictures at once, then draws with and deletes one of them while a newer picture is
// alive. OpenGL may hand out a freed texture name again, so a released picture that kept its old
// name could draw or delete the texture of another.
TEST_F(GLPicture, ReleasingEveryPictureLeavesThemUsableAndDeletesNothingTwice) {
  // glGetError returns one recorded error per call. Draining them first means that an error found
  // at the end of the test was raised by the test.
  while (glGetError() != GL_NO_ERROR) {
  }
  std::unique_ptr<KGraphic> early(gltest::makePicture(16, 16, [](int, int) { return Rgba{255, 0, 0, 255}; }));
  ASSERT_TRUE(early);
  KRendererStateGL::instance().releaseAll();
  EXPECT_EQ(early->imageWidth(), 0);
  // A new picture may get the texture name the released one had.
  std::unique_ptr<KGraphic> late(gltest::makePicture(16, 16, [](int, int) { return Rgba{0, 0, 255, 255}; }));
  ASSERT_TRUE(late);
  gltest::clear(0, 0, 0);
  // If the old name were still in use and had been given to the new picture, a blue square would
  // appear here.
  early->renderSubAreaBlended(0, 0, 16, 16, 10, 10, false, false);
  EXPECT_TRUE(gltest::similar(gltest::pixel(18, 18), Rgba{0, 0, 0, 255})) << "a released picture draws nothing";
  // Deleting the released picture must not delete the texture name a second time, or the newer
  // picture could lose its image. The draw that follows checks this.
  early.reset();
  late->renderSubAreaBlended(0, 0, 16, 16, 40, 10, false, false);
  EXPECT_TRUE(gltest::similar(gltest::pixel(48, 18), Rgba{0, 0, 255, 255})) << "deleting the released picture kept the other";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A global, because the filter is a plain function that can carry no state of its own.
int filterCalls = 0;
// The filter changes a pixel in place through the three colour pointers. Clearing red is easy to
// recognise in the copy, as yellow turns to green.
void dropRed(int, int, int* red, int*, int*) {
  ++filterCalls;
  *red = 0;
}

TEST_F(GLPicture, CopiesOfTheScreen) {
  gltest::clear(0, 0, 0);
  std::unique_ptr<KGraphic> shapes(createGraphic());
  shapes->renderColorRect(0, 0, 10, 10, 1, 1, 0, 1);      // yellow top-left
  shapes->renderColorRect(20, 0, 30, 10, 1, 0, 1, 1);     // magenta beside it
  std::unique_ptr<KGraphic> copy(createGraphic());
  // The counter keeps its value between uses, so it is set back before the copy that is measured.
  filterCalls = 0;
  ASSERT_TRUE(copy->copyBackBuffer(dropRed));
  // One call for each of the 786,432 screen pixels, and none for the rows of the square texture
  // below the screen.
  EXPECT_EQ(filterCalls, 1024 * 768);
  EXPECT_EQ(copy->imageWidth(), 1024);
  EXPECT_EQ(copy->imageHeight(), 768);
  EXPECT_EQ(copy->textureWidth(), 1024);
  auto t = texels(copy.get());
  EXPECT_EQ(gltest::describe(texel(t, 1024, 5, 5)), gltest::describe(Rgba{0, 255, 0, 255})) << "top row first, no red";
  // Row 800 lies below the 768 rows of the screen but inside the 1024 x 1024 texture, so it
  // belongs to the transparent filling.
  EXPECT_EQ(texel(t, 1024, 5, 800).a, 0) << "outside the screen transparent";

  std::unique_ptr<KGraphic> keyed(createGraphic());
  // Magenta is the key, so the second rectangle, at x 20..30, must turn transparent. The yellow
  // one beside it stays opaque, which shows that the key picks out its own colour.
  keyed->setColorKey(true, 255, 0, 255);
  ASSERT_TRUE(keyed->copyBackBuffer(nullptr));
  t = texels(keyed.get());
  EXPECT_EQ(texel(t, 1024, 25, 5).a, 0) << "keyed pixels are transparent";
  EXPECT_EQ(texel(t, 1024, 5, 5).a, 255);
  // Copying again into the same picture must succeed although it already holds a texture.
  ASSERT_TRUE(keyed->copyBackBuffer(nullptr)) << "a second copy replaces the first";
}

}  // namespace
