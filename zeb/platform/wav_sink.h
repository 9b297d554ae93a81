// Records the audio output as a 16-bit stereo PCM WAV file, for users who
// want to keep what they heard and for tests that check it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zeb::platform {

class WavSink {
 public:
  ~WavSink() { Close(); }
  // False when the file cannot be created.
  bool Open(const std::string& path, int rate);
  bool IsOpen() const { return file_ != nullptr; }
  void Write(const int16_t* stereo, int frames);
  // Completes the header with the length written.
  void Close();

 private:
  FILE* file_ = nullptr;
  uint32_t dataBytes_ = 0;
  int rate_ = 0;
};

}  // namespace zeb::platform
