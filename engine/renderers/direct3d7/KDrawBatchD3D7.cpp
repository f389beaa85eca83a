#include "KDrawBatchD3D7.h"

#include "KDirect3D7Factory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "KLog.h"
#include "KRendererStateD3D7.h"

namespace {

KRendererStateD3D7& state() { return KRendererStateD3D7::instance(); }

constexpr DWORD kTransformedFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kLitFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

}  // namespace

KDrawBatch* newDrawBatchD3D7() { return new (std::nothrow) KDrawBatchD3D7(); }

KDrawBatchD3D7::KDrawBatchD3D7() { state().batches.push_back(this); }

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
  for (KDrawBatchD3D7* batch : state().batches) batch->createVertexBuffer();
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
  releaseBuffers();
  capacity = vertexCount;
  vertexKind = kind;
  if (vertexCount < 0 || (kind != K_BATCH_TRANSFORMED && kind != K_BATCH_LIT)) return false;
  return createVertexBuffer();
}

void KDrawBatchD3D7::releaseBuffers() {
  if (vertexBuffer) vertexBuffer->Release();
  vertexBuffer = nullptr;
}

void KDrawBatchD3D7::beginBatch(KGraphic* p) {
  queuedCount = 0;
  picture = p;
}

bool KDrawBatchD3D7::createVertexBuffer() {
  if (capacity <= 0) return true;
  releaseBuffers();
  IDirect3D7* direct3D = state().batchDirect3D;
  if (!direct3D) return false;
  if (vertexKind != K_BATCH_TRANSFORMED && vertexKind != K_BATCH_LIT) return false;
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
