/*
 * Makes and releases shaders' device objects through one device pointer that all shaders share;
 * until setupDevice sets it, create fails.
 */
#include "KPixelShader.h"

namespace {

KPixelShaderDevice* shaderDevice = nullptr;

}  // namespace

bool KPixelShader::create() {
  if (!byteCode || !shaderDevice) return false;
  release();
  return shaderDevice->createShader(byteCode, &handle);
}

void KPixelShader::release() {
  if (handle == 0) return;
  // Without a device the handle is only forgotten, so releaseAll has to run while the device that
  // made the objects is set.
  if (shaderDevice) shaderDevice->releaseShader(handle);
  handle = 0;
}

void KPixelShader::setupDevice(KPixelShaderDevice* device) { shaderDevice = device; }

void KPixelShader::releaseAll() {
  for (KPixelShader* shader : shaderList()) shader->release();
}

void KPixelShader::restoreAll() {
  for (KPixelShader* shader : shaderList()) shader->create();
}

std::vector<KPixelShader*>& KPixelShader::shaderList() {
  static std::vector<KPixelShader*> list;
  return list;
}
