/*
 * Reads the names out of a PNAMES resource and rewrites the patch numbers of a texture resource so
 * that each texture keeps naming the same patches under a new name list. RenumberPatches parses
 * the texture name table and each texture record. It looks up the old number's name in a NameIndex
 * built from the new list and writes the new number in place into its own copy of the bytes. It
 * stops at the first name the new list lacks.
 */
#include "zeb/texture/patch_renumbering.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "zeb/platform/little_endian.h"
#include "zeb/texture/texture_resource.h"

namespace zeb {

namespace {

std::string UpperCased(std::string name) {
  // The cast to unsigned char keeps toupper defined for bytes above 127.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// The first number of each name in a list, by spelling and by upper case.
class NameIndex {
 public:
  // emplace leaves an existing key alone, so for duplicate names both maps keep the lowest number.
  explicit NameIndex(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
      exact_.emplace(names[i], i);
      upper_.emplace(UpperCased(names[i]), i);
    }
  }

  // The number of name, or -1.
  int64_t Find(const std::string& name) const {
    if (auto hit = exact_.find(name); hit != exact_.end()) return static_cast<int64_t>(hit->second);
    // Example: for the list {"wall", "WALL"}, Find("WALL") gives 1 by spelling, but Find("Wall")
    // gives 0, the first name whose upper case is WALL.
    if (auto hit = upper_.find(UpperCased(name)); hit != upper_.end()) return static_cast<int64_t>(hit->second);
    return -1;
  }

 private:
  std::unordered_map<std::string, size_t> exact_, upper_;
};

}  // namespace

std::vector<std::string> PatchNamesIn(const std::vector<uint8_t>& pnames) {
  std::vector<std::string> names;
  if (pnames.size() < 4) return names;
  const int32_t stored = static_cast<int32_t>(platform::LoadLe32(pnames.data()));
  const size_t room = std::min<size_t>((pnames.size() - 4) / 8, UINT16_MAX);
  // A negative stored count takes every name that fits. For example, a 100-byte resource has room
  // for 12 names, and 12 are read whether 20 or -1 is stored.
  const size_t count = stored < 0 ? room : std::min(static_cast<size_t>(stored), room);
  names.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char* name = reinterpret_cast<const char*>(pnames.data() + 4 + 8 * i);
    names.emplace_back(name, strnlen(name, 8));
  }
  return names;
}

Renumbering RenumberPatches(std::vector<uint8_t> resource, const std::vector<std::string>& oldNames,
                            const std::vector<std::string>& newNames) {
  Renumbering result;
  std::vector<TextureEntry> table;
  const uint16_t count = ParseTextureNames(resource, 0, table).count;
  const NameIndex index(newNames);
  const int64_t size = static_cast<int64_t>(resource.size());
  // Two textures may share one record: each patch number moves once.
  std::unordered_set<int64_t> moved;
  TextureRecord record;
  for (uint16_t t = 0; t < count; ++t) {
    const int64_t at = table[t].offset;
    if (!ParseTextureRecord(resource.data() + at, size - at, record)) continue;
    for (size_t k = 0; k < record.patches.size(); ++k) {
      // The patch number sits 4 bytes into its patch record. This byte offset also identifies the
      // record in moved.
      const int64_t field = at + kTextureHeaderSize + static_cast<int64_t>(k) * kPatchRecordSize + 4;
      const uint16_t number = record.patches[k].patch;
      // moved keys on the byte offset. Without it, a record shared by two textures would be mapped
      // twice, and its already-new number would be looked up as an old one.
      if (number >= oldNames.size() || !moved.insert(field).second) continue;
      const int64_t renumbered = index.Find(oldNames[number]);
      if (renumbered < 0) {
        result.lost = true;
        result.texture = table[t].name;
        result.patch = oldNames[number];
        // result.resource stays empty on this path. Only the texture and the name are reported.
        return result;
      }
      if (renumbered == number) continue;
      platform::StoreLe16(resource.data() + field, static_cast<uint16_t>(renumbered));
      if (!result.changed) result.firstMoved = table[t].name;
      result.changed = true;
    }
  }
  result.resource = std::move(resource);
  return result;
}

}  // namespace zeb
