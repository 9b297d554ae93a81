#include "zeb/batch/batch_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "zeb/platform/machine.h"

namespace zeb::batch {

const char kTempName[] = "ZEB.TMP";

bool CopyBytes(SourceFile& source, int64_t offset, int64_t size, DosFile& output) {
  if (size <= 0) return true;
  bool readable = true;
  if (source.position != offset) {
    readable = source.file->Seek(offset);
    source.position = readable ? offset : -1;
  }
  uint8_t* buffer = CopyBuffer.data();
  const int64_t piece = static_cast<int64_t>(CopyBuffer.size());
  while (size > 0) {
    size_t chunk = static_cast<size_t>(std::min(size, piece));
    size_t got = readable ? source.file->Read(buffer, chunk) : 0;
    if (got < chunk) {
      // Past the end of the source: nothing more to read from here on.
      std::memset(buffer + got, 0, chunk - got);
      readable = false;
      source.position = -1;
    } else {
      source.position += static_cast<int64_t>(chunk);
    }
    if (output.Write(buffer, chunk) != chunk) return false;
    size -= static_cast<int64_t>(chunk);
  }
  return true;
}

bool CopyResource(SourceFile& source, WadDirEntry& entry, DosFile& output, int64_t& outputPosition) {
  int64_t size = std::max<int32_t>(entry.size, 0);
  if (!CopyBytes(source, entry.offset, size, output)) return false;
  entry.offset = static_cast<int32_t>(outputPosition);
  outputPosition += size;
  return true;
}

void AppendRecord(std::vector<uint8_t>& records, int32_t offset, int32_t size, const char* name) {
  uint8_t record[kRecordSize];
  for (int i = 0; i < 4; ++i) {
    record[i] = static_cast<uint8_t>(static_cast<uint32_t>(offset) >> (8 * i));
    record[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * i));
  }
  std::memcpy(record + 8, name, 8);
  records.insert(records.end(), record, record + kRecordSize);
}

std::string_view EntryName(const WadDirEntry& entry) { return {entry.name, strnlen(entry.name, 8)}; }

bool ReadPwadDirectory(PwadDirectory& pwad) {
  DosFile& file = *AuxFile;
  uint8_t kind[4];
  file.Seek(0);
  file.Read(kind, sizeof kind);
  int32_t count = 0, offset = 0;
  file.ReadI32(count);
  file.ReadI32(offset);
  platform::Pc().ConsolePrintf("\360 Reading %d entries...\n", count);

  pwad.fileLength = file.Length();
  pwad.offset = offset;
  if (offset < 0 || offset > pwad.fileLength || !file.Seek(offset)) return false;
  int64_t available = (pwad.fileLength - offset) / kRecordSize;
  pwad.count = static_cast<int32_t>(std::clamp<int64_t>(count, 0, available));

  std::vector<uint8_t> records(static_cast<size_t>(pwad.count) * kRecordSize);
  size_t got = file.Read(records.data(), records.size()) / kRecordSize;
  pwad.count = static_cast<int32_t>(std::min<size_t>(got, static_cast<size_t>(pwad.count)));
  if (SecondDirectory.size() < static_cast<size_t>(pwad.count)) SecondDirectory.resize(pwad.count);
  for (int32_t i = 0; i < pwad.count; ++i) {
    const uint8_t* record = records.data() + static_cast<size_t>(i) * kRecordSize;
    WadDirEntry& entry = SecondDirectory[i];
    uint32_t fields[2] = {};
    for (int f = 0; f < 2; ++f)
      for (int b = 0; b < 4; ++b) fields[f] |= static_cast<uint32_t>(record[f * 4 + b]) << (8 * b);
    entry.offset = static_cast<int32_t>(fields[0]);
    entry.size = static_cast<int32_t>(fields[1]);
    std::memcpy(entry.name, record + 8, 8);
    entry.name[8] = 0;
    entry.mark = 0;
  }
  return true;
}

bool FindSection(const char* start, const char* end, int32_t& first, int32_t& last) {
  const size_t startLength = std::strlen(start), endLength = std::strlen(end);
  first = -1;
  for (int32_t i = 0; i < EntryCount && first < 0; ++i)
    if (std::strncmp(ResourceDirectory[i].name, start, startLength) == 0) first = i;
  if (first <= 0) return false;
  for (int32_t i = first; i < EntryCount; ++i) {
    if (std::strncmp(ResourceDirectory[i].name, end, endLength) == 0) {
      last = i;
      return true;
    }
  }
  return false;
}

std::unordered_map<std::string_view, int32_t> FirstIndexByName(int32_t first, int32_t last) {
  std::unordered_map<std::string_view, int32_t> index;
  index.reserve(static_cast<size_t>(std::max(last - first, 0)));
  for (int32_t i = first; i < last; ++i) index.emplace(EntryName(ResourceDirectory[i]), i);
  return index;
}

std::unique_ptr<DosFile> CreateTempOutput() { return DosFile::Open(kTempName, "wb"); }

void DiscardTempOutput(std::unique_ptr<DosFile>& output) {
  if (!output) return;
  output->Close();
  output.reset();
  platform::DosDelete(kTempName);
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(platform::ResolveDosName(a), platform::ResolveDosName(b), error) && !error;
}

}  // namespace zeb::batch
