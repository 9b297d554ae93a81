/*
 * Turns a VisibleScreen into the bytes a terminal needs to show it. The free functions decide how:
 * a mode named in the environment, then the multiplexer check, then what the terminal reports, and
 * a 4:3 box of cells centred in the window. PictureRenderer keeps one Chafa per renderer, holding
 * the terminal's sequences and a block-and-space symbol map. Render maps each index through the
 * DAC to RGBA, builds a chafa canvas for the mode, and prefixes the printed picture with Erase and
 * a screen clear, so each call replaces the last picture.
 */
#include "razodar/terminal_graphics.h"

#include <chafa.h>

#include <algorithm>
#include <vector>

namespace razodar {

// Any other spelling, upper case included, gives nullopt.
std::optional<GraphicsMode> ParseGraphicsMode(std::string_view name) {
  if (name == "kitty") return GraphicsMode::kKitty;
  if (name == "sixel") return GraphicsMode::kSixel;
  if (name == "symbols") return GraphicsMode::kSymbols;
  return std::nullopt;
}

// Falls through in order: forced, multiplexer, kitty, sixel. A terminal with both protocols gets
// kitty.
GraphicsMode ChooseGraphicsMode(std::optional<GraphicsMode> forced, bool insideMultiplexer, bool hasKitty,
                                bool hasSixel) {
  if (forced) return *forced;
  if (insideMultiplexer) return GraphicsMode::kSymbols;
  if (hasKitty) return GraphicsMode::kKitty;
  if (hasSixel) return GraphicsMode::kSixel;
  return GraphicsMode::kSymbols;
}

// A TMUX or STY that is set but empty counts as absent. Otherwise the TERM prefix decides, so
// "screen-256color" counts.
bool InsideMultiplexer(const char* term, const char* tmux, const char* sty) {
  if ((tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0')) return true;
  std::string_view t = term != nullptr ? term : "";
  return t.starts_with("tmux") || t.starts_with("screen");
}

// With 80 x 24 cells of 10 x 20 pixels: rows = 80*10*3/(4*20) = 30, which is over 24, so rows = 24
// and columns = min(80, 24*20*4/(3*10)) = 64. The box starts at column (80-64)/2 = 8, row 0.
PictureBox FitPicture(int termColumns, int termRows, int cellWidth, int cellHeight) {
  // Clamping to 1 keeps the divisions below from dividing by zero.
  termColumns = std::max(termColumns, 1);
  termRows = std::max(termRows, 1);
  cellWidth = std::max(cellWidth, 1);
  cellHeight = std::max(cellHeight, 1);
  // columns * cellWidth : rows * cellHeight = 4 : 3
  int columns = termColumns;
  int rows = columns * cellWidth * 3 / (4 * cellHeight);
  if (rows > termRows) {
    rows = termRows;
    columns = std::min(termColumns, rows * cellHeight * 4 / (3 * cellWidth));
  }
  // Integer division can give 0 in a tiny window; the box keeps at least one cell.
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  return PictureBox{(termColumns - columns) / 2, (termRows - rows) / 2, columns, rows};
}

namespace {

// The environment copy is freed here. The caller owns the returned info and must unref it.
ChafaTermInfo* DetectTerminal() {
  gchar** environment = g_get_environ();
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  g_strfreev(environment);
  return info;
}

// Detects afresh on each call.
bool DetectedHas(ChafaTermSeq seq) {
  ChafaTermInfo* info = DetectTerminal();
  const bool has = chafa_term_info_have_seq(info, seq);
  chafa_term_info_unref(info);
  return has;
}

ChafaCanvasMode CanvasModeFor(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kTrueColour: return CHAFA_CANVAS_MODE_TRUECOLOR;
    // Without the sixteen colours that users retheme.
    case ColourDepth::k256: return CHAFA_CANVAS_MODE_INDEXED_240;
    case ColourDepth::k16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case ColourDepth::k8: return CHAFA_CANVAS_MODE_INDEXED_8;
  }
  // Reached only for a value outside the enumerators.
  return CHAFA_CANVAS_MODE_INDEXED_16;
}

// Cursor positions in the escape are 1-based; the box is 0-based.
std::string MoveTo(int column, int row) {
  return "\033[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

// The detected terminal, completed with chafa's fallback sequences so that
// a forced mode can always be printed.
struct PictureRenderer::Chafa {
  ChafaTermInfo* info = nullptr;
  ChafaSymbolMap* symbols = nullptr;

  // Detection and the symbol map happen once, when the renderer is built.
  Chafa() {
    ChafaTermInfo* detected = DetectTerminal();
    info = chafa_term_info_copy(detected);
    chafa_term_info_unref(detected);
    ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
    chafa_term_info_supplement(info, fallback);
    chafa_term_info_unref(fallback);
    symbols = chafa_symbol_map_new();
    chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  }
  ~Chafa() {
    chafa_symbol_map_unref(symbols);
    chafa_term_info_unref(info);
  }
};

PictureRenderer::PictureRenderer(GraphicsMode mode, ColourDepth depth)
    : mode_(mode), depth_(depth), chafa_(std::make_unique<Chafa>()) {}

PictureRenderer::~PictureRenderer() = default;

bool PictureRenderer::TerminalHasKitty() { return DetectedHas(CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1); }
bool PictureRenderer::TerminalHasSixel() { return DetectedHas(CHAFA_TERM_SEQ_BEGIN_SIXELS); }

std::string PictureRenderer::Render(const VisibleScreen& screen, PictureBox box, int cellWidth,
                                    int cellHeight) const {
  // A screen with no rows (text mode or an all-black DAC) clears the picture and draws nothing.
  if (screen.rows == 0) return Erase() + "\033[0m\033[2J";
  // Each index through the DAC, 6-bit components to full 8-bit scale.
  uint8_t lookup[256][4];
  for (int i = 0; i < 256; ++i) {
    // Scales 0..63 to 0..255: 63 gives 255, 32 gives 32*255/63 = 129. The alpha is always opaque.
    for (int c = 0; c < 3; ++c) lookup[i][c] = static_cast<uint8_t>((screen.dac[i * 3 + c] & 63) * 255 / 63);
    lookup[i][3] = 255;
  }
  std::vector<uint8_t> rgba(screen.pixels.size() * 4);
  for (size_t i = 0; i < screen.pixels.size(); ++i)
    for (int c = 0; c < 4; ++c) rgba[i * 4 + c] = lookup[screen.pixels[i]][c];

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, box.columns, box.rows);
  if (mode_ == GraphicsMode::kKitty) {
    // kitty scales the image to the cells itself: sending about the
    // screen's own pixels keeps each picture small.
    cellWidth = (kScreenWidth + box.columns - 1) / box.columns;
    cellHeight = (screen.rows + box.rows - 1) / box.rows;
  }
  // TerminalSize can report a cell of 0 pixels when the window is narrower in pixels than in
  // columns.
  chafa_canvas_config_set_cell_geometry(config, std::max(cellWidth, 1), std::max(cellHeight, 1));
  switch (mode_) {
    case GraphicsMode::kKitty: chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_KITTY); break;
    case GraphicsMode::kSixel: chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SIXELS); break;
    case GraphicsMode::kSymbols:
      chafa_canvas_config_set_pixel_mode(config, CHAFA_PIXEL_MODE_SYMBOLS);
      chafa_canvas_config_set_symbol_map(config, chafa_->symbols);
      break;
  }
  // Graphics protocols carry their own colours; only symbols are limited
  // to what the terminal has.
  chafa_canvas_config_set_canvas_mode(
      config, mode_ == GraphicsMode::kSymbols ? CanvasModeFor(depth_) : CHAFA_CANVAS_MODE_TRUECOLOR);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), kScreenWidth, screen.rows,
                               kScreenWidth * 4);
  // Printed with the supplemented sequences, so a forced protocol prints even where detection
  // found none.
  GString* printed = chafa_canvas_print(canvas, chafa_->info);
  std::string text(printed->str, printed->len);
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);

  // The previous picture goes, the new one is placed in the cleared screen.
  std::string out = Erase() + "\033[0m\033[2J";
  // One image, placed at the box's top-left cell.
  if (mode_ != GraphicsMode::kSymbols) {
    out += MoveTo(box.column, box.row) + text;
  } else {
    // Each symbol row placed by itself: nothing scrolls, the picture stays centred.
    size_t start = 0;
    // Stops at box.rows lines or when the text runs out; missing rows stay blank.
    for (int row = 0; row < box.rows && start <= text.size(); ++row) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out += MoveTo(box.column, box.row + row);
      out.append(text, start, end - start);
      start = end + 1;
    }
  }
  // Resets the attributes so later text is not coloured by the picture.
  return out + "\033[0m";
}

// Symbols and sixels are text cells, so the screen clear after Erase removes them.
std::string PictureRenderer::Erase() const {
  // Every placed image, quietly (q=2: no answer on the input).
  if (mode_ == GraphicsMode::kKitty) return "\033_Ga=d,q=2\033\\";
  return {};
}

}  // namespace razodar
