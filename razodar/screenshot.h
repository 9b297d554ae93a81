// Every shown screen as an indexed PNG of 320 x 200 or 320 x 400 in the
// palette on screen, numbered razodar-0001.png, ... in a folder.
#pragma once

#include <cstdint>
#include <string>

#include "razodar/vga.h"

namespace razodar {

// 6-bit DAC components are spread over 0..255 so that >> 2 gives them back.
// An existing file is not overwritten.
enum class WriteResult { kWritten, kNameTaken, kFailed };
WriteResult WriteScreenPng(const std::string& path, const VisibleScreen& screen);

// The highest n of the "razodar-n.png" files in folder (0 for none).
int HighestScreenshotNumber(const std::string& folder);

class ScreenshotSink {
 public:
  // An empty folder saves nothing. A folder that does not exist is made;
  // where that fails, stderr says why and nothing is saved.
  explicit ScreenshotSink(std::string folder);
  // Numbers continue after the highest one in the folder.
  void Save(const VisibleScreen& screen);

 private:
  std::string folder_;
  int counter_ = 0;
};

}  // namespace razodar
