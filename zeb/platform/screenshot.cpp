/*
 * Writes mode 13h frames to numbered PNG files in the folder that ZEB_SCREENSHOT names, skipping a
 * frame whose pixels and DAC equal the last one written. MaybeSaveScreenshot checks the mode, the
 * variable and the DAC, compares the frame with the copy kept in LastFrame, asks NextName for a
 * free file name and hands the pixels to WriteScreenPng, which encodes them with libpng.
 */
#include "zeb/platform/screenshot.h"

#include <png.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "zeb/platform/machine.h"
#include "zeb/platform/screenshot_folder.h"

namespace zeb::platform {

namespace {

struct LastFrame {
  bool saved = false;
  uint8_t pixels[kVgaBytes];
  uint8_t dac[768];
};

LastFrame& Last() {
  static LastFrame last;
  return last;
}

// The next "zeb-NNNN.png" after the highest number in the folder, so that
// runs sharing a folder add to it instead of overwriting; empty where the
// folder cannot be made.
std::string NextName(const std::string& folder) {
  static int counter = 0;
  static bool usable = false;
  // Numbering starts again in another folder.
  static std::string lastFolder;
  if (folder != lastFolder) {
    lastFolder = folder;
    usable = MakeScreenshotFolder(folder, "zeb");
    counter = usable ? HighestNumberedName(folder, "zeb-", ".png") : 0;
  }
  if (!usable) return {};
  // Counting on skips any name that already exists, so no file is overwritten.
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "zeb-%04d.png", ++counter);
    std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return path.string();
  }
}

}  // namespace

bool WriteScreenPng(const std::string& path, const uint8_t* pixels, const uint8_t* dac) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back here, so both a failed allocation and a later write
  // error free the structures, close the file and return false.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kVgaWidth, kVgaHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  for (int i = 0; i < 256; ++i) {
    // 6-bit DAC values spread over 0..255 the way a VGA shows them.
    auto expand = [](uint8_t v) { return static_cast<png_byte>((v & 63) << 2 | (v & 63) >> 4); };
    palette[i].red = expand(dac[i * 3]);
    palette[i].green = expand(dac[i * 3 + 1]);
    palette[i].blue = expand(dac[i * 3 + 2]);
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < kVgaHeight; ++y) png_write_row(png, const_cast<png_bytep>(pixels + y * kVgaWidth));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the buffered data, so its result decides success.
  return std::fclose(file) == 0;
}

void MaybeSaveScreenshot(const Machine& machine) {
  if (machine.videoMode != 0x13) return;
  const char* folder = std::getenv("ZEB_SCREENSHOT");
  if (folder == nullptr || *folder == '\0') return;
  // A black DAC hides a picture still being drawn: nothing to see yet.
  bool black = true;
  for (uint8_t component : machine.dac) black = black && component == 0;
  if (black) return;
  LastFrame& last = Last();
  static std::string lastFolder;
  if (lastFolder != folder) {
    lastFolder = folder;
    // A new folder gets the current frame even when it equals the one saved in the old folder.
    last.saved = false;
  }
  if (last.saved && std::memcmp(last.pixels, machine.vgaMemory, kVgaBytes) == 0 &&
      std::memcmp(last.dac, machine.dac, sizeof last.dac) == 0)
    return;
  const std::string name = NextName(folder);
  if (name.empty() || !WriteScreenPng(name, machine.vgaMemory, machine.dac)) return;
  // The frame is remembered only after it was written, so a failed write is tried again at the
  // next call.
  std::memcpy(last.pixels, machine.vgaMemory, kVgaBytes);
  std::memcpy(last.dac, machine.dac, sizeof last.dac);
  last.saved = true;
}

}  // namespace zeb::platform
