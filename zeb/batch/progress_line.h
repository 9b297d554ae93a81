// A console line that counts the resources of a long batch run
// ("\360 Writing resource 1234 of 3649"), rewritten in place on a
// terminal; output that goes to a file or a pipe gets none of it.
#pragma once

#include <chrono>
#include <cstddef>

namespace zeb::batch {

class ProgressLine {
 public:
  // verb: "Writing", "Reading", ...; total: the resources to come.
  ProgressLine(const char* verb, size_t total);
  // Ends the line, when it was shown.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Resource done (from 1) is being worked on. The line is redrawn a few
  // times a second, not for every resource.
  void Show(size_t done);
  // Leaves the line showing the last count and goes to the next line.
  void End();

 private:
  void Draw(size_t done);
  const char* verb_;
  size_t total_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace zeb::batch
