// Pictures on a terminal: kitty or sixel graphics where the terminal has
// them, coloured block symbols elsewhere (through libchafa). The choices
// and the placement are pure functions; PictureRenderer makes the bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "razodar/vga.h"

namespace razodar {

enum class GraphicsMode { kKitty, kSixel, kSymbols };
enum class ColourDepth { kTrueColour, k256, k16, k8 };

// "kitty", "sixel" or "symbols" (what RAZODAR_GRAPHICS may say).
std::optional<GraphicsMode> ParseGraphicsMode(std::string_view name);

// The forced mode wins; inside tmux or screen the symbols (graphics do not
// pass through them); else the best protocol the terminal offers.
GraphicsMode ChooseGraphicsMode(std::optional<GraphicsMode> forced, bool insideMultiplexer, bool hasKitty,
                                bool hasSixel);
bool InsideMultiplexer(const char* term, const char* tmux, const char* sty);

// The cells the picture fills: as large as fits at 4:3, centred.
struct PictureBox {
  int column = 0, row = 0, columns = 0, rows = 0;
  bool operator==(const PictureBox&) const = default;
};
PictureBox FitPicture(int termColumns, int termRows, int cellWidth, int cellHeight);

class PictureRenderer {
 public:
  PictureRenderer(GraphicsMode mode, ColourDepth depth);
  ~PictureRenderer();
  PictureRenderer(const PictureRenderer&) = delete;
  PictureRenderer& operator=(const PictureRenderer&) = delete;

  // The bytes that draw the screen into box, cursor movements included.
  std::string Render(const VisibleScreen& screen, PictureBox box, int cellWidth, int cellHeight) const;
  // The bytes that remove what Render drew (kitty keeps its images apart
  // from the text cells).
  std::string Erase() const;

  static bool TerminalHasKitty();
  static bool TerminalHasSixel();

 private:
  struct Chafa;
  GraphicsMode mode_;
  ColourDepth depth_;
  std::unique_ptr<Chafa> chafa_;
};

}  // namespace razodar
