// Every change zeb makes to the open WAD, killed with SIGKILL before and
// after each write (and each cut) of any file, in a child process: the next
// start finds the WAD exactly as before the change or exactly as after it,
// never a third state, and its history still undoes what it holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/undo_support.h"
#include "zeb/platform/dos_file.h"

namespace zeb::testing {
namespace {

namespace fs = std::filesystem;

// The child's kill switch: the write (counted from 1) at which it dies,
// before the write is made or once it has reached the file.
int killAt = 0;
bool killAfter = false;
int writesSeen = 0;

void KillAtWrite(platform::DosFile& file, bool after) {
  if (after != killAfter || ++writesSeen < killAt) return;
  if (after) file.Flush();
  raise(SIGKILL);
}

// A change the test kills: how to set up its folder and how to run it.
struct KilledRun {
  std::string name;
  std::function<void(const ScratchDir&)> prepare;  // the folder before the run
  std::function<void(const ScratchDir&)> run;      // the run that is killed
};

void Folder(const ScratchDir& dir) {
  const Bytes iwad = SmallFreedoomIwad();
  dir.Write("DOOM2.WAD", iwad);
  dir.Write("SPRITES.WAD", MergePwad(iwad));
  WriteDefaultConfig(dir);
}

void RunChangeIn(const ScratchDir& dir, const WadChange& change) {
  Driver driver(dir);
  if (change.keys) {
    change.keys(driver);
    driver.Run();
  } else {
    driver.Run(change.arguments);
  }
}

std::vector<KilledRun> KilledRuns() {
  std::vector<KilledRun> runs;
  for (const WadChange& change : WadChanges()) {
    runs.push_back({change.name,
                    [change](const ScratchDir& dir) {
                      Folder(dir);
                      change.Prepare(dir);
                    },
                    [change](const ScratchDir& dir) { RunChangeIn(dir, change); }});
  }
  // The undo itself, in the browser and from the command line.
  auto changed = [](const ScratchDir& dir) {
    Folder(dir);
    Driver driver(dir);
    driver.Keys("demo1   -");
    driver.Run();
  };
  runs.push_back({"ALT+U", changed, [](const ScratchDir& dir) {
                    Driver driver(dir);
                    driver.Alt('u');
                    driver.Run();
                  }});
  runs.push_back({"-restore", [](const ScratchDir& dir) {
                    Folder(dir);
                    Driver(dir).Run({"-merge", "sprites.wad"});
                  },
                  [](const ScratchDir& dir) { Driver(dir).Run({"-restore"}); }});
  runs.push_back({"-undo of a merge", [](const ScratchDir& dir) {
                    Folder(dir);
                    Driver(dir).Run({"-merge", "sprites.wad"});
                  },
                  [](const ScratchDir& dir) { Driver(dir).Run({"-undo"}); }});
  return runs;
}

// Runs the change in a child killed at write killAt; false when the run
// ended first (fewer writes).
bool KilledChild(const ScratchDir& dir, const KilledRun& run, int at, bool after) {
  std::fflush(nullptr);
  const pid_t child = fork();

  if (child == 0) {
    killAt = at;
    killAfter = after;
    writesSeen = 0;
    platform::SetWriteObserver(KillAtWrite);
    run.run(dir);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);

  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
  }
  return WIFSIGNALED(status);
}

struct Files {
  Bytes iwad, pwad;
};

Files Read(const ScratchDir& dir) { return {dir.Read("DOOM2.WAD"), dir.Read("SPRITES.WAD")}; }

// Whether the run touched the files: a journal, or bytes that changed.
bool Touched(const ScratchDir& dir, const Files& before) {
  return fs::exists(dir / "DOOM2.ZUJ") || fs::exists(dir / "SPRITES.ZUJ") || dir.Read("DOOM2.WAD") != before.iwad ||
         dir.Read("SPRITES.WAD") != before.pwad;
}

// Whether a WAD's header and directory point inside the file: its records
// and the data they name.
bool PointsInside(const Bytes& wad) {
  if (wad.size() < 12) return false;
  const int64_t count = static_cast<int32_t>(GetU32(wad, 4)), directory = static_cast<int32_t>(GetU32(wad, 8));
  const int64_t size = static_cast<int64_t>(wad.size());
  if (count < 0 || directory < 12 || directory + 16 * count > size) return false;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t offset = static_cast<int32_t>(GetU32(wad, static_cast<size_t>(directory + 16 * i)));
    const int64_t length = static_cast<int32_t>(GetU32(wad, static_cast<size_t>(directory + 16 * i + 4)));
    if (offset < 0 || length < 0 || offset + length > size) return false;
  }
  return true;
}

// The next start puts each file right (the PWAD where it is opened), and
// reads the directory of what it put right.
void Restart(const ScratchDir& dir) {
  const RunResult start = Driver(dir).Run();
  const std::string reading = "\360 Reading " + std::to_string(ParseWad(dir.Read("DOOM2.WAD")).count) + " entries...";
  EXPECT_NE(start.console.find(reading), std::string::npos) << start.console;
  if (fs::exists(dir / "SPRITES.ZUJ")) Driver(dir).Run({"-file", "sprites.wad"});
}

// The files are each exactly before or after the run, and the history
// undoes a change that stands.
void ExpectBeforeOrAfter(const ScratchDir& dir, const KilledRun& run, const Files& before, const Files& after) {
  const Files found = Read(dir);
  const bool iwadBefore = found.iwad == before.iwad, iwadAfter = found.iwad == after.iwad;
  const bool pwadBefore = found.pwad == before.pwad, pwadAfter = found.pwad == after.pwad;
  ASSERT_TRUE(iwadBefore || iwadAfter);
  ASSERT_TRUE(pwadBefore || pwadAfter);
  const bool undoes = run.name == "ALT+U" || run.name == "-undo of a merge";
  if (iwadAfter && !iwadBefore && !undoes) {
    Driver(dir).Run({"-undo"});
    ASSERT_TRUE(dir.Read("DOOM2.WAD") == before.iwad);
  }
  if (pwadAfter && !pwadBefore) {
    Driver(dir).Run({"-undo", "sprites.wad"});
    ASSERT_TRUE(dir.Read("SPRITES.WAD") == before.pwad);
  }
}

struct Outcomes {
  Files before, after;
};

Outcomes BeforeAndAfter(const KilledRun& run) {
  ScratchDir dir;
  run.prepare(dir);
  Outcomes outcomes;
  outcomes.before = Read(dir);
  run.run(dir);
  outcomes.after = Read(dir);
  return outcomes;
}

TEST(UndoCrashTest, KilledAtAnyWriteTheWadIsBeforeOrAfterAndItsHistoryHolds) {
  int points = 0, touching = 0;
  for (const KilledRun& run : KilledRuns()) {
    SCOPED_TRACE(run.name);
    const Outcomes outcomes = BeforeAndAfter(run);
    ASSERT_TRUE(outcomes.before.iwad != outcomes.after.iwad || outcomes.before.pwad != outcomes.after.pwad);
    int runPoints = 0;
    for (bool afterWrite : {false, true}) {
      for (int at = 1;; ++at) {
        ScratchDir dir;
        run.prepare(dir);
        if (!KilledChild(dir, run, at, afterWrite)) break;
        ++runPoints;
        if (!Touched(dir, outcomes.before)) continue;
        ++touching;
        SCOPED_TRACE(::testing::Message() << "write " << at << (afterWrite ? " done" : " not made"));
        // Even before the next start, nothing points outside the files.
        EXPECT_TRUE(PointsInside(dir.Read("DOOM2.WAD")));
        EXPECT_TRUE(PointsInside(dir.Read("SPRITES.WAD")));
        Restart(dir);
        ExpectBeforeOrAfter(dir, run, outcomes.before, outcomes.after);
        if (HasFatalFailure()) return;
      }
    }
    std::printf("[ kill points ] %-26s %d\n", run.name.c_str(), runPoints);
    EXPECT_GT(runPoints, 4);
    points += runPoints;
  }
  std::printf("[ kill points ] all %d, of which %d with the WAD or its journal touched\n", points, touching);
  EXPECT_GE(touching, 150);
}

// The putting right is itself killed at each of its writes, for changes
// killed half-way: the start after that still finds before or after.
TEST(UndoCrashTest, RecoveryKilledAtAnyWriteIsFinishedByTheNextStart) {
  const KilledRun restart{"restart", {}, [](const ScratchDir& dir) { Driver(dir).Run(); }};
  int points = 0;
  for (const KilledRun& run : KilledRuns()) {
    // A change with bytes kept beside the directory, and an undo.
    if (run.name != "F5 in place" && run.name != "ALT+U") continue;
    SCOPED_TRACE(run.name);
    const Outcomes outcomes = BeforeAndAfter(run);
    for (int at = 1;; ++at) {
      // The change killed before write at; when it left something to put
      // right, the start that puts it right is killed at each of its writes.
      ScratchDir probe;
      run.prepare(probe);
      if (!KilledChild(probe, run, at, true)) break;
      for (int recoveryAt = 1;; ++recoveryAt) {
        ScratchDir dir;
        run.prepare(dir);
        KilledChild(dir, run, at, true);
        if (!KilledChild(dir, restart, recoveryAt, false)) break;
        ++points;
        SCOPED_TRACE(::testing::Message() << "change killed after write " << at << ", start before write "
                                          << recoveryAt);
        Restart(dir);
        ExpectBeforeOrAfter(dir, run, outcomes.before, outcomes.after);
        if (HasFatalFailure()) return;
      }
    }
  }
  std::printf("[ kill points ] starts killed while putting right: %d\n", points);
  EXPECT_GE(points, 20);
}

// A delete killed once the WAD has taken it but before the journal holds
// it as complete: the next start puts the WAD back and says so on the
// status line and the console, once.
TEST(UndoCrashTest, StartAfterACrashSaysOnceWhatItPutBack) {
  const KilledRun run = KilledRuns().front();
  ASSERT_EQ(run.name, "delete");
  ScratchDir dir;
  for (int at = 1;; ++at) {
    run.prepare(dir);
    ASSERT_TRUE(KilledChild(dir, run, at, true));
    if (dir.Read("DOOM2.WAD") != SmallFreedoomIwad()) break;
  }
  for (int start = 0; start < 2; ++start) {
    Driver driver(dir);
    ScreenRecorder recorder(driver);
    const RunResult result = driver.Run();
    ASSERT_FALSE(recorder.shots.empty()) << result.console;
    const std::string line = Text(recorder.shots[0], 27, 4, 49);
    const std::string console = "\360 DOOM2.WAD: the unfinished delete of DEMO1 was undone after a crash.\n";
    if (start == 0) {
      EXPECT_EQ(line, "Put back: unfinished delete of DEMO1" + std::string(13, ' '));
      EXPECT_NE(result.console.find(console), std::string::npos) << result.console;
    } else {
      EXPECT_EQ(line, std::string(49, ' '));
      EXPECT_EQ(result.console.find("unfinished"), std::string::npos) << result.console;
    }
    EXPECT_EQ(dir.Read("DOOM2.WAD"), SmallFreedoomIwad());
  }
}

}  // namespace
}  // namespace zeb::testing
