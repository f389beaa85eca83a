#include "KDrawBatchD3D9.h"

#include <algorithm>
#include <new>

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

// Bytes of one vertex: a transformed vertex has x, y, z, rhw, colour, u, v; a lit one x, y, z, colour, u, v.
UINT vertexBytes(int32_t kind) { return kind == K_BATCH_TRANSFORMED ? 28 : 24; }
DWORD vertexFormat(int32_t kind) {
  return kind == K_BATCH_TRANSFORMED ? (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)
                                     : (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
}

}  // namespace

KDrawBatch* newDrawBatchD3D9() { return new (std::nothrow) KDrawBatchD3D9(); }

KDrawBatchD3D9::KDrawBatchD3D9() { classWide().batches.push_back(this); }

KDrawBatchD3D9::~KDrawBatchD3D9() {
  std::vector<KDrawBatchD3D9*>& list = classWide().batches;
  const auto found = std::find(list.begin(), list.end(), this);
  if (found != list.end()) list.erase(found);
  releaseBuffers();
}

bool KDrawBatchD3D9::reserveSprites(int32_t spriteCount) {
  if (spriteCount < 1 || spriteCount > 0x7FFFFFFF / 6) return false;
  return reserveVertices(spriteCount * 6, K_BATCH_LIT);
}

bool KDrawBatchD3D9::reserveVertices(int32_t vertexCount, int32_t vertexKind) {
  releaseBuffers();
  if (vertexCount < 1 || uint64_t(vertexCount) * vertexBytes(vertexKind) > 0x7FFFFFFF) return false;
  capacity = vertexCount;
  kind = vertexKind;
  return createVertexBuffer();
}

void KDrawBatchD3D9::releaseBuffers() {
  if (buffer) buffer->Release();
  buffer = nullptr;
  capacity = 0;
  ring = 0;
}

bool KDrawBatchD3D9::createVertexBuffer() {
  if (buffer) buffer->Release();
  buffer = nullptr;
  IDirect3DDevice9* device = classWide().device;
  if (!device || capacity < 1) return false;
  const HRESULT result = device->CreateVertexBuffer(static_cast<UINT>(capacity) * vertexBytes(kind),
                                                    D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, vertexFormat(kind),
                                                    D3DPOOL_DEFAULT, &buffer, nullptr);
  if (FAILED(result)) {
    buffer = nullptr;
    logMessage("D3D9: CreateVertexBuffer of %d vertices FAILED, 0x%08X", capacity, static_cast<unsigned>(result));
    return false;
  }
  ring = 0;
  return true;
}

void KDrawBatchD3D9::setupDevice(IDirect3D9* direct3D, IDirect3DDevice9* device) {
  classWide().direct3D = direct3D;
  classWide().device = device;
}

void KDrawBatchD3D9::forgetDevice(IDirect3DDevice9* device) {
  if (classWide().device != device) return;
  classWide().direct3D = nullptr;
  classWide().device = nullptr;
}

void KDrawBatchD3D9::releaseAll() {
  for (KDrawBatchD3D9* batch : classWide().batches) {
    if (batch->buffer) batch->buffer->Release();
    batch->buffer = nullptr;
  }
}

void KDrawBatchD3D9::restoreAll() {
  for (KDrawBatchD3D9* batch : classWide().batches) {
    if (batch->capacity > 0) batch->createVertexBuffer();
  }
}

void KDrawBatchD3D9::rewindAll() {
  for (KDrawBatchD3D9* batch : classWide().batches) batch->ring = 0;
}
