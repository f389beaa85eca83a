#include "KFactory.h"

#include <new>

#include "KLog.h"
#include "KNullRenderer.h"
#include "KRendererTable.h"
#include "KSystem.h"
#if defined(_WIN32)
#include "opengl/KOpenGLFactory.h"
#include "renderers/direct3d7/KDirect3D7Factory.h"
#include "renderers/direct3d9/KDirect3D9Factory.h"
#include "renderers/software/KSoftwareFactory.h"
#endif

RendererKind rendererKind = K_RENDERER_D3D7;

namespace {

KWindow* newWindowNull(bool) { return new (std::nothrow) KWindowNull(); }
KGraphic* newGraphicNull() { return new (std::nothrow) KGraphicNull(); }
KDrawBatch* newDrawBatchNull() { return new (std::nothrow) KDrawBatchNull(); }
const KRendererMakers kNoRenderer = {newWindowNull, newGraphicNull, newDrawBatchNull};

struct RendererTable {
  // In the order the kinds are tested: 0, 3, 2, then OpenGL for every other kind.
  KRendererRow rows[4];
};

const RendererTable& table() {
#if defined(_WIN32)
  static const RendererTable renderers = {{
      {K_RENDERER_D3D7, "Direct3D 7", "Create D3D7 window", direct3D7Makers()},
      {K_RENDERER_D3D9, "Direct3D 9", "Create D3D9 window", direct3D9Makers()},
      {K_RENDERER_SOFTWARE, "software", "Create software window", softwareMakers()},
      {K_RENDERER_OPENGL, "OpenGL", "Create OpenGL window", openGLMakers()},
  }};
#else
  static const RendererTable renderers = {{
      {K_RENDERER_D3D7, "Direct3D 7", "Create D3D7 window", nullptr},
      {K_RENDERER_D3D9, "Direct3D 9", "Create D3D9 window", nullptr},
      {K_RENDERER_SOFTWARE, "software", "Create software window", nullptr},
      {K_RENDERER_OPENGL, "OpenGL", "Create OpenGL window", nullptr},
  }};
#endif
  return renderers;
}

}  // namespace

const KRendererRow& rendererRow(RendererKind kind) {
  const RendererTable& renderers = table();
  for (const KRendererRow& row : renderers.rows) {
    if (row.kind == kind) return row;
  }
  return renderers.rows[3];
}

const KRendererMakers& rendererMakersFor(RendererKind kind, bool* fellBack) {
  const KRendererRow& row = rendererRow(kind);
  const KRendererRow& openGL = rendererRow(K_RENDERER_OPENGL);
  const KRendererMakers* makers = row.makers ? row.makers : openGL.makers;
  if (fellBack) *fellBack = !row.makers;
  return makers ? *makers : kNoRenderer;
}

KWindow* createWindow(RendererKind kind, bool useDepthBuffer) {
  rendererKind = kind;
  initEngineSystem();
  const KRendererRow& row = rendererRow(kind);
  logMessage("%s", row.createLine);
  bool fellBack = false;
  const KRendererMakers& makers = rendererMakersFor(kind, &fellBack);
  const bool haveOpenGL = rendererRow(K_RENDERER_OPENGL).makers != nullptr;
  if (fellBack && row.kind != K_RENDERER_OPENGL) {
    logMessage(haveOpenGL ? "Renderer: the %s renderer is not built, using OpenGL instead"
                          : "Renderer: the %s renderer is not built, no window can be shown",
               row.name);
  }
  if (!haveOpenGL && fellBack) logMessage("Renderer: this build has no renderer, the window shows nothing");
  return makers.newWindow(useDepthBuffer);
}

KGraphic* createGraphic() { return rendererMakersFor(rendererKind, nullptr).newGraphic(); }

KDrawBatch* createDrawBatch() { return rendererMakersFor(rendererKind, nullptr).newDrawBatch(); }
