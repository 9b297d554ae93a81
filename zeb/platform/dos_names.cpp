#include "zeb/platform/dos_names.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace zeb::platform {

bool PathExists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

namespace {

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
  if (component == "." || component == ".." || PathExists(JoinPath(dir, component))) return component;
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

}  // namespace

void ForgetFolderNames() { LastFolder().valid = false; }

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

bool DosDelete(const std::string& name) {
  const std::string path = ResolveDosName(name);
  ForgetFolderNames();  // the change may fall in the same clock tick
  return std::remove(path.c_str()) == 0;
}

bool DosRename(const std::string& from, const std::string& to) {
  std::string source = ResolveDosName(from);
  std::string target = ResolveDosName(to);
  ForgetFolderNames();
  if (!PathExists(source)) return false;
  if (PathExists(target) && source != target) return false;
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool DosFileExists(const std::string& name) { return PathExists(ResolveDosName(name)); }

std::string DosGetCurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

bool DosChangeDirectory(const std::string& path) {
  std::string resolved = ResolveDosName(path);
  return !resolved.empty() && chdir(resolved.c_str()) == 0;
}

std::string DosGetEnvironment(const std::string& variable) {
  if (const char* value = std::getenv(variable.c_str())) return value;
  if (variable == "COMSPEC") {
    if (const char* shell = std::getenv("SHELL"); shell != nullptr && *shell) return shell;
    return "/bin/sh";
  }
  return "";
}

}  // namespace zeb::platform
