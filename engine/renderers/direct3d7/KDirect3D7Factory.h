// The Direct3D 7 renderer's row in the renderer table. Windows build only.
#pragma once

class KWindow;
class KGraphic;
class KDrawBatch;
struct KRendererMakers;

/** The constructors of the Direct3D 7 window, picture and draw batch. */
const KRendererMakers* direct3D7Makers();

KWindow* newWindowD3D7(bool useDepthBuffer);
KGraphic* newGraphicD3D7();
KDrawBatch* newDrawBatchD3D7();
