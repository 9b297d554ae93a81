/*
 * Bridges the C++ tests and a Python probe of PNG files. RunPngProbe runs tests/png_probe.py once
 * over a list of paths. ReadPngProbe then reads, for one path, the binary record in path +
 * ".probe" into a PngProbe, so RunPngProbe has to run first. The record is a fixed little-endian
 * header followed by the pixel bytes. PaletteHex turns a 768-byte palette into text for a Python
 * command line.
 */
#include "tests/png_support.h"

#include <cstring>

#include "tests/image_support.h"

namespace zeb::testing {

void RunPngProbe(const std::vector<std::string>& paths) {
  std::string command = "/usr/bin/python3 '" ZEB_SOURCE_DIR "/tests/png_probe.py'";
  // Each path sits in single quotes so spaces survive the shell, and stderr joins the captured
  // output.
  for (const std::string& path : paths) command += " '" + path + "'";
  Shell(command + " 2>&1");
}

PngProbe ReadPngProbe(const std::string& path) {
  PngProbe probe;
  std::vector<uint8_t> bytes;
  {
    FILE* file = std::fopen((path + ".probe").c_str(), "rb");
    if (file == nullptr) return probe;
    uint8_t buffer[65536];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, file)) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
  }
  size_t at = 0;
  // Past the end, take returns an empty part but still advances at, so each later field reads as 0
  // and the check before the pixels sees the overrun.
  auto take = [&](size_t n) {
    std::vector<uint8_t> part;
    if (at + n <= bytes.size()) part.assign(bytes.begin() + at, bytes.begin() + at + n);
    at += n;
    return part;
  };
  auto number = [&](size_t n) {
    std::vector<uint8_t> part = take(n);
    uint32_t value = 0;
    // Little-endian: bytes 0x10 0x27 give 0x2710, which is 10000.
    for (size_t i = 0; i < part.size(); ++i) value |= static_cast<uint32_t>(part[i]) << (8 * i);
    return value;
  };
  probe.width = number(4);
  probe.height = number(4);
  probe.depth = static_cast<int>(number(1));
  probe.colourType = static_cast<int>(number(1));
  probe.interlace = static_cast<int>(number(1));
  const size_t plteLength = number(2);
  probe.plte = take(768);
  // The stated length cuts the 768 bytes read, and a length of 0 leaves an empty palette.
  probe.plte.resize(std::min<size_t>(plteLength, 768));
  const size_t trnsLength = number(2);
  probe.trns = take(256);
  probe.trns.resize(std::min<size_t>(trnsLength, 256));
  // Sign-extends 16 bits, so 0xFFFF reads as -1 and 0xFFFE as -2.
  probe.pilTransparency = static_cast<int16_t>(number(2));
  probe.hasGrab = number(1) != 0;
  probe.grabX = static_cast<int32_t>(number(4));
  probe.grabY = static_cast<int32_t>(number(4));
  probe.grabBeforeImage = number(1) != 0;
  const std::vector<uint8_t> mode = take(4);
  probe.mode.assign(mode.begin(), mode.end());
  // Keeps only the text before the first zero byte; with none, the string's own terminator stops
  // strlen at 4.
  probe.mode.resize(std::strlen(probe.mode.c_str()));
  // The fixed header is 1055 bytes, and a shorter record returns with valid still false.
  if (at > bytes.size()) return probe;
  probe.pixels.assign(bytes.begin() + at, bytes.end());
  probe.valid = true;
  return probe;
}

std::string PaletteHex(const uint8_t* palette) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (int i = 0; i < 768; ++i) {
    // High nibble first, so 171 gives "ab"; the result is always 1536 characters.
    hex += kDigits[palette[i] >> 4];
    hex += kDigits[palette[i] & 15];
  }
  return hex;
}

}  // namespace zeb::testing
