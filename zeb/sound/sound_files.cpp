#include "zeb/sound/sound_files.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/platform/temp_file_name.h"
#include "zeb/sound/speaker_sound.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

// The rate RET plays a sound whose header gives 0 at (SoundReload).
constexpr uint32_t kRateOfRateZero = 11025;

// 'V' or 'W' from the first "." followed by one of them, else 0.
char SoundFormatOfName(const char* name) {
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c != '.') continue;
    if (c[1] == 'v' || c[1] == 'V') return 'V';
    if (c[1] == 'w' || c[1] == 'W') return 'W';
  }
  return 0;
}

bool WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
  auto file = DosFile::Open(name, "wb+");
  if (!file) return false;
  bool written = file->Write(bytes.data(), bytes.size()) == bytes.size();
  return file->Close() && written;
}

// Writes the bytes into the file opened for them and closes it; a file not
// written whole is removed, with "Error writing file!".
void WriteWholeSoundFile(DosFile& file, const std::vector<uint8_t>& bytes) {
  bool written = file.Write(bytes.data(), bytes.size()) == bytes.size();
  written = file.Close() && written;
  if (!written) {
    // No part of a sound may pass for the whole.
    platform::DosDelete(FirstFieldText);
    ShowMessage(message::kErrorWriting);
  }
}

}  // namespace

std::vector<uint8_t> CurrentLumpBytes(size_t limit) {
  if (!OpenWad || CurrentEntry < 0 || CurrentEntry >= static_cast<int>(ResourceDirectory.size())) return {};
  const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentEntry)];
  std::vector<uint8_t> lump(std::min(static_cast<size_t>(std::max<int32_t>(entry.size, 0)), limit));
  if (!OpenWad->Seek(entry.offset)) return {};
  lump.resize(OpenWad->Read(lump.data(), lump.size()));
  return lump;
}

std::vector<uint8_t> CurrentSpeakerLumpBytes() { return CurrentLumpBytes(sound::kSpeakerHeaderBytes + UINT16_MAX); }

void WriteSoundFile() {
  const std::vector<uint8_t> lump = CurrentLumpBytes();
  sound::Sound sound;
  if (!sound::DecodeSoundLump(lump.data(), lump.size(), sound)) {
    // What RET cannot play is not written either.
    ShowMessage(message::kErrorPlayingSound);
    return;
  }
  // As RET plays a rate of 0.
  if (sound.rate == 0) sound.rate = kRateOfRateZero;
  auto file = DosFile::Open(FirstFieldText, "wb+");
  if (!file) {
    ShowMessage(message::kErrorWriting);
    return;
  }
  char format = SoundFormatOfName(FirstFieldText);
  if (format == 0) format = Settings[kPrimarySoundFormat] == 2 ? 'V' : 'W';
  const std::vector<uint8_t> bytes = format == 'V'
                                         ? sound::EncodeVoc(sound.rate, sound.samples.data(), sound.samples.size())
                                         : sound::EncodeWav(sound.rate, sound.samples.data(), sound.samples.size());
  WriteWholeSoundFile(*file, bytes);
}

void WriteSpeakerSoundFile() {
  auto file = DosFile::Open(FirstFieldText, "wb+");
  if (!file) {
    ShowMessage(message::kErrorWriting);
    return;
  }
  const std::vector<uint8_t> lump = CurrentSpeakerLumpBytes();
  const std::vector<uint8_t> samples =
      sound::RenderSpeakerSound(sound::DecodeSpeakerLump(lump.data(), lump.size()), sound::kSpeakerWavRate);
  // A typed VOC name gets a VOC of the same sound.
  const bool voc = SoundFormatOfName(FirstFieldText) == 'V';
  WriteWholeSoundFile(*file, voc ? sound::EncodeVoc(sound::kSpeakerWavRate, samples.data(), samples.size())
                                 : sound::EncodeWav(sound::kSpeakerWavRate, samples.data(), samples.size()));
}

size_t ReadWavFile(sound::Sound& sound) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFileForLump(FirstFieldText, bytes)) return 0;
  if (!sound::DecodeWav(bytes.data(), bytes.size(), sound)) return 0;
  return sound.samples.size();
}

size_t ReadVocFile(sound::Sound& sound) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFileForLump(FirstFieldText, bytes)) return 0;
  if (!sound::DecodeVoc(bytes.data(), bytes.size(), sound)) return 0;
  return sound.samples.size();
}

bool WriteSoundLump(const sound::Sound& sound) {
  return WriteFile(platform::kTempFileName, sound::EncodeSoundLump(static_cast<uint16_t>(sound.rate), sound.samples.data(),
                                                     sound.samples.size()));
}

}  // namespace zeb
