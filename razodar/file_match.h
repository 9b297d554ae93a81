// The files a command-line pattern names, as find-first/find-next gave them:
// ordinary files only, wildcards without regard to case, in name order.
#pragma once

#include <string>
#include <vector>

namespace razodar {

// "*" any run of characters; "?" one character, or none where the name or
// its extension ends; a mask ending in ".*" or "." also takes names without
// an extension. Case does not matter.
bool WildcardMatches(const std::string& mask, const std::string& name);

// The paths to open: a folder part of the pattern ("pics/*.pcx") is kept in
// front of every name. Hidden (dot) files, folders and other non-files are
// left out.
std::vector<std::string> MatchingFiles(const std::string& pattern);

}  // namespace razodar
