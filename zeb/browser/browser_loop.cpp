// The browser's key loop. Keys arrive one character at a time; an extended
// key is a 0 followed by its scan code, and the scan code is handled like a
// character of the same value (so "H" acts as Up, ";" as F1). Every code is
// offered to the tests of the key table in order; a test that acts clears it.
#include "zeb/browser/browser.h"
#include "zeb/browser/browser_commands.h"
#include "zeb/browser/dispatched_commands.h"
#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/core/run.h"
#include "zeb/core/settings.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/music/music.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/modes.h"
#include "zeb/ui/screen.h"
#include "zeb/ui/setup_screen.h"
#include "zeb/view/viewers.h"

namespace zeb {

namespace {

enum KeyCode : int {
  kCleared = -1,
  kBackspace = 8,
  kReturn = 13,
  kEscape = 27,
  kSpace = 32,
  kMinus = 45,
  kAltR = 19,
  kAltT = 20,
  kAltU = 22,
  kAltP = 25,
  kAltS = 31,
  kAltL = 38,
  kAltC = 46,
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
  kF11 = 133,
};

// The loop of the PNames editor runs inside the outer one and shares its
// buffers. Terminate may unwind through any depth, hence the guard.
int nesting = 0;

struct NestingGuard {
  NestingGuard() { ++nesting; }
  ~NestingGuard() { --nesting; }
};

bool OnePwadChosen() { return Settings[kPutMarkedToOnePwad] == 2; }

// The ALT commands answer to their scan code and to the plain letter.
bool AltKey(int code, bool alt, int scan, char letter) {
  return alt && (code == scan || code == letter || code == letter - 'a' + 'A');
}

bool IsSearchCharacter(int code) { return (code >= 33 && code <= 57) || (code >= 95 && code <= 122); }

void UpdateMusicIndicator() {
  if (!MusicPlaying) return;
  PutText(77, 1, 1, 143, "\r");  // a blinking note
  if (MusicEnded()) {
    StopMusic();
    PutText(77, 1, 1, 15, " ");
  }
}

void ForOneOrMarked(void (*command)()) {
  if (MarkedCount > 0)
    RunForMarked(command);
  else
    command();
}

// F4: one PWAD name first when the marked resources go into one file.
void ExportToPwadKey() {
  if (MarkedCount > 0 && OnePwadChosen() && AskOnePwadName() < 0) {
    DrawDirectoryScreen();
    DrawDirectoryList();
    return;
  }
  const SavedPosition saved = SavedPosition::Take();
  ForOneOrMarked(ExportToPwad);
  saved.Restore();
  DrawDirectoryScreen();
  DrawDirectoryList();
}

void ImportRawIntoPwad() {
  if (MarkedCount == 0) {
    ImportRawToPwad();
    return;
  }
  if (OnePwadChosen() && AskOnePwadName() < 0) {
    DrawDirectoryScreen();
    DrawDirectoryList();
    return;
  }
  RunForMarked(ImportRawToPwad);
}

// The movement keys, which every mode of the loop has.
void MovementKeys(int& code) {
  if (code == kPageUp) {
    PageUp();
    DrawDirectoryList();
    code = kCleared;
  }
  if (code == kPageDown) {
    PageDown();
    DrawDirectoryList();
    code = kCleared;
  }
  if (code == kUp) {
    if (StepUp()) DrawDirectoryList();
    code = kCleared;
  }
  // On the last entry Down does not act and the code goes on.
  if (code == kDown && StepDown()) {
    DrawDirectoryList();
    code = kCleared;
  }
  if (code == kEnd) {
    MoveToEnd();
    DrawDirectoryList();
  }
  if (code == kHome) {
    MoveToHome();
    DrawDirectoryList();
  }
  if (code == kReturn) ShowOrPlayResource();
}

// The commands of the plain browser, skipped by the PNames selection.
void CommandKeys(int& code, bool alt) {
  if (code == kMinus && !alt) {
    DeleteMarked();
    code = kCleared;
  }
  if (AltKey(code, alt, kAltR, 'r')) {
    RenameResource();
    code = kCleared;
  }
  if (AltKey(code, alt, kAltU, 'u')) {
    UndoLastChangeKey();
    code = kCleared;
  }
  if (AltKey(code, alt, kAltC, 'c')) {
    DosShell();
    code = kCleared;
  }
  if (AltKey(code, alt, kAltS, 's')) code = kF11;
  if (code == kF11) SetupScreen();
  if (AltKey(code, alt, kAltL, 'l')) {
    LoadWad();
    code = kCleared;
  }
  if (AltKey(code, alt, kAltT, 't')) {
    JumpToResource("TEXT", message::kNoTextureResource);
    code = kCleared;
  }
  if (AltKey(code, alt, kAltP, 'p')) {
    JumpToResource("PNAMES", message::kNoPnamesResource);
    code = kCleared;
  }
  switch (code) {
    case kF1: HexDump(); break;
    case kF2: ForOneOrMarked(ExportRaw); break;
    case kF3: ForOneOrMarked(ExportByKind); break;
    case kF4: ExportToPwadKey(); break;
    case kF5: ForOneOrMarked(ImportRawToIwad); break;
    case kF6: ImportRawIntoPwad(); break;
    case kF7:
    case kF8:
    case kF9: RunImportKey(code); break;
    default: return;
  }
  code = kCleared;
}

void ListKeys(int code) {
  if (IsSearchCharacter(code) && SearchLength < 8) {
    EditSearch(static_cast<uint8_t>(code));
    return;
  }
  if (code == kBackspace && SearchLength > 0) {
    EditSearch(kBackspace);
    return;
  }
  if (code == kSpace) {
    ToggleMarkAndStep();
    return;
  }
  if (code == kF10) {
    UnmarkAll();
    DrawDirectoryList();
  }
}

}  // namespace

void RunBrowser() {
  if (nesting == 0) AllocateWorkBuffers();
  NestingGuard guard;
  // What the start found of a crash, once.
  if (nesting == 1) ShowStatusLine(TakeJournalNotice());
  auto& pc = platform::Pc();
  for (;;) {
    if (EntryCount == 0) break;
    UpdateMusicIndicator();
    int code = pc.ReadKey();
    const bool alt = (pc.shiftState & platform::kShiftAlt) != 0;
    if (code == kEscape) break;
    MovementKeys(code);
    if (!PNamesEditMode) CommandKeys(code, alt);
    ListKeys(code);
  }
}

}  // namespace zeb
