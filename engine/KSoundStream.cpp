#include "KSoundStream.h"

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <new>

KMusicStream::~KMusicStream() {
  close();
  delete decoder;
}

bool KMusicStream::open(const uint8_t* data, uint32_t size) {
  close();
  // Positions are reported as long, which holds 31 bits on Windows.
  if (data == nullptr || size == 0 || size > 0x7FFFFFFFu) return false;
  if (decoder == nullptr) decoder = new (std::nothrow) OggVorbis_File();
  if (decoder == nullptr) return false;
  source = KMemorySource{data, size, 0};
  decoderOpen = openOggDecoder(&source, decoder, &streamFormat);
  return decoderOpen;
}

void KMusicStream::close() {
  if (decoderOpen) ov_clear(decoder);
  decoderOpen = false;
  decoderFailed = false;
  source = KMemorySource{};
  ended = false;
  endHalf = -1;
}

bool KMusicStream::rewind() {
  if (!decoderOpen) return false;
  if (!decoderFailed && ov_time_seek(decoder, 0.0) == 0) return true;
  // After a decoding error or a failed seek libvorbisfile's decoder is unfit for reading: on a
  // damaged chained file the next read divides by zero in its residue decode. A decoder opened
  // afresh on the file starts at its beginning instead; should it not open as it did at first,
  // the stream falls silent.
  ov_clear(decoder);
  source.pos = 0;
  decoderFailed = false;
  KWaveFormat reopened;
  decoderOpen = openOggDecoder(&source, decoder, &reopened);
  if (decoderOpen && std::memcmp(&reopened, &streamFormat, sizeof reopened) != 0) {
    ov_clear(decoder);  // the voice was made for the format found at the load
    decoderOpen = false;
  }
  return decoderOpen;
}

void KMusicStream::beginPlay() {
  rewind();
  ended = false;
  endHalf = -1;
}

long KMusicStream::decode(uint8_t* out, uint32_t bytes) {
  if (!decoderOpen) return -1;
  if (bytes > K_HALF_BYTES) bytes = K_HALF_BYTES;
  int link = 0;
  const long n = ov_read(decoder, reinterpret_cast<char*>(out), static_cast<int>(bytes), 0, 2, 1, &link);
  if (n < 0) decoderFailed = true;
  if (n > 0 && !oggLinkFits(decoder, link, streamFormat)) {
    // A chained part in another format ends the music as the stream's end does: its samples would
    // play as noise or at the wrong speed.
    std::memset(out, 0, static_cast<size_t>(n));
    return 0;
  }
  return n;
}

void KMusicStream::refillHalf(KStreamVoice& voice, int half, bool loop, const std::atomic<uint8_t>& stopRequest) {
  if (endHalf >= 0 && half == endHalf) {
    // The half with the end of the stream has been played out.
    endHalf = -1;
    ended = true;
    voice.stopAtEnd();
    rewind();
    return;
  }

  KStreamVoice::Locked locked;
  if (!voice.lock(static_cast<uint32_t>(half) * K_HALF_BYTES, K_HALF_BYTES, &locked)) {
    voice.restore();
    return;
  }
  std::memset(locked.part, 0, locked.partBytes);
  if (locked.wrap != nullptr) std::memset(locked.wrap, 0, locked.wrapBytes);

  uint32_t got = 0;
  long last = 0;
  // After the end of a stream played once the remaining halves only play silence.
  while (endHalf < 0 && !ended && stopRequest != 1 && got < locked.partBytes) {
    last = decode(locked.part + got, locked.partBytes - got);
    if (last > 0) {
      got += static_cast<uint32_t>(last);
      continue;
    }
    // The end of the stream, or a decoding error.
    if (loop) {
      rewind();
    } else {
      // With nothing decoded into this half the end lies in the half playing now.
      endHalf = got > 0 || last < 0 ? half : 1 - half;
    }
    break;
  }
  if (last < 0) std::memset(locked.part, 0, locked.partBytes);
  voice.unlock(locked);
}
