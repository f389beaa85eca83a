// The Direct3D 9 renderer's row in the renderer table.
#include "KDirect3D9Factory.h"

#include "KRendererTable.h"

KWindow* newWindowD3D9(bool useDepthBuffer);
KGraphic* newGraphicD3D9();
KDrawBatch* newDrawBatchD3D9();

const KRendererMakers* direct3D9Makers() {
  static const KRendererMakers makers = {newWindowD3D9, newGraphicD3D9, newDrawBatchD3D9};
  return &makers;
}
