// Helpers of the texture and PNAMES tests: the independent texture reader
// of tests/tools, small pictures and texture resources built in the test.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/browser_support.h"
#include "tests/image_support.h"

namespace zeb::testing {

inline std::string TextureTool(const std::vector<std::string>& arguments) {
  std::string command = "/usr/bin/python3 " ZEB_SOURCE_DIR "/tests/tools/wad_textures.py";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  return Shell(command);
}

struct ListedTexture {
  std::string name;
  int width = 0, height = 0, patches = 0;
};

inline std::vector<ListedTexture> ListTextures(const std::string& wad, const std::string& lump) {
  std::istringstream in(TextureTool({"list", wad, lump}));
  std::vector<ListedTexture> list;
  ListedTexture t;
  while (in >> t.name >> t.width >> t.height >> t.patches) list.push_back(t);
  return list;
}

inline void Add16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Add32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A picture of width x height in one colour: one post per column.
inline std::vector<uint8_t> SolidPicture(int width, int height, uint8_t colour) {
  std::vector<uint8_t> p;
  Add16(p, width);
  Add16(p, height);
  Add16(p, 0);
  Add16(p, 0);
  const size_t table = p.size();
  p.resize(table + 4 * static_cast<size_t>(width));
  for (int c = 0; c < width; ++c) {
    Put32(p, table + 4 * c, static_cast<uint32_t>(p.size()));
    p.push_back(0);
    p.push_back(static_cast<uint8_t>(height));
    p.push_back(0);
    for (int y = 0; y < height; ++y) p.push_back(colour);
    p.push_back(0);
    p.push_back(0xFF);
  }
  return p;
}

inline std::vector<uint8_t> PNamesLump(const std::vector<std::string>& names) {
  std::vector<uint8_t> out;
  Add32(out, static_cast<uint32_t>(names.size()));
  for (std::string name : names) {
    name.resize(8, '\0');
    out.insert(out.end(), name.begin(), name.end());
  }
  return out;
}

struct TestPatch {
  int x, y, patch;
};
struct TestTexture {
  std::string name;
  int width, height;
  std::vector<TestPatch> patches;
};

// A texture resource as the games store it.
inline std::vector<uint8_t> TextureLump(const std::vector<TestTexture>& textures) {
  std::vector<uint8_t> out;
  Add32(out, static_cast<uint32_t>(textures.size()));
  out.resize(4 + 4 * textures.size());
  for (size_t i = 0; i < textures.size(); ++i) {
    Put32(out, 4 + 4 * i, static_cast<uint32_t>(out.size()));
    std::string name = textures[i].name;
    name.resize(8, '\0');
    out.insert(out.end(), name.begin(), name.end());
    Add32(out, 0);
    Add16(out, textures[i].width);
    Add16(out, textures[i].height);
    Add32(out, 0);
    Add16(out, static_cast<int>(textures[i].patches.size()));
    for (const TestPatch& p : textures[i].patches) {
      Add16(out, p.x);
      Add16(out, p.y);
      Add16(out, p.patch);
      Add16(out, 1);
      Add16(out, 0);
    }
  }
  return out;
}

// The text rows of the red message box on a screen, trimmed, without its
// "Hit any key..." row; empty when no box is shown.
inline std::vector<std::string> MessageLines(const Screen& s) {
  std::vector<std::string> lines;
  if (Attr(s, 20, 11) != 0x4F) return lines;
  for (int row = 11; row < 24 && Text(s, 20, row, 41).find("Hit any key...") == std::string::npos; ++row) {
    std::string line = Text(s, 20, row, 40);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

// Every box shown during a run, once per showing.
inline std::vector<std::vector<std::string>> MessagesShown(const std::vector<Screen>& shots) {
  std::vector<std::vector<std::string>> shown;
  bool before = false;
  for (const Screen& s : shots) {
    const std::vector<std::string> lines = MessageLines(s);
    if (!lines.empty() && !before) shown.push_back(lines);
    before = !lines.empty();
  }
  return shown;
}

// deutex's listing of the texture resources of a PWAD, extracted with the
// IWAD: each texture's line and its patch lines, with single spaces.
inline std::vector<std::string> DeutexTextures(const ScratchDir& dir, const std::string& pwad, const std::string& lump) {
  std::filesystem::create_directories(dir / "iwad");
  std::filesystem::remove(dir / "iwad" / "doom2.wad");
  std::filesystem::create_symlink(dir / "DOOM2.WAD", dir / "iwad" / "doom2.wad");
  std::filesystem::remove_all(dir / "out");
  std::filesystem::create_directories(dir / "out");
  Shell("cd '" + dir.path().string() + "' && /usr/games/deutex -doom2 iwad -dir out -textures -xtract " + pwad +
        " >/dev/null 2>&1");
  std::ifstream in(dir / "out" / "textures" / (lump + ".txt"));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line);
    std::string word, joined;
    while (words >> word) joined += (joined.empty() ? "" : " ") + word;
    lines.push_back(joined);
  }
  return lines;
}

// The lines of one texture in deutex's listing: its own and its patches'.
inline std::vector<std::string> TextureLines(const std::vector<std::string>& listing, const std::string& name) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < listing.size(); ++i) {
    if (listing[i].rfind(name + " ", 0) != 0) continue;
    lines.push_back(listing[i]);
    for (size_t k = i + 1; k < listing.size() && listing[k][0] == '*'; ++k) lines.push_back(listing[k]);
  }
  return lines;
}

}  // namespace zeb::testing
