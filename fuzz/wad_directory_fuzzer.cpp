// The WAD directory reader on arbitrary files, then the classification of
// every entry the directory holds, as the browser does when the cursor
// passes over it.
#include "fuzz/fuzz_support.h"
#include "zeb/browser/classify.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/machine.h"

namespace {

zeb::platform::HeadlessPresenter* presenter = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zeb::fuzz::PrepareWorkspace();
  presenter = new zeb::platform::HeadlessPresenter;
  zeb::platform::Pc().SetPresenter(presenter);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zeb::fuzz::InputAsFile("F.WAD", data, size);
  zeb::OpenWad = zeb::platform::DosFile::Open("F.WAD", "rb");
  if (!zeb::OpenWad) std::abort();
  zeb::QuietLoad = 1;
  zeb::ReadPNames = 1;
  zeb::ReadWadDirectory();
  if (zeb::EntryCount < 0 || static_cast<size_t>(zeb::EntryCount) > size / 16) std::abort();
  for (int i = 0; i < zeb::EntryCount; ++i) {
    zeb::CurrentEntry = i;
    zeb::ClassifyEntry();
  }
  zeb::OpenWad.reset();
  return 0;
}
