// What the import and export commands share: file names proposed from lump
// names, the PWAD chosen for a batch, the dialog boxes and the number prompts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace zeb {

// The PWAD of "Saving into ONE PWad".
extern char OnePwadName[16];

// The extension table: ".GIF", ".PCX", ".WAV", ".VOC", ".WAD", ".RAW", ".TXT", ".PNG".
const char* GraphicExtension();  // of "Primary graphic format"
const char* SoundExtension();    // of "Primary sound format"
// The picture formats the dialog titles name: "PNG" when it is the primary
// one, else "GIF/PCX".
const char* GraphicFormatsTitle();

// Field 1 (FirstFieldText) or 2 (SecondFieldText), holding a lump name:
// "VILE[", "VILE\" and "VILE]" (any case) get "1", "2", "3" as fifth
// character, then every byte that is not a letter, digit or one of
// _ - [ ] ! $ # @ ~ becomes "_", so that the name stays a plain file of the
// current folder.
void SafeFileName(int field);
// The two halves of the above, on any text.
void ApplyVileRule(char* text);
void ReplaceUnsafeBytes(char* text);

// Sets a dialog field (12 characters at most) from text.
void SetField(char* field, const std::string& text);
// The lump name of entry i made safe ("_" for an empty one), with extension
// appended.
std::string ProposedFileName(int entry, const char* extension, bool vileRule = true);
// The PWAD proposed for entry i: its name with ".WAD", LastOutfileName once
// one was used, OnePwadName in a batch that goes into one PWAD.
std::string ProposedPwadName(int entry, bool vileRule = true);

// A dialog box at column 27 from row top: the title line, the given lines
// between the frame lines, the closing line.
void DrawTransferBox(int top, const char* title, std::initializer_list<const char*> labelLines);
// A 45-character line with label a ending at column 38 and label b ending at
// column 60 (either may be empty).
std::string LabelLine(const char* a, const char* b);
// A number field at (column, row) in black on magenta.
void ShowNumber(int column, int row, int16_t value);
// Lets the user edit value as decimal text at (column, row); false after ESC.
bool AskNumber(int column, int row, int16_t& value);
// Decimal text as the number prompts read it: blanks, a sign, leading
// digits (0 without any), the low 16 bits.
int16_t ParseNumber(const char* text);

// The directory screen and list, as every command leaves them. While a batch
// over the marked resources runs, the batch redraws once at its end instead.
void RedrawDirectory();
extern bool BatchRunning;

}  // namespace zeb
