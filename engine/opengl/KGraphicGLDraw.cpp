// The OpenGL picture's primitives. The portable core has already placed, turned and scaled
// every corner, so no primitive touches the matrices: textured quads and plain-colour rectangles
// and quads go to the renderer's quad queue, which draws them in runs from client arrays;
// lines, points and masked quads are drawn at once in immediate mode, after what is queued.
#include "KGraphicGL.h"

namespace {

// Untextured drawing in one colour, alpha-blended: lines and points.
void beginBlendedColour(KRendererStateGL& gl, const float rgba[4]) {
  gl.flushQuads();
  gl.useBlending(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.useNoTexture();
  glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void endBlendedColour(KRendererStateGL& gl) {
  gl.useNoBlending();
  glColor4f(1, 1, 1, 1);
}

// A plain-colour quad with whole-pixel corners, in the order given.
void queueColourQuad(KRendererStateGL& gl, const int x[4], const int y[4], const float rgba[4], bool blended,
                     GLenum source, GLenum destination, bool endsItsState = false) {
  KQuadState state;
  state.blended = blended;
  state.sourceFactor = source;
  state.destinationFactor = destination;
  KQuadVertex corners[4];
  for (int i = 0; i < 4; ++i) {
    corners[i] = {static_cast<float>(x[i]), static_cast<float>(y[i]), 0, 0, rgba[0], rgba[1], rgba[2], rgba[3]};
  }
  gl.queueQuad(state, corners, endsItsState);
}

// The rectangle of renderColorRect, y upward and in whole pixels: opaque at full alpha,
// otherwise blended with the factors of ordinary alpha blending whatever the picture's mode.
void fillUpward(KRendererStateGL& gl, int left, int top, int right, int bottom, const float rgba[4]) {
  const int x[4] = {left, right, right, left}, y[4] = {top, top, bottom, bottom};
  const bool opaque = rgba[3] == 1.0f;
  // A blended rectangle leaves blending off behind it: the next quad does not follow on from it.
  queueColourQuad(gl, x, y, rgba, !opaque, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, !opaque);
}

}  // namespace

void KGraphicGL::useBlending() { gl.useBlending(sourceBlend(), destinationBlend()); }

void KGraphicGL::fillColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  KRendererStateGL& gl = KRendererStateGL::instance();
  const float rgba[4] = {r, g, b, a};
  const float height = static_cast<float>(gl.drawingHeight);
  fillUpward(gl, static_cast<int>(x1), static_cast<int>(height - y1), static_cast<int>(x2),
             static_cast<int>(height - y2), rgba);
}

void KGraphicGL::fillRect(float left, float top, float right, float bottom, const float rgba[4]) {
  fillUpward(gl, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom),
             rgba);
}

void KGraphicGL::drawLine(float x1, float y1, float x2, float y2, const float rgba[4]) {
  beginBlendedColour(gl, rgba);
  // One segment: a loop of two vertices would cover the line twice and blend it twice.
  glBegin(GL_LINES);
  glVertex2f(x1, y1);
  glVertex2f(x2, y2);
  glEnd();
  endBlendedColour(gl);
}

void KGraphicGL::drawPoint(float x, float y, const float rgba[4]) {
  beginBlendedColour(gl, rgba);
  glBegin(GL_POINTS);
  glVertex2f(x, y);
  glEnd();
  endBlendedColour(gl);
}

void KGraphicGL::fillQuad(const float x[4], const float y[4], const float rgba[4]) {
  int xi[4], yi[4];
  for (int i = 0; i < 4; ++i) {
    xi[i] = static_cast<int>(x[i]);
    yi[i] = static_cast<int>(y[i]);
  }
  queueColourQuad(gl, xi, yi, rgba, true, sourceBlend(), destinationBlend());
}

void KGraphicGL::drawQuad(const KQuadCorner corners[4], int page, const float rgba[4], KQuadMode mode) {
  const GLuint name = textureOf(page);
  if (name == kNoTexture) return;
  KQuadState state;
  state.textured = true;
  state.texture = name;
  state.clampEdges = page >= 0 && gl.edgeClampSupported;
  if (mode == KQuadMode::Blended) {
    state.blended = true;
    state.sourceFactor = sourceBlend();
    state.destinationFactor = destinationBlend();
  }
  KQuadVertex queued[4];
  for (int i = 0; i < 4; ++i) {
    queued[i] = {corners[i].x, corners[i].y, corners[i].u, corners[i].v, rgba[0], rgba[1], rgba[2], rgba[3]};
  }
  gl.queueQuad(state, queued);
}

void KGraphicGL::drawMaskedQuad(const KQuadCorner corners[4], KGraphicBase* maskPicture, const float maskUV[8],
                                const float rgba[4]) {
  auto* mask = dynamic_cast<KGraphicGL*>(maskPicture);
  if (!gl.multitextureSupported || !gl.multiTexCoord2f || !gl.activeTexture || !mask) return;
  if (texture == kNoTexture || mask->texture == kNoTexture) return;
  gl.flushQuads();
  gl.activeTexture(GL_TEXTURE0_ARB);
  bindTextureCached();
  useBlending();
  glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);

  gl.activeTexture(GL_TEXTURE1_ARB);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, mask->texture);
  mask->setFilter();
  setWrap(wrapFor(mask->textureWrap()));
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);

  gl.activeTexture(GL_TEXTURE0_ARB);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    gl.multiTexCoord2f(GL_TEXTURE0_ARB, corners[i].u, corners[i].v);
    gl.multiTexCoord2f(GL_TEXTURE1_ARB, maskUV[i * 2], maskUV[i * 2 + 1]);
    glVertex2f(corners[i].x, corners[i].y);
  }
  glEnd();
  gl.activeTexture(GL_TEXTURE1_ARB);
  glDisable(GL_TEXTURE_2D);
  gl.activeTexture(GL_TEXTURE0_ARB);
}
