// The GIF and PCX readers: our own exports, files of other encoders (PIL,
// netpbm), damaged and oversized files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

#include "tests/image_support.h"
#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/image/image_export.h"
#include "zeb/image/image_readers.h"
#include "zeb/ui/line_editor.h"

namespace zeb::testing {
namespace {

void SetName(char* field, const std::string& name) {
  std::memset(field, 0, 13);
  std::strncpy(field, name.c_str(), 12);
}

int Read(const std::string& name) {
  SetName(SelectedFileName, name);
  bool gif = name.find(".G") != std::string::npos || name.find(".g") != std::string::npos;
  return gif ? ReadGifFile() : ReadPcxFile(WorkBufferA.data());
}

std::vector<uint8_t> Noise(unsigned seed, int colours = 256) {
  std::vector<uint8_t> image(64000);
  std::mt19937 random(seed);
  for (size_t i = 0; i < image.size();) {
    int run = random() % 5 == 0 ? random() % 90 + 1 : 1;
    uint8_t value = static_cast<uint8_t>(random() % colours);
    while (run-- > 0 && i < image.size()) image[i++] = value;
  }
  return image;
}

// The top-left w x h of a 320-wide bitmap.
template <typename Bitmap>
std::vector<uint8_t> Crop(const Bitmap& bitmap, int w, int h) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y) out.insert(out.end(), bitmap.begin() + y * 320, bitmap.begin() + y * 320 + w);
  return out;
}

class ImageReadersTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadWad(kFreedoom2); }
  ScratchDir dir;
};

TEST_F(ImageReadersTest, ExportsReadBackIntoTheSamePixels) {
  InDirectory in(dir);
  struct Case {
    int width, height;
  };
  for (Case c : {Case{1, 1}, Case{320, 200}, Case{57, 131}, Case{319, 3}}) {
    for (const char* name : {"X.GIF", "X.PCX"}) {
      std::vector<uint8_t> image = Noise(c.width * 1000 + c.height);
      std::copy(image.begin(), image.end(), WorkBufferA.begin());
      SetName(FirstFieldText, name);
      WriteImageFile(c.width, c.height);
      std::fill(WorkBufferA.begin(), WorkBufferA.end(), 77);
      ASSERT_EQ(Read(name), 0) << name;
      EXPECT_TRUE(Crop(WorkBufferA, c.width, c.height) == Crop(image, c.width, c.height)) << name << c.width;
      // The rest of the bitmap is left as it was.
      if (c.height < 200) {
        EXPECT_EQ(WorkBufferA[c.height * 320], 77);
      }
    }
  }
}

// PIL writes 256-colour GIF87a and GIF89a (with a graphic control extension,
// and with a comment), interlaced GIF and PCX with rows padded to even
// lengths; netpbm writes GIF its own way. Larger images are cut to 320 x 200.
TEST_F(ImageReadersTest, FilesOfOtherEncodersReadIntoTheirIndices) {
  InDirectory in(dir);
  const char* kWriter = R"(
import sys, random
from PIL import Image
args = sys.argv[1:]
for k in range(0, len(args), 3):
    name, w, h = args[k], int(args[k + 1]), int(args[k + 2])
    rnd = random.Random(k)
    data = bytearray()
    while len(data) < w * h:
        data += bytes([rnd.randrange(256)]) * (rnd.randrange(1, 40) if rnd.random() < 0.3 else 1)
    im = Image.frombytes('P', (w, h), bytes(data[:w * h]))
    im.putpalette([(i * 7 + c * 50) % 256 for i in range(256) for c in range(3)])
    if name.endswith('.gif'):
        extra = {'transparency': 5} if '89' in name else {}
        if 'note' in name:
            # Both extensions hold the byte 2Ch, the image separator.
            extra = {'transparency': 44, 'comment': b'x,y,z'}
        # PIL interlaces pictures of 16 x 16 and more unless told otherwise.
        if 'int' not in name:
            extra['interlace'] = False
        im.save(name, optimize=False, **extra)
    else:
        im.save(name)
        if 'nopal' in name:
            # The same file without the 256-colour palette at its end.
            data = open(name, 'rb').read()
            open(name, 'wb').write(data[:-769])
    sys.stdout.write(name + ' ' + open(name, 'rb').read(6).hex() + ' ' + im.tobytes().hex() + '\n')
)";
  struct Case {
    std::string name;
    int width, height;
  };
  const Case cases[] = {{"p87.gif", 320, 200},     {"p89.gif", 100, 60},    {"pbig.gif", 400, 250},
                        {"pint.gif", 80, 40},      {"pintodd.gif", 37, 21}, {"p89note.gif", 40, 30},
                        {"p.pcx", 320, 200},       {"pbig.pcx", 402, 260},  {"psmall.pcx", 6, 2},
                        {"p3x2.pcx", 3, 2},        {"podd.pcx", 57, 31},    {"pnopal.pcx", 16, 16},
                        {"pnopal2.pcx", 57, 31}};
  std::vector<std::string> arguments;
  for (const Case& c : cases) arguments.insert(arguments.end(), {c.name, std::to_string(c.width), std::to_string(c.height)});
  std::istringstream out(Python(dir, kWriter, arguments));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string name, magic, hex;
    out >> name >> magic >> hex;
    ASSERT_EQ(name, c.name);
    if (c.name.find("89") != std::string::npos) {
      EXPECT_EQ(magic, "474946383961");  // GIF89a
    }
    const std::vector<uint8_t> file = dir.Read(c.name);
    if (c.name.find("int") != std::string::npos) {
      EXPECT_TRUE(file[13 + 768 + 9] & 0x40) << "not interlaced";
    }
    if (c.name.find("pcx") != std::string::npos) {
      // Rows padded to even lengths; the palette marker only where written.
      EXPECT_EQ(file[66] | file[67] << 8, c.width + c.width % 2);
      const bool marker = file.size() >= 128 + 769 && file[file.size() - 769] == 0x0C;
      EXPECT_EQ(marker, c.name.find("nopal") == std::string::npos);
    }
    std::vector<uint8_t> pixels;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) pixels.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    ASSERT_EQ(pixels.size(), static_cast<size_t>(c.width * c.height));
    std::fill(WorkBufferA.begin(), WorkBufferA.end(), 1);
    ASSERT_EQ(Read(c.name), 0);
    int w = std::min(c.width, 320), h = std::min(c.height, 200);
    std::vector<uint8_t> expected;
    for (int y = 0; y < h; ++y) expected.insert(expected.end(), pixels.begin() + y * c.width, pixels.begin() + y * c.width + w);
    EXPECT_TRUE(Crop(WorkBufferA, w, h) == expected);
  }

  // netpbm's encoder on an image that uses all 256 colours (so that its
  // table is full size); its indices are what PIL reads from the file.
  const char* kPpm = R"(
import sys, random
rnd = random.Random(9)
cols = [bytes([i, (i * 37) % 256, 255 - i]) for i in range(256)]
px = [rnd.randrange(256) if k >= 256 else k for k in range(160 * 90)]
open('n.ppm', 'wb').write(b'P6 160 90 255\n' + b''.join(cols[p] for p in px))
)";
  Python(dir, kPpm, {});
  Shell("cd '" + dir.path().string() + "' && pamtogif n.ppm > n.gif 2>/dev/null");
  DecodedImage decoded = DecodeWithPil(dir, "n.gif");
  ASSERT_EQ(decoded.width, 160);
  ASSERT_EQ(Read("n.gif"), 0);
  EXPECT_TRUE(Crop(WorkBufferA, 160, 90) == decoded.pixels);
}

TEST_F(ImageReadersTest, DamagedGifsFailOrKeepWhatWasDecoded) {
  InDirectory in(dir);
  std::vector<uint8_t> image = Noise(5, 7);
  std::copy(image.begin(), image.end(), WorkBufferA.begin());
  SetName(FirstFieldText, "FULL.GIF");
  WriteImageFile(320, 200);
  std::vector<uint8_t> full = dir.Read("FULL.GIF");
  const size_t codeSizeAt = 13 + 768 + 10;
  ASSERT_EQ(full[codeSizeAt], 8);

  // Cut in the middle of the data: 0, the rows decoded so far, the old
  // content below.
  dir.Write("CUT.GIF", std::vector<uint8_t>(full.begin(), full.begin() + full.size() / 2));
  std::fill(WorkBufferA.begin(), WorkBufferA.end(), 250);
  ASSERT_EQ(Read("CUT.GIF"), 0);
  int rows = 0;
  while (rows < 200 && std::equal(image.begin() + rows * 320, image.begin() + rows * 320 + 320,
                                  WorkBufferA.begin() + rows * 320))
    ++rows;
  EXPECT_GT(rows, 20);
  EXPECT_LT(rows, 200);
  EXPECT_TRUE(std::all_of(WorkBufferA.begin() + rows * 320, WorkBufferA.end(), [](uint8_t p) { return p == 250; }));

  struct Case {
    const char* name;
    size_t keep;   // bytes kept of the file
    int codeSize;  // -1: unchanged
    int result;
  };
  const Case cases[] = {
      {"CS1.GIF", full.size(), 1, -20},  {"CS10.GIF", full.size(), 10, -20},  {"CS2.GIF", full.size(), 2, 0},
      {"CS9.GIF", full.size(), 9, 0},    {"HEAD.GIF", codeSizeAt, -1, -1},    {"SHORT.GIF", 700, -1, -1},
      {"EMPTY.GIF", 0, -1, -1},          {"DATA.GIF", codeSizeAt + 1, -1, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(full.begin(), full.begin() + c.keep);
    if (c.codeSize >= 0) bytes[codeSizeAt] = static_cast<uint8_t>(c.codeSize);
    dir.Write(c.name, bytes);
    EXPECT_EQ(Read(c.name), c.result) << c.name;
  }
  EXPECT_EQ(Read("NONE.GIF"), -1);
  EXPECT_EQ(Read("NONE.PCX"), -1);
}

std::vector<uint8_t> PcxHeader(int width, int height) {
  std::vector<uint8_t> header(128, 0);
  header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 8;
  header[8] = static_cast<uint8_t>(width - 1), header[9] = static_cast<uint8_t>((width - 1) >> 8);
  header[10] = static_cast<uint8_t>(height - 1), header[11] = static_cast<uint8_t>((height - 1) >> 8);
  return header;
}

TEST_F(ImageReadersTest, PcxRunsCrossChunksAndTheTrailerIsNotDecoded) {
  InDirectory in(dir);
  // 1023 single pixels, then a run byte as the last byte of the first
  // 1024-byte chunk and its value as the first byte of the next.
  std::vector<uint8_t> file = PcxHeader(320, 200);
  for (int i = 0; i < 1023; ++i) file.push_back(static_cast<uint8_t>(i % 150));
  file.push_back(0xC0 + 63);
  file.push_back(99);
  file.push_back(0xC0);  // 0xC0 is a pixel of its own
  file.push_back(0xC3);  // a run byte with nothing after it is dropped
  // A palette whose bytes look like runs.
  std::vector<uint8_t> trailer(769, 0xC5);
  trailer[0] = 0x0C;
  file.insert(file.end(), trailer.begin(), trailer.end());
  dir.Write("RUN.PCX", file);
  std::fill(WorkBufferA.begin(), WorkBufferA.end(), 7);
  ASSERT_EQ(Read("RUN.PCX"), 0);
  for (int i = 0; i < 1023; ++i) ASSERT_EQ(WorkBufferA[i], i % 150) << i;
  for (int i = 1023; i < 1023 + 63; ++i) ASSERT_EQ(WorkBufferA[i], 99) << i;
  EXPECT_EQ(WorkBufferA[1086], 0xC0);
  EXPECT_EQ(WorkBufferA[1087], 7);

  // A header alone decodes nothing; a header cut short fails.
  dir.Write("TINY.PCX", PcxHeader(4, 4));
  EXPECT_EQ(Read("TINY.PCX"), 0);
  EXPECT_EQ(WorkBufferA[0], 0);
  dir.Write("HALF.PCX", std::vector<uint8_t>(60, 0));
  EXPECT_EQ(Read("HALF.PCX"), -1);

  // Rows longer than 320 and more than 200 rows are cut to the bitmap.
  std::vector<uint8_t> big = PcxHeader(1000, 2);
  for (int row = 0; row < 300; ++row)
    for (int i = 0; i < 1000; i += 50) big.insert(big.end(), {0xC0 + 50, static_cast<uint8_t>(row % 100 + i / 50)});
  big.insert(big.end(), trailer.begin(), trailer.end());
  dir.Write("BIG.PCX", big);
  ASSERT_EQ(Read("BIG.PCX"), 0);
  EXPECT_EQ(WorkBufferA[0], 0);
  EXPECT_EQ(WorkBufferA[319], 6);
  EXPECT_EQ(WorkBufferA[199 * 320 + 319], 199 % 100 + 6);
}

}  // namespace
}  // namespace zeb::testing
