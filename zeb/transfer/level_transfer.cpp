/*
 * Finds levels in the open WAD by their marker entries and imports a level WAD onto a marker.
 * ImportLevel runs in this order: it checks that the cursor is on a marker, lets the user confirm
 * the file names, reads the whole infile into memory and has ReadLevelWad pick and check the
 * level. It then hands the lumps, renamed to the marker, either to ReplaceEntriesOfOpenWad or to
 * PutLevelIntoPwad. Every failure path settles the PWAD batch before its message waits for the
 * user.
 */
#include "zeb/transfer/level_transfer.h"

#include <algorithm>
#include <string>

#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/platform/dos_file.h"
#include "zeb/transfer/level_wad.h"
#include "zeb/transfer/pwad_batch_writer.h"
#include "zeb/transfer/transfer_dialogs.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"
#include "zeb/view/map_directory.h"

namespace zeb {

namespace {

constexpr int kMagenta = 5, kBlack = 0;
constexpr int kF7 = 65;

// The batch PWAD is made complete on disk before the message waits for a key, and the directory is
// redrawn under the message.
void Tell(const std::vector<std::string>& lines) {
  SettlePwadBatch();
  RedrawDirectory();
  ShowMessageLines(lines);
}

// A refusal by the open WAD's journal shows the journal's own lines; any other result shows the
// reading error only for kReadError and the writing error otherwise.
void Fail(StoreResult result) {
  if (result == StoreResult::kRefused) return Tell(JournalRefusalLines(OpenWadJournal()));
  SettlePwadBatch();
  RedrawDirectory();
  ShowMessage(result == StoreResult::kReadError ? message::kErrorReading : message::kErrorWriting);
}

}  // namespace

// An entry inside a level's lumps finds the same map but a different marker, so only the marker
// itself counts.
bool IsMapMarker(int entry) {
  MapLocation where;
  return FindLevelMap(entry, where) && where.marker == entry;
}

// Returns an empty list when marker is not a marker; otherwise entries marker .. end - 1, with
// negative sizes taken as 0.
std::vector<NamedLump> LevelOfOpenWad(int marker) {
  MapLocation where;
  std::vector<NamedLump> level;
  if (!FindLevelMap(marker, where) || where.marker != marker) return level;
  for (int i = where.marker; i < where.end; ++i) {
    const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(i)];
    level.emplace_back(entry.name, LumpSource::FromFile(*OpenWad, entry.offset, std::max<int32_t>(entry.size, 0)));
  }
  return level;
}

void ImportLevel(int key) {
  const bool intoOpenWad = key == kF7;
  CurrentEntry = CurrentIndex();
  MapLocation where;
  // Returns without drawing anything when the cursor is not on a marker.
  if (!FindLevelMap(CurrentEntry, where) || where.marker != CurrentEntry) return;
  const WadDirEntry marker = ResourceDirectory[static_cast<size_t>(CurrentEntry)];

  DrawTransferBox(10, intoOpenWad ? "Level WAD > IWAD" : "Level WAD > PWAD",
                  {LabelLine("Infile:", intoOpenWad ? "" : "Outfile:").c_str()});
  SetField(SecondFieldText, intoOpenWad ? "" : ProposedPwadName(CurrentEntry));
  SetField(FirstFieldText, ProposedFileName(CurrentEntry, ".WAD"));
  if (!intoOpenWad) PutText(61, 11, kMagenta, kBlack, SecondFieldText);
  PutText(39, 11, kMagenta, kBlack, FirstFieldText);
  // In a batch the proposed names are used unedited.
  if (MarkedCount == 0 && (EditFirstField(39, 11, kMagenta, kBlack) < 0 ||
                           (!intoOpenWad && EditSecondField(61, 11, kMagenta, kBlack) < 0))) {
    RedrawDirectory();
    return;
  }
  if (!intoOpenWad) LastOutfileName = SecondFieldText;

  // A level WAD is small: it is read whole, so that the open WAD or the
  // PWAD may even be the file it comes from.
  const std::string infile = FirstFieldText;
  std::vector<uint8_t> bytes;
  if (!platform::ReadFileForLump(infile, bytes)) return Fail(StoreResult::kReadError);
  const LevelWadReading reading = ReadLevelWad(bytes, marker.name);
  if (reading.status != LevelWadStatus::kLevel) return Tell(LevelWadRefusal(reading, infile, marker.name));

  // The level takes the name of the marker under the cursor.
  std::vector<NamedLump> level;
  for (const LevelWadLump& lump : reading.lumps)
    level.emplace_back(level.empty() ? marker.name : lump.name,
                       LumpSource::Memory(bytes.data() + lump.offset, lump.size));
  // The open WAD's entries where.marker .. where.end - 1 are replaced by the new level.
  const StoreResult result = intoOpenWad ? ReplaceEntriesOfOpenWad(where.marker, where.end, level)
                                         : PutLevelIntoPwad(SecondFieldText, level);
  if (result != StoreResult::kDone) return Fail(result);
  RedrawDirectory();
}

}  // namespace zeb
