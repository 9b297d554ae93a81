// A PNG named as the Infile of a picture import. It is read before the
// number prompts, since its size and its grAb offsets are their proposals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zeb/image/indexed_bitmap.h"
#include "zeb/image/png_reader.h"

namespace zeb {

struct PngInfile {
  enum class State { kNotPng, kRead, kUnreadable };
  State state = State::kNotPng;
  PngFacts facts;
  IndexedBitmap bitmap;  // the file's pixels at its own size
};

// Reads the named file when it is a PNG (by its signature, whatever its
// name), for the current picture or flat, in the open WAD's palette.
PngInfile ReadPngInfile(const char* name);

// What the user is told about the file before the prompts: the chunks left
// out for a bad CRC, offsets limited to 16 bits (picture imports only take
// offsets). Lines for ShowMessageLines; none when there is nothing to tell.
std::vector<std::string> PngNotes(const PngInfile& png, const char* name, bool picture);

// Puts the PNG's size and, when it has them, its offsets into the dialog's
// numbers and shows them.
void ProposePngNumbers(const PngInfile& png, int16_t& sizeX, int16_t& sizeY, int16_t& offsetX, int16_t& offsetY);

}  // namespace zeb
