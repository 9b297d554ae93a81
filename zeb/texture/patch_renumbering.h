// Moving the patch numbers of a texture resource from one PNAMES list to
// another, so that every texture goes on naming the same patches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zeb {

// The names of a PNAMES resource, as many as it holds (at most 65,535).
std::vector<std::string> PatchNamesIn(const std::vector<uint8_t>& pnames);

struct Renumbering {
  std::vector<uint8_t> resource;  // the texture resource with the new numbers
  bool changed = false;           // whether any patch number moved
  std::string firstMoved;         // the first texture whose numbers moved
  bool lost = false;              // a texture uses a name the new list lacks:
  std::string texture, patch;     // the first such texture and that name
};

// Each patch number of resource stands for a name of oldNames; it becomes
// the number of the same name in newNames (the same spelling first, else
// the same name in any case, as the game looks patches up). Numbers outside
// oldNames named nothing and stay. Nothing else of the resource changes.
Renumbering RenumberPatches(std::vector<uint8_t> resource, const std::vector<std::string>& oldNames,
                            const std::vector<std::string>& newNames);

}  // namespace zeb
