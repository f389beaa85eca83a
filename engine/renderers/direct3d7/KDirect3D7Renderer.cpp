// The Direct3D 7 renderer's row in the renderer table.
#include "KDirect3D7Factory.h"

#include "KRendererTable.h"

const KRendererMakers* direct3D7Makers() {
  static const KRendererMakers makers = {newWindowD3D7, newGraphicD3D7, newDrawBatchD3D7};
  return &makers;
}
