// The whole process `zeb -file freedoom2.wad` up to the end of its directory
// read (input closed, so the browser leaves at once), against `cat` of the
// same file, in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace {

const char* kWad = "/usr/share/games/doom/freedoom2.wad";

// Runs a program with stdin and stdout on /dev/null and waits for it.
void RunQuiet(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) == 0) {
    int status;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void BM_ZebFileDirectoryRead(benchmark::State& state) {
  for (auto _ : state) RunQuiet({ZEB_BINARY, "-file", kWad});
}
BENCHMARK(BM_ZebFileDirectoryRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatWholeWad(benchmark::State& state) {
  for (auto _ : state) RunQuiet({"/bin/cat", kWad});
}
BENCHMARK(BM_CatWholeWad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
