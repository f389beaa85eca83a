/*
 * Draws the shared queue of sprites or triangles as triangle lists from a write-only vertex
 * buffer. drawQueue has KGraphicD3D7 set the device states and cuts the queue into parts that fit
 * the buffer; drawPart converts each vertex, draws the part and moves the ring position on. The
 * buffer depends on the reservation (capacity and kind) and on the interfaces kept in the shared
 * state, so setupDevice must run before restoreAll can make buffers. A reservation made earlier
 * keeps its capacity and gets its buffer then.
 */
#include "KDrawBatchD3D7.h"

#include "KDirect3D7Factory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "KGraphicD3D7.h"
#include "KLog.h"
#include "KRendererStateD3D7.h"

namespace {

KRendererStateD3D7& state() { return KRendererStateD3D7::instance(); }

constexpr DWORD kTransformedFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kLitFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The members lie in the order Direct3D reads for kTransformedFormat: position with rhw, diffuse
// colour, one pair of texture coordinates. LitVertex follows kLitFormat the same way, without rhw.
// A member added or moved here without its format flag would shift the data of every vertex.
struct TransformedVertex {
  float x, y, z, rhw;
  DWORD colour;
  float u, v;
};
struct LitVertex {
  float x, y, z;
  DWORD colour;
  float u, v;
};

// A sprite of the queue is its four corners around the quad; the buffer takes it as the two
// triangles 0 1 2 and 0 2 3.
constexpr int kSpriteTriangleCorners[6] = {0, 1, 2, 0, 2, 3};
constexpr int32_t kVerticesPerSprite = 6;

}  // namespace

KDrawBatch* newDrawBatchD3D7() { return new (std::nothrow) KDrawBatchD3D7(); }

// The shared list is how restoreAll, releaseAll and rewindAll reach a batch; the destructor takes
// it out again, so the list holds no deleted batch.
KDrawBatchD3D7::KDrawBatchD3D7() : KDrawBatchQueue(kD3D7BatchRules) { state().batches.push_back(this); }

KDrawBatchD3D7::~KDrawBatchD3D7() {
  std::vector<KDrawBatchD3D7*>& list = state().batches;
  auto it = std::find(list.begin(), list.end(), this);
  if (it != list.end()) list.erase(it);
  releaseBuffers();
}

void KDrawBatchD3D7::setupDevice(IDirect3D7* direct3D, IDirect3DDevice7* device) {
  state().batchDirect3D = direct3D;
  state().batchDevice = device;
}

void KDrawBatchD3D7::restoreAll() {
  for (KDrawBatchD3D7* batch : state().batches) {
    // What was queued for the old device is not drawn on the new one.
    batch->spriteVertexCount = batch->triangleVertexCount = 0;
    batch->ringPosition = 0;
    batch->createVertexBuffer();
  }
}

void KDrawBatchD3D7::releaseAll() {
  for (KDrawBatchD3D7* batch : state().batches) {
    if (batch->vertexBuffer) batch->vertexBuffer->Release();
    batch->vertexBuffer = nullptr;
  }
  // The buffers went with the device: nothing may make one on the old interfaces.
  state().batchDirect3D = nullptr;
  state().batchDevice = nullptr;
}

void KDrawBatchD3D7::rewindAll() {
  for (KDrawBatchD3D7* batch : state().batches) batch->ringPosition = 0;
}

bool KDrawBatchD3D7::reserveVertices(int32_t vertexCount, int32_t kind) {
  if (kind != K_BATCH_TRANSFORMED && kind != K_BATCH_LIT) {
    releaseBuffers();
    return false;
  }
  if (!KDrawBatchQueue::reserveVertices(vertexCount, kind)) return false;
  // createVertexBuffer reads both the kind and the capacity, so the kind is stored before the
  // call.
  vertexKind = kind;
  ringPosition = 0;
  return createVertexBuffer();
}

void KDrawBatchD3D7::releaseBuffers() {
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
  KDrawBatchQueue::releaseBuffers();
}

bool KDrawBatchD3D7::createVertexBuffer() {
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
  // Nothing reserved counts as success without a buffer; drawQueue then returns at its null test.
  if (capacity <= 0) return true;
  IDirect3D7* direct3D = state().batchDirect3D;
  if (!direct3D) return false;  // before the window's device: restoreAll makes it
  D3DVERTEXBUFFERDESC description;
  std::memset(&description, 0, sizeof(description));
  description.dwSize = sizeof(description);
  description.dwCaps = D3DVBCAPS_WRITEONLY;
  description.dwFVF = vertexKind == K_BATCH_TRANSFORMED ? kTransformedFormat : kLitFormat;
  description.dwNumVertices = static_cast<DWORD>(capacity);
  const HRESULT result = direct3D->CreateVertexBuffer(&description, &vertexBuffer, 0);
  if (FAILED(result)) {
    vertexBuffer = nullptr;
    logMessage(vertexKind == K_BATCH_TRANSFORMED ? "D3D7: CreateVertexBuffer (%d transformed vertices) returned 0x%08X"
                                                 : "D3D7: CreateVertexBuffer (%d lit vertices) returned 0x%08X",
               static_cast<int>(capacity), static_cast<unsigned>(result));
    return false;
  }
  return true;
}

void KDrawBatchD3D7::pictureTint(float rgba[4]) {
  if (auto* core = dynamic_cast<KGraphicBase*>(picture)) {
    core->tint(rgba);
  } else {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
  }
}

// Triangles map one to one. For sprites, with four corners each, list vertex 10 is place 4 of
// sprite 1 (10 / 6 = 1, 10 % 6 = 4), corner 2 of that sprite, so queue vertex 1 * 4 + 2 = 6.
int32_t KDrawBatchD3D7::queueIndex(int32_t index) const {
  if (spriteVertexCount == 0) return index;
  return (index / kVerticesPerSprite) * kSpriteVertices + kSpriteTriangleCorners[index % kVerticesPerSprite];
}

void KDrawBatchD3D7::drawQueue() {
  KRendererStateD3D7& s = state();
  if (!vertexBuffer || !s.device || s.deviceLost) return;
  // Without a picture (or its texture) only colour rectangles are queued: drawn untextured.
  if (!KGraphicD3D7::prepareBatchDraw(dynamic_cast<KGraphicD3D7*>(picture))) return;
  const int32_t total = spriteVertexCount > 0 ? spriteVertexCount / kSpriteVertices * kVerticesPerSprite
                                              : triangleVertexCount;
  const int32_t unit = spriteVertexCount > 0 ? kVerticesPerSprite : kTriangleVertices;
  // Whole primitives only, and never past the buffer's end: what does not fit in the room left
  // goes to the front of the ring.
  const int32_t most = capacity / unit * unit;
  if (most == 0) return;
  int32_t first = 0;
  while (first < total) {
    // With capacity 20 and sprites, most is 18. At ring position 12 the room is 8 / 6 * 6 = 6, so
    // a queue of 18 vertices draws 6, finds no whole sprite in the last 2 places, and draws the
    // other 12 from the front.
    int32_t room = (capacity - ringPosition) / unit * unit;
    if (room == 0) {
      ringPosition = 0;
      room = most;
    }
    const int32_t count = std::min(room, total - first);
    drawPart(first, count);
    first += count;
  }
}

void KDrawBatchD3D7::drawPart(int32_t first, int32_t count) {
  KRendererStateD3D7& s = state();
  void* data = nullptr;
  // At the front the old contents are discarded, so the driver can hand out other memory; further
  // on, NOOVERWRITE promises that vertices written earlier are left alone, which appending at
  // ringPosition keeps.
  const DWORD flags = DDLOCK_WAIT | DDLOCK_WRITEONLY | (ringPosition == 0 ? DDLOCK_DISCARDCONTENTS : DDLOCK_NOOVERWRITE);
  if (FAILED(vertexBuffer->Lock(flags, &data, nullptr)) || !data) return;
  const bool sprites = spriteVertexCount > 0;
  const int positionStride = sprites ? 3 : 4;
  const bool transformed = vertexKind == K_BATCH_TRANSFORMED;
  for (int32_t i = 0; i < count; ++i) {
    const size_t n = static_cast<size_t>(queueIndex(first + i));
    const float* p = positions + n * positionStride;
    // Triangles are queued as x·w, y·w, z·w with w = |w| (never 0); sprites as they are, z 0.
    const float w = sprites ? 1.0f : p[3];
    const float x = p[0] / w, upY = p[1] / w, z = sprites ? 0.0f : p[2] / w;
    const DWORD colour = KGraphicD3D7::packedColour(colours + n * 4);
    const float u = texCoords[n * 2], v = texCoords[n * 2 + 1];
    if (transformed) {
      // The queue holds y negated, while transformed vertices count pixels downwards, so the sign
      // is turned back before the view scale and offset apply.
      float sx = x, sy = -upY;
      if (s.viewScaled) {
        sx = sx * s.viewScale + s.viewOffsetX;
        sy = sy * s.viewScale + s.viewOffsetY;
      }
      static_cast<TransformedVertex*>(data)[ringPosition + i] = {sx, sy, z, 1.0f / w, colour, u, v};
    } else {
      static_cast<LitVertex*>(data)[ringPosition + i] = {x, upY, z, colour, u, v};
    }
  }
  vertexBuffer->Unlock();
  s.device->DrawPrimitiveVB(D3DPT_TRIANGLELIST, vertexBuffer, static_cast<DWORD>(ringPosition),
                            static_cast<DWORD>(count), 0);
  // A part that ends exactly at the capacity gives 0, so the next lock discards instead of
  // appending.
  ringPosition = (ringPosition + count) % capacity;
}
