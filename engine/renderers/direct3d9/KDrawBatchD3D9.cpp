/*
 * Turns a queue of sprites or triangles into device vertices and draws them as one triangle list
 * from a dynamic vertex buffer. reserveVertices sizes the queue and the buffer together; drawQueue
 * then sets the states, locks the next stretch of the ring, lets writeVertices fill it and draws
 * it. The device has to be handed over by setupDevice before a buffer can be made. All batches
 * stand in one list, through which releaseAll, restoreAll and rewindAll reach their buffers around
 * a Reset and at a flip.
 */
#include "KDrawBatchD3D9.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "KD3D9Rules.h"
#include "KDirect3D9Device.h"
#include "KGraphicD3D9.h"
#include "KLog.h"

namespace {

struct ClassWide {
  std::vector<KDrawBatchD3D9*> batches;
  IDirect3D9* direct3D = nullptr;
  IDirect3DDevice9* device = nullptr;
};

ClassWide& classWide() {
  static ClassWide state;
  return state;
}

// A transformed vertex is x, y, z, rhw, colour, u, v; a lit one x, y, z, colour, u, v.
struct TransformedVertex {
  // The field order has to match kTransformedFvf, because the device finds each value by its
  // offset. One vertex takes 28 bytes, a lit one 24.
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
struct LitVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kTransformedFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

UINT vertexBytes(int32_t kind) {
  return kind == K_BATCH_TRANSFORMED ? sizeof(TransformedVertex) : sizeof(LitVertex);
}

// A sprite's corners come top-left, bottom-left, bottom-right, top-right; the device draws two triangles.
constexpr int kSpriteCorners[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

KDrawBatch* newDrawBatchD3D9() { return new (std::nothrow) KDrawBatchD3D9(); }

KDrawBatchD3D9::KDrawBatchD3D9() : KDrawBatchQueue(kD3D9BatchRules) { classWide().batches.push_back(this); }

KDrawBatchD3D9::~KDrawBatchD3D9() {
  std::vector<KDrawBatchD3D9*>& list = classWide().batches;
  const auto found = std::find(list.begin(), list.end(), this);
  if (found != list.end()) list.erase(found);
  // Virtual dispatch in a destructor goes no deeper than this class, so the qualified name says
  // what runs: the buffer goes first, then the queue's own storage.
  KDrawBatchD3D9::releaseBuffers();
}

int32_t KDrawBatchD3D9::ringVerticesFor(int32_t queueVertices) {
  if (queueVertices < 1) return 0;
  // A full queue of sprites holds queueVertices / 4 of them, six device vertices each.
  const int64_t sprites = int64_t(queueVertices / kSpriteVertices) * 6;
  // The larger need wins. A queue of 8 holds 2 sprites and needs 12 device vertices; a queue of 3
  // holds no whole sprite and still needs 3 for a triangle.
  return static_cast<int32_t>(std::max<int64_t>(sprites, queueVertices));
}

// A failure at any step releases both the queue and the buffer, so the batch is left empty rather
// than with a queue that has no matching ring.
bool KDrawBatchD3D9::reserveVertices(int32_t vertexCount, int32_t vertexKind) {
  if (vertexKind != K_BATCH_TRANSFORMED && vertexKind != K_BATCH_LIT) {
    releaseBuffers();
    return false;
  }
  if (!KDrawBatchQueue::reserveVertices(vertexCount, vertexKind)) {
    releaseBuffers();
    return false;
  }
  kind = vertexKind;
  ringCapacity = ringVerticesFor(capacity);
  if (ringCapacity == 0) return true;
  // The product is taken in 64 bits because createVertexBuffer and the lock offsets compute it in
  // 32. At 28 bytes a vertex the limit allows 76695844 transformed vertices.
  if (uint64_t(ringCapacity) * vertexBytes(kind) > 0x7FFFFFFFu || !createVertexBuffer()) {
    releaseBuffers();
    return false;
  }
  return true;
}

void KDrawBatchD3D9::releaseBuffers() {
  if (buffer) buffer->Release();
  buffer = nullptr;
  ringCapacity = 0;
  ring = 0;
  KDrawBatchQueue::releaseBuffers();
}

bool KDrawBatchD3D9::createVertexBuffer() {
  if (buffer) buffer->Release();
  buffer = nullptr;
  ring = 0;
  IDirect3DDevice9* device = classWide().device;
  // Without a device ringCapacity stays as it is; reserveVertices treats the result as a failure,
  // while restoreAll leaves the batch without a buffer and drawQueue then skips it.
  if (!device || ringCapacity < 1) return false;
  const HRESULT result =
      device->CreateVertexBuffer(static_cast<UINT>(ringCapacity) * vertexBytes(kind), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                 kind == K_BATCH_TRANSFORMED ? kTransformedFvf : kLitFvf, D3DPOOL_DEFAULT, &buffer, nullptr);
  if (FAILED(result)) {
    buffer = nullptr;
    logMessage(kind == K_BATCH_TRANSFORMED ? "D3D9: CreateVertexBuffer (%d transformed vertices) returned 0x%08X"
                                           : "D3D9: CreateVertexBuffer (%d lit vertices) returned 0x%08X",
               static_cast<int>(ringCapacity), static_cast<unsigned>(result));
    return false;
  }
  return true;
}

void KDrawBatchD3D9::pictureTint(float rgba[4]) {
  if (auto* core = dynamic_cast<KGraphicBase*>(picture)) {
    core->tint(rgba);
  } else {
    rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
  }
}

int32_t KDrawBatchD3D9::writeVertices(uint8_t* out) const {
  const KDirect3D9Device& state = KDirect3D9Device::instance();
  const bool sprites = spriteVertexCount > 0;
  const int32_t queued = sprites ? spriteVertexCount : triangleVertexCount;
  const int stride = sprites ? 3 : 4;
  int32_t written = 0;
  auto emit = [&](int32_t index) {
    const float* p = positions + size_t(index) * stride;
    const float* c = colours + size_t(index) * 4;
    float x = p[0], yUp = p[1], z = 0, rhw = 1;
    if (!sprites) {
      // The queue keeps triangles weighted by w; a weight of 0 has no position, and no infinite rhw.
      const float w = p[3];
      // Dividing by w gives the position: (2, 4, 1) with w 2 becomes x 1, y 2, z 0.5 and rhw 0.5.
      if (w != 0 && std::isfinite(w)) {
        x = p[0] / w;
        yUp = p[1] / w;
        z = p[2] / w;
        rhw = 1 / w;
      } else {
        x = yUp = z = 0;
      }
    }
    const D3DCOLOR colour = d3d9VertexColour(c);
    const float u = texCoords[size_t(index) * 2], v = texCoords[size_t(index) * 2 + 1];
    if (kind == K_BATCH_TRANSFORMED) {
      // The queue's y points up and the screen's down, hence the sign. With scale 2 and offset 10,
      // a screen x of 30 lands at 70. Lit vertices skip this, since the device transforms them.
      float sx = x, sy = -yUp;
      if (state.viewScaled) {
        sx = sx * state.viewScale + state.viewOffsetX;
        sy = sy * state.viewScale + state.viewOffsetY;
      }
      const TransformedVertex vertex = {sx, sy, z, rhw, colour, u, v};
      std::memcpy(out + size_t(written) * sizeof vertex, &vertex, sizeof vertex);
    } else {
      const LitVertex vertex = {x, yUp, z, colour, u, v};
      std::memcpy(out + size_t(written) * sizeof vertex, &vertex, sizeof vertex);
    }
    ++written;
  };
  if (sprites) {
    for (int32_t first = 0; first + kSpriteVertices <= queued; first += kSpriteVertices) {
      for (int corner : kSpriteCorners) emit(first + corner);
    }
  } else {
    for (int32_t i = 0; i < queued; ++i) emit(i);
  }
  return written;
}

void KDrawBatchD3D9::drawQueue() {
  KDirect3D9Device& state = KDirect3D9Device::instance();
  if (!buffer || !state.device) return;
  // The batch sets only the states its caches do not hold, as the direct transform does.
  auto* d3dPicture = dynamic_cast<KGraphicD3D9*>(picture);
  IDirect3DTexture9* texture = d3dPicture ? d3dPicture->textureOf(KGraphicBase::kSingleTexture) : nullptr;
  state.caches.blending(state.states(), true, true);
  if (d3dPicture) {
    state.caches.pictureStates(state.states(), d3dPicture->deviceStates(), KD3D9StateCaches::Textured::Cached);
  }
  if (texture) {
    if (!state.caches.bind(state.states(), texture)) return;
  } else {
    state.caches.unbind(state.states());
  }
  if (state.deviceLost) return;  // the ring stays where it was
  // Counts device vertices, not queued ones: 8 sprite vertices are 2 sprites and become 12.
  const int32_t queued = spriteVertexCount > 0 ? spriteVertexCount / kSpriteVertices * 6 : triangleVertexCount;
  if (queued < 3 || queued > ringCapacity) return;
  // The first draw after a flip discards what the ring held; the later ones append behind it.
  if (ring + queued > ringCapacity) ring = 0;
  const UINT stride = vertexBytes(kind);
  void* locked = nullptr;
  // NOOVERWRITE promises the driver that vertices of earlier draws stay untouched, which holds
  // because ring has moved past them. At 0 that promise would be broken, so the lock discards and
  // gets fresh memory.
  if (FAILED(buffer->Lock(static_cast<UINT>(ring) * stride, static_cast<UINT>(queued) * stride, &locked,
                          ring == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE)) ||
      !locked) {
    return;
  }
  const int32_t written = writeVertices(static_cast<uint8_t*>(locked));
  buffer->Unlock();
  IDirect3DDevice9* device = KDirect3D9Device::instance().device;
  device->SetFVF(kind == K_BATCH_TRANSFORMED ? kTransformedFvf : kLitFvf);
  // The format and stream are set for every draw, because the pictures draw with DrawPrimitiveUP,
  // which clears stream 0, and use other vertex formats.
  device->SetStreamSource(0, buffer, 0, stride);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(ring), static_cast<UINT>(written / 3));
  ring += written;
}

void KDrawBatchD3D9::setupDevice(IDirect3D9* direct3D, IDirect3DDevice9* device) {
  classWide().direct3D = direct3D;
  classWide().device = device;
}

void KDrawBatchD3D9::forgetDevice(IDirect3DDevice9* device) {
  // The comparison keeps the end of an older device from wiping out a newer one already set up.
  if (classWide().device != device) return;
  classWide().direct3D = nullptr;
  classWide().device = nullptr;
}

void KDrawBatchD3D9::releaseAll() {
  for (KDrawBatchD3D9* batch : classWide().batches) {
    // ringCapacity is left alone, since restoreAll reads it to find the batches that need a buffer
    // again.
    if (batch->buffer) batch->buffer->Release();
    batch->buffer = nullptr;
  }
}

void KDrawBatchD3D9::restoreAll() {
  for (KDrawBatchD3D9* batch : classWide().batches) {
    if (batch->ringCapacity > 0) batch->createVertexBuffer();
  }
}

void KDrawBatchD3D9::rewindAll() {
  for (KDrawBatchD3D9* batch : classWide().batches) batch->ring = 0;
}
