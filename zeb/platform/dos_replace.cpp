#include "zeb/platform/dos_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "zeb/platform/dos_names.h"

namespace zeb::platform {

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
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    for (ssize_t done = 0; ok && done < got;) {
      ssize_t wrote = write(out, buffer + done, static_cast<size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) ok = false;
      else done += wrote;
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
  ForgetFolderNames();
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

}  // namespace zeb::platform
