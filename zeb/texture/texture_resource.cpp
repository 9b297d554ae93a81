#include "zeb/texture/texture_resource.h"

#include <algorithm>
#include <cstring>

#include "zeb/platform/little_endian.h"

namespace zeb {

using platform::DosFile;
using platform::LoadLe16;
using platform::LoadLe32;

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
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return true;
}

uint16_t ParseTextureNames(const std::vector<uint8_t>& resource, int64_t base, std::vector<TextureEntry>& table,
                           int32_t* storedCount) {
  if (storedCount) *storedCount = 0;
  const int64_t size = static_cast<int64_t>(resource.size());
  if (size < 4) return 0;
  const int32_t stored = static_cast<int32_t>(LoadLe32(resource.data()));
  if (storedCount) *storedCount = stored;
  // The low 16 bits, as many as the resource has positions for.
  const int64_t count = std::min<int64_t>(static_cast<uint16_t>(stored), (size - 4) / 4);
  if (table.size() < static_cast<size_t>(count)) table.resize(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    const int64_t record = LoadLe32(resource.data() + 4 + 4 * i);
    if (record + kTextureHeaderSize > size || base + record > INT32_MAX) return static_cast<uint16_t>(i);
    TextureEntry& entry = table[static_cast<size_t>(i)];
    entry.offset = static_cast<int32_t>(base + record);
    std::memcpy(entry.name, resource.data() + record, 8);
    entry.name[8] = 0;
  }
  return static_cast<uint16_t>(count);
}

uint16_t ReadTextureNames(DosFile& file, ResourceSpan span, std::vector<TextureEntry>& table,
                          int32_t* storedCount) {
  std::vector<uint8_t> resource;
  if (storedCount) *storedCount = 0;
  if (!ReadSpan(file, span, resource)) return 0;
  return ParseTextureNames(resource, span.start, table, storedCount);
}

bool ParseTextureRecord(const uint8_t* record, int64_t available, TextureRecord& result) {
  result = TextureRecord{};
  if (available < kTextureHeaderSize) return false;
  result.width = static_cast<int16_t>(LoadLe16(record + 12));
  result.height = static_cast<int16_t>(LoadLe16(record + 14));
  result.storedPatchCount = LoadLe16(record + 20);
  const int64_t room = (available - kTextureHeaderSize) / kPatchRecordSize;
  const size_t n = static_cast<size_t>(std::min<int64_t>(result.storedPatchCount, room));
  result.patches.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const uint8_t* p = record + kTextureHeaderSize + k * kPatchRecordSize;
    result.patches[k] = {static_cast<int16_t>(LoadLe16(p)), static_cast<int16_t>(LoadLe16(p + 2)), LoadLe16(p + 4)};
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
  if (wanted > static_cast<int64_t>(got) && got == bytes.size()) {
    bytes.resize(static_cast<size_t>(wanted));
    got += file.ReadAt(recordOffset + static_cast<int64_t>(got), bytes.data() + got, bytes.size() - got);
  }
  return ParseTextureRecord(bytes.data(), std::min<int64_t>(static_cast<int64_t>(got), wanted), record);
}

}  // namespace zeb
