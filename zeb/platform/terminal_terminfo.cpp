/*
 * Builds the ordered list of terminfo names that curses tries, and checks each one against the
 * database folders before newterm sees it. DirectVariant derives the 24-bit name, SearchFolders
 * gives the lookup order, and TerminfoEntryExists probes for the entry file.
 */
#include "zeb/platform/terminal_terminfo.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "zeb/platform/terminal_graphics.h"

namespace zeb::platform {

namespace {

// "xterm-256color" gives "xterm-direct" and "foot" gives "foot-direct"; a name already holding
// "direct" gives an empty string, which the caller's add() drops.
std::string DirectVariant(std::string name) {
  if (name.find("direct") != std::string::npos) return {};
  for (std::string_view suffix : {"-256color", "-88color", "-16color", "-color"}) {
    // The size check keeps a name that is only a suffix from being cut to nothing.
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      name.resize(name.size() - suffix.size());
      break;
    }
  }
  return name + "-direct";
}

std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  if (const char* t = std::getenv("TERMINFO"); t != nullptr && *t != '\0') folders.push_back(t);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    folders.push_back(std::string(home) + "/.terminfo");
  // Empty parts between colons are skipped.
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr) {
    std::string_view rest = dirs;
    while (!rest.empty()) {
      size_t colon = rest.find(':');
      std::string_view part = rest.substr(0, colon);
      if (!part.empty()) folders.emplace_back(part);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* f : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"})
    folders.push_back(f);
  return folders;
}

}  // namespace

std::vector<std::string> TerminfoCandidates(const char* term, const char* colorterm) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (name.empty()) return;
    for (const auto& n : names)
      if (n == name) return;
    names.push_back(name);
  };
  std::string t = term != nullptr ? term : "";
  // The -direct variant goes first and only for a non-empty TERM other than "dumb".
  if (!t.empty() && t != "dumb" && ColourTermIsTrueColour(colorterm)) add(DirectVariant(t));
  // Duplicates are dropped, so TERM=xterm-256color without 24-bit colour gives just
  // {"xterm-256color", "xterm"}.
  if (t != "dumb") add(t);
  add("xterm-256color");
  add("xterm");
  return names;
}

bool TerminfoEntryExists(const std::string& name) {
  // A name holding '/' could reach outside the entry folders, so it is refused.
  if (name.empty() || name.find('/') != std::string::npos) return false;
  char hex[3];
  // Two hex digits plus the terminator fill hex[3]; 'x' gives "78".
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  for (const std::string& folder : SearchFolders()) {
    // Entries sit under their first letter, or its hex code on some systems.
    for (const std::string& sub : {std::string(1, name[0]), std::string(hex)})
      if (access((folder + "/" + sub + "/" + name).c_str(), R_OK) == 0) return true;
  }
  return false;
}

}  // namespace zeb::platform
