// Which terminal description curses is started with. A description that is
// missing makes curses fail (and leak), so the candidates are checked in the
// terminfo database first.
#pragma once

#include <string>
#include <vector>

namespace zeb::platform {

// The descriptions to try, best first: the "-direct" variant of TERM when
// COLORTERM promises 24-bit colour (curses then sends exact colours), TERM
// itself, then xterm's, which nearly every terminal today understands.
std::vector<std::string> TerminfoCandidates(const char* term, const char* colorterm);

// Whether the terminfo database has an entry of that name, looked up where
// curses looks ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS, the system folders).
bool TerminfoEntryExists(const std::string& name);

}  // namespace zeb::platform
