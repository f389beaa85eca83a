// The OpenGL window: creation (window class, window, pixel format, context, display modes),
// destruction, the views, the frame flip and the window procedure.
#include "KWindowGL.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "KGraphicGL.h"
#include "KImage.h"
#include "KInput.h"
#include "KLog.h"
#include "KOpenGLFactory.h"
#include "KSystem.h"
#include "platform/KWindowWin32.h"

#ifndef GL_TEXTURE_RECTANGLE_NV
#define GL_TEXTURE_RECTANGLE_NV 0x84F5
#endif

namespace {

typedef BOOL(WINAPI* SwapIntervalProc)(int interval);

HACCEL accelerators = nullptr;
SwapIntervalProc swapInterval = nullptr;
bool focusLost = false;
uint32_t lastFlipTime = 0;
KPixelShader* boundPixelShader = nullptr;

constexpr DWORD kWindowedStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFullScreenStyle = WS_POPUP | WS_VISIBLE;

bool containsText(const char* haystack, const char* needle) { return haystack && std::strstr(haystack, needle); }

void lowerCopy(char* out, size_t size, const char* text) {
  size_t i = 0;
  for (; text && text[i] && i + 1 < size; ++i) out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  out[i] = '\0';
}

}  // namespace

KWindow* newWindowGL(bool useDepthBuffer) { return new (std::nothrow) KWindowGL(useDepthBuffer); }

KWindowGL::KWindowGL(bool depthBuffer) : useDepthBuffer(depthBuffer) { initTimer(); }

KWindowGL::KWindowGL() : KWindowGL(false) {}

KWindowGL::~KWindowGL() {
  KRendererStateGL::instance().releaseAll();
  KInput::destroySoftwareCursor();
  messageHook = nullptr;
  eventCallback = nullptr;
  KInput::showCursor();
  if (context) {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    context = nullptr;
    logMessage("OpenGL: Context released");
  }
  KRendererStateGL::instance().forgetWindow(this);
  if (accelerators) {
    DestroyAcceleratorTable(accelerators);
    accelerators = nullptr;
  }
  if (window && IsWindow(window)) {
    setWindowObject(window, nullptr);
    if (dc) ReleaseDC(window, dc);
    DestroyWindow(window);
  }
  dc = nullptr;
  window = nullptr;
  UnregisterClassA(registeredClass[0] ? registeredClass : getWindowClassName(), GetModuleHandleA(nullptr));
  restoreDisplayMode();
  quit = true;
}

// --- Creation ----------------------------------------------------------------------------------

int KWindowGL::createGameWindow(short w, short h, short d, bool windowed, const char* title, short, short) {
  if (testMode) {
    w = 256;
    h = 256;
    d = -1;
    windowed = true;
  }
  if (!title) title = "";
  width = w;
  height = h;
  depth = d;
  viewWidth = viewportWidth = w;
  viewHeight = viewportHeight = h;
  viewportX = viewportY = 0;
  renderTargetActive = false;
  aspectCorrectionActive = false;

  int sizeW = w, sizeH = h;
  if (!testMode) checkWidescreen(&sizeW, &sizeH, windowed);

  if (accelerators) DestroyAcceleratorTable(accelerators);
  accelerators = createWindowAccelerators();
  KRendererStateGL::instance().setScreenSize(w, h, d);

  DWORD style;
  if (!windowed) {
    fullScreen = true;
    displayModeWidth = sizeW;
    displayModeHeight = sizeH;
    setDisplayMode(static_cast<short>(sizeW), static_cast<short>(sizeH), d);
    style = kFullScreenStyle;
  } else {
    fullScreen = false;
    if (d != -1) setDisplayMode(-1, -1, d);
    style = kWindowedStyle;
  }

  const int desktopW = GetSystemMetrics(SM_CXSCREEN), desktopH = GetSystemMetrics(SM_CYSCREEN);
  const char* className = testMode ? title : getWindowClassName();
  std::snprintf(registeredClass, sizeof(registeredClass), "%s", className);
  if (!registerEngineWindowClass(className, windowProcedure,
                                 static_cast<HBRUSH>(GetStockObject(testMode ? NULL_BRUSH : BLACK_BRUSH)))) {
    logMessage("OpenGL: RegisterClass FAILED (error %lu)", static_cast<unsigned long>(GetLastError()));
  }

  RECT outer = {0, 0, sizeW, sizeH};
  AdjustWindowRect(&outer, style, FALSE);
  const int outerW = outer.right - outer.left, outerH = outer.bottom - outer.top;
  SetLastError(0);
  if (testMode) {
    window = CreateWindowExA(0, className, title, WS_POPUP, 30, 30, 256, 256, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
  } else {
    window = CreateWindowExA(0, className, title, style, (desktopW - outerW) / 2, (desktopH - outerH) / 2, outerW,
                             outerH, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  if (!window) {
    logMessage("OpenGL: CreateWindowEx FAILED (error %lu)", static_cast<unsigned long>(GetLastError()));
    return K_WINDOW_NO_DEVICE;
  }
  setWindowObject(window, this);
  if (!testMode) {
    setTitle(title);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
  }
  KInput::init(window, 1.0f, 0, 0);
  if (aspectCorrectionActive) clipCursorAndMapMouse();

  const bool made = createContext(d);

  const char* extensions = made ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
  verticalSyncAvailable = containsText(extensions, "GL_EXT_swap_control");
  rectangleTextures = containsText(extensions, "GL_EXT_texture_rectangle") || containsText(extensions, "GL_NV_texture_rectangle");
  logMessage("OpenGL: Wait for VBL is %s", verticalSyncAvailable ? "supported" : "not supported");
  logMessage("OpenGL: Rectangle textures are %s", rectangleTextures ? "supported" : "not supported");
  supportsNonSquareTextures();
  if (verticalSyncAvailable) {
    swapInterval = lookUpGLFunction<SwapIntervalProc>("wglSwapIntervalEXT");
    verticalSyncAvailable = swapInterval != nullptr;
  }
  KRendererStateGL::instance().setScreenSize(w, h, d);
  initEngineSystem();

  if (!testMode && made) {
    setClearColor(0, 0, 0, 1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    flipBackBuffer(true, true);
  }

  char vendor[2048], renderer[2048];
  lowerCopy(vendor, sizeof(vendor), made ? reinterpret_cast<const char*>(glGetString(GL_VENDOR)) : "");
  lowerCopy(renderer, sizeof(renderer), made ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : "");
  accelerationKnown = true;
  hardwareAccelerated = true;
  if (std::strstr(vendor, "microsoft corporation") || std::strstr(renderer, "gdi generic")) {
    logMessage("OpenGL: Hardware acceleration is unavailable");
    hardwareAccelerated = false;
  }
  const char* rendererText = made ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
  logMessage("OpenGL: Renderer is %s", rendererText ? rendererText : "");

  if (made) {
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    setDefaultView();
  }
  return made ? K_WINDOW_OK : K_WINDOW_NO_DEVICE;
}

bool KWindowGL::checkWidescreen(int* w, int* h, bool windowed) {
  const int desktopW = GetSystemMetrics(SM_CXSCREEN), desktopH = GetSystemMetrics(SM_CYSCREEN);
  aspectCorrectionActive = false;
  logMessage("OpenGL: Desktop is %dx%d", desktopW, desktopH);
  const bool wide = desktopH > *h && desktopW > *w && desktopH <= 1200 && desktopH > 0 &&
                    static_cast<float>(desktopW) / static_cast<float>(desktopH) < 2.0f;
  if (!wide) {
    logMessage("OpenGL: Widescreen not detected");
    return false;
  }
  logMessage("OpenGL: Widescreen detected");
  if (aspectCorrectionAllowed && !windowed && *h > 0) {
    aspectCorrectionActive = true;
    const float scale = static_cast<float>(desktopH) / static_cast<float>(*h);
    viewportWidth = static_cast<int>(std::floor(*w * scale));
    viewportHeight = static_cast<int>(std::floor(*h * scale));
    viewportX = (desktopW - viewportWidth) / 2;
    viewportY = 0;
    logMessage("OpenGL: Enabling aspect correction, game window resized to %dx%d", viewportWidth, viewportHeight);
    *w = desktopW;
    *h = desktopH;
  }
  return true;
}

void KWindowGL::clipCursorAndMapMouse() {
  CURSORINFO info = {};
  info.cbSize = sizeof(info);
  if (GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING)) {
    RECT clip = {viewportX, viewportY, viewportX + viewportWidth - 1, viewportY + viewportHeight - 1};
    ClipCursor(&clip);
    KInput::init(window, (static_cast<float>(width) + 0.5f) / static_cast<float>(viewportWidth), viewportX, viewportY);
  } else {
    RECT clip = {0, 0, width - 1, height - 1};
    ClipCursor(&clip);
  }
}

bool KWindowGL::createContext(short d) {
  dc = GetDC(window);
  PIXELFORMATDESCRIPTOR descriptor;
  if (FillAndSelectPixelFormat(dc, &descriptor, d) == 0) {
    logMessage("OpenGL: FillAndSelectPixelFormat FAILED.");
    return false;
  }
  context = wglCreateContext(dc);
  if (!context) {
    logMessage("OpenGL: wglCreateContext FAILED.");
    return false;
  }
  if (!wglMakeCurrent(dc, context)) {
    logMessage("OpenGL: wglMakeCurrent FAILED.");
    return false;
  }
  logMessage("OpenGL: Context created");
  KRendererStateGL::instance().setWindow(dc, context, this);
  return true;
}

int KWindowGL::FillAndSelectPixelFormat(HDC deviceContext, PIXELFORMATDESCRIPTOR* descriptor, short d) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::memset(descriptor, 0, sizeof(*descriptor));
    descriptor->nSize = sizeof(PIXELFORMATDESCRIPTOR);
    descriptor->nVersion = 1;
    // Drawing to the window through OpenGL must be asked for, besides double buffering.
    descriptor->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor->iPixelType = PFD_TYPE_RGBA;
    descriptor->cColorBits = static_cast<BYTE>(d & 0xFF);
    descriptor->cDepthBits = (attempt == 0 && useDepthBuffer) ? 16 : 0;
    const int format = ChoosePixelFormat(deviceContext, descriptor);
    if (format != 0) {
      SetPixelFormat(deviceContext, format, descriptor);
      hardwareAccelerated = true;
      return format;
    }
  }
  showMessageBox("Could not initialize openGL", "Please install your video drivers");
  return 0;
}

bool KWindowGL::setDisplayMode(short w, short h, short d) {
  if (d < 1) d = 16;
  const bool withSize = w > 0 && h > 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    DEVMODEA current = {};
    current.dmSize = sizeof(current);
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current)) {
      savedDisplayMode = current;
      displayModeSaved = true;
    }
    DEVMODEA mode = {};
    mode.dmSize = sizeof(mode);
    mode.dmBitsPerPel = static_cast<DWORD>(d);
    mode.dmFields = DM_BITSPERPEL;
    if (withSize) {
      mode.dmPelsWidth = static_cast<DWORD>(w);
      mode.dmPelsHeight = static_cast<DWORD>(h);
      mode.dmFields |= DM_PELSWIDTH | DM_PELSHEIGHT;
    }
    if (attempt == 0) {
      mode.dmDisplayFrequency = withSize ? 75 : current.dmDisplayFrequency;
      mode.dmFields |= DM_DISPLAYFREQUENCY;
    }
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return true;
  }
  return false;
}

void KWindowGL::restoreDisplayMode() {
  if (displayModeSaved) ChangeDisplaySettingsA(&savedDisplayMode, CDS_FULLSCREEN);
}

bool KWindowGL::supportsNonSquareTextures() {
  KRendererStateGL::instance().resetRectangleTextures(rectangleTextures);
  return rectangleTextures;
}

bool KWindowGL::isHardwareAccelerated() {
  if (!accelerationKnown) {
    KWindowGL* test = new (std::nothrow) KWindowGL();
    if (test) {
      test->testMode = true;
      test->createGameWindow(640, 480, 16, true, "vorle__gl_test_accel", 0, 0);
      hardwareAccelerated = test->hardwareAccelerated;
      accelerationKnown = true;
      test->testMode = false;
      delete test;
    }
  }
  quit = false;
  return hardwareAccelerated;
}

// --- Simple operations -------------------------------------------------------------------------

void KWindowGL::setClearColor(float red, float green, float blue, float alpha) {
  clearColor[0] = red;
  clearColor[1] = green;
  clearColor[2] = blue;
  clearColor[3] = alpha;
}

void KWindowGL::terminate() {
  quit = true;
  PostQuitMessage(0);
}

bool KWindowGL::hasFocus() { return window && GetForegroundWindow() == window; }

void KWindowGL::setTitle(const char* title) {
  if (window) SetWindowTextA(window, title ? title : "");
}

void KWindowGL::restoreWindow() {
  if (window) ShowWindow(window, SW_SHOWNORMAL);
}

void KWindowGL::minimizeWindow() {
  if (window) ShowWindow(window, SW_MINIMIZE);
}

void KWindowGL::getRendererName(char* buffer, int bufferSize) {
  const char* name = context ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
  copyRendererName(name ? name : "OpenGL", buffer, bufferSize);
}

bool KWindowGL::getMaxTextureSize(int* w, int* h) {
  if (w) *w = 0;
  if (h) *h = 0;
  return false;
}

void KWindowGL::setPixelShader(KPixelShader* shader) { boundPixelShader = shader; }
void KWindowGL::clearPixelShader() { boundPixelShader = nullptr; }

void KWindowGL::setMaxFrameRate(int framesPerSecond) {
  if (framesPerSecond > 0) {
    frameTimeMs = 1000 / framesPerSecond;
  } else if (framesPerSecond == 0) {
    frameTimeMs = 0;
  } else {
    frameTimeMs = -1;
    if (verticalSyncAvailable && swapInterval) swapInterval(0);
  }
}

// --- Views -------------------------------------------------------------------------------------

void KWindowGL::setDefaultView() { setWorldView(0, 0, 0, 1.0f, false); }

void KWindowGL::setWorldView(float tx, float ty, float angle, float zoom, bool clearScreen) {
  const float halfW = static_cast<float>(width / 2), halfH = static_cast<float>(height / 2);
  auto clear = [&]() {
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  // Turned by angle and scaled by zoom about the centre of the game area; z flattened to 0.
  auto turnAndZoom = [&]() {
    glTranslatef(halfW, halfH, 0);
    glRotatef(angle, 0, 0, 1);
    glScalef(zoom, zoom, 0);
    glTranslatef(-halfW, -halfH, 0);
  };
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (!renderTargetActive) {
    glOrtho(0, width, 0, height, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    if (clearScreen) clear();
    glLoadIdentity();
    glTranslatef(tx, ty, 0);
    turnAndZoom();
    glDisable(GL_DEPTH_TEST);
  } else {
    glOrtho(0, viewWidth, viewHeight, 0, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, static_cast<float>(viewHeight - height), 0);
    glTranslatef(tx, ty, 0);
    turnAndZoom();
    glTranslatef(0, static_cast<float>(height), 0);
    glDisable(GL_DEPTH_TEST);
    if (clearScreen) clear();
  }
}

void KWindowGL::setWorldViewForSize(float viewW, float viewH, float, float, float angle, float zoom) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, viewW, 0, viewH, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(viewW * 0.5f, viewH * 0.5f, 0);
  glRotatef(angle, 0, 0, 1);
  glScalef(zoom, zoom, 0);
  glTranslatef(viewW * -0.5f, viewH * -0.5f, 0);
}

void KWindowGL::beginDepthMode(bool clearDepth, bool writeDepth) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (!renderTargetActive) {
    glOrtho(0, width, 0, height, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  } else {
    glOrtho(0, viewWidth, viewHeight, 0, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, static_cast<float>(viewHeight), 0);
  }
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(writeDepth ? GL_TRUE : GL_FALSE);
  glDepthFunc(GL_LEQUAL);
  if (clearDepth) glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void KWindowGL::endDepthMode() {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  setWorldView(0, 0, 0, 1.0f, false);
}

// --- The frame ---------------------------------------------------------------------------------

void KWindowGL::drawFade() {
  setDefaultView();
  float alpha = 1.0f - fadeLevel;
  if (alpha < 0) alpha = 0;
  KRendererStateGL::instance().forgetBoundTexture();
  glDisable(GL_TEXTURE_2D);
  if (rectangleTextures) glDisable(GL_TEXTURE_RECTANGLE_NV);
  glEnable(GL_BLEND);
  glColor4f(0, 0, 0, alpha);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBegin(GL_QUADS);
  glVertex2i(0, height);
  glVertex2i(width, height);
  glVertex2i(width, 0);
  glVertex2i(0, 0);
  glEnd();
  glDisable(GL_BLEND);
  glColor4f(1, 1, 1, 1);
}

void KWindowGL::dispatch(MSG* message) {
  if (!accelerators || !TranslateAcceleratorA(window, accelerators, message)) {
    TranslateMessage(message);
    DispatchMessageA(message);
  }
}

void KWindowGL::flipBackBuffer(bool waitWhileInactive, bool resetView) {
  KRendererStateGL::instance().resetRenderTargets();
  if (softwareCursor) {
    setDefaultView();
    KInput::drawSoftwareCursor();
  }
  const uint32_t now = getMilliseconds();
  if (frameTimeMs >= 0 && verticalSyncAvailable && swapInterval) swapInterval(1);
  if (fadeLevel < 1.0f) drawFade();
  if (dc) SwapBuffers(dc);
  if (resetView) setDefaultView();
  processEvents();
  if (frameTimeMs > 0) {
    if (now - lastFlipTime <= static_cast<uint32_t>(frameTimeMs)) {
      while (getMilliseconds() - lastFlipTime < static_cast<uint32_t>(frameTimeMs)) {
      }
    }
  }
  lastFlipTime = getMilliseconds();
  if (focusLost) {
    focusLost = false;
    return;
  }
  if (!waitWhileInactive) return;
  // The inactive wait ends when the window is in front again, is gone, or the program quits.
  while (window && IsWindow(window) && GetForegroundWindow() != window && !quit) {
    MSG message;
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      quit = true;  // WM_QUIT
      break;
    }
    if (got < 0) break;
    dispatch(&message);
  }
}

void KWindowGL::processEvents() {
  MSG message;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) dispatch(&message);
}

// --- Fullscreen and windowed -------------------------------------------------------------------

void KWindowGL::setFullScreen(bool wanted) {
  if (wanted == fullScreen || !window || !IsWindow(window)) return;
  if (wanted) {
    logMessage("OpenGL: Switch to fullscreen mode");
    viewportX = viewportY = 0;
    viewportWidth = width;
    viewportHeight = height;
    aspectCorrectionActive = false;
    int sizeW = width, sizeH = height;
    checkWidescreen(&sizeW, &sizeH, false);
    displayModeWidth = sizeW;
    displayModeHeight = sizeH;
    setDisplayMode(static_cast<short>(sizeW), static_cast<short>(sizeH), depth);
    SetWindowLongPtrA(window, GWL_STYLE, kFullScreenStyle);
    MoveWindow(window, 0, 0, sizeW, sizeH, TRUE);
    UpdateWindow(window);
    KInput::init(window, 1.0f, 0, 0);
    if (aspectCorrectionActive) {
      clipCursorAndMapMouse();
    } else {
      ClipCursor(nullptr);
    }
    glViewport(0, 0, width, height);
    const bool keptFocusLost = focusLost;
    setClearColor(0, 0, 0, 1);
    for (int i = 0; i < 2; ++i) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_DEPTH_TEST);
      flipBackBuffer(true, true);
    }
    focusLost = keptFocusLost;
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    fullScreen = true;
  } else {
    logMessage("OpenGL: Switch to windowed mode");
    restoreDisplayMode();
    RECT outer = {0, 0, width, height};
    AdjustWindowRect(&outer, kWindowedStyle, FALSE);
    const int outerW = outer.right - outer.left, outerH = outer.bottom - outer.top;
    viewportX = viewportY = 0;
    viewportWidth = width;
    viewportHeight = height;
    aspectCorrectionActive = false;
    glViewport(0, 0, width, height);
    const int desktopW = GetSystemMetrics(SM_CXSCREEN), desktopH = GetSystemMetrics(SM_CYSCREEN);
    for (int i = 0; i < 2; ++i) {
      SetWindowLongPtrA(window, GWL_STYLE, kWindowedStyle);
      MoveWindow(window, (desktopW - outerW) / 2, (desktopH - outerH) / 2, outerW, outerH, TRUE);
      UpdateWindow(window);
    }
    KInput::init(window, 1.0f, 0, 0);
    ClipCursor(nullptr);
    fullScreen = false;
  }
}

// --- Screenshot --------------------------------------------------------------------------------

bool KWindowGL::saveBackBuffer(const char* fileName, int format, int w, int h) {
  static const int kTypes[4] = {K_IMAGE_BMP, K_IMAGE_JPG, K_IMAGE_TGA, K_IMAGE_PNG};
  if (!fileName || format < 0 || format > 3) return false;
  std::unique_ptr<KGraphicGL> copy(new (std::nothrow) KGraphicGL());
  if (!copy || !copy->copyBackBuffer(nullptr)) return false;
  if (w > 0 && h > 0) {
    copy->renderStretched(0, 0, width, height, 0, static_cast<float>(height - h), static_cast<float>(w),
                          static_cast<float>(height), 1.0f, 0, false, false, 0, 0);
  } else {
    w = width;
    h = height;
  }
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(w) * size_t(h) * 4]);
  if (!pixels) return false;
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    uint8_t* p = pixels.get() + i * 4;
    std::swap(p[0], p[2]);
    p[3] = 255;  // the screen is opaque, whatever the back buffer's alpha holds
  }
  KImage image;
  bool saved = image.createFromArray(pixels.get(), w, h, 32, w * 4, false) && image.save(fileName, kTypes[format]);
  // Show the frame again as it was before the scaled copy.
  glColor4f(1, 1, 1, 1);
  copy->renderSubArea(0, 0, width, height, 0, 0, false, false);
  return saved;
}

// --- Window procedure --------------------------------------------------------------------------

LRESULT CALLBACK KWindowGL::windowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  KWindowGL* self = static_cast<KWindowGL*>(getWindowObject(hwnd));
  if (self) {
    if (message == WM_KILLFOCUS && !self->fullScreen) focusLost = true;
    if (!passMessageToGame(hwnd, message, wParam, lParam, self->messageHook, self->eventCallback)) return 0;
    return self->handleMessage(message, wParam, lParam);
  }
  if (message == WM_PAINT) {
    ValidateRect(hwnd, nullptr);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT KWindowGL::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:
      quit = true;
      return 0;
    case WM_PAINT: {
      if (GetForegroundWindow() == window) {
        // The frame loop redraws the window; the region is validated so no paint repeats.
        ValidateRect(window, nullptr);
        return 0;
      }
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      const bool keptFocusLost = focusLost;
      flipBackBuffer(false, true);
      focusLost = keptFocusLost;
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ACTIVATEAPP:
      if (!testMode && fullScreen && window && IsWindow(window)) {
        if (wParam == 0) {
          restoreDisplayMode();
          ShowWindow(window, SW_MINIMIZE);
        } else {
          setDisplayMode(static_cast<short>(displayModeWidth), static_cast<short>(displayModeHeight), depth);
        }
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER) return 0;
      break;
    case WM_MOUSEWHEEL:
      KInput::setWheelDelta(static_cast<short>(HIWORD(wParam)));
      return 0;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}
