// Runs another program the way a user would, one process, and measures it:
// the benchmarks compare ZEB with peers and with cp this way.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace zeb::bench {

struct Times {
  double wall = 0, cpu = 0;  // seconds; cpu is user + system time of the child
  Times& operator+=(const Times& other) {
    wall += other.wall;
    cpu += other.cpu;
    return *this;
  }
};

// Wall and processor time of command run in folder with standard input from
// a file and its output dropped.
inline Times RunChild(const std::vector<std::string>& command, const std::string& folder,
                      const std::string& input = "/dev/null") {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    int in = open(input.c_str(), O_RDONLY), out = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<std::string> copies = command;
    std::vector<char*> argv;
    for (std::string& part : copies) argv.push_back(part.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Times times;
  times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  times.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return times;
}

}  // namespace zeb::bench
