/*
 * Maps a renderer kind to a table row holding its names, its constructors and its rules, and
 * builds windows, pictures and draw batches from it. createWindow records the kind in a global
 * that createGraphic and createDrawBatch read later, so it has to run before them unless kind 0 is
 * wanted. A renderer without constructors is replaced by OpenGL, and without that by the null
 * classes.
 */
#include "KFactory.h"

#include <new>

#include "KLog.h"
#include "KNullRenderer.h"
#include "KRendererTable.h"
#include "KSystem.h"
#include "opengl/KOpenGLRules.h"
#include "renderers/direct3d7/KD3D7Rules.h"
#include "renderers/direct3d9/KD3D9Rules.h"
#include "renderers/software/KSoftwareRules.h"
#if defined(_WIN32)
#include "opengl/KOpenGLFactory.h"
#include "renderers/direct3d7/KDirect3D7Factory.h"
#include "renderers/direct3d9/KDirect3D9Factory.h"
#include "renderers/software/KSoftwareFactory.h"
#endif

RendererKind rendererKind = K_RENDERER_D3D7;

namespace {

// With nothrow, running out of memory gives a null pointer to the caller, not an exception.
KWindow* newWindowNull(bool) { return new (std::nothrow) KWindowNull(); }
KGraphic* newGraphicNull() { return new (std::nothrow) KGraphicNull(); }
KDrawBatch* newDrawBatchNull() { return new (std::nothrow) KDrawBatchNull(); }
const KRendererMakers kNoRenderer = {newWindowNull, newGraphicNull, newDrawBatchNull};

struct RendererTable {
  // In the order the kinds are tested: 0, 3, 2, then OpenGL for every other kind.
  KRendererRow rows[4];
};

// The constructors of the renderers built into this program (none natively).
struct BuiltMakers {
  const KRendererMakers *direct3D7, *direct3D9, *software, *openGL;
};

BuiltMakers builtMakers() {
#if defined(_WIN32)
  return {direct3D7Makers(), direct3D9Makers(), softwareMakers(), openGLMakers()};
#else
  return {nullptr, nullptr, nullptr, nullptr};
#endif
}

const RendererTable& table() {
  // Both tables are made on the first call and kept. The makers come first because the rows copy
  // their pointers.
  static const BuiltMakers built = builtMakers();
  static const RendererTable renderers = {{
      {K_RENDERER_D3D7, "Direct3D 7", "Create D3D7 window", built.direct3D7, &kD3D7LoadRules, &kD3D7DrawRules,
       &kD3D7BatchRules},
      {K_RENDERER_D3D9, "Direct3D 9", "Create D3D9 window", built.direct3D9, &kD3D9LoadRules, &kD3D9DrawRules,
       &kD3D9BatchRules},
      {K_RENDERER_SOFTWARE, "software", "Create software window", built.software, &kSoftwareLoadRules, nullptr,
       nullptr},
      {K_RENDERER_OPENGL, "OpenGL", "Create OpenGL window", built.openGL, &kOpenGLLoadRules, &kOpenGLDrawRules,
       &kOpenGLBatchRules},
  }};
  return renderers;
}

}  // namespace

const KRendererRow& rendererRow(RendererKind kind) {
  const RendererTable& renderers = table();
  for (const KRendererRow& row : renderers.rows) {
    if (row.kind == kind) return row;
  }
  // The OpenGL row must stay last: kind 7, for example, matches no row and ends here.
  return renderers.rows[3];
}

const KRendererMakers& rendererMakersFor(RendererKind kind, bool* fellBack) {
  const KRendererRow& row = rendererRow(kind);
  const KRendererRow& openGL = rendererRow(K_RENDERER_OPENGL);
  // The same choice is made on each call, so when Direct3D 9 is not built, windows, pictures and
  // batches all come from OpenGL and still match. `fellBack` tells only that the row has no makers
  // of its own, so it is also true for OpenGL itself when that is absent.
  const KRendererMakers* makers = row.makers ? row.makers : openGL.makers;
  if (fellBack) *fellBack = !row.makers;
  return makers ? *makers : kNoRenderer;
}

KWindow* createWindow(RendererKind kind, bool useDepthBuffer) {
  // The kind is stored as asked for, even when another renderer stands in; later calls resolve it
  // again in the same way.
  rendererKind = kind;
  initEngineSystem();
  const KRendererRow& row = rendererRow(kind);
  logMessage("%s", row.createLine);
  bool fellBack = false;
  const KRendererMakers& makers = rendererMakersFor(kind, &fellBack);
  const bool haveOpenGL = rendererRow(K_RENDERER_OPENGL).makers != nullptr;
  // OpenGL cannot be replaced by itself, so its absence is reported by the line further down
  // alone.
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
