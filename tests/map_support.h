// Small maps built in the tests: the five lumps the map view reads, as bytes
// in the Doom format, and a WAD holding them behind a marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/browser_support.h"

namespace zeb::testing {

struct TestLine {
  uint16_t from, to, flags, front, back;  // back 0xFFFF: one-sided
};
struct TestThing {
  int16_t x, y;
  uint16_t type;
};
struct TestSector {
  int16_t floor, ceiling;
};

inline void PutWord(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

struct TestMap {
  std::vector<std::pair<int16_t, int16_t>> vertices;
  std::vector<TestLine> lines;
  std::vector<uint16_t> sideSectors;
  std::vector<TestSector> sectors;
  std::vector<TestThing> things;

  std::vector<uint8_t> Vertexes() const {
    std::vector<uint8_t> out;
    for (auto [x, y] : vertices) PutWord(out, x), PutWord(out, y);
    return out;
  }
  std::vector<uint8_t> Linedefs() const {
    std::vector<uint8_t> out;
    for (const TestLine& l : lines) {
      for (int word : {int(l.from), int(l.to), int(l.flags), 0, 0, int(l.front), int(l.back)}) PutWord(out, word);
    }
    return out;
  }
  std::vector<uint8_t> Sidedefs() const {
    std::vector<uint8_t> out;
    for (uint16_t sector : sideSectors) {
      out.resize(out.size() + 28, '-');
      PutWord(out, sector);
    }
    return out;
  }
  std::vector<uint8_t> Sectors() const {
    std::vector<uint8_t> out;
    for (const TestSector& s : sectors) {
      PutWord(out, s.floor), PutWord(out, s.ceiling);
      out.resize(out.size() + 22, 0);
    }
    return out;
  }
  std::vector<uint8_t> Things() const {
    std::vector<uint8_t> out;
    for (const TestThing& t : things)
      for (int word : {int(t.x), int(t.y), 0, int(t.type), 7}) PutWord(out, word);
    return out;
  }
  // The marker and the ten level lumps in the game's order.
  std::vector<Lump> Lumps(const std::string& marker) const {
    return {{marker, {}},         {"THINGS", Things()}, {"LINEDEFS", Linedefs()}, {"SIDEDEFS", Sidedefs()},
            {"VERTEXES", Vertexes()}, {"SEGS", {}},     {"SSECTORS", {}},         {"NODES", {}},
            {"SECTORS", Sectors()},   {"REJECT", {}},   {"BLOCKMAP", {}}};
  }
};

// Doom-format LINEDEFS and THINGS rewritten in Hexen's layout, field by
// field: a linedef's special and tag become a special byte and five argument
// bytes (the tag's low byte first); a thing gets a tag of 0 before it, a
// height of 0 after x and y, and a special with five arguments of 0 after its
// flags.
inline std::vector<uint8_t> HexenLinedefs(const std::vector<uint8_t>& doom) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at + 14 <= doom.size(); at += 14) {
    const uint8_t* d = doom.data() + at;
    out.insert(out.end(), d, d + 6);  // from, to, flags
    for (uint8_t byte : {d[6], d[8], uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{0}}) out.push_back(byte);
    out.insert(out.end(), d + 10, d + 14);  // front, back
  }
  return out;
}
inline std::vector<uint8_t> HexenThings(const std::vector<uint8_t>& doom) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at + 10 <= doom.size(); at += 10) {
    const uint8_t* d = doom.data() + at;
    PutWord(out, 0);                      // tag
    out.insert(out.end(), d, d + 4);      // x, y
    PutWord(out, 0);                      // height
    out.insert(out.end(), d + 4, d + 10);  // angle, type, flags
    out.resize(out.size() + 6, 0);        // special, arguments
  }
  return out;
}

}  // namespace zeb::testing
