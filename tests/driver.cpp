/*
 * Gives the tests their helpers. A scratch folder is named uniquely, takes files and reads them
 * back, and is removed with its contents when it goes out of scope. A file's modification time can
 * be set from local calendar fields. Screen rows and attributes are read from text-mode memory,
 * two bytes per cell. The Driver turns ALT letters into scan codes for its presenter, then runs
 * the program's main entry inside the scratch folder and collects the exit status, screens,
 * console text, commands and cursor.
 */
#include "tests/driver.h"

#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string_view>

#include "zeb/app/startup.h"
#include "zeb/platform/machine.h"

namespace zeb::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::random_device random;
  fs::path base = fs::temp_directory_path();
  // The loop retries with a new random number until create_directory reports that it made a new
  // folder; the process id keeps test processes running side by side apart.
  for (;;) {
    path_ = base / ("zeb-test-" + std::to_string(getpid()) + "-" + std::to_string(random()));
    if (fs::create_directory(path_)) break;
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // Owner rights are added back first so remove_all can enter a folder a test locked down. Errors
  // are ignored because a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void ScratchDir::Copy(const std::string& from, const std::string& name) const {
  fs::copy_file(from, path_ / name, fs::copy_options::overwrite_existing);
  // Owner read and write are added so the program can change a copy even when the source file is
  // read-only.
  fs::permissions(path_ / name, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
}

void ScratchDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ScratchDir::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + (path_ / name).string());
  std::vector<uint8_t> bytes(fs::file_size(path_ / name));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

bool SetLocalModificationTime(const fs::path& path, int year, int month, int day, int hour, int minute,
                              int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  utimbuf times{};
  // mktime reads the fields as local time, and tm_isdst of -1 lets it decide on daylight saving.
  // The access time is set to the same instant.
  times.actime = times.modtime = std::mktime(&local);
  return utime(path.c_str(), &times) == 0;
}

std::string ScreenRow(const uint8_t* memory, int row) {
  std::string text;
  // Each cell is a character byte followed by an attribute byte, so the character of column 3 on
  // row 1 is at byte (80+3)*2 = 166.
  for (int c = 0; c < platform::kTextColumns; ++c) text += static_cast<char>(memory[(row * 80 + c) * 2]);
  return text;
}

uint8_t ScreenAttr(const uint8_t* memory, int column, int row) { return memory[(row * 80 + column) * 2 + 1]; }

std::string RunResult::Row(int row) const { return ScreenRow(screen.data(), row); }

Driver& Driver::Alt(char letter) {
  // The scan codes run along the keyboard rows; the gaps are other keys.
  static constexpr char kQwerty[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  const std::string_view rows(kQwerty, sizeof kQwerty - 1);
  // The scan code is 16 plus the letter's place in the string, so 'q' gives 16, 'a' (after four
  // gaps) gives 30 and 'z' gives 44. A letter of 0 is refused because find would match a gap.
  const size_t at = letter == 0 ? std::string_view::npos : rows.find(letter);
  if (at == std::string_view::npos) throw std::invalid_argument("no ALT code for that letter");
  presenter_.AddExtendedKey(static_cast<uint8_t>(16 + at), true);
  return *this;
}

RunResult Driver::Run(const std::vector<std::string>& arguments) {
  fs::path before = fs::current_path();
  fs::current_path(dir_.path());
  auto& pc = platform::Pc();
  pc.SetPresenter(&presenter_);
  RunResult result;
  try {
    result.status = ZebMain(arguments);
  } catch (...) {
    pc.SetPresenter(nullptr);
    fs::current_path(before);
    throw;
  }
  pc.SetPresenter(nullptr);
  fs::current_path(before);
  result.console = presenter_.console();
  // screen is the machine's text memory after the run, and finalScreen is the presenter's own
  // copy.
  result.screen.assign(pc.textMemory, pc.textMemory + platform::kTextBytes);
  result.finalScreen.assign(presenter_.finalScreen(), presenter_.finalScreen() + platform::kTextBytes);
  result.commands.assign(presenter_.commands().begin(), presenter_.commands().end());
  result.cursorColumn = pc.cursorColumn;
  result.cursorRow = pc.cursorRow;
  return result;
}

}  // namespace zeb::testing
