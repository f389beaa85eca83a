// The per-process state of the OpenGL renderer, owned by one object: the window's device
// context and rendering context, the game size and the drawing height, the texture bound last,
// the stack of render targets, the extensions found and their entry points, and the list of
// live pictures. The OpenGL window drives it through its operations; the OpenGL pictures and
// draw batch read and keep it. Windows build only.
#pragma once

#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/wglext.h>

#include <vector>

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
  /** Something other than a picture bound a texture or turned texturing off. */
  void forgetBoundTexture() { boundTexture = kNoTexture; }

  // --- Shared by the pictures and the draw batch -----------------------------------------------
  /** Looks the extensions up once a context is current. */
  void checkExtensions();
  /** True when the space-separated list names the extension. */
  static bool hasExtension(const char* extensions, const char* name);
  /** Binds `name` to GL_TEXTURE_2D unless it is bound already. */
  void bind(GLuint name);
  /** A new texture name, counted in liveTextures. */
  GLuint newTexture();
  /** Deletes the texture of `name` (kNoTexture: none) and sets `name` to kNoTexture. */
  void deleteTexture(GLuint& name);

  HDC windowDC = nullptr;
  HGLRC windowContext = nullptr;
  KWindowGL* window = nullptr;
  short screenWidth = 0, screenHeight = 0, screenDepth = 0;
  /** The height against which drawing turns y upward: the screen height, 0 inside a target. */
  short drawingHeight = 0;
  /** The texture name bound last by a picture; kNoTexture when unknown. */
  GLuint boundTexture = kNoTexture;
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
  KRendererStateGL() = default;
  void lookUpTargetFunctions(const char* glExtensions);
};
