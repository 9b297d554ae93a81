// The WAD directory reader on arbitrary files, then the classification of
// the entries the directory holds, as the browser does when the cursor
// passes over them.
#include "fuzz/fuzz_support.h"
#include "zeb/core/wad_directory.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/machine.h"
#include "zeb/ui/classify.h"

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
  // Each entry is classified on its own, at a seek and a read of its lump:
  // the first entries and the last ones (the directory's two ends) stand
  // for the rest of a long directory.
  constexpr int kFirst = 48, kLast = 16;
  for (int i = 0; i < zeb::EntryCount; ++i) {
    if (i == kFirst && zeb::EntryCount - kLast > i) i = zeb::EntryCount - kLast;
    zeb::CurrentEntry = i;
    zeb::ClassifyEntry();
  }
  zeb::OpenWad.reset();
  return 0;
}
