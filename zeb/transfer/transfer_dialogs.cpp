/*
 * Builds the file names proposed for import and export from lump names, chooses the PWAD offered
 * for a batch, draws the magenta transfer boxes and reads signed 16-bit numbers typed by the user.
 * ProposedFileName, SafeFileName and AskNumber all work through FirstFieldText, so each call
 * overwrites what the dialog field held before.
 */
#include "zeb/transfer/transfer_dialogs.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/core/wad_directory.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"

namespace zeb {

// Zero-initialised; ProposedPwadName returns it unchanged while a batch writes into one PWAD.
char OnePwadName[16] = {};

namespace {

constexpr int kBoxColumn = 27;
constexpr int kBoxWidth = 49;
constexpr int kInnerWidth = 45;
constexpr int kMagenta = 5, kWhite = 15, kBlack = 0;

// Five bytes per entry: four characters and the terminating NUL.
const char kExtensions[8][5] = {".GIF", ".PCX", ".WAV", ".VOC", ".WAD", ".RAW", ".TXT", ".PNG"};

bool IsSafeByte(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_-[]!$#@~", c) != nullptr;
}

}  // namespace

const char* GraphicExtension() {
  const uint8_t format = Settings[kPrimaryGraphicFormat];
  // A format setting of 3 selects ".PNG", 2 selects ".PCX", and any other value selects ".GIF".
  return kExtensions[format == 3 ? 7 : format == 2 ? 1 : 0];
}
const char* SoundExtension() { return kExtensions[Settings[kPrimarySoundFormat] == 2 ? 3 : 2]; }
const char* GraphicFormatsTitle() { return Settings[kPrimaryGraphicFormat] == 3 ? "PNG" : "GIF/PCX"; }

void ReplaceUnsafeBytes(char* text) {
  for (char* c = text; *c != '\0'; ++c)
    if (!IsSafeByte(*c)) *c = '_';
}

void ApplyVileRule(char* text) {
  static const char kVile[3][6] = {"VILE[", "VILE\\", "VILE]"};
  for (int i = 0; i < 3; ++i)
    if (std::strlen(text) >= 5 && NamePrefixEquals(text, kVile[i], 5)) text[4] = static_cast<char>('1' + i);
}

void SafeFileName(int field) {
  char* text = field == 2 ? SecondFieldText : FirstFieldText;
  // The VILE rule must run first: ReplaceUnsafeBytes would turn the backslash of "VILE\" into "_"
  // before the rule could see it.
  ApplyVileRule(text);
  ReplaceUnsafeBytes(text);
}

// A field holds 12 characters; a longer text is cut.
void SetField(char* field, const std::string& text) {
  // The field needs room for 13 bytes: up to 12 characters and the NUL.
  const size_t length = strnlen(text.c_str(), 12);
  std::memcpy(field, text.c_str(), length);
  field[length] = '\0';
}

std::string ProposedFileName(int entry, const char* extension, bool vileRule) {
  // entry is not range-checked; it must index ResourceDirectory.
  SetField(FirstFieldText, ResourceDirectory[static_cast<size_t>(entry)].name);
  if (vileRule)
    SafeFileName(1);
  else
    ReplaceUnsafeBytes(FirstFieldText);
  // A lump without a name would give a hidden file of the extension alone.
  if (FirstFieldText[0] == '\0') SetField(FirstFieldText, "_");
  return std::string(FirstFieldText) + extension;
}

std::string ProposedPwadName(int entry, bool vileRule) {
  // The batch setting wins over a remembered output name, which in turn wins over the lump's own
  // name with ".WAD".
  if (MarkedCount > 0 && Settings[kPutMarkedToOnePwad] == 2) return OnePwadName;
  if (!LastOutfileName.empty()) return LastOutfileName;
  return ProposedFileName(entry, kExtensions[4], vileRule);
}

std::string LabelLine(const char* a, const char* b) {
  std::string line(kInnerWidth, ' ');
  // Content index 0 is column 29.
  line.replace(38 - 29 + 1 - std::strlen(a), std::strlen(a), a);
  line.replace(60 - 29 + 1 - std::strlen(b), std::strlen(b), b);
  return line;
}

void DrawTransferBox(int top, const char* title, std::initializer_list<const char*> labelLines) {
  // The title line is " ┌ " (3 cells) + title + " " (1 cell) + the dashes + "┐ " (2 cells), which
  // is 6 plus the title length plus the dashes, so it comes to 49 cells.
  const size_t dashes = kBoxWidth - 6 - std::strlen(title);
  PutText(kBoxColumn, top, kMagenta, kWhite, (std::string(" \332 ") + title + " " + std::string(dashes, '\304') + "\277 ").c_str());
  int row = top + 1;
  for (const char* line : labelLines)
    PutText(kBoxColumn, row++, kMagenta, kWhite, (std::string(" \263") + line + "\263 ").c_str());
  PutText(kBoxColumn, row, kMagenta, kWhite, (" \300" + std::string(kBoxWidth - 4, '\304') + "\331 ").c_str());
}

void ShowNumber(int column, int row, int16_t value) {
  // Twelve blanks go down first, so a shorter number leaves no digit of the previous one behind.
  PutText(column, row, kMagenta, kBlack, "            ");
  PutNumber(column, row, kMagenta, kBlack, value);
}

int16_t ParseNumber(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  uint32_t value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + static_cast<uint32_t>(*text++ - '0');
  if (negative) value = 0u - value;
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

bool AskNumber(int column, int row, int16_t& value) {
  SetField(FirstFieldText, std::to_string(value));
  // On a negative result (ESC), value is left unchanged.
  if (EditFirstField(column, row, kMagenta, kBlack) < 0) return false;
  value = ParseNumber(FirstFieldText);
  return true;
}

bool BatchRunning = false;

void RedrawDirectory() {
  if (BatchRunning) return;
  DrawDirectoryScreen();
  DrawDirectoryList();
}

}  // namespace zeb
