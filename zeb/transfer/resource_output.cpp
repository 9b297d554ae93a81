/*
 * Decides how an output name wants a result delivered, reads the directory of a WAD other than the
 * open one, and moves the finished "ZEB.TMP" to its destination. OutputKindOf picks the kind, and
 * DeliverTempFile acts on it: for kWad it hands the temporary file's bytes to PutLumpIntoPwad, and
 * for the other kinds it lets the file replace the output. Both paths share
 * platform::kTempFileName and always leave it removed or renamed.
 */
#include "zeb/transfer/resource_output.h"

#include <cctype>

#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/platform/dos_file.h"
#include "zeb/platform/little_endian.h"
#include "zeb/platform/temp_file_name.h"
#include "zeb/transfer/lump_appender.h"

namespace zeb {


OutputKind OutputKindOf(const std::string& name, bool textAllowed, bool firstDotOnly) {
  // Only the character right after each dot counts. For "A.B.WAD" the first dot is followed by
  // 'B', which matches nothing, so the loop goes on to the second dot and returns kWad; with
  // firstDotOnly the result is kNone.
  for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1)) {
    // A trailing dot gives 0, which matches no kind.
    const char next = dot + 1 < name.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[dot + 1]))) : 0;
    if (next == 'W') return OutputKind::kWad;
    if (next == 'R') return OutputKind::kRaw;
    if (next == 'T' && textAllowed) return OutputKind::kText;
    if (firstDotOnly) break;
  }
  return OutputKind::kNone;
}

bool IsOpenWad(const std::string& name) {
  if (!OpenWad) return false;
  // The name is opened only to compare file identity, so a name that cannot be opened is never
  // taken for the open WAD.
  auto file = platform::DosFile::Open(name, "rb");
  return file && file->SameFileAs(*OpenWad);
}

bool ReadWadRecords(platform::DosFile& file, std::vector<WadDirEntry>& records) {
  uint8_t header[12];
  const int64_t length = file.Length();
  if (!file.Seek(0) || file.Read(header, sizeof header) != sizeof header) return false;
  if (std::memcmp(header, "IWAD", 4) != 0 && std::memcmp(header, "PWAD", 4) != 0) return false;
  const int32_t count = static_cast<int32_t>(platform::LoadLe32(header + 4));
  const int32_t directory = static_cast<int32_t>(platform::LoadLe32(header + 8));
  // The end of the directory is computed in 64 bits so that a large count cannot overflow. A
  // directory offset below 12 would overlap the header. A count of 0 yields an empty directory and
  // true.
  if (count < 0 || directory < 12 || directory + int64_t{count} * kDirectoryRecordSize > length) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * kDirectoryRecordSize);
  if (!file.Seek(directory) || file.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  records.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) DecodeDirectoryRecord(bytes.data() + i * kDirectoryRecordSize, records[static_cast<size_t>(i)]);
  return true;
}

bool DeliverTempFile(const std::string& output, OutputKind kind, const char* lumpName) {
  bool done = false;
  if (kind == OutputKind::kWad) {
    auto temp = platform::DosFile::Open(platform::kTempFileName, "rb");
    if (temp) {
      char name[8] = {};
      // Copies at most 8 bytes and leaves the rest zero, so a short name is NUL-padded and a
      // longer one is cut to 8.
      std::memcpy(name, lumpName, strnlen(lumpName, 8));
      done = PutLumpIntoPwad(output, name, LumpSource::FromFile(*temp, 0, temp->Length())) == StoreResult::kDone;
      temp->Close();
    }
  } else {
    done = platform::DosReplace(platform::kTempFileName, output);
  }
  // After a successful replace the temporary file already carries the output's name; in every
  // other case it is deleted here.
  if (!done || kind == OutputKind::kWad) platform::DosDelete(platform::kTempFileName);
  return done;
}

}  // namespace zeb
