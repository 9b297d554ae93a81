// Runs ZEB in-process the way a user would: in a scratch folder, with
// arguments and keys, and gives back the console output, the text screen and
// the files left behind.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "zeb/platform/headless_presenter.h"

namespace zeb::testing {

// Freedoom's IWADs, as the Debian package installs them.
inline const char* kFreedoom1 = "/usr/share/games/doom/freedoom1.wad";
inline const char* kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

// A fresh, empty folder under the system's temporary directory, removed with
// the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Copies a file into the folder under the given name.
  void Copy(const std::string& from, const std::string& name) const;
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> Read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int status = -1;
  std::string console;                // code page 437 bytes, as printed
  std::vector<uint8_t> screen;        // text memory at the end of the run
  std::vector<uint8_t> finalScreen;   // text memory as Terminate left it
  std::vector<std::string> commands;  // programs the run asked to start
  int cursorColumn = 0, cursorRow = 0;

  // Characters of one row of the end screen.
  std::string Row(int row) const;
};

// Runs ZEB in dir with arguments. The presenter can be given keys first.
class Driver {
 public:
  explicit Driver(const ScratchDir& dir) : dir_(dir) {}
  platform::HeadlessPresenter& presenter() { return presenter_; }
  // Shorthands for the key script.
  Driver& Keys(const std::string& codes) { presenter_.AddKeys(codes); return *this; }
  Driver& Key(uint8_t code) { presenter_.AddKey(code); return *this; }
  Driver& Extended(uint8_t scan) { presenter_.AddExtendedKey(scan); return *this; }
  Driver& Alt(char letter);
  RunResult Run(const std::vector<std::string>& arguments = {});

 private:
  const ScratchDir& dir_;
  platform::HeadlessPresenter presenter_;
};

// Sets a file's modification time to the given local time; false on failure.
bool SetLocalModificationTime(const std::filesystem::path& path, int year, int month, int day, int hour,
                              int minute, int second = 0);

// Row text of a 4000-byte text memory.
std::string ScreenRow(const uint8_t* memory, int row);
// Attribute byte of a cell.
uint8_t ScreenAttr(const uint8_t* memory, int column, int row);

}  // namespace zeb::testing
