// The renderer table behind the factories, and the pixel-shader record with a recording device:
// every kind has its row, the kinds without a renderer of their own get OpenGL's objects (or,
// natively, the do-nothing ones) with one log line, and the kept shaders are released and made
// again in list order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KDrawBatch.h"
#include "KFactory.h"
#include "KGraphic.h"
#include "KLog.h"
#include "KPixelShader.h"
#include "KRendererTable.h"
#include "KWindow.h"

namespace {

// Filled by collectLog and shared by the whole file; the fallback test clears it before each kind,
// so its counts belong to that kind alone.
std::vector<std::string> logged;
void collectLog(void*, const char* line) { logged.push_back(line); }
// Counts the lines that contain the text, not the occurrences: a line holding it twice counts
// once, and text before or after it does not matter.
int loggedCount(const std::string& text) {
  return static_cast<int>(
      std::count_if(logged.begin(), logged.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

TEST(RendererTable, EveryKindHasItsRowAndOtherKindsAreOpenGL) {
  struct Case {
    int kind, rowKind;
    const char* name;
  };
  // 7 and -1 belong to no renderer. The lookup must answer them with the OpenGL row itself, so
  // row.kind then differs from the kind asked for.
  for (const Case c : {Case{K_RENDERER_D3D7, K_RENDERER_D3D7, "Direct3D 7"}, Case{K_RENDERER_D3D9, K_RENDERER_D3D9, "Direct3D 9"},
                       Case{K_RENDERER_SOFTWARE, K_RENDERER_SOFTWARE, "software"},
                       Case{K_RENDERER_OPENGL, K_RENDERER_OPENGL, "OpenGL"}, Case{7, K_RENDERER_OPENGL, "OpenGL"},
                       Case{-1, K_RENDERER_OPENGL, "OpenGL"}}) {
    const KRendererRow& row = rendererRow(c.kind);
    EXPECT_EQ(row.kind, c.rowKind) << "kind " << c.kind;
    EXPECT_STREQ(row.name, c.name) << "kind " << c.kind;
  }
}

TEST(RendererTable, KindsWithoutTheirRendererFallBackWithOneLogLine) {
  // The log gets a temporary file that vanishes when closed, while collectLog receives the same
  // lines for counting.
  std::FILE* f = std::tmpfile();
  setLogOutput(f, collectLog, nullptr);
  // Whether OpenGL has makers depends on the build, so the expected log lines below are worked out
  // from the table instead of being fixed.
  const bool haveOpenGL = rendererRow(K_RENDERER_OPENGL).makers != nullptr;
  struct Case {
    int kind;
    const char* line;
  };
  for (const Case c : {Case{K_RENDERER_D3D7, "Create D3D7 window"}, Case{K_RENDERER_D3D9, "Create D3D9 window"},
                       Case{K_RENDERER_SOFTWARE, "Create software window"}, Case{K_RENDERER_OPENGL, "Create OpenGL window"},
                       Case{7, "Create OpenGL window"}}) {
    logged.clear();
    std::unique_ptr<KWindow> window(createWindow(c.kind, false));
    ASSERT_NE(window, nullptr) << "kind " << c.kind;
    // The kind asked for is kept even when another renderer's makers serve it: after
    // createWindow(7, false) this is 7, not K_RENDERER_OPENGL.
    EXPECT_EQ(rendererKind, c.kind);
    EXPECT_EQ(loggedCount(c.line), 1) << "kind " << c.kind;
    // Take Direct3D 9 without makers. If OpenGL has them, fellBack is true and "using OpenGL
    // instead" appears once; if not, "no window can be shown" appears once. Kind 7 has the OpenGL
    // row, so it expects neither line, even where fellBack is true.
    const bool own = rendererRow(c.kind).makers != nullptr;
    const bool isOpenGL = rendererRow(c.kind).kind == K_RENDERER_OPENGL;
    bool fellBack = false;
    rendererMakersFor(c.kind, &fellBack);
    EXPECT_EQ(fellBack, !own) << "kind " << c.kind;
    EXPECT_EQ(loggedCount("using OpenGL instead"), (!own && !isOpenGL && haveOpenGL) ? 1 : 0) << "kind " << c.kind;
    EXPECT_EQ(loggedCount("no window can be shown"), (!own && !isOpenGL && !haveOpenGL) ? 1 : 0) << "kind " << c.kind;
    std::unique_ptr<KDrawBatch> batch(createDrawBatch());
    EXPECT_NE(batch, nullptr);
#if !defined(_WIN32)
    // (An OpenGL picture wants its window's screen size first: the GL tests make them.)
    std::unique_ptr<KGraphic> picture(createGraphic());
    EXPECT_NE(picture, nullptr);
#endif
  }
  // The log must let go of the file before it is closed, or a later line would go to a closed
  // stream.
  setLogOutput(nullptr);
  std::fclose(f);
}

// --- Pixel shaders ---------------------------------------------------------------------------------

class RecordingShaderDevice : public KPixelShaderDevice {
 public:
  // Creates and releases go into one list, so a test can check their order against each other. A
  // create is noted by the first word of its byte code, a release by its handle.
  std::vector<std::string> calls;
  bool refuse = false;
  // Starts at 100 to stay apart from 0, which means no shader, and from the 7 that a test sets by
  // hand.
  uintptr_t next = 100;
  bool createShader(const uint32_t* byteCode, uintptr_t* handle) override {
    // Noted before the refusal, so a refused attempt still shows in the record.
    calls.push_back("create " + std::to_string(byteCode[0]));
    if (refuse) {
      *handle = 0;
      return false;
    }
    *handle = next++;
    return true;
  }
  void releaseShader(uintptr_t handle) override { calls.push_back("release " + std::to_string(handle)); }
};

class PixelShaders : public ::testing::Test {
 protected:
  void SetUp() override { KPixelShader::setupDevice(&device); }
  // The list and the device are static and outlive the test. The list may hold pointers to shaders
  // local to the test body, and the device is a member of this fixture, so both must be dropped
  // here before the next test.
  void TearDown() override {
    KPixelShader::shaderList().clear();
    KPixelShader::setupDevice(nullptr);
  }
  RecordingShaderDevice device;
};

TEST_F(PixelShaders, AnEmptyListMakesNoDeviceCall) {
  KPixelShader::releaseAll();
  KPixelShader::restoreAll();
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(PixelShaders, WithoutByteCodeOrDeviceCreateFailsAndKeepsTheHandle) {
  KPixelShader shader;
  // A made-up handle that no device gave out. It must survive both failures, and no release of 7
  // may be recorded: create checks what it needs before it gives up the old shader.
  shader.handle = 7;
  EXPECT_FALSE(shader.create());
  EXPECT_EQ(shader.handle, 7u);
  const uint32_t code[] = {11};
  shader.byteCode = code;
  KPixelShader::setupDevice(nullptr);
  EXPECT_FALSE(shader.create());
  EXPECT_EQ(shader.handle, 7u);
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(PixelShaders, AResetReleasesAndRemakesTheKeptShadersInListOrder) {
  const uint32_t codeA[] = {1}, codeB[] = {2};
  KPixelShader a, b;
  a.byteCode = codeA;
  b.byteCode = codeB;
  KPixelShader::shaderList() = {&a, &b};
  KPixelShader::restoreAll();
  EXPECT_EQ(a.handle, 100u);
  EXPECT_EQ(b.handle, 101u);
  device.calls.clear();
  KPixelShader::releaseAll();
  // The zero handle matters to the next step: restoreAll finds nothing to give back, so the
  // expected calls hold no release between the two creates.
  EXPECT_EQ(a.handle, 0u);
  EXPECT_EQ(b.handle, 0u);
  KPixelShader::restoreAll();
  const std::vector<std::string> expected = {"release 100", "release 101", "create 1", "create 2"};
  EXPECT_EQ(device.calls, expected);
  // Creating again over a live object gives the old one back first.
  device.calls.clear();
  EXPECT_TRUE(a.create());
  // The second restoreAll handed out 102 and 103, so the live object given back here is 102.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"release 102", "create 1"}));
}

TEST_F(PixelShaders, ARefusedShaderIsLeftWithoutAHandle) {
  const uint32_t code[] = {5};
  KPixelShader shader;
  shader.byteCode = code;
  device.refuse = true;
  // The device wrote 0 into the handle as it refused, and release then skips the device, which
  // leaves the create as the only call.
  EXPECT_FALSE(shader.create());
  EXPECT_EQ(shader.handle, 0u);
  shader.release();
  EXPECT_EQ(device.calls, (std::vector<std::string>{"create 5"})) << "nothing to give back";
}

}  // namespace
