// The graphics screen on a terminal: which protocol, where the picture goes,
// and that the bytes sent carry the picture's colours through the DAC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/driver.h"
#include "tests/image_support.h"
#include "zeb/core/palettes.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/terminal_graphics.h"
#include "zeb/platform/terminal_terminfo.h"

namespace zeb::platform {
namespace {

TEST(TerminalGraphicsTest, ModeChoiceHonoursOverrideThenMultiplexerThenTerminal) {
  EXPECT_EQ(ParseGraphicsMode("kitty"), GraphicsMode::kKitty);
  EXPECT_EQ(ParseGraphicsMode("sixel"), GraphicsMode::kSixel);
  EXPECT_EQ(ParseGraphicsMode("symbols"), GraphicsMode::kSymbols);
  EXPECT_FALSE(ParseGraphicsMode("").has_value());
  EXPECT_FALSE(ParseGraphicsMode("Kitty").has_value());

  EXPECT_EQ(ChooseGraphicsMode(GraphicsMode::kSixel, true, true, false), GraphicsMode::kSixel);
  EXPECT_EQ(ChooseGraphicsMode(std::nullopt, true, true, true), GraphicsMode::kSymbols);
  EXPECT_EQ(ChooseGraphicsMode(std::nullopt, false, true, true), GraphicsMode::kKitty);
  EXPECT_EQ(ChooseGraphicsMode(std::nullopt, false, false, true), GraphicsMode::kSixel);
  EXPECT_EQ(ChooseGraphicsMode(std::nullopt, false, false, false), GraphicsMode::kSymbols);

  EXPECT_TRUE(InsideMultiplexer("xterm-256color", "/tmp/tmux-0/default,1,0", nullptr));
  EXPECT_TRUE(InsideMultiplexer("screen.xterm-256color", nullptr, nullptr));
  EXPECT_TRUE(InsideMultiplexer("tmux-256color", "", ""));
  EXPECT_TRUE(InsideMultiplexer("xterm", nullptr, "1234.pts-0.host"));
  EXPECT_FALSE(InsideMultiplexer("xterm-kitty", nullptr, nullptr));
  EXPECT_FALSE(InsideMultiplexer(nullptr, nullptr, nullptr));

  EXPECT_TRUE(ColourTermIsTrueColour("truecolor"));
  EXPECT_TRUE(ColourTermIsTrueColour("24bit"));
  EXPECT_FALSE(ColourTermIsTrueColour("yes"));
  EXPECT_FALSE(ColourTermIsTrueColour(nullptr));
}

TEST(TerminalGraphicsTest, TerminfoCandidatesPreferDirectColourThenFallBackToXterm) {
  using V = std::vector<std::string>;
  EXPECT_EQ(TerminfoCandidates("xterm-256color", "truecolor"), (V{"xterm-direct", "xterm-256color", "xterm"}));
  EXPECT_EQ(TerminfoCandidates("tmux-256color", nullptr), (V{"tmux-256color", "xterm-256color", "xterm"}));
  EXPECT_EQ(TerminfoCandidates("xterm-kitty", "truecolor"),
            (V{"xterm-kitty-direct", "xterm-kitty", "xterm-256color", "xterm"}));
  EXPECT_EQ(TerminfoCandidates("xterm-direct", "truecolor"), (V{"xterm-direct", "xterm-256color", "xterm"}));
  EXPECT_EQ(TerminfoCandidates(nullptr, nullptr), (V{"xterm-256color", "xterm"}));
  EXPECT_EQ(TerminfoCandidates("dumb", "truecolor"), (V{"xterm-256color", "xterm"}));

  EXPECT_TRUE(TerminfoEntryExists("xterm"));
  EXPECT_FALSE(TerminfoEntryExists("no-such-terminal-zeb"));
  EXPECT_FALSE(TerminfoEntryExists("../x/xterm"));
  EXPECT_FALSE(TerminfoEntryExists(""));
}

TEST(TerminalGraphicsTest, PixelsGoThroughTheDacWithSixBitsExpanded) {
  Machine machine;
  machine.Reset();
  machine.SetVideoMode(0x13);
  uint8_t dac[768] = {};
  dac[5 * 3] = 63;
  dac[5 * 3 + 1] = 21;
  dac[5 * 3 + 2] = 1;
  machine.vgaMemory[0] = 5;
  machine.vgaMemory[kVgaBytes - 1] = 5;
  std::vector<uint8_t> rgba(kVgaBytes * 4);
  PictureToRgba(machine.vgaMemory, dac, rgba.data());
  const uint8_t five[4] = {255, 85, 4, 255};
  const uint8_t zero[4] = {0, 0, 0, 255};
  EXPECT_EQ(std::memcmp(rgba.data(), five, 4), 0);
  EXPECT_EQ(std::memcmp(rgba.data() + 4, zero, 4), 0);
  EXPECT_EQ(std::memcmp(rgba.data() + (kVgaBytes - 1) * 4, five, 4), 0);
}

TEST(TerminalGraphicsTest, PictureKeepsFourToThreeAndIsCentred) {
  // 80 x 25 cells of 10 x 20 pixels: the height decides.
  PictureBox box = FitPicture(80, 25, 10, 20);
  EXPECT_EQ(box.rows, 25);
  EXPECT_EQ(box.columns, 66);  // 25 * 20 * 4 / 3 / 10
  EXPECT_EQ(box.column, 7);
  EXPECT_EQ(box.row, 0);
  // A tall narrow terminal: the width decides.
  box = FitPicture(40, 50, 10, 20);
  EXPECT_EQ(box.columns, 40);
  EXPECT_EQ(box.rows, 15);  // 40 * 10 * 3 / 4 / 20
  EXPECT_EQ(box.row, 17);
  // Square cells of a graphics terminal.
  box = FitPicture(200, 60, 8, 8);
  EXPECT_EQ(box.rows, 60);
  EXPECT_EQ(box.columns, 80);
  // Degenerate sizes still give a cell.
  box = FitPicture(0, 0, 0, 0);
  EXPECT_GE(box.columns, 1);
  EXPECT_GE(box.rows, 1);
}

// A picture of one colour everywhere.
struct FlatPicture {
  uint8_t vga[kVgaBytes];
  uint8_t dac[768] = {};
  FlatPicture(uint8_t r, uint8_t g, uint8_t b) {
    std::memset(vga, 9, sizeof vga);
    dac[9 * 3] = r;
    dac[9 * 3 + 1] = g;
    dac[9 * 3 + 2] = b;
  }
};

std::vector<uint8_t> Base64Decode(const std::string& text) {
  std::vector<uint8_t> out;
  int value = 0, bits = 0;
  for (char c : text) {
    if (c == '=') break;
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else continue;
    value = value << 6 | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(value >> bits & 0xFF));
    }
  }
  return out;
}

// The image a kitty graphics command sequence transmits: its size from the
// first command and the pixels from all payloads.
struct KittyImage {
  int width = 0, height = 0, format = 0;
  std::vector<uint8_t> pixels;
};
KittyImage DecodeKitty(const std::string& out) {
  KittyImage image;
  size_t at = 0;
  while ((at = out.find("\033_G", at)) != std::string::npos) {
    size_t end = out.find("\033\\", at);
    std::string command = out.substr(at + 3, end - at - 3);
    size_t semicolon = command.find(';');
    std::string keys = command.substr(0, semicolon);
    std::smatch m;
    if (std::regex_search(keys, m, std::regex("s=(\\d+)"))) image.width = std::stoi(m[1]);
    if (std::regex_search(keys, m, std::regex("v=(\\d+)"))) image.height = std::stoi(m[1]);
    if (std::regex_search(keys, m, std::regex("f=(\\d+)"))) image.format = std::stoi(m[1]);
    // Each chunk is base64 by itself, padding included.
    if (semicolon != std::string::npos) {
      auto bytes = Base64Decode(command.substr(semicolon + 1));
      image.pixels.insert(image.pixels.end(), bytes.begin(), bytes.end());
    }
    at = end + 2;
  }
  return image;
}

TEST(TerminalGraphicsTest, KittyPictureCarriesTheDacColours) {
  PictureBox box{7, 0, 66, 25};
  for (auto [r, g, b] : {std::tuple{63, 0, 0}, std::tuple{0, 0, 0}}) {
    SCOPED_TRACE(r);
    FlatPicture picture(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
    PictureRenderer renderer(GraphicsMode::kKitty, ColourDepth::k256);
    std::string out = renderer.Render(picture.vga, picture.dac, box, 10, 20);
    // Old pictures go first, then the cursor moves to the box.
    EXPECT_EQ(out.find(renderer.Erase()), 0u);
    EXPECT_NE(out.find("\033[1;8H"), std::string::npos);
    KittyImage image = DecodeKitty(out);
    ASSERT_GT(image.width, 0);
    ASSERT_GT(image.height, 0);
    ASSERT_EQ(image.format, 32);  // RGBA
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.width) * image.height * 4);
    size_t wrong = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4)
      wrong += image.pixels[i] != r * 255 / 63 || image.pixels[i + 1] != 0 || image.pixels[i + 2] != 0;
    EXPECT_EQ(wrong, 0u);
  }
}

// Without a forced mode the terminal's description chooses it when the first
// picture is drawn; inside a multiplexer that is always the symbols, and
// nothing needs erasing before a picture was placed.
TEST(TerminalGraphicsTest, UnforcedModeIsChosenWhenThePictureIsDrawn) {
  PictureRenderer renderer(std::nullopt, ColourDepth::k256, true);
  EXPECT_EQ(renderer.Erase(), "");
  FlatPicture red(63, 0, 0);
  std::string out = renderer.Render(red.vga, red.dac, PictureBox{0, 0, 40, 15}, 10, 20);
  EXPECT_EQ(renderer.mode(), GraphicsMode::kSymbols);
  EXPECT_EQ(out.find("\033P"), std::string::npos);
  EXPECT_EQ(out.find("\033_G"), std::string::npos);
  EXPECT_NE(out.find("\033[1;1H"), std::string::npos);
}

TEST(TerminalGraphicsTest, SixelPictureDefinesTheDacColour) {
  PictureBox box{0, 0, 40, 15};
  PictureRenderer renderer(GraphicsMode::kSixel, ColourDepth::k256);
  FlatPicture red(63, 0, 0);
  std::string out = renderer.Render(red.vga, red.dac, box, 10, 20);
  EXPECT_NE(out.find("\033P"), std::string::npos);
  // Colour registers are defined in percent ("#n;2;r;g;b"); every register
  // the pixels use must be red, 100;0;0.
  std::map<std::string, std::string> defined;
  std::regex definition("#(\\d+);2;(\\d+;\\d+;\\d+)");
  for (std::sregex_iterator it(out.begin(), out.end(), definition), end; it != end; ++it)
    defined[(*it)[1]] = (*it)[2];
  std::regex use("#(\\d+)(?=[^;\\d])");
  int uses = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), use), end; it != end; ++it) {
    ++uses;
    EXPECT_EQ(defined[(*it)[1]], "100;0;0") << (*it)[1];
  }
  EXPECT_GE(uses, 1);
  EXPECT_TRUE(renderer.Erase().empty());
}

TEST(TerminalGraphicsTest, SymbolPictureFillsEachRowOfTheBoxInColour) {
  PictureBox box{7, 0, 66, 25};
  PictureRenderer renderer(GraphicsMode::kSymbols, ColourDepth::kTrueColour);
  FlatPicture cyan(0, 63, 63);
  std::string out = renderer.Render(cyan.vga, cyan.dac, box, 10, 20);
  for (int row = 0; row < 25; ++row)
    EXPECT_NE(out.find("\033[" + std::to_string(row + 1) + ";8H"), std::string::npos) << row;
  EXPECT_EQ(out.find("\033[26;8H"), std::string::npos);
  EXPECT_EQ(out.find('\n'), std::string::npos);  // nothing scrolls
  EXPECT_NE(out.find("0;255;255"), std::string::npos);

  // A black DAC hides the drawing: no colour but black is sent.
  FlatPicture black(0, 0, 0);
  out = renderer.Render(black.vga, black.dac, box, 10, 20);
  std::regex colour("[34]8;2;(\\d+);(\\d+);(\\d+)");
  int colours = 0;
  for (std::sregex_iterator it(out.begin(), out.end(), colour), end; it != end; ++it) {
    ++colours;
    EXPECT_EQ((*it)[1].str() + (*it)[2].str() + (*it)[3].str(), "000");
  }
  EXPECT_GE(colours, 1);

  PictureRenderer indexed(GraphicsMode::kSymbols, ColourDepth::k256);
  out = indexed.Render(cyan.vga, cyan.dac, box, 10, 20);
  EXPECT_EQ(out.find(";2;"), std::string::npos);  // no 24-bit colour for a 256-colour terminal
  EXPECT_NE(out.find("5;51"), std::string::npos);  // xterm's pure cyan
}

// The colour a terminal shows most in symbol output: each character shows
// its background where it is a space, its foreground where it is a full
// block, both otherwise (reverse video swaps them).
int ShownColour(const std::string& out) {
  std::map<int, int> shown;
  int foreground = -1, background = -1;
  bool reverse = false;
  for (size_t i = 0; i < out.size();) {
    if (out[i] == '\033' && i + 1 < out.size() && out[i + 1] == '[') {
      size_t end = out.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
      if (end == std::string::npos) break;
      if (out[end] == 'm') {
        std::vector<int> p;
        std::string params = out.substr(i + 2, end - i - 2);
        for (size_t at = 0; at <= params.size();) {
          size_t semicolon = params.find(';', at);
          if (semicolon == std::string::npos) semicolon = params.size();
          p.push_back(semicolon > at ? std::stoi(params.substr(at, semicolon - at)) : 0);
          at = semicolon + 1;
        }
        for (size_t k = 0; k < p.size(); ++k) {
          if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5) {
            (p[k] == 38 ? foreground : background) = p[k + 2];
            k += 2;
          } else if (p[k] == 0) {
            foreground = background = -1;
            reverse = false;
          } else if (p[k] == 7) {
            reverse = true;
          } else if (p[k] == 27) {
            reverse = false;
          }
        }
      }
      i = end + 1;
      continue;
    }
    const int fg = reverse ? background : foreground, bg = reverse ? foreground : background;
    if (out[i] == ' ') {
      ++shown[bg];
      ++i;
    } else if (out.compare(i, 3, "\u2588") == 0) {
      ++shown[fg];
      i += 3;
    } else {
      ++shown[fg];
      ++shown[bg];
      ++i;
      while (i < out.size() && (static_cast<uint8_t>(out[i]) & 0xC0) == 0x80) ++i;
    }
  }
  int best = -1;
  for (auto [colour, count] : shown)
    if (best < 0 || count > shown[best]) best = colour;
  return best;
}

// Each colour of Doom's palette, a picture of it alone, as a 256-colour
// terminal is sent it, measured against the colour meant with CIEDE2000
// (tests/tools/colour_distance.py, written from the published formulas).
// With chafa's own choice by RGB distance: mean 6.57, worst 26.59 (dark
// greens and browns as greys); matched by eye: mean 5.49, worst 16.73, as
// near as the 240 colours come.
TEST(TerminalGraphicsTest, PaletteColoursLookAlikeOnA256ColourTerminal) {
  const std::string tool = std::string("/usr/bin/python3 ") + ZEB_SOURCE_DIR + "/tests/tools/colour_distance.py ";
  ASSERT_EQ(testing::Shell(tool + "check"), "ok\n");
  PictureRenderer renderer(GraphicsMode::kSymbols, ColourDepth::k256);
  const PictureBox box{0, 0, 16, 6};
  std::string lines;
  std::set<int> used;
  for (int entry = 0; entry < 256; ++entry) {
    FlatPicture picture(DoomPalette[entry * 3], DoomPalette[entry * 3 + 1], DoomPalette[entry * 3 + 2]);
    const int shown = ShownColour(renderer.Render(picture.vga, picture.dac, box, 10, 20));
    ASSERT_GE(shown, 16) << entry;
    const Rgb meant = DacColour(picture.dac, 9);
    lines += std::to_string(meant.r) + " " + std::to_string(meant.g) + " " + std::to_string(meant.b) + " " +
             std::to_string(shown) + "\n";
    used.insert(shown);
  }
  testing::ScratchDir dir;
  dir.Write("colours.txt", std::vector<uint8_t>(lines.begin(), lines.end()));
  std::istringstream out(testing::Shell(tool + (dir / "colours.txt").string()));
  std::map<std::string, double> figures;
  std::string key;
  double value = 0;
  while (out >> key >> value) figures[key] = value;
  RecordProperty("mean", std::to_string(figures["mean"]));
  RecordProperty("worst", std::to_string(figures["worst"]));
  std::printf("CIEDE2000 of the Doom palette on 256 colours: mean %.2f, worst %.2f, %zu colours used\n",
              figures["mean"], figures["worst"], used.size());
  EXPECT_LT(figures["mean"], 5.8);
  EXPECT_LT(figures["worst"], 18.0);
}

}  // namespace
}  // namespace zeb::platform
