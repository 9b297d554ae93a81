#include "zeb/platform/dos_find.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>

namespace zeb::platform {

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

}  // namespace zeb::platform
