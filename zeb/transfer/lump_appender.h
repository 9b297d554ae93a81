// Storing the bytes of one lump into a WAD: new data for the open WAD's
// entry under the cursor, or a named lump put into a patch WAD (created,
// extended, a record of the same name replaced).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "zeb/core/wad_directory.h"
#include "zeb/platform/dos_file.h"

namespace zeb {

// Where a lump's bytes come from: memory, or length bytes of an open file
// from offset on.
struct LumpSource {
  const uint8_t* bytes = nullptr;
  platform::DosFile* file = nullptr;
  int64_t offset = 0;
  int64_t length = 0;

  static LumpSource Memory(const uint8_t* bytes, size_t length) {
    return {bytes, nullptr, 0, static_cast<int64_t>(length)};
  }
  static LumpSource FromFile(platform::DosFile& file, int64_t offset, int64_t length) {
    return {nullptr, &file, offset, length};
  }
};

enum class StoreResult {
  kDone,
  kReadError,   // the source did not give its bytes; nothing changed
  kWriteError,  // refused or not written; the target is as it was
  kRefused,     // the open WAD's undo journal could not be written; nothing changed
};

// Copies the source's bytes to file at position at, through CopyBuffer in
// pieces of its size.
StoreResult CopyLump(const LumpSource& source, platform::DosFile& file, int64_t at);

// Writes the records of count entries at offset at of file in one write.
bool WriteWadDirectory(platform::DosFile& file, int64_t at, const WadDirEntry* entries, size_t count);

// Puts a lump with the 8 name bytes of lumpName into the PWAD pwadName.
// A missing PWAD is created; an existing one gets the data where its
// directory stood (at its end when data follow the directory), its old
// records behind it without those of the same name (case-sensitive; a level
// lump name keeps them all), then the new record, and the magic "PWAD".
// A file that is not a WAD, or the open WAD itself, is refused untouched.
// A failed write puts the file back as it was (a new file is removed).
// While a batch over the marked resources runs, the batch writer takes the
// lump (pwad_batch_writer.h); the file comes out the same.
StoreResult PutLumpIntoPwad(const std::string& pwadName, const char* lumpName, const LumpSource& source);
// The same, one lump at a time, whether a batch runs or not.
StoreResult PutOneLumpIntoPwad(const std::string& pwadName, const char* lumpName, const LumpSource& source);

// A lump with its name, one of several put into a WAD at once.
struct NamedLump {
  char name[9] = {};  // 8 name bytes and a terminator
  LumpSource source;

  NamedLump() = default;
  NamedLump(const char* lumpName, const LumpSource& from);
};

// Records for the lumps, their data laid one behind the other from at,
// added to records; the end of the last, or -1 when a source has no length.
int64_t AppendLumpRecords(std::span<const NamedLump> lumps, int64_t at, std::vector<WadDirEntry>& records);

// Puts a whole level into the PWAD pwadName: its marker (the first lump)
// and its lumps behind it, in their order, as the last records. A level of
// the marker's name that the PWAD holds goes as a whole, its marker record
// and the level lumps right behind it; records of the other names stay.
// Otherwise as PutLumpIntoPwad, the batch writer taking the level while a
// batch runs.
StoreResult PutLevelIntoPwad(const std::string& pwadName, const std::vector<NamedLump>& level);
// The same, one level at a time, whether a batch runs or not.
StoreResult PutOneLevelIntoPwad(const std::string& pwadName, const std::vector<NamedLump>& level);

// The file named by FirstFieldText becomes the data of the entry CurrentEntry
// of OpenWad: in place when it is no larger, else behind the end of the file
// with the directory after it and the header switched last. The open WAD's
// journal takes the change first (one that cannot be written refuses it).
// Failures are shown as messages; the file and the entry then stay as they
// were.
void WriteResourceToIwad();
// The file named by FirstFieldText goes into the PWAD named by
// SecondFieldText under the name of CurrentEntry. Failures are shown.
void WriteResourceToPwad();

// The entries first .. end - 1 of OpenWad (a map's marker and its lumps)
// give way to the given lumps, in their order: their data go behind
// everything the file holds, the new directory behind them, and the header
// is switched last, so that until then the old directory stays in force.
// The old data stay unreferenced. On success the directory in memory
// follows (marks and PNAMES' entries kept on their resources, the first new
// entry marked as the old first one was); on failure the file is put back
// as it was.
StoreResult ReplaceEntriesOfOpenWad(int first, int end, const std::vector<NamedLump>& lumps);

// Whether name is one of the ten per-map lumps a PWAD holds once per map.
bool IsLevelLumpName(const char* name);

}  // namespace zeb
