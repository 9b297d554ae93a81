#include "zeb/platform/machine.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/presenter.h"
#include "zeb/platform/screenshot.h"

namespace zeb::platform {

namespace {

constinit Machine machine;

}  // namespace

Machine& Pc() { return machine; }

uint8_t Machine::ReadKey() {
  // The program waits for the user: whatever the graphics screen shows now
  // has become visible.
  MaybeSaveScreenshot(*this);
  while (KeyBufferEmpty()) {
    if (presenter_ == nullptr) {
      // Nobody can type: behave as a closed input, which leaves like ESC.
      shiftState = 0;
      return 27;
    }
    presenter_->WaitForInput(*this);
  }
  KeyEvent key = keys_[nextKey_++];
  if (KeyBufferEmpty()) ClearKeyBuffer();
  shiftState = key.alt ? kShiftAlt : 0;
  return key.code;
}

bool Machine::KeyWaiting() {
  if (KeyBufferEmpty() && presenter_ != nullptr) presenter_->PollInput(*this);
  // A program asks this in a loop while it waits: let time pass instead of
  // spinning a core.
  if (KeyBufferEmpty()) IdleWait();
  return !KeyBufferEmpty();
}

namespace {

// The colours the video BIOS loads with a mode set: the sixteen standard
// text colours at the DAC entries the attribute controller uses.
void LoadBiosDefaultDac(uint8_t dac[768]) {
  static const uint8_t kEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  static const uint8_t kColours[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                          {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                          {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                          {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  std::memset(dac, 0, 768);
  for (int i = 0; i < 16; ++i) std::memcpy(dac + kEntries[i] * 3, kColours[i], 3);
}

}  // namespace

void Machine::SetVideoMode(int mode) {
  // Both BIOS mode sets clear the screen they enter and reload the DAC.
  videoMode = mode;
  LoadBiosDefaultDac(dac);
  if (mode == 0x13) {
    std::memset(vgaMemory, 0, sizeof vgaMemory);
  } else {
    for (int i = 0; i < kTextBytes; i += 2) {
      textMemory[i] = ' ';
      textMemory[i + 1] = 0x07;
    }
    cursorColumn = 0;
    cursorRow = 0;
  }
}

void Machine::Reset() {
  for (int i = 0; i < kTextBytes; i += 2) {
    textMemory[i] = ' ';
    textMemory[i + 1] = 0x07;
  }
  cursorColumn = 0;
  cursorRow = 0;
  videoMode = 0x03;
  LoadBiosDefaultDac(dac);
  shiftState = 0;
  screenOwned = false;
  ClearKeyBuffer();
}

void Machine::SetCursor(int column, int row) {
  int fromColumn = cursorColumn, fromRow = cursorRow;
  cursorColumn = column;
  cursorRow = row;
  // A console line rewritten in place (progress counters) must move the
  // real console's cursor too.
  if (!screenOwned && presenter_ != nullptr && (column != fromColumn || row != fromRow))
    presenter_->ConsoleCursorMoved(*this, fromColumn, fromRow);
}

void Machine::LoadDac(const uint8_t table[768]) { std::memcpy(dac, table, sizeof dac); }

void Machine::ScrollUp() {
  std::memmove(textMemory, textMemory + kTextColumns * 2, (kTextRows - 1) * kTextColumns * 2);
  for (int c = 0; c < kTextColumns; ++c) {
    TextChar(c, kTextRows - 1) = ' ';
    TextAttr(c, kTextRows - 1) = 0x07;
  }
}

void Machine::ConsoleWrite(std::string_view cp437) {
  for (unsigned char ch : cp437) {
    if (ch == '\n') {
      // The C runtime's text mode turns LF into CR LF.
      cursorColumn = 0;
      if (++cursorRow >= kTextRows) {
        ScrollUp();
        cursorRow = kTextRows - 1;
      }
      continue;
    }
    if (ch == '\r') {
      cursorColumn = 0;
      continue;
    }
    if (ch == '\a') continue;
    if (cursorRow >= 0 && cursorRow < kTextRows && cursorColumn >= 0 && cursorColumn < kTextColumns)
      TextChar(cursorColumn, cursorRow) = ch;  // teletype keeps the cell's attribute
    if (++cursorColumn >= kTextColumns) {
      cursorColumn = 0;
      if (++cursorRow >= kTextRows) {
        ScrollUp();
        cursorRow = kTextRows - 1;
      }
    }
  }
  if (!screenOwned && presenter_ != nullptr) presenter_->ConsoleOutput(cp437);
}

void Machine::ConsolePrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> text(length > 0 ? length + 1 : 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  ConsoleWrite(std::string_view(text.data(), length > 0 ? length : 0));
}

bool Machine::ConsoleIsTerminal() const { return presenter_ != nullptr && presenter_->ConsoleIsTerminal(); }

void Machine::Present() {
  if (presenter_ != nullptr) presenter_->Refresh(*this);
}

std::string Machine::TextRow(int row) const {
  std::string text;
  for (int c = 0; c < kTextColumns; ++c) text += static_cast<char>(textMemory[(row * kTextColumns + c) * 2]);
  return text;
}

void Presenter::ConsoleCursorMoved(Machine& machine, int fromColumn, int fromRow) {
  (void)fromColumn;
  // Only what a plain character stream can do: go down by line feeds, back
  // to the line start by a carriage return, and right by printing again what
  // the line holds. A move upwards is left to the text memory.
  if (machine.cursorRow < fromRow) return;
  std::string moves(static_cast<size_t>(machine.cursorRow - fromRow), '\n');
  moves += '\r';
  for (int c = 0; c < machine.cursorColumn && c < kTextColumns; ++c) {
    uint8_t ch = machine.TextChar(c, machine.cursorRow);
    moves += static_cast<char>(ch < 0x20 ? ' ' : ch);
  }
  ConsoleOutput(moves);
}

int Presenter::RunCommand(Machine& machine, const std::string& program) {
  (void)machine;
  return std::system(program.c_str());
}

}  // namespace zeb::platform
