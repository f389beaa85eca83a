// The Direct3D 9 renderer's row in the renderer table.
#include "KDirect3D9Factory.h"

#include "KRendererTable.h"

const KRendererMakers* direct3D9Makers() {
  // The Direct3D 9 window, picture and draw batch are not part of the program yet.
  return nullptr;
}
