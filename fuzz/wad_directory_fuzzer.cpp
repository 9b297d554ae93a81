// The WAD directory reader on arbitrary files, then the classification of
// the entries the directory holds, as the browser does when the cursor
// passes over them. The same bytes are then the undo journal of a small WAD
// (G.WAD, the WAD of make_seeds.py's journal seeds): what the start and
// ALT+U read of a journal, and write back from it.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "zeb/browser/classify.h"
#include "zeb/core/wad_directory.h"
#include "zeb/journal/wad_journal.h"
#include "zeb/platform/headless_presenter.h"
#include "zeb/platform/machine.h"

namespace {

zeb::platform::HeadlessPresenter* presenter = nullptr;

// A PWAD of two lumps, "A" (bytes 0 to 15) and "B" ("xyz"), the directory
// at the end.
std::vector<uint8_t> JournalledWad() {
  std::vector<uint8_t> wad = {'P', 'W', 'A', 'D', 2, 0, 0, 0, 31, 0, 0, 0};
  for (uint8_t i = 0; i < 16; ++i) wad.push_back(i);
  wad.insert(wad.end(), {'x', 'y', 'z'});
  const uint8_t records[32] = {12, 0, 0, 0, 16, 0, 0, 0, 'A', 0, 0, 0, 0, 0, 0, 0,
                               28, 0, 0, 0, 3, 0, 0, 0, 'B', 0, 0, 0, 0, 0, 0, 0};
  wad.insert(wad.end(), records, records + sizeof records);
  return wad;
}

void ReadAsJournal(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> wad = JournalledWad();
  zeb::fuzz::InputAsFile("G.WAD", wad.data(), wad.size());
  zeb::fuzz::InputAsFile("G.ZUJ", data, size);
  auto file = zeb::platform::DosFile::Open("G.WAD", "rb+");
  if (!file) std::abort();
  zeb::journal::WadJournal journal;
  journal.Attach("G.WAD", file.get(), true);
  journal.Recover();
  for (int i = 0; i < 4 && journal.UndoLast().outcome == zeb::journal::UndoResult::kUndone; ++i) {
  }
  journal.Detach();
}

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
  ReadAsJournal(data, size);
  return 0;
}
