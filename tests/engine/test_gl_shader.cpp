// The OpenGL window's pixel-shader operations under Wine: a fragment program of the test's own
// text changes the drawn pixels through its local parameter, and a shader whose program is not
// there is never switched on.
#include <gtest/gtest.h>
#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <memory>

#include "KGraphic.h"
#include "KPixelShader.h"
#include "KWindow.h"
#include "gl_test_support.h"

using gltest::Rgba;

namespace {

// Every fragment takes the colour of local parameter 0.
const char kConstantColour[] = "!!ARBfp1.0\nMOV result.color, program.local[0];\nEND\n";

TEST(GLPixelShader, AFragmentProgramColoursTheDrawnPixelsAndAMissingOneIsNeverSwitchedOn) {
  KWindow* window = gltest::window();
  auto genPrograms = reinterpret_cast<PFNGLGENPROGRAMSARBPROC>(reinterpret_cast<void*>(wglGetProcAddress("glGenProgramsARB")));
  auto programString = reinterpret_cast<PFNGLPROGRAMSTRINGARBPROC>(reinterpret_cast<void*>(wglGetProcAddress("glProgramStringARB")));
  auto bindProgram = reinterpret_cast<PFNGLBINDPROGRAMARBPROC>(reinterpret_cast<void*>(wglGetProcAddress("glBindProgramARB")));
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!extensions || !std::strstr(extensions, "GL_ARB_fragment_program") || !genPrograms || !programString ||
      !bindProgram) {
    GTEST_SKIP() << "no fragment programs on this display";
  }
  std::unique_ptr<KGraphic> picture(gltest::makePicture(8, 8, gltest::quadrant));
  ASSERT_NE(picture, nullptr);

  KPixelShader shader;
  GLuint name = 0;
  genPrograms(1, &name);
  bindProgram(GL_FRAGMENT_PROGRAM_ARB, name);
  programString(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(kConstantColour)),
                kConstantColour);
  ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  shader.handle = name;

  gltest::clear(0, 0, 0);
  window->setPixelShader(&shader);
  const float green[4] = {0, 1, 0, 1};
  window->setPixelShaderConstant(0, green);
  picture->renderColorRect(10, 10, 20, 20, 1, 1, 1, 1);
  window->clearPixelShader();
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  picture->renderColorRect(30, 10, 40, 20, 1, 1, 1, 1);
  EXPECT_TRUE(gltest::similar(gltest::pixel(15, 15), gltest::colours::kGreen)) << gltest::describeAt(15, 15);
  EXPECT_TRUE(gltest::similar(gltest::pixel(35, 15), gltest::colours::kWhite)) << gltest::describeAt(35, 15);

  // A name that holds no program: switching it on would fail every later draw.
  KPixelShader empty;
  GLuint unused = 0;
  genPrograms(1, &unused);
  empty.handle = unused;
  window->setPixelShader(&empty);
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  picture->renderColorRect(50, 10, 60, 20, 1, 1, 1, 1);
  EXPECT_TRUE(gltest::similar(gltest::pixel(55, 15), gltest::colours::kWhite)) << gltest::describeAt(55, 15);
  window->setPixelShader(&shader);
  EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  window->setPixelShader(nullptr);
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB)) << "no shader switches fragment programs off";
  window->flipBackBuffer(false, true);
}

}  // namespace
