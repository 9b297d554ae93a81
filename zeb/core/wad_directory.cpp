#include "zeb/core/wad_directory.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdint>
#include <utility>

#include "zeb/core/globals.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/zero_pages.h"

namespace zeb {

std::vector<WadDirEntry> ResourceDirectory;
int32_t EntryCount = 0;
int32_t DirectoryOffset = 0;
uint32_t MarkedCount = 0;
std::vector<PNameEntry> PNamesTable;
uint16_t PNameCount = 0;
PNamesReading LastPNamesReading;

namespace {

constexpr int kRecordSize = kDirectoryRecordSize;

int32_t LittleEndian32(const uint8_t* bytes) { return static_cast<int32_t>(platform::LoadLe32(bytes)); }

// A name of up to 8 characters, upper-cased as DOS does (a to z only) and
// NUL-padded, as one number: the start-up compares thousands of them, so
// the eight bytes are worked on at once.
uint64_t UpperNameKey(const char* name) {
  static_assert(std::endian::native == std::endian::little, "the first name byte is the lowest");
  constexpr uint64_t kOnes = 0x0101010101010101, kHigh = 0x8080808080808080;
  uint64_t key;
  std::memcpy(&key, name, sizeof key);
  // Whatever follows the first NUL is padding. (The lowest flagged byte of
  // this test is always the first zero byte.)
  const uint64_t zeros = (key - kOnes) & ~key & kHigh;
  if (zeros != 0) {
    const int bits = std::countr_zero(zeros) & ~7;  // the first NUL's bit offset
    key &= bits == 0 ? 0 : ~uint64_t{0} >> (64 - bits);
  }
  // Bytes from 'a' to 'z' (high bit clear) lose 20h.
  const uint64_t low7 = key & ~kHigh;
  const uint64_t atLeastA = low7 + (0x80 - 'a') * kOnes;
  const uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * kOnes;
  const uint64_t lower = atLeastA & ~aboveZ & ~key & kHigh;
  return key - (lower >> 2);
}

// How many records of the given size fit between offset and the end of the
// file: a count the file cannot hold is cut to what it really contains.
int64_t RecordsInFile(int64_t fileLength, int64_t offset, int64_t recordSize) {
  if (offset < 0 || offset > fileLength) return 0;
  return (fileLength - offset) / recordSize;
}

// The records are read with one call into the table's own memory, behind
// the place of their entries, and decoded front to back: a large directory
// is held once, not a second time as raw bytes, and entry i ends before
// record i + 1 begins (entries are at least as large as records).
void ReadDirectoryRecords() {
  static_assert(sizeof(WadDirEntry) >= kRecordSize);
  const size_t count = static_cast<size_t>(EntryCount);
  if (ResourceDirectory.size() < count) {
    platform::PrefaultRoom(ResourceDirectory, count);
    ResourceDirectory.resize(count);
  }
  uint8_t* const raw =
      reinterpret_cast<uint8_t*>(ResourceDirectory.data()) + count * (sizeof(WadDirEntry) - kRecordSize);
  OpenWad->Seek(DirectoryOffset);
  const size_t got = OpenWad->Read(raw, count * kRecordSize) / kRecordSize;
  for (size_t i = 0; i < got; ++i) {
    uint8_t record[kRecordSize];
    std::memcpy(record, raw + i * kRecordSize, kRecordSize);
    DecodeDirectoryRecord(record, ResourceDirectory[i]);
  }
  // Entries the file did not hold read as empty, not as raw bytes.
  std::fill(ResourceDirectory.begin() + static_cast<std::ptrdiff_t>(got),
            ResourceDirectory.begin() + static_cast<std::ptrdiff_t>(count), WadDirEntry{});
  EntryCount = static_cast<int32_t>(got);
}

}  // namespace

void ReadPatchNames(const WadDirEntry& pnames, int64_t fileLength) {
  // Only the resource's own bytes: names beyond it belong to other data.
  const int64_t start = std::clamp<int64_t>(pnames.offset, 0, fileLength);
  const int64_t end = std::clamp<int64_t>(start + std::max(pnames.size, 0), start, fileLength);
  OpenWad->Seek(start);
  int32_t count = 0;
  if (end - start < 4 || !OpenWad->ReadI32(count)) count = 0;
  PNameCount = static_cast<uint16_t>(count);
  if (!QuietLoad) platform::Pc().ConsolePrintf("\360 Reading %d pnames...\n", PNameCount);
  const int64_t room = std::max<int64_t>(end - start - 4, 0) / 8;
  const int64_t wanted = count < 0 ? room : count;
  PNameCount = static_cast<uint16_t>(std::min({wanted, room, int64_t{UINT16_MAX}}));
  LastPNamesReading = {count, end - start < 4 || count < 0 || count > PNameCount};

  std::vector<char> names;
  platform::PrefaultRoom(names, static_cast<size_t>(PNameCount) * 8);
  names.resize(static_cast<size_t>(PNameCount) * 8);
  size_t got = OpenWad->Read(names.data(), names.size()) / 8;
  if (got < PNameCount) {
    PNameCount = static_cast<uint16_t>(got);
    LastPNamesReading.damaged = true;
  }
  if (PNamesTable.size() < PNameCount) {
    platform::PrefaultRoom(PNamesTable, PNameCount);
    PNamesTable.resize(PNameCount);
  }

  // The names sorted, then the directory walked in order: a later entry of
  // a name replaces an earlier one, so each name ends with the entry nearest
  // the end. (A patch list is far shorter than the directory it is matched
  // against, so only the list is sorted.)
  std::vector<std::pair<uint64_t, uint16_t>> byName;
  platform::PrefaultRoom(byName, PNameCount);
  byName.resize(PNameCount);
  for (uint16_t p = 0; p < PNameCount; ++p) {
    PNameEntry& entry = PNamesTable[p];
    std::memcpy(entry.name, names.data() + static_cast<size_t>(p) * 8, 8);
    entry.name[8] = 0;
    entry.resource = kNoResource;
    byName[p] = {UpperNameKey(entry.name), p};
  }
  std::sort(byName.begin(), byName.end());
  for (int32_t i = 0; i < EntryCount && !byName.empty(); ++i) {
    const uint64_t key = UpperNameKey(ResourceDirectory[i].name);
    auto match = std::lower_bound(byName.begin(), byName.end(), std::pair<uint64_t, uint16_t>(key, 0));
    for (; match != byName.end() && match->first == key; ++match) PNamesTable[match->second].resource = i;
  }
}

void DecodeDirectoryRecord(const uint8_t* record, WadDirEntry& entry) {
  entry.offset = LittleEndian32(record);
  entry.size = LittleEndian32(record + 4);
  std::memcpy(entry.name, record + 8, 8);
  entry.name[8] = 0;
  entry.mark = 0;
}

void EncodeDirectoryRecord(int32_t offset, int32_t size, const char* name, uint8_t* record) {
  platform::StoreLe32(record, static_cast<uint32_t>(offset));
  platform::StoreLe32(record + 4, static_cast<uint32_t>(size));
  std::memcpy(record + 8, name, 8);
}

bool NamePrefixEquals(const char* name, const char* prefix, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
      return false;
    if (name[i] == 0) return true;
  }
  return true;
}

void ReadWadDirectory() {
  uint8_t header[12] = {};
  OpenWad->Read(header, sizeof header);
  EntryCount = LittleEndian32(header + 4);
  DirectoryOffset = LittleEndian32(header + 8);
  if (!QuietLoad) platform::Pc().ConsolePrintf("\360 Reading %ld entries...\n", static_cast<long>(EntryCount));

  int64_t fileLength = OpenWad->Length();
  int64_t available = RecordsInFile(fileLength, DirectoryOffset, kRecordSize);
  if (EntryCount < 0) EntryCount = 0;
  if (EntryCount > available) EntryCount = static_cast<int32_t>(available);
  MarkedCount = 0;
  ReadDirectoryRecords();

  const WadDirEntry* pnames = nullptr;
  if (ReadPNames) {
    for (int32_t i = 0; i < EntryCount && pnames == nullptr; ++i)
      if (NamePrefixEquals(ResourceDirectory[i].name, "PNAMES", 6)) pnames = &ResourceDirectory[i];
    if (pnames == nullptr) ReadPNames = 0;
  }
  if (ReadPNames) ReadPatchNames(*pnames, fileLength);
}

}  // namespace zeb
