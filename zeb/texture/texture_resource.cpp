/*
 * Reads texture resources without ever looking past their end. SpanInFile cuts a directory entry's
 * offset and size to the file, and ReadSpan and ReadTextureNames bring that span into memory and
 * build the name table. ReadTextureRecord later takes the table's file offsets to read one record
 * afresh. Damage shows up in counts, flags and Cut() rather than in failed reads.
 */
#include "zeb/texture/texture_resource.h"

#include <algorithm>
#include <cstring>

#include "zeb/platform/little_endian.h"

namespace zeb {

using platform::DosFile;
using platform::LoadLe16;
using platform::LoadLe32;

// Negative sizes count as 0 and both ends stay inside the file: offset 100 with size 50 in a
// 120-byte file gives [100, 120).
ResourceSpan SpanInFile(DosFile& file, int64_t offset, int64_t size) {
  const int64_t length = file.Length();
  ResourceSpan span;
  span.start = std::clamp<int64_t>(offset, 0, length);
  span.end = std::clamp<int64_t>(offset + std::max<int64_t>(size, 0), span.start, length);
  return span;
}

bool ReadSpan(DosFile& file, ResourceSpan span, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(std::max<int64_t>(span.end - span.start, 0)));
  if (bytes.empty()) return true;
  if (!file.Seek(span.start)) return false;
  // A file that ends early shrinks bytes to what was read instead of failing.
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return true;
}

namespace {

constexpr int64_t kMostTextures = UINT16_MAX;

// The whole 22-byte header must lie inside the resource, and the record's file offset must fit the
// int32_t of TextureEntry.offset.
bool RecordInside(int64_t record, int64_t size, int64_t base) {
  return record + kTextureHeaderSize <= size && base + record <= INT32_MAX;
}

}  // namespace

TextureNamesRead ParseTextureNames(const std::vector<uint8_t>& resource, int64_t base,
                                   std::vector<TextureEntry>& table) {
  TextureNamesRead read;
  const int64_t size = static_cast<int64_t>(resource.size());
  if (size < 4) {
    read.damaged = true;
    return read;
  }
  read.stored = static_cast<int32_t>(LoadLe32(resource.data()));
  const int64_t room = (size - 4) / 4;
  // A count the resource has room for is taken as it stands. Any other
  // is a guess: the position table cannot run into the records it points
  // at, so it ends before the first of them.
  const bool countFits = read.stored >= 0 && read.stored <= room;
  const int64_t positions = std::min(countFits ? int64_t{read.stored} : room, kMostTextures);
  read.damaged = !countFits || read.stored > kMostTextures;
  int64_t firstRecord = size;
  for (int64_t i = 0; i < positions; ++i) {
    const int64_t at = 4 + 4 * i;
    // With a guessed count, the scan stops at the slot where the lowest record seen so far begins,
    // and each record must start past its own slot.
    if (!countFits && at >= firstRecord) break;
    const int64_t record = LoadLe32(resource.data() + at);
    if (!RecordInside(record, size, base) || (!countFits && record < at + 4)) {
      read.damaged = true;
      continue;
    }
    firstRecord = std::min(firstRecord, record);
    // The table is only grown, never shrunk, so entries past read.count may remain from an earlier
    // read.
    if (table.size() <= read.count) table.resize(read.count + 1u);
    TextureEntry& entry = table[read.count++];
    entry.offset = static_cast<int32_t>(base + record);
    std::memcpy(entry.name, resource.data() + record, 8);
    entry.name[8] = 0;
  }
  return read;
}

TextureNamesRead ReadTextureNames(DosFile& file, ResourceSpan span, std::vector<TextureEntry>& table) {
  std::vector<uint8_t> resource;
  if (!ReadSpan(file, span, resource)) {
    TextureNamesRead read;
    read.damaged = true;
    return read;
  }
  // Passing span.start as base turns record positions into file offsets, as ReadTextureRecord
  // expects.
  return ParseTextureNames(resource, span.start, table);
}

bool ParseTextureRecord(const uint8_t* record, int64_t available, TextureRecord& result) {
  result = TextureRecord{};
  if (available < kTextureHeaderSize) return false;
  result.width = static_cast<int16_t>(LoadLe16(record + 12));
  result.height = static_cast<int16_t>(LoadLe16(record + 14));
  result.columnDirectory = LoadLe32(record + 16);
  result.storedPatchCount = LoadLe16(record + 20);
  // Only whole patch records are kept: 52 available bytes leave room for 3, so a stored count of 5
  // yields 3 patches and Cut() is true.
  const int64_t room = (available - kTextureHeaderSize) / kPatchRecordSize;
  const size_t n = static_cast<size_t>(std::min<int64_t>(result.storedPatchCount, room));
  result.patches.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const uint8_t* p = record + kTextureHeaderSize + k * kPatchRecordSize;
    result.patches[k] = {static_cast<int16_t>(LoadLe16(p)), static_cast<int16_t>(LoadLe16(p + 2)), LoadLe16(p + 4),
                         LoadLe16(p + 6), LoadLe16(p + 8)};
  }
  return true;
}

bool ReadTextureRecord(DosFile& file, int32_t recordOffset, int64_t resourceEnd, TextureRecord& record) {
  record = TextureRecord{};
  if (recordOffset < 0 || recordOffset + int64_t{kTextureHeaderSize} > resourceEnd) return false;
  // The header and a few patch records in one read; more only when the
  // texture has more.
  constexpr int64_t kFirstRead = kTextureHeaderSize + 16 * kPatchRecordSize;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min(kFirstRead, resourceEnd - recordOffset)));
  size_t got = file.ReadAt(recordOffset, bytes.data(), bytes.size());
  if (got < kTextureHeaderSize) return false;
  const int64_t room = (resourceEnd - recordOffset - kTextureHeaderSize) / kPatchRecordSize;
  const int64_t wanted = kTextureHeaderSize + std::min<int64_t>(LoadLe16(bytes.data() + 20), room) * kPatchRecordSize;
  // A second read is made only when the stored count needs more bytes and the first read was not
  // already cut short by the end of the file.
  if (wanted > static_cast<int64_t>(got) && got == bytes.size()) {
    bytes.resize(static_cast<size_t>(wanted));
    got += file.ReadAt(recordOffset + static_cast<int64_t>(got), bytes.data() + got, bytes.size() - got);
  }
  // Parsing covers only the bytes actually read.
  return ParseTextureRecord(bytes.data(), std::min<int64_t>(static_cast<int64_t>(got), wanted), record);
}

}  // namespace zeb
