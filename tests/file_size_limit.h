// Writes past a file size fail as on a full disk, in the test process itself.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>

namespace zeb::testing {

// For the object's life: RLIMIT_FSIZE at the given bytes, SIGXFSZ ignored so
// that the write fails instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(int64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(bytes), saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_;
};

}  // namespace zeb::testing
