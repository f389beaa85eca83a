// The back end of KSound for builds without a sound device: the device is never set up, so
// every voice creation, and with it every load, fails, and the rest does nothing.
#include "KSound.h"

bool KSound::hasDevice() { return false; }
bool KSound::initDevice() { return false; }
void KSound::releaseDevice() {}

bool KSound::createVoice(int, uint32_t, bool) { return false; }
void KSound::clearVoice(int, uint32_t) {}
bool KSound::fillVoice(int) { return false; }
void KSound::releaseNotify() {}
void KSound::releaseVoices() {}
void KSound::restoreVoices() {}

void KSound::playSample() {}
void KSound::setVolume(int32_t newVolume) { volume = clampSoundVolume(newVolume); }
void KSound::setPan(int32_t) {}
bool KSound::isPlaying() { return false; }

void KSound::playStream(bool) {}
void KSound::stopThread() {
  streamReady = 0;
  stopRequest = 1;
}
bool KSound::startThread() { return false; }
void KSound::streamThreadProc() {}
void KSound::fillHalfFromOgg(int) {}
void KSound::stopStreamAtEnd() {}
