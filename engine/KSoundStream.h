// The music stream's refill, portable: the Ogg Vorbis decoder over the compressed file held in
// memory, and the rule by which a half of the stream voice is written once it has been played:
// the next decoded samples straight into the locked half, silence after the end, the stream again
// from its start when it loops, a silent half for a decoding error, and the half after whose
// playing a stream played once stops. The voice itself is the back end's (DirectSound's buffer in
// platform/KSoundDS.cpp); the rule reaches it through KStreamVoice, so the tests and the fuzz
// target run the very refill a player's music runs, on a voice that records what it is given.
#pragma once

#include <atomic>
#include <cstdint>

#include "KSoundFormat.h"

/** What the refill needs of the stream voice: a ring of two halves of K_HALF_BYTES. */
class KStreamVoice {
 public:
  /** Bytes of the voice handed out for writing; the device may hand out fewer than asked. */
  struct Locked {
    uint8_t* part = nullptr;
    uint32_t partBytes = 0;
    uint8_t* wrap = nullptr;  ///< the rest when the range wraps round the voice's end
    uint32_t wrapBytes = 0;
  };
  /** Locks `bytes` at `offset`; false when the device has lost the voice's memory. */
  virtual bool lock(uint32_t offset, uint32_t bytes, Locked* out) = 0;
  virtual void unlock(const Locked& locked) = 0;
  /** A lock found the memory lost: get it back (the next refill writes it again). */
  virtual void restore() = 0;
  /** A stream played once has been played to its end: stop, silence the voice, position 1. */
  virtual void stopAtEnd() = 0;

 protected:
  ~KStreamVoice() = default;
};

/**
 * The decoder and the refill state of one stream. The main thread opens, rewinds and starts it
 * while no refill thread runs; from then on only the refill thread calls refillHalf.
 */
class KMusicStream {
 public:
  static constexpr uint32_t K_HALF_BYTES = 65536;

  KMusicStream() = default;
  ~KMusicStream();
  KMusicStream(const KMusicStream&) = delete;
  KMusicStream& operator=(const KMusicStream&) = delete;

  /**
   * Opens the decoder on the compressed file, `size` bytes at `data`, which must stay until
   * close. False, and closed, when it is no Ogg Vorbis stream of a format a voice takes.
   */
  bool open(const uint8_t* data, uint32_t size);
  void close();
  bool isOpen() const { return decoderOpen; }
  /** The stream's 16-bit PCM format (while open). */
  const KWaveFormat& format() const { return streamFormat; }

  /**
   * Back to the stream's start. After a decoding error, or when the seek fails, the decoder is
   * opened afresh instead, since libvorbisfile cannot be read safely after either; false when it
   * does not open again as it did at first, and the stream is then closed and silent.
   */
  bool rewind();
  /** Before the refills of a play start: from the stream's start, nothing ended. */
  void beginPlay();

  /**
   * Writes half `half` (0 or 1) of the voice, which has just been played: zeroes it and decodes
   * into it until it is full, the stream ends, a decoding error comes or `stopRequest` is 1. At
   * the end a looping stream rewinds (the rest of the half stays silent, the next refill starts
   * again from the stream's start); a stream played once marks the half that holds its end, or
   * the half playing now when nothing was decoded into this one, and when that half has been
   * played the voice is stopped (stopAtEnd) and the decoder rewound. After a decoding error the
   * whole half is silent. A lost voice is restored and nothing is decoded.
   */
  void refillHalf(KStreamVoice& voice, int half, bool loop, const std::atomic<uint8_t>& stopRequest);

  /**
   * The next decoded bytes, at most `bytes` (at most K_HALF_BYTES), as the refill takes them:
   * the count, 0 at the end of the stream or of the part in the stream's format, below 0 after a
   * decoding error.
   */
  long decode(uint8_t* out, uint32_t bytes);

  /** A stream played once has been played to its end and the voice stopped. */
  bool hasEnded() const { return ended; }

 private:
  OggVorbis_File* decoder = nullptr;
  bool decoderOpen = false;
  /** The decoder reported an error since it was opened: it must not be read again. */
  bool decoderFailed = false;
  KMemorySource source{};
  KWaveFormat streamFormat{};
  bool ended = false;
  /** The half that holds the end of a stream played once; -1 while the end is not reached. */
  int endHalf = -1;
};
