// The file selector: lists the subdirectories and the matching files of the
// current folder, sorts them and lets the user walk folders until a file is
// chosen.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/platform/dos_file.h"
#include "zeb/ui/directory_screen.h"
#include "zeb/ui/file_selector.h"
#include "zeb/ui/line_editor.h"
#include "zeb/ui/screen.h"

namespace zeb {

uint16_t FileCount = 0;

namespace {

// List positions are 16-bit signed, so a listing ends there; FileList itself
// grows as far as that.
constexpr int kMaxFileCount = INT16_MAX;
constexpr uint8_t kSortByName = 1;
constexpr uint8_t kSortByDate = 2;

// The mask of the current listing, kept for the listings after a change of
// folder.
char ListingMask[13];

bool AddRecord(const std::string& name, uint32_t key) {
  if (FileCount >= kMaxFileCount) return false;
  if (FileList.size() <= FileCount) FileList.resize(std::max<size_t>(FileList.size() * 2, 64));
  FileListEntry& record = FileList[FileCount++];
  std::snprintf(record.name, sizeof record.name, "%.12s", name.c_str());
  record.key = key;
  return true;
}

// The sort key of a file: DOS date * 100000 + DOS time, which grows with the
// time stamp. Stamps from 2064 on would pass 32 bits and stay at the top.
uint32_t DateKey(uint16_t date, uint16_t time) {
  uint64_t key = uint64_t{date} * 100000 + time;
  return key > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(key);
}

void ListFolder() {
  FileCount = 0;
  platform::DosFind find;
  bool more = find.First("*.*", platform::kAttrDirectory);
  for (; more; more = find.Next()) {
    const platform::DosFindEntry& entry = find.entry();
    if (entry.attribute != platform::kAttrDirectory || entry.name == ".") continue;
    if (!AddRecord(entry.name, 0)) return;
  }
  more = find.First(ListingMask, 0);
  for (; more; more = find.Next()) {
    const platform::DosFindEntry& entry = find.entry();
    if (!AddRecord(entry.name, DateKey(entry.date, entry.time))) return;
  }
}

// Names compare as DOS's upper-case names do, byte by byte, so ".." comes
// before letters and digits whatever the case of the names on disk.
bool NameBefore(const FileListEntry& a, const FileListEntry& b) {
  for (size_t i = 0; i < sizeof a.name; ++i) {
    int x = std::toupper(static_cast<unsigned char>(a.name[i]));
    int y = std::toupper(static_cast<unsigned char>(b.name[i]));
    if (x != y) return x < y;
    if (x == 0) return false;
  }
  return false;
}

void SortListing() {
  auto begin = FileList.begin(), end = FileList.begin() + FileCount;
  if (Settings[kDirectorySort] == kSortByName) {
    std::stable_sort(begin, end, NameBefore);
  } else if (Settings[kDirectorySort] == kSortByDate) {
    // Directories have key 0 and so come first; files go oldest to newest.
    std::stable_sort(begin, end, [](const FileListEntry& a, const FileListEntry& b) { return a.key < b.key; });
  }
}

}  // namespace

int16_t SelectFile(const char* mask) {
  std::snprintf(ListingMask, sizeof ListingMask, "%.12s", mask);
  SelectedFileName[0] = '\0';
  int32_t savedTop = ListTop, savedRow = CursorRow;
  bool firstListing = true;
  for (;;) {
    ListFolder();
    ParkCursor();
    if (FileCount == 0) {
      if (firstListing) return -1;
      // A folder entered from the list that cannot be read: nothing chosen.
      SelectedFileName[0] = '\0';
      break;
    }
    firstListing = false;
    SortListing();
    // The browser's search text is about resources, not these files.
    SearchString[0] = '\0';
    SearchLength = 0;
    int chosen = RunFileSelection();
    if (chosen < 0 || FileList[chosen].key != 0) break;
    // A folder was chosen: list it with the same mask. A change that fails
    // lists the same folder again.
    platform::DosChangeDirectory(FileList[chosen].name);
  }
  ListTop = savedTop;
  CursorRow = savedRow;
  FileCount = 0;
  DrawFileList();
  SearchString[0] = '\0';
  SearchLength = 0;
  ParkCursor();
  return 0;
}

}  // namespace zeb
