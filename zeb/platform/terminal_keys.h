// Translation of what a terminal sends into the key codes a DOS program
// reads: a character as itself, an extended key as 0 and its scan code, and
// ALT+letter as 0 and the letter's scan code with the ALT state set. Pure
// functions, so that the mapping is testable without a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zeb::platform {

// One key in DOS terms. An extended key is pushed as 0 followed by `code`.
struct DosKey {
  uint8_t code = 0;
  bool extended = false;
  bool alt = false;

  bool operator==(const DosKey&) const = default;
};

// Scan codes of the keys the program knows by their extended code.
namespace scan {
constexpr uint8_t kF1 = 59;  // F1..F10 are 59..68
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;
constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPageUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPageDown = 81;
constexpr uint8_t kInsert = 82;
constexpr uint8_t kDelete = 83;
constexpr uint8_t kShiftTab = 15;
}  // namespace scan

// The scan code of a letter or digit key on a US QWERTY keyboard (either
// case), 0 for other characters.
uint8_t QwertyScanCode(char32_t ch);

// A key code reported by curses' keypad mode (KEY_UP, KEY_F(1), ...).
std::optional<DosKey> TranslateCursesKey(int keyCode);

// A character typed on its own: ASCII as itself (RET 13, Backspace 8, DEL
// 127 as Backspace too, as terminals send it for that key), other Unicode
// characters as their code page 437 byte when they have one.
std::optional<DosKey> TranslateCharacter(char32_t ch);

// A character that followed ESC at once: the terminal's way of sending ALT.
// Letters and digits become their ALT scan codes; nothing for the rest.
std::optional<DosKey> TranslateAltCharacter(char32_t ch);

// The bytes of an escape sequence after ESC ("[A", "OP", "[15~", "[1;3A")
// that curses did not know. Nothing when the sequence means no DOS key.
std::optional<DosKey> TranslateEscapeSequence(std::string_view afterEsc);

// Whether `afterEsc` (the bytes after ESC so far) is a whole escape sequence:
// CSI ends with a byte 40h-7Eh, SS3 with the one byte after "O".
bool EscapeSequenceComplete(std::string_view afterEsc);

}  // namespace zeb::platform
