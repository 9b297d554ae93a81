// The screenshot PNG encoder against PIL's decoder, on pictures made of the
// runs and values where a run-length deflate goes wrong: runs around the
// longest copy (258) and its multiples, single pixels, literals of 8 and 9
// bits, one-pixel-wide pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "razodar/png_encoder.h"
#include "tests/razodar/pcx_fixture.h"

namespace razodar::testing {
namespace {

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Whether PIL reads the PNG as exactly these pixels and palette.
bool PilReadsBack(const ScratchFolder& folder, int width, int height, const std::vector<uint8_t>& pixels,
                  const std::vector<uint8_t>& palette) {
  PngEncoder encoder;
  WriteBytes(folder / "t.png", encoder.Encode(width, height, pixels.data(), palette.data()));
  WriteBytes(folder / "t.raw", pixels);
  WriteBytes(folder / "t.pal", palette);
  const std::string dir = folder.path().string();
  const std::string command =
      "/usr/bin/python3 -c \"import sys; from PIL import Image; d = sys.argv[1]; im = Image.open(d + '/t.png'); "
      "ok = im.mode == 'P' and im.size == (" +
      std::to_string(width) + ", " + std::to_string(height) +
      ") and im.tobytes() == open(d + '/t.raw', 'rb').read() and "
      "bytes(im.getpalette()) == open(d + '/t.pal', 'rb').read(); sys.exit(0 if ok else 1)\" " +
      dir;
  return std::system(command.c_str()) == 0;
}

TEST(PngEncoderTest, PilDecodesWhatWasEncoded) {
  ScratchFolder folder;
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 7 + 3);

  // Runs of every length from 1 to 800 (across row ends), in values that
  // need 8-bit and 9-bit literal codes, and the same value as the filter byte.
  std::vector<uint8_t> runs;
  const uint8_t values[] = {0, 143, 144, 255, 7, 200};
  for (int length = 1; length <= 800; ++length)
    runs.insert(runs.end(), static_cast<size_t>(length), values[length % 6]);
  runs.resize(runs.size() - runs.size() % 320);
  EXPECT_TRUE(PilReadsBack(folder, 320, static_cast<int>(runs.size() / 320), runs, palette)) << "runs";

  // Every byte different from the one before: literals only.
  std::vector<uint8_t> noise(320 * 400);
  uint32_t state = 1;
  for (uint8_t& p : noise) p = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 16);
  EXPECT_TRUE(PilReadsBack(folder, 320, 400, noise, palette)) << "noise";

  EXPECT_TRUE(PilReadsBack(folder, 1, 1, {255}, palette)) << "one pixel";
  EXPECT_TRUE(PilReadsBack(folder, 1, 600, std::vector<uint8_t>(600, 0), palette)) << "one column";
  EXPECT_TRUE(PilReadsBack(folder, 320, 200, std::vector<uint8_t>(64000, 247), palette)) << "one colour";
}

}  // namespace
}  // namespace razodar::testing
