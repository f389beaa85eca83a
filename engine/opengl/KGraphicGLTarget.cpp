// The OpenGL picture as a render target: a WGL pbuffer, sharing the window context's textures,
// whose contents the picture's texture shows through render-to-texture. Targets nest on a stack
// of four; the window's flip ends whatever target is still active.
#include "KGraphicGL.h"
#include "KLog.h"
#include "KWindowGL.h"

namespace {

// Drawing goes to the back buffer of the (double-buffered) pbuffer, so that buffer is the one
// the texture shows.
constexpr int kTargetBuffer = WGL_BACK_LEFT_ARB;
constexpr int kStack = KRendererStateGL::kTargetStackSize;

}  // namespace

bool KGraphicGL::reserveRenderTarget(int width, int height, bool, bool alpha, bool depthBuffer) {
  if (!gl.renderToTextureSupported) return false;
  if (width < 1 || height < 1) return false;
  const int side = textureSideFor(width, height, 1);
  if (side == 0) {
    logMessage("OpenGL: render target of %dx%d is larger than the largest texture ERROR", width, height);
    return false;
  }
  // What the picture held is released first: a texture or pbuffer it replaced would leak.
  releaseImage();
  gl.flushQuads();
  glLoadIdentity();
  glFlush();
  const int depthBits = depthBuffer ? 16 : 0;
  // Double-buffered formats only: some drivers list single-buffered pbuffer formats first that
  // fail when the pbuffer is drawn into.
  const int formatAttributes[] = {WGL_SUPPORT_OPENGL_ARB,
                                  1,
                                  WGL_DRAW_TO_PBUFFER_ARB,
                                  1,
                                  WGL_BIND_TO_TEXTURE_RGBA_ARB,
                                  1,
                                  WGL_PIXEL_TYPE_ARB,
                                  WGL_TYPE_RGBA_ARB,
                                  WGL_RED_BITS_ARB,
                                  8,
                                  WGL_GREEN_BITS_ARB,
                                  8,
                                  WGL_BLUE_BITS_ARB,
                                  8,
                                  WGL_ALPHA_BITS_ARB,
                                  alpha ? 8 : 0,
                                  WGL_DOUBLE_BUFFER_ARB,
                                  1,
                                  WGL_DEPTH_BITS_ARB,
                                  depthBits,
                                  0};
  const int pbufferAttributes[] = {WGL_TEXTURE_FORMAT_ARB, alpha ? WGL_TEXTURE_RGBA_ARB : WGL_TEXTURE_RGB_ARB,
                                   WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_2D_ARB,
                                   WGL_MIPMAP_TEXTURE_ARB, 0,
                                   0};

  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  texture = gl.newTexture();
  gl.useTexture(texture);
  glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_RGBA : GL_RGB, side, side, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  setFilter();

  HDC dc = wglGetCurrentDC();
  int formats[2] = {0, 0};
  UINT formatCount = 0;
  if (!gl.choosePixelFormat(dc, formatAttributes, nullptr, 2, formats, &formatCount) || formatCount == 0) {
    logMessage("OpenGL: wglChoosePixelFormatARB FAILED while creating render target");
    return false;
  }
  pbuffer = gl.createPbuffer(dc, formats[0], side, side, pbufferAttributes);
  if (!pbuffer) {
    logMessage("OpenGL: wglCreatePbufferARB FAILED while creating render target");
    return false;
  }
  pbufferDC = gl.getPbufferDC(pbuffer);
  pbufferContext = pbufferDC ? wglCreateContext(pbufferDC) : nullptr;
  if (!pbufferContext) {
    // Without a context the pbuffer can never be drawn into: give it back.
    logMessage("OpenGL: wglCreateContext FAILED while creating render target");
    releaseTarget();
    return false;
  }
  int pbufferWidth = side, pbufferHeight = side;
  gl.queryPbuffer(pbuffer, WGL_PBUFFER_WIDTH_ARB, &pbufferWidth);
  gl.queryPbuffer(pbuffer, WGL_PBUFFER_HEIGHT_ARB, &pbufferHeight);
  wglShareLists(gl.windowContext, pbufferContext);

  adoptImage(static_cast<float>(width), static_cast<float>(height), static_cast<float>(pbufferWidth),
             static_cast<float>(pbufferHeight));

  wglMakeCurrent(pbufferDC, pbufferContext);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  wglMakeCurrent(gl.windowDC, gl.windowContext);
  return true;
}

void KGraphicGL::requestTargetClear() { clearRequested = true; }

void KGraphicGL::applyTargetView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, textureWidth(), textureHeight(), 0, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, textureHeight(), 0);
}

void KGraphicGL::setRenderingTarget() {
  if (!pbufferContext) return;
  gl.flushQuads();
  for (int i = kStack - 1; i > 0; --i) gl.renderTargetStack[i] = gl.renderTargetStack[i - 1];
  gl.renderTargetStack[0] = this;

  glBindTexture(GL_TEXTURE_2D, texture);
  gl.releaseTexImage(pbuffer, kTargetBuffer);
  wglMakeCurrent(pbufferDC, pbufferContext);

  applyTargetView();
  glDisable(GL_DEPTH_TEST);
  if (clearRequested) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    clearRequested = false;
  }
  // The pbuffer's context has a state of its own.
  gl.forgetState();
  glEnable(GL_TEXTURE_2D);
  gl.texturing = 1;

  gl.drawingHeight = 0;
  gl.currentTarget = this;
}

void KGraphicGL::leaveTarget() {
  gl.flushQuads();
  gl.currentTarget = nullptr;
  glFlush();
  wglMakeCurrent(gl.windowDC, gl.windowContext);
  gl.forgetState();
  glBindTexture(GL_TEXTURE_2D, texture);
  gl.bindTexImage(pbuffer, kTargetBuffer);
  gl.drawingHeight = gl.screenHeight;
}

void KGraphicGL::stopRenderingTarget() {
  if (!pbufferContext) return;
  leaveTarget();
  for (int i = 0; i < kStack - 1; ++i) gl.renderTargetStack[i] = gl.renderTargetStack[i + 1];
  gl.renderTargetStack[kStack - 1] = nullptr;
  if (KGraphicGL* outer = gl.renderTargetStack[0]) {
    for (int i = 0; i < kStack - 1; ++i) gl.renderTargetStack[i] = gl.renderTargetStack[i + 1];
    gl.renderTargetStack[kStack - 1] = nullptr;
    outer->setRenderingTarget();
  }
}

bool KGraphicGL::wasRenderTargetLost() {
  if (!pbufferContext) return false;
  int lost = 0;
  gl.queryPbuffer(pbuffer, WGL_PBUFFER_LOST_ARB, &lost);
  return lost != 0;
}

void KGraphicGL::releaseTarget() {
  // Released while drawn into: as if stopped, so drawing returns to the target below it.
  if (gl.currentTarget == this) stopRenderingTarget();
  // The stack never keeps a picture whose pbuffer is gone.
  int kept = 0;
  for (int i = 0; i < kStack; ++i) {
    if (gl.renderTargetStack[i] != this) gl.renderTargetStack[kept++] = gl.renderTargetStack[i];
  }
  for (int i = kept; i < kStack; ++i) gl.renderTargetStack[i] = nullptr;
  if (pbufferContext) {
    if (wglGetCurrentContext() == pbufferContext) {
      gl.flushQuads();
      wglMakeCurrent(gl.windowDC, gl.windowContext);
      gl.forgetState();
    }
    wglDeleteContext(pbufferContext);
    pbufferContext = nullptr;
  }
  if (pbufferDC) {
    gl.releasePbufferDC(pbuffer, pbufferDC);
    pbufferDC = nullptr;
  }
  if (pbuffer) {
    gl.destroyPbuffer(pbuffer);
    pbuffer = nullptr;
  }
}
