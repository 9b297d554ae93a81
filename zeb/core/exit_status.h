// The exit statuses of zeb, as the README and the help (-?) list them. The
// console message says what went wrong; the status lets a script know.
#pragma once

namespace zeb {

enum ExitStatus : int {
  kExitDone = 0,     // done (also the help asked for with -?, a clean stopped at its question)
  kExitFailed = 1,   // the operation failed: a file could not be read or written, a merge or restore failed
  kExitUsage = 2,    // the command line: no known option, a file name missing or too short
  kExitNoWad = 3,    // a WAD to work on cannot be opened: no IWAD in the folder, or the file named
};

}  // namespace zeb
