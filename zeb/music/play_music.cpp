// RET on a music resource: copy it to ZEB.TMP, find the chip, load score and
// bank, and play in the foreground until the end, ESC or SPACE.
#include <algorithm>
#include <string>

#include "zeb/core/globals.h"
#include "zeb/lumps/lump_kinds.h"
#include "zeb/music/instrument_bank.h"
#include "zeb/music/mus_player.h"
#include "zeb/music/music.h"
#include "zeb/music/opl_driver.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/temp_file_name.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/screen.h"

namespace zeb {
namespace {

// Copies the current resource into ZEB.TMP; false when it cannot be created.
bool CopyResourceToTemp() {
  // Creating the file is the only failure; a short read of the WAD just ends the copy with what
  // was read.
  auto temp = DosFile::Open(platform::kTempFileName, "wb+");
  if (!temp) return false;
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentEntry)];
  OpenWad->Seek(entry.offset);
  int32_t left = entry.size;
  // Copies in pieces of at most kCopyBufferSize: 10000 bytes with a 4096-byte buffer go as 4096,
  // 4096 and 1808.
  while (left > 0) {
    const size_t piece = static_cast<size_t>(std::min<int32_t>(left, kCopyBufferSize));
    const size_t got = OpenWad->Read(CopyBuffer.data(), piece);
    temp->Write(CopyBuffer.data(), got);
    if (got < piece) break;
    left -= static_cast<int32_t>(piece);
  }
  temp->Flush();
  temp->Close();
  return true;
}

void DrawPlayingBox() {
  const char line[] =
      "\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304"
      "\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304\304";
  std::string top = std::string(" \332") + line + "\277 ";
  std::string bottom = std::string(" \300") + line + "\331 ";
  PutText(27, 10, 5, 15, top.c_str());
  PutText(27, 11, 5, 15,
          HeaderIsMidi() ? " \263      Now playing MIDI-sound-resource.       \263 "
                         : " \263       Now playing MUS-sound-resource.       \263 ");
  PutText(27, 12, 5, 15, " \263 SPACE = background playing       ESC = stop \263 ");
  PutText(27, 13, 5, 15, bottom.c_str());
}

// Returns 0 when GENMIDI.OP2 or the WAD gives a bank. Otherwise it returns 8 when the file opened
// but did not load, and 7 when it was absent.
int LoadInstrumentBank() {
  auto file = DosFile::Open("GENMIDI.OP2", "rb");
  if (file && LoadBank(*file) == 0) return 0;
  // Without a bank file of its own, a WAD that carries one lends it.
  if (LoadBankFromWad() == 0) return 0;
  return file ? 8 : 7;
}

// Codes for PlayMusic's switch: 4 no chip at 388h, 5 ZEB.TMP cannot be opened, 6 score rejected, 7
// or 8 from LoadInstrumentBank. A running piece has its timer stopped and the chip shut down
// first. Without an OPL3, UseOpl3 is cleared.
int StartMusic() {
  if (MusicPlaying) {
    StopMusicTimer();
    OplShutdown();
  }
  const int hardware = DetectMusicHardware();
  if (hardware < 0) return 4;
  if (hardware == 0) UseOpl3 = 0;
  auto score = DosFile::Open(platform::kTempFileName, "rb");
  if (!score) return 5;
  if (LoadScore(*score) != 0) return 6;
  score.reset();
  if (!BankLoaded) {
    const int result = LoadInstrumentBank();
    if (result != 0) return result;
  }
  BankLoaded = 1;
  PlayScore();
  // A piece left playing in the background keeps its score; otherwise MusScore is cleared here.
  if (!MusicPlaying) MusScore = {};
  return 0;
}

}  // namespace

void PlayMusic() {
  // Any background piece is stopped before the new resource is copied and started.
  if (MusicPlaying) StopMusic();
  if (!CopyResourceToTemp()) {
    ShowMessage(message::kErrorWriting);
    return;
  }
  DrawPlayingBox();
  platform::Pc().Present();
  switch (StartMusic()) {
    case 4: ShowMessage(message::kAdlibNotFound); break;
    case 5:
    case 6: MusScore = {}; ShowMessage(message::kMusDataError); break;
    case 7:
    case 8: MusScore = {}; ShowMessage(message::kInstrumentDataError); break;
    // Code 0: the directory screen is drawn again over the box.
    default:
      DrawDirectoryScreen();
      DrawDirectoryList();
      break;
  }
}

void StopMusic() {
  StopMusicTimer();
  OplShutdown();
  MusicPlaying = 0;
  MusScore = {};
  ScorePointer = nullptr;
}

// Read with load() as an atomic; it becomes null in StopMusic.
bool MusicEnded() { return ScorePointer.load() == nullptr; }

}  // namespace zeb
