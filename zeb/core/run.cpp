#include "zeb/core/run.h"

#include <new>

#include "zeb/core/globals.h"
#include "zeb/journal/open_wad_journal.h"
#include "zeb/platform/zero_pages.h"

namespace zeb {

namespace {

// DOS's file list size; the list grows past it when a folder holds more.
constexpr size_t kFileListEntries = 1500;

ExitStatus exitStatus = kExitDone;
RunEnd runEnd = nullptr;

}  // namespace

ExitStatus RunExitStatus() { return exitStatus; }
void SetRunExitStatus(ExitStatus status) { exitStatus = status; }
void SetRunEnd(RunEnd end) { runEnd = end; }

void Terminate(int16_t code) {
  if (code == kErrorNoIwad) exitStatus = kExitNoWad;
  if (code == kErrorNoMemory) exitStatus = kExitFailed;
  if (runEnd != nullptr) runEnd(code);
  throw ProgramEnd{};
}

void TerminateFailed(ExitStatus status) {
  exitStatus = status;
  if (runEnd != nullptr) runEnd(0);
  throw ProgramEnd{};
}

bool SearchIwad() {
  for (const char* name : kIwadNames) {
    OpenWad = DosFile::Open(name, "rb+");
    if (!OpenWad) continue;
    AttachOpenWadJournal(name, OpenWad.get(), true);
    return true;
  }
  return false;
}

void AllocateWorkBuffers() {
  try {
    // Room for the file selector's records, taken without touching it: the
    // selector makes each record (zeroed) as it lists a file.
    FileList.clear();
    FileList.reserve(kFileListEntries);
    WorkBufferA = {};
    WorkBufferA = platform::ZeroPageBytes(kWorkBufferSize);
    WorkBufferB = {};
    WorkBufferB = platform::ZeroPageBytes(kWorkBufferSize);
    CopyBuffer = {};
    CopyBuffer = platform::ZeroPageBytes(kCopyBufferSize);
  } catch (const std::bad_alloc&) {
    Terminate(kErrorNoMemory);
  }
}

void ReleaseWorkBuffers() {
  FileList = {};
  WorkBufferA = {};
  WorkBufferB = {};
  CopyBuffer = {};
}

}  // namespace zeb
