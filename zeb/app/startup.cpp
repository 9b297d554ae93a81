#include "zeb/app/startup.h"

#include <cstring>
#include <new>

#include "zeb/batch/batch.h"
#include "zeb/folder/folder.h"
#include "zeb/batch/batch_files.h"
#include "zeb/browser/browser.h"
#include "zeb/core/exit_status.h"
#include "zeb/core/globals.h"
#include "zeb/core/palettes.h"
#include "zeb/core/settings.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/music/music.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/pc_hardware.h"
#include "zeb/platform/presenter.h"
#include "zeb/platform/temp_file_name.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/setup_screen.h"

namespace zeb {

namespace {

using platform::Pc;

// What an option of the command line does.
enum class OptionAction { kBrowseFile, kClean, kAddSprites, kAddFlats, kMerge, kRestore, kUndo, kExtract, kBuild, kHelp };

struct CommandOption {
  const char* word;
  OptionAction action;
  const char* help;  // its lines in the help
};

// The options, in the help's order. The first word of the command line
// found here decides the run; other words are passed over.
constexpr CommandOption kOptions[] = {
    {"-file", OptionAction::kBrowseFile, " ZEB -file wadfile.wad    Use alternate WAD file.\n"},
    {"-c", OptionAction::kClean, " ZEB -c wadfile.wad       WAD cleaner.\n"},
    {"-as", OptionAction::kAddSprites, " ZEB -as wadfile.wad      Add sprites to PWAD.\n"},
    {"-af", OptionAction::kAddFlats, " ZEB -af wadfile.wad      Add flats to PWAD.\n"},
    {"-merge", OptionAction::kMerge,
     " ZEB -merge wadfile.wad   Merge a PWAD into your IWAD file. Will only combine\n"
     "                          both directories.\n"
     "                          Note: You must add this PWAD when starting!\n"},
    {"-restore", OptionAction::kRestore, " ZEB -restore             Restores your IWAD after merging.\n"},
    {"-undo", OptionAction::kUndo, " ZEB -undo [wadfile.wad]  Undo the last change to a WAD (default: the IWAD).\n"},
    {"-x", OptionAction::kExtract,
     " ZEB -x wadfile.wad [dir] Write a WAD's resources into a folder (deutex's\n"
     "                          layout: wadinfo.txt, PNG, WAV, MIDI, text).\n"},
    {"-build", OptionAction::kBuild,
     " ZEB -build wadinfo.txt out.wad\n"
     "                          Build a WAD from such a folder.\n"},
    {"-?", OptionAction::kHelp, " ZEB -?                   Show this help.\n"},
};

const CommandOption* FindOption(const std::string& word) {
  for (const CommandOption& option : kOptions)
    if (word == option.word) return &option;
  return nullptr;
}

void PrintHelp() {
  auto& pc = Pc();
  pc.ConsoleWrite("\nValid commands are:\n");
  for (const CommandOption& option : kOptions) pc.ConsoleWrite(option.help);
  pc.ConsoleWrite("\nOr just copy ZEB in your Doom directory and start without parameters.\n");
  pc.ConsoleWrite("\nExit status: 0 done, 1 failed, 2 wrong command line, 3 WAD file not found.\n");
}

[[noreturn]] void Stop(const char* message, ExitStatus status) {
  Pc().ConsoleWrite(message);
  TerminateFailed(status);
}

// A file name after an option is taken only when it is longer than four
// characters; a missing name counts as too short.
bool NameAccepted(const std::string* name) { return name != nullptr && name->size() > 4; }

void ReplaceWithTemp(const std::string& name) {
  // One rename over the target, made only once "ZEB.TMP" is complete: the
  // old file stays whole until the new one takes its name. Success is told
  // only when that worked; otherwise the half-way file goes.
  if (platform::DosReplace(platform::kTempFileName, name)) {
    Pc().ConsoleWrite(batch::DoneMessage.c_str());
    EndHistoryWithNotice(name);
    return;
  }
  platform::DosDelete(platform::kTempFileName);
  Pc().ConsoleWrite("\360 Error writing output file.\n");
  SetRunExitStatus(kExitFailed);
}

// The batch operations below end the run when they return; their failures
// end it through Terminate.
void RunBatchRestore() {
  if (!SearchIwad()) Stop("\360 Error reading main WAD file.\n", kExitNoWad);
  if (RestoreIwad() >= 1) {
    Pc().ConsoleWrite("\360 IWad restoring successfull.\n");
  } else {
    Pc().ConsoleWrite("\360 IWad restoring failed.\n");
    SetRunExitStatus(kExitFailed);
  }
}

void RunBatchMerge(const std::string* name) {
  if (!SearchIwad()) Stop("\360 Error reading main WAD file.\n", kExitNoWad);
  if (!NameAccepted(name)) Stop("\360 Invalid input file.\n", kExitUsage);
  AuxFile = DosFile::Open(*name, "rb+");
  if (!AuxFile) Stop("\360 Error reading input file.\n", kExitNoWad);
  // Merging the IWAD into itself would write its second directory over the
  // one the merge keeps for the restore.
  if (AuxFile->SameFileAs(*OpenWad)) Stop("\360 Invalid input file.\n", kExitUsage);
  AllocateWorkBuffers();
  if (MergePwad(*name) >= 1) {
    Pc().ConsoleWrite("\360 PWad merging successfull. Use -restore to restore your IWad.\n");
  } else {
    Pc().ConsoleWrite("\360 PWad merging failed.\n");
    SetRunExitStatus(kExitFailed);
  }
}

void RunBatchClean(const std::string* name) {
  if (!NameAccepted(name)) Stop("\360 Invalid input file.\n", kExitUsage);
  // The output is created over "ZEB.TMP": it cannot be the input too.
  if (batch::SameFile(*name, platform::kTempFileName)) Stop("\360 Invalid input file.\n", kExitUsage);
  OpenWad = DosFile::Open(*name, "rb+");
  if (!OpenWad) Stop("\360 Error reading input file.\n", kExitNoWad);
  AttachOpenWadJournal(*name, OpenWad.get(), true);
  AllocateWorkBuffers();
  batch::DoneMessage.clear();
  // -1: stopped at the question, or nothing to clean; no failure.
  const int16_t cleaned = CleanWad();
  if (cleaned == 1) ReplaceWithTemp(*name);
  if (cleaned == 0) SetRunExitStatus(kExitFailed);
}

void RunBatchAdd(const std::string* name, bool sprites) {
  if (!SearchIwad()) Stop("\360 Error reading main WAD file.\n", kExitNoWad);
  if (!NameAccepted(name)) Stop("\360 Invalid in/output file.\n", kExitUsage);
  if (batch::SameFile(*name, platform::kTempFileName)) Stop("\360 Invalid in/output file.\n", kExitUsage);
  RecoverBeforeReading(*name);
  AuxFile = DosFile::Open(*name, "rb");
  if (!AuxFile) Stop("\360 Error reading input file.\n", kExitNoWad);
  // The result replaces the named file: it must not be the IWAD.
  if (AuxFile->SameFileAs(*OpenWad)) Stop("\360 Invalid in/output file.\n", kExitUsage);
  AllocateWorkBuffers();
  batch::DoneMessage.clear();
  if (sprites)
    AddSprites();
  else
    AddFlats();
  ReplaceWithTemp(*name);
}

void RunBatchExtract(const std::string* name, const std::string* folder) {
  if (!NameAccepted(name)) Stop("\360 Invalid input file.\n", kExitUsage);
  OpenWad = DosFile::Open(*name, "rb");
  if (!OpenWad) Stop("\360 Error reading input file.\n", kExitNoWad);
  if (!ExtractWadToFolder(*name, folder != nullptr ? *folder : ".")) SetRunExitStatus(kExitFailed);
}

void RunBatchBuild(const std::string* wadinfo, const std::string* output) {
  if (!NameAccepted(wadinfo)) Stop("\360 Invalid input file.\n", kExitUsage);
  // The WAD is built as "ZEB.TMP": that cannot be the output too.
  if (!NameAccepted(output) || batch::SameFile(*output, platform::kTempFileName))
    Stop("\360 Invalid output file.\n", kExitUsage);
  if (!platform::DosFileExists(*wadinfo)) Stop("\360 Error reading input file.\n", kExitNoWad);
  if (!BuildWadFromFolder(*wadinfo, *output)) SetRunExitStatus(kExitFailed);
}

void OpenGivenFile(const std::string* name) {
  if (!NameAccepted(name)) Stop("\360 Invalid input file.\n", kExitUsage);
  OpenWad = DosFile::Open(*name, "rb");
  if (!OpenWad) Stop("\360 Error reading input file.\n", kExitNoWad);
  AttachOpenWadJournal(*name, OpenWad.get(), false);
  FileGiven = 1;
  ReadPNames = 1;
  ReadWadDirectory();
  ShowHelp = 0;
}

// True when a batch option has run, which ends the run.
bool ScanCommandLine(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const CommandOption* option = FindOption(arguments[i]);
    if (option == nullptr) continue;
    const std::string* name = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
    const std::string* second = i + 2 < arguments.size() ? &arguments[i + 2] : nullptr;
    switch (option->action) {
      case OptionAction::kHelp: return false;
      case OptionAction::kRestore: RunBatchRestore(); return true;
      case OptionAction::kMerge: RunBatchMerge(name); return true;
      case OptionAction::kClean: RunBatchClean(name); return true;
      case OptionAction::kAddSprites: RunBatchAdd(name, true); return true;
      case OptionAction::kAddFlats: RunBatchAdd(name, false); return true;
      case OptionAction::kUndo:
        // An option after it is no file name: then the IWAD's change.
        if (UndoLastChange(name != nullptr && (*name)[0] != '-' ? name : nullptr) < 1) SetRunExitStatus(kExitFailed);
        return true;
      case OptionAction::kExtract: RunBatchExtract(name, second); return true;
      case OptionAction::kBuild: RunBatchBuild(name, second); return true;
      case OptionAction::kBrowseFile: OpenGivenFile(name); return false;
    }
  }
  // No option: the help is printed, as for a wrong command line.
  SetRunExitStatus(kExitUsage);
  return false;
}

void InteractiveStart() {
  auto& pc = Pc();
  ScreenSaved = 1;
  std::memcpy(ScreenSave.data(), pc.textMemory, platform::kTextBytes);
  if (!FileGiven) {
    if (!SearchIwad()) Terminate(kErrorNoIwad);
    ReadPNames = 1;
    ReadWadDirectory();
  }
  pc.screenOwned = true;
  std::memset(pc.textMemory, 0, platform::kTextBytes);
  LoadPalette(TextPalette);
  DrawDirectoryScreen();
  DrawDirectoryList();
  if (SetupAtStart) SetupScreen();
  RunBrowser();
}

void Run(const std::vector<std::string>& arguments) {
  try {
    // The directory tables start empty: the readers size them to the
    // records a file really holds (DOS's 3500 would be too few for Doom II
    // WADs anyway), and a run that reads no WAD, the help, takes nothing.
    ResourceDirectory.clear();
    SecondDirectory.clear();
    ScreenSave.assign(platform::kTextBytes, 0);
  } catch (const std::bad_alloc&) {
    Terminate(kErrorNoMemory);
  }
  std::memset(CurrentPicturePalette, 0, sizeof CurrentPicturePalette);
  LastOutfileName.clear();
  TextureOutfileName.clear();
  StartDirectory = platform::DosGetCurrentDirectory();

  SetDefaultSettings();
  if (!ReadSettings()) SetupAtStart = 1;
  ApplyDerivedValues();

  auto& pc = Pc();
  pc.ConsoleWrite("\360 ZEB v1.2");
  pc.ConsoleWrite(" \360 Zebrafolio for Doom, Doom II & Heretic \360\n");
  SavedCursor[0] = static_cast<uint8_t>(pc.cursorColumn + 1);
  SavedCursor[1] = static_cast<uint8_t>(pc.cursorRow + 1);

  AuxFile = DosFile::Open("GENMIDI.OP2", "rb");
  if (AuxFile) {
    if (LoadBank(*AuxFile) != 0) BankLoaded = 0;
    AuxFile.reset();
  } else {
    BankLoaded = 0;
  }

  if (!arguments.empty()) {
    ShowHelp = 1;
    ReadPNames = 0;
    if (ScanCommandLine(arguments)) return;
  }
  if (ShowHelp) {
    PrintHelp();
    return;
  }
  InteractiveStart();
}

// After "Error #2": which files were looked for and where, and those that
// are there but would not open for reading and writing.
void PrintIwadSearch() {
  auto& pc = Pc();
  pc.ConsolePrintf("\360 Looked for %s, %s and %s in %s.\n", kIwadNames[0], kIwadNames[1], kIwadNames[2],
                   platform::DosGetCurrentDirectory().c_str());
  for (const char* name : kIwadNames)
    if (platform::DosFileExists(name))
      pc.ConsolePrintf("\360 %s is there but cannot be opened for reading and writing.\n",
                       platform::ResolveDosName(name).c_str());
}

// What Terminate does before it leaves; also the end of a run that returns.
void EndRun(int16_t code) {
  auto& pc = Pc();
  if (ScreenSaved) {
    ResetTextMode();
    std::memcpy(pc.textMemory, ScreenSave.data(), platform::kTextBytes);
    if (pc.screenOwned) {
      pc.SetCursor(SavedCursor[0] - 1, SavedCursor[1] - 1);
    } else {
      // The console never left for the program's screen: its cursor stands
      // where it was, and moving it there again would print a line feed.
      pc.cursorColumn = SavedCursor[0] - 1;
      pc.cursorRow = SavedCursor[1] - 1;
    }
  }
  if (pc.presenter() != nullptr) pc.presenter()->Shutdown(pc);
  pc.screenOwned = false;
  ReleaseWorkBuffers();
  ScreenSave = {};
  ResourceDirectory = {};
  SecondDirectory = {};
  if (code != 0) pc.ConsolePrintf("\360 Abnormal termination. Error #%d!\n", code);
  if (code == kErrorNoIwad) PrintIwadSearch();
  if (!StartDirectory.empty()) platform::DosChangeDirectory(StartDirectory);
  OpenWadJournal().Detach();
  OpenWad.reset();
  if (MusicPlaying) StopMusic();
  if (BankLoaded) ReleaseBank();
}

}  // namespace

bool ReachesBrowser(const std::vector<std::string>& arguments) {
  // The same order as ScanCommandLine: the first option it acts on decides.
  if (arguments.empty()) return true;
  for (const std::string& word : arguments)
    if (const CommandOption* option = FindOption(word)) return option->action == OptionAction::kBrowseFile;
  return false;  // only unknown words: the help
}

int ZebMain(const std::vector<std::string>& arguments) {
  ResetGlobals();
  SetRunExitStatus(kExitDone);
  SetRunEnd(EndRun);
  Pc().Reset();
  // The help and the batch operations play nothing: they run without a card.
  platform::PowerOn(ReachesBrowser(arguments));
  try {
    Run(arguments);
    EndRun(0);
  } catch (const ProgramEnd&) {
  } catch (const std::bad_alloc&) {
    // Out of memory anywhere ends as DOS programs ended then, after the
    // screen is put back.
    try {
      Terminate(kErrorNoMemory);
    } catch (const ProgramEnd&) {
    }
  }
  AuxFile.reset();
  platform::PowerOff();
  return RunExitStatus();
}

}  // namespace zeb
