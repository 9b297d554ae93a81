// The process-wide state of ZEB: the open files, the directory tables, the
// work buffers and the flags. One instance, reset at every program entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zeb/core/wad_directory.h"
#include "zeb/platform/dos_file.h"
#include "zeb/platform/vga_size.h"
#include "zeb/platform/zero_pages.h"

namespace zeb {

using platform::DosFile;

// One record of the file selector's listing.
struct FileListEntry {
  char name[13] = {};
  // 0 for a directory; for a file its DOS date * 100000 + its DOS time.
  uint32_t key = 0;
};

constexpr size_t kWorkBufferSize = platform::kVgaBytes;
constexpr size_t kCopyBufferSize = 32000;

extern std::unique_ptr<DosFile> OpenWad;
extern std::unique_ptr<DosFile> AuxFile;

// Directory of the WAD being written by the PWAD and texture writers.
extern std::vector<WadDirEntry> SecondDirectory;

extern int32_t ListTop;
extern int32_t CursorRow;
extern int CurrentEntry;

extern std::vector<uint8_t> ScreenSave;
// Console cursor after the banner, 1-based as the console reports it.
extern uint8_t SavedCursor[2];
extern std::string StartDirectory;

// Work buffers; empty until AllocateWorkBuffers. The picture and copy buffers
// are zero when allocated without being written: a run pays only for the
// pages it uses.
extern std::vector<FileListEntry> FileList;
extern platform::ZeroPageBytes WorkBufferA;
extern platform::ZeroPageBytes WorkBufferB;
extern platform::ZeroPageBytes CopyBuffer;

extern uint8_t BankLoaded;
extern uint8_t ScreenSaved;
extern uint8_t ShowHelp;
extern uint8_t ReadPNames;
extern uint8_t QuietLoad;
extern uint8_t FileGiven;
extern uint8_t SetupAtStart;
extern uint8_t MusicPlaying;

extern std::string LastOutfileName;
extern std::string TextureOutfileName;
// The palette last loaded for pictures.
extern uint8_t CurrentPicturePalette[768];

// Puts the shared state above and that of the WAD directory back to its
// start value and closes open files. The modules' own state is reset with
// it by ResetGlobals (app/startup.h).
void ResetSharedState();

}  // namespace zeb
