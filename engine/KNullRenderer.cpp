/*
 * Stores the requested size and depth for the window's getters, yet reports no device and no
 * texture size.
 */
#include "KNullRenderer.h"

#include <cstring>

int KWindowNull::createGameWindow(short width, short height, short depth, bool, const char*, short, short) {
  width_ = width;
  height_ = height;
  depth_ = depth;
  return K_WINDOW_NO_DEVICE;
}

bool KWindowNull::getMaxTextureSize(int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return false;
}
