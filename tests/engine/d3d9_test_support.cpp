/*
 * Copies a Direct3D 9 back buffer into ordinary memory: GetRenderTargetData moves it to a
 * system-memory surface, which must match it in size and format, and that surface is locked and
 * copied row by row.
 */
#include "d3d9_test_support.h"

namespace d3d9test {

bool readBackBuffer(IDirect3DDevice9* device, BackBuffer* out) {
  // Emptied first, so a failure leaves no pixels of an earlier read behind.
  out->pixels.clear();
  out->width = out->height = 0;
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* copy = nullptr;
  if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return false;
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  bool read = false;
  if (SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                    nullptr)) &&
      SUCCEEDED(device->GetRenderTargetData(back, copy))) {
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      out->width = static_cast<int>(desc.Width);
      out->height = static_cast<int>(desc.Height);
      out->pixels.reserve(size_t(desc.Width) * desc.Height);
      for (UINT y = 0; y < desc.Height; ++y) {
        // Steps by Pitch, since a row can take more bytes than its pixels; each pixel is read as 4
        // bytes.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        out->pixels.insert(out->pixels.end(), row, row + desc.Width);
      }
      copy->UnlockRect();
      read = true;
    }
  }
  if (copy) copy->Release();
  back->Release();
  return read;
}

}  // namespace d3d9test
