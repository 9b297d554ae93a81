// The GIF and PCX export: exact bytes where they are fixed, and pixels and
// palette as independent decoders (PIL, netpbm) read them back.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>

#include "tests/image_support.h"
#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/core/settings.h"
#include "zeb/image/gif_writer.h"
#include "zeb/image/image_export.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/ui/line_editor.h"
#include "zeb/view/graphics.h"

namespace zeb::testing {
namespace {

// Names longer than 12 characters are cut to 12. The memset leaves zeros after the copied text,
// because strncpy writes no terminator when it copies a full 12 characters.
void SetOutfile(const std::string& name) {
  std::memset(FirstFieldText, 0, sizeof FirstFieldText);
  std::strncpy(FirstFieldText, name.c_str(), 12);
}

// The palette as the files must carry it: 6-bit values v as v * 4 + 3, with
// 247 cyan.
std::vector<uint8_t> ScaledDoomPalette() {
  std::vector<uint8_t> palette(768);
  // Each 6-bit entry v becomes v * 4 + 3, so 0 gives 3 and 63 gives 255.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(DoomPalette[i] * 4 + 3);
  // Entry 247 is forced to (3, 255, 255), which is 0, 63, 63 scaled the same way. It does not
  // depend on what DoomPalette holds there at the time.
  palette[247 * 3] = 3;
  palette[247 * 3 + 1] = 255;
  palette[247 * 3 + 2] = 255;
  return palette;
}

struct TestImage {
  std::string name;
  int width, height;
};

// Fills WorkBufferA with the test images the writers are checked on.
void PaintImage(const std::string& name, int& width, int& height, unsigned seed = 1) {
  // Everything outside the painted width and height stays colour 247. A fixed seed makes every
  // image the same on each run.
  std::fill(WorkBufferA.begin(), WorkBufferA.end(), 247);
  std::mt19937 random(seed);
  if (name == "1x1") {
    width = height = 1;
    WorkBufferA[0] = 5;
  } else if (name == "flat") {
    width = 320, height = 200;
    std::fill(WorkBufferA.begin(), WorkBufferA.end(), 96);
  } else if (name == "noise") {
    width = 320, height = 200;
    for (auto& pixel : WorkBufferA) pixel = static_cast<uint8_t>(random());
  } else if (name == "few") {  // few colours: long strings, the pool fills first
    width = 320, height = 200;
    // Only the values 200, 201 and 202 occur.
    for (auto& pixel : WorkBufferA) pixel = static_cast<uint8_t>(random() % 3 + 200);
  } else if (name == "runs") {  // runs of random length and colour
    width = 320, height = 200;
    for (size_t i = 0; i < WorkBufferA.size();) {
      // Runs are 1 to 70 pixels long. The last run is cut short at the buffer's end.
      size_t run = random() % 70 + 1;
      uint8_t value = static_cast<uint8_t>(random());
      for (; run > 0 && i < WorkBufferA.size(); --run) WorkBufferA[i++] = value;
    }
  } else if (name.rfind("clear", 0) == 0) {
    // Short runs of n colours: the pool fills when the next code would need
    // one bit more (n = 233, 240, 254), the case a clear must widen for.
    width = 320, height = 200;
    // "clear240" gives 240 colours. Seeding with 1000 + colours gives each clear image its own
    // fixed pattern, whatever seed is passed.
    int colours = std::stoi(name.substr(5));
    std::mt19937 r(1000 + colours);
    for (size_t i = 0; i < WorkBufferA.size();) {
      // Runs of 1 to 3 pixels keep many short strings entering the code table.
      int run = r() % 3 + 1;
      uint8_t value = static_cast<uint8_t>(r() % colours);
      while (run-- && i < WorkBufferA.size()) WorkBufferA[i++] = value;
    }
  } else if (name == "odd") {  // odd width, high values that need run bytes
    // With x below 33, the high values run from 0xC0 to 0xE0. PCX must write those with a run byte
    // because their top two bits are set.
    width = 33, height = 7;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) WorkBufferA[y * 320 + x] = static_cast<uint8_t>(random() % 2 ? 0xC0 + x : x);
  } else {  // a real sprite, drawn the way the export draws it
    int index = FindLump(name);
    ASSERT_GE(index, 0) << name;
    GraphicKind = 1;
    auto bytes = LumpBytes(index);
    // A picture lump begins with its width and height as little-endian 16-bit words.
    width = bytes[0] | bytes[1] << 8;
    height = bytes[2] | bytes[3] << 8;
    DrawPicture(ResourceDirectory[index].offset, 0, 0, 0, 0, 320, 200, WorkBufferA.data());
  }
}

class ImageExportTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadWad(kFreedoom2); }
  ScratchDir dir;
};

TEST_F(ImageExportTest, OnePixelGifHasTheExactBytes) {
  InDirectory in(dir);
  int width, height;
  PaintImage("1x1", width, height);
  SetOutfile("ONE.GIF");
  WriteImageFile(width, height);
  std::vector<uint8_t> bytes = dir.Read("ONE.GIF");

  std::vector<uint8_t> palette = ScaledDoomPalette();
  std::set<uint8_t> distinct(palette.begin(), palette.end());
  // The smallest r with 2^r at least the number of distinct palette bytes. Scaled entries are v *
  // 4 + 3 for v up to 63, so there are at most 64 distinct bytes and r is at most 6.
  int resolution = 1;
  while ((1u << resolution) < distinct.size()) ++resolution;
  std::vector<uint8_t> expected = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0};
  // 0x80 marks a global table, bits 4 to 6 hold the colour resolution less one, and 7 means
  // 2^(7+1) = 256 entries.
  expected.push_back(static_cast<uint8_t>(0x80 | (resolution - 1) << 4 | 7));
  // Background index 0, then aspect byte 0.
  expected.push_back(0);
  expected.push_back(0);
  expected.insert(expected.end(), palette.begin(), palette.end());
  // Image descriptor at (0, 0), size 1 by 1, with no local table or interlace. The final 8 is the
  // LZW minimum code size.
  expected.insert(expected.end(), {',', 0, 0, 0, 0, 1, 0, 1, 0, 7, 8});
  // Clear (256), the pixel 5, end (257): three 9-bit codes in four bytes.
  uint32_t bits = 256 | 5u << 9 | 257u << 18;
  // The 27 bits of the three codes fit in four little-endian bytes, after a sub-block length of 4.
  expected.insert(expected.end(), {4, uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)});
  // A zero-length block ends the image data, and ';' ends the file.
  expected.insert(expected.end(), {0, ';'});
  EXPECT_EQ(bytes, expected);
  // 0xD7 is the packed byte with a resolution field of 5, that is, at most 6 bits.
  EXPECT_LE(expected[10], 0xD7);
  // The scratch table is black again and entry 247 follows the setting.
  EXPECT_EQ(std::count(BlackPalette, BlackPalette + 768, 0), 768);
  EXPECT_EQ(DoomPalette[247 * 3 + 1], 0);
}

// Walks the sub-blocks of the first image; returns their sizes.
std::vector<int> SubBlockSizes(const std::vector<uint8_t>& gif) {
  // 13 bytes of header and screen descriptor, 768 of global table, 10 of image descriptor and 1 of
  // code size bring `at` to the first sub-block length.
  size_t at = 13 + 768 + 11;
  std::vector<int> sizes;
  // Stops at the zero-length terminator, or at the end of a truncated file.
  while (at < gif.size() && gif[at] != 0) {
    sizes.push_back(gif[at]);
    at += gif[at] + 1;
  }
  return sizes;
}

TEST_F(ImageExportTest, GifAndPcxDecodeToTheSamePixelsAndPaletteWithPilAndNetpbm) {
  InDirectory in(dir);
  const std::vector<uint8_t> palette = ScaledDoomPalette();
  for (std::string image : {"1x1", "flat", "noise", "few", "runs", "odd", "TROOA1", "CYBRA1"}) {
    for (std::string extension : {".GIF", ".pcx"}) {
      int width, height;
      PaintImage(image, width, height);
      std::string file = "OUT" + extension;
      SetOutfile(file);
      WriteImageFile(width, height);
      SCOPED_TRACE(image + extension);

      DecodedImage decoded = DecodeWithPil(dir, file);
      ASSERT_EQ(decoded.width, width);
      ASSERT_EQ(decoded.height, height);
      EXPECT_EQ(decoded.mode, "P");
      std::vector<uint8_t> expected;
      // The image is the top-left width by height part of the 320-wide buffer.
      for (int y = 0; y < height; ++y)
        expected.insert(expected.end(), WorkBufferA.begin() + y * 320, WorkBufferA.begin() + y * 320 + width);
      EXPECT_TRUE(decoded.pixels == expected);
      EXPECT_TRUE(decoded.palette == palette);

      std::string tool = extension == ".GIF" ? "giftopnm" : "pcxtoppm";
      std::vector<uint8_t> rgb;
      int w = 0, h = 0;
      // The path is single-quoted for the shell. Tool messages on stderr are dropped, so only the
      // PPM output is parsed.
      ASSERT_TRUE(ReadPpm(Shell(tool + " '" + (dir / file).string() + "' 2>/dev/null"), w, h, rgb)) << tool;
      ASSERT_EQ(w, width);
      ASSERT_EQ(h, height);
      bool same = true;
      // Each decoded RGB triple must equal the palette entry of the expected index.
      for (size_t i = 0; i < expected.size(); ++i)
        same = same && std::memcmp(&rgb[i * 3], &palette[expected[i] * 3], 3) == 0;
      EXPECT_TRUE(same) << tool;

      if (extension == ".GIF") {
        std::vector<int> sizes = SubBlockSizes(dir.Read(file));
        ASSERT_FALSE(sizes.empty());
        // Every sub-block but the last holds 251 or 252 bytes. The last may be shorter.
        for (size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_TRUE(sizes[i] == 251 || sizes[i] == 252) << sizes[i];
        EXPECT_LE(sizes.back(), 252);
      }
    }
  }
}

// The encoder's table clears depend on the pool and the code count; images
// of many kinds bring them at every point of the code widths, and each must
// decode exactly.
TEST_F(ImageExportTest, GifOfManyNoisyImagesDecodesExactly) {
  InDirectory in(dir);
  // Prints one line per file: the decoded pixel indices in lowercase hex.
  std::string script = R"(
import sys
from PIL import Image
for f in sys.argv[1:]:
    im = Image.open(f); im.load()
    sys.stdout.write(im.tobytes().hex() + '\n')
)";
  std::vector<std::string> files;
  std::vector<std::vector<uint8_t>> expected;
  int n = 0;
  for (std::string image : {"noise", "few", "runs", "clear233", "clear240", "clear254"}) {
    // The clear images get one seed each and the others twelve, giving 3 * 12 + 3 = 39 files.
    for (unsigned seed = 1; seed <= (image[0] == 'c' ? 1u : 12u); ++seed) {
      int width, height;
      PaintImage(image, width, height, seed);
      std::string file = "N" + std::to_string(n++) + ".GIF";
      SetOutfile(file);
      WriteImageFile(width, height);
      files.push_back((dir / file).string());
      // These images are all 320 by 200, so the whole buffer is the expected pixels.
      expected.emplace_back(WorkBufferA.begin(), WorkBufferA.end());
    }
  }
  std::istringstream out(Python(dir, script, files));
  for (size_t i = 0; i < files.size(); ++i) {
    std::string line;
    std::getline(out, line);
    std::string want;
    static const char* kHex = "0123456789abcdef";
    // Lowercase digits match the output of Python's bytes.hex().
    for (uint8_t b : expected[i]) want += {kHex[b >> 4], kHex[b & 15]};
    EXPECT_TRUE(line == want) << files[i];
  }
}

TEST_F(ImageExportTest, PcxHasItsHeaderRunsAndPaletteTrailer) {
  InDirectory in(dir);
  struct Case {
    int width, height;
    std::vector<uint8_t> row;
    std::vector<uint8_t> encoded;
  };
  const Case cases[] = {
      {64, 1, std::vector<uint8_t>(64, 5), {0xC0 + 63, 5, 5}},
      {64, 1, std::vector<uint8_t>(64, 200), {0xC0 + 63, 200, 0xC1, 200}},
      {1, 2, {7}, {7, 7}},
      {1, 2, {0xC0}, {0xC1, 0xC0, 0xC1, 0xC0}},
      {5, 1, {1, 2, 2, 0xFF, 3}, {1, 0xC2, 2, 0xC1, 0xFF, 3}},
  };
  for (const Case& c : cases) {
    std::fill(WorkBufferA.begin(), WorkBufferA.end(), 0);
    for (int y = 0; y < c.height; ++y) std::copy(c.row.begin(), c.row.end(), WorkBufferA.begin() + y * 320);
    // The mixed-case extension still selects PCX.
    SetOutfile("t.PcX");
    WriteImageFile(c.width, c.height);
    std::vector<uint8_t> bytes = dir.Read("t.PcX");
    // 128-byte header, the run data, the marker byte 12 and the 768-byte palette.
    ASSERT_EQ(bytes.size(), 128 + c.encoded.size() + 769);
    auto word = [&](int at) { return bytes[at] | bytes[at + 1] << 8; };
    // Bytes 0 to 3 are the PCX signature, version 5, RLE encoding and 8 bits per pixel.
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 8);
    EXPECT_EQ(word(4), 0);
    EXPECT_EQ(word(8), c.width - 1);
    EXPECT_EQ(word(10), c.height - 1);
    // The words at 12 and 14 carry the width and height.
    EXPECT_EQ(word(12), c.width);
    EXPECT_EQ(word(14), c.height);
    // One plane, with width bytes per line.
    EXPECT_EQ(bytes[65], 1);
    EXPECT_EQ(word(66), c.width);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 128, bytes.end() - 769), c.encoded);
    EXPECT_EQ(bytes[bytes.size() - 769], 12);
    std::vector<uint8_t> trailer(bytes.end() - 768, bytes.end());
    EXPECT_TRUE(trailer == ScaledDoomPalette());
    EXPECT_EQ(trailer[247 * 3 + 1], 255);
  }
}

TEST_F(ImageExportTest, NameChoosesTheFormatAndPaletteChoiceDoesNotMatter) {
  InDirectory in(dir);
  // The palette choice settings change, but the files must still carry the scaled Doom palette.
  Settings[kPaletteChoice] = 1;
  Settings[kWindowAndRealPalette] = 2;
  ApplyDerivedValues();
  int width, height;
  PaintImage("1x1", width, height);
  const char* const kGif = "GIF";
  const char* const kPcx = "\x0a";
  const char* const kPng = "\x89PNG";
  struct Case {
    const char* name;
    uint8_t primary;  // "Primary graphic format": 1 GIF, 2 PCX, 3 PNG
    const char* magic;
  };
  // A name that asks for no format gets the primary one, under that name.
  const Case cases[] = {{"A.GIF", 1, kGif},  {"B.g", 1, kGif},     {"C.x.pcx", 1, kPcx}, {"D.P.G", 1, kPcx},
                        {"E.TXT", 1, kGif},  {"FGIF", 1, kGif},    {"G..GIF", 1, kGif},  {"myimp", 2, kPcx},
                        {"my.bmp", 2, kPcx}, {"myimp2", 3, kPng},  {"my2.bmp", 3, kPng}, {"H.GIF", 3, kGif},
                        {"I.pcx", 3, kPcx},  {"J.png", 1, kPng},   {"K.PNG", 2, kPng}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings[kPrimaryGraphicFormat] = c.primary;
    SetOutfile(c.name);
    EXPECT_TRUE(WriteImageFile(width, height));
    ASSERT_TRUE(std::filesystem::exists(dir / c.name));
    std::vector<uint8_t> bytes = dir.Read(c.name);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + std::strlen(c.magic)), c.magic);
    // The PNG palette is not inspected.
    if (c.magic == kPng) continue;
    // The Doom palette, whatever the palette choice.
    size_t table = c.magic == kGif ? 13 : bytes.size() - 768;
    EXPECT_TRUE(std::vector<uint8_t>(bytes.begin() + table, bytes.begin() + table + 768) == ScaledDoomPalette());
  }
  // Puts the primary format back to GIF for the tests that follow.
  Settings[kPrimaryGraphicFormat] = 1;
  // With YES the background is cyan again afterwards.
  EXPECT_EQ(DoomPalette[247 * 3 + 1], 63);
}

TEST_F(ImageExportTest, GifWriterStateRules) {
  InDirectory in(dir);
  uint8_t map[6] = {0, 0, 0, 255, 255, 255};
  // Writing or closing before GifCreate returns -1.
  EXPECT_EQ(GifWriteImage(1, 1, 0, 0, false, 0, nullptr), -1);
  EXPECT_EQ(GifClose(), -1);
  // A path whose folder is missing gives -2.
  EXPECT_EQ(GifCreate(1, 1, 2, map, 0, "nodir/x.gif"), -2);
  ASSERT_EQ(GifCreate(1, 1, 2, map, 0, "A.GIF"), 0);
  // A second create while a file is open returns -1 and creates no file.
  EXPECT_EQ(GifCreate(1, 1, 2, map, 0, "B.GIF"), -1);
  EXPECT_FALSE(std::filesystem::exists(dir / "B.GIF"));
  EXPECT_EQ(GifClose(), 0);
  // The bits needed for a count of values, at least 1: 3 needs 2 and 129 needs 8.
  EXPECT_EQ(BitsForCount(1), 1);
  EXPECT_EQ(BitsForCount(2), 1);
  EXPECT_EQ(BitsForCount(3), 2);
  EXPECT_EQ(BitsForCount(4), 2);
  EXPECT_EQ(BitsForCount(129), 8);
  EXPECT_EQ(BitsForCount(256), 8);
}

TEST_F(ImageExportTest, InterlacedGifWithLocalTableDecodes) {
  InDirectory in(dir);
  int width, height;
  PaintImage("runs", width, height, 7);
  // Masking to 0 to 15 keeps every index inside the 16-entry local map.
  for (auto& pixel : WorkBufferA) pixel &= 15;
  std::vector<uint8_t> map(16 * 3);
  // Local map entries are i * 5, which stay within 0 to 235.
  for (int i = 0; i < 48; ++i) map[i] = static_cast<uint8_t>(i * 5);
  ASSERT_EQ(GifCreate(37, 23, 256, DoomPalette, 8, "I.GIF"), 0);
  // An interlaced image with its own table: PIL must return the rows in display order, checked
  // against the buffer's top-left 37 by 23 pixels.
  ASSERT_EQ(GifWriteImage(37, 23, 0, 0, true, 16, map.data()), 0);
  ASSERT_EQ(GifClose(), 0);
  DecodedImage decoded = DecodeWithPil(dir, "I.GIF");
  ASSERT_EQ(decoded.width, 37);
  ASSERT_EQ(decoded.height, 23);
  std::vector<uint8_t> expected;
  for (int y = 0; y < 23; ++y) expected.insert(expected.end(), WorkBufferA.begin() + y * 320, WorkBufferA.begin() + y * 320 + 37);
  EXPECT_TRUE(decoded.pixels == expected);
}

}  // namespace
}  // namespace zeb::testing
