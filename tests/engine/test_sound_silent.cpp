// Sounds without any sound device: natively, and under Wine with every audio back end
// unreachable. Every operation fails cleanly, the count of sounds stays right, and the program
// goes on silent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KSound.h"
#include "KSystem.h"
#include "sound_fixtures.h"

namespace {

// Stands in for the message box. The hook is a plain function with a user pointer, so `record` is
// static and gets its recorder back through `user`; its 1 is the answer the caller of the box
// sees.
struct BoxRecorder {
  std::vector<std::string> texts;
  static int record(void* user, const char* caption, const char* text) {
    static_cast<BoxRecorder*>(user)->texts.push_back(std::string(caption) + "|" + text);
    return 1;
  }
};

class SilentSound : public testing::Test {
 protected:
  void SetUp() override { setMessageBoxHook(BoxRecorder::record, &boxes); }
  // Runs before `boxes` is destroyed, so the global hook never points at a dead recorder.
  void TearDown() override { setMessageBoxHook(nullptr, nullptr); }
  BoxRecorder boxes;
};

TEST_F(SilentSound, EveryOperationFailsCleanly) {
  const std::string wav = soundfix::writeTempFile("silent.wav",
                                                  soundfix::pcmWav(soundfix::toneSignal(4410, 2, 44100), 2, 44100));
  const std::string ogg = soundfix::writeTempFile("silent.ogg",
                                                  soundfix::encodeOgg(soundfix::toneSignal(4410, 2, 44100), 2, 44100));
  {
    // The inner scope destroys the sound before the count is checked for 0 below.
    KSound sound;
    EXPECT_FALSE(KSound::hasDevice());
    EXPECT_EQ(KSound::getInstanceCount(), 1);
    EXPECT_FALSE(sound.isPlaying()) << "never loaded";

    // Both files are well formed, so these loads fail for want of a device and not because of
    // their contents.
    EXPECT_FALSE(sound.loadSample(wav.c_str(), 0, false, 1));
    EXPECT_FALSE(sound.loadSample(ogg.c_str(), 50, true, 3));
    EXPECT_FALSE(sound.loadStream(ogg.c_str()));
    EXPECT_TRUE(boxes.texts.empty()) << "a good stream without a device is no format error";
    sound.playSample();
    sound.playStream(true);
    sound.setPan(-150);
    sound.setVolume(150);
    // The volume is clamped and remembered even though there is no voice to apply it to.
    EXPECT_EQ(sound.getVolume(), 100);
    sound.setVolume(-5);
    EXPECT_EQ(sound.getVolume(), 0);
    EXPECT_FALSE(sound.isPlaying());

    // Sounds made while there is no device each count, and the last one brings the count to 0.
    {
      KSound second;
      KSound third;
      EXPECT_EQ(KSound::getInstanceCount(), 3);
    }
    EXPECT_EQ(KSound::getInstanceCount(), 1);
  }
  EXPECT_EQ(KSound::getInstanceCount(), 0);
  // A sound made after the count has dropped to 0 must start it again from 1.
  KSound again;
  EXPECT_EQ(KSound::getInstanceCount(), 1);
}

TEST_F(SilentSound, BadFilesFailWithoutAMessageUnlessTheStreamIsNoOgg) {
  const std::string missing = testing::TempDir() + "no-such-sound.ogg";
  const std::string empty = soundfix::writeTempFile("empty.wav", {});
  const std::string notOgg = soundfix::writeTempFile("not-ogg.ogg", soundfix::Bytes(3000, 'x'));
  KSound sound;
  EXPECT_FALSE(sound.loadSample(missing.c_str(), 80, false, 1));
  EXPECT_FALSE(sound.loadSample(empty.c_str(), 80, false, 1));
  // The same file that raises a message as a stream below fails silently as a sample.
  EXPECT_FALSE(sound.loadSample(notOgg.c_str(), 80, false, 1));
  EXPECT_FALSE(sound.loadSample(nullptr, 80, false, 1));
  EXPECT_FALSE(sound.loadStream(missing.c_str()));
  EXPECT_FALSE(sound.loadStream(nullptr));
  EXPECT_TRUE(boxes.texts.empty());

  // The file exists and can be read but is no Ogg, the one failure here that is reported to the
  // player.
  EXPECT_FALSE(sound.loadStream(notOgg.c_str()));
  ASSERT_EQ(boxes.texts.size(), 1u) << "the message comes once per failed stream";
  EXPECT_EQ(boxes.texts[0], "error|error could not detect ogg file");
  EXPECT_FALSE(sound.isPlaying());
  // Playing after a failed load must do nothing.
  sound.playStream(false);
  EXPECT_FALSE(sound.isPlaying());
}

}  // namespace
