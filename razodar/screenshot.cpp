#include "razodar/screenshot.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

namespace razodar {

bool WriteScreenPng(const std::string& path, const VisibleScreen& screen) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  // Pictures are mostly long runs of one index: run-length deflate without
  // row filters is several times quicker than the defaults and about as small.
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_compression_strategy(png, Z_RLE);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, kScreenWidth, screen.rows, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[256];
  auto expand = [](uint8_t v) { return static_cast<png_byte>((v & 63) << 2 | (v & 63) >> 4); };
  for (int i = 0; i < 256; ++i) {
    palette[i].red = expand(screen.dac[i * 3]);
    palette[i].green = expand(screen.dac[i * 3 + 1]);
    palette[i].blue = expand(screen.dac[i * 3 + 2]);
  }
  png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  for (int y = 0; y < screen.rows; ++y)
    png_write_row(png, screen.pixels.data() + static_cast<size_t>(y) * kScreenWidth);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

void ScreenshotSink::Save(const VisibleScreen& screen) {
  if (folder_.empty() || screen.rows == 0) return;
  // The next free number, so that runs sharing a folder add to it.
  for (;;) {
    char name[32];
    std::snprintf(name, sizeof name, "razodar-%04d.png", ++counter_);
    std::filesystem::path path = std::filesystem::path(folder_) / name;
    std::error_code error;
    if (std::filesystem::exists(path, error)) continue;
    WriteScreenPng(path.string(), screen);
    return;
  }
}

}  // namespace razodar
