// Helpers for the browser's tests: small WADs built in the test, an
// independent reader of a WAD's directory, and snapshots of the text screen
// taken while a run waits for keys.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/driver.h"

namespace zeb::testing {

struct Lump {
  std::string name;
  std::vector<uint8_t> data;
};

inline void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  return in[at] | in[at + 1] << 8 | in[at + 2] << 16 | static_cast<uint32_t>(in[at + 3]) << 24;
}

// A WAD with the lumps' data after the header and the directory at the end.
inline std::vector<uint8_t> BuildWad(const std::vector<Lump>& lumps, const char* magic = "PWAD") {
  std::vector<uint8_t> wad(12);
  std::memcpy(wad.data(), magic, 4);
  std::vector<uint32_t> offsets;
  for (const Lump& lump : lumps) {
    offsets.push_back(static_cast<uint32_t>(wad.size()));
    wad.insert(wad.end(), lump.data.begin(), lump.data.end());
  }
  const size_t directory = wad.size();
  wad.resize(directory + 16 * lumps.size());
  for (size_t i = 0; i < lumps.size(); ++i) {
    Put32(wad, directory + 16 * i, offsets[i]);
    Put32(wad, directory + 16 * i + 4, static_cast<uint32_t>(lumps[i].data.size()));
    std::memcpy(wad.data() + directory + 16 * i + 8, lumps[i].name.data(), std::min<size_t>(8, lumps[i].name.size()));
  }
  Put32(wad, 4, static_cast<uint32_t>(lumps.size()));
  Put32(wad, 8, static_cast<uint32_t>(directory));
  return wad;
}

// n lumps named L1, L2, ... with i bytes of data each.
inline std::vector<uint8_t> NumberedWad(int n) {
  std::vector<Lump> lumps;
  for (int i = 1; i <= n; ++i) lumps.push_back({"L" + std::to_string(i), std::vector<uint8_t>(i, 0xAA)});
  return BuildWad(lumps);
}

struct WadRecord {
  uint32_t offset = 0;
  uint32_t size = 0;
  std::string rawName;  // all 8 bytes, NULs included
  std::string Name() const { return rawName.substr(0, rawName.find('\0')); }
};

// The directory as the header's count and offset give it.
inline std::vector<WadRecord> ReadRecords(const std::vector<uint8_t>& wad) {
  std::vector<WadRecord> records;
  const uint32_t count = Get32(wad, 4), directory = Get32(wad, 8);
  for (uint32_t i = 0; i < count; ++i) {
    size_t at = directory + 16 * i;
    records.push_back({Get32(wad, at), Get32(wad, at + 4), std::string(wad.begin() + at + 8, wad.begin() + at + 16)});
  }
  return records;
}

// ZEB.CFG with the built-in values, so that a run starts in the browser.
inline void WriteDefaultConfig(const ScratchDir& dir, uint8_t markingColor = 1) {
  dir.Write("ZEB.CFG", {1, 2, 1, 0, 0, 1, 2, 1, markingColor, 0, 0});
}

using Screen = std::vector<uint8_t>;

// Text memory at every key the run reads, before the key is taken.
class ScreenRecorder {
 public:
  explicit ScreenRecorder(Driver& driver) {
    driver.presenter().onKeyRead = [this](platform::Machine& m) {
      shots.emplace_back(m.textMemory, m.textMemory + 4000);
      cursors.emplace_back(m.cursorColumn, m.cursorRow);
    };
  }
  std::vector<Screen> shots;
  std::vector<std::pair<int, int>> cursors;
};

inline std::string Text(const Screen& s, int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(s[(row * 80 + c) * 2]);
  return text;
}

inline uint8_t Attr(const Screen& s, int column, int row) { return s[(row * 80 + column) * 2 + 1]; }

// The 20 list cells of a row: number, name and size as the list shows them.
inline std::string ListLine(int number, const std::string& name, int size) {
  char line[32];
  std::snprintf(line, sizeof line, "%-5d%-8s%7d", number, name.c_str(), size);
  return line;
}

inline std::string ListText(const Screen& s, int row) { return Text(s, 2, row, 20); }

// The number shown in the cursor line (white on light grey), 0 when none.
inline int CursorNumber(const Screen& s) {
  for (int row = 2; row <= 23; ++row)
    if (Attr(s, 2, row) == 0x7F) return std::stoi(Text(s, 2, row, 5));
  return 0;
}

inline int CursorRowOn(const Screen& s) {
  for (int row = 2; row <= 23; ++row)
    if (Attr(s, 2, row) == 0x7F) return row;
  return 0;
}

}  // namespace zeb::testing
