// The per-process state of the OpenGL renderer, owned by one object: the window's device
// context and rendering context, the game size and the drawing height, the drawing state the
// device has (texture bound, texturing and blending), the queue of quads waiting to be drawn,
// the stack of render targets, the extensions found and their entry points, and the list of
// live pictures. The OpenGL window drives it through its operations; the OpenGL pictures and
// draw batch read and keep it. Windows build only.
#pragma once

#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <vector>

#include "KQuadQueue.h"
#include "KQuadQueueGL.h"

class KGraphicGL;
class KWindowGL;

/** An OpenGL or WGL entry point by name (null when the driver lacks it). */
template <typename Function>
Function lookUpGLFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(wglGetProcAddress(name)));
}

class KRendererStateGL {
 public:
  static constexpr GLuint kNoTexture = static_cast<GLuint>(-1);
  static constexpr int kTargetStackSize = 4;

  /** The process's one OpenGL renderer state. */
  static KRendererStateGL& instance();

  KRendererStateGL(const KRendererStateGL&) = delete;
  KRendererStateGL& operator=(const KRendererStateGL&) = delete;

  // --- Operations of the OpenGL window -------------------------------------------------------
  /** The game size and depth (before and after the context exists); empties the target stack. */
  void setScreenSize(short width, short height, short depth);
  /** The window's device context, rendering context and window object (null when it ends). */
  void setWindow(HDC dc, HGLRC context, KWindowGL* window);
  /** Forgets the window when it is the one given to setWindow. */
  void forgetWindow(const KWindowGL* window);
  /** Releases the image of every live picture; the pictures stay usable. */
  void releaseAll();
  /** Keeps the pictures on GL_TEXTURE_2D textures, the only kind they use. */
  void resetRectangleTextures(bool ignored);
  /** Ends drawing into a target still active and empties the target stack (every flip). */
  void resetRenderTargets();

  // --- The drawing state: each call below reaches the device only when it changes something --
  /** GL_TEXTURE_2D on with `name` bound. */
  void useTexture(GLuint name);
  void useNoTexture();
  void useBlending(GLenum source, GLenum destination);
  void useNoBlending();
  /** Something other than these calls (another context, a program's own OpenGL) changed the
      texture bound, texturing or blending: the next use sets them again. */
  void forgetState();

  // --- The quads waiting to be drawn (KQuadQueue) ---------------------------------------------
  /** Queues a quad; `endsItsState` for a drawing operation that changes the state after it. */
  void queueQuad(const KQuadState& state, const KQuadVertex corners[4], bool endsItsState = false) {
    quads.add(state, corners, endsItsState);
  }
  /** Draws what is queued: before anything that reads or changes what the quads draw into or with. */
  void flushQuads() { quads.flush(); }
  /** Draws what is queued when a quad uses the texture: before it is filled, changed or deleted. */
  void flushQuadsUsing(GLuint name) { quads.flushIfUsing(name); }
  KQuadQueue& quadQueue() { return quads; }

  // --- Shared by the pictures and the draw batch -----------------------------------------------
  /** Looks the extensions up once a context is current. */
  void checkExtensions();
  /** True when the space-separated list names the extension. */
  static bool hasExtension(const char* extensions, const char* name);
  /** A new texture name, counted in liveTextures. */
  GLuint newTexture();
  /** Deletes the texture of `name` (kNoTexture: none), after the quads that use it are drawn,
      and sets `name` to kNoTexture. */
  void deleteTexture(GLuint& name);

  HDC windowDC = nullptr;
  HGLRC windowContext = nullptr;
  KWindowGL* window = nullptr;
  short screenWidth = 0, screenHeight = 0, screenDepth = 0;
  /** The height against which drawing turns y upward: the screen height, 0 inside a target. */
  short drawingHeight = 0;
  /** The texture name bound last by a picture; kNoTexture when unknown. */
  GLuint boundTexture = kNoTexture;
  /** GL_TEXTURE_2D and GL_BLEND as the device has them: 1 on, 0 off, -1 unknown. */
  int8_t texturing = -1, blending = -1;
  /** The blend factors set last; kUnknownFactor when unknown. */
  static constexpr GLenum kUnknownFactor = 0xFFFFFFFFu;
  GLenum sourceFactor = kUnknownFactor, destinationFactor = kUnknownFactor;
  /** The pictures being drawn into, newest first (null = empty); not owned. */
  KGraphicGL* renderTargetStack[kTargetStackSize] = {};
  /** The target drawn into now, or null when drawing goes to the window. */
  KGraphicGL* currentTarget = nullptr;

  bool extensionsChecked = false;
  bool edgeClampSupported = false;
  bool multitextureSupported = false;
  bool renderToTextureSupported = false;
  PFNGLMULTITEXCOORD2FARBPROC multiTexCoord2f = nullptr;
  PFNGLACTIVETEXTUREARBPROC activeTexture = nullptr;
  PFNWGLCHOOSEPIXELFORMATARBPROC choosePixelFormat = nullptr;
  PFNWGLCREATEPBUFFERARBPROC createPbuffer = nullptr;
  PFNWGLGETPBUFFERDCARBPROC getPbufferDC = nullptr;
  PFNWGLRELEASEPBUFFERDCARBPROC releasePbufferDC = nullptr;
  PFNWGLDESTROYPBUFFERARBPROC destroyPbuffer = nullptr;
  PFNWGLQUERYPBUFFERARBPROC queryPbuffer = nullptr;
  PFNWGLBINDTEXIMAGEARBPROC bindTexImage = nullptr;
  PFNWGLRELEASETEXIMAGEARBPROC releaseTexImage = nullptr;
  /** The fragment-program entry points of the pixel-shader hooks; null while the extension is absent. */
  PFNGLBINDPROGRAMARBPROC bindProgram = nullptr;
  PFNGLPROGRAMLOCALPARAMETER4FARBPROC programLocalParameter = nullptr;
  PFNGLGETPROGRAMIVARBPROC getProgramiv = nullptr;

  /** Texture names made by newTexture and not yet deleted. */
  int32_t liveTextures = 0;

  /** Every live picture, in order of construction (not owned). */
  std::vector<KGraphicGL*> pictures;

 private:
  KRendererStateGL() : quadSink(*this), quads(quadSink) {}
  void lookUpTargetFunctions(const char* glExtensions);

  KQuadQueueGL quadSink;
  KQuadQueue quads;
};
