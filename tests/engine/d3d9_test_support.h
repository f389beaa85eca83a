// What the Direct3D 9 tests under Wine share: the back buffer read back through a system-memory
// copy (GetRenderTargetData). Windows build only.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <vector>

namespace d3d9test {

struct BackBuffer {
  int width = 0, height = 0;
  /** Row after row from the top, each pixel 0xAARRGGBB as the surface holds it. */
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

/** The device's back buffer; false (and nothing read) when it cannot be copied. */
bool readBackBuffer(IDirect3DDevice9* device, BackBuffer* out);

}  // namespace d3d9test
