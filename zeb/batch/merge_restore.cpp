// -merge and -restore: the IWAD gets a second directory without the sprites,
// patches and flats a PWAD replaces, and loses it again.
#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "zeb/batch/batch.h"
#include "zeb/batch/batch_files.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/platform/machine.h"

namespace zeb {

namespace {

using batch::AppendRecord;
using batch::kRecordSize;
using platform::Pc;

// What a file looked like before the merge changed it: its length and the
// bytes that were overwritten. A merge that cannot be finished puts both
// files back with it, so a full disk never leaves one half merged. The
// file's journal takes the same bytes first, for a crash and for undo.
class FileUndo {
 public:
  FileUndo(DosFile& file, journal::WadJournal& journal) : file_(file), journal_(journal), length_(file.Length()) {}

  // Writes bytes at offset, keeping what was there.
  bool Write(int64_t offset, const std::vector<uint8_t>& bytes) {
    if (!journal_.KeepBefore(offset, static_cast<int64_t>(bytes.size()))) return false;
    if (offset < journal::kWadHeaderSize &&
        !journal_.NoteHeader(offset, bytes.data(),
                             std::min<size_t>(bytes.size(), static_cast<size_t>(journal::kWadHeaderSize - offset))))
      return false;
    int64_t kept = std::min<int64_t>(static_cast<int64_t>(bytes.size()), length_ - offset);
    if (kept > 0) {
      std::vector<uint8_t> old(static_cast<size_t>(kept));
      if (!file_.Seek(offset) || file_.Read(old.data(), old.size()) != old.size()) return false;
      saved_.emplace_back(offset, std::move(old));
    }
    return file_.Seek(offset) && file_.Write(bytes.data(), bytes.size()) == bytes.size();
  }

  void RollBack() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
      if (file_.Seek(it->first)) file_.Write(it->second.data(), it->second.size());
    file_.Truncate(length_);
    file_.Flush();
  }

  int64_t length() const { return length_; }

 private:
  DosFile& file_;
  journal::WadJournal& journal_;
  int64_t length_;
  std::vector<std::pair<int64_t, std::vector<uint8_t>>> saved_;
};

// 32-bit header fields as the file stores them.
std::vector<uint8_t> LittleEndian(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> bytes;
  for (int32_t value : values)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
  return bytes;
}

bool IsSectionRecord(const char* name) {
  return NamePrefixEquals(name, "S_", 2) || NamePrefixEquals(name, "F_", 2);
}

// Whether entry `index` of the current directory is the marker a merge left:
// named "ZEB", pointing to a directory in front of the current one (which
// the merge wrote at the old end of the file), and that old directory
// begins with the current first record and holds every record in front of
// the marker in the same order (the merge only left records out). A
// resource that merely has such a name must not cost the file its
// directory; names are not compared, as a merged IWAD may be renamed in.
bool IsMergeMarker(int32_t index) {
  const WadDirEntry& marker = ResourceDirectory[index];
  if (!NamePrefixEquals(marker.name, "ZEB", 3) || marker.name[3] != 0) return false;
  if (index == 0 || marker.offset < 12 || marker.size <= 0 || marker.offset > DirectoryOffset) return false;
  // The old header may have claimed more records than its file held.
  const int64_t count = std::min<int64_t>(marker.size, (DirectoryOffset - int64_t{marker.offset}) / kRecordSize);
  if (count < index) return false;
  std::vector<uint8_t> records(static_cast<size_t>(count) * kRecordSize);
  if (!OpenWad->Seek(marker.offset) || OpenWad->Read(records.data(), records.size()) != records.size()) return false;
  auto same = [&](int64_t old, int32_t current) {
    WadDirEntry entry;
    DecodeDirectoryRecord(records.data() + old * kRecordSize, entry);
    return entry.offset == ResourceDirectory[current].offset && entry.size == ResourceDirectory[current].size;
  };
  if (!same(0, 0)) return false;
  int64_t old = 1;
  for (int32_t current = 1; current < index; ++current, ++old) {
    while (old < count && !same(old, current)) ++old;
    if (old == count) return false;
  }
  return true;
}

int16_t MergeFailed(const std::string& message) {
  Pc().ConsoleWrite(message);
  return 0;
}

// Both files' journals take the merge as one change each. Should the
// second refuse, the first forgets its change.
bool BeginMerge(journal::WadJournal& iwad, journal::WadJournal& pwad, const std::string& pwadName) {
  if (!iwad.BeginChange("merge of", journal::BaseName(pwadName))) {
    Pc().ConsoleWrite(JournalRefusalLine(iwad));
    return false;
  }
  if (!pwad.BeginChange("merge into", journal::BaseName(iwad.wadName()))) {
    iwad.EndChange(false);
    Pc().ConsoleWrite(JournalRefusalLine(pwad));
    return false;
  }
  return true;
}

// Both changes stand, or neither does.
bool EndMerge(journal::WadJournal& iwad, journal::WadJournal& pwad) {
  if (!pwad.EndChange(true)) {
    iwad.EndChange(false);
    return false;
  }
  if (iwad.EndChange(true)) return true;
  pwad.UndoLast();
  return false;
}

}  // namespace

int16_t MergePwad(const std::string& pwadName) {
  // The PWAD is changed in place too: its own journal, and what a crash
  // left of an earlier merge put right before its directory is read.
  journal::WadJournal pwadJournal;
  pwadJournal.Attach(pwadName, AuxFile.get(), true);
  RecoverWithNotice(pwadJournal, pwadName);
  ReadWadDirectory();
  batch::PwadDirectory pwad;
  if (!batch::ReadPwadDirectory(pwad)) return MergeFailed("\360 Error reading input file.\n");
  int32_t sprites = 0, flatsEnd = 0;
  if (!batch::FindSection("S_START", "F_END", sprites, flatsEnd))
    return MergeFailed("\360 Can't find start/end of Sprites/Flats.\n");

  // The section records of the PWAD go; its other resources hide the IWAD
  // entries of the same name between S_START and F_END.
  auto sectionIndex = batch::FirstIndexByName(sprites, flatsEnd);
  for (int32_t i = 0; i < pwad.count; ++i) {
    WadDirEntry& entry = SecondDirectory[i];
    if (IsSectionRecord(entry.name)) std::memset(entry.name, 0, sizeof entry.name);
    if (entry.name[0] == 0) continue;
    auto hit = sectionIndex.find(batch::EntryName(entry));
    if (hit != sectionIndex.end()) ResourceDirectory[hit->second].mark = 1;
  }

  std::vector<uint8_t> iwadRecords;
  int32_t iwadCount = 0;
  for (int32_t i = 0; i < EntryCount; ++i) {
    if (ResourceDirectory[i].mark) continue;
    AppendRecord(iwadRecords, ResourceDirectory[i]);
    ++iwadCount;
  }
  // The marker keeps the header's own count, even one the file cannot
  // hold, so that the restore puts back the header byte for byte.
  int32_t headerCount = EntryCount;
  if (!OpenWad->Seek(4) || !OpenWad->ReadI32(headerCount)) return MergeFailed("\360 Error reading main WAD file.\n");
  const char marker[8] = {'Z', 'E', 'B', 0, 0, 0, 0, 0};
  AppendRecord(iwadRecords, DirectoryOffset, headerCount, marker);
  ++iwadCount;

  std::vector<uint8_t> pwadRecords;
  int32_t pwadCount = 0;
  for (int32_t i = 0; i < pwad.count; ++i) {
    if (SecondDirectory[i].name[0] == 0) continue;
    AppendRecord(pwadRecords, SecondDirectory[i]);
    ++pwadCount;
  }
  const char spritesEnd[8] = {'S', '_', 'E', 'N', 'D', 0, 0, 0};
  const char flatsEndName[8] = {'F', '_', 'E', 'N', 'D', 0, 0, 0};
  AppendRecord(pwadRecords, 0, 0, spritesEnd);
  AppendRecord(pwadRecords, 0, 0, flatsEndName);
  pwadCount += 2;

  auto& iwadJournal = OpenWadJournal();
  if (!BeginMerge(iwadJournal, pwadJournal, pwadName)) return 0;
  FileUndo iwadUndo(*OpenWad, iwadJournal);
  FileUndo pwadUndo(*AuxFile, pwadJournal);
  const int64_t newIwadDirectory = iwadUndo.length();
  // A PWAD directory that grows where resource data follows it moves to the
  // end of the file instead of overwriting that data (as does one that
  // claims to start inside the header).
  int64_t pwadDirectory = pwad.offset;
  const bool directoryAtEnd = pwad.offset + static_cast<int64_t>(pwad.count) * kRecordSize >= pwad.fileLength;
  if ((pwadCount > pwad.count && !directoryAtEnd) || pwad.offset < 12) pwadDirectory = pwad.fileLength;
  if (newIwadDirectory < 0 || pwadUndo.length() < 0 || newIwadDirectory > INT32_MAX ||
      pwadDirectory + static_cast<int64_t>(pwadRecords.size()) > INT32_MAX) {
    pwadJournal.EndChange(false);
    iwadJournal.EndChange(false);
    return MergeFailed("\360 Error writing output file.\n");
  }

  // Everything new is written first and the IWAD's header last, so that the
  // IWAD changes in one small step once the rest has succeeded.
  bool written = iwadUndo.Write(newIwadDirectory, iwadRecords) && OpenWad->Flush() &&
                 pwadUndo.Write(pwadDirectory, pwadRecords) &&
                 (pwadDirectory == pwad.offset
                      ? pwadUndo.Write(4, LittleEndian({pwadCount}))
                      : pwadUndo.Write(4, LittleEndian({pwadCount, static_cast<int32_t>(pwadDirectory)}))) &&
                 AuxFile->Flush() &&
                 iwadUndo.Write(4, LittleEndian({iwadCount, static_cast<int32_t>(newIwadDirectory)})) &&
                 OpenWad->Flush();
  if (!written) {
    pwadUndo.RollBack();
    iwadUndo.RollBack();
    pwadJournal.EndChange(false);
    iwadJournal.EndChange(false);
    return MergeFailed("\360 Error writing output file.\n");
  }
  if (!EndMerge(iwadJournal, pwadJournal)) return MergeFailed("\360 Error writing output file.\n");
  // Everything is flushed; a close that still fails leaves the outcome
  // unknown, which must not be reported as success.
  iwadJournal.Detach();
  pwadJournal.Detach();
  bool closed = OpenWad->Close();
  closed = AuxFile->Close() && closed;
  OpenWad.reset();
  AuxFile.reset();
  if (!closed) return MergeFailed("\360 Error writing output file.\n");
  return 1;
}

int16_t RestoreIwad() {
  ReadWadDirectory();
  // The first entry that proves to be a marker: after two merges, the first
  // merge's, which leads back to the original directory.
  const WadDirEntry* marker = nullptr;
  for (int32_t i = 0; i < EntryCount && marker == nullptr; ++i)
    if (IsMergeMarker(i)) marker = &ResourceDirectory[i];
  if (marker == nullptr) {
    Pc().ConsoleWrite("\360 Original IWAD directory NOT found.\n");
    return 0;
  }
  Pc().ConsoleWrite("\360 Found original IWAD directory. Restoring...\n");
  auto& journal = OpenWadJournal();
  if (!journal.BeginChange("restore of", journal::BaseName(journal.wadName()))) {
    Pc().ConsoleWrite(JournalRefusalLine(journal));
    return 0;
  }
  std::vector<uint8_t> header = LittleEndian({marker->size, marker->offset});
  // The merge's directory (and whatever follows it) is cut off.
  const int64_t length = OpenWad->Length();
  bool restored = journal.KeepBefore(DirectoryOffset, length - DirectoryOffset) &&
                  journal.NoteHeader(4, header.data(), header.size()) && OpenWad->Seek(4) &&
                  OpenWad->Write(header.data(), header.size()) == header.size() && OpenWad->Flush() &&
                  OpenWad->Truncate(DirectoryOffset);
  restored = journal.EndChange(restored);
  journal.Detach();
  if (!OpenWad->Close()) restored = false;
  OpenWad.reset();
  return restored ? 1 : 0;
}

}  // namespace zeb
