#include "razodar/file_match.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace razodar {

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameLetter(char a, char b) { return Lower(a) == Lower(b); }

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameLetter);
}

// Name order without regard to case; names that differ only in case
// keep a fixed order between them.
bool NameBefore(const std::string& a, const std::string& b) {
  const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                 [](char x, char y) { return Lower(x) < Lower(y); });
  if (less || !SameName(a, b)) return less;
  return a < b;
}

bool Matches(const char* mask, const char* name) {
  for (;; ++mask) {
    switch (*mask) {
      case '\0': return *name == '\0';
      case '*':
        // Each possible length of the run, shortest first.
        for (const char* rest = name;; ++rest) {
          if (Matches(mask + 1, rest)) return true;
          if (*rest == '\0') return false;
        }
      case '?':
        // Past the end of the name or of its first part "?" matches nothing.
        if (*name == '\0' || *name == '.') break;
        ++name;
        break;
      default:
        if (!SameLetter(*mask, *name)) return false;
        ++name;
        break;
    }
  }
}

// Whether path names a regular file, following symbolic links.
bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder in parent ("" for the current one) whose name equals part
// without regard to case: the one spelled as typed if it exists, else the
// first in name order; part itself when there is none.
std::string FolderNamed(const std::string& parent, const std::string& part) {
  if (part == "." || part == ".." || IsFolder(parent + part)) return part;
  std::string found;
  DIR* handle = opendir(parent.empty() ? "." : parent.c_str());
  if (handle == nullptr) return part;
  while (dirent* item = readdir(handle)) {
    const std::string name = item->d_name;
    if (!SameName(name, part) || (!found.empty() && !NameBefore(name, found))) continue;
    if (IsFolder(parent + name)) found = name;
  }
  closedir(handle);
  return found.empty() ? part : found;
}

// The typed folder part ("PICS/Sub/") with every part spelled as on disk,
// separators as typed.
std::string FolderOnDisk(const std::string& typed) {
  std::string resolved;
  size_t at = 0;
  while (at < typed.size()) {
    size_t slash = typed.find('/', at);
    if (slash == std::string::npos) slash = typed.size();
    const std::string part = typed.substr(at, slash - at);
    if (!part.empty()) resolved += FolderNamed(resolved, part);
    if (slash < typed.size()) resolved += '/';
    at = slash + 1;
  }
  return resolved;
}

}  // namespace

bool WildcardMatches(const std::string& mask, const std::string& name) {
  if (name.find('.') == std::string::npos) {
    if (mask.size() >= 2 && mask.ends_with(".*") && Matches(mask.substr(0, mask.size() - 2).c_str(), name.c_str()))
      return true;
    if (mask.ends_with('.') && Matches(mask.substr(0, mask.size() - 1).c_str(), name.c_str())) return true;
  }
  return Matches(mask.c_str(), name.c_str());
}

std::vector<std::string> MatchingFiles(const std::string& pattern) {
  const size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : FolderOnDisk(pattern.substr(0, slash + 1));
  const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::vector<std::string> names;
  DIR* handle = opendir(folder.empty() ? "." : folder.c_str());
  if (handle == nullptr) return names;
  while (dirent* item = readdir(handle)) {
    std::string name = item->d_name;
    if (name.empty() || name[0] == '.' || !WildcardMatches(mask, name)) continue;
    // The listing's type where it is a file; links and unknowns are looked up.
    const bool file = item->d_type == DT_REG ||
                      ((item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) && IsRegularFile(folder + name));
    if (file) names.push_back(std::move(name));
  }
  closedir(handle);
  std::sort(names.begin(), names.end(), NameBefore);
  for (std::string& name : names) name.insert(0, folder);
  return names;
}

}  // namespace razodar
