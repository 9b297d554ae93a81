#include "razodar/file_match.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace razodar {

namespace {

bool SameLetter(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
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
  const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  const std::string mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  std::vector<std::string> names;
  DIR* handle = opendir(folder.empty() ? "." : folder.c_str());
  if (handle == nullptr) return names;
  while (dirent* item = readdir(handle)) {
    std::string name = item->d_name;
    if (name.empty() || name[0] == '.' || !WildcardMatches(mask, name)) continue;
    // The listing's type where it has one; links and unknowns are looked up.
    bool file = item->d_type == DT_REG;
    if (item->d_type == DT_UNKNOWN || item->d_type == DT_LNK) {
      struct stat info;
      file = stat((folder + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    if (!file) continue;
    names.push_back(folder + name);
  }
  closedir(handle);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace razodar
