/*
 * Fills, checks and clears the table of library entry points, and disposes of the white sprite
 * that belongs to the loaded library, all within one process-wide state object.
 */
#include "KSoftwareState.h"

namespace {

template <typename Entry>
bool resolve(Entry* entry, const char* name, void* (*lookUp)(void*, const char*), void* context) {
  *entry = reinterpret_cast<Entry>(lookUp(context, name));
  return *entry != nullptr;
}

}  // namespace

bool SoftwareRendererApi::fill(void* (*lookUp)(void* context, const char* name), void* context) {
  clear();
  bool all = lookUp != nullptr;
// The && stops at the first missing name, so no later name is looked up, and a null lookUp is
// never called.
#define K_SOFTWARE_RESOLVE(name) all = all && resolve(&this->name, #name, lookUp, context);
  K_SOFTWARE_ENTRY_POINTS(K_SOFTWARE_RESOLVE)
#undef K_SOFTWARE_RESOLVE
  if (!all) clear();
  return all;
}

bool SoftwareRendererApi::complete() const {
  bool all = true;
#define K_SOFTWARE_PRESENT(name) all = all && this->name != nullptr;
  K_SOFTWARE_ENTRY_POINTS(K_SOFTWARE_PRESENT)
#undef K_SOFTWARE_PRESENT
  return all;
}

void KSoftwareState::disposeWhiteSprite() {
  if (whiteSpriteMade && ready()) api.gfxDisposeSprite(&whiteSprite);
  whiteSprite = SoftwareSprite{};
  whiteSpriteMade = false;
}

// loadNumber is kept, so the next load gets a new number and sprites of the old one can be told
// apart.
void KSoftwareState::forgetLibrary() {
  api.clear();
  whiteSprite = SoftwareSprite{};
  whiteSpriteMade = false;
  targetCount = 0;
}

KSoftwareState& softwareState() {
  static KSoftwareState state;
  return state;
}
