// The Direct3D 7 draw batch: the shared queue drawn through a Direct3D 7 vertex buffer of the
// batch's reserved size and kind (lit vertices in the window's world view, or transformed
// vertices in back-buffer pixels). Each drawn queue is written as a triangle list behind the
// previous one in the buffer, a ring that the window rewinds at every flip, so that later
// batches of a frame never wait for the device; a queue longer than the room left is drawn in
// parts, the ring starting again at its front. The window makes every batch's buffer anew
// whenever it makes the device (restoreAll), releases them when it goes (releaseAll) and
// rewinds them (rewindAll). Windows build only.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include "KDrawBatchQueue.h"

class KDrawBatchD3D7 : public KDrawBatchQueue {
 public:
  KDrawBatchD3D7();
  ~KDrawBatchD3D7() override;

  // --- Class-wide operations of the window -----------------------------------------------------
  static void setupDevice(IDirect3D7* direct3D, IDirect3DDevice7* device);
  /** Every batch gets a new vertex buffer of its capacity and kind. */
  static void restoreAll();
  /** Every batch releases its vertex buffer (its capacity stays, for the next restoreAll). */
  static void releaseAll();
  /** Every batch starts at the front of its buffer again. */
  static void rewindAll();

  /** False for a kind other than transformed or lit, or when no vertex buffer could be made. */
  bool reserveVertices(int32_t vertexCount, int32_t vertexKind) override;
  void releaseBuffers() override;

  IDirect3DVertexBuffer7* vertexBufferForTest() const { return vertexBuffer; }
  int32_t ringPositionForTest() const { return ringPosition; }
  int32_t capacityForTest() const { return capacity; }

 protected:
  void drawQueue() override;
  void pictureTint(float rgba[4]) override;
  /** 0: y reaches the queue negated, as the picture's lit vertices take it. */
  float drawingHeight() override { return 0; }

 private:
  bool createVertexBuffer();
  /** Writes `count` triangle-list vertices of the queue from `first` (in triangle-list order) at
      the ring position and draws them. */
  void drawPart(int32_t first, int32_t count);
  /** The queue's vertex behind the triangle-list vertex `index`. */
  int32_t queueIndex(int32_t index) const;

  IDirect3DVertexBuffer7* vertexBuffer = nullptr;
  int32_t vertexKind = K_BATCH_LIT;
  int32_t ringPosition = 0;
};
