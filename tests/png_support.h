// What the PNG tests share: tests/png_probe.py, the outside reader of PNG
// chunks (a few lines of Python) and pixels (PIL), and palettes handed to
// Python.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/driver.h"

namespace zeb::testing {

struct PngProbe {
  bool valid = false;
  uint32_t width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  std::vector<uint8_t> plte, trns;
  int pilTransparency = -1;  // the one transparent index, -1 none, -2 several
  bool hasGrab = false, grabBeforeImage = false;
  int32_t grabX = 0, grabY = 0;
  std::string mode;             // PIL's
  std::vector<uint8_t> pixels;  // PIL's bytes
};

// Runs the probe on files or folders (one Python run for all of them).
void RunPngProbe(const std::vector<std::string>& paths);
// The result for one file, after RunPngProbe.
PngProbe ReadPngProbe(const std::string& path);

// A palette (768 bytes) as hexadecimal text, for the Python scripts.
std::string PaletteHex(const uint8_t* palette);

}  // namespace zeb::testing
