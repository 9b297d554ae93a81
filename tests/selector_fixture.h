// Runs the line editors and the file selector directly: default settings,
// allocated work buffers, a scratch folder as the current directory and a
// headless presenter with scripted keys.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/driver.h"
#include "zeb/app/startup.h"
#include "zeb/core/globals.h"
#include "zeb/core/settings.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/machine.h"

namespace zeb::testing {

class SelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    SetDefaultSettings();
    AllocateWorkBuffers();
    before_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    platform::Pc().Reset();
    platform::Pc().SetPresenter(&presenter_);
  }
  void TearDown() override {
    platform::Pc().SetPresenter(nullptr);
    std::filesystem::current_path(before_);
    ReleaseWorkBuffers();
  }

  // Keys in DOS codes; an extended key is 0 then its scan code.
  void Keys(const std::string& codes) { presenter_.AddKeys(codes); }
  void Extended(uint8_t scan) { presenter_.AddExtendedKey(scan); }

  // An empty file whose modification time is the given local time.
  void File(const std::string& name, int year = 2020, int month = 1, int day = 1, int hour = 12, int minute = 0) {
    dir_.Write(name, {});
    Stamp(dir_ / name, year, month, day, hour, minute);
  }
  static void Stamp(const std::filesystem::path& path, int year, int month, int day, int hour, int minute) {
    ASSERT_TRUE(SetLocalModificationTime(path, year, month, day, hour, minute));
  }

  // The 20-column list row as the screen shows it.
  static std::string ListRow(const uint8_t* memory, int row) { return ScreenRow(memory, row).substr(2, 20); }
  static std::string ListRow(int row) { return ListRow(platform::Pc().textMemory, row); }

  // Screens and list positions seen at each key read.
  struct Seen {
    std::vector<uint8_t> screen;
    int32_t listTop, cursorRow;
    std::string Row(int row) const { return ListRow(screen.data(), row); }
  };
  std::vector<Seen> seen_;
  void Watch() {
    presenter_.onKeyRead = [this](platform::Machine& m) {
      seen_.push_back({std::vector<uint8_t>(m.textMemory, m.textMemory + platform::kTextBytes), ListTop, CursorRow});
    };
  }

  ScratchDir dir_;
  platform::HeadlessPresenter presenter_;
  std::filesystem::path before_;
};

// A list row: number field, name padded to 15 and "DIR" over its end.
inline std::string Listed(int number, const std::string& name, bool directory = false) {
  char text[32];
  std::snprintf(text, sizeof text, "%-5d%-15s", number, name.c_str());
  std::string row = text;
  if (directory) row.replace(17, 3, "DIR");
  return row;
}

}  // namespace zeb::testing
