// The PNG reader on arbitrary files, as a picture (odd sizes) and as a flat
// (even sizes); what a file may inflate to is the reader's own limit.
#include "fuzz/fuzz_support.h"
#include "zeb/core/palettes.h"
#include "zeb/image/png_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::fuzz::InputAsFile("F.PNG", data, size);
  zeb::PngFacts facts;
  if (zeb::IsPngFile("F.PNG"))
    zeb::ReadPngFile("F.PNG", zeb::WorkBufferA.data(), zeb::DoomPalette8, (size & 1) != 0, facts);
  return 0;
}
