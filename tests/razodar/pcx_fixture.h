// Small PCX files built byte by byte, for the cases real pictures do not
// show: broken headers, short data, runs across rows, filler bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace razodar::testing {

struct PcxBytes {
  std::vector<uint8_t> bytes;

  // A valid header for width x height (bytes per line = width).
  static PcxBytes Header(int width, int height) {
    PcxBytes pcx;
    pcx.bytes.assign(128, 0);
    pcx.bytes[0] = 0x0A;
    pcx.bytes[1] = 5;
    pcx.bytes[2] = 1;
    pcx.bytes[3] = 8;
    pcx.Word(8, width - 1);
    pcx.Word(10, height - 1);
    pcx.bytes[65] = 1;
    pcx.Word(66, width);
    return pcx;
  }
  PcxBytes& Word(int at, int value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    return *this;
  }
  PcxBytes& Byte(int at, uint8_t value) {
    bytes[at] = value;
    return *this;
  }
  PcxBytes& Data(std::initializer_list<uint8_t> data) {
    bytes.insert(bytes.end(), data);
    return *this;
  }
  PcxBytes& Fill(size_t count, uint8_t value) {
    bytes.insert(bytes.end(), count, value);
    return *this;
  }
  // Each pixel as one literal byte (values below C0h) or a run of one.
  PcxBytes& Pixels(const std::vector<uint8_t>& pixels) {
    for (uint8_t p : pixels) {
      if (p >= 0xC0) bytes.push_back(0xC1);
      bytes.push_back(p);
    }
    return *this;
  }
  // The marker and 256 entries, entry i = (i, 255 - i, 4 * (i % 64) + 3).
  PcxBytes& Palette() {
    bytes.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
      bytes.push_back(static_cast<uint8_t>(i));
      bytes.push_back(static_cast<uint8_t>(255 - i));
      bytes.push_back(static_cast<uint8_t>(4 * (i % 64) + 3));
    }
    return *this;
  }
  void WriteTo(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// The palette Palette() writes, as 6-bit DAC values.
inline std::vector<uint8_t> FixturePaletteDac() {
  std::vector<uint8_t> dac;
  for (int i = 0; i < 256; ++i) {
    dac.push_back(static_cast<uint8_t>(i / 4));
    dac.push_back(static_cast<uint8_t>((255 - i) / 4));
    dac.push_back(static_cast<uint8_t>(i % 64));
  }
  return dac;
}

// A fresh empty folder under the test temp folder, removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "razodar-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace razodar::testing
