// The OpenGL side of the pixel-shader hooks: ARB fragment programs, through the entry points
// that the renderer state looks up with the other extensions.
#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include "KPixelShader.h"
#include "KRendererStateGL.h"

void KPixelShader::bindProgramGL(KPixelShader* shader) {
  KRendererStateGL& gl = KRendererStateGL::instance();
  gl.checkExtensions();
  // Without the extension there is nothing to switch: the enum itself would be an error.
  if (!gl.bindProgram) return;
  // What is queued was drawn under the program that was on.
  gl.flushQuads();
  if (shader && shader->handle != 0) {
    // Fragment programs are switched on only over a program that was bound: an enabled program
    // that is not there fails every later draw.
    while (glGetError() != GL_NO_ERROR) {
    }
    gl.bindProgram(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(shader->handle));
    GLint length = 0;
    const bool bound = glGetError() == GL_NO_ERROR;
    // A name without program text binds as an empty program.
    if (bound && gl.getProgramiv) gl.getProgramiv(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_LENGTH_ARB, &length);
    if (bound && (length > 0 || !gl.getProgramiv)) {
      glEnable(GL_FRAGMENT_PROGRAM_ARB);
    } else {
      glDisable(GL_FRAGMENT_PROGRAM_ARB);
    }
  } else {
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
  }
}

void KPixelShader::setLocalParameterGL(KPixelShader*, int registerIndex, const float* values) {
  KRendererStateGL& gl = KRendererStateGL::instance();
  gl.checkExtensions();
  if (!gl.programLocalParameter || !values || registerIndex < 0) return;
  gl.flushQuads();
  gl.programLocalParameter(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(registerIndex), values[0], values[1],
                           values[2], values[3]);
}
