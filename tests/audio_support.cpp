/*
 * Runs a Python script of tests/ through popen and returns what it printed, throwing runtime_error
 * when it cannot start or exits nonzero; ScopedEnvironment saves a variable's value before
 * changing it and restores or unsets it on destruction.
 */
#include "tests/audio_support.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace zeb::testing {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : name_(name) {
  // Copied into old_ before setenv, which may invalidate the string getenv returned; a variable
  // that is set but empty is restored, not unset.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value != nullptr)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (old_)
    setenv(name_.c_str(), old_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

std::string RunWavProbe(const std::vector<std::string>& arguments) { return RunTestScript("wav_probe.py", arguments); }

std::string RunTestScript(const std::string& script, const std::vector<std::string>& arguments) {
  std::string command = "/usr/bin/python3 '" ZEB_SOURCE_DIR "/tests/" + script + "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + script);
  std::string output;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  if (pclose(pipe) != 0) throw std::runtime_error(script + " failed: " + output);
  return output;
}

}  // namespace zeb::testing
