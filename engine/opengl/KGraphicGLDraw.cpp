// The OpenGL picture's drawing: plain colour, the sub-area family (opaque, blended,
// transformed; integer and float positions), the walk over a spliced picture's pages, and the
// stretched, arbitrary-quad, tiled and masked draws. Immediate mode; every operation changes the
// model-view matrix only inside its own push and pop.
#include <algorithm>

#include "KGraphicGL.h"
#include "KQuadGeometry.h"

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

// Untextured drawing in one colour, alpha-blended: lines and points.
void beginBlendedColour(float r, float g, float b, float a) {
  KGraphicGL::boundTexture = KGraphicGL::kNoTexture;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glColor4f(r, g, b, a);
}

// One textured quad whose top-left corner is (left, top) in OpenGL's upward y, its corners and
// texture coordinates laid out by quadCorners; the integer form sends whole-pixel corners.
void emitQuad(float left, float top, float w, float h, const KTexRect& t, bool integer) {
  if (integer) {
    left = static_cast<float>(static_cast<int>(left));
    top = static_cast<float>(static_cast<int>(top));
    w = static_cast<float>(static_cast<int>(w));
    h = static_cast<float>(static_cast<int>(h));
  }
  KQuadCorner corners[4];
  quadCorners(left, top, w, h, t, corners);
  glBegin(GL_QUADS);
  for (const KQuadCorner& c : corners) {
    glTexCoord2f(c.u, c.v);
    if (integer) {
      glVertex3i(static_cast<int>(c.x), static_cast<int>(c.y), 0);
    } else {
      glVertex3f(c.x, c.y, 0);
    }
  }
  glEnd();
}

// y turned upward against the drawing height; the integer forms do it in 16 bits.
float upward(float y) { return static_cast<float>(KGraphicGL::drawingHeight) - y; }
short upward16(short y) { return static_cast<short>(KGraphicGL::drawingHeight - y); }

void plainColourState() {
  KGraphicGL::boundTexture = KGraphicGL::kNoTexture;
  glDisable(GL_TEXTURE_2D);
}

}  // namespace

void KGraphicGL::useBlending() {
  glEnable(GL_BLEND);
  glBlendFunc(srcBlend, destBlend);
}

void KGraphicGL::setTintColour(float alpha) {
  float c[4];
  tint(c);
  glColor4f(c[0], c[1], c[2], c[3] * alpha);
}

// --- Plain colour ------------------------------------------------------------------------------

void KGraphicGL::renderColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  fillColorRect(x1, y1, x2, y2, r, g, b, a);
}

void KGraphicGL::fillColorRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  plainColourState();
  if (a == 1.0f) {
    glDisable(GL_BLEND);
    glColor3f(r, g, b);
  } else {
    glEnable(GL_BLEND);
    glColor4f(r, g, b, a);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  const int left = static_cast<int>(x1), right = static_cast<int>(x2);
  const int top = static_cast<int>(upward(y1)), bottom = static_cast<int>(upward(y2));
  glBegin(GL_QUADS);
  glVertex3i(left, top, 0);
  glVertex3i(right, top, 0);
  glVertex3i(right, bottom, 0);
  glVertex3i(left, bottom, 0);
  glEnd();
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
}

void KGraphicGL::renderLine(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
  beginBlendedColour(r, g, b, a);
  // One segment: a loop of two vertices would cover the line twice and blend it twice.
  glBegin(GL_LINES);
  glVertex3f(x1, upward(y1), 0);
  glVertex3f(x2, upward(y2), 0);
  glEnd();
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
}

void KGraphicGL::renderPoint(float x, float y, float r, float g, float b, float a) {
  beginBlendedColour(r, g, b, a);
  glBegin(GL_POINTS);
  glVertex3f(x, upward(y), 0);
  glEnd();
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
}

void KGraphicGL::renderColorQuad(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                 float r, float g, float b, float a) {
  plainColourState();
  useBlending();
  glColor4f(r, g, b, a);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glBegin(GL_QUADS);
  glVertex3i(static_cast<int>(x1), static_cast<int>(upward(y1)), 0);
  glVertex3i(static_cast<int>(x2), static_cast<int>(upward(y2)), 0);
  glVertex3i(static_cast<int>(x3), static_cast<int>(upward(y3)), 0);
  glVertex3i(static_cast<int>(x4), static_cast<int>(upward(y4)), 0);
  glEnd();
  glPopMatrix();
  glColor4f(1, 1, 1, 1);
}

// --- The sub-area family -----------------------------------------------------------------------

void KGraphicGL::subArea(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool integer, bool blended,
                         bool flipX, bool flipY) {
  if (!drawable()) return;  // no image: nothing is drawn
  bindTextureCached();
  if (blended) {
    useBlending();
    setTintColour(1.0f);
  } else {
    glDisable(GL_BLEND);
  }
  const float top = integer ? upward16(static_cast<short>(dy)) : upward(dy);
  emitQuad(dx, top, sx2 - sx1, sy2 - sy1, textureRectFor(sx1, sy1, sx2, sy2, texWidth, texHeight, flipX, flipY),
           integer);
}

void KGraphicGL::subAreaTransformed(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle,
                                    float zoom, float alpha, bool integer, bool blended, bool flipX, bool flipY,
                                    float cx, float cy) {
  if (!drawable()) return;
  const float w = sx2 - sx1, h = sy2 - sy1;
  const float halfW = w / 2 + cx, halfH = h / 2 + cy;
  bindTextureCached();
  if (blended) {
    useBlending();
    setTintColour(alpha);
  } else {
    glDisable(GL_BLEND);
  }
  const KTexRect t = textureRectFor(sx1, sy1, sx2, sy2, texWidth, texHeight, flipX, flipY);
  // The blended forms skip the matrix work when neither turned nor scaled.
  const bool transform = !blended || angle != 0.0f || zoom != 1.0f;
  if (transform) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(dx + halfW, static_cast<float>(drawingHeight) - dy - halfH, 0);
    if (!blended || angle != 0.0f) glRotatef(angle, 0, 0, 1);
    if (!blended || zoom != 1.0f) glScalef(zoom, zoom, 0);
    emitQuad(integer ? static_cast<float>(static_cast<int>(-halfW)) : -halfW,
             integer ? static_cast<float>(static_cast<int>(halfH)) : halfH, w, h, t, integer);
    glPopMatrix();
  } else {
    const float top = integer ? upward16(static_cast<short>(dy)) : upward(dy);
    emitQuad(dx, top, w, h, t, integer);
  }
  if (blended) glColor4f(1, 1, 1, 1);
}

void KGraphicGL::renderSubArea(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                               bool flipY) {
  if (pageCount) return renderSplicedTransformedF(sx1, sy1, sx2, sy2, dx, dy, 0, 1, flipX, flipY, 0, 0);
  subArea(sx1, sy1, sx2, sy2, dx, dy, true, false, flipX, flipY);
}

void KGraphicGL::renderSubAreaF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                                bool flipY) {
  if (pageCount) return renderSplicedTransformedF(sx1, sy1, sx2, sy2, dx, dy, 0, 1, flipX, flipY, 0, 0);
  subArea(sx1, sy1, sx2, sy2, dx, dy, false, false, flipX, flipY);
}

void KGraphicGL::renderSubAreaBlended(float sx1, float sy1, float sx2, float sy2, short dx, short dy, bool flipX,
                                      bool flipY) {
  if (pageCount) return renderSplicedBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, 0, 1, 1, flipX, flipY, 0, 0);
  subArea(sx1, sy1, sx2, sy2, dx, dy, true, true, flipX, flipY);
}

void KGraphicGL::renderSubAreaBlendedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy, bool flipX,
                                       bool flipY) {
  if (pageCount) return renderSplicedBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, 0, 1, 1, flipX, flipY, 0, 0);
  subArea(sx1, sy1, sx2, sy2, dx, dy, false, true, flipX, flipY);
}

void KGraphicGL::renderSubAreaTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                          float zoom, bool flipX, bool flipY, float cx, float cy) {
  if (pageCount) return renderSplicedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy);
  if (zoom <= 0) return;
  subAreaTransformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, 1, true, false, flipX, flipY, cx, cy);
}

void KGraphicGL::renderSubAreaTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                           float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  if (pageCount) return renderSplicedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy);
  if (zoom <= 0) return;
  subAreaTransformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, 1, false, false, flipX, flipY, cx, cy);
}

void KGraphicGL::renderSubAreaBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                                 float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                 float cx, float cy) {
  if (zoom == 0 || alpha <= 0) return;
  if (pageCount) {
    return renderSplicedBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
  }
  subAreaTransformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, true, true, flipX, flipY, cx, cy);
}

void KGraphicGL::renderSubAreaBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                  float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                  float cx, float cy) {
  if (zoom == 0 || alpha <= 0) return;
  if (pageCount) {
    return renderSplicedBlendedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
  }
  subAreaTransformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, false, true, flipX, flipY, cx, cy);
}

void KGraphicGL::renderSplicedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy, float angle,
                                          float zoom, bool flipX, bool flipY, float cx, float cy) {
  renderSplicedTransformedF(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, flipX, flipY, cx, cy);
}

void KGraphicGL::renderSplicedBlendedTransformed(float sx1, float sy1, float sx2, float sy2, short dx, short dy,
                                                 float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                 float cx, float cy) {
  renderSubAreaBlendedTransformed(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, flipX, flipY, cx, cy);
}

// --- Spliced pictures --------------------------------------------------------------------------

void KGraphicGL::renderSplicedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                           float angle, float zoom, bool flipX, bool flipY, float cx, float cy) {
  splicedDraw(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, 1, false, flipX, flipY, cx, cy);
}

void KGraphicGL::renderSplicedBlendedTransformedF(float sx1, float sy1, float sx2, float sy2, float dx, float dy,
                                                  float angle, float zoom, float alpha, bool flipX, bool flipY,
                                                  float cx, float cy) {
  splicedDraw(sx1, sy1, sx2, sy2, dx, dy, angle, zoom, alpha, true, flipX, flipY, cx, cy);
}

void KGraphicGL::splicedDraw(float sx1, float sy1, float sx2, float sy2, float dx, float dy, float angle, float zoom,
                             float alpha, bool blended, bool flipX, bool flipY, float cx, float cy) {
  if (pageCount == 0 || zoom == 0) return;
  const float halfW = (sx2 - sx1) / 2 + cx, halfH = (sy2 - sy1) / 2 + cy;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(dx + halfW, static_cast<float>(drawingHeight) - dy - halfH, 0);
  glRotatef(angle, 0, 0, 1);
  glScalef(zoom, zoom, 0);

  float offX = -2 * halfW, offY = -2 * halfH;
  if (sx1 < 0) {
    offX -= sx1;
    sx1 = 0;
  }
  if (sy1 < 0) {
    offY -= sy1;
    sy1 = 0;
  }
  if (blended) {
    useBlending();
  } else {
    glDisable(GL_BLEND);
  }
  setTintColour(blended ? alpha : 1.0f);

  float filled[kMaxSpliceEntries] = {};
  if (sy1 < sy2) {
    const float sourceHeight = sy2 - sy1;
    float y = sy1;
    float rowStep;
    do {
      float x = sx1;
      rowStep = sourceHeight + 1;
      bool found;
      do {
        found = false;
        for (int i = 0; i < spliceCount; ++i) {
          const SpliceRect& e = spliceList[i];
          if (e.page < 0 || e.page >= pageCount) continue;
          if (!(e.x1 <= x && x < e.x2 && e.y1 <= y && y < e.y2)) continue;
          const float w = std::min(e.x2, sx2) - x, h = std::min(e.y2, sy2) - y;
          const float u = x - e.x1 + e.dx, v = y - e.y1 + e.dy, vEnd = v + h;
          if (vEnd > filled[i]) {
            const float skip = filled[i] > v ? filled[i] - v : 0;
            const GLuint page = pageTextures[e.page];
            if (boundTexture != page) {
              glEnable(GL_TEXTURE_2D);
              glBindTexture(GL_TEXTURE_2D, page);
              boundTexture = page;
              if (edgeClampSupported) {
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
              }
            }
            if (w > 0) {
              const float px = flipX ? (sx2 - sx1) - (x - sx1) - w + offX : (x - sx1) + offX;
              // Mirrored, the rows already drawn (the skip) lie at the piece's bottom, not its top.
              const float py = flipY ? sourceHeight - (y - sy1) - h + offY : (y - sy1) + offY + skip;
              const float page512 = static_cast<float>(kPageSide);
              glPushMatrix();
              emitQuad(px + halfW, -(py + halfH), w, vEnd - (v + skip),
                       textureRectFor(u, v + skip, u + w, vEnd, page512, page512, flipX, flipY), false);
              glPopMatrix();
            }
            filled[i] = vEnd;
          }
          x += w;
          if (w > 0) found = true;
          rowStep = std::min(rowStep, h);
        }
      } while (found && x < sx2);
      y += rowStep;
    } while (rowStep > 0 && y < sy2);
  }
  glPopMatrix();
}

// --- Stretched, arbitrary, tiled and masked draws ----------------------------------------------

void KGraphicGL::renderArbitraryRect(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                     float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                     float dx4, float dy4) {
  float sx[4] = {sx1, sx2, sx3, sx4}, sy[4] = {sy1, sy2, sy3, sy4};
  GLuint name = texture;
  if (pageCount) {
    name = kNoTexture;
    for (int i = 0; i < spliceCount && name == kNoTexture; ++i) {
      const SpliceRect& e = spliceList[i];
      if (e.page < 0 || e.page >= pageCount) continue;
      bool holds = true;
      for (int c = 0; c < 4; ++c) holds = holds && e.x1 <= sx[c] && sx[c] <= e.x2 && e.y1 <= sy[c] && sy[c] <= e.y2;
      if (!holds) continue;
      name = pageTextures[e.page];
      for (int c = 0; c < 4; ++c) {
        sx[c] += e.dx - e.x1;
        sy[c] += e.dy - e.y1;
      }
    }
  }
  if (name == kNoTexture) return;  // no image, or no single page holds the corners
  if (boundTexture != name) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    boundTexture = name;
  }
  useBlending();
  setTintColour(1.0f);
  const float dx[4] = {dx1, dx2, dx3, dx4}, dy[4] = {dy1, dy2, dy3, dy4};
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glBegin(GL_QUADS);
  for (int c = 0; c < 4; ++c) {
    glTexCoord2f(sx[c] / texWidth, sy[c] / texHeight);
    glVertex3i(static_cast<int>(dx[c]), static_cast<int>(upward(dy[c])), 0);
  }
  glEnd();
  glPopMatrix();
}

void KGraphicGL::renderStretched(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                                 float dy2, float alpha, float angle, bool, bool, float cx, float cy) {
  if (!drawable()) return;
  bindTextureCached();
  useBlending();
  if (tinted) {
    setTintColour(alpha);
  } else {
    glColor4f(1, 1, 1, alpha >= 0 ? alpha : 1.0f);
  }
  const float u1 = sx1 / texWidth, v1 = sy1 / texHeight, u2 = sx2 / texWidth, v2 = sy2 / texHeight;
  const float y1 = upward(dy1), y2 = upward(dy2);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  int corners[4][2];
  if (angle == 0) {
    const int l = static_cast<int>(dx1), r = static_cast<int>(dx2), t = static_cast<int>(y1), b = static_cast<int>(y2);
    const int c[4][2] = {{l, t}, {l, b}, {r, b}, {r, t}};
    std::copy(&c[0][0], &c[0][0] + 8, &corners[0][0]);
  } else {
    const float hw = (dx2 - dx1) / 2 + cx, hh = (dy2 - dy1) / 2 + cy;
    glTranslatef(dx1 + hw, y1 - hh, 0);
    glRotatef(angle, 0, 0, 1);
    const int l = static_cast<int>(-hw), r = static_cast<int>(dx2 - dx1 - hw);
    const int t = static_cast<int>(hh), b = static_cast<int>(y2 - y1 + hh);
    const int c[4][2] = {{l, t}, {l, b}, {r, b}, {r, t}};
    std::copy(&c[0][0], &c[0][0] + 8, &corners[0][0]);
  }
  const float tex[4][2] = {{u1, v1}, {u1, v2}, {u2, v2}, {u2, v1}};
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    glTexCoord2f(tex[i][0], tex[i][1]);
    glVertex3i(corners[i][0], corners[i][1], 0);
  }
  glEnd();
  glColor4f(1, 1, 1, 1);
  glPopMatrix();
}

void KGraphicGL::renderTiled(short x, short y, short width, short height, float repeat, float angle) {
  if (!drawable()) return;
  glDisable(GL_BLEND);
  const short top = upward16(y);
  bindTextureCached();
  const int hw = width / 2, hh = height / 2;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(static_cast<float>(x + hw), static_cast<float>(top - hh), 0);
  glRotatef(angle, 0, 0, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(repeat, repeat);
  glVertex3i(-hw, hh, 0);
  glTexCoord2f(repeat, 0);
  glVertex3i(-hw, -hh, 0);
  glTexCoord2f(0, 0);
  glVertex3i(hw, -hh, 0);
  glTexCoord2f(0, repeat);
  glVertex3i(hw, hh, 0);
  glEnd();
  glPopMatrix();
}

void KGraphicGL::renderMasked(float sx1, float sy1, float sx2, float sy2, KGraphic* maskPicture, float mx1, float my1,
                              float mx2, float my2, float dx1, float dy1, float dx2, float dy2, bool flipX,
                              bool flipY) {
  KGraphicGL* mask = dynamic_cast<KGraphicGL*>(maskPicture);
  if (!multitextureSupported || !multiTexCoord2f || !activeTexture || !mask) return;
  if (!drawable() || !mask->drawable()) return;
  activeTexture(GL_TEXTURE0_ARB);
  bindTextureCached();
  useBlending();
  setTintColour(1.0f);

  activeTexture(GL_TEXTURE1_ARB);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, mask->texture);
  const GLint filter = mask->linearFiltering ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  mask->applyWrap(mask->texture, mask->wrapMode);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PREVIOUS_ARB);
  glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);

  activeTexture(GL_TEXTURE0_ARB);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  float pu1 = sx1 / texWidth, pv1 = sy1 / texHeight, pu2 = sx2 / texWidth, pv2 = sy2 / texHeight;
  float mu1 = mx1 / mask->texWidth, mv1 = my1 / mask->texHeight, mu2 = mx2 / mask->texWidth,
        mv2 = my2 / mask->texHeight;
  if (flipX) {
    std::swap(pu1, pu2);
    std::swap(mu1, mu2);
  }
  if (flipY) {
    std::swap(pv1, pv2);
    std::swap(mv1, mv2);
  }
  const float top = upward(dy1), bottom = upward(dy2);
  const float corner[4][2] = {{dx1, top}, {dx1, bottom}, {dx2, bottom}, {dx2, top}};
  const float pic[4][2] = {{pu1, pv1}, {pu1, pv2}, {pu2, pv2}, {pu2, pv1}};
  const float msk[4][2] = {{mu1, mv1}, {mu1, mv2}, {mu2, mv2}, {mu2, mv1}};
  glBegin(GL_QUADS);
  for (int i = 0; i < 4; ++i) {
    multiTexCoord2f(GL_TEXTURE0_ARB, pic[i][0], pic[i][1]);
    multiTexCoord2f(GL_TEXTURE1_ARB, msk[i][0], msk[i][1]);
    glVertex3f(corner[i][0], corner[i][1], 0);
  }
  glEnd();
  activeTexture(GL_TEXTURE1_ARB);
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
  activeTexture(GL_TEXTURE0_ARB);
}
