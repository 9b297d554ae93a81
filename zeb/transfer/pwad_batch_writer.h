// Many lumps into one PWAD in a batch over the marked resources. Stored one
// at a time, every lump rewrites the whole directory behind its data, and
// the batch grows with the square of its length. While a PwadBatch lives,
// the lumps are collected instead: their data go into the file in large
// pieces, the directory once when the batch ends, or whenever the user is
// to be asked something. The file comes out byte for byte as the lumps give
// it one at a time, also where writes fail: a lump whose write fails leaves
// the PWAD as it was before that lump, and the batch's caller is told of it
// when the batch settles. The writer shows nothing itself.
#pragma once

#include <string>

#include "zeb/transfer/lump_appender.h"

namespace zeb {

// Tells the user of `failures` lumps whose write failed (the caller's
// "Error writing file!" for each).
using WriteFailureReporter = void (*)(int failures);

class PwadBatch {
 public:
  // The outermost batch's report tells of every failure of the batch.
  explicit PwadBatch(WriteFailureReporter report);
  // Without End, as when the program ends inside a batch: the PWAD is
  // finished all the same, without a report.
  ~PwadBatch();
  PwadBatch(const PwadBatch&) = delete;
  PwadBatch& operator=(const PwadBatch&) = delete;

  // Finishes and closes the PWAD; the failures not yet told are reported.
  void End();

 private:
  bool outermost_;
  bool ended_ = false;
};

bool PwadBatchRunning();

// PutLumpIntoPwad while a batch runs. When it fails, what the batch owes the
// user is reported first, so that the caller's message comes in its place.
StoreResult PutLumpIntoBatch(const std::string& pwadName, const char* lumpName, const LumpSource& source);

// PutLevelIntoPwad while a batch runs, likewise.
StoreResult PutLevelIntoBatch(const std::string& pwadName, const std::vector<NamedLump>& level);

// Before the user is asked anything in a batch: the PWAD on disk becomes a
// complete WAD, and the lumps whose write failed on the way are reported.
// Nothing happens outside a batch.
void SettlePwadBatch();

}  // namespace zeb
