// The Direct3D 7 renderer's row in the renderer table.
#include "KDirect3D7Factory.h"

#include "KRendererTable.h"

const KRendererMakers* direct3D7Makers() {
  // The Direct3D 7 window, picture and draw batch are not part of the program yet.
  return nullptr;
}
