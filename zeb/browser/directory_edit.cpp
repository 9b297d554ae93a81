// Rename and delete: the two commands that change the open WAD's directory.
// The file is written first; the directory in memory follows only when the
// file took the change, so the screen never shows what the file lacks. The
// journal records each change before the file is touched (ALT+U undoes it).
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "zeb/browser/browser.h"
#include "zeb/browser/browser_commands.h"
#include "zeb/browser/list_movement.h"
#include "zeb/core/globals.h"
#include "zeb/core/wad_directory.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/platform/little_endian.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"

namespace zeb {

namespace {

constexpr int kRecordSize = kDirectoryRecordSize;
constexpr int kEntryCountOffset = 4;

// Writes the records of the given entries at DirectoryOffset; true when the
// file took them.
bool WriteDirectoryRecords(const std::vector<const WadDirEntry*>& entries) {
  std::vector<uint8_t> records(entries.size() * kRecordSize);
  for (size_t i = 0; i < entries.size(); ++i) {
    EncodeDirectoryRecord(entries[i]->offset, entries[i]->size, entries[i]->name, records.data() + i * kRecordSize);
  }
  if (!OpenWad->Seek(DirectoryOffset)) return false;
  if (OpenWad->Write(records.data(), records.size()) != records.size()) return false;
  return OpenWad->Flush();
}

std::vector<const WadDirEntry*> AllEntries() {
  std::vector<const WadDirEntry*> entries;
  for (int i = 0; i < EntryCount; ++i) entries.push_back(&ResourceDirectory[static_cast<size_t>(i)]);
  return entries;
}

void DrawRenameBox() {
  PutText(27, 10, 5, 15, (" \332 Rename Resource - Enter new Name: " + std::string(10, '\304') + "\277 ").c_str());
  PutText(27, 11, 5, 15, " \263     Name:                                   \263 ");
  PutText(27, 12, 5, 15, (" \300" + std::string(46, '\304') + "\331 ").c_str());
}

bool NameExists(const char* name) {
  for (int i = 0; i < EntryCount; ++i)
    if (std::strcmp(ResourceDirectory[static_cast<size_t>(i)].name, name) == 0) return true;
  return false;
}

}  // namespace

void DeleteMarked() {
  const int current = CurrentIndex();
  // Without marks the entry under the cursor goes; that mark is only a
  // selection and does not outlive a failed write.
  const bool markedCurrent = MarkedCount == 0;
  if (markedCurrent) {
    ResourceDirectory[static_cast<size_t>(current)].mark = 1;
    MarkedCount = 1;
  }

  std::vector<const WadDirEntry*> kept;
  const char* removedName = "";
  for (int i = 0; i < EntryCount; ++i) {
    const WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(i)];
    if (entry.mark == 0)
      kept.push_back(&entry);
    else
      removedName = entry.name;
  }
  const int removed = EntryCount - static_cast<int>(kept.size());

  auto& journal = OpenWadJournal();
  const bool began =
      journal.BeginChange("delete of", removed == 1 ? std::string(removedName) : std::to_string(removed) + " entries");
  bool written = began && journal.KeepBefore(DirectoryOffset, static_cast<int64_t>(kept.size()) * kRecordSize) &&
                 WriteDirectoryRecords(kept);
  // The bytes of the old directory beyond the new one stay in the file.
  uint8_t count[4];
  platform::StoreLe32(count, static_cast<uint32_t>(kept.size()));
  written = written && journal.NoteHeader(kEntryCountOffset, count, sizeof count) &&
            OpenWad->Seek(kEntryCountOffset) && OpenWad->Write(count, sizeof count) == sizeof count &&
            OpenWad->Flush();
  if (began) written = journal.EndChange(written);
  if (!written) {
    if (markedCurrent) {
      ResourceDirectory[static_cast<size_t>(current)].mark = 0;
      MarkedCount = 0;
    }
    if (began)
      ShowMessage(message::kErrorWriting);
    else
      ShowMessageLines(JournalRefusalLines(journal));
    return;
  }

  std::vector<WadDirEntry> remaining;
  remaining.reserve(kept.size());
  for (const WadDirEntry* entry : kept) remaining.push_back(*entry);
  for (size_t i = 0; i < remaining.size(); ++i) {
    ResourceDirectory[i] = remaining[i];
    ResourceDirectory[i].mark = 0;
  }
  EntryCount = static_cast<int32_t>(remaining.size());
  MarkedCount = 0;
  if (EntryCount == 0) return;

  if (CurrentIndex() >= EntryCount) {
    CursorRow = static_cast<int32_t>(CursorRow - removed);
    if (CursorRow < kTopListRow) {
      CursorRow = kTopListRow;
      ListTop = static_cast<int32_t>(ListTop - removed);
    }
  }
  if (ListTop < 0) ListTop = 0;
  // The rule above can leave rows or the cursor past the last entry.
  KeepCursorOnEntry(CurrentIndex());
  // The entry count in the information box changed as well.
  DrawDirectoryScreen();
  DrawDirectoryList();
}

void RenameResource() {
  DrawRenameBox();
  FirstFieldText[0] = 0;
  const int16_t result = EditFirstField(39, 11, 5, 0);
  ParkCursor();
  if (result < 0) {
    DrawDirectoryScreen();
    DrawDirectoryList();
    return;
  }
  ApplyRename(FirstFieldText);
}

void ApplyRename(const char* text) {
  if (NameExists(text)) ShowMessage(message::kResourceExists);  // renamed all the same

  WadDirEntry& entry = ResourceDirectory[static_cast<size_t>(CurrentIndex())];
  char oldName[9];
  std::memcpy(oldName, entry.name, sizeof oldName);
  // Padded with NUL bytes: nothing of the old name stays in the record.
  std::memset(entry.name, 0, sizeof entry.name);
  for (int i = 0; i < 8 && text[i] != 0; ++i)
    entry.name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));

  auto& journal = OpenWadJournal();
  if (!journal.BeginChange("rename of", std::string(oldName) + " to " + entry.name)) {
    std::memcpy(entry.name, oldName, sizeof oldName);
    ShowMessageLines(JournalRefusalLines(journal));
  } else if (!journal.EndChange(journal.KeepBefore(DirectoryOffset, int64_t{EntryCount} * kRecordSize) &&
                                WriteDirectoryRecords(AllEntries()))) {
    std::memcpy(entry.name, oldName, sizeof oldName);
    ShowMessage(message::kErrorWriting);
  }
  DrawDirectoryScreen();
  DrawDirectoryList();
}

}  // namespace zeb
