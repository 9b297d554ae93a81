// The PCX reader on arbitrary files.
#include "fuzz/fuzz_support.h"
#include "zeb/image/image_readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::fuzz::InputAsFile("F.PCX", data, size);
  zeb::ReadPcxFile(zeb::WorkBufferA.data());
  return 0;
}
