/*
 * Draws the batch's queued vertices from client arrays, using the texture and blend factors of its
 * picture. Without an OpenGL picture the queue is drawn untextured with ordinary alpha blending.
 * Plain rectangles and the drawing height go through the same shared renderer state that the
 * pictures use.
 */
#include "KDrawBatchGL.h"

#include <new>

#include "KGraphicGL.h"
#include "KOpenGLFactory.h"

KDrawBatch* newDrawBatchGL() { return new (std::nothrow) KDrawBatchGL(); }

void KDrawBatchGL::fillColourRect(float x1, float y1, float x2, float y2, const float rgba[4]) {
  KGraphicGL::fillColorRect(x1, y1, x2, y2, rgba[0], rgba[1], rgba[2], rgba[3]);
}

float KDrawBatchGL::drawingHeight() { return static_cast<float>(KRendererStateGL::instance().drawingHeight); }

void KDrawBatchGL::pictureTint(float rgba[4]) {
  if (auto* core = dynamic_cast<KGraphicBase*>(picture)) {
    core->tint(rgba);
  } else {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
  }
}

void KDrawBatchGL::drawQueue() {
  KRendererStateGL& state = KRendererStateGL::instance();
  // The pictures' quads drawn before the batch's sprites, which lie over them.
  state.flushQuads();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  if (auto* gl = dynamic_cast<KGraphicGL*>(picture)) {
    gl->bindTextureCached();
    state.useBlending(gl->sourceBlend(), gl->destinationBlend());
  } else {
    state.useNoTexture();
    state.useBlending(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  glColorPointer(4, GL_FLOAT, 0, colours);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
  // A queue is drawn as sprites or as triangles, not both; triangles pass four position
  // components, so w reaches OpenGL.
  if (spriteVertexCount > 0) {
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glDrawArrays(GL_QUADS, 0, spriteVertexCount);
  } else {
    glVertexPointer(4, GL_FLOAT, 0, positions);
    if (smoothShading) glShadeModel(GL_SMOOTH);
    glDrawArrays(GL_TRIANGLES, 0, triangleVertexCount);
    if (smoothShading) glShadeModel(GL_FLAT);
  }
  // Drawing with a colour array leaves the current colour undefined, so white is set for what
  // follows.
  glColor4f(1, 1, 1, 1);
}
