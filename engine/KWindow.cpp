/*
 * Copies a renderer's name byte by byte: with bufferSize 4, "abcdef" becomes "abc"; null text
 * gives an empty string.
 */
#include "KWindow.h"

#include <cstring>

void copyRendererName(const char* text, char* buffer, int bufferSize) {
  if (!buffer || bufferSize <= 0) return;
  if (!text) text = "";
  const size_t room = static_cast<size_t>(bufferSize) - 1;
  size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}
