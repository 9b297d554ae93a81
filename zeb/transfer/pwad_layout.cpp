/*
 * Lays out the output PWAD for both the single-lump path and the batch writer. It opens or creates
 * the file and reads its header and directory. It decides where new data go, which old records
 * survive, whether the result fits 32-bit offsets, and how the header is encoded.
 */
#include "zeb/transfer/pwad_layout.h"

#include <climits>
#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/platform/little_endian.h"
#include "zeb/transfer/lump_appender.h"
#include "zeb/view/map_directory.h"

namespace zeb {

std::unique_ptr<DosFile> OpenPwadForUpdate(const std::string& name, bool& created) {
  created = false;
  auto pwad = DosFile::Open(name, "rb+");
  if (pwad) {
    // The handle just opened is dropped, so the caller gets null as for a file that cannot be
    // opened.
    if (OpenWad && pwad->SameFileAs(*OpenWad)) return nullptr;
    return pwad;
  }
  // A file that is there but cannot be opened for update is not replaced.
  if (platform::DosFileExists(name)) return nullptr;
  pwad = DosFile::Open(name, "wb+");
  created = pwad != nullptr;
  return pwad;
}

bool ReadPwadDirectory(DosFile& file, int64_t length, uint8_t* header, int32_t& directory,
                       std::vector<uint8_t>& records) {
  if (!file.Seek(0) || file.Read(header, kWadHeaderSize) != kWadHeaderSize) return false;
  // An IWAD magic is accepted too. EncodePwadHeader always writes "PWAD" when the header is
  // rewritten.
  if (std::memcmp(header, "IWAD", 4) != 0 && std::memcmp(header, "PWAD", 4) != 0) return false;
  const int32_t count = static_cast<int32_t>(platform::LoadLe32(header + 4));
  directory = static_cast<int32_t>(platform::LoadLe32(header + 8));
  // The end of the directory is computed in 64 bits. For example, directory 100 with 5 records
  // needs a length of at least 180.
  if (count < 0 || directory < kWadHeaderSize ||
      directory + static_cast<int64_t>(count) * kDirectoryRecordSize > length)
    return false;
  records.resize(static_cast<size_t>(count) * kDirectoryRecordSize);
  return file.Seek(directory) && file.Read(records.data(), records.size()) == records.size();
}

int64_t DataPosition(int64_t directory, size_t count, int64_t length) {
  // Directory at 1000 with 10 records ends at 1160. At length 1160 the data go to 1000. At length
  // 1200 they go to 1200, so the trailing 40 bytes stay.
  const bool directoryAtEnd = directory + static_cast<int64_t>(count) * kDirectoryRecordSize >= length;
  return directoryAtEnd ? directory : length;
}

bool KeepsRecord(const char* recordName, const char* added) {
  return IsLevelLumpName(added) || std::strncmp(recordName, added, 8) != 0;
}

std::vector<bool> RecordsKeptBesideLevel(const std::vector<WadDirEntry>& records, const char* marker) {
  std::vector<bool> kept(records.size(), true);
  for (size_t i = 0; i < records.size(); ++i) {
    if (std::strncmp(records[i].name, marker, 8) != 0) continue;
    kept[i] = false;
    // Each marker match also drops the map lumps directly after it, stopping at the first name
    // that is not a map lump.
    for (size_t k = i + 1; k < records.size() && IsMapLumpName(records[k].name); ++k) kept[k] = false;
  }
  return kept;
}

bool FitsWadOffsets(int64_t directory, size_t count) {
  // With the directory at INT32_MAX - 16, one record still fits and two do not.
  return directory + static_cast<int64_t>(count) * kDirectoryRecordSize <= INT32_MAX;
}

void EncodePwadHeader(size_t count, int64_t directory, uint8_t* header) {
  std::memcpy(header, "PWAD", 4);
  platform::StoreLe32(header + 4, static_cast<uint32_t>(count));
  platform::StoreLe32(header + 8, static_cast<uint32_t>(directory));
}

}  // namespace zeb
