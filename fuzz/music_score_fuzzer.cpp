// The music player on arbitrary files: a MUS resource or a MIDI file read
// as the player reads "ZEB.TMP", then run to its end or for a bounded number
// of clock interrupts, one event group each.
#include "fuzz/fuzz_support.h"
#include "zeb/music/instrument_bank.h"
#include "zeb/music/mus_player.h"
#include "zeb/music/opl_driver.h"
#include "zeb/platform/pc_io.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  // An instrument bank of zeros: every record is a plain two-operator voice.
  zeb::InstrumentBank.assign(zeb::kInstrumentCount * zeb::kInstrumentSize, 0);
  // SysReq held: every interrupt plays the next event group.
  zeb::platform::SetBiosDataByte(0x18, 0x04);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::fuzz::InputAsFile("ZEB.TMP", data, size);
  auto file = zeb::platform::DosFile::Open("ZEB.TMP", "rb");
  zeb::ResetMusicPlayer();
  if (!file || zeb::LoadScore(*file) != 0) return 0;
  zeb::OplVoiceCount = 18;
  zeb::ScorePointer = zeb::MusScore.data();
  // Event groups beyond the first 256 (every voice and channel taken many
  // times over) would only run the same code again, at dozens of chip
  // writes a note.
  for (int i = 0; i < 256 && zeb::ScorePointer.load() != nullptr; ++i) zeb::MusicStep();
  zeb::MusScore.clear();
  return 0;
}
