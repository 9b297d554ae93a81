/*
 * Builds and reads back a journal of changes to a WAD: a signature, then entries, each a header
 * holding a four-letter tag, the payload size and a CRC, followed by the payload. A step is a BEGN
 * entry (the WAD's length, header and directory before the change), then KEEP entries of saved
 * bytes and HEAD entries of headers, then DONE with the state after, and optionally UNDO.
 * IndexJournal places entries and checks their order from headers alone; LoadStep then reads,
 * CRC-checks and parses one step. The builders write the same layouts the parsers read, and
 * FingerprintOf hashes a WAD's header and directory the way BEGN and DONE record them.
 */
#include "zeb/journal/journal_entries.h"

#include <strings.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "zeb/platform/little_endian.h"

namespace zeb::journal {

namespace {

using platform::DosFile;

// Bytes per directory record; it turns a record count into a byte size.
constexpr int kRecordSize = 16;
// Offsets far beyond any WAD (whose offsets are 32-bit) are damage.
constexpr int64_t kMaxFileLength = int64_t{1} << 33;

// Indexed by Tag: TagOf returns static_cast<Tag>(i) for row i, so this order must match the Tag
// enum's first five values.
constexpr char kTags[5][4] = {{'B', 'E', 'G', 'N'}, {'K', 'E', 'E', 'P'}, {'H', 'E', 'A', 'D'},
                              {'D', 'O', 'N', 'E'}, {'U', 'N', 'D', 'O'}};

// Four bytes that match none of the five tags give kUnknown, and IndexJournal stops its scan
// there.
Tag TagOf(const uint8_t* bytes) {
  for (size_t i = 0; i < std::size(kTags); ++i)
    if (std::memcmp(bytes, kTags[i], 4) == 0) return static_cast<Tag>(i);
  return Tag::kUnknown;
}

uint32_t Crc(uint32_t crc, const uint8_t* bytes, size_t size) {
  // zlib takes lengths as uInt: large buffers go in pieces.
  while (size > 0) {
    // Example: 3 GiB goes in as three pieces of 1 GiB each, and each piece fits in uInt.
    const uInt piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = static_cast<uint32_t>(crc32(crc, bytes, piece));
    bytes += piece;
    size -= piece;
  }
  return crc;
}

// The CRC of two pieces one after the other, from the CRCs of both.
uint32_t Combine(uint32_t first, uint32_t second, int64_t secondSize) {
  // The result equals one crc32 over both pieces together; secondSize must be the byte count that
  // second covers.
  return static_cast<uint32_t>(crc32_combine64(first, second, secondSize));
}

// Builds a payload field by field.
class Writer {
 public:
  void U8(uint32_t value) { bytes_.push_back(static_cast<uint8_t>(value)); }
  void U32(uint32_t value) {
    uint8_t field[4];
    platform::StoreLe32(field, value);
    bytes_.insert(bytes_.end(), field, field + 4);
  }
  // The low 32 bits go first, then the high 32 bits, both little-endian, which is the order
  // Reader::I64 reads them back. A negative value is stored as its two's-complement bits.
  void I64(int64_t value) {
    U32(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    U32(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
  }
  void Raw(const uint8_t* bytes, size_t size) { bytes_.insert(bytes_.end(), bytes, bytes + size); }
  // A short text: its length in one byte, cut at 255.
  void Text(const std::string& text) {
    // A longer text is stored cut to its first 255 bytes, so a Reader gets back only the cut text.
    const size_t size = std::min<size_t>(text.size(), 255);
    U8(static_cast<uint32_t>(size));
    Raw(reinterpret_cast<const uint8_t*>(text.data()), size);
  }
  Bytes& bytes() { return bytes_; }

 private:
  Bytes bytes_;
};

// Reads a payload field by field; any field past the end fails the reader.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  bool ok() const { return ok_; }
  size_t left() const { return size_ - at_; }
  const uint8_t* Take(size_t size) {
    // A failure sticks: after one short field, every later Take fails and the getters return 0 or
    // empty. A parser can therefore read all its fields and check ok() once.
    if (!ok_ || size > left()) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* p = bytes_ + at_;
    at_ += size;
    return p;
  }
  uint32_t U8() {
    const uint8_t* p = Take(1);
    return p ? *p : 0;
  }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? platform::LoadLe32(p) : 0;
  }
  int64_t I64() {
    const uint64_t low = U32();
    const uint64_t high = U32();
    return static_cast<int64_t>(low | high << 32);
  }
  std::string Text() {
    const uint32_t size = U8();
    const uint8_t* p = Take(size);
    return p ? std::string(reinterpret_cast<const char*>(p), size) : std::string();
  }
  Bytes Raw(size_t size) {
    const uint8_t* p = Take(size);
    return p ? Bytes(p, p + size) : Bytes();
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

// An entry around a payload: header with the CRC, then the payload.
Bytes Entry(Tag tag, const Bytes& payload) {
  // Tag at byte 0, payload size at 4, CRC at 8. The CRC covers the first 8 header bytes and then
  // the payload, which is exactly how LoadStep recomputes it.
  Bytes entry(kEntryHeaderSize);
  std::memcpy(entry.data(), kTags[static_cast<size_t>(tag)], 4);
  platform::StoreLe32(entry.data() + 4, static_cast<uint32_t>(payload.size()));
  uint32_t crc = Crc(0, entry.data(), 8);
  crc = Crc(crc, payload.data(), payload.size());
  platform::StoreLe32(entry.data() + 8, crc);
  entry.insert(entry.end(), payload.begin(), payload.end());
  return entry;
}

bool InFile(int64_t offset, int64_t size, int64_t length) {
  // Written as size <= length - offset so that no sum can overflow. Example: offset 90, size 20,
  // length 100 fails, because 20 > 10.
  return offset >= 0 && size >= 0 && offset <= length && size <= length - offset;
}

// Reads the fields in BuildBeginEntry's order. The directory must fill the rest of the payload
// exactly, so trailing bytes or a short directory reject the entry.
bool ParseBegin(Reader& in, Step& step) {
  step.wadName = in.Text();
  step.what = in.Text();
  WadState& before = step.before;
  before.length = in.I64();
  const uint32_t headerSize = in.U8();
  before.header = in.Raw(headerSize);
  before.directoryOffset = in.I64();
  const uint32_t directorySize = in.U32();
  if (!in.ok() || directorySize != in.left()) return false;
  before.directory = in.Raw(directorySize);
  // The header may be no longer than kWadHeaderSize or the file, and the directory must lie inside
  // the recorded length.
  return in.ok() && before.length >= 0 && before.length <= kMaxFileLength && headerSize <= kWadHeaderSize &&
         headerSize <= before.length &&
         InFile(before.directoryOffset, static_cast<int64_t>(directorySize), before.length);
}

// Reads step.before.length, so the step's BEGN must be parsed first. A KEEP that is empty or
// reaches past the WAD's old length is rejected; KEEPs are appended in journal order.
bool ParseKeep(Reader& in, Step& step) {
  const int64_t offset = in.I64();
  const size_t size = in.left();
  if (!in.ok() || size == 0 || !InFile(offset, static_cast<int64_t>(size), step.before.length)) return false;
  const uint8_t* bytes = in.Take(size);
  step.kept.emplace_back();
  step.kept.back().offset = offset;
  step.kept.back().bytes.assign(bytes, bytes + size);
  return true;
}

bool ParseHeader(Reader& in, Step& step) {
  // A HEAD payload is exactly one WAD header. Each HEAD is appended, so one step can hold several
  // headers.
  if (in.left() != kWadHeaderSize) return false;
  WadHeader header;
  std::memcpy(header.data(), in.Take(kWadHeaderSize), kWadHeaderSize);
  step.headers.push_back(header);
  return true;
}

// The description in DONE replaces the one from BEGN, and a successful parse marks the step as
// done.
bool ParseDone(Reader& in, Step& step) {
  step.after.length = in.I64();
  const uint8_t* header = in.Take(kWadHeaderSize);
  step.after.crc = in.U32();
  step.what = in.Text();
  const std::string wadName = in.Text();
  if (!in.ok() || in.left() != 0 || step.after.length < 0 || step.after.length > kMaxFileLength) return false;
  // A step loaded whole has its BEGN's name; the two must agree.
  if (!step.wadName.empty() && wadName != step.wadName) return false;
  step.wadName = wadName;
  std::memcpy(step.after.header.data(), header, kWadHeaderSize);
  step.done = true;
  return true;
}

// Where the records a header names lie in a file of the given length, as
// the directory reader takes them: only those the file holds.
void DirectoryPlace(const uint8_t* header, size_t headerSize, int64_t length, int64_t& offset, int64_t& size) {
  // A header shorter than kWadHeaderSize, a count of zero or less, or an offset outside the file
  // gives an offset and size of 0.
  offset = 0;
  size = 0;
  if (headerSize < kWadHeaderSize) return;
  const int32_t count = static_cast<int32_t>(platform::LoadLe32(header + 4));
  offset = static_cast<int32_t>(platform::LoadLe32(header + 8));
  if (count <= 0 || offset < 0 || offset > length) return;
  // Only whole records the file holds are counted. Example: length 1000, offset 900, count 10
  // gives min(10, 100/16 = 6) × 16 = 96 bytes.
  size = std::min<int64_t>(count, (length - offset) / kRecordSize) * kRecordSize;
}

// Reads the header of wad: its bytes (fewer in a short file) and length.
size_t ReadHeader(DosFile& wad, int64_t& length, WadHeader& header) {
  length = wad.Length();
  header.fill(0);
  // Reads no more than the file holds: a 5-byte file gives 5 header bytes and zeros after them.
  // The return value is the count ReadAt delivered.
  return wad.ReadAt(0, header.data(), static_cast<size_t>(std::clamp<int64_t>(length, 0, kWadHeaderSize)));
}

}  // namespace

// Storage only grows. A larger size replaces it with an uninitialised block and the old bytes are
// not kept; a size within capacity returns the same block.
uint8_t* EntryBuffer::Reserve(size_t size) {
  if (size > capacity_) {
    bytes_ = std::make_unique_for_overwrite<uint8_t[]>(size);
    capacity_ = size;
  }
  return bytes_.get();
}

// The CRC runs over the header bytes that were read, then the directory bytes the file holds. Both
// paths give the same CRC for the same bytes; with scratch, the directory is read into its buffer
// in one piece.
Fingerprint FingerprintOf(DosFile& wad, EntryBuffer* scratch) {
  Fingerprint print;
  const size_t headerSize = ReadHeader(wad, print.length, print.header);
  int64_t offset, size;
  DirectoryPlace(print.header.data(), headerSize, print.length, offset, size);
  uint32_t crc = Crc(0, print.header.data(), headerSize);
  if (scratch != nullptr) {
    uint8_t* bytes = scratch->Reserve(static_cast<size_t>(size));
    // Only the bytes ReadAt returned go into the CRC, so a short read fingerprints what was
    // actually there.
    print.crc = Crc(crc, bytes, wad.ReadAt(offset, bytes, static_cast<size_t>(size)));
    return print;
  }
  // In pieces, without a copy of a directory of tens of thousands of records.
  uint8_t piece[16384];
  for (int64_t done = 0; done < size;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(size - done, sizeof piece));
    const size_t got = wad.ReadAt(offset + done, piece, want);
    crc = Crc(crc, piece, got);
    if (got < want) break;
    done += static_cast<int64_t>(got);
  }
  print.crc = crc;
  return print;
}

// Checks tags and sizes but not CRCs or payloads, and keeps the longest run of entries in valid
// step order. validEnd is where that run ends, or the end of the signature when no entry fits.
JournalIndex IndexJournal(DosFile& journal) {
  JournalIndex index;
  const int64_t length = journal.Length();
  uint8_t signature[kSignatureSize] = {};
  const size_t got = journal.ReadAt(0, signature, sizeof signature);
  // A file cut short while it was being made counts as a new one.
  if (got < sizeof signature) {
    // An empty file, or one whose bytes so far match the signature, counts as ours with no steps.
    index.ours = std::memcmp(signature, kSignature, got) == 0;
    return index;
  }
  if (std::memcmp(signature, kSignature, sizeof signature) != 0) return index;
  index.ours = true;
  index.validEnd = kSignatureSize;
  bool open = false, done = false, undoing = false;  // of the last step
  for (int64_t at = kSignatureSize; at + kEntryHeaderSize <= length;) {
    uint8_t header[kEntryHeaderSize];
    if (journal.ReadAt(at, header, sizeof header) != sizeof header) break;
    const Tag tag = TagOf(header);
    const uint32_t size = platform::LoadLe32(header + 4);
    // A payload larger than kMaxPayload, or one that runs past the file's end, ends the scan. The
    // loop condition keeps length - at - kEntryHeaderSize from going negative.
    if (size > kMaxPayload || size > length - at - kEntryHeaderSize) break;
    bool fits = false;
    switch (tag) {
      // A BEGN opens the first step, or follows a finished step that is not being undone. After an
      // UNDO, or inside an unfinished step, a BEGN ends the scan. KEEP, HEAD and DONE fit only in
      // a step not yet done, and UNDO fits once, after DONE.
      case Tag::kBegin: fits = !open || (done && !undoing); break;
      case Tag::kKeep:
      case Tag::kHeader: fits = open && !done; break;
      case Tag::kDone: fits = open && !done; break;
      case Tag::kUndo: fits = open && done && !undoing; break;
      case Tag::kUnknown: break;
    }
    // The first entry out of order ends the index, and it and everything after it lie past
    // validEnd.
    if (!fits) break;
    if (tag == Tag::kBegin) {
      index.steps.emplace_back();
      open = true;
      done = undoing = false;
    }
    done = done || tag == Tag::kDone;
    undoing = undoing || tag == Tag::kUndo;
    index.steps.back().entries.push_back({tag, at, size});
    at += kEntryHeaderSize + size;
    index.validEnd = at;
  }
  return index;
}

// Entries are parsed in the order listed, so BEGN must come first for ParseKeep's bound to hold.
// The first short read, CRC mismatch or malformed payload rejects the whole step; start is the
// first entry's offset and end the last entry's end.
std::optional<Step> LoadStep(DosFile& journal, const StepPlaces& places) {
  if (places.entries.empty()) return std::nullopt;
  Step step;
  step.start = places.entries.front().offset;
  Bytes entry;
  for (const EntryPlace& place : places.entries) {
    entry.resize(kEntryHeaderSize + place.length);
    if (journal.ReadAt(place.offset, entry.data(), entry.size()) != entry.size()) return std::nullopt;
    const uint32_t stored = platform::LoadLe32(entry.data() + 8);
    uint32_t crc = Crc(0, entry.data(), 8);
    crc = Crc(crc, entry.data() + kEntryHeaderSize, place.length);
    if (crc != stored) return std::nullopt;
    Reader in(entry.data() + kEntryHeaderSize, place.length);
    bool parsed = false;
    switch (place.tag) {
      case Tag::kBegin: parsed = ParseBegin(in, step); break;
      case Tag::kKeep: parsed = ParseKeep(in, step); break;
      case Tag::kHeader: parsed = ParseHeader(in, step); break;
      case Tag::kDone: parsed = ParseDone(in, step); break;
      // UNDO carries no payload, so any bytes in it fail the step.
      case Tag::kUndo: parsed = in.left() == 0; step.undoing = true; break;
      case Tag::kUnknown: break;
    }
    if (!parsed) return std::nullopt;
    step.end = place.offset + kEntryHeaderSize + place.length;
  }
  return step;
}

// Parses only the DONE entry, so before, kept and headers stay empty and DONE's name goes
// unchecked. start still spans the whole step, while end is the end of DONE.
std::optional<Step> LoadStepEnd(DosFile& journal, const StepPlaces& places) {
  if (places.entries.empty() || places.entries.back().tag != Tag::kDone) return std::nullopt;
  StepPlaces done;
  done.entries.push_back(places.entries.back());
  std::optional<Step> step = LoadStep(journal, done);
  if (step) step->start = places.entries.front().offset;
  return step;
}

// Writes the BEGN entry into buffer at at and returns the offset just past it, or 0 when the
// directory cannot be read. before receives the fingerprint, and covered receives the [start, end)
// ranges of the header and the directory.
size_t BuildBeginEntry(DosFile& wad, const std::string& wadName, const std::string& what, EntryBuffer& buffer,
                       size_t at, Fingerprint& before, std::vector<std::pair<int64_t, int64_t>>& covered) {
  before = {};
  const size_t headerSize = ReadHeader(wad, before.length, before.header);
  int64_t directoryOffset, directorySize;
  DirectoryPlace(before.header.data(), headerSize, before.length, directoryOffset, directorySize);
  Writer out;
  out.Text(wadName);
  out.Text(what);
  out.I64(before.length);
  out.U8(static_cast<uint32_t>(headerSize));
  out.Raw(before.header.data(), headerSize);
  out.I64(directoryOffset);
  out.U32(static_cast<uint32_t>(directorySize));
  // The directory is read straight behind the fields: a change costs one
  // copy of it.
  const size_t payload = out.bytes().size() + static_cast<size_t>(directorySize);
  uint8_t* entry = buffer.Reserve(at + kEntryHeaderSize + payload) + at;
  uint8_t* fields = entry + kEntryHeaderSize;
  std::memcpy(fields, out.bytes().data(), out.bytes().size());
  uint8_t* directory = fields + out.bytes().size();
  if (wad.ReadAt(directoryOffset, directory, static_cast<size_t>(directorySize)) != static_cast<size_t>(directorySize))
    return 0;
  std::memcpy(entry, kTags[static_cast<size_t>(Tag::kBegin)], 4);
  platform::StoreLe32(entry + 4, static_cast<uint32_t>(payload));
  // One pass over the directory serves the entry's CRC and the state's.
  const uint32_t directoryCrc = Crc(0, directory, static_cast<size_t>(directorySize));
  const uint32_t fieldsCrc = Crc(Crc(0, entry, 8), fields, out.bytes().size());
  // The directory's single CRC is combined once with the fields' CRC for the entry, and once with
  // the header's CRC for the fingerprint, matching what FingerprintOf computes.
  platform::StoreLe32(entry + 8, Combine(fieldsCrc, directoryCrc, directorySize));
  before.crc = Combine(Crc(0, before.header.data(), headerSize), directoryCrc, directorySize);
  covered.assign({{0, static_cast<int64_t>(headerSize)}, {directoryOffset, directoryOffset + directorySize}});
  return at + kEntryHeaderSize + payload;
}

// The offset comes first, then the saved bytes; ParseKeep takes everything that remains as the
// bytes.
Bytes KeepEntry(int64_t offset, const uint8_t* bytes, size_t size) {
  Writer out;
  out.I64(offset);
  out.Raw(bytes, size);
  return Entry(Tag::kKeep, out.bytes());
}

Bytes HeaderEntry(const WadHeader& header) {
  return Entry(Tag::kHeader, Bytes(header.begin(), header.end()));
}

Bytes DoneEntry(const std::string& what, const std::string& wadName, const Fingerprint& after) {
  Writer out;
  out.I64(after.length);
  out.Raw(after.header.data(), after.header.size());
  out.U32(after.crc);
  out.Text(what);
  out.Text(wadName);
  return Entry(Tag::kDone, out.bytes());
}

// An empty payload, the only kind LoadStep accepts for UNDO.
Bytes UndoEntry() { return Entry(Tag::kUndo, {}); }

// Compares whole names without regard to case, using strcasecmp.
bool SameDosName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace zeb::journal
