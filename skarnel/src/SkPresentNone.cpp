// Natively there is no window to show a frame in: presenting does nothing.
#include "SkRenderer.h"

namespace skarnel {

std::unique_ptr<Presenter> makePresenter(void*) { return nullptr; }

}  // namespace skarnel
