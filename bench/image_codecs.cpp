// GIF and PCX encoding and decoding of 320 x 200 images and of every
// Freedoom sprite, and drawing every picture of freedoom2.wad. The companion
// script image_codecs.sh runs PIL on the same images and prints the ratios.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "zeb/app/startup.h"
#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/image/image_export.h"
#include "zeb/image/image_readers.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/ui/line_editor.h"
#include "zeb/view/graphics.h"

namespace {

using namespace zeb;

const char* kWad = "/usr/share/games/doom/freedoom2.wad";

// Width and height are the picture's own size, but the bitmap is always a full 320 x 200 screen
// (64000 bytes), which Export copies whole.
struct Image {
  int width, height;
  std::vector<uint8_t> bitmap;  // 320 x 200
};

// Noise from a linear congruential generator the PIL script repeats.
Image Noise() {
  Image image{320, 200, std::vector<uint8_t>(64000)};
  uint32_t x = 1;
  for (auto& pixel : image.bitmap) {
    // The state wraps modulo 2^32 and each pixel keeps bits 16 to 23; from x = 1 the first state
    // is 1103527590, and 1103527590 >> 16 = 16838 gives the pixel 198.
    x = x * 1103515245u + 12345u;
    pixel = static_cast<uint8_t>(x >> 16);
  }
  return image;
}

struct Setup {
  std::string folder;
  std::vector<int> pictures;  // picture lumps (as classified)
  std::vector<int> sprites;   // pictures between S_START and S_END
  Image noise, flat, titlepic;

  Setup() {
    // Memory-backed /dev/shm is preferred when writable, so file writes weigh less in the encode
    // times; otherwise /tmp is used.
    char name[] = "/dev/shm/zeb-bench-XXXXXX";
    if (access("/dev/shm", W_OK) != 0) std::strcpy(name, "/tmp/zeb-bench-XXXXXX");
    // mkdtemp fills in the XXXXXX of name in place; changing into the folder makes the relative
    // file names of Export and Decode land there.
    folder = mkdtemp(name);
    std::filesystem::current_path(folder);
    ResetGlobals();
    SetDefaultSettings();
    ApplyDerivedValues();
    // The export copies its image into WorkBufferA and the readers decode from files, so both
    // buffers must exist before any benchmark runs.
    WorkBufferA.assign(kWorkBufferSize, 0);
    CopyBuffer.assign(kCopyBufferSize, 0);
    OpenWad = DosFile::Open(kWad, "rb");
    QuietLoad = 1;
    ReadPNames = 0;
    ReadWadDirectory();
    bool inSprites = false;
    for (int i = 0; i < EntryCount; ++i) {
      const WadDirEntry& entry = ResourceDirectory[i];
      if (std::strcmp(entry.name, "S_START") == 0) inSprites = true;
      if (std::strcmp(entry.name, "S_END") == 0) inSprites = false;
      int16_t head[2] = {};
      OpenWad->Seek(entry.offset);
      OpenWad->Read(head, 4);
      // A lump counts as a picture when its first two 16-bit words fall in 1..320 and 1..200,
      // unless it is 4096 bytes (4160 is read as 4096) with a header of 64 x 64. Zero-sized lumps
      // such as S_START and S_END are never counted.
      int size = entry.size == 4160 ? 4096 : entry.size;
      bool picture = head[0] >= 1 && head[0] <= 320 && head[1] >= 1 && head[1] <= 200 && size != 0 &&
                     !(size == 4096 && head[0] == 64 && head[1] == 64);
      if (!picture) continue;
      pictures.push_back(i);
      if (inSprites) sprites.push_back(i);
    }
    noise = Noise();
    // One colour everywhere, the best case for both encoders, beside the noise and a real picture.
    flat = Image{320, 200, std::vector<uint8_t>(64000, 96)};
    titlepic = Draw(Find("TITLEPIC"));
  }
  ~Setup() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  int Find(const char* name) const {
    for (int i = 0; i < EntryCount; ++i)
      if (std::strcmp(ResourceDirectory[i].name, name) == 0) return i;
    return -1;
  }
  // A picture as the export draws it: over colour 247 at (0, 0).
  Image Draw(int index) const {
    // Sets GraphicKind to 1 before drawing; the header is read only for the stored width and
    // height, while DrawPicture paints into the bitmap filled with 247.
    GraphicKind = 1;
    Image image{0, 0, std::vector<uint8_t>(64000, 247)};
    int16_t head[2] = {};
    OpenWad->Seek(ResourceDirectory[index].offset);
    OpenWad->Read(head, 4);
    image.width = head[0];
    image.height = head[1];
    DrawPicture(ResourceDirectory[index].offset, ResourceDirectory[index].size, 0, 0, 0, 0, 320, 200,
                image.bitmap.data());
    return image;
  }
};

Setup& State() {
  static Setup setup;
  return setup;
}

// Writes one image with the export's writer; returns the file's size.
size_t Export(const Image& image, const char* name) {
  // FirstFieldText carries the file name to WriteImageFile, and the name's extension chooses GIF
  // or PCX.
  std::memcpy(WorkBufferA.data(), image.bitmap.data(), 64000);
  std::strcpy(FirstFieldText, name);
  WriteImageFile(image.width, image.height);
  return std::filesystem::file_size(name);
}

const Image& ImageByIndex(int which) {
  Setup& s = State();
  // Range 0 is noise, 1 the flat colour, and any other value TITLEPIC.
  return which == 0 ? s.noise : which == 1 ? s.flat : s.titlepic;
}

void Encode(benchmark::State& state, const char* name) {
  const Image& image = ImageByIndex(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  // Each iteration writes the same file again, so bytes ends as the size of one encoding.
  for (auto _ : state) bytes = Export(image, name);
  state.counters["bytes"] = static_cast<double>(bytes);
}
void BM_GifEncode320x200(benchmark::State& state) { Encode(state, "B.GIF"); }
void BM_PcxEncode320x200(benchmark::State& state) { Encode(state, "B.PCX"); }
// 0 noise, 1 one colour, 2 TITLEPIC
BENCHMARK(BM_GifEncode320x200)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PcxEncode320x200)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void EncodeSprites(benchmark::State& state, const char* name) {
  Setup& s = State();
  std::vector<Image> images;
  // Sprites are drawn before the loop, so only encoding is timed; bytes is the total over all
  // sprites in one pass.
  for (int index : s.sprites) images.push_back(s.Draw(index));
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const Image& image : images) bytes += Export(image, name);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["sprites"] = static_cast<double>(images.size());
}
void BM_GifEncodeAllSprites(benchmark::State& state) { EncodeSprites(state, "S.GIF"); }
void BM_PcxEncodeAllSprites(benchmark::State& state) { EncodeSprites(state, "S.PCX"); }
BENCHMARK(BM_GifEncodeAllSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxEncodeAllSprites)->Unit(benchmark::kMillisecond);

void Decode(benchmark::State& state, const char* name) {
  // The file is written once before the loop, and each iteration decodes that same file through
  // SelectedFileName.
  Export(ImageByIndex(static_cast<int>(state.range(0))), name);
  std::strcpy(SelectedFileName, name);
  // name[2] is the letter after "D.", so only names of that form choose correctly.
  bool gif = name[2] == 'G';
  for (auto _ : state) benchmark::DoNotOptimize(gif ? ReadGifFile() : ReadPcxFile(WorkBufferA.data()));
}
void BM_GifDecode320x200(benchmark::State& state) { Decode(state, "D.GIF"); }
void BM_PcxDecode320x200(benchmark::State& state) { Decode(state, "D.PCX"); }
BENCHMARK(BM_GifDecode320x200)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PcxDecode320x200)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Every picture of freedoom2.wad from the file into a 320 x 200 screen,
// centred as the viewer draws it.
void BM_DrawAllPictures(benchmark::State& state) {
  Setup& s = State();
  std::vector<uint8_t> screen(64000);
  // Only the drawing is timed: no header read or fill per picture, and the screen is not cleared
  // between pictures.
  GraphicKind = 1;
  for (auto _ : state)
    for (int index : s.pictures)
      DrawPicture(ResourceDirectory[index].offset, kCentre, kCentre, 0, 0, 320, 200, screen.data());
  state.counters["pictures"] = static_cast<double>(s.pictures.size());
}
BENCHMARK(BM_DrawAllPictures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
