// Many lumps into one PWAD in a batch over the marked resources. Stored one
// at a time, every lump rewrites the whole directory behind its data, and
// the batch grows with the square of its length. While a PwadBatch lives,
// the lumps are collected instead: their data go into the file in large
// pieces, the directory once when the batch ends, or whenever the user is
// to be asked something. The file comes out byte for byte as the lumps give
// it one at a time, also where writes fail: a lump whose write fails leaves
// the PWAD as it was before that lump, and gets its "Error writing file!".
#pragma once

#include <string>

#include "zeb/transfer/lump_appender.h"

namespace zeb {

class PwadBatch {
 public:
  PwadBatch();
  // Without End, as when the program ends inside a batch: the PWAD is
  // finished all the same, without messages.
  ~PwadBatch();
  PwadBatch(const PwadBatch&) = delete;
  PwadBatch& operator=(const PwadBatch&) = delete;

  // Finishes and closes the PWAD; the messages still owed are shown.
  void End();

 private:
  bool outermost_;
  bool ended_ = false;
};

bool PwadBatchRunning();

// PutLumpIntoPwad while a batch runs. When it fails, what the batch owes the
// user is shown first, so that the caller's message comes in its place.
StoreResult PutLumpIntoBatch(const std::string& pwadName, const char* lumpName, const LumpSource& source);

// PutLevelIntoPwad while a batch runs, likewise.
StoreResult PutLevelIntoBatch(const std::string& pwadName, const std::vector<NamedLump>& level);

// Before the user is asked anything in a batch: the PWAD on disk becomes a
// complete WAD, and every lump whose write failed on the way gets its
// message. Nothing happens outside a batch.
void SettlePwadBatch();

}  // namespace zeb
