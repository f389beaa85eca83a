// The software renderer's row in the renderer table.
#include <new>

#include "KDrawBatchSoftware.h"
#include "KGraphicSoftware.h"
#include "KRendererTable.h"
#include "KSoftwareFactory.h"

KGraphic* newGraphicSoftware() { return new (std::nothrow) KGraphicSoftware(); }
KDrawBatch* newDrawBatchSoftware() { return new (std::nothrow) KDrawBatchSoftware(); }

// The table has static storage, so callers may keep the pointer. All three makers use nothrow new,
// so a failed allocation reaches the caller as null.
const KRendererMakers* softwareMakers() {
  static const KRendererMakers makers = {newWindowSoftware, newGraphicSoftware, newDrawBatchSoftware};
  return &makers;
}
