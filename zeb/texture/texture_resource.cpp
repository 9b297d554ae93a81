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

uint16_t ReadTextureNames(DosFile& file, ResourceSpan span, std::vector<TextureEntry>& table,
                          int32_t* storedCount) {
  uint8_t countBytes[4] = {};
  if (storedCount) *storedCount = 0;
  if (span.end - span.start < 4 || !file.Seek(span.start) || file.Read(countBytes, 4) != 4) return 0;
  const int32_t stored = static_cast<int32_t>(LoadLe32(countBytes));
  if (storedCount) *storedCount = stored;
  // The low 16 bits, as many as the resource has positions for.
  int64_t count = static_cast<uint16_t>(stored);
  count = std::min(count, (span.end - span.start - 4) / 4);

  std::vector<uint8_t> positions(static_cast<size_t>(count) * 4);
  count = static_cast<int64_t>(file.Read(positions.data(), positions.size()) / 4);
  if (table.size() < static_cast<size_t>(count)) table.resize(static_cast<size_t>(count));

  for (int64_t i = 0; i < count; ++i) {
    const int64_t record = span.start + LoadLe32(positions.data() + 4 * i);
    if (record + kTextureHeaderSize > span.end || record > INT32_MAX) return static_cast<uint16_t>(i);
    TextureEntry& entry = table[static_cast<size_t>(i)];
    entry.offset = static_cast<int32_t>(record);
    std::memset(entry.name, 0, sizeof entry.name);
    if (!file.Seek(record) || file.Read(entry.name, 8) != 8) return static_cast<uint16_t>(i);
    entry.name[8] = 0;
  }
  return static_cast<uint16_t>(count);
}

bool ReadTextureRecord(DosFile& file, int32_t recordOffset, int64_t resourceEnd, TextureRecord& record) {
  record = TextureRecord{};
  uint8_t header[kTextureHeaderSize];
  if (recordOffset < 0 || recordOffset + int64_t{kTextureHeaderSize} > resourceEnd) return false;
  if (!file.Seek(recordOffset) || file.Read(header, sizeof header) != sizeof header) return false;
  record.width = static_cast<int16_t>(LoadLe16(header + 12));
  record.height = static_cast<int16_t>(LoadLe16(header + 14));
  record.storedPatchCount = LoadLe16(header + 20);
  const int64_t room = (resourceEnd - recordOffset - kTextureHeaderSize) / kPatchRecordSize;
  const size_t n = static_cast<size_t>(std::min<int64_t>(record.storedPatchCount, room));
  std::vector<uint8_t> bytes(n * kPatchRecordSize);
  const size_t got = file.Read(bytes.data(), bytes.size()) / kPatchRecordSize;
  record.patches.resize(got);
  for (size_t k = 0; k < got; ++k) {
    const uint8_t* p = bytes.data() + k * kPatchRecordSize;
    record.patches[k] = {static_cast<int16_t>(LoadLe16(p)), static_cast<int16_t>(LoadLe16(p + 2)), LoadLe16(p + 4)};
  }
  return true;
}

}  // namespace zeb
