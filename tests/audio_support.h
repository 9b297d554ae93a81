// Helpers of the tests of emulated time and sound: environment settings for
// one test, and the independent WAV readers (tests/wav_probe.py and others).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zeb::testing {

// Sets an environment variable (or unsets it for a null value) for the
// object's lifetime.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Runs tests/wav_probe.py with the arguments; its standard output.
std::string RunWavProbe(const std::vector<std::string>& arguments);
// Runs a Python script of tests/ with the arguments; its standard output.
std::string RunTestScript(const std::string& script, const std::vector<std::string>& arguments);

}  // namespace zeb::testing
