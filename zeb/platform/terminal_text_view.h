// Draws the 80 x 25 text screen into the current curses screen: only the
// cells that changed since the last frame, in the colours the DAC gives the
// sixteen text colours, with the cursor where the hardware cursor is.
#pragma once

#include <cstdint>

#include "zeb/platform/machine.h"
#include "zeb/platform/terminal_colours.h"

namespace zeb::platform {

class TextView {
 public:
  // Call with curses started and start_color() done.
  TextView(ColourDepth depth, int colourPairs);

  // Puts the frame into curses' screen and sends the differences out.
  void Draw(const uint8_t* textMemory, const uint8_t dac[768], int cursorColumn, int cursorRow);
  // The next Draw rewrites every cell (after the terminal showed something
  // else: a picture, a shell, a notice).
  void Invalidate() {
    valid_ = false;
    cursorVisibility_ = -1;
  }

  // Whether the last Draw found the text colours changed (a DAC load).
  bool coloursChanged() const { return coloursChanged_; }

 private:
  struct Style {
    int pair = 0;
    unsigned attributes = 0;
  };
  Style StyleFor(uint8_t attribute) const;
  void LoadPairs(const uint8_t dac[768]);

  ColourDepth depth_;
  bool widePairs_;  // 16 x 8 pairs; else 8 x 8 with bold for bright
  uint8_t shadow_[kTextBytes] = {};
  bool valid_ = false;
  Rgb colours_[16] = {};
  bool pairsLoaded_ = false;
  bool coloursChanged_ = false;
  int cursorVisibility_ = -1;
};

}  // namespace zeb::platform
