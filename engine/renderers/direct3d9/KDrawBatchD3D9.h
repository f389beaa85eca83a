// The Direct3D 9 draw batch as far as the window drives it: every batch is listed class-wide and
// owns a dynamic vertex buffer in the default pool, which the window releases before a Reset,
// makes again after it and rewinds at every flip. Its queuing and drawing are not part of the
// program yet: a batch draws nothing. Windows build only.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <vector>

#include "KNullRenderer.h"

class KDrawBatchD3D9 : public KDrawBatchNull {
 public:
  KDrawBatchD3D9();
  ~KDrawBatchD3D9() override;

  bool reserveSprites(int32_t spriteCount) override;
  bool reserveVertices(int32_t vertexCount, int32_t vertexKind) override;
  void releaseBuffers() override;

  /** The vertex buffer in the default pool; null while there is none. */
  IDirect3DVertexBuffer9* vertexBuffer() const { return buffer; }
  int32_t ringPosition() const { return ring; }

  // --- Class-wide operations of the window ---------------------------------------------------
  static void setupDevice(IDirect3D9* direct3D, IDirect3DDevice9* device);
  /** The device goes: when it is the batches' one, they keep no pointer to it. */
  static void forgetDevice(IDirect3DDevice9* device);
  /** Releases every batch's vertex buffer (the reserved sizes stay). */
  static void releaseAll();
  /** Makes every batch's vertex buffer again with the size it had. */
  static void restoreAll();
  /** Every ring starts again at 0, so that its next lock discards. */
  static void rewindAll();

 private:
  bool createVertexBuffer();

  IDirect3DVertexBuffer9* buffer = nullptr;
  int32_t capacity = 0;
  int32_t kind = 0;
  int32_t ring = 0;
};
