#include "zeb/image/png_reader.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "zeb/core/globals.h"
#include "zeb/image/png_palette.h"

namespace zeb {

namespace {

// The 320 x 200 bitmap of ReadPngFile.
constexpr int kWorkWidth = 320;
constexpr int kWorkHeight = 200;
// Ancillary chunks other than grAb are skipped unread; these bound what one
// may cost even so.
constexpr png_alloc_size_t kChunkBytesLimit = 64 * 1024;
constexpr png_uint_32 kChunkCountLimit = 64;
// A pixel less opaque than this is transparent.
constexpr int kOpaqueFrom = 128;
// How far a palette entry may lie from the game's and still count as it:
// files made from the 6-bit palette (GIF, PCX, screen grabs, this program's
// PNGs of old) carry its values scaled back in different ways, each within
// 3 of the game's.
constexpr int kPaletteTolerance = 4;

const uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

// Whether the chunks the reader takes something from arrived intact.
// libpng checks every CRC, but a mismatch in an ancillary chunk only warns:
// it drops a damaged tRNS, and hands a damaged grAb to ReadUserChunk all the
// same (having read its CRC first). The bytes pass here as libpng reads
// them; its I/O state says which part of a chunk they are.
class ChunkCheck {
 public:
  void Saw(png_const_structrp png, const uint8_t* data, size_t length) {
    switch (png_get_io_state(png) & PNG_IO_MASK_LOC) {
      case PNG_IO_CHUNK_HDR:
        // The length, then the type.
        for (size_t i = 0; i < length && filled_ < 8; ++i) header_[filled_++] = data[i];
        if (filled_ == 8) {
          filled_ = 0;
          std::memcpy(type_, header_ + 4, 4);
          watched_ = std::memcmp(type_, "grAb", 4) == 0 || std::memcmp(type_, "tRNS", 4) == 0;
          crc_ = crc32(crc32(0, nullptr, 0), type_, 4);
        }
        break;
      case PNG_IO_CHUNK_DATA:
        if (watched_) crc_ = crc32(crc_, data, static_cast<uInt>(length));
        break;
      case PNG_IO_CHUNK_CRC:
        for (size_t i = 0; i < length && filled_ < 4; ++i) header_[filled_++] = data[i];
        if (filled_ == 4) {
          filled_ = 0;
          const uint32_t stored =
              static_cast<uint32_t>(header_[0]) << 24 | header_[1] << 16 | header_[2] << 8 | header_[3];
          lastIntact_ = !watched_ || stored == crc_;
          if (!lastIntact_ && std::memcmp(type_, "tRNS", 4) == 0) damagedTransparency_ = true;
        }
        break;
      default: break;
    }
  }
  // Whether the chunk whose CRC was read last is intact (one not watched
  // counts as intact).
  bool LastChunkIntact() const { return lastIntact_; }
  bool DamagedTransparency() const { return damagedTransparency_; }

 private:
  uint8_t header_[8] = {};
  size_t filled_ = 0;
  uint8_t type_[4] = {};
  bool watched_ = false;
  uLong crc_ = 0;
  bool lastIntact_ = true;
  bool damagedTransparency_ = false;
};

// The game colour closest to a colour (squared distance in 8-bit RGB, the
// lowest index on a tie): a colour of the palette keeps its own index.
class NearestGameColour {
 public:
  NearestGameColour(const uint8_t* palette, bool picture) : skipTransparent_(picture) {
    std::copy(palette, palette + 768, rgb_);
  }
  uint8_t operator()(uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t key = static_cast<uint32_t>(r) << 16 | g << 8 | b;
    if (auto known = found_.find(key); known != found_.end()) return known->second;
    int best = -1, bestDistance = 0;
    for (int i = 0; i < 256; ++i) {
      if (skipTransparent_ && i == kPngTransparentIndex) continue;
      const int dr = r - rgb_[i * 3], dg = g - rgb_[i * 3 + 1], db = b - rgb_[i * 3 + 2];
      const int distance = dr * dr + dg * dg + db * db;
      if (best < 0 || distance < bestDistance) best = i, bestDistance = distance;
    }
    found_.emplace(key, static_cast<uint8_t>(best));
    return static_cast<uint8_t>(best);
  }

 private:
  uint8_t rgb_[768];
  bool skipTransparent_;
  std::unordered_map<uint32_t, uint8_t> found_;
};

// Whether the file's palette is the game's, entry for entry: then its
// indices stand. Entry 247 is left out, since its colour is only the
// background of the screen the picture was shown on.
bool IsGamePalette(const png_color* plte, int plteCount, const uint8_t* palette) {
  for (int i = 0; i < plteCount; ++i) {
    if (i == kPngTransparentIndex) continue;
    const png_color& c = plte[i];
    const int have[3] = {c.red, c.green, c.blue};
    for (int k = 0; k < 3; ++k)
      if (std::abs(have[k] - palette[i * 3 + k]) > kPaletteTolerance) return false;
  }
  return true;
}

// What the libpng part of the decoding needs and leaves: the rows come out
// as palette indices or as 8-bit RGBA and go into the bitmap as game
// palette indices.
struct DecodedRows {
  DosFile* file = nullptr;
  PngFacts* facts = nullptr;
  ChunkCheck check;
  const uint8_t* palette = nullptr;  // the game's
  NearestGameColour* nearest = nullptr;
  IndexedBitmap* bitmap = nullptr;
  bool indexed = false;
  size_t rowBytes = 0;
  std::vector<uint8_t> rows;  // every row of an interlaced image, else one
  png_color plte[256] = {};
  int plteCount = 0;
  png_byte alpha[256] = {};
  int alphaCount = 0;
  uint8_t index[256] = {};  // an indexed file's entries as game indices
};

// One decoded row into the bitmap.
void MapRow(DecodedRows& decoded, const uint8_t* row, int y) {
  uint8_t* out = decoded.bitmap->Row(y);
  const int columns = decoded.bitmap->width;
  if (decoded.indexed) {
    for (int x = 0; x < columns; ++x) out[x] = decoded.index[row[x]];
    return;
  }
  NearestGameColour& nearest = *decoded.nearest;
  for (int x = 0; x < columns; ++x, row += 4)
    out[x] = row[3] < kOpaqueFrom ? kPngTransparentIndex : nearest(row[0], row[1], row[2]);
}

// An indexed file's entries as game indices: the same index where its
// palette is the game's, else the nearest colour; transparent ones 247.
void MapPalette(DecodedRows& decoded) {
  const bool game = IsGamePalette(decoded.plte, decoded.plteCount, decoded.palette);
  for (int i = 0; i < 256; ++i) {
    const int alpha = i < decoded.alphaCount ? decoded.alpha[i] : 255;
    const png_color colour = i < decoded.plteCount ? decoded.plte[i] : png_color{0, 0, 0};
    decoded.index[i] = alpha < kOpaqueFrom ? kPngTransparentIndex
                       : game             ? static_cast<uint8_t>(i)
                                          : (*decoded.nearest)(colour.red, colour.green, colour.blue);
  }
}

[[noreturn]] void StopOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromFile(png_structp png, png_bytep data, size_t length) {
  auto* decoded = static_cast<DecodedRows*>(png_get_io_ptr(png));
  if (decoded->file->Read(data, length) != length) png_error(png, "cut off");
  decoded->check.Saw(png, data, length);
}

int32_t BigEndian32(const uint8_t* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3]);
}

int16_t Clamped16(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX)); }

// grAb holds the offsets, unless its CRC says it is damaged; other
// ancillary chunks are dropped, an unknown critical one (0) makes the file
// unreadable.
int ReadUserChunk(png_structp png, png_unknown_chunkp chunk) {
  auto* decoded = static_cast<DecodedRows*>(png_get_user_chunk_ptr(png));
  PngFacts* facts = decoded->facts;
  if (std::memcmp(chunk->name, "grAb", 4) == 0 && chunk->size == 8) {
    if (!decoded->check.LastChunkIntact()) {
      facts->damagedGrab = true;
    } else {
      facts->hasOffsets = true;
      facts->storedLeft = BigEndian32(chunk->data);
      facts->storedTop = BigEndian32(chunk->data + 4);
      facts->left = Clamped16(facts->storedLeft);
      facts->top = Clamped16(facts->storedTop);
    }
  }
  const bool ancillary = (chunk->name[0] & 0x20) != 0;
  return ancillary ? 1 : 0;
}

// Everything libpng may leave by longjmp happens here, where no local has a
// destructor; the rows come out as palette indices or as 8-bit RGBA.
bool DecodeRows(png_structp png, png_infop info, DecodedRows* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, out, ReadFromFile);
  png_set_user_limits(png, kPngMaxSide, kPngMaxSide);
  png_set_chunk_cache_max(png, kChunkCountLimit);
  png_set_chunk_malloc_max(png, kChunkBytesLimit);
  // Text, colour profiles and the like are never inflated.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_read_user_chunk_fn(png, out, ReadUserChunk);
  png_read_info(png, info);
  // tRNS comes before the image: its CRC has been read by now.
  out->facts->damagedTransparency = out->check.DamagedTransparency();

  png_uint_32 width = 0, height = 0;
  int depth = 0, type = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &type, nullptr, nullptr, nullptr);
  out->facts->width = static_cast<int>(width);
  out->facts->height = static_cast<int>(height);
  out->indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (out->indexed) {
    png_set_packing(png);
    png_colorp colours = nullptr;
    if (png_get_PLTE(png, info, &colours, &out->plteCount) == 0) png_error(png, "no palette");
    out->plteCount = std::min(out->plteCount, 256);
    std::copy(colours, colours + out->plteCount, out->plte);
    png_bytep alpha = nullptr;
    if (!out->facts->damagedTransparency && png_get_tRNS(png, info, &alpha, &out->alphaCount, nullptr) != 0 &&
        alpha != nullptr) {
      out->alphaCount = std::clamp(out->alphaCount, 0, 256);
      std::copy(alpha, alpha + out->alphaCount, out->alpha);
    } else {
      out->alphaCount = 0;
    }
  } else {
    png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool keyed = !out->facts->damagedTransparency && png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (keyed) png_set_tRNS_to_alpha(png);
    png_set_gray_to_rgb(png);
    if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !keyed) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  out->rowBytes = png_get_rowbytes(png, info);
  if (out->rowBytes != static_cast<size_t>(width) * (out->indexed ? 1 : 4)) png_error(png, "unexpected layout");
  if (out->indexed) MapPalette(*out);

  // The libpng limits above keep width and height within kPngMaxSide.
  *out->bitmap = IndexedBitmap(static_cast<int>(width), static_cast<int>(height), kPngTransparentIndex);
  if (passes == 1) {
    // Row by row: an RGBA file needs no more than one of its rows at a time.
    out->rows.assign(out->rowBytes, 0);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, out->rows.data(), nullptr);
      MapRow(*out, out->rows.data(), static_cast<int>(y));
    }
  } else {
    // An interlaced image fills every row once per pass.
    out->rows.assign(out->rowBytes * height, 0);
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, out->rows.data() + y * out->rowBytes, nullptr);
    for (png_uint_32 y = 0; y < height; ++y)
      MapRow(*out, out->rows.data() + y * out->rowBytes, static_cast<int>(y));
  }
  // Also checks what follows the image, and finds a grAb placed after it.
  png_read_end(png, info);
  return true;
}

}  // namespace

bool IsPngFile(const char* name) {
  auto file = DosFile::Open(name, "rb");
  uint8_t head[sizeof kSignature];
  return file && file->Read(head, sizeof head) == sizeof head && std::memcmp(head, kSignature, sizeof head) == 0;
}

int ReadPngImage(const char* name, IndexedBitmap& bitmap, const uint8_t* palette, bool picture, PngFacts& facts) {
  facts = PngFacts{};
  bitmap = IndexedBitmap();
  auto file = DosFile::Open(name, "rb");
  if (!file) return -1;
  NearestGameColour nearest(palette, picture);
  DecodedRows decoded;
  decoded.file = file.get();
  decoded.facts = &facts;
  decoded.palette = palette;
  decoded.nearest = &nearest;
  decoded.bitmap = &bitmap;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopOnError, IgnoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool read = info != nullptr && DecodeRows(png, info, &decoded);
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  if (read) return 0;
  bitmap = IndexedBitmap();
  return -1;
}

int ReadPngFile(const char* name, uint8_t* bitmap, const uint8_t* palette, bool picture, PngFacts& facts) {
  IndexedBitmap image;
  if (ReadPngImage(name, image, palette, picture, facts) != 0) return -1;
  const int columns = std::min(image.width, kWorkWidth), rows = std::min(image.height, kWorkHeight);
  for (int y = 0; y < rows; ++y) std::memcpy(bitmap + y * kWorkWidth, image.Row(y), static_cast<size_t>(columns));
  return 0;
}

}  // namespace zeb
