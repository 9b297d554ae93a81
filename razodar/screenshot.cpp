#include "razodar/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "razodar/png_encoder.h"
#include "zeb/platform/screenshot_folder.h"

namespace razodar {

WriteResult WriteScreenPng(const std::string& path, const VisibleScreen& screen) {
  // 6-bit DAC values spread over 0..255 so that >> 2 gives them back.
  uint8_t palette[768];
  for (int i = 0; i < 768; ++i) {
    const uint8_t v = screen.dac[i] & 63;
    palette[i] = static_cast<uint8_t>(v << 2 | v >> 4);
  }
  static PngEncoder encoder;
  const std::vector<uint8_t>& png = encoder.Encode(kScreenWidth, screen.rows, screen.pixels.data(), palette);
  // A name taken already is left alone: the caller tries the next one.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? WriteResult::kNameTaken : WriteResult::kFailed;
  size_t done = 0;
  while (done < png.size()) {
    const ssize_t n = write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool closed = close(fd) == 0;
  return done == png.size() && closed ? WriteResult::kWritten : WriteResult::kFailed;
}

int HighestScreenshotNumber(const std::string& folder) {
  return zeb::platform::HighestNumberedName(folder, "razodar-", ".png");
}

ScreenshotSink::ScreenshotSink(std::string folder) : folder_(std::move(folder)) {
  if (folder_.empty()) return;
  if (!zeb::platform::MakeScreenshotFolder(folder_, "razodar")) {
    folder_.clear();
    return;
  }
  counter_ = HighestScreenshotNumber(folder_);
}

void ScreenshotSink::Save(const VisibleScreen& screen) {
  if (folder_.empty() || screen.rows == 0) return;
  // A name taken meanwhile (another run sharing the folder) moves on to the
  // next number.
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "razodar-%04d.png", ++counter_);
    if (WriteScreenPng((std::filesystem::path(folder_) / name).string(), screen) != WriteResult::kNameTaken) return;
  }
}

}  // namespace razodar
