#include "zeb/image/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <cctype>
#include <cstddef>
#include <cstring>

#include "zeb/core/globals.h"
#include "zeb/image/png_palette.h"
#include "zeb/image/png_reader.h"
#include "zeb/image/wad_palette.h"
#include "zeb/platform/big_endian.h"
#include "zeb/platform/vga_size.h"

namespace zeb {

namespace {

[[noreturn]] void StopOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void AppendBytes(png_structp png, png_bytep data, size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
void FlushNothing(png_structp) {}

// Everything libpng may leave by longjmp happens here, where no local has a
// destructor.
bool Encode(png_structp png, png_infop info, const uint8_t* bitmap, const PngPicture& p, std::vector<uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendBytes, FlushNothing);
  // Run-length matches only: what a picture's rows repeat are mostly runs
  // of one colour, and this takes half the time of the default search for
  // files 5% larger (Freedoom's sprites). The smaller state suits the
  // pictures of the game, mostly far below 64,000 pixels, and, allocated
  // afresh for every file, costs less to get.
  png_set_compression_strategy(png, Z_RLE);
  png_set_compression_mem_level(png, 4);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {p.palette[i * 3], p.palette[i * 3 + 1], p.palette[i * 3 + 2]};
  png_set_PLTE(png, info, colours, 256);
  if (p.isPicture || p.flatTransparency) {
    // Entries after the last one listed are opaque, so 248 are enough.
    png_byte alpha[kPngTransparentIndex + 1];
    std::memset(alpha, 255, sizeof alpha);
    alpha[kPngTransparentIndex] = 0;
    png_set_tRNS(png, info, alpha, sizeof alpha, nullptr);
  }
  png_write_info(png, info);
  if (p.isPicture) {
    uint8_t offsets[8];
    platform::StoreBe32(offsets, static_cast<uint32_t>(p.left));
    platform::StoreBe32(offsets + 4, static_cast<uint32_t>(p.top));
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("grAb"), offsets, sizeof offsets);
  }
  for (int y = 0; y < p.height; ++y) png_write_row(png, bitmap + static_cast<ptrdiff_t>(y) * p.stride);
  png_write_end(png, info);
  return true;
}

}  // namespace

bool IsPngName(const char* name) {
  const size_t length = std::strlen(name);
  if (length < 4) return false;
  const char* end = name + length - 4;
  return end[0] == '.' && std::toupper(static_cast<unsigned char>(end[1])) == 'P' &&
         std::toupper(static_cast<unsigned char>(end[2])) == 'N' &&
         std::toupper(static_cast<unsigned char>(end[3])) == 'G';
}

bool EncodePng(const uint8_t* bitmap, const PngPicture& picture, std::vector<uint8_t>& out) {
  out.clear();
  if (picture.width < 1 || picture.width > kPngMaxSide || picture.height < 1 || picture.height > kPngMaxSide ||
      picture.stride < picture.width || picture.palette == nullptr)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, StopOnError, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool encoded = info != nullptr && Encode(png, info, bitmap, picture, &out);
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  return encoded;
}

bool WritePngFile(const char* name, const uint8_t* bitmap, const PngPicture& picture) {
  std::vector<uint8_t> bytes;
  if (!EncodePng(bitmap, picture, bytes)) return false;
  auto file = DosFile::Open(name, "wb");
  if (!file) return false;
  bool written = file->Write(bytes.data(), bytes.size()) == bytes.size();
  written = file->Close() && written;
  // A cut-off PNG is no picture: a full disk leaves nothing behind.
  if (!written) platform::DosDelete(name);
  return written;
}

}  // namespace zeb
