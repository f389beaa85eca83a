/*
 * Stateless functions that turn numbers reported by a device into decisions. They make no Direct3D
 * call of their own: the format choice asks its one question through the `accepts` callback.
 */
#include "KDirect3DRules.h"

#include <cstring>

int depthForVideoMemory(uint32_t videoMemoryBytes, int depth) {
  return (videoMemoryBytes > 0 && videoMemoryBytes < K_D3D_LOW_VIDEO_MEMORY) ? 16 : depth;
}

uint32_t comparedVideoMemory(uint32_t totalVideoMemoryBytes, uint32_t textureMemoryBytes) {
  return totalVideoMemoryBytes != 0 ? totalVideoMemoryBytes : textureMemoryBytes;
}

// Widened to 64 bits before the round-up is added, so 0xFFFFFFFF gives 4096 instead of wrapping to
// 0; 1 byte gives 1.
uint32_t wholeMegabytes(uint32_t bytes) { return static_cast<uint32_t>((uint64_t(bytes) + 0xFFFFF) >> 20); }

int wholeKilobytes(uint32_t bytes) { return static_cast<int>((uint64_t(bytes) + 1023) / 1024); }

int totalVideoMemoryKB(uint32_t bytes) { return bytes == 0 ? -1 : wholeKilobytes(bytes); }

uint32_t packClearColour(float red, float green, float blue, float alpha) {
  auto channel = [](float value) {
    const float scaled = value * 255.0f;
    // A value no integer holds (or not a number) gives 0 rather than an undefined conversion.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0u;
    // Going through int keeps negative values defined. Nothing is clamped: 2.0 scales to 510 and
    // leaves 0xFE, -0.5 scales to -127.5, truncates to -127 and leaves 0x81.
    return static_cast<uint32_t>(static_cast<int>(scaled)) & 0xFFu;
  };
  return (channel(alpha) << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

KViewMapping viewMappingForSize(float viewWidth, int areaWidth) {
  KViewMapping mapping;
  // The negated test also catches a width that is not a number. The width is truncated before it
  // is compared, so 640.5 in an area of 640 stays unscaled.
  if (!(viewWidth >= 1.0f) || static_cast<int>(viewWidth) == areaWidth) return mapping;
  mapping.scaled = true;
  mapping.scale = static_cast<float>(areaWidth) / viewWidth;
  return mapping;
}

int fullscreenBackBufferFormat(int depth, bool (*accepts)(void* context, int format), void* context) {
  const int first = depth == 32 ? K_D3D9_FORMAT_R8G8B8 : K_D3D9_FORMAT_R5G6B5;
  if (accepts(context, first)) return first;
  if (first == K_D3D9_FORMAT_R8G8B8) {
    if (accepts(context, K_D3D9_FORMAT_X8R8G8B8)) return K_D3D9_FORMAT_X8R8G8B8;
    if (accepts(context, K_D3D9_FORMAT_R5G6B5)) return K_D3D9_FORMAT_R5G6B5;
  }
  return K_D3D9_FORMAT_X1R5G5B5;
}

int depthOfBackBufferFormat(int format) {
  return (format == K_D3D9_FORMAT_R8G8B8 || format == K_D3D9_FORMAT_X8R8G8B8) ? 32 : 16;
}

bool wantsSoftwareVertexProcessing(const char* adapterName) {
  return adapterName && std::strstr(adapterName, "Mobile Intel(R) 965") != nullptr;
}
