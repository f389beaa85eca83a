/*
 * Holds the process's one state object, built on first use.
 */
#include "KRendererState.h"

KRendererState& rendererState() {
  static KRendererState state;
  return state;
}
