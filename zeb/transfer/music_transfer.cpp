/*
 * Moves music lumps between the open WAD and files, converting between MIDI and MUS as needed.
 * Export reads the lump under the cursor and writes it as MUS or MIDI, chosen by the output name's
 * extension. Import reads a MID or MUS file and picks the bytes to store by what the file holds
 * and what the current lump holds. It writes those bytes to the platform's temporary file, then
 * points FirstFieldText at it so WriteResourceToIwad or WriteResourceToPwad can take it, or puts
 * it in place of the raw output file. While entries are marked, neither path lets the user edit
 * the proposed names.
 */
#include "zeb/transfer/music_transfer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/music/midi_to_mus.h"
#include "zeb/music/mus_score.h"
#include "zeb/music/mus_to_midi.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/temp_file_name.h"
#include "zeb/transfer/lump_appender.h"
#include "zeb/transfer/transfer_dialogs.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

constexpr int kMagenta = 5, kBlack = 0;
// These keys select the import target in ImportMusic; any other key writes a raw file.
constexpr int kF7 = 65, kF8 = 66;

enum class Target { kIwad, kPwad, kRaw };

const WadDirEntry& Current() { return ResourceDirectory[static_cast<size_t>(CurrentEntry)]; }

// A negative recorded size reads nothing; a failed seek gives an empty lump, and a short read
// shrinks it to the bytes read.
std::vector<uint8_t> CurrentLump() {
  std::vector<uint8_t> lump(static_cast<size_t>(std::max<int32_t>(Current().size, 0)));
  if (!OpenWad->Seek(Current().offset)) return {};
  lump.resize(OpenWad->Read(lump.data(), lump.size()));
  return lump;
}

// A file written whole, or removed again.
bool WriteWholeFile(const char* name, const std::vector<uint8_t>& bytes) {
  // Success needs both a full write and a successful close; otherwise the partial file is deleted.
  auto file = DosFile::Open(name, "wb");
  if (!file) return false;
  const bool written = file->Write(bytes.data(), bytes.size()) == bytes.size();
  if (file->Close() && written) return true;
  platform::DosDelete(name);
  return false;
}

// Only whether a score is found counts; its position is discarded.
bool IsMus(const std::vector<uint8_t>& bytes) {
  const uint8_t* score = nullptr;
  size_t length = 0;
  return FindMusScore(bytes.data(), bytes.size(), score, length);
}

// OR with 0x20 lowers ASCII capitals, so .MUS, .mus and .Mus all match; names under 4 characters
// never do.
bool EndsWithMus(const char* name) {
  const size_t length = std::strlen(name);
  if (length < 4) return false;
  const char* extension = name + length - 4;
  return extension[0] == '.' && (extension[1] | 0x20) == 'm' && (extension[2] | 0x20) == 'u' &&
         (extension[3] | 0x20) == 's';
}

// The red message box of the numbered messages, with a text of its own.
void ShowMessageText(const char* text) {
  const std::string bar(40, '\304');
  std::string line(40, ' ');
  // The text is cut to 40 characters and centred in a 40-wide line: a 30-character text starts 5
  // columns in.
  const size_t length = std::min<size_t>(std::strlen(text), 40);
  line.replace((40 - length) / 2, length, text, length);
  PutText(18, 10, 4, 15, (" \332" + bar + "\277 ").c_str());
  PutText(18, 11, 4, 15, (" \263" + line + "\263 ").c_str());
  PutText(18, 12, 4, 15, " \263");
  PutText(20, 12, 4, 0, "             Hit any key...              ");
  PutText(60, 12, 4, 15, "\263 ");
  PutText(18, 13, 4, 15, (" \300" + bar + "\331 ").c_str());
  // The box waits for any key, then the directory is redrawn over it.
  platform::Pc().ReadKey();
  DrawDirectoryScreen();
  DrawDirectoryList();
}

// Why a MIDI file cannot be stored as MUS, told to the user.
void ShowRefusal(MidiToMusResult result) {
  switch (result) {
    case MidiToMusResult::kFormat2: ShowMessageText("Can't use MIDI format 2 (patterns)!"); break;
    case MidiToMusResult::kTooManyChannels: ShowMessageText("MIDI has more than 15 melodic channels!"); break;
    case MidiToMusResult::kTooLong: ShowMessageText("MIDI too long: MUS holds a 64k score!"); break;
    default: ShowMessage(message::kErrorReading); break;
  }
}

// The bytes a music file is stored as in place of a resource whose first
// bytes are given: MUS stays MUS, MIDI stays MIDI where the resource is
// MIDI and becomes MUS elsewhere. False after the reason was shown.
bool MusicToStore(const std::vector<uint8_t>& file, const std::vector<uint8_t>& resource, std::vector<uint8_t>& stored) {
  // A MUS file is stored unchanged, whatever the resource holds.
  if (IsMus(file)) {
    stored = file;
    return true;
  }
  if (!IsMidiFile(file.data(), file.size())) {
    RedrawDirectory();
    ShowMessage(message::kErrorReading);
    return false;
  }
  std::vector<uint8_t> converted;
  const MidiToMusResult result = ConvertMidiToMusResource(file.data(), file.size(), converted);
  // Whether the lump being replaced is MIDI decides which format is kept.
  const bool keepMidi = IsMidiFile(resource.data(), resource.size());
  // A MIDI file stays as it is only where it can be played.
  if (result == MidiToMusResult::kDone || (keepMidi && result != MidiToMusResult::kNotMidi &&
                                           result != MidiToMusResult::kFormat2)) {
    // Example: over a MIDI lump, a MIDI file with too many melodic channels fails conversion with
    // kTooManyChannels yet is stored as MIDI; over a MUS lump the same file is refused. Format 2
    // and non-MIDI input are refused either way.
    stored = keepMidi ? file : converted;
    return true;
  }
  RedrawDirectory();
  ShowRefusal(result);
  return false;
}

const char* Title(Target target) {
  // The array is indexed by Target's order, which must stay kIwad, kPwad, kRaw.
  static const char* const kTitles[3] = {"MID/MUS > IWAD", "MID/MUS > PWAD", "MID/MUS > RAW"};
  return kTitles[static_cast<int>(target)];
}

}  // namespace

void ExportMusic() {
  DrawTransferBox(11, "Export MID/MUS", {LabelLine("Outfile:", "").c_str()});
  SetField(FirstFieldText, ProposedFileName(CurrentEntry, ".MID"));
  PutText(39, 12, kMagenta, kBlack, FirstFieldText);
  // While entries are marked, the proposed name is taken without editing.
  if (MarkedCount == 0 && EditFirstField(39, 12, kMagenta, kBlack) < 0) {
    RedrawDirectory();
    return;
  }
  const std::vector<uint8_t> lump = CurrentLump();
  const bool midiLump = IsMidiFile(lump.data(), lump.size());
  std::vector<uint8_t> bytes;
  // A .MUS name gets MUS: MIDI lumps are converted and any other lump is written as it is. Any
  // other name gets MIDI: MIDI lumps as they are, others converted from MUS.
  if (EndsWithMus(FirstFieldText)) {
    if (midiLump) {
      const MidiToMusResult result = ConvertMidiToMusResource(lump.data(), lump.size(), bytes);
      if (result != MidiToMusResult::kDone) {
        RedrawDirectory();
        return ShowRefusal(result);
      }
    } else {
      bytes = lump;
    }
  } else if (midiLump) {
    bytes = lump;
  } else if (!ConvertMusToMidi(lump.data(), lump.size(), bytes)) {
    RedrawDirectory();
    return ShowMessage(message::kMusDataError);
  }
  if (!WriteWholeFile(FirstFieldText, bytes)) {
    RedrawDirectory();
    return ShowMessage(message::kErrorWriting);
  }
  RedrawDirectory();
}

void ImportMusic(int key) {
  const Target target = key == kF7 ? Target::kIwad : key == kF8 ? Target::kPwad : Target::kRaw;
  CurrentEntry = CurrentIndex();
  DrawTransferBox(10, Title(target), {LabelLine("Infile:", target == Target::kIwad ? "" : "Outfile:").c_str()});
  std::string outfile;
  // The IWAD target replaces the entry itself and needs no output name.
  if (target == Target::kPwad) outfile = ProposedPwadName(CurrentEntry);
  if (target == Target::kRaw) outfile = ProposedFileName(CurrentEntry, ".RAW");
  SetField(SecondFieldText, outfile);
  SetField(FirstFieldText, ProposedFileName(CurrentEntry, ".MID"));
  if (target != Target::kIwad) PutText(61, 11, kMagenta, kBlack, SecondFieldText);
  PutText(39, 11, kMagenta, kBlack, FirstFieldText);
  if (MarkedCount == 0 && (EditFirstField(39, 11, kMagenta, kBlack) < 0 ||
                           (target != Target::kIwad && EditSecondField(61, 11, kMagenta, kBlack) < 0))) {
    RedrawDirectory();
    return;
  }
  if (target == Target::kPwad) LastOutfileName = SecondFieldText;

  std::vector<uint8_t> file, stored;
  if (!platform::ReadFileForLump(FirstFieldText, file)) {
    RedrawDirectory();
    return ShowMessage(message::kErrorReading);
  }
  // The current lump is read so MusicToStore can decide the format the entry keeps; MusicToStore
  // has already shown any refusal.
  if (!MusicToStore(file, CurrentLump(), stored)) return;
  // The stored bytes go through a temporary file because the writers in lump_appender take their
  // data from the file named in FirstFieldText.
  if (!WriteWholeFile(platform::kTempFileName, stored)) {
    RedrawDirectory();
    return ShowMessage(message::kErrorWriting);
  }
  SetField(FirstFieldText, platform::kTempFileName);
  if (target == Target::kIwad) {
    WriteResourceToIwad();
  } else if (target == Target::kPwad) {
    WriteResourceToPwad();
  } else if (!platform::DosReplace(platform::kTempFileName, SecondFieldText)) {
    RedrawDirectory();
    return ShowMessage(message::kErrorWriting);
  }
  RedrawDirectory();
}

}  // namespace zeb
