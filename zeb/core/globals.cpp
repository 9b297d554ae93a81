/*
 * Defines the shared state that globals.h declares, with the values a run starts from, and
 * ResetSharedState, which writes those same values back and also clears the WAD directory tables
 * and patch-name table of wad_directory. The start values here and those the reset writes must
 * stay equal, so that a run after a reset begins as the first run did.
 */
#include "zeb/core/globals.h"

#include <cstring>

#include "zeb/journal/open_wad_journal.h"

namespace zeb {

std::unique_ptr<DosFile> OpenWad;
std::unique_ptr<DosFile> AuxFile;
std::vector<WadDirEntry> SecondDirectory;
int32_t ListTop = 0;
int32_t CursorRow = 2;
int CurrentEntry = 0;
std::vector<uint8_t> ScreenSave;
uint8_t SavedCursor[2] = {1, 1};
std::string StartDirectory;
std::vector<FileListEntry> FileList;
platform::ZeroPageBytes WorkBufferA;
platform::ZeroPageBytes WorkBufferB;
platform::ZeroPageBytes CopyBuffer;
uint8_t BankLoaded = 1;
uint8_t ScreenSaved = 0;
uint8_t ShowHelp = 0;
uint8_t ReadPNames = 1;
uint8_t QuietLoad = 0;
uint8_t FileGiven = 0;
uint8_t SetupAtStart = 0;
uint8_t MusicPlaying = 0;
std::string LastOutfileName;
std::string TextureOutfileName;
uint8_t CurrentPicturePalette[768];

void ResetSharedState() {
  // The journal was given OpenWad's raw pointer when it was attached, so it is detached, and its
  // notice taken, before OpenWad is released below.
  OpenWadJournal().Detach();
  TakeJournalNotice();
  OpenWad.reset();
  AuxFile.reset();
  ResourceDirectory.clear();
  SecondDirectory.clear();
  EntryCount = 0;
  DirectoryOffset = 0;
  MarkedCount = 0;
  PNamesTable.clear();
  PNameCount = 0;
  LastPNamesReading = {};
  ListTop = 0;
  CursorRow = 2;
  CurrentEntry = 0;
  ScreenSave.clear();
  SavedCursor[0] = SavedCursor[1] = 1;
  StartDirectory.clear();
  FileList.clear();
  WorkBufferA.clear();
  WorkBufferB.clear();
  CopyBuffer.clear();
  BankLoaded = 1;
  ScreenSaved = 0;
  ShowHelp = 0;
  ReadPNames = 1;
  QuietLoad = 0;
  FileGiven = 0;
  SetupAtStart = 0;
  MusicPlaying = 0;
  LastOutfileName.clear();
  TextureOutfileName.clear();
  // The palette is zeroed in place; sizeof the array gives all 768 bytes.
  std::memset(CurrentPicturePalette, 0, sizeof CurrentPicturePalette);
}

}  // namespace zeb
