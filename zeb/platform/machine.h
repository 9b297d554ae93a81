// The emulated PC the program runs on: text and graphics memory, the DAC,
// the keyboard buffer with the shift state, and the console. One instance per
// process, reached through Pc(); a presenter shows it to a person or a test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zeb/platform/vga_size.h"

namespace zeb::platform {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextBytes = kTextColumns * kTextRows * 2;

constexpr uint8_t kShiftAlt = 0x08;  // BIOS shift-state bit for ALT

class Presenter;

// One character as the keyboard buffer holds it, with the ALT state that the
// BIOS reports while the program reads it.
struct KeyEvent {
  uint8_t code = 0;
  bool alt = false;
};

class Machine {
 public:
  // Text screen at B800h: character then attribute for each cell.
  uint8_t textMemory[kTextBytes] = {};
  // Hardware cursor, 0-based; the console prints at this position.
  int cursorColumn = 0;
  int cursorRow = 0;

  // Video mode: 0x03 (80 x 25 text) or 0x13 (320 x 200 x 256).
  int videoMode = 0x03;
  uint8_t vgaMemory[kVgaBytes] = {};
  // 256 DAC registers, red, green, blue, 6 bits each.
  uint8_t dac[768] = {};

  // BIOS keyboard shift state (bit 3 = ALT), sampled at each ReadKey.
  uint8_t shiftState = 0;

  // True while the program draws the text screen itself (the browser is up);
  // console output is then only written into text memory.
  bool screenOwned = false;

  // Puts the machine back in its power-on state; keeps the presenter. VGA
  // memory keeps what it holds: it shows only in mode 13h, and the mode set
  // that enters it clears it.
  void Reset();

  void SetPresenter(Presenter* presenter) { presenter_ = presenter; }
  Presenter* presenter() const { return presenter_; }

  // --- keyboard (INT 16h / DOS getch) ---
  // Reads one character without echo; extended keys come as 0 then the scan
  // code. Waits through the presenter when the buffer is empty.
  uint8_t ReadKey();
  // Whether a character is waiting (DOS kbhit); never blocks, but lets a
  // moment of emulated time pass when none is (pc_hardware.h, IdleWait).
  bool KeyWaiting();
  // Presenters put keys in here.
  void PushKey(uint8_t code, bool alt = false) { keys_.push_back({code, alt}); }
  void PushExtendedKey(uint8_t scan, bool alt = false) {
    PushKey(0, alt);
    PushKey(scan, alt);
  }
  bool KeyBufferEmpty() const { return nextKey_ == keys_.size(); }
  void ClearKeyBuffer() {
    keys_.clear();
    nextKey_ = 0;
  }

  // --- video BIOS ---
  void SetVideoMode(int mode);
  void SetCursor(int column, int row);
  void LoadDac(const uint8_t table[768]);

  // --- console (DOS standard output) ---
  // Writes code page 437 bytes as DOS did: into text memory at the cursor
  // (teletype, "\n" as CR LF, scrolling at the bottom) and, while the
  // program has not taken over the screen, to the presenter's console.
  void ConsoleWrite(std::string_view cp437);
  void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Whether the console output reaches a terminal (the presenter's say).
  bool ConsoleIsTerminal() const;

  // Asks the presenter to show the current state (before a long wait).
  void Present();

  uint8_t& TextChar(int column, int row) { return textMemory[(row * kTextColumns + column) * 2]; }
  uint8_t& TextAttr(int column, int row) { return textMemory[(row * kTextColumns + column) * 2 + 1]; }
  // The characters of one text row, for tests and logs.
  std::string TextRow(int row) const;

 private:
  void ScrollUp();
  // Keys waiting are keys_[nextKey_] onwards. A vector, unlike a deque, is
  // built without allocating, so the machine needs no code to come into
  // being (Pc()).
  std::vector<KeyEvent> keys_;
  size_t nextKey_ = 0;
  Presenter* presenter_ = nullptr;
};

// The process's machine. It is in the program image from the start, built by
// no code: its 68 KB are touched only where they are used.
Machine& Pc();

}  // namespace zeb::platform
