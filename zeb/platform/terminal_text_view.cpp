/*
 * Keeps a shadow copy of the last text memory drawn and repaints through curses only the cells
 * that changed, picking a colour pair for each attribute. With more than 128 pairs, each of the 16
 * foregrounds on each of the 8 backgrounds gets its own pair, loaded with the DAC's colours.
 * Otherwise 64 fixed pairs of the basic colours are used, with bold for bright foregrounds. Draw
 * reloads the pairs and repaints everything when the sixteen text colours change, as it does after
 * Invalidate.
 */
#include "zeb/platform/terminal_text_view.h"

#include <curses.h>

#include <cstring>

#include "zeb/platform/terminal_screen.h"

namespace zeb::platform {

namespace {

// With only 64 pairs (8 x 8 colours) pair 0 must serve too; it is the
// terminal's default, set to white on black, so that combination takes it.
int NarrowPair(int foreground, int background) {
  // All 64 combinations map to distinct pairs 0..63: white on black (7) takes the default pair 0,
  // and black on black takes the pair 7 that this frees.
  int combination = background * 8 + foreground;
  if (combination == 7) return 0;
  if (combination == 0) return 7;
  return combination;
}

}  // namespace

// Wide pairs reach 1 + 7 * 16 + 15 = 128, so pair numbers up to 128 must exist beside pair 0.
TextView::TextView(ColourDepth depth, int colourPairs) : depth_(depth), widePairs_(colourPairs > 128) {
  if (!widePairs_) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int background = 0; background < 8; ++background)
      for (int foreground = 0; foreground < 8; ++foreground) {
        int pair = NarrowPair(foreground, background);
        // Pair 0 is skipped; its colours come from assume_default_colors.
        if (pair != 0) init_pair(static_cast<short>(pair), static_cast<short>(foreground), static_cast<short>(background));
      }
  }
}

void TextView::LoadPairs(const uint8_t dac[768]) {
  // The colours are cached in narrow mode too, because StyleFor maps them to the nearest of
  // sixteen.
  for (int i = 0; i < 16; ++i) colours_[i] = TextColour(dac, i);
  pairsLoaded_ = true;
  if (!widePairs_) return;
  for (int background = 0; background < 8; ++background)
    for (int foreground = 0; foreground < 16; ++foreground)
      init_extended_pair(1 + background * 16 + foreground, CursesColour(colours_[foreground], depth_),
                         CursesColour(colours_[background], depth_));
}

TextView::Style TextView::StyleFor(uint8_t attribute) const {
  CellColours cell = SplitAttribute(attribute);
  Style style;
  if (cell.blink) style.attributes |= A_BLINK;
  if (widePairs_) {
    // Foreground 14 on background 1 gives pair 1 + 16 + 14 = 31.
    style.pair = 1 + cell.background * 16 + cell.foreground;
  } else {
    int foreground = Nearest16(colours_[cell.foreground]);
    // Only eight backgrounds exist here, so a bright background loses its brightness; a bright
    // foreground becomes bold.
    int background = Nearest16(colours_[cell.background]) & 7;
    if (foreground >= 8) style.attributes |= A_BOLD;
    style.pair = NarrowPair(foreground & 7, background);
  }
  return style;
}

void TextView::Draw(const uint8_t* textMemory, const uint8_t dac[768], int cursorColumn, int cursorRow) {
  coloursChanged_ = false;
  // The first Draw always loads the pairs.
  bool changed = !pairsLoaded_;
  for (int i = 0; i < 16 && !changed; ++i) changed = !(colours_[i] == TextColour(dac, i));
  if (changed) {
    LoadPairs(dac);
    coloursChanged_ = true;
    // Cells already on the terminal keep their old colours until rewritten.
    valid_ = false;
    clearok(curscr, TRUE);
  }

  for (const CellSpan& span : valid_ ? ChangedSpans(shadow_, textMemory) : AllSpans()) {
    for (int column = span.first; column <= span.last; ++column) {
      const uint8_t* cell = textMemory + (span.row * kTextColumns + column) * 2;
      Style style = StyleFor(cell[1]);
      wchar_t glyph[2] = {static_cast<wchar_t>(CellGlyph(cell[0])), 0};
      cchar_t cc;
      setcchar(&cc, glyph, style.attributes, static_cast<short>(style.pair), nullptr);
      mvwadd_wch(stdscr, span.row, column, &cc);
    }
  }
  // The shadow is updated only after drawing, so the next ChangedSpans compares against what was
  // actually sent.
  std::memcpy(shadow_, textMemory, kTextBytes);
  valid_ = true;

  // The cursor is hidden when it is off the screen or its foreground matches its background.
  // curs_set is called only on a change, and the -1 set by Invalidate forces that call.
  int visibility = CursorVisible(textMemory, dac, cursorColumn, cursorRow) ? 1 : 0;
  if (visibility) wmove(stdscr, cursorRow, cursorColumn);
  if (visibility != cursorVisibility_) {
    curs_set(visibility);
    cursorVisibility_ = visibility;
  }
  wnoutrefresh(stdscr);
  doupdate();
}

}  // namespace zeb::platform
