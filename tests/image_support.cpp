/*
 * Implements the graphics-test helpers: shell and python3 runs whose standard output is collected,
 * a WAD opened through the program's own startup steps, lump listing and reading through the
 * globals OpenWad, EntryCount and ResourceDirectory, a scoped current directory, and decoding
 * through PIL and of P6 data. LoadWad must run before GraphicLumps, FindLump or LumpBytes, which
 * seek in the file it opened. Each Python call rewrites script.py in the scratch folder before
 * running it.
 */
#include "tests/image_support.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "zeb/browser/classify.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/core/startup.h"
#include "zeb/core/wad_directory.h"
#include "zeb/view/picture_format.h"

namespace zeb::testing {

std::string Shell(const std::string& command) {
  // pclose is the deleter, so the pipe is closed on every return; if popen fails the result is
  // empty.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char buffer[65536];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

std::string Python(const ScratchDir& dir, const std::string& script, const std::vector<std::string>& arguments) {
  std::string path = (dir / "script.py").string();
  // The temporary stream flushes and closes at the end of this statement, before the script is
  // run.
  std::ofstream(path) << script;
  std::string command = "/usr/bin/python3 '" + path + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  return Shell(command);
}

void LoadWad(const char* wad) {
  ResetGlobals();
  SetDefaultSettings();
  ApplyDerivedValues();
  AllocateWorkBuffers();
  OpenWad = platform::DosFile::Open(wad, "rb");
  ReadPNames = 0;
  QuietLoad = 1;
  if (OpenWad) ReadWadDirectory();
  GraphicKind = 0;
}

std::vector<GraphicLump> GraphicLumps(bool withLarge) {
  std::vector<GraphicLump> lumps;
  for (int i = 0; i < EntryCount; ++i) {
    const WadDirEntry& entry = ResourceDirectory[i];
    uint8_t head[4] = {};
    OpenWad->Seek(entry.offset);
    OpenWad->Read(head, 4);
    // The first two little-endian words are sign-extended, so values above 32767 turn negative and
    // fail the range checks below.
    int width = static_cast<int16_t>(head[0] | head[1] << 8);
    int height = static_cast<int16_t>(head[2] | head[3] << 8);
    // A 4160-byte lump is measured as a 4096-byte flat.
    int32_t size = entry.size == 4160 ? 4096 : entry.size;
    bool picture = width >= 1 && width <= 320 && height >= 1 && height <= 200 && size != 0;
    static const char* kLevel[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                   "SSECTORS", "NODES",    "SECTORS",  "REJECT",   "BLOCKMAP"};
    bool level = false;
    for (const char* name : kLevel) level = level || std::strcmp(name, entry.name) == 0;
    if (level) continue;
    // A 4096-byte lump is a flat unless its words make a picture other than 64 x 64: words 64,64
    // give kind 2, while words 32,128 fall through to kind 1.
    if (size == 4096 && !(picture && !(width == 64 && height == 64)))
      lumps.push_back({i, entry.name, entry.offset, entry.size, 2});
    else if (picture)
      lumps.push_back({i, entry.name, entry.offset, entry.size, 1});
    else if (withLarge && width >= 1 && width <= kMaxPictureSide && height >= 1 && height <= kMaxPictureSide) {
      // Only reached with withLarge; the whole lump must pass IsValidPicture.
      const std::vector<uint8_t> bytes = LumpBytes(i);
      if (IsValidPicture(bytes.data(), static_cast<int64_t>(bytes.size())))
        lumps.push_back({i, entry.name, entry.offset, entry.size, 1});
    }
  }
  return lumps;
}

int FindLump(const std::string& name) {
  for (int i = 0; i < EntryCount; ++i)
    if (name == ResourceDirectory[i].name) return i;
  return -1;
}

std::vector<uint8_t> LumpBytes(int index) {
  std::vector<uint8_t> bytes(ResourceDirectory[index].size);
  OpenWad->Seek(ResourceDirectory[index].offset);
  // Shrinks to the bytes actually read, so a lump running past the file's end comes back short.
  bytes.resize(OpenWad->Read(bytes.data(), bytes.size()));
  return bytes;
}

InDirectory::InDirectory(const ScratchDir& dir) : before_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir.path());
}
InDirectory::~InDirectory() { std::filesystem::current_path(before_); }

DecodedImage DecodeWithPil(const ScratchDir& dir, const std::string& file) {
  static const char* kScript = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
pal = im.getpalette() or []
print(im.size[0], im.size[1], im.mode)
print(bytes(pal[:768]).hex())
print(im.tobytes().hex())
)";
  std::istringstream out(Python(dir, kScript, {(dir / file).string()}));
  DecodedImage image;
  std::string palette, pixels;
  // The script prints width, height and mode, then the palette and pixels as hex, all split by
  // whitespace.
  out >> image.width >> image.height >> image.mode >> palette >> pixels;
  auto unhex = [](const std::string& text) {
    std::vector<uint8_t> bytes;
    // Two hex digits per byte; an odd last digit is dropped.
    for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
  };
  image.palette = unhex(palette);
  image.pixels = unhex(pixels);
  return image;
}

bool ReadPpm(const std::string& text, int& width, int& height, std::vector<uint8_t>& rgb) {
  std::istringstream in(text);
  std::string magic;
  int maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  if (magic != "P6" || maxValue != 255) return false;
  // Skips the single whitespace byte after the maximum value, where the binary samples begin.
  in.get();
  rgb.resize(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), rgb.size());
  // True only when all width x height x 3 bytes were read.
  return static_cast<size_t>(in.gcount()) == rgb.size();
}

}  // namespace zeb::testing
