// The OpenGL window: creation (pixel format, context, extensions), destruction, the views, the
// frame flip, the fullscreen switch, the screenshot and the messages only this window handles.
#include "KWindowGL.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <new>

#include "KGraphicGL.h"
#include "KImage.h"
#include "KInput.h"
#include "KLog.h"
#include "KOpenGLFactory.h"
#include "KPixelShader.h"
#include "KRendererStateGL.h"
#include "KSystem.h"

#ifndef GL_TEXTURE_RECTANGLE_NV
#define GL_TEXTURE_RECTANGLE_NV 0x84F5
#endif

namespace {

// Serves as both title and window class name of the test window, which keeps its class apart from
// the game window's.
constexpr const char* kTestWindowName = "vorle__gl_test_accel";

bool containsText(const char* haystack, const char* needle) { return haystack && std::strstr(haystack, needle); }

// Copies at most size - 1 characters and terminates the result, so size must be at least 1; null
// text gives an empty string. The cast to unsigned char is needed because tolower is undefined for
// negative values.
void lowerCopy(char* out, size_t size, const char* text) {
  size_t i = 0;
  for (; text && text[i] && i + 1 < size; ++i) out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  out[i] = '\0';
}

// The result can be printed and searched without a check: with no context, or no answer from the
// driver, it is an empty string.
const char* glText(bool made, GLenum name) {
  const char* text = made ? reinterpret_cast<const char*>(glGetString(name)) : nullptr;
  return text ? text : "";
}

}  // namespace

// Gives null when memory runs out, instead of throwing.
KWindow* newWindowGL(bool useDepthBuffer) { return new (std::nothrow) KWindowGL(useDepthBuffer); }

KWindowGL::KWindowGL(bool depthBuffer) : KWindowWin32(kOpenGL), useDepthBuffer(depthBuffer) { initTimer(); }

KWindowGL::KWindowGL() : KWindowGL(false) {}

KWindowGL::~KWindowGL() {
  // Must come first: deleting the pictures' textures needs the context, which is given up further
  // down.
  picturesReleaseAll();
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
  picturesForgetWindow();
  // The device context goes back while its window still exists; the base destroys that window
  // after this body has run.
  if (dc && window && IsWindow(window)) ReleaseDC(window, dc);
  dc = nullptr;
  // The base destroys the accelerators and the window, unregisters the class and restores the
  // display mode.
}

// --- The OpenGL pictures' shared state -----------------------------------------------------------

void KWindowGL::picturesTakeScreenSize() { KRendererStateGL::instance().setScreenSize(width, height, depth); }
// Needs dc and context set and the context current, since setWindow also looks the extensions up.
void KWindowGL::picturesTakeContext() { KRendererStateGL::instance().setWindow(dc, context, this); }
void KWindowGL::picturesForgetWindow() { KRendererStateGL::instance().forgetWindow(this); }
void KWindowGL::picturesReleaseAll() { KRendererStateGL::instance().releaseAll(); }
void KWindowGL::picturesDropRenderTargets() { KRendererStateGL::instance().resetRenderTargets(); }
void KWindowGL::picturesUseRectangleTextures(bool available) {
  KRendererStateGL::instance().resetRectangleTextures(available);
}
void KWindowGL::picturesFlush() { KRendererStateGL::instance().flushQuads(); }

// A target counts only for the window whose context the pictures use. Any other window gets null
// and so sets up a plain window view.
KGraphicGL* KWindowGL::drawingTarget() const {
  const KRendererStateGL& gl = KRendererStateGL::instance();
  return gl.window == this ? gl.currentTarget : nullptr;
}

// --- Creation ------------------------------------------------------------------------------------

int KWindowGL::createWindowAndDevice(short w, short h, short d, bool windowed, const char* title, short, short) {
  // The test window ignores the size and depth asked for; depth -1 leaves the display mode alone.
  if (testMode) {
    w = 256;
    h = 256;
    d = -1;
    windowed = true;
  }
  recordGameSize(w, h, d);

  // The display size may differ from the game size: checkWidescreen can change sizeW and sizeH,
  // while width and height stay the game's.
  int sizeW = w, sizeH = h;
  if (!testMode) checkWidescreen(&sizeW, &sizeH, windowed);

  createAccelerators();
  picturesTakeScreenSize();

  DWORD style;
  if (!windowed) {
    fullScreen = true;
    displayModeWidth = sizeW;
    displayModeHeight = sizeH;
    setDisplayMode(static_cast<short>(sizeW), static_cast<short>(sizeH), d);
    style = K_FULLSCREEN_STYLE;
  } else {
    fullScreen = false;
    if (d != -1) setDisplayMode(-1, -1, d);
    style = K_WINDOWED_STYLE;
  }

  const char* className = testMode ? title : getWindowClassName();
  HBRUSH background = static_cast<HBRUSH>(GetStockObject(testMode ? NULL_BRUSH : BLACK_BRUSH));
  // No OpenGL call has had a context up to here, so a failure needs no OpenGL cleanup.
  if (!openWindow(className, title, style, testMode ? 256 : sizeW, testMode ? 256 : sizeH, background, testMode)) {
    return K_WINDOW_NO_DEVICE;
  }
  if (!testMode) showWindow(title);
  KInput::init(window, 1.0f, 0, 0);
  if (aspectCorrectionActive) clipCursorAndMapMouse();

  // A failed context does not return at once: the steps below run with empty driver strings, and
  // the result is reported at the end.
  const bool made = createContext(d);

  const char* extensions = glText(made, GL_EXTENSIONS);
  verticalSyncAvailable = containsText(extensions, "GL_EXT_swap_control");
  rectangleTextures = containsText(extensions, "GL_EXT_texture_rectangle") || containsText(extensions, "GL_NV_texture_rectangle");
  logMessage("OpenGL: Wait for VBL is %s", verticalSyncAvailable ? "supported" : "not supported");
  logMessage("OpenGL: Rectangle textures are %s", rectangleTextures ? "supported" : "not supported");
  supportsNonSquareTextures();
  // The extension's name alone is not enough. Without the entry point vertical sync counts as
  // unavailable, and setVerticalSync does nothing.
  if (verticalSyncAvailable) {
    swapInterval = lookUpGLFunction<SwapIntervalProc>("wglSwapIntervalEXT");
    verticalSyncAvailable = swapInterval != nullptr;
  }
  // Repeated now that the context exists: the first call could not reach a device, and taking the
  // context has marked the drawing state unknown.
  picturesTakeScreenSize();
  initEngineSystem();

  if (!testMode && made) presentBlack(1);

  char vendor[2048], renderer[2048];
  lowerCopy(vendor, sizeof(vendor), glText(made, GL_VENDOR));
  lowerCopy(renderer, sizeof(renderer), glText(made, GL_RENDERER));
  accelerationKnown = true;
  hardwareAccelerated = true;
  // These lower-case names belong to the software OpenGL built into Windows, which answers when no
  // driver supplies an accelerated one.
  if (std::strstr(vendor, "microsoft corporation") || std::strstr(renderer, "gdi generic")) {
    logMessage("OpenGL: Hardware acceleration is unavailable");
    hardwareAccelerated = false;
  }
  logMessage("OpenGL: Renderer is %s", glText(made, GL_RENDERER));

  if (made) {
    // Quads still queued belong to the old viewport, so they are drawn before it changes.
    picturesFlush();
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    setDefaultView();
  }
  return made ? K_WINDOW_OK : K_WINDOW_NO_DEVICE;
}

// The order is fixed: a context can be created only after the pixel format is set, and the
// extension lookup in picturesTakeContext needs it current. On failure dc and context keep what
// was obtained, and the destructor releases it.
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
  picturesTakeContext();
  return true;
}

// Tries twice: with a 16-bit depth buffer if one is wanted, then without, so a missing depth
// format does not prevent the window. Returns the format's index, or 0 after telling the user.
int KWindowGL::FillAndSelectPixelFormat(HDC deviceContext, PIXELFORMATDESCRIPTOR* descriptor, short d) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::memset(descriptor, 0, sizeof(*descriptor));
    descriptor->nSize = sizeof(PIXELFORMATDESCRIPTOR);
    descriptor->nVersion = 1;
    // Drawing to the window through OpenGL must be asked for, besides double buffering.
    descriptor->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor->iPixelType = PFD_TYPE_RGBA;
    // A depth of -1 becomes 255 here, a request for as many colour bits as possible;
    // ChoosePixelFormat settles for the nearest format.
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

bool KWindowGL::supportsNonSquareTextures() {
  picturesUseRectangleTextures(rectangleTextures);
  return rectangleTextures;
}

// Finds the answer by opening a small test window and reading its driver's names. The result is
// kept, and creating a real window settles it too, so the test is not repeated. If the test window
// cannot be allocated, the question stays open for the next call.
bool KWindowGL::isHardwareAccelerated() {
  if (!accelerationKnown) {
    KWindowGL* test = new (std::nothrow) KWindowGL();
    if (test) {
      test->testMode = true;
      test->createGameWindow(640, 480, 16, true, kTestWindowName, 0, 0);
      hardwareAccelerated = test->hardwareAccelerated;
      accelerationKnown = true;
      test->testMode = false;
      delete test;
    }
  }
  quit = false;
  return hardwareAccelerated;
}

// --- Simple operations ---------------------------------------------------------------------------

void KWindowGL::setClearColor(float red, float green, float blue, float alpha) {
  // Only stored; setWorldView hands the colour to the device when it clears.
  clearColor[0] = red;
  clearColor[1] = green;
  clearColor[2] = blue;
  clearColor[3] = alpha;
}

void KWindowGL::getRendererName(char* buffer, int bufferSize) {
  const char* name = context ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
  copyRendererName(name ? name : "OpenGL", buffer, bufferSize);
}

// No size is reported: callers get zeros and false, and must not take the zeros for a limit.
bool KWindowGL::getMaxTextureSize(int* w, int* h) {
  if (w) *w = 0;
  if (h) *h = 0;
  return false;
}

void KWindowGL::setPixelShader(KPixelShader* shader) {
  boundPixelShader = shader;
  if (context) KPixelShader::bindProgramGL(shader);
}

void KWindowGL::setPixelShaderConstant(int registerIndex, const float* values) {
  // Local parameters belong to the fragment program bound at the moment, so a shader must be set
  // before its constants; without one the values are dropped.
  if (boundPixelShader && context) KPixelShader::setLocalParameterGL(boundPixelShader, registerIndex, values);
}

void KWindowGL::clearPixelShader() {
  boundPixelShader = nullptr;
  if (context) KPixelShader::bindProgramGL(nullptr);
}

void KWindowGL::setVerticalSync(bool on) {
  // An interval of 1 waits for the next vertical retrace, 0 swaps at once.
  if (verticalSyncAvailable && swapInterval) swapInterval(on ? 1 : 0);
}

// --- Views ---------------------------------------------------------------------------------------

void KWindowGL::setDefaultView() { setWorldView(0, 0, 0, 1.0f, false); }

// Every view change and clear comes after the quads queued in the view before it.
void KWindowGL::setWorldView(float tx, float ty, float angle, float zoom, bool clearScreen) {
  picturesFlush();
  // Integer division keeps the centre on a whole pixel: a width of 641 gives 320.
  const float halfW = static_cast<float>(width / 2), halfH = static_cast<float>(height / 2);
  auto clear = [&]() {
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  // Turned by angle and scaled by zoom about the centre of the game area; z flattened to 0.
  auto turnAndZoom = [&]() {
    // The calls apply to a point in reverse order: centre to origin, scale, turn, back again. At
    // 640 x 480 with zoom 2 and no turn, x = 330 becomes 10, then 20, then 340, while the centre
    // 320 stays.
    glTranslatef(halfW, halfH, 0);
    glRotatef(angle, 0, 0, 1);
    glScalef(zoom, zoom, 0);
    glTranslatef(-halfW, -halfH, 0);
  };
  KGraphicGL* target = drawingTarget();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (!target) {
    // The window's y axis points up, from 0 at the bottom; drawing turns its own y over with
    // drawingHeight.
    glOrtho(0, width, 0, height, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    if (clearScreen) clear();
    glLoadIdentity();
    glTranslatef(tx, ty, 0);
    turnAndZoom();
    glDisable(GL_DEPTH_TEST);
  } else {
    // Inside a target drawingHeight is 0, so y = 10 arrives as -10. With a game height of 480 and
    // a texture height of 256, the last translation makes it 470, the same place as in the window,
    // so turn and zoom act alike. The first one then adds 256 - 480 and gives 246, which is 256 -
    // 10.
    const float viewWidth = target->textureWidth(), viewHeight = target->textureHeight();
    glOrtho(0, viewWidth, viewHeight, 0, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0, viewHeight - height, 0);
    glTranslatef(tx, ty, 0);
    turnAndZoom();
    glTranslatef(0, static_cast<float>(height), 0);
    glDisable(GL_DEPTH_TEST);
    if (clearScreen) clear();
  }
}

void KWindowGL::setWorldViewForSize(float viewW, float viewH, float, float, float angle, float zoom) {
  picturesFlush();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, viewW, 0, viewH, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The centre here is exact, 320.5 for a width of 641, whereas setWorldView rounds it down. The
  // depth test is left as it is.
  glTranslatef(viewW * 0.5f, viewH * 0.5f, 0);
  glRotatef(angle, 0, 0, 1);
  glScalef(zoom, zoom, 0);
  glTranslatef(viewW * -0.5f, viewH * -0.5f, 0);
}

void KWindowGL::beginDepthMode(bool clearDepth, bool writeDepth) {
  picturesFlush();
  KGraphicGL* target = drawingTarget();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (!target) {
    glOrtho(0, width, 0, height, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  } else {
    const float viewWidth = target->textureWidth(), viewHeight = target->textureHeight();
    glOrtho(0, viewWidth, viewHeight, 0, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Matches applyTargetView: y arrives negative inside a target and is moved down by the
    // texture's height.
    glTranslatef(0, viewHeight, 0);
  }
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  // The depth mask governs glClear as well, so clearDepth empties the buffer only together with
  // writeDepth.
  glDepthMask(writeDepth ? GL_TRUE : GL_FALSE);
  // At equal depth the later drawing wins.
  glDepthFunc(GL_LEQUAL);
  if (clearDepth) glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void KWindowGL::endDepthMode() {
  picturesFlush();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Returns to the default view, not to the one before beginDepthMode; a caller with its own world
  // view must set it again.
  setWorldView(0, 0, 0, 1.0f, false);
}

// --- The frame -----------------------------------------------------------------------------------

void KWindowGL::drawFade() {
  // Also draws the queued quads, which must lie beneath the black quad, since that one bypasses
  // the queue.
  setDefaultView();
  // The fade level is the share of the picture still visible: at 0.25 the black quad gets alpha
  // 0.75 and leaves a quarter.
  float alpha = 1.0f - fadeLevel;
  if (alpha < 0) alpha = 0;
  KRendererStateGL& gl = KRendererStateGL::instance();
  gl.useNoTexture();
  if (rectangleTextures) glDisable(GL_TEXTURE_RECTANGLE_NV);
  gl.useBlending(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0, 0, 0, alpha);
  glBegin(GL_QUADS);
  glVertex2i(0, height);
  glVertex2i(width, height);
  glVertex2i(width, 0);
  glVertex2i(0, 0);
  glEnd();
  gl.useNoBlending();
  glColor4f(1, 1, 1, 1);
}

void KWindowGL::flipBackBuffer(bool waitWhileInactiveToo, bool resetView) {
  // Comes first so that the cursor and the fade land in the window. The cursor is drawn before the
  // fade and therefore darkens with the picture.
  picturesDropRenderTargets();
  if (softwareCursor) {
    setDefaultView();
    KInput::drawSoftwareCursor();
  }
  const uint32_t flipStart = getMilliseconds();
  if (frameCap.wantsVerticalSync()) setVerticalSync(true);
  if (fadeLevel < 1.0f) drawFade();
  // The last chance for queued quads to reach this frame; after the swap they would appear in the
  // next.
  picturesFlush();
  if (dc) SwapBuffers(dc);
  if (resetView) setDefaultView();
  processEvents();
  endFlipUnderCap(flipStart);
  // A focus loss noticed during this flip returns to the caller without waiting for the window to
  // become active.
  if (takeFocusLost()) return;
  if (waitWhileInactiveToo) waitWhileInactive();
}

void KWindowGL::presentBlack(int frames) {
  // The flip handles events and takes the focus-loss flag, so the flag is put back for the game's
  // own next flip. The clear colour, however, stays black.
  const bool keptFocusLost = focusLost;
  setClearColor(0, 0, 0, 1);
  for (int i = 0; i < frames; ++i) {
    picturesFlush();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    flipBackBuffer(true, true);
  }
  focusLost = keptFocusLost;
}

// --- Fullscreen and windowed ---------------------------------------------------------------------

void KWindowGL::setFullScreen(bool wanted) {
  // Nothing happens when the mode is already the wanted one or the window is gone.
  if (wanted == fullScreen || !window || !IsWindow(window)) return;
  if (wanted) {
    logMessage("OpenGL: Switch to fullscreen mode");
    resetGameArea();
    int sizeW = width, sizeH = height;
    checkWidescreen(&sizeW, &sizeH, false);
    // Remembered for WM_ACTIVATEAPP, which sets this mode again when the player returns to the
    // game.
    displayModeWidth = sizeW;
    displayModeHeight = sizeH;
    setDisplayMode(static_cast<short>(sizeW), static_cast<short>(sizeH), depth);
    SetWindowLongPtrA(window, GWL_STYLE, K_FULLSCREEN_STYLE);
    MoveWindow(window, 0, 0, sizeW, sizeH, TRUE);
    UpdateWindow(window);
    KInput::init(window, 1.0f, 0, 0);
    if (aspectCorrectionActive) {
      clipCursorAndMapMouse();
    } else {
      ClipCursor(nullptr);
    }
    picturesFlush();
    // glClear ignores the viewport, so the black frames also cover any borders outside the game's
    // area; the viewport set afterwards confines drawing to that area.
    glViewport(0, 0, width, height);
    presentBlack(2);  // both buffers black
    glViewport(viewportX, viewportY, viewportWidth, viewportHeight);
    // Set only now: while the black frames handle events, WM_ACTIVATEAPP still sees a windowed
    // game and neither minimizes it nor changes the mode.
    fullScreen = true;
  } else {
    logMessage("OpenGL: Switch to windowed mode");
    // The desktop's mode returns before the window is centred, so that its place is worked out for
    // the final screen.
    restoreDisplayMode();
    resetGameArea();
    picturesFlush();
    glViewport(0, 0, width, height);
    for (int i = 0; i < 2; ++i) {
      SetWindowLongPtrA(window, GWL_STYLE, K_WINDOWED_STYLE);
      moveCentred(K_WINDOWED_STYLE, width, height);
      UpdateWindow(window);
    }
    KInput::init(window, 1.0f, 0, 0);
    ClipCursor(nullptr);
    fullScreen = false;
  }
}

// --- Screenshot ----------------------------------------------------------------------------------

bool KWindowGL::saveBackBuffer(const char* fileName, int format, int w, int h) {
  static const int kTypes[4] = {K_IMAGE_BMP, K_IMAGE_JPG, K_IMAGE_TGA, K_IMAGE_PNG};
  // The format is an index into kTypes, from 0 for BMP to 3 for PNG.
  if (!fileName || format < 0 || format > 3) return false;
  std::unique_ptr<KGraphicGL> copy(new (std::nothrow) KGraphicGL());
  if (!copy || !copy->copyBackBuffer(nullptr)) return false;
  if (w > 0 && h > 0) {
    // Scales the frame into the lower left corner, where glReadPixels starts. For a height of 480
    // and h = 120 the copy covers y 360 to 480 counted from the top, which are rows 0 to 119 from
    // the bottom.
    copy->renderStretched(0, 0, width, height, 0, static_cast<float>(height - h), static_cast<float>(w),
                          static_cast<float>(height), 1.0f, 0, false, false, 0, 0);
  } else {
    w = width;
    h = height;
  }
  // Widened to size_t before multiplying, so that a large picture does not overflow int.
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(w) * size_t(h) * 4]);
  if (!pixels) return false;
  // The scaled copy may still be queued and must be in the back buffer before it is read.
  picturesFlush();
  glReadBuffer(GL_BACK);
  // Rows are packed without padding, matching the w * 4 bytes a row given to createFromArray.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
  for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
    uint8_t* p = pixels.get() + i * 4;
    // Red and blue change places: a pixel read as 10, 20, 30, 0 is stored as 30, 20, 10, 255.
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

// --- Messages of the OpenGL window ---------------------------------------------------------------

LRESULT KWindowGL::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      if (GetForegroundWindow() == window) {
        // The frame loop redraws the window; the region is validated so no paint repeats.
        ValidateRect(window, nullptr);
        return 0;
      }
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      const bool keptFocusLost = focusLost;
      // In the background the window shows its picture by a flip. The first argument is false
      // because waiting for activation inside a message handler would hold up the messages that
      // bring it.
      flipBackBuffer(false, true);
      focusLost = keptFocusLost;
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ACTIVATEAPP:
      if (!testMode && fullScreen && window && IsWindow(window)) {
        // Leaving a fullscreen game gives the desktop its mode back and minimizes the window;
        // returning sets the remembered display size, which may differ from the game size.
        if (wParam == 0) {
          restoreDisplayMode();
          ShowWindow(window, SW_MINIMIZE);
        } else {
          setDisplayMode(static_cast<short>(displayModeWidth), static_cast<short>(displayModeHeight), depth);
        }
      }
      return 0;
    default: break;
  }
  return KWindowWin32::handleMessage(message, wParam, lParam);
}
