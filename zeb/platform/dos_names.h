// DOS names on a host file system: every component of a name is matched
// without regard to case when no exact match exists (the names of the folder
// searched last are kept while it is unchanged); the directory and
// environment services that go with them.
#pragma once

#include <string>

namespace zeb::platform {

// The host path a DOS name stands for: every component matched without
// regard to case when no exact match exists; the name as given otherwise.
std::string ResolveDosName(const std::string& name);

bool DosDelete(const std::string& name);
// Renames; fails when the target exists, as DOS does.
bool DosRename(const std::string& from, const std::string& to);
bool DosFileExists(const std::string& name);

std::string DosGetCurrentDirectory();
bool DosChangeDirectory(const std::string& path);

// The environment as the program sees it. COMSPEC falls back to the user's
// shell so that the DOS shell command opens one.
std::string DosGetEnvironment(const std::string& variable);

// For the file services: whether something (a link too) is at path; a file
// just created at path, which the kept folder names take in; and a change to
// a folder that the kept names must not outlive.
bool PathExists(const std::string& path);
void NoteCreatedFile(const std::string& path);
void ForgetFolderNames();

}  // namespace zeb::platform
