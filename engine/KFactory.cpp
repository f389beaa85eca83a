#include "KFactory.h"

#include <new>

#include "KLog.h"
#include "KNullRenderer.h"
#include "KSystem.h"
#if defined(_WIN32)
#include "opengl/KOpenGLFactory.h"
#endif

RendererKind rendererKind = K_RENDERER_D3D7;

namespace {

// The renderers this program contains. The Direct3D 7, Direct3D 9 and software renderers are
// not part of it yet; their kinds get the OpenGL objects, and the window factory says so.
#if defined(_WIN32)
constexpr bool kHasOpenGL = true;
#else
constexpr bool kHasOpenGL = false;
#endif

const char* missingRendererName(RendererKind kind) {
  switch (kind) {
    case K_RENDERER_D3D7: return "Direct3D 7";
    case K_RENDERER_D3D9: return "Direct3D 9";
    case K_RENDERER_SOFTWARE: return "software";
    default: return nullptr;
  }
}

}  // namespace

KWindow* createWindow(RendererKind kind, bool useDepthBuffer) {
  rendererKind = kind;
  initEngineSystem();
  switch (kind) {
    case K_RENDERER_D3D7: logMessage("Create D3D7 window"); break;
    case K_RENDERER_D3D9: logMessage("Create D3D9 window"); break;
    case K_RENDERER_SOFTWARE: logMessage("Create software window"); break;
    default: logMessage("Create OpenGL window"); break;
  }
  if (const char* missing = missingRendererName(kind)) {
    logMessage(kHasOpenGL ? "Renderer: the %s renderer is not built, using OpenGL instead"
                          : "Renderer: the %s renderer is not built, no window can be shown",
               missing);
  }
#if defined(_WIN32)
  return newWindowGL(useDepthBuffer);
#else
  logMessage("Renderer: this build has no renderer, the window shows nothing");
  return new (std::nothrow) KWindowNull();
#endif
}

KGraphic* createGraphic() {
#if defined(_WIN32)
  return newGraphicGL();
#else
  return new (std::nothrow) KGraphicNull();
#endif
}

KDrawBatch* createDrawBatch() {
#if defined(_WIN32)
  return newDrawBatchGL();
#else
  return new (std::nothrow) KDrawBatchNull();
#endif
}
