// The OpenGL renderer's row in the renderer table.
#include "KOpenGLFactory.h"
#include "KRendererTable.h"

const KRendererMakers* openGLMakers() {
  static const KRendererMakers makers = {newWindowGL, newGraphicGL, newDrawBatchGL};
  return &makers;
}
