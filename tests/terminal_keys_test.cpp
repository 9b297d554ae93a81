// Keys from a terminal must reach the program as the codes a DOS keyboard
// produces: the browser compares them byte for byte.
#include <gtest/gtest.h>

#include <curses.h>

#include "zeb/platform/terminal_keys.h"

namespace zeb::platform {
namespace {

// Builds the expected result for an extended key: the middle field is set, and alt is off unless
// asked for.
DosKey Ext(uint8_t code, bool alt = false) { return DosKey{code, true, alt}; }
// Builds the expected result for an ordinary character code, with both flags clear.
DosKey Plain(uint8_t code) { return DosKey{code, false, false}; }

// F11 and F12 map to 133 and 134 rather than following on from F10's 68.
TEST(TerminalKeysTest, CursesKeypadCodesBecomeExtendedScanCodes) {
  struct Case {
    int key;
    DosKey dos;
  } cases[] = {
      {KEY_UP, Ext(72)},       {KEY_DOWN, Ext(80)},     {KEY_LEFT, Ext(75)},     {KEY_RIGHT, Ext(77)},
      {KEY_PPAGE, Ext(73)},    {KEY_NPAGE, Ext(81)},    {KEY_HOME, Ext(71)},     {KEY_END, Ext(79)},
      {KEY_F(1), Ext(59)},     {KEY_F(2), Ext(60)},     {KEY_F(5), Ext(63)},     {KEY_F(10), Ext(68)},
      {KEY_F(11), Ext(133)},   {KEY_F(12), Ext(134)},   {KEY_IC, Ext(82)},       {KEY_DC, Ext(83)},
      {KEY_BACKSPACE, Plain(8)}, {KEY_ENTER, Plain(13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The assertion stops the case before the dereference below when a key has no mapping, and the
    // trace names the failing key.
    ASSERT_TRUE(TranslateCursesKey(c.key).has_value());
    EXPECT_EQ(*TranslateCursesKey(c.key), c.dos);
  }
  // Mouse and resize events are not keys, so they must produce nothing for the program.
  EXPECT_FALSE(TranslateCursesKey(KEY_MOUSE).has_value());
  EXPECT_FALSE(TranslateCursesKey(KEY_RESIZE).has_value());
}

TEST(TerminalKeysTest, CharactersAreThemselvesWithReturnAndBackspaceAsDosHasThem) {
  EXPECT_EQ(*TranslateCharacter('a'), Plain('a'));
  EXPECT_EQ(*TranslateCharacter('Z'), Plain('Z'));
  EXPECT_EQ(*TranslateCharacter('*'), Plain('*'));
  EXPECT_EQ(*TranslateCharacter(' '), Plain(' '));
  EXPECT_EQ(*TranslateCharacter('\r'), Plain(13));
  EXPECT_EQ(*TranslateCharacter('\n'), Plain(13));
  EXPECT_EQ(*TranslateCharacter(27), Plain(27));
  // DEL (127) and BS (8) both arrive as 8, so Backspace works whichever one the terminal sends.
  EXPECT_EQ(*TranslateCharacter(127), Plain(8));  // what most terminals send for Backspace
  EXPECT_EQ(*TranslateCharacter(8), Plain(8));
  EXPECT_EQ(*TranslateCharacter(9), Plain(9));
  // Outside ASCII: the code page 437 byte of the same glyph.
  EXPECT_EQ(*TranslateCharacter(U'\u00e4'), Plain(0x84));  // ä
  EXPECT_EQ(*TranslateCharacter(U'\u2261'), Plain(0xF0));  // ≡
  EXPECT_FALSE(TranslateCharacter(U'\u20ac').has_value());  // € is not in code page 437
}

// Alt letters take the scan code of the key's place on a QWERTY board, and upper and lower case
// give the same code.
TEST(TerminalKeysTest, AltLettersFollowTheQwertyScanCodes) {
  // The XT scan code set, letter by letter.
  const uint8_t expected[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  for (int i = 0; i < 26; ++i) {
    SCOPED_TRACE(static_cast<char>('a' + i));
    EXPECT_EQ(*TranslateAltCharacter(U'a' + i), Ext(expected[i], true));
    EXPECT_EQ(*TranslateAltCharacter(U'A' + i), Ext(expected[i], true));
  }
  // The browser's own: setup, rename, shell, load, textures, PNames.
  EXPECT_EQ(TranslateAltCharacter('s')->code, 31);
  EXPECT_EQ(TranslateAltCharacter('r')->code, 19);
  EXPECT_EQ(TranslateAltCharacter('c')->code, 46);
  EXPECT_EQ(TranslateAltCharacter('l')->code, 38);
  EXPECT_EQ(TranslateAltCharacter('t')->code, 20);
  EXPECT_EQ(TranslateAltCharacter('p')->code, 25);
  // On the digit row '1' gives 120, and '0', which comes after '9', gives 129.
  EXPECT_EQ(*TranslateAltCharacter('1'), Ext(120, true));
  EXPECT_EQ(*TranslateAltCharacter('0'), Ext(129, true));
  // Characters with no Alt scan code, such as punctuation or non-ASCII letters, give nothing.
  EXPECT_FALSE(TranslateAltCharacter('-').has_value());
  EXPECT_FALSE(TranslateAltCharacter(U'\u00e4').has_value());
}

// Each string is what follows ESC. A ";3" modifier (Alt) sets the alt flag, while ";5" (Ctrl)
// gives the bare arrow, and "[Z" (Shift+Tab) gives 15.
TEST(TerminalKeysTest, EscapeSequencesCursesDidNotKnow) {
  struct Case {
    const char* afterEsc;
    DosKey dos;
  } cases[] = {
      {"[A", Ext(72)},     {"[B", Ext(80)},      {"[C", Ext(77)},      {"[D", Ext(75)},
      {"OA", Ext(72)},     {"OH", Ext(71)},      {"OF", Ext(79)},      {"[H", Ext(71)},
      {"[1~", Ext(71)},    {"[4~", Ext(79)},     {"[5~", Ext(73)},     {"[6~", Ext(81)},
      {"[2~", Ext(82)},    {"[3~", Ext(83)},     {"OP", Ext(59)},      {"OS", Ext(62)},
      {"[11~", Ext(59)},   {"[15~", Ext(63)},    {"[17~", Ext(64)},    {"[21~", Ext(68)},
      {"[23~", Ext(133)},  {"[24~", Ext(134)},   {"[[A", Ext(59)},     {"[[E", Ext(63)},
      {"[1;3A", Ext(72, true)}, {"[5;3~", Ext(73, true)}, {"[1;5B", Ext(80)}, {"[Z", Ext(15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.afterEsc);
    // A known sequence must also count as complete, otherwise the reader would keep waiting for
    // bytes that never come.
    EXPECT_TRUE(EscapeSequenceComplete(c.afterEsc));
    ASSERT_TRUE(TranslateEscapeSequence(c.afterEsc).has_value());
    EXPECT_EQ(*TranslateEscapeSequence(c.afterEsc), c.dos);
  }
  // Terminal replies, such as device attributes, a kitty graphics answer and a colour query reply,
  // translate to nothing so they are dropped rather than typed.
  for (const char* unknown : {"[99~", "[M", "[?1;2c", "_Gi=1;OK\033\\", "]11;rgb:0/0/0\a"})
    EXPECT_FALSE(TranslateEscapeSequence(unknown).has_value()) << unknown;
}

TEST(TerminalKeysTest, SequenceCompletenessWaitsForTheFinalByte) {
  for (const char* partial : {"", "[", "[1", "[1;", "[1;3", "[[", "O", "_Gi=1;OK", "_Gi=1;OK\033", "]11;rgb"})
    EXPECT_FALSE(EscapeSequenceComplete(partial)) << partial;
  // A single letter such as "s" is complete at once, as Alt with that letter.
  for (const char* whole : {"[A", "[15~", "[[B", "OQ", "_Gi=1;OK\033\\", "]11;x\a", "s"})
    EXPECT_TRUE(EscapeSequenceComplete(whole)) << whole;
}

}  // namespace
}  // namespace zeb::platform
