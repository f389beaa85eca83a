#include "KQuadQueueGL.h"

#include "KRendererStateGL.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

void KQuadQueueGL::drawRuns(const KQuadVertex* vertices, const KQuadRun* runs, int runCount,
                            const float lastColour[4]) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  constexpr GLsizei stride = sizeof(KQuadVertex);
  glVertexPointer(2, GL_FLOAT, stride, &vertices[0].x);
  glTexCoordPointer(2, GL_FLOAT, stride, &vertices[0].u);
  glColorPointer(4, GL_FLOAT, stride, &vertices[0].r);
  bool colourArray = true;
  for (int i = 0; i < runCount; ++i) {
    const KQuadState& s = runs[i].state;
    if (s.colourAtCorners != colourArray) {
      colourArray = s.colourAtCorners;
      if (colourArray) {
        glEnableClientState(GL_COLOR_ARRAY);
      } else {
        glDisableClientState(GL_COLOR_ARRAY);
      }
    }
    if (!colourArray) glColor4f(s.colour[0], s.colour[1], s.colour[2], s.colour[3]);
    if (s.textured) {
      const bool binds = gl.boundTexture != s.texture;
      gl.useTexture(s.texture);
      // Pages meet edge to edge: their borders must not wrap round to the far side of the page.
      if (binds && s.clampEdges) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      }
    } else {
      gl.useNoTexture();
    }
    if (s.blended) {
      gl.useBlending(s.sourceFactor, s.destinationFactor);
    } else {
      gl.useNoBlending();
    }
    glDrawArrays(GL_QUADS, runs[i].first, runs[i].count);
  }
  // With a colour array the current colour is undefined afterwards; the one-by-one draws left
  // the last quad's.
  glColor4f(lastColour[0], lastColour[1], lastColour[2], lastColour[3]);
}

bool KQuadQueueGL::windowMap(float m[6]) {
  GLfloat modelView[16], projection[16];
  GLint viewport[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // c = projection x modelView, column-major: c[col * 4 + row]; only what (x, y, 0, 1) reaches.
  float c[4][4];  // c[row][col] for the columns x, y and w of the point
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += projection[k * 4 + row] * modelView[col * 4 + k];
      c[row][col] = sum;
    }
  }
  // An orthographic view keeps w at 1; anything else is not a plain map of the plane.
  if (c[3][0] != 0 || c[3][1] != 0 || c[3][3] != 1) return false;
  const float halfW = viewport[2] * 0.5f, halfH = viewport[3] * 0.5f;
  m[0] = halfW * c[0][0];
  m[1] = halfW * c[0][1];
  m[2] = halfW * c[0][3] + viewport[0] + halfW;
  m[3] = halfH * c[1][0];
  m[4] = halfH * c[1][1];
  m[5] = halfH * c[1][3] + viewport[1] + halfH;
  return true;
}
