// Reading the open WAD in a batch over the marked resources. The marked
// resources mostly lie one after another in the file: while a WadReadAhead
// lives, their bytes come from pieces read ahead, instead of from a seek, a
// read and a look at the file's length for each one, and the sizes of the
// lumps from an index of the directory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zeb {

class WadReadAhead {
 public:
  WadReadAhead();
  ~WadReadAhead();
  WadReadAhead(const WadReadAhead&) = delete;
  WadReadAhead& operator=(const WadReadAhead&) = delete;

 private:
  bool outermost_;
};

// Reads up to size bytes of OpenWad from offset into out: the number read,
// fewer at the end of the file, 0 for a negative offset or without a WAD.
size_t ReadWad(int64_t offset, size_t size, uint8_t* out);
// The length of OpenWad.
int64_t WadLength();
// The size of the lump that starts at offset, as the first DrawPicture looks
// it up: the largest directory entry there (markers of size 0 may share the
// offset), or the rest of the file.
int32_t LumpSizeAt(int32_t offset);
// The size that DrawPicture takes for the lump at offset (LumpSizeAt), from
// an index of the directory instead of a search through it.
int32_t WadLumpSizeAt(int32_t offset);
// What was read ahead no longer holds: the open WAD or its directory has
// been written.
void ForgetWadReadAhead();

}  // namespace zeb
