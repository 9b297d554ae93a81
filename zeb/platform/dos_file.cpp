/*
 * Opens DOS-named files as C stdio streams after ResolveDosName maps each name to a host path, and
 * reports every file it creates to NoteCreatedFile so the kept folder names stay current. Open
 * uses CreateFresh for "wb"/"wb+" on the scratch file and fopen for everything else. OpenOwn
 * builds its stream from a raw descriptor opened with O_NOFOLLOW, and only for regular files.
 * Positional reads flush the stream first, then call pread/preadv on its descriptor. Write and
 * Truncate call the single shared write observer before and after the change.
 */
#include "zeb/platform/dos_file.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "zeb/platform/little_endian.h"
#include "zeb/platform/temp_file_name.h"

namespace zeb::platform {

namespace {

// Whether path names the scratch file "ZEB.TMP" (in any case, in any folder).
bool IsTempFileName(const std::string& path) {
  // Takes the part after the last slash, so "dir/zeb.tmp" compares "zeb.tmp" against the name
  // without regard to case.
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return strcasecmp(base.c_str(), kTempFileName) == 0;
}

// Creates the scratch file afresh: whatever carries its name now (a link
// planted by an archive, say) is removed, never written through.
FILE* CreateFresh(const std::string& path, bool update) {
  // ENOENT means nothing was there, which is fine. Any other unlink failure returns null instead
  // of trying to open over what remains.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return nullptr;
  // O_EXCL with O_NOFOLLOW makes the open fail if something appears at the name between the unlink
  // and the open, instead of writing through it.
  int descriptor = open(path.c_str(), (update ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  FILE* file = fdopen(descriptor, update ? "wb+" : "wb");
  // When fdopen fails, the descriptor is still ours, so it is closed here to avoid leaking it.
  if (file == nullptr) close(descriptor);
  return file;
}

// One observer is shared by every DosFile; SetWriteObserver replaces it.
WriteObserver writeObserver = nullptr;

}  // namespace

void SetWriteObserver(WriteObserver observer) { writeObserver = observer; }

DosFile::~DosFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::unique_ptr<DosFile> DosFile::Open(const std::string& name, const char* mode) {
  if (name.empty()) return nullptr;
  std::string path = ResolveDosName(name);
  struct stat info;
  // Existence is checked before opening, so only a file this call creates is reported to
  // NoteCreatedFile.
  const bool existed = stat(path.c_str(), &info) == 0;
  // DOS refuses to open a directory as a file.
  if (existed && S_ISDIR(info.st_mode)) return nullptr;
  const std::string how = mode;
  // Only the truncating modes go through CreateFresh; "rb+" on the scratch file opens it normally.
  FILE* file = (how == "wb" || how == "wb+") && IsTempFileName(path) ? CreateFresh(path, how == "wb+")
                                                                       : std::fopen(path.c_str(), mode);
  if (file == nullptr) return nullptr;
  if (!existed) NoteCreatedFile(path);
  return std::unique_ptr<DosFile>(new DosFile(file));
}

std::unique_ptr<DosFile> DosFile::OpenOwn(const std::string& name, bool create) {
  if (name.empty()) return nullptr;
  const std::string path = ResolveDosName(name);
  const bool existed = PathExists(path);
  // O_CREAT is added only when create is set. O_NOFOLLOW makes the open fail if the last component
  // is a link.
  const int descriptor = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (descriptor < 0) return nullptr;
  struct stat info;
  // A descriptor on a directory, FIFO or device is closed below; only a regular file becomes a
  // stream.
  FILE* file = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(descriptor, "rb+") : nullptr;
  if (file == nullptr) {
    close(descriptor);
    return nullptr;
  }
  if (!existed) NoteCreatedFile(path);
  return std::unique_ptr<DosFile>(new DosFile(file));
}

size_t DosFile::Read(void* buffer, size_t bytes) {
  if (bytes == 0) return 0;
  return std::fread(buffer, 1, bytes, file_);
}

size_t DosFile::ReadAt(int64_t offset, void* buffer, size_t bytes) {
  // A negative offset returns 0 before any flush.
  if (bytes == 0 || offset < 0) return 0;
  // Writes still in the stream's buffer go to the file first.
  std::fflush(file_);
  size_t done = 0;
  while (done < bytes) {
    // A short read is continued at the matching offset. Asking for 100 bytes and getting 60, the
    // next pread asks for 40 at offset+60. A return of 0 means end of file.
    const ssize_t got = pread(fileno(file_), static_cast<char*>(buffer) + done, bytes - done,
                              static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

size_t DosFile::ReadPartsAt(int64_t offset, const ReadPart* parts, size_t count) {
  if (count == 0 || offset < 0) return 0;
  std::fflush(file_);
  constexpr int kVectors = 64;  // per call; a few calls more cost less than a larger table on the stack
  iovec vectors[kVectors];
  size_t done = 0;
  size_t next = 0;     // the first part not read completely
  size_t doneInNext = 0;  // of which so many bytes are read
  while (next < count) {
    int used = 0;
    for (size_t i = next; i < count && used < kVectors; ++i, ++used) {
      // Only the first vector skips the bytes already read into the part that was partly filled.
      const size_t skip = i == next ? doneInNext : 0;
      vectors[used].iov_base = static_cast<char*>(parts[i].into) + skip;
      vectors[used].iov_len = parts[i].bytes - skip;
    }
    // The offset advances by the total read so far, so a repeated call continues where the last
    // one stopped.
    const ssize_t got = preadv(fileno(file_), vectors, used, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
    // Past the parts the call filled.
    size_t left = static_cast<size_t>(got) + doneInNext;
    while (next < count && left >= parts[next].bytes) left -= parts[next++].bytes;
    doneInNext = left;
  }
  return done;
}

void DosFile::Unbuffered() { std::setvbuf(file_, nullptr, _IONBF, 0); }

size_t DosFile::Write(const void* buffer, size_t bytes) {
  if (bytes == 0) return 0;
  // The observer runs before and after the write even when fwrite writes fewer bytes.
  if (writeObserver != nullptr) writeObserver(*this, false);
  const size_t written = std::fwrite(buffer, 1, bytes, file_);
  if (writeObserver != nullptr) writeObserver(*this, true);
  return written;
}

bool DosFile::Seek(int64_t offset, int whence) {
  // Negative offsets with SEEK_CUR or SEEK_END go on to fseeko.
  if (whence == SEEK_SET && offset < 0) return false;
  return fseeko(file_, static_cast<off_t>(offset), whence) == 0;
}

int64_t DosFile::Tell() { return ftello(file_); }

int64_t DosFile::Length() {
  // Flushing first makes st_size include writes still in the stream's buffer.
  std::fflush(file_);
  struct stat info;
  if (fstat(fileno(file_), &info) != 0) return -1;
  return info.st_size;
}

bool DosFile::Flush() {
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  // A failure is reported once; the next operation on the stream is judged
  // on its own (a rename after a failed one on a writable WAD, say).
  std::clearerr(file_);
  return ok;
}

bool DosFile::Truncate(int64_t length) {
  // Buffered data must reach the file before the cut; flushing it afterwards would write past the
  // new length.
  if (std::fflush(file_) != 0) return false;
  if (writeObserver != nullptr) writeObserver(*this, false);
  const bool cut = ftruncate(fileno(file_), static_cast<off_t>(length)) == 0;
  if (writeObserver != nullptr) writeObserver(*this, true);
  // The stream position moves to the new end.
  return cut && fseeko(file_, static_cast<off_t>(length), SEEK_SET) == 0;
}

bool DosFile::SameFileAs(const DosFile& other) const {
  struct stat mine, theirs;
  if (fstat(fileno(file_), &mine) != 0 || fstat(fileno(other.file_), &theirs) != 0) return false;
  // The same device and inode means the same file, even under different names or hard links.
  return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

bool DosFile::Close() {
  // ferror catches earlier failed writes. fclose runs even when the flush fails, and file_ is
  // nulled so the destructor does not close the stream twice.
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}

bool DosFile::ReadI16(int16_t& value) {
  uint8_t bytes[2];
  if (Read(bytes, 2) != 2) return false;
  value = static_cast<int16_t>(LoadLe16(bytes));
  return true;
}

bool DosFile::ReadI32(int32_t& value) {
  uint8_t bytes[4];
  if (Read(bytes, 4) != 4) return false;
  value = static_cast<int32_t>(LoadLe32(bytes));
  return true;
}

bool DosFile::WriteI16(int16_t value) {
  uint8_t bytes[2];
  StoreLe16(bytes, static_cast<uint16_t>(value));
  return Write(bytes, 2) == 2;
}

bool DosFile::WriteI32(int32_t value) {
  uint8_t bytes[4];
  StoreLe32(bytes, static_cast<uint32_t>(value));
  return Write(bytes, 4) == 4;
}

bool ReadFileForLump(const std::string& name, std::vector<uint8_t>& bytes) {
  return ReadWholeFile(name, bytes) && !bytes.empty();
}

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
  auto file = DosFile::Open(name, "rb");
  if (!file) return false;
  const int64_t length = file->Length();
  // Files over INT32_MAX bytes are refused, since a lump's size is signed 32-bit.
  if (length < 0 || length > INT32_MAX) return false;
  bytes.resize(static_cast<size_t>(length));
  // On a short read the vector keeps its resized length.
  return file->Read(bytes.data(), bytes.size()) == bytes.size();
}

bool DosWriteNewFile(const std::string& name, const void* bytes, size_t size) {
  return WriteNewFileAtPath(ResolveDosName(name), bytes, size);
}

bool WriteNewFileAtPath(const std::string& path, const void* bytes, size_t size) {
  // O_EXCL fails on anything at this exact path; names are not matched without regard to case
  // here.
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  const char* at = static_cast<const char*>(bytes);
  size_t left = size;
  while (left > 0) {
    const ssize_t written = write(descriptor, at, left);
    if (written < 0 && errno == EINTR) continue;
    // A write returning 0 is treated as a failure, so the loop cannot spin.
    if (written <= 0) break;
    at += written;
    left -= static_cast<size_t>(written);
  }
  const bool closed = close(descriptor) == 0;
  if (left == 0 && closed) {
    NoteCreatedFile(path);
    return true;
  }
  // The partial file is removed when writing or closing failed.
  unlink(path.c_str());
  return false;
}

bool DosMakeDirectory(const std::string& name) {
  const std::string path = ResolveDosName(name);
  // EEXIST is accepted; stat then checks that what exists is a directory and not a file.
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace zeb::platform
