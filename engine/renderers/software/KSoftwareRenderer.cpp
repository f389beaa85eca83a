// The software renderer's row in the renderer table.
#include "KSoftwareFactory.h"

#include "KRendererTable.h"

const KRendererMakers* softwareMakers() {
  // The software window, picture and draw batch are not part of the program yet.
  return nullptr;
}
