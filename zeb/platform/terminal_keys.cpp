/*
 * Converts terminal input, whether curses key codes, single characters, characters sent right
 * after ESC or raw escape sequences, into DosKey values. Escape sequences go in two steps: the
 * caller collects the bytes after ESC until EscapeSequenceComplete accepts them, then
 * TranslateEscapeSequence parses either an SS3 letter or CSI numeric parameters and a final byte.
 * In a CSI sequence the second parameter, xterm's modifier, supplies the ALT flag, and the first
 * picks the key for "~" sequences.
 */
#include "zeb/platform/terminal_keys.h"

#include <curses.h>

#include <string>

#include "zeb/platform/cp437.h"

namespace zeb::platform {

namespace {

DosKey Extended(uint8_t code, bool alt = false) { return DosKey{code, true, alt}; }

// The code page 437 byte that shows `ch`, for characters typed outside ASCII
// (umlauts, box drawing pasted in).
std::optional<uint8_t> Cp437ByteFor(char32_t ch) {
  // ASCII never reaches here, as TranslateCharacter handles it first; the lowest matching byte
  // wins.
  for (int b = 0x80; b < 0x100; ++b)
    if (kCp437Glyphs[b] == ch) return static_cast<uint8_t>(b);
  return std::nullopt;
}

// "~" sequences of the VT220 family: ESC [ n ~.
std::optional<DosKey> TildeKey(int n, bool alt) {
  switch (n) {
    case 1: case 7: return Extended(scan::kHome, alt);
    case 2: return Extended(scan::kInsert, alt);
    case 3: return Extended(scan::kDelete, alt);
    case 4: case 8: return Extended(scan::kEnd, alt);
    case 5: return Extended(scan::kPageUp, alt);
    case 6: return Extended(scan::kPageDown, alt);
    case 11: case 12: case 13: case 14: case 15:
      // 11..15 are F1..F5: 15 gives 59 + 4 = 63.
      return Extended(static_cast<uint8_t>(scan::kF1 + n - 11), alt);
    case 17: case 18: case 19: case 20: case 21:
      // 17..21 are F6..F10: 17 gives 64, 21 gives 68; 16 and 22 map to nothing.
      return Extended(static_cast<uint8_t>(scan::kF1 + 5 + n - 17), alt);
    case 23: return Extended(scan::kF11, alt);
    case 24: return Extended(scan::kF12, alt);
    default: return std::nullopt;
  }
}

// The final letter of a CSI or SS3 cursor/function key sequence.
std::optional<DosKey> LetterKey(char final, bool alt) {
  switch (final) {
    case 'A': return Extended(scan::kUp, alt);
    case 'B': return Extended(scan::kDown, alt);
    case 'C': return Extended(scan::kRight, alt);
    case 'D': return Extended(scan::kLeft, alt);
    case 'H': return Extended(scan::kHome, alt);
    case 'F': return Extended(scan::kEnd, alt);
    case 'P': return Extended(scan::kF1, alt);
    // SS3 P..S are F1..F4.
    case 'Q': return Extended(scan::kF1 + 1, alt);
    case 'R': return Extended(scan::kF1 + 2, alt);
    case 'S': return Extended(scan::kF1 + 3, alt);
    case 'Z': return Extended(scan::kShiftTab, alt);
    default: return std::nullopt;
  }
}

// xterm's modifier parameter is 1 + (shift 1 | alt 2 | ctrl 4 | meta 8).
bool ModifierHasAlt(int modifier) { return modifier > 1 && ((modifier - 1) & 2) != 0; }

}  // namespace

uint8_t QwertyScanCode(char32_t ch) {
  // Laid out so that index + 16 is the scan code; the zero bytes stand for the scan codes between
  // the rows (26..29 and 39..43) and never match a letter.
  static const char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  if (ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
  if (ch < 'a' || ch > 'z') return 0;
  for (size_t i = 0; i < sizeof kRows - 1; ++i)
    if (static_cast<char32_t>(kRows[i]) == ch) return static_cast<uint8_t>(16 + i);
  return 0;
}

std::optional<DosKey> TranslateCursesKey(int keyCode) {
  // F1..F10 map to the contiguous scan codes 59..68.
  if (keyCode >= KEY_F(1) && keyCode <= KEY_F(10)) return Extended(static_cast<uint8_t>(scan::kF1 + keyCode - KEY_F(1)));
  switch (keyCode) {
    case KEY_F(11): return Extended(scan::kF11);
    case KEY_F(12): return Extended(scan::kF12);
    case KEY_UP: return Extended(scan::kUp);
    case KEY_DOWN: return Extended(scan::kDown);
    case KEY_LEFT: return Extended(scan::kLeft);
    case KEY_RIGHT: return Extended(scan::kRight);
    // The keypad corner keys A1, C1, A3 and C3 count as Home, End, Page Up and Page Down.
    case KEY_HOME: case KEY_A1: return Extended(scan::kHome);
    case KEY_END: case KEY_C1: return Extended(scan::kEnd);
    case KEY_PPAGE: case KEY_A3: return Extended(scan::kPageUp);
    case KEY_NPAGE: case KEY_C3: return Extended(scan::kPageDown);
    case KEY_IC: return Extended(scan::kInsert);
    case KEY_DC: return Extended(scan::kDelete);
    case KEY_BTAB: return Extended(scan::kShiftTab);
    case KEY_BACKSPACE: return DosKey{8};
    case KEY_ENTER: return DosKey{13};
    default: return std::nullopt;
  }
}

std::optional<DosKey> TranslateCharacter(char32_t ch) {
  if (ch == '\n' || ch == '\r') return DosKey{13};
  if (ch == 127) return DosKey{8};
  if (ch < 0x80) return DosKey{static_cast<uint8_t>(ch)};
  if (auto b = Cp437ByteFor(ch)) return DosKey{*b};
  return std::nullopt;
}

std::optional<DosKey> TranslateAltCharacter(char32_t ch) {
  if (uint8_t code = QwertyScanCode(ch)) return Extended(code, true);
  // ALT+1 .. ALT+9, ALT+0 have scan codes 120 .. 129.
  if (ch >= '1' && ch <= '9') return Extended(static_cast<uint8_t>(120 + ch - '1'), true);
  // ALT+0 follows ALT+9 (128), as the 0 key follows 9 on the keyboard.
  if (ch == '0') return Extended(129, true);
  return std::nullopt;
}

bool EscapeSequenceComplete(std::string_view s) {
  if (s.empty()) return false;
  // SS3 is "O" and exactly one more byte.
  if (s[0] == 'O') return s.size() >= 2;
  // Terminal reports (APC, as kitty answers graphics commands; OSC) end with
  // ST or BEL.
  if (s[0] == '_' || s[0] == ']') return s.size() >= 2 && (s.back() == '\a' || s.ends_with("\033\\"));
  // Any other byte after ESC stands alone, as in ALT+character.
  if (s[0] != '[') return true;
  if (s.size() < 2) return false;
  // Waits for the letter that follows; "[[A" then completes.
  if (s == "[[") return false;  // the Linux console's F1..F5 prefix
  unsigned char last = static_cast<unsigned char>(s.back());
  // The CSI final byte; digits and ';' are below 40h, so they keep the sequence open.
  return last >= 0x40 && last <= 0x7E;
}

std::optional<DosKey> TranslateEscapeSequence(std::string_view s) {
  if (s.size() == 2 && s[0] == 'O') return LetterKey(s[1], false);
  if (s.size() < 2 || s[0] != '[') return std::nullopt;
  // The Linux console's "[[A".."[[E" are F1..F5.
  if (s.size() == 3 && s[1] == '[' && s[2] >= 'A' && s[2] <= 'E')
    return Extended(static_cast<uint8_t>(scan::kF1 + s[2] - 'A'));
  // CSI parameters; numbers separated by ';', then the final byte.
  int params[2] = {0, 0};
  int count = 0;
  size_t i = 1;
  // Stops before the final byte, which is read separately.
  for (; i + 1 < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (count == 0) count = 1;
      if (count <= 2) params[count - 1] = params[count - 1] * 10 + (c - '0');
      // Longer numbers are rejected, so the values stay far from overflow.
      if (params[count - 1] > 1000) return std::nullopt;
    } else if (c == ';') {
      // An empty leading parameter counts as 0: "[;3A" gives {0, 3}.
      if (count == 0) count = 1;
      ++count;
    } else {
      return std::nullopt;
    }
  }
  char final = s.back();
  // "[1;3A" gives {1, 3}; 3 - 1 = 2 has the ALT bit, so ALT+Up.
  bool alt = count >= 2 && ModifierHasAlt(params[1]);
  // "[15~" gives F5.
  if (final == '~') return TildeKey(params[0], alt);
  // "[A" has no parameters (count 0), so plain Up.
  return LetterKey(final, alt);
}

}  // namespace zeb::platform
