// DOS's directory search: find-first/find-next with wildcards, attributes
// and packed DOS dates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeb::platform {

// DOS attribute bits.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

// One match of a directory search, as DOS's find-first/find-next report it.
struct DosFindEntry {
  std::string name;
  uint8_t attribute = 0;
  uint16_t date = 0;  // packed: year-1980 << 9 | month << 5 | day
  uint16_t time = 0;  // packed: hour << 11 | minute << 5 | seconds / 2
  uint32_t size = 0;
};

// Find-first/find-next over the current directory: entries whose name
// matches the mask (DOS wildcards, without regard to case). With
// kAttrDirectory in attributes directories are included, otherwise only
// normal files; dot files count as hidden and need kAttrHidden. "." and ".."
// are reported as DOS reports them: for masks like "*.*", never at the root.
// Names longer than 12 characters are left out (no DOS name is that long).
// Dates and times are the packed DOS values of the modification time.
class DosFind {
 public:
  // False when nothing matches.
  bool First(const std::string& mask, uint8_t attributes);
  bool Next();
  const DosFindEntry& entry() const { return matches_[index_]; }

 private:
  std::vector<DosFindEntry> matches_;
  size_t index_ = 0;
};

// Whether name matches a DOS wildcard mask ("*.WAD", "POSS?1.*"): "*" any
// run of characters, "?" one character or none where a name part ends, "*."
// names without an extension; case does not matter.
bool DosMaskMatches(const std::string& mask, const std::string& name);

}  // namespace zeb::platform
