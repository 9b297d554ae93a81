// The texture resource format (TEXTURE1, TEXTURE2): a count, the positions
// of the texture records, and per texture its name, size and patch records.
// The readers never look outside the resource, however damaged it is.
#pragma once

#include <cstdint>
#include <vector>

#include "zeb/platform/dos_file.h"

namespace zeb {

// One texture in memory: its name and the file offset of its record.
struct TextureEntry {
  char name[9] = {};
  int32_t offset = 0;
};

constexpr int kTextureHeaderSize = 22;
constexpr int kPatchRecordSize = 10;

// Where a resource lies in its file: [start, end), end cut to the file.
struct ResourceSpan {
  int64_t start = 0;
  int64_t end = 0;
};
ResourceSpan SpanInFile(platform::DosFile& file, int64_t offset, int64_t size);

// What reading a texture resource's table found.
struct TextureNamesRead {
  uint16_t count = 0;    // textures in the table
  int32_t stored = 0;    // the count as the resource gives it
  bool damaged = false;  // the resource holds less than it claims
};

// Reads the count, the record positions and the names of the texture
// resource in span into table (grown as needed). A record that does not lie
// inside the resource is left out. A count the resource has no room for is
// taken as far as the positions go before the first record; beyond 65,535
// textures the rest is left out.
TextureNamesRead ReadTextureNames(platform::DosFile& file, ResourceSpan span, std::vector<TextureEntry>& table);
// The same on the resource's bytes in memory; base is the resource's file
// offset, added to the record positions.
TextureNamesRead ParseTextureNames(const std::vector<uint8_t>& resource, int64_t base,
                                   std::vector<TextureEntry>& table);
// The resource's bytes (fewer when the file ends early).
bool ReadSpan(platform::DosFile& file, ResourceSpan span, std::vector<uint8_t>& bytes);

struct PatchRecord {
  int16_t x = 0;
  int16_t y = 0;
  uint16_t patch = 0;  // index into PNAMES
  // The record's last two fields, unused by the games; kept as found.
  uint16_t stepDir = 1;
  uint16_t colormap = 0;
};

struct TextureRecord {
  int16_t width = 0;
  int16_t height = 0;
  uint32_t columnDirectory = 0;      // the field after the size, unused by the games
  uint16_t storedPatchCount = 0;     // as the record says
  std::vector<PatchRecord> patches;  // those that lie inside the resource

  bool Cut() const { return patches.size() < storedPatchCount; }
};

// Reads the record at recordOffset (size, patch count and patch records that
// end inside the resource). False when even the header lies outside.
bool ReadTextureRecord(platform::DosFile& file, int32_t recordOffset, int64_t resourceEnd, TextureRecord& record);
// The same on a record in memory with available bytes from its start.
bool ParseTextureRecord(const uint8_t* record, int64_t available, TextureRecord& result);

}  // namespace zeb
