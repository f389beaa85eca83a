// Sound files made at test time: WAV files written byte by byte and Ogg Vorbis files encoded
// with libvorbisenc, plus the signals they carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundfix {

using Bytes = std::vector<uint8_t>;

/** One RIFF chunk: id, the size written in its header, and its body. */
struct Chunk {
  std::string id;
  Bytes body;
  /** The size written in the header; -1 writes the body's size. */
  int64_t declaredSize = -1;
};

/** "fmt " body of 16 bytes for 16-bit PCM. */
Bytes pcmFormatBody(int channels, int rate);
/** "RIFF" size "WAVE" followed by the chunks (odd bodies padded unless `pad` is false). */
Bytes riffWave(const std::vector<Chunk>& chunks, bool pad = true);
/** A plain 16-bit PCM WAV file. */
Bytes pcmWav(const std::vector<int16_t>& samples, int channels, int rate);
Bytes toBytes(const std::vector<int16_t>& samples);

/**
 * A deterministic signal of `frames` frames: a mix of tones that differs per channel and starts
 * away from zero, at `amplitude` (peak) around 0.
 */
std::vector<int16_t> toneSignal(int frames, int channels, int rate, int amplitude = 12000);

/**
 * Encodes interleaved 16-bit samples as Ogg Vorbis (variable bit rate at `quality`). The parts of
 * a chained file (encoded files one after another) need serial numbers of their own.
 */
Bytes encodeOgg(const std::vector<int16_t>& samples, int channels, int rate, float quality = 0.4f,
                int serial = 20240607);

/** Writes a file; returns its path (in the test's temporary folder). */
std::string writeTempFile(const std::string& name, const Bytes& bytes);

}  // namespace soundfix
