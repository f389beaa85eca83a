// What the menu music really plays under Wine, recorded through the private null sink of
// tools/wine/sound-env.sh (KELVARN_SOUND_CAPTURE, raw 44100 Hz stereo s16le): the frame loop
// runs the main menu through a window that opens and quits after some frames, with a music
// track of known level, and the recording must show it at the level of every other sound
// (power0 x 12.5), not at power0 on the 0..100 scale.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameMain.h"
#include "GameTestSupport.h"
#include "KNullRenderer.h"
#include "KSoundFormat.h"
#include "KSystem.h"
#include "Screens.h"
#include "sound_fixtures.h"

namespace {

constexpr int kRate = 44100;
constexpr size_t kFrameBytes = 4;

std::string capturePath() {
  const char* p = std::getenv("KELVARN_SOUND_CAPTURE");
  return p ? p : "";
}

size_t recordedFrames(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return 0;
  return static_cast<size_t>(((static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow) / kFrameBytes);
}

/** The largest sample magnitude of the recording from frame `from` on. */
int recordedPeak(const std::string& path, size_t from) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  _fseeki64(f, static_cast<int64_t>(from * kFrameBytes), SEEK_SET);
  int peak = 0;
  int16_t block[4096];
  size_t got = 0;
  while ((got = std::fread(block, sizeof(int16_t), 4096, f)) > 0) {
    for (size_t i = 0; i < got; ++i) peak = std::max(peak, std::abs(static_cast<int>(block[i])));
  }
  std::fclose(f);
  return peak;
}

int swallowBox(void*, const char*, const char*) { return 1; }

/** Opens, lets each loop frame last 25 ms, and quits after 60 of them. */
class PacedWindow : public KWindowNull {
 public:
  int createGameWindow(short, short, short, bool, const char*, short, short) override { return K_WINDOW_OK; }
  void flipBackBuffer(bool, bool) override {
    if (++flips > 3) Sleep(25);
    if (flips >= 3 + 60) setQuit(true);
  }
  int flips = 0;
};

TEST(MusicCapture, TheMenuTrackPlaysAtTheVolumeOfTheInterfaceSounds) {
  const std::string capture = capturePath();
  if (capture.empty()) GTEST_SKIP() << "no recording (run through tools/wine/sound-env.sh capture)";

  gametest::TempRoot root;
  root.write("data\\options.txt", "power0:4\r");
  const std::vector<int16_t> track = soundfix::toneSignal(kRate * 4, 2, kRate);
  const soundfix::Bytes ogg = soundfix::encodeOgg(track, 2, kRate);
  root.write("data\\mainmenu.ogg", std::string(ogg.begin(), ogg.end()));
  int trackPeak = 0;
  for (int16_t v : track) trackPeak = std::max(trackPeak, std::abs(static_cast<int>(v)));

  // No renderer is at work: the screens' pictures are empty ones.
  SetScreenPictureMaker([](const char*) -> KGraphic* { return new KGraphicNull(); });
  SetGameWindowMaker([](int) -> KWindow* { return new PacedWindow(); });
  void* previousUser = nullptr;
  const KMessageBoxHook previous = getMessageBoxHook(&previousUser);
  setMessageBoxHook(swallowBox, nullptr);
  const size_t start = recordedFrames(capture);
  const int result = RunGame();
  Sleep(300);  // what the sink still holds reaches the recording
  setMessageBoxHook(previous, previousUser);
  SetGameWindowMaker(nullptr);
  SetScreenPictureMaker(nullptr);
  ASSERT_EQ(result, 0);

  // power0 4: the music's volume is 50, the device's attenuation of that row.
  const double expected = trackPeak * std::pow(10.0, soundTables().volume[50] / 2000.0);
  const int peak = recordedPeak(capture, start);
  const double db = 20.0 * std::log10(std::max(peak, 1) / expected);
  std::printf("track peak %d, expected %.0f at volume 50, recorded %d (%+.1f dB)\n", trackPeak, expected, peak, db);
  EXPECT_GT(db, -3.0) << "the music is quieter than the interface sounds' volume";
  EXPECT_LT(db, 2.0);
}

}  // namespace
