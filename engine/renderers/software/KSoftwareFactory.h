// Constructors of the software renderer's objects for the factories, without exposing Win32
// headers, and the points where its window drives the pictures' shared state. Windows build only.
#pragma once

struct KRendererMakers;
class KWindow;
class KGraphic;
class KDrawBatch;

KWindow* newWindowSoftware(bool useDepthBuffer);
KGraphic* newGraphicSoftware();
KDrawBatch* newDrawBatchSoftware();

/** The software row's constructors. */
const KRendererMakers* softwareMakers();
