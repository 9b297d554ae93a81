// The viewer: each PCX file a pattern names, drawn into the hidden page of
// unchained mode 13h and shown with its palette on a key press.
#pragma once

#include <cstdint>

#include "razodar/machine.h"

namespace razodar {

// LoadPcx's results, also the program's exit status.
enum PcxError {
  kPcxOk = 0,
  kPcxCannotOpen = 1,
  kPcxNoHeader = 2,
  kPcxNot256Colours = 3,
  kPcxEndsEarly = 4,
  kPcxNoTrailer = 5,
  kPcxTooLarge = 6,
};

class PcxViewer {
 public:
  explicit PcxViewer(Machine& machine) : machine_(machine) {}

  // The program: argv[1] is the pattern; returns the exit status.
  int ShowPcxFiles(int argc, const char* const* argv);

  // Draws the file into the hidden page; the palette (768 bytes of 6-bit
  // values) is replaced only when the file carries one.
  int LoadPcx(const char* fileName, uint8_t* palette);

  void SetScreenMode(uint8_t mode, bool tall);
  void PutPlanarPixel(int x, int y, uint8_t colour) {
    machine_.vga.OutWord(kSequencerIndex, static_cast<uint16_t>((1 << (x & 3)) << 8 | 0x02));
    machine_.vga.WriteMemory(static_cast<uint16_t>((y + drawingPage_) * kBytesPerPlaneRow + x / 4), colour);
  }
  void SetDrawPage(int page) { drawingPage_ = page == 1 ? screenHeight_ : 0; }
  void ShowDrawPage(int page);
  void LoadDac(const uint8_t* table);
  void BlackenDac();

  int screenHeight() const { return screenHeight_; }

 private:
  Machine& machine_;
  int screenHeight_ = 200;
  int drawingPage_ = 0;
};

}  // namespace razodar
