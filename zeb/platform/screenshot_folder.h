// The folder that numbered screenshots go to, shared by zeb and razodar:
// runs sharing a folder count on after the files already there.
#pragma once

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zeb::platform {

// The highest n of the files named prefix + n + suffix in folder (0 for
// none). Larger numbers than any run reaches are left out, so that counting
// on cannot overflow.
inline int HighestNumberedName(const std::string& folder, std::string_view prefix, std::string_view suffix) {
  constexpr int kLargest = 999999999;
  int highest = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
      continue;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size() - suffix.size();
    int number = 0;
    const auto [stop, status] = std::from_chars(first, last, number);
    if (status == std::errc() && stop == last && number <= kLargest && number > highest) highest = number;
  }
  return highest;
}

// Makes folder where it does not exist; says on stderr, under the program's
// name, why it cannot.
inline bool MakeScreenshotFolder(const std::string& folder, const char* program) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && !std::filesystem::is_directory(folder, error)) error = std::make_error_code(std::errc::not_a_directory);
  if (!error) return true;
  std::fprintf(stderr, "%s: cannot create the screenshot folder '%s': %s\n", program, folder.c_str(),
               error.message().c_str());
  return false;
}

}  // namespace zeb::platform
