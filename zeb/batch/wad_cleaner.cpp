// -c: the WAD is written anew to "ZEB.TMP" with its resources packed in
// directory order, which drops every byte no record accounts for.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "zeb/batch/batch.h"
#include "zeb/batch/batch_files.h"
#include "zeb/platform/machine.h"
#include "zeb/platform/temp_file_name.h"

namespace zeb {

namespace {

using platform::Pc;

// Column (0-based) right behind "\360 Working on resource" and its space.
constexpr int kProgressColumn = 22;

int16_t WriteFailed(std::unique_ptr<DosFile>& file) {
  batch::DiscardTempOutput(file);
  Pc().ConsoleWrite("\360 Error writing output file.\n");
  return 0;
}

}  // namespace

int16_t CleanWad() {
  ReadWadDirectory();
  const int64_t length = OpenWad->Length();
  int64_t dataSize = 0;
  // A negative size counts as 0, so sizes of 100 and -5 give a dataSize of 100.
  for (int32_t i = 0; i < EntryCount; ++i) dataSize += std::max<int32_t>(ResourceDirectory[i].size, 0);
  const int64_t used = 12 + dataSize + static_cast<int64_t>(EntryCount) * batch::kRecordSize;
  // spare is the 12-byte header, the packed data and one record per entry taken from the file
  // length: the bytes the clean drops.
  const int64_t spare = length - used;
  const int64_t directoryOffset = 12 + dataSize;

  // -1 means nothing was written, both here and when the prompt is declined; 0 means an output
  // error.
  if (spare <= 0) {
    Pc().ConsoleWrite("\360 There are 0 bytes unused stuff. Aborting.\n");
    return -1;
  }
  Pc().ConsolePrintf("\360 There are %ld bytes unused stuff. Continue? (y/n)", static_cast<long>(spare));
  uint8_t answer = Pc().ReadKey();
  Pc().ConsoleWrite("\n");
  if (answer != 'Y' && answer != 'y') return -1;

  std::unique_ptr<DosFile> file = batch::CreateTempOutput();
  if (!file) {
    Pc().ConsoleWrite("\360 Can't open output file.\n");
    return 0;
  }
  uint8_t kind[4] = {};
  OpenWad->Seek(0);
  OpenWad->Read(kind, sizeof kind);
  batch::OutputFile output(*file);
  uint8_t header[12];
  std::memcpy(header, kind, 4);
  // Both header fields are stored little-endian: an EntryCount of 300 becomes the bytes 0x2C,
  // 0x01, 0, 0 at offset 4, and the directory offset goes at offset 8.
  for (int i = 0; i < 4; ++i) {
    header[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(EntryCount) >> (8 * i));
    header[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(directoryOffset) >> (8 * i));
  }
  if (!output.Write(header, sizeof header)) return WriteFailed(file);

  Pc().ConsoleWrite("\360 Working on resource");
  // The row is remembered so that each count overwrites the last one in place.
  const int progressRow = Pc().cursorRow;
  // Resources whose data follow one another are read together.
  DosFile& input = *OpenWad;
  for (int32_t i = 0; i < EntryCount; ++i) {
    // Percent rounds down, with the last entry forced to 100: entry i=1 of 3 shows 33.
    uint32_t percent = i == EntryCount - 1 ? 100
                                           : static_cast<uint32_t>(i) * 100u / static_cast<uint32_t>(EntryCount);
    Pc().SetCursor(kProgressColumn, progressRow);
    Pc().ConsolePrintf("%4d (%3d%%)", i + 1, static_cast<int>(percent));
    // The copy stops before any resource could reach past INT32_MAX bytes in the output.
    if (output.position() + std::max<int32_t>(ResourceDirectory[i].size, 0) > INT32_MAX ||
        !batch::CopyResource(input, ResourceDirectory[i], output)) {
      Pc().ConsoleWrite("\n");
      return WriteFailed(file);
    }
  }

  std::vector<uint8_t> records;
  records.reserve(static_cast<size_t>(EntryCount) * batch::kRecordSize);
  for (int32_t i = 0; i < EntryCount; ++i) batch::AppendRecord(records, ResourceDirectory[i]);
  if (!output.Write(records.data(), records.size()) || !output.Flush()) {
    Pc().ConsoleWrite("\n");
    return WriteFailed(file);
  }
  // The position is read before Close, while the output still exists.
  const int64_t newLength = output.position();
  bool closed = file->Close();
  file.reset();
  // WriteFailed cannot be used here because file is already reset, so the temp file is deleted by
  // name.
  if (!closed) {
    platform::DosDelete(platform::kTempFileName);
    Pc().ConsoleWrite("\n\360 Error writing output file.\n");
    return 0;
  }
  Pc().ConsoleWrite("\n");
  char done[80];
  std::snprintf(done, sizeof done, "\360 Done. Size before:%ld  New size:%ld\n", static_cast<long>(length),
                static_cast<long>(newLength));
  // The summary is kept in DoneMessage, not printed here.
  batch::DoneMessage = done;
  OpenWad->Close();
  OpenWad.reset();
  return 1;
}

}  // namespace zeb
