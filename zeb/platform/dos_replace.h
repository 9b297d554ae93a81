// Replacing a file with another in one step, as the writers finish their
// output.
#pragma once

#include <string>

namespace zeb::platform {

// Replaces target with source in one step (no window where neither exists),
// also across file systems. The result keeps the target's permissions. A
// read-only target is not replaced, as DOS cannot delete it. On failure the
// target is unchanged and source is left where it was.
bool DosReplace(const std::string& source, const std::string& target);

}  // namespace zeb::platform
