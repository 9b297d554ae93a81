// The 320 x 200 graphics screen on a terminal: as a real picture where the
// terminal has a graphics protocol (kitty, sixel), as coloured Unicode block
// symbols elsewhere. The choices and the pixel conversion are pure functions;
// PictureRenderer turns the picture into the bytes for the terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zeb/platform/terminal_colours.h"

namespace zeb::platform {

enum class GraphicsMode { kKitty, kSixel, kSymbols };

// "kitty", "sixel" or "symbols" (the ZEB_GRAPHICS override); nothing else.
std::optional<GraphicsMode> ParseGraphicsMode(std::string_view name);

// The override wins; inside a multiplexer (tmux, screen) the symbols, as
// graphics protocols do not pass through it; else the best protocol the
// terminal's description has.
GraphicsMode ChooseGraphicsMode(std::optional<GraphicsMode> forced, bool insideMultiplexer, bool terminalHasKitty,
                                bool terminalHasSixel);

// Whether the environment says we run inside tmux or screen.
bool InsideMultiplexer(const char* term, const char* tmux, const char* sty);

// Whether COLORTERM promises 24-bit colour.
bool ColourTermIsTrueColour(const char* colorterm);

// The picture as RGBA pixels: each index through the DAC, 6-bit components
// expanded to 8 bits, alpha opaque. rgba holds 320 * 200 * 4 bytes.
void PictureToRgba(const uint8_t* vga, const uint8_t dac[768], uint8_t* rgba);
// The same with each index's colour given.
void PictureToRgba(const uint8_t* vga, const Rgb colours[256], uint8_t* rgba);

// Where the picture goes: centred, as large as fits, 4:3 like a monitor
// shows 320 x 200, in cells of cellWidth x cellHeight pixels.
struct PictureBox {
  int column = 0, row = 0, columns = 0, rows = 0;
  bool operator==(const PictureBox&) const = default;
};
PictureBox FitPicture(int termColumns, int termRows, int cellWidth, int cellHeight);

class PictureRenderer {
 public:
  // The terminal is described from the environment (TERM and friends), and
  // chafa opened, when the first picture is drawn. Without a mode, the mode
  // is chosen then from what the terminal's description offers.
  PictureRenderer(std::optional<GraphicsMode> mode, ColourDepth depth, bool insideMultiplexer = false);
  ~PictureRenderer();
  PictureRenderer(const PictureRenderer&) = delete;
  PictureRenderer& operator=(const PictureRenderer&) = delete;

  GraphicsMode mode();

  // The bytes that draw the picture into `box`, cursor positioning included.
  std::string Render(const uint8_t* vga, const uint8_t dac[768], PictureBox box, int cellWidth, int cellHeight);
  // The bytes that remove a picture before text returns (kitty keeps images
  // apart from the text cells; the others are overwritten by the repaint).
  std::string Erase() const;

  // What the terminal's description offers, for ChooseGraphicsMode (false
  // without chafa).
  static bool TerminalHasKitty();
  static bool TerminalHasSixel();

 private:
  struct Chafa;
  // Each DAC colour as the xterm colour that looks most like it, for a
  // 256-colour terminal; every colour is looked up once, when a picture
  // first shows it.
  Rgb ShownOn256(Rgb meant);

  std::optional<GraphicsMode> mode_;
  ColourDepth depth_;
  bool insideMultiplexer_;
  std::unique_ptr<Chafa> chafa_;
  std::unordered_map<uint32_t, Rgb> shownOn256_;
};

}  // namespace zeb::platform
