// The PCX reader on arbitrary files: into the 320 x 200 work buffer, and
// into a bitmap of the image's own size.
#include "fuzz/fuzz_support.h"
#include "zeb/image/image_readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::fuzz::InputAsFile("F.PCX", data, size);
  zeb::ReadPcxFile(zeb::WorkBufferA.data());
  zeb::IndexedBitmap bitmap;
  zeb::ReadPcxImage("F.PCX", bitmap);
  return 0;
}
