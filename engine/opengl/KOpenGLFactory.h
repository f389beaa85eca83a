// Constructors of the OpenGL renderer's objects for the factories, without exposing Win32 or GL
// headers. Windows build only.
#pragma once

struct KRendererMakers;
class KWindow;
class KGraphic;
class KDrawBatch;

KWindow* newWindowGL(bool useDepthBuffer);
KGraphic* newGraphicGL();
KDrawBatch* newDrawBatchGL();

/** The OpenGL row's constructors. */
const KRendererMakers* openGLMakers();
