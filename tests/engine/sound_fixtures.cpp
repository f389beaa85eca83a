/*
 * Builds WAV and Ogg Vorbis files in memory from interleaved 16-bit samples, and can put them on
 * disk for code that opens paths. A WAV grows from the inside out: samples and format become chunk
 * bodies, which are then wrapped with their sizes. The Ogg path feeds the same kind of samples
 * through libvorbis and collects the pages libogg produces. Failures are reported to the running
 * gtest test without ending it, so callers still get a return value.
 */
#include "sound_fixtures.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace soundfix {

namespace {

// Emits the lowest byte first and drops whatever lies above `bytes`: 44100 (0xAC44) in 4 bytes
// becomes 44 AC 00 00.
void putLe(Bytes& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

Bytes pcmFormatBody(int channels, int rate) {
  Bytes b;
  putLe(b, 1, 2);
  putLe(b, channels, 2);
  putLe(b, rate, 4);
  // Bytes per second, then bytes per frame: stereo at 44100 gives 176400 and 4.
  putLe(b, static_cast<uint64_t>(rate) * channels * 2, 4);
  putLe(b, channels * 2, 2);
  putLe(b, 16, 2);
  return b;
}

// Each id must hold at least four characters, as exactly four are copied.
Bytes riffWave(const std::vector<Chunk>& chunks, bool pad) {
  Bytes body;
  for (const Chunk& c : chunks) {
    body.insert(body.end(), c.id.begin(), c.id.begin() + 4);
    // A declared size changes only this field, never the body written, so a header can disagree
    // with its data.
    putLe(body, c.declaredSize >= 0 ? static_cast<uint64_t>(c.declaredSize) : c.body.size(), 4);
    body.insert(body.end(), c.body.begin(), c.body.end());
    // The pad byte is left out of the chunk's own size but counted in the RIFF size below.
    if (pad && (c.body.size() & 1)) body.push_back(0);
  }
  Bytes out = {'R', 'I', 'F', 'F'};
  // The extra 4 counts the "WAVE" tag.
  putLe(out, body.size() + 4, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes toBytes(const std::vector<int16_t>& samples) {
  Bytes b;
  b.reserve(samples.size() * 2);
  for (int16_t s : samples) putLe(b, static_cast<uint16_t>(s), 2);
  return b;
}

Bytes pcmWav(const std::vector<int16_t>& samples, int channels, int rate) {
  return riffWave({{"fmt ", pcmFormatBody(channels, rate)}, {"data", toBytes(samples)}});
}

// The weights 0.6, 0.3 and 0.1 sum to 1, so no sample exceeds `amplitude`, which must itself fit
// in 16 bits. At frame 0 with amplitude 12000, channel 0 gives 0.7 * 12000 = 8400.
std::vector<int16_t> toneSignal(int frames, int channels, int rate, int amplitude) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * channels);
  const double pi = 3.14159265358979323846;
  for (int f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / rate;
    for (int c = 0; c < channels; ++c) {
      const double base = 220.0 * (c + 1);
      const double v = 0.6 * std::cos(2 * pi * base * t) + 0.3 * std::sin(2 * pi * (base * 2.5 + 37) * t + c) +
                       0.1 * std::cos(2 * pi * 3100.0 * t);
      out[static_cast<size_t>(f) * channels + c] = static_cast<int16_t>(std::lround(v * amplitude));
    }
  }
  return out;
}

// Returns no bytes when the encoder refuses the settings. Samples beyond the last whole frame are
// ignored.
Bytes encodeOgg(const std::vector<int16_t>& samples, int channels, int rate, float quality, int serial) {
  vorbis_info info;
  vorbis_info_init(&info);
  Bytes out;
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    ADD_FAILURE() << "vorbis_encode_init_vbr refused " << channels << " channels at " << rate;
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  auto flushPages = [&](bool all) {
    ogg_page page;
    while (all ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      out.insert(out.end(), page.header, page.header + page.header_len);
      out.insert(out.end(), page.body, page.body + page.body_len);
    }
  };
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  // Forces the headers out so that audio starts on a fresh page, as Vorbis in Ogg requires.
  flushPages(true);

  const size_t frames = samples.size() / channels;
  size_t done = 0;
  bool ended = false;
  bool wroteEnd = false;
  while (!ended) {
    const size_t chunk = std::min<size_t>(1024, frames - done);
    if (chunk == 0) {
      // Ends the loop even if no packet carried the end-of-stream mark.
      if (wroteEnd) break;
      wroteEnd = true;
      // Zero samples tell libvorbis the input is over; the blocks drained below then include the
      // last one.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
      for (size_t f = 0; f < chunk; ++f) {
        for (int c = 0; c < channels; ++c) buffer[c][f] = samples[(done + f) * channels + c] / 32768.0f;
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
      done += chunk;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        flushPages(false);
        if (packet.e_o_s) ended = true;
      }
    }
  }
  flushPages(true);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// The path comes back even when opening fails; an existing file of that name is overwritten.
std::string writeTempFile(const std::string& name, const Bytes& bytes) {
  const std::string path = testing::TempDir() + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    ADD_FAILURE() << "cannot write " << path;
    return path;
  }
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

}  // namespace soundfix
