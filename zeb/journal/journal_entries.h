// The undo journal of a WAD on disk: a file beside the WAD that holds, for
// every change zeb made to it, what puts the WAD back as it was.
//
// Layout: the signature "ZEBUNDO1", then entries, each
//   tag (4 bytes) · payload length (u32) · CRC-32 of tag, length and payload
//   (u32) · payload
// with numbers little-endian. The entries of one change (a step) are
//   BEGN  the WAD's name, the change's name, the file's length, its header
//         and its directory (offset, then the records' bytes as in the file)
//   KEEP  offset, then bytes of the file that the change overwrites or cuts
//         off outside the header and the directory (each byte kept once)
//   HEAD  a 12-byte header the change is about to write
//   DONE  the length, header and CRC-32 of header and directory after the
//         change, the change's final name and the WAD's: the step is complete
//   UNDO  the step is being undone
// Data appended behind the old end needs no copy: undoing cuts the file back.
// Entries are appended with one write each; a crash leaves at most the last
// one torn, which its length or CRC gives away.
#pragma once

#include <array>
#include <memory>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "zeb/platform/dos_file.h"

namespace zeb::journal {

using Bytes = std::vector<uint8_t>;

constexpr char kSignature[8] = {'Z', 'E', 'B', 'U', 'N', 'D', 'O', '1'};
constexpr int64_t kSignatureSize = sizeof kSignature;
constexpr int64_t kEntryHeaderSize = 12;
constexpr int kWadHeaderSize = 12;
// A payload is never larger: a length beyond it is damage, not data.
constexpr uint32_t kMaxPayload = 1u << 30;

enum class Tag : uint32_t { kBegin, kKeep, kHeader, kDone, kUndo, kUnknown };

using WadHeader = std::array<uint8_t, kWadHeaderSize>;

// A WAD's length, header and directory, as the bytes stood.
struct WadState {
  int64_t length = 0;
  Bytes header;               // the first 12 bytes (fewer in a shorter file)
  int64_t directoryOffset = 0;
  Bytes directory;            // the records the header names, as many as the file holds
};

// What tells one state of a WAD from another: its length, its header (zeros
// past a shorter file's end) and the CRC-32 of header and directory.
struct Fingerprint {
  int64_t length = 0;
  WadHeader header{};
  uint32_t crc = 0;
  bool operator==(const Fingerprint&) const = default;
};

// Memory for the entries built at every change, about a directory's size:
// kept from change to change, and not cleared before it is filled.
class EntryBuffer {
 public:
  // At least size bytes; what they hold is undefined.
  uint8_t* Reserve(size_t size);
  uint8_t* data() const { return bytes_.get(); }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t capacity_ = 0;
};

// The fingerprint of a WAD file as it stands. Any bytes: a count or an
// offset that lies outside the file gives the records that are there. The
// directory is read into scratch, or in pieces without it.
Fingerprint FingerprintOf(platform::DosFile& wad, EntryBuffer* scratch = nullptr);

// Bytes of the file that a change overwrites, to be written back.
struct KeptBytes {
  int64_t offset = 0;
  Bytes bytes;
};

// One step as the journal holds it, from its entries.
struct Step {
  int64_t start = 0;     // offset of its BEGN entry in the journal
  int64_t end = 0;       // offset behind its last entry
  std::string wadName;   // the WAD's file name, without folders
  std::string what;      // "delete of DEMO1"
  WadState before;       // length, header, directory before the change
  std::vector<KeptBytes> kept;
  std::vector<WadHeader> headers;  // HEAD entries in order
  bool done = false;
  Fingerprint after;
  bool undoing = false;
};

// Where the entries of a journal file lie, read from their headers only.
struct EntryPlace {
  Tag tag = Tag::kUnknown;
  int64_t offset = 0;  // of the entry header
  uint32_t length = 0;
};
struct StepPlaces {
  std::vector<EntryPlace> entries;
};
struct JournalIndex {
  bool ours = false;       // the signature is there (or the file is empty)
  int64_t validEnd = 0;    // behind the last entry that is whole and in order
  std::vector<StepPlaces> steps;
};

// Walks the entries of a journal file. Entries past a torn or misplaced one
// (an entry outside a step, a second DONE, ...) are left out of the index.
JournalIndex IndexJournal(platform::DosFile& journal);

// Reads and checks every entry of a step. Nothing when one of them is
// damaged: its CRC fails or its payload does not parse.
std::optional<Step> LoadStep(platform::DosFile& journal, const StepPlaces& places);
// Only what the DONE entry of a complete step tells (name, WAD name, the
// state after): the check before the next change, which needs no more.
std::optional<Step> LoadStepEnd(platform::DosFile& journal, const StepPlaces& places);

// Builds the BEGN entry of a change about to be made to wad, read from the
// file (its length, header and directory), in buffer from offset at; before
// gets the fingerprint of that state, covered the ranges of the header and
// the directory. Returns the offset behind the entry, 0 when the file
// cannot be read.
size_t BuildBeginEntry(platform::DosFile& wad, const std::string& wadName, const std::string& what,
                       EntryBuffer& buffer, size_t at, Fingerprint& before,
                       std::vector<std::pair<int64_t, int64_t>>& covered);
// The other entries as written.
Bytes KeepEntry(int64_t offset, const uint8_t* bytes, size_t size);
Bytes HeaderEntry(const WadHeader& header);
Bytes DoneEntry(const std::string& what, const std::string& wadName, const Fingerprint& after);
Bytes UndoEntry();

// Whether two file names (without folders) are the same to DOS.
bool SameDosName(const std::string& a, const std::string& b);

}  // namespace zeb::journal
