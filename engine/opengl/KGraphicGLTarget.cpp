// The OpenGL picture as a render target: a WGL pbuffer, sharing the window context's textures,
// whose contents the picture's texture shows through render-to-texture. Targets nest on a stack
// of four; the window's flip ends whatever target is still active.
#include "KGraphicGL.h"
#include "KLog.h"
#include "KWindowGL.h"

KGraphicGL* KGraphicGL::renderTargetStack[KGraphicGL::kTargetStackSize] = {};
KGraphicGL* KGraphicGL::currentTarget = nullptr;

namespace {

PFNWGLCHOOSEPIXELFORMATARBPROC choosePixelFormat = nullptr;
PFNWGLCREATEPBUFFERARBPROC createPbuffer = nullptr;
PFNWGLGETPBUFFERDCARBPROC getPbufferDC = nullptr;
PFNWGLRELEASEPBUFFERDCARBPROC releasePbufferDC = nullptr;
PFNWGLDESTROYPBUFFERARBPROC destroyPbuffer = nullptr;
PFNWGLQUERYPBUFFERARBPROC queryPbuffer = nullptr;
PFNWGLBINDTEXIMAGEARBPROC bindTexImage = nullptr;
PFNWGLRELEASETEXIMAGEARBPROC releaseTexImage = nullptr;

// Drawing goes to the back buffer of the (double-buffered) pbuffer, so that buffer is the one
// the texture shows.
constexpr int kTargetBuffer = WGL_BACK_LEFT_ARB;

}  // namespace

void KGraphicGL::lookUpTargetFunctions(const char* glExtensions) {
  const char* wglExtensions = nullptr;
  if (auto getExtensions = lookUpGLFunction<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB")) {
    wglExtensions = getExtensions(wglGetCurrentDC());
  }
  auto listed = [&](const char* name) {
    return hasExtension(wglExtensions, name) || hasExtension(glExtensions, name);
  };
  if (!listed("WGL_ARB_pbuffer") || !listed("WGL_ARB_render_texture") || !listed("WGL_ARB_pixel_format")) return;
  choosePixelFormat = lookUpGLFunction<PFNWGLCHOOSEPIXELFORMATARBPROC>("wglChoosePixelFormatARB");
  createPbuffer = lookUpGLFunction<PFNWGLCREATEPBUFFERARBPROC>("wglCreatePbufferARB");
  getPbufferDC = lookUpGLFunction<PFNWGLGETPBUFFERDCARBPROC>("wglGetPbufferDCARB");
  releasePbufferDC = lookUpGLFunction<PFNWGLRELEASEPBUFFERDCARBPROC>("wglReleasePbufferDCARB");
  destroyPbuffer = lookUpGLFunction<PFNWGLDESTROYPBUFFERARBPROC>("wglDestroyPbufferARB");
  queryPbuffer = lookUpGLFunction<PFNWGLQUERYPBUFFERARBPROC>("wglQueryPbufferARB");
  bindTexImage = lookUpGLFunction<PFNWGLBINDTEXIMAGEARBPROC>("wglBindTexImageARB");
  releaseTexImage = lookUpGLFunction<PFNWGLRELEASETEXIMAGEARBPROC>("wglReleaseTexImageARB");
  renderToTextureSupported = choosePixelFormat && createPbuffer && getPbufferDC && releasePbufferDC &&
                             destroyPbuffer && queryPbuffer && bindTexImage && releaseTexImage;
}

bool KGraphicGL::reserveRenderTarget(int width, int height, bool, bool alpha, bool depthBuffer) {
  if (!renderToTextureSupported) return false;
  if (width < 1 || height < 1) return false;
  const int side = textureSideFor(width, height, 1);
  if (side == 0) {
    logMessage("OpenGL: render target of %dx%d is larger than the largest texture ERROR", width, height);
    return false;
  }
  // What the picture held is released first: a texture or pbuffer it replaced would leak.
  releaseImage();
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
  glGenTextures(1, &texture);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  boundTexture = texture;
  glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_RGBA : GL_RGB, side, side, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  setLinearFiltering(linearFiltering);

  HDC dc = wglGetCurrentDC();
  int formats[2] = {0, 0};
  UINT formatCount = 0;
  if (!choosePixelFormat(dc, formatAttributes, nullptr, 2, formats, &formatCount) || formatCount == 0) {
    logMessage("OpenGL: wglChoosePixelFormatARB FAILED while creating render target");
    return false;
  }
  pbuffer = createPbuffer(dc, formats[0], side, side, pbufferAttributes);
  if (!pbuffer) {
    logMessage("OpenGL: wglCreatePbufferARB FAILED while creating render target");
    return false;
  }
  pbufferDC = getPbufferDC(pbuffer);
  pbufferContext = pbufferDC ? wglCreateContext(pbufferDC) : nullptr;
  if (!pbufferContext) {
    // Without a context the pbuffer can never be drawn into: give it back.
    logMessage("OpenGL: wglCreateContext FAILED while creating render target");
    releaseTarget();
    return false;
  }
  int pbufferWidth = side, pbufferHeight = side;
  queryPbuffer(pbuffer, WGL_PBUFFER_WIDTH_ARB, &pbufferWidth);
  queryPbuffer(pbuffer, WGL_PBUFFER_HEIGHT_ARB, &pbufferHeight);
  wglShareLists(windowContext, pbufferContext);

  pictureWidth = static_cast<float>(width);
  pictureHeight = static_cast<float>(height);
  texWidth = static_cast<float>(pbufferWidth);
  texHeight = static_cast<float>(pbufferHeight);

  wglMakeCurrent(pbufferDC, pbufferContext);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  wglMakeCurrent(windowDC, windowContext);
  return true;
}

void KGraphicGL::requestTargetClear() { clearRequested = true; }

void KGraphicGL::applyTargetView() const {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, texWidth, texHeight, 0, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, texHeight, 0);
}

void KGraphicGL::setRenderingTarget() {
  if (!pbufferContext) return;
  for (int i = kTargetStackSize - 1; i > 0; --i) renderTargetStack[i] = renderTargetStack[i - 1];
  renderTargetStack[0] = this;

  glBindTexture(GL_TEXTURE_2D, texture);
  releaseTexImage(pbuffer, kTargetBuffer);
  wglMakeCurrent(pbufferDC, pbufferContext);

  applyTargetView();
  glDisable(GL_DEPTH_TEST);
  if (clearRequested) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    clearRequested = false;
  }
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_2D);

  drawingHeight = 0;
  boundTexture = kNoTexture;
  currentTarget = this;
  if (glWindow) {
    glWindow->viewWidth = static_cast<int>(texWidth);
    glWindow->viewHeight = static_cast<int>(texHeight);
    glWindow->renderTargetActive = true;
  }
}

void KGraphicGL::leaveTarget() {
  currentTarget = nullptr;
  glFlush();
  wglMakeCurrent(windowDC, windowContext);
  glBindTexture(GL_TEXTURE_2D, texture);
  bindTexImage(pbuffer, kTargetBuffer);
  drawingHeight = screenHeight;
  boundTexture = kNoTexture;
  if (glWindow) {
    glWindow->viewWidth = glWindow->getWidth();
    glWindow->viewHeight = glWindow->getHeight();
    glWindow->renderTargetActive = false;
  }
}

void KGraphicGL::stopRenderingTarget() {
  if (!pbufferContext) return;
  leaveTarget();
  for (int i = 0; i < kTargetStackSize - 1; ++i) renderTargetStack[i] = renderTargetStack[i + 1];
  renderTargetStack[kTargetStackSize - 1] = nullptr;
  if (KGraphicGL* outer = renderTargetStack[0]) {
    for (int i = 0; i < kTargetStackSize - 1; ++i) renderTargetStack[i] = renderTargetStack[i + 1];
    renderTargetStack[kTargetStackSize - 1] = nullptr;
    outer->setRenderingTarget();
  }
}

bool KGraphicGL::wasRenderTargetLost() {
  if (!pbufferContext) return false;
  int lost = 0;
  queryPbuffer(pbuffer, WGL_PBUFFER_LOST_ARB, &lost);
  return lost != 0;
}

void KGraphicGL::resetRenderTargets() {
  // Drawing must start the next frame in the window, whatever target was left active.
  if (currentTarget) currentTarget->leaveTarget();
  for (KGraphicGL*& entry : renderTargetStack) entry = nullptr;
}

void KGraphicGL::releaseTarget() {
  // Released while drawn into: as if stopped, so drawing returns to the target below it.
  if (currentTarget == this) stopRenderingTarget();
  // The stack never keeps a picture whose pbuffer is gone.
  int kept = 0;
  for (int i = 0; i < kTargetStackSize; ++i) {
    if (renderTargetStack[i] != this) renderTargetStack[kept++] = renderTargetStack[i];
  }
  for (int i = kept; i < kTargetStackSize; ++i) renderTargetStack[i] = nullptr;
  if (pbufferContext) {
    if (wglGetCurrentContext() == pbufferContext) wglMakeCurrent(windowDC, windowContext);
    wglDeleteContext(pbufferContext);
    pbufferContext = nullptr;
  }
  if (pbufferDC) {
    releasePbufferDC(pbuffer, pbufferDC);
    pbufferDC = nullptr;
  }
  if (pbuffer) {
    destroyPbuffer(pbuffer);
    pbuffer = nullptr;
  }
}
