// The renderer factories: the only place where a concrete window, picture or draw-batch class is
// chosen. createWindow records the renderer kind; every later createGraphic and createDrawBatch
// builds the variant of that kind, so pictures always match the window's device. The caller
// owns every object returned and deletes it through its virtual destructor. Portable header.
//
// The native (non-Windows) build has no renderer: there the factories log it and return
// do-nothing objects (loads fail, sizes are 0, drawing does nothing, createGameWindow answers
// K_WINDOW_NO_DEVICE), so game code runs in tests without null checks.
#pragma once

class KWindow;
class KGraphic;
class KDrawBatch;

/** Renderer kinds; any value other than 0, 2 and 3 selects OpenGL. */
typedef int RendererKind;
enum : int {
  K_RENDERER_D3D7 = 0,
  K_RENDERER_OPENGL = 1,
  K_RENDERER_SOFTWARE = 2,
  K_RENDERER_D3D9 = 3,
};

/** The kind recorded by the last createWindow; 0 at program start. */
extern RendererKind rendererKind;

/** A new window of the kind, not yet shown; useDepthBuffer asks for a depth buffer. */
KWindow* createWindow(RendererKind kind, bool useDepthBuffer);
/** A new, empty picture of the recorded kind. */
KGraphic* createGraphic();
/** A new, empty draw batch of the recorded kind. */
KDrawBatch* createDrawBatch();
