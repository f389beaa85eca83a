/*
 * Keeps a record of the texture, texturing and blending state of the current OpenGL context, so
 * that the use calls reach the driver only when something differs. Queued quads are drawn before
 * the context, the screen size or a texture they use changes. Extensions are looked up once, when
 * a context first answers, and decide which entry points are filled. Code that binds textures or
 * switches contexts by itself must call forgetState, or a later use call may skip a change the
 * device needs.
 */
#include "KRendererStateGL.h"

#include <cstdlib>
#include <cstring>

#include "KGraphicGL.h"

KRendererStateGL& KRendererStateGL::instance() {
  static KRendererStateGL state;
  return state;
}

// Only a whole word counts. In the list "GL_EXT_texture3D GL_EXT_texture", the name GL_EXT_texture
// is first found before a 3 and passed over, then found at the end and accepted. A null list gives
// false.
bool KRendererStateGL::hasExtension(const char* extensions, const char* name) {
  if (!extensions) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name)) {
    const bool startOk = p == extensions || p[-1] == ' ';
    const bool endOk = p[n] == '\0' || p[n] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

// The window calls this before its context exists and again afterwards; the second call is the one
// that sets texturing and flat shading in the device.
void KRendererStateGL::setScreenSize(short width, short height, short depth) {
  flushQuads();
  screenWidth = width;
  screenHeight = height;
  screenDepth = depth;
  drawingHeight = height;
  glEnable(GL_TEXTURE_2D);
  texturing = 1;
  glShadeModel(GL_FLAT);
  resetRenderTargets();
}

void KRendererStateGL::setWindow(HDC dc, HGLRC context, KWindowGL* glWindow) {
  flushQuads();
  // Another context has a state of its own.
  forgetState();
  windowDC = dc;
  windowContext = context;
  window = glWindow;
  if (context) checkExtensions();
}

// The comparison keeps a window that ends late from wiping the registration of a newer one.
void KRendererStateGL::forgetWindow(const KWindowGL* glWindow) {
  if (window == glWindow) setWindow(nullptr, nullptr, nullptr);
}

void KRendererStateGL::releaseAll() {
  flushQuads();
  // The loop walks the list itself, so releaseImage must not add or remove pictures.
  for (KGraphicGL* picture : pictures) picture->releaseImage();
  boundTexture = kNoTexture;
}

void KRendererStateGL::resetRectangleTextures(bool) {}

// Uses leaveTarget because stopRenderingTarget would resume the next target on the stack instead
// of staying in the window.
void KRendererStateGL::resetRenderTargets() {
  // Drawing must start the next frame in the window, whatever target was left active.
  if (currentTarget) currentTarget->leaveTarget();
  for (KGraphicGL*& entry : renderTargetStack) entry = nullptr;
}

void KRendererStateGL::useTexture(GLuint name) {
  // Unknown (-1) counts as a difference too, so the first use after forgetState reaches the
  // device.
  if (texturing != 1) {
    glEnable(GL_TEXTURE_2D);
    texturing = 1;
  }
  if (boundTexture == name) return;
  glBindTexture(GL_TEXTURE_2D, name);
  boundTexture = name;
}

void KRendererStateGL::useNoTexture() {
  if (texturing == 0) return;
  glDisable(GL_TEXTURE_2D);
  texturing = 0;
}

void KRendererStateGL::useBlending(GLenum source, GLenum destination) {
  if (blending != 1) {
    glEnable(GL_BLEND);
    blending = 1;
  }
  // The factors outlast useNoBlending: blending switched on again with the same pair costs only
  // the glEnable.
  if (source == sourceFactor && destination == destinationFactor) return;
  glBlendFunc(source, destination);
  sourceFactor = source;
  destinationFactor = destination;
}

void KRendererStateGL::useNoBlending() {
  if (blending == 0) return;
  glDisable(GL_BLEND);
  blending = 0;
}

void KRendererStateGL::forgetState() {
  boundTexture = kNoTexture;
  texturing = blending = -1;
  sourceFactor = destinationFactor = kUnknownFactor;
}

GLuint KRendererStateGL::newTexture() {
  GLuint name = kNoTexture;
  glGenTextures(1, &name);
  ++liveTextures;
  return name;
}

void KRendererStateGL::deleteTexture(GLuint& name) {
  if (name == kNoTexture) return;
  // Queued quads hold the texture by name, so they must be drawn while it still exists.
  flushQuadsUsing(name);
  glDeleteTextures(1, &name);
  --liveTextures;
  // Forgotten with the texture, so that nothing binds a name OpenGL may hand out again.
  if (boundTexture == name) boundTexture = kNoTexture;
  name = kNoTexture;
}

// Checks the extensions once a context is current (a picture made before the window's context
// checks again at the next construction).
void KRendererStateGL::checkExtensions() {
  if (extensionsChecked) return;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // Without a current context both strings are null; the flag stays false and a later call tries
  // again.
  if (!version || !extensions) return;
  extensionsChecked = true;
  // atof reads only the leading number: "1.4.0" gives 1.4 and passes, while "1.1.0" gives 1.1 and
  // needs one of the extensions.
  edgeClampSupported = std::atof(version) >= 1.2 || hasExtension(extensions, "GL_EXT_texture_edge_clamp") ||
                       hasExtension(extensions, "GL_SGIS_texture_edge_clamp");
  if (hasExtension(extensions, "GL_ARB_multitexture")) {
    multiTexCoord2f = lookUpGLFunction<PFNGLMULTITEXCOORD2FARBPROC>("glMultiTexCoord2fARB");
    activeTexture = lookUpGLFunction<PFNGLACTIVETEXTUREARBPROC>("glActiveTextureARB");
    multitextureSupported = multiTexCoord2f && activeTexture;
  }
  if (hasExtension(extensions, "GL_ARB_fragment_program")) {
    bindProgram = lookUpGLFunction<PFNGLBINDPROGRAMARBPROC>("glBindProgramARB");
    programLocalParameter = lookUpGLFunction<PFNGLPROGRAMLOCALPARAMETER4FARBPROC>("glProgramLocalParameter4fARB");
    getProgramiv = lookUpGLFunction<PFNGLGETPROGRAMIVARBPROC>("glGetProgramivARB");
  }
  lookUpTargetFunctions(extensions);
}

// WGL extensions have a list of their own, reached through an entry point that may be missing; the
// GL list is searched as well.
void KRendererStateGL::lookUpTargetFunctions(const char* glExtensions) {
  const char* wglExtensions = nullptr;
  if (auto getExtensions = lookUpGLFunction<PFNWGLGETEXTENSIONSSTRINGARBPROC>("wglGetExtensionsStringARB")) {
    wglExtensions = getExtensions(wglGetCurrentDC());
  }
  auto listed = [&](const char* name) {
    return hasExtension(wglExtensions, name) || hasExtension(glExtensions, name);
  };
  if (listed("WGL_ARB_pbuffer") && listed("WGL_ARB_render_texture") && listed("WGL_ARB_pixel_format")) {
    choosePixelFormat = lookUpGLFunction<PFNWGLCHOOSEPIXELFORMATARBPROC>("wglChoosePixelFormatARB");
    createPbuffer = lookUpGLFunction<PFNWGLCREATEPBUFFERARBPROC>("wglCreatePbufferARB");
    getPbufferDC = lookUpGLFunction<PFNWGLGETPBUFFERDCARBPROC>("wglGetPbufferDCARB");
    releasePbufferDC = lookUpGLFunction<PFNWGLRELEASEPBUFFERDCARBPROC>("wglReleasePbufferDCARB");
    destroyPbuffer = lookUpGLFunction<PFNWGLDESTROYPBUFFERARBPROC>("wglDestroyPbufferARB");
    queryPbuffer = lookUpGLFunction<PFNWGLQUERYPBUFFERARBPROC>("wglQueryPbufferARB");
    bindTexImage = lookUpGLFunction<PFNWGLBINDTEXIMAGEARBPROC>("wglBindTexImageARB");
    releaseTexImage = lookUpGLFunction<PFNWGLRELEASETEXIMAGEARBPROC>("wglReleaseTexImageARB");
    // One missing entry point turns render targets off altogether, and reserveRenderTarget then
    // refuses at once.
    renderToTextureSupported = choosePixelFormat && createPbuffer && getPbufferDC && releasePbufferDC &&
                               destroyPbuffer && queryPbuffer && bindTexImage && releaseTexImage;
  }
}
