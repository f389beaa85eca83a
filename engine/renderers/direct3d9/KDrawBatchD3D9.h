// The Direct3D 9 draw batch: the portable queue (KDrawBatchQueue) drawn through a dynamic vertex
// buffer in the default pool, used as a ring: the first draw after a flip discards it, later
// draws of the frame append behind what was drawn. Every batch is listed class-wide so that the
// window can release the buffers before a Reset, make them again after it and rewind every ring
// at each flip. Lit batches (the kind of reserveSprites) pass through the window's view;
// transformed batches carry screen positions. Windows build only.
#pragma once

#include <windows.h>
#include <d3d9.h>

#include <cstdint>
#include <vector>

#include "KDrawBatchQueue.h"

class KDrawBatchD3D9 : public KDrawBatchQueue {
 public:
  KDrawBatchD3D9();
  ~KDrawBatchD3D9() override;

  bool reserveVertices(int32_t vertexCount, int32_t vertexKind) override;
  void releaseBuffers() override;

  /** The vertex buffer in the default pool; null while there is none. */
  IDirect3DVertexBuffer9* vertexBuffer() const { return buffer; }
  /** Device vertices the buffer holds: a queue full of sprites, two triangles each, fits. */
  int32_t bufferVertices() const { return ringCapacity; }
  /** The first vertex of the next draw in the ring. */
  int32_t ringPosition() const { return ring; }

  // --- Class-wide operations of the window ---------------------------------------------------
  static void setupDevice(IDirect3D9* direct3D, IDirect3DDevice9* device);
  /** The device goes: when it is the batches' one, they keep no pointer to it. */
  static void forgetDevice(IDirect3DDevice9* device);
  /** Releases every batch's vertex buffer (the reserved sizes and queues stay). */
  static void releaseAll();
  /** Makes every batch's vertex buffer again with the size it had. */
  static void restoreAll();
  /** Every ring starts again at 0, so that its next lock discards. */
  static void rewindAll();

  /** Device vertices a queue of `queueVertices` needs at most (sprites are six, not four). */
  static int32_t ringVerticesFor(int32_t queueVertices);

 protected:
  void drawQueue() override;
  void pictureTint(float rgba[4]) override;
  float drawingHeight() override { return 0; }

 private:
  bool createVertexBuffer();
  /** Writes the queue as device vertices of the batch's kind into `out` (six per sprite). */
  int32_t writeVertices(uint8_t* out) const;

  IDirect3DVertexBuffer9* buffer = nullptr;
  int32_t kind = K_BATCH_LIT;
  int32_t ringCapacity = 0;
  int32_t ring = 0;
};
