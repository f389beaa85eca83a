// The pixel-shader record behind the window's setPixelShader, setPixelShaderConstant and
// clearPixelShader, shared by the renderers that take shaders: the Direct3D 9 window hands its
// handle to the device, the OpenGL window binds it as a fragment program. The class keeps the
// shaders that must survive a device reset: their device objects are released before it and made
// again from their byte code afterwards, through the device back end of the renderer that runs.
// Portable; the OpenGL hooks are defined in opengl/KPixelShaderGL.cpp.
#pragma once

#include <cstdint>
#include <vector>

class KPixelShader;

/** What a renderer's device does for the shaders (the Direct3D 9 device behind its window). */
class KPixelShaderDevice {
 public:
  virtual ~KPixelShaderDevice() = default;
  /** Makes a device object from the byte code into `handle`; false (and handle 0) on failure. */
  virtual bool createShader(const uint32_t* byteCode, uintptr_t* handle) = 0;
  virtual void releaseShader(uintptr_t handle) = 0;
};

class KPixelShader {
 public:
  /** The device object (Direct3D 9) or the fragment-program name (OpenGL); 0 when none. */
  uintptr_t handle = 0;
  /** The compiled shader given to the device; null when none. Not owned. */
  const uint32_t* byteCode = nullptr;

  /** False without byte code or device (handle untouched); else releases, then makes anew. */
  bool create();
  /** Gives the device object back, when there is one. */
  void release();

  /** The device that the shaders' objects come from (null: none); after every creation or reset. */
  static void setupDevice(KPixelShaderDevice* device);
  /** release on every kept shader in list order: before a reset and when the device goes. */
  static void releaseAll();
  /** create on every kept shader in list order: after a reset. */
  static void restoreAll();
  /** The shaders kept across device resets (not owned); empty unless a caller adds its own. */
  static std::vector<KPixelShader*>& shaderList();

  // OpenGL: a shader with a program name is bound and fragment programs are switched on; a
  // null shader or one without a name switches them off. The entry points come from the
  // fragment-program extension; while they are not looked up, their calls are skipped.
  static void bindProgramGL(KPixelShader* shader);
  static void setLocalParameterGL(KPixelShader* shader, int registerIndex, const float* values);
};
