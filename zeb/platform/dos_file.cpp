#include "zeb/platform/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "zeb/platform/little_endian.h"

namespace zeb::platform {

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::string JoinPath(const std::string& dir, const std::string& component) {
  if (dir.empty()) return component;
  std::string path = dir;
  if (path.back() != '/') path += '/';
  path += component;
  return path;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The names of the folder searched last, kept while the folder's inode and
// modification time stay the same: creating a thousand files in one folder
// would otherwise read that folder a thousand times. They are kept as read,
// end to end, and searched in order; a folder searched more than a few
// times gets a table by upper-case name, which a run that looks for a file
// or two (the settings at start) need not build.
struct FolderNames {
  bool valid = false;
  std::string dir;
  ino_t inode = 0;
  timespec modified{};
  std::string names;  // each followed by a NUL, in the folder's order
  int searches = 0;
  std::unordered_map<std::string, std::string> byUpperName;  // the first of each; empty until built
};

constexpr int kSearchesBeforeTable = 3;

FolderNames& LastFolder() {
  static FolderNames folder;
  return folder;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

template <typename Visit>
void ForEachName(const std::string& names, Visit visit) {
  for (size_t at = 0; at < names.size();) {
    const char* name = names.c_str() + at;
    const size_t length = std::strlen(name);
    if (!visit(name, length)) return;
    at += length + 1;
  }
}

// The entry of directory dir whose name equals component without regard to
// case, or component itself when there is none.
std::string MatchComponent(const std::string& dir, const std::string& component) {
  if (component == "." || component == ".." || Exists(JoinPath(dir, component))) return component;
  const char* path = dir.empty() ? "." : dir.c_str();
  struct stat info;
  if (stat(path, &info) != 0) return component;
  FolderNames& folder = LastFolder();
  if (!folder.valid || folder.dir != dir || folder.inode != info.st_ino || !SameTime(folder.modified, info.st_mtim)) {
    DIR* handle = opendir(path);
    if (handle == nullptr) return component;
    folder.valid = true;
    folder.dir = dir;
    folder.inode = info.st_ino;
    folder.modified = info.st_mtim;
    folder.names.clear();
    folder.searches = 0;
    folder.byUpperName.clear();
    while (dirent* entry = readdir(handle)) folder.names.append(entry->d_name, std::strlen(entry->d_name) + 1);
    closedir(handle);
  }
  if (folder.byUpperName.empty() && ++folder.searches >= kSearchesBeforeTable) {
    ForEachName(folder.names, [&folder](const char* name, size_t length) {
      folder.byUpperName.emplace(UpperCase(std::string(name, length)), std::string(name, length));
      return true;
    });
  }
  if (!folder.byUpperName.empty()) {
    auto hit = folder.byUpperName.find(UpperCase(component));
    return hit == folder.byUpperName.end() ? component : hit->second;
  }
  std::string match = component;
  ForEachName(folder.names, [&](const char* name, size_t length) {
    if (strcasecmp(name, component.c_str()) != 0) return true;
    match.assign(name, length);
    return false;
  });
  return match;
}

// A file the program has just created at path, which did not exist when its
// folder's names were last checked: the kept names take it in rather than
// being read again.
void NoteCreatedFile(const std::string& path) {
  FolderNames& folder = LastFolder();
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
  struct stat info;
  if (!folder.valid || folder.dir != dir || stat(dir.empty() ? "." : dir.c_str(), &info) != 0 ||
      info.st_ino != folder.inode) {
    folder.valid = false;
    return;
  }
  folder.modified = info.st_mtim;
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  folder.names.append(name.c_str(), name.size() + 1);
  if (!folder.byUpperName.empty()) folder.byUpperName.emplace(UpperCase(name), name);
}

// Whether path names the scratch file "ZEB.TMP" (in any case, in any folder).
bool IsTempFileName(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return strcasecmp(base.c_str(), "ZEB.TMP") == 0;
}

// Creates the scratch file afresh: whatever carries its name now (a link
// planted by an archive, say) is removed, never written through.
FILE* CreateFresh(const std::string& path, bool update) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return nullptr;
  int descriptor = open(path.c_str(), (update ? O_RDWR : O_WRONLY) | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return nullptr;
  FILE* file = fdopen(descriptor, update ? "wb+" : "wb");
  if (file == nullptr) close(descriptor);
  return file;
}

}  // namespace

std::string ResolveDosName(const std::string& name) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string resolved;
  size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    resolved.assign(1, '/');
    start = 1;
  }
  while (start < path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string component = path.substr(start, slash - start);
    if (!component.empty()) resolved = JoinPath(resolved, MatchComponent(resolved, component));
    start = slash + 1;
  }
  return resolved;
}

DosFile::~DosFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::unique_ptr<DosFile> DosFile::Open(const std::string& name, const char* mode) {
  if (name.empty()) return nullptr;
  std::string path = ResolveDosName(name);
  struct stat info;
  const bool existed = stat(path.c_str(), &info) == 0;
  // DOS refuses to open a directory as a file.
  if (existed && S_ISDIR(info.st_mode)) return nullptr;
  const std::string how = mode;
  FILE* file = (how == "wb" || how == "wb+") && IsTempFileName(path) ? CreateFresh(path, how == "wb+")
                                                                       : std::fopen(path.c_str(), mode);
  if (file == nullptr) return nullptr;
  if (!existed) NoteCreatedFile(path);
  return std::unique_ptr<DosFile>(new DosFile(file));
}

size_t DosFile::Read(void* buffer, size_t bytes) {
  if (bytes == 0) return 0;
  return std::fread(buffer, 1, bytes, file_);
}

size_t DosFile::ReadAt(int64_t offset, void* buffer, size_t bytes) {
  if (bytes == 0 || offset < 0) return 0;
  // Writes still in the stream's buffer go to the file first.
  std::fflush(file_);
  size_t done = 0;
  while (done < bytes) {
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
      const size_t skip = i == next ? doneInNext : 0;
      vectors[used].iov_base = static_cast<char*>(parts[i].into) + skip;
      vectors[used].iov_len = parts[i].bytes - skip;
    }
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
  return std::fwrite(buffer, 1, bytes, file_);
}

bool DosFile::Seek(int64_t offset, int whence) {
  if (whence == SEEK_SET && offset < 0) return false;
  return fseeko(file_, static_cast<off_t>(offset), whence) == 0;
}

int64_t DosFile::Tell() { return ftello(file_); }

int64_t DosFile::Length() {
  std::fflush(file_);
  struct stat info;
  if (fstat(fileno(file_), &info) != 0) return 0;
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
  if (std::fflush(file_) != 0) return false;
  if (ftruncate(fileno(file_), static_cast<off_t>(length)) != 0) return false;
  return fseeko(file_, static_cast<off_t>(length), SEEK_SET) == 0;
}

bool DosFile::SameFileAs(const DosFile& other) const {
  struct stat mine, theirs;
  if (fstat(fileno(file_), &mine) != 0 || fstat(fileno(other.file_), &theirs) != 0) return false;
  return mine.st_dev == theirs.st_dev && mine.st_ino == theirs.st_ino;
}

bool DosFile::Close() {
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

bool DosDelete(const std::string& name) {
  const std::string path = ResolveDosName(name);
  LastFolder().valid = false;  // the change may fall in the same clock tick
  return std::remove(path.c_str()) == 0;
}

bool DosRename(const std::string& from, const std::string& to) {
  std::string source = ResolveDosName(from);
  std::string target = ResolveDosName(to);
  LastFolder().valid = false;
  if (!Exists(source)) return false;
  if (Exists(target) && source != target) return false;
  return std::rename(source.c_str(), target.c_str()) == 0;
}

namespace {

// Whether DOS would let the file be deleted: not when it is read-only (no
// write permission for us, or none for anyone, which even root respects).
bool Replaceable(const std::string& path, const struct stat& info) {
  return access(path.c_str(), W_OK) == 0 && (info.st_mode & 0222) != 0;
}

// Copies source into a new file beside target and renames that over target:
// the way to replace across file systems without a moment where the target
// is half written. The copy is synced before the rename.
bool CopyOver(const std::string& source, const std::string& target, mode_t mode) {
  size_t slash = target.rfind('/');
  std::string pattern = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".zebXXXXXX";
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = mkstemp(pattern.data());
  if (out < 0) {
    close(in);
    return false;
  }
  bool ok = true;
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(in, buffer, sizeof buffer);
    if (got < 0) ok = false;
    if (got <= 0) break;
    for (ssize_t done = 0; ok && done < got;) {
      ssize_t wrote = write(out, buffer + done, static_cast<size_t>(got - done));
      if (wrote <= 0) ok = false;
      done += wrote;
    }
    if (!ok) break;
  }
  ok = ok && fchmod(out, mode) == 0 && fsync(out) == 0;
  ok = close(out) == 0 && ok;
  close(in);
  ok = ok && std::rename(pattern.c_str(), target.c_str()) == 0;
  if (!ok) unlink(pattern.c_str());
  return ok;
}

}  // namespace

bool DosReplace(const std::string& source, const std::string& target) {
  std::string from = ResolveDosName(source);
  std::string to = ResolveDosName(target);
  LastFolder().valid = false;
  struct stat fromInfo, toInfo;
  if (stat(from.c_str(), &fromInfo) != 0 || !S_ISREG(fromInfo.st_mode)) return false;
  // The new file keeps the permissions of the one it replaces.
  mode_t mode = fromInfo.st_mode & 0777;
  if (stat(to.c_str(), &toInfo) == 0) {
    if (S_ISDIR(toInfo.st_mode) || !Replaceable(to, toInfo)) return false;
    mode = toInfo.st_mode & 0777;
    if (chmod(from.c_str(), mode) != 0) return false;
  }
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  if (errno != EXDEV || !CopyOver(from, to, mode)) return false;
  unlink(from.c_str());
  return true;
}

bool DosFileExists(const std::string& name) { return Exists(ResolveDosName(name)); }

std::string DosGetCurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

bool DosChangeDirectory(const std::string& path) {
  std::string resolved = ResolveDosName(path);
  return !resolved.empty() && chdir(resolved.c_str()) == 0;
}

namespace {

// Backtracking wildcard match with DOS's rule that "?" also stands for
// nothing where a name or its extension ends ("DOOM?.WAD" takes DOOM.WAD).
bool WildcardMatches(const std::string& mask, const std::string& name) {
  size_t m = 0, n = 0, starM = std::string::npos, starN = 0;
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '?' && name[n] == '.') {
      ++m;
    } else if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && same(mask[m], name[n])))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && (mask[m] == '*' || mask[m] == '?')) ++m;
  return m == mask.size();
}

// The DOS date and time stamp of a modification time. DOS stamps cover 1980
// to 2107; times outside stay at the nearest end so that they keep their order.
void PackDosDateTime(time_t modified, uint16_t& date, uint16_t& time) {
  std::tm local{};
  localtime_r(&modified, &local);
  int year = local.tm_year + 1900;
  if (year < 1980) {
    date = 1 << 5 | 1;
    time = 0;
  } else if (year > 2107) {
    date = 127 << 9 | 12 << 5 | 31;
    time = 23 << 11 | 59 << 5 | 29;
  } else {
    date = static_cast<uint16_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | std::min(local.tm_sec, 59) / 2);
  }
}

// Whether two paths name the same directory: true for "." and ".." only at
// the root of the file system, which has no parent.
bool SameDirectory(const char* a, const char* b) {
  struct stat first, second;
  return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

bool DosMaskMatches(const std::string& mask, const std::string& name) {
  // A name without an extension is also taken by "*.*", "NAME.*" and the
  // "no extension" mask "*.".
  if (name.find('.') == std::string::npos) {
    if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0)
      return WildcardMatches(mask.substr(0, mask.size() - 2), name);
    if (!mask.empty() && mask.back() == '.') return WildcardMatches(mask.substr(0, mask.size() - 1), name);
  }
  return WildcardMatches(mask, name);
}

bool DosFind::First(const std::string& mask, uint8_t attributes) {
  matches_.clear();
  index_ = 0;
  DIR* handle = opendir(".");
  if (handle == nullptr) return false;
  // The root directory has no "." and ".." entries under DOS.
  bool atRoot = SameDirectory(".", "..");
  while (dirent* item = readdir(handle)) {
    std::string name = item->d_name;
    // Only names a DOS directory listing could hold.
    if (name.size() > 12) continue;
    bool dots = name == "." || name == "..";
    if (dots) {
      if (atRoot || (!DosMaskMatches(mask, "x.x") && mask != name)) continue;
    } else if (!DosMaskMatches(mask, name)) {
      continue;
    }
    // Dot files are the hidden files of a Unix folder.
    bool hidden = !dots && name[0] == '.';
    if (hidden && !(attributes & kAttrHidden)) continue;
    struct stat info;
    if (stat(name.c_str(), &info) != 0) continue;
    bool isDirectory = S_ISDIR(info.st_mode);
    if (isDirectory && !(attributes & kAttrDirectory)) continue;
    if (!isDirectory && !S_ISREG(info.st_mode)) continue;
    DosFindEntry entry;
    entry.name = name;
    entry.attribute = isDirectory ? kAttrDirectory : kAttrArchive;
    if (hidden) entry.attribute |= kAttrHidden;
    // A folder the user may not write to is still an ordinary DOS directory;
    // only files carry the read-only bit.
    if (!isDirectory && access(name.c_str(), W_OK) != 0) entry.attribute |= kAttrReadOnly;
    PackDosDateTime(info.st_mtime, entry.date, entry.time);
    entry.size = static_cast<uint32_t>(std::min<off_t>(info.st_size, UINT32_MAX));
    matches_.push_back(entry);
  }
  closedir(handle);
  // DOS reports entries in directory order; keep a stable one.
  std::sort(matches_.begin(), matches_.end(), [](const DosFindEntry& a, const DosFindEntry& b) {
    bool aDot = a.name == "." || a.name == "..", bDot = b.name == "." || b.name == "..";
    if (aDot != bDot) return aDot;
    return a.name < b.name;
  });
  return !matches_.empty();
}

bool DosFind::Next() {
  if (index_ + 1 >= matches_.size()) return false;
  ++index_;
  return true;
}

std::string DosGetEnvironment(const std::string& variable) {
  if (const char* value = std::getenv(variable.c_str())) return value;
  if (variable == "COMSPEC") {
    if (const char* shell = std::getenv("SHELL"); shell != nullptr && *shell) return shell;
    return "/bin/sh";
  }
  return "";
}

bool ReadFileForLump(const std::string& name, std::vector<uint8_t>& bytes) {
  return ReadWholeFile(name, bytes) && !bytes.empty();
}

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>& bytes) {
  auto file = DosFile::Open(name, "rb");
  if (!file) return false;
  const int64_t length = file->Length();
  if (length < 0 || length > INT32_MAX) return false;
  bytes.resize(static_cast<size_t>(length));
  return file->Read(bytes.data(), bytes.size()) == bytes.size();
}

bool DosWriteNewFile(const std::string& name, const void* bytes, size_t size) {
  return WriteNewFileAtPath(ResolveDosName(name), bytes, size);
}

bool WriteNewFileAtPath(const std::string& path, const void* bytes, size_t size) {
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor < 0) return false;
  const char* at = static_cast<const char*>(bytes);
  size_t left = size;
  while (left > 0) {
    const ssize_t written = write(descriptor, at, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    at += written;
    left -= static_cast<size_t>(written);
  }
  const bool closed = close(descriptor) == 0;
  if (left == 0 && closed) {
    NoteCreatedFile(path);
    return true;
  }
  unlink(path.c_str());
  return false;
}

bool DosMakeDirectory(const std::string& name) {
  const std::string path = ResolveDosName(name);
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace zeb::platform
