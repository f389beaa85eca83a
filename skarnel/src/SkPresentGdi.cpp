// Showing the back buffer in the window with GDI: the R, G, B rows become a top-down 32-bit
// device-independent bitmap, stretched over the window's client area.
#include <windows.h>

#include <vector>

#include "SkRenderer.h"

namespace skarnel {

namespace {

class GdiPresenter : public Presenter {
 public:
  explicit GdiPresenter(HWND window) : window(window) {}

  void present(const uint8_t* colour, int width, int height) override {
    // The window can be destroyed between frames while this handle is still held, so it is tested
    // at each present.
    if (!window || !IsWindow(window)) return;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The buffer is kept between frames and reallocated only when the pixel count changes.
    if (bgrx.size() != pixels) bgrx.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
      const uint8_t* p = colour + 3 * i;
      // Packs 0x00RRGGBB, which lies in memory as B, G, R, 0, the order of a 32-bit BI_RGB bitmap.
      // Red 255, green 128, blue 0 gives 0x00FF8000.
      bgrx[i] = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    RECT client;
    // Done before GetDC, so this early return has no device context to release.
    if (!GetClientRect(window, &client)) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    // Equal sizes copy pixel for pixel. An empty client area, as of a minimised window, draws
    // nothing but still reaches ReleaseDC.
    if (cw == width && ch == height) {
      SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, bgrx.data(), &info, DIB_RGB_COLORS);
    } else if (cw > 0 && ch > 0) {
      SetStretchBltMode(dc, COLORONCOLOR);
      StretchDIBits(dc, 0, 0, cw, ch, 0, 0, width, height, bgrx.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    }
    ReleaseDC(window, dc);
  }

 private:
  HWND window;
  std::vector<uint32_t> bgrx;
};

}  // namespace

std::unique_ptr<Presenter> makePresenter(void* window) {
  return std::make_unique<GdiPresenter>(static_cast<HWND>(window));
}

}  // namespace skarnel
