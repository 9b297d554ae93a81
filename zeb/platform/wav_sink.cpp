/*
 * WavSink writes a 44-byte header with a data length of 0 on Open, appends interleaved 16-bit
 * frames on each Write, and on Close seeks back to rewrite the header with the bytes counted. Open
 * closes any file already open, and the destructor closes as well. Write before Open or after
 * Close does nothing.
 */
#include "zeb/platform/wav_sink.h"

#include <cstring>
#include <vector>

#include "zeb/platform/little_endian.h"

namespace zeb::platform {

namespace {

constexpr int kHeaderBytes = 44;
constexpr int kChannels = 2;

void BuildHeader(uint8_t* header, int rate, uint32_t dataBytes) {
  std::memcpy(header, "RIFF", 4);
  // 36 is the 44-byte header less the 8 bytes of "RIFF" and this length field.
  StoreLe32(header + 4, 36 + dataBytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  StoreLe32(header + 16, 16);
  StoreLe16(header + 20, 1);  // PCM
  StoreLe16(header + 22, kChannels);
  StoreLe32(header + 24, static_cast<uint32_t>(rate));
  // Byte rate and block align for 16-bit stereo: for example, 44100 Hz gives 176400 bytes a second
  // and 4 bytes a frame.
  StoreLe32(header + 28, static_cast<uint32_t>(rate) * kChannels * 2);
  StoreLe16(header + 32, kChannels * 2);
  StoreLe16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  StoreLe32(header + 40, dataBytes);
}

}  // namespace

bool WavSink::Open(const std::string& path, int rate) {
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  uint8_t header[kHeaderBytes];
  BuildHeader(header, rate, 0);
  std::fwrite(header, 1, sizeof header, file_);
  dataBytes_ = 0;
  rate_ = rate;
  return true;
}

void WavSink::Write(const int16_t* stereo, int frames) {
  if (file_ == nullptr || frames <= 0) return;
  // A WAV file cannot hold more than 4 GiB; recording stops there.
  const uint64_t bytes = static_cast<uint64_t>(frames) * kChannels * 2;
  // A call that would pass the limit is skipped whole, not cut to fit. This keeps 36 + dataBytes_
  // inside 32 bits.
  if (dataBytes_ + bytes > 0xFFFFFFFFu - kHeaderBytes) return;
  // Samples go through StoreLe16 so the file is little-endian on any host. The buffer's even size
  // lets used reach it exactly.
  uint8_t buffer[4096];
  size_t used = 0;
  for (int i = 0; i < frames * kChannels; ++i) {
    StoreLe16(buffer + used, static_cast<uint16_t>(stereo[i]));
    used += 2;
    if (used == sizeof buffer) {
      std::fwrite(buffer, 1, used, file_);
      used = 0;
    }
  }
  std::fwrite(buffer, 1, used, file_);
  // The cast cannot lose bits after the check above.
  dataBytes_ += static_cast<uint32_t>(bytes);
}

void WavSink::Close() {
  if (file_ == nullptr) return;
  uint8_t header[kHeaderBytes];
  BuildHeader(header, rate_, dataBytes_);
  // If the seek fails, the header keeps its data length of 0.
  if (std::fseek(file_, 0, SEEK_SET) == 0) std::fwrite(header, 1, sizeof header, file_);
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace zeb::platform
