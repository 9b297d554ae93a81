// The files a command-line pattern names, as find-first/find-next gave them:
// ordinary files only, names and folders without regard to case, in name
// order without regard to case.
#pragma once

#include <string>
#include <vector>

namespace razodar {

// "*" any run of characters; "?" one character, or none where the name or
// its extension ends; a mask ending in ".*" or "." also takes names without
// an extension. Case does not matter.
bool WildcardMatches(const std::string& mask, const std::string& name);

// The paths to open: a folder part of the pattern ("PICS/*.pcx") is matched
// part by part without regard to case and kept, as spelled on disk, in
// front of every name. Symbolic links to files count as files; hidden
// (dot) files, folders and other non-files are left out.
std::vector<std::string> MatchingFiles(const std::string& pattern);

}  // namespace razodar
