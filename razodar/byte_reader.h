// A file read byte by byte through a buffer of its own (no locking, no
// stat on open, unlike stdio).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace razodar {

class ByteReader {
 public:
  static constexpr int kEnd = -1;

  explicit ByteReader(const char* path) : fd_(open(path, O_RDONLY | O_CLOEXEC)) {}
  ~ByteReader() {
    if (fd_ >= 0) close(fd_);
  }
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  bool IsOpen() const { return fd_ >= 0; }

  // The next byte, or kEnd at the end of the file (or on a read error).
  int Next() {
    if (at_ == filled_ && !Refill()) return kEnd;
    return buffer_[at_++];
  }

  // Up to count bytes into out; how many there were.
  size_t Read(uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
      if (at_ == filled_ && !Refill()) break;
      size_t take = filled_ - at_ < count - done ? filled_ - at_ : count - done;
      for (size_t i = 0; i < take; ++i) out[done + i] = buffer_[at_ + i];
      at_ += take;
      done += take;
    }
    return done;
  }

 private:
  bool Refill() {
    ssize_t got;
    do {
      got = read(fd_, buffer_, sizeof buffer_);
    } while (got < 0 && errno == EINTR);
    at_ = 0;
    filled_ = got > 0 ? static_cast<size_t>(got) : 0;
    return filled_ > 0;
  }

  int fd_;
  uint8_t buffer_[16384];
  size_t at_ = 0, filled_ = 0;
};

}  // namespace razodar
