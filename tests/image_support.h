// Helpers of the graphics tests: a WAD opened as the program opens it, the
// lumps classified as pictures or flats, outside decoders run through
// python3-PIL and netpbm, and the scratch folder as current directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/driver.h"

namespace zeb::testing {

// Runs a shell command and returns its standard output.
std::string Shell(const std::string& command);
// Runs a Python script (Debian's python3 with PIL) with arguments.
std::string Python(const ScratchDir& dir, const std::string& script, const std::vector<std::string>& arguments);

// Resets the globals, allocates the work buffers, opens wad as OpenWad and
// reads its directory.
void LoadWad(const char* wad);

struct GraphicLump {
  int index;
  std::string name;
  int32_t offset;
  int32_t size;
  int kind;  // 1 picture, 2 flat
};
// The lumps of the open WAD that the classification calls graphics: first
// two words 1..320 and 1..200 with a size above 0, or a size of 4096/4160;
// withLarge adds the whole pictures up to 4096 x 4096 beyond those.
std::vector<GraphicLump> GraphicLumps(bool withLarge = false);
// Entry index of a name, or -1.
int FindLump(const std::string& name);
// The lump's bytes.
std::vector<uint8_t> LumpBytes(int index);

// The current directory becomes dir for the object's life.
class InDirectory {
 public:
  explicit InDirectory(const ScratchDir& dir);
  ~InDirectory();

 private:
  std::filesystem::path before_;
};

// A decoded image: size, palette indices and an 8-bit RGB palette.
struct DecodedImage {
  int width = 0, height = 0;
  std::string mode;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> palette;
};
// Decodes a GIF or PCX file with PIL.
DecodedImage DecodeWithPil(const ScratchDir& dir, const std::string& file);
// Decodes a P6 PPM (as netpbm's giftopnm and pcxtoppm write it) into RGB.
bool ReadPpm(const std::string& text, int& width, int& height, std::vector<uint8_t>& rgb);

}  // namespace zeb::testing
