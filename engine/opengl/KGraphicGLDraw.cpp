// The OpenGL picture's primitives: textured and masked quads, colour fills, lines and points in
// immediate mode. The portable core has already placed, turned and scaled every corner, so no
// primitive touches the matrices and consecutive quads of one picture reach the driver as one
// stream of vertices.
#include "KGraphicGL.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

// Untextured drawing in one colour, alpha-blended: lines and points.
void beginBlendedColour(KRendererStateGL& gl, const float rgba[4]) {
  gl.forgetBoundTexture();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void endBlendedColour() {
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
}

// The rectangle of renderColorRect, y upward and in whole pixels: opaque at full alpha,
// otherwise blended with the factors of ordinary alpha blending whatever the picture's mode.
void fillUpward(KRendererStateGL& gl, int left, int top, int right, int bottom, const float rgba[4]) {
  gl.forgetBoundTexture();
  glDisable(GL_TEXTURE_2D);
  if (rgba[3] == 1.0f) {
    glDisable(GL_BLEND);
    glColor3f(rgba[0], rgba[1], rgba[2]);
  } else {
    glEnable(GL_BLEND);
    glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glBegin(GL_QUADS);
  glVertex3i(left, top, 0);
  glVertex3i(right, top, 0);
  glVertex3i(right, bottom, 0);
  glVertex3i(left, bottom, 0);
  glEnd();
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
}

}  // namespace

void KGraphicGL::useBlending() {
  glEnable(GL_BLEND);
  glBlendFunc(sourceBlend(), destinationBlend());
}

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
  endBlendedColour();
}

void KGraphicGL::drawPoint(float x, float y, const float rgba[4]) {
  beginBlendedColour(gl, rgba);
  glBegin(GL_POINTS);
  glVertex2f(x, y);
  glEnd();
  endBlendedColour();
}

void KGraphicGL::fillQuad(const float x[4], const float y[4], const float rgba[4]) {
  gl.forgetBoundTexture();
  glDisable(GL_TEXTURE_2D);
  useBlending();
  glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) glVertex3i(static_cast<int>(x[i]), static_cast<int>(y[i]), 0);
  glEnd();
  glColor4f(1, 1, 1, 1);
}

void KGraphicGL::drawQuad(const KQuadCorner corners[4], int page, const float rgba[4], KQuadMode mode) {
  const GLuint name = textureOf(page);
  if (name == kNoTexture) return;
  if (gl.boundTexture != name) {
    gl.bind(name);
    // Pages meet edge to edge: their borders must not wrap round to the far side of the page.
    if (page >= 0 && gl.edgeClampSupported) setWrap(GL_CLAMP_TO_EDGE);
  }
  if (mode == KQuadMode::Blended) {
    useBlending();
  } else {
    glDisable(GL_BLEND);
  }
  glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(corners[i].u, corners[i].v);
    glVertex2f(corners[i].x, corners[i].y);
  }
  glEnd();
}

void KGraphicGL::drawMaskedQuad(const KQuadCorner corners[4], KGraphicBase* maskPicture, const float maskUV[8],
                                const float rgba[4]) {
  auto* mask = dynamic_cast<KGraphicGL*>(maskPicture);
  if (!gl.multitextureSupported || !gl.multiTexCoord2f || !gl.activeTexture || !mask) return;
  if (texture == kNoTexture || mask->texture == kNoTexture) return;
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
