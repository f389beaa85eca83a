// The Direct3D 7 draw batch: each batch owns a Direct3D 7 vertex buffer of its reserved size and
// kind, which the window makes anew whenever it makes the device (restoreAll), releases when it
// goes (releaseAll) and rewinds at every flip (rewindAll). Queuing and drawing through the
// buffer come with the Direct3D 7 drawing operations: until then a batch queues nothing.
// Windows build only.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include "KDrawBatch.h"

class KDrawBatchD3D7 : public KDrawBatch {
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

  bool reserveSprites(int32_t spriteCount) override { return reserveVertices(spriteCount * 6, K_BATCH_LIT); }
  bool reserveVertices(int32_t vertexCount, int32_t vertexKind) override;
  void releaseBuffers() override;
  void beginBatch(KGraphic* picture) override;
  void endBatch() override { queuedCount = 0; }
  void renderSubAreaBlended(int32_t, int32_t, int32_t, int32_t, float, float, bool, bool) override {}
  void renderSubAreaBlendedTransformed(float, float, float, float, float, float, float, float, float, bool, bool,
                                       float, float) override {}
  void renderColorRect(float, float, float, float, float, float, float, float) override {}
  void renderColorTriangle(float, float, float, float, float, float) override {}
  void renderSubAreaScaled(float, float, float, float, float, float, float, float, float, float) override {}
  void renderArbitraryRect(float, float, float, float, float, float, float, float, float, float, float, float, float,
                           float, float, float) override {}
  void renderTriangle(float, float, float, float, float, float, float, float, float, float, float, float, float, float,
                      float, float, float, float) override {}
  void renderTriangleColored(float, float, float, float, float, float, float, float, float, float, float, float, float,
                             float, float, float, float, float, float, float, float) override {}

  IDirect3DVertexBuffer7* vertexBufferForTest() const { return vertexBuffer; }
  int32_t ringPositionForTest() const { return ringPosition; }
  int32_t capacityForTest() const { return capacity; }

 private:
  bool createVertexBuffer();

  IDirect3DVertexBuffer7* vertexBuffer = nullptr;
  int32_t vertexKind = 0;
  int32_t capacity = 0;
  KGraphic* picture = nullptr;
  int32_t ringPosition = 0;
  int32_t queuedCount = 0;
};
