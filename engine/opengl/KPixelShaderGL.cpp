// The OpenGL side of the pixel-shader hooks: ARB fragment programs.
#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "KPixelShader.h"

namespace {

// The fragment-program entry points. Nothing in the engine makes a fragment program, so they are
// not looked up; a caller that brings its own programs looks them up and sets these.
PFNGLBINDPROGRAMARBPROC bindProgram = nullptr;
PFNGLPROGRAMLOCALPARAMETER4FARBPROC programLocalParameter = nullptr;

}  // namespace

void KPixelShader::bindProgramGL(KPixelShader* shader) {
  if (shader && shader->handle != 0) {
    if (bindProgram) bindProgram(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(shader->handle));
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
  } else {
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
  }
}

void KPixelShader::setLocalParameterGL(KPixelShader*, int registerIndex, const float* values) {
  if (!programLocalParameter || !values) return;
  programLocalParameter(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(registerIndex), values[0], values[1], values[2],
                        values[3]);
}
