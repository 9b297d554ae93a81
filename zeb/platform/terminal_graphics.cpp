#include "zeb/platform/terminal_graphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "zeb/platform/chafa_library.h"
#include "zeb/platform/machine.h"

namespace zeb::platform {

std::optional<GraphicsMode> ParseGraphicsMode(std::string_view name) {
  if (name == "kitty") return GraphicsMode::kKitty;
  if (name == "sixel") return GraphicsMode::kSixel;
  if (name == "symbols") return GraphicsMode::kSymbols;
  return std::nullopt;
}

GraphicsMode ChooseGraphicsMode(std::optional<GraphicsMode> forced, bool insideMultiplexer, bool terminalHasKitty,
                                bool terminalHasSixel) {
  if (forced) return *forced;
  if (insideMultiplexer) return GraphicsMode::kSymbols;
  if (terminalHasKitty) return GraphicsMode::kKitty;
  if (terminalHasSixel) return GraphicsMode::kSixel;
  return GraphicsMode::kSymbols;
}

bool InsideMultiplexer(const char* term, const char* tmux, const char* sty) {
  if ((tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0')) return true;
  std::string_view t = term != nullptr ? term : "";
  return t.starts_with("tmux") || t.starts_with("screen");
}

bool ColourTermIsTrueColour(const char* colorterm) {
  std::string_view c = colorterm != nullptr ? colorterm : "";
  return c == "truecolor" || c == "24bit";
}

void PictureToRgba(const uint8_t* vga, const uint8_t dac[768], uint8_t* rgba) {
  Rgb colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = DacColour(dac, i);
  PictureToRgba(vga, colours, rgba);
}

void PictureToRgba(const uint8_t* vga, const Rgb colours[256], uint8_t* rgba) {
  uint8_t lookup[256][4];
  for (int i = 0; i < 256; ++i) {
    lookup[i][0] = colours[i].r;
    lookup[i][1] = colours[i].g;
    lookup[i][2] = colours[i].b;
    lookup[i][3] = 255;
  }
  for (int i = 0; i < kVgaBytes; ++i) std::memcpy(rgba + i * 4, lookup[vga[i]], 4);
}

PictureBox FitPicture(int termColumns, int termRows, int cellWidth, int cellHeight) {
  termColumns = std::max(termColumns, 1);
  termRows = std::max(termRows, 1);
  cellWidth = std::max(cellWidth, 1);
  cellHeight = std::max(cellHeight, 1);
  // Width in pixels : height in pixels = 4 : 3.
  int columns = termColumns;
  int rows = columns * cellWidth * 3 / (4 * cellHeight);
  if (rows > termRows) {
    rows = termRows;
    columns = std::min(termColumns, rows * cellHeight * 4 / (3 * cellWidth));
  }
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  return PictureBox{(termColumns - columns) / 2, (termRows - rows) / 2, columns, rows};
}

// The terminal description chafa builds from the environment, completed with
// chafa's fallback sequences so that a forced mode can always be printed.
struct PictureRenderer::Chafa {
  const ChafaLibrary& c;
  ChafaTermInfo* detected = nullptr;
  ChafaTermInfo* info = nullptr;
  ChafaSymbolMap* symbols = nullptr;

  explicit Chafa(const ChafaLibrary& library) : c(library) {
    gchar** environment = c.GetEnviron();
    ChafaTermDb* db = c.TermDbGetDefault();
    detected = c.TermDbDetect(db, environment);
    info = c.TermInfoCopy(detected);
    ChafaTermInfo* fallback = c.TermDbGetFallbackInfo(db);
    c.TermInfoSupplement(info, fallback);
    c.TermInfoUnref(fallback);
    c.StrFreeV(environment);
    symbols = c.SymbolMapNew();
    c.SymbolMapAddByTags(symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_BLOCK | CHAFA_SYMBOL_TAG_SPACE));
  }
  ~Chafa() {
    c.SymbolMapUnref(symbols);
    c.TermInfoUnref(info);
    c.TermInfoUnref(detected);
  }
};

PictureRenderer::PictureRenderer(std::optional<GraphicsMode> mode, ColourDepth depth, bool insideMultiplexer)
    : mode_(mode), depth_(depth), insideMultiplexer_(insideMultiplexer) {}

PictureRenderer::~PictureRenderer() = default;

GraphicsMode PictureRenderer::mode() {
  if (!mode_) mode_ = ChooseGraphicsMode(std::nullopt, insideMultiplexer_, TerminalHasKitty(), TerminalHasSixel());
  return *mode_;
}

namespace {

bool DetectedHas(ChafaTermSeq seq) {
  const ChafaLibrary* c = LoadChafa();
  if (c == nullptr) return false;
  gchar** environment = c->GetEnviron();
  ChafaTermInfo* info = c->TermDbDetect(c->TermDbGetDefault(), environment);
  bool has = c->TermInfoHaveSeq(info, seq);
  c->TermInfoUnref(info);
  c->StrFreeV(environment);
  return has;
}

ChafaCanvasMode CanvasModeFor(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kTrueColour: return CHAFA_CANVAS_MODE_TRUECOLOR;
    // The 240 leave out the sixteen colours users retheme.
    case ColourDepth::k256: return CHAFA_CANVAS_MODE_INDEXED_240;
    case ColourDepth::k16: return CHAFA_CANVAS_MODE_INDEXED_16;
    case ColourDepth::k8: return CHAFA_CANVAS_MODE_INDEXED_8;
  }
  return CHAFA_CANVAS_MODE_INDEXED_16;
}

std::string MoveTo(int column, int row) {
  return "\033[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

}  // namespace

bool PictureRenderer::TerminalHasKitty() { return DetectedHas(CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1); }
bool PictureRenderer::TerminalHasSixel() { return DetectedHas(CHAFA_TERM_SEQ_BEGIN_SIXELS); }

std::string PictureRenderer::Render(const uint8_t* vga, const uint8_t dac[768], PictureBox box, int cellWidth,
                                    int cellHeight) {
  const ChafaLibrary* library = LoadChafa();
  if (library == nullptr) return {};
  const ChafaLibrary& c = *library;
  if (!chafa_) chafa_ = std::make_unique<Chafa>(c);
  const GraphicsMode mode = this->mode();
  std::vector<uint8_t> rgba(kVgaBytes * 4);
  if (mode == GraphicsMode::kSymbols && depth_ == ColourDepth::k256) {
    // chafa would take the nearest xterm colour by RGB distance, which
    // turns dark greens and browns grey; given the xterm colours that look
    // most like the picture's, it keeps them.
    Rgb colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = ShownOn256(DacColour(dac, i));
    PictureToRgba(vga, colours, rgba.data());
  } else {
    PictureToRgba(vga, dac, rgba.data());
  }

  ChafaCanvasConfig* config = c.CanvasConfigNew();
  c.CanvasConfigSetGeometry(config, box.columns, box.rows);
  if (mode == GraphicsMode::kKitty) {
    // kitty scales the image to the cells itself: sending about the
    // picture's own 320 x 200 pixels instead of the screen's keeps a frame
    // small (a tenth of the bytes at 80 x 25).
    cellWidth = (kVgaWidth + box.columns - 1) / std::max(box.columns, 1);
    cellHeight = (kVgaHeight + box.rows - 1) / std::max(box.rows, 1);
  }
  c.CanvasConfigSetCellGeometry(config, std::max(cellWidth, 1), std::max(cellHeight, 1));
  switch (mode) {
    case GraphicsMode::kKitty: c.CanvasConfigSetPixelMode(config, CHAFA_PIXEL_MODE_KITTY); break;
    case GraphicsMode::kSixel: c.CanvasConfigSetPixelMode(config, CHAFA_PIXEL_MODE_SIXELS); break;
    case GraphicsMode::kSymbols:
      c.CanvasConfigSetPixelMode(config, CHAFA_PIXEL_MODE_SYMBOLS);
      c.CanvasConfigSetSymbolMap(config, chafa_->symbols);
      break;
  }
  // Pixel protocols carry their own colours: with a fixed palette chafa's
  // sixels would be quantised to a coarse cube, so they get the full range.
  c.CanvasConfigSetCanvasMode(config,
                              mode == GraphicsMode::kSymbols ? CanvasModeFor(depth_) : CHAFA_CANVAS_MODE_TRUECOLOR);
  ChafaCanvas* canvas = c.CanvasNew(config);
  c.CanvasDrawAllPixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), kVgaWidth, kVgaHeight, kVgaWidth * 4);
  GString* printed = c.CanvasPrint(canvas, chafa_->info);
  std::string text(printed->str, printed->len);
  c.StringFree(printed, TRUE);
  c.CanvasUnref(canvas);
  c.CanvasConfigUnref(config);

  std::string out;
  if (mode != GraphicsMode::kSymbols) {
    out = Erase() + MoveTo(box.column, box.row) + text;
  } else {
    // Symbol rows come separated by line feeds; each is placed by itself so
    // that nothing scrolls and the picture stays centred.
    size_t start = 0;
    for (int row = 0; row < box.rows && start <= text.size(); ++row) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out += MoveTo(box.column, box.row + row);
      out.append(text, start, end - start);
      start = end + 1;
    }
  }
  out += "\033[0m";
  return out;
}

Rgb PictureRenderer::ShownOn256(Rgb meant) {
  const uint32_t key = static_cast<uint32_t>(meant.r) << 16 | meant.g << 8 | meant.b;
  auto found = shownOn256_.find(key);
  if (found == shownOn256_.end()) found = shownOn256_.emplace(key, Xterm256Colour(Nearest256ByEye(meant))).first;
  return found->second;
}

std::string PictureRenderer::Erase() const {
  // Delete every placed image, quietly (q=2: no answer on the input). A
  // mode still unchosen has placed none.
  if (mode_ == GraphicsMode::kKitty) return "\033_Ga=d,q=2\033\\";
  return {};
}

}  // namespace zeb::platform
