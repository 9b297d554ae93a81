// The razodar program as a process: what it shows (its screenshots), what
// it prints and its exit status. Keys come from a pipe, one per byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/razodar/pcx_fixture.h"

namespace razodar::testing {
namespace {

namespace fs = std::filesystem;
constexpr auto kPatience = std::chrono::seconds(30);

// A running razodar: standard input a pipe we write keys into, standard
// output and standard error collected, screenshots into shots.
class Razodar {
 public:
  Razodar(const fs::path& folder, std::vector<std::string> args, const fs::path& shots) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      close(in[0]), close(in[1]), close(out[0]), close(out[1]), close(err[0]), close(err[1]);
      if (chdir(folder.c_str()) != 0) _exit(127);
      setenv("RAZODAR_SCREENSHOT", shots.c_str(), 1);
      std::vector<char*> argv;
      args.insert(args.begin(), RAZODAR_BINARY);
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(RAZODAR_BINARY, argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    keys_ = in[1];
    output_ = out[0];
    errors_ = err[0];
  }
  ~Razodar() {
    if (keys_ >= 0) close(keys_);
    if (output_ >= 0) close(output_);
    if (errors_ >= 0) close(errors_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Key() { ASSERT_EQ(write(keys_, "k", 1), 1); }
  void EndInput() {
    close(keys_);
    keys_ = -1;
  }
  // Whether the process sits in a read of its (empty) input pipe.
  bool WaitingForKey() const { return WaitingInPipeRead(pid_); }
  static bool WaitingInPipeRead(pid_t pid) {
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    wchan >> where;
    return where.find("pipe_read") != std::string::npos;
  }
  // Ends the input, then the exit status and everything printed (the
  // little the program prints fits in the pipes, so they are read one
  // after the other).
  int Finish(std::string* printed = nullptr, std::string* errors = nullptr) {
    if (keys_ >= 0) EndInput();
    std::string text = ReadAll(output_), errorText = ReadAll(errors_);
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    if (printed != nullptr) *printed = text;
    if (errors != nullptr) *errors = errorText;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  static std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
  }

  pid_t pid_ = -1;
  int keys_ = -1, output_ = -1, errors_ = -1;
  bool reaped_ = false;
};

int CountShots(const fs::path& shots) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(shots)) count += entry.path().extension() == ".png";
  return count;
}

// Runs to the end with no keys (the end of input stands for them).
int RunToEnd(const fs::path& folder, std::vector<std::string> args, const fs::path& shots,
             std::string* printed = nullptr, std::string* errors = nullptr) {
  Razodar run(folder, std::move(args), shots);
  return run.Finish(printed, errors);
}

int RunPython(const std::string& arguments) {
  std::string command = "/usr/bin/python3 " RAZODAR_SOURCE_DIR "/tests/tools/razodar_pictures.py " + arguments;
  return std::system(command.c_str());
}

// A picture of one colour, with the fixture palette.
PcxBytes Plain(int width, int height, uint8_t colour) {
  return PcxBytes::Header(width, height).Pixels(std::vector<uint8_t>(static_cast<size_t>(width * height), colour))
      .Palette();
}

class RazodarProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(shots_.path() / "shots"); }
  fs::path Shots() const { return shots_.path() / "shots"; }

  ScratchFolder folder_;
  ScratchFolder shots_;
};

TEST_F(RazodarProgramTest, ShowsPicturesOfOtherProgramsAndZebsExportAsPilDecodesThem) {
  // PIL's files (320 x 200, 320 x 201, 1 x 1, odd width, no palette after
  // one with a palette), netpbm's, and zeb's export of Freedoom pictures.
  ASSERT_EQ(RunPython("make " + folder_.path().string()), 0);
  ASSERT_EQ(RunToEnd(folder_.path(), {"*.pcx"}, Shots()), 0);
  EXPECT_EQ(RunPython("check " + folder_.path().string() + " " + Shots().string()), 0);
}

TEST_F(RazodarProgramTest, UsageWithoutArgument) {
  std::string printed;
  EXPECT_EQ(RunToEnd(folder_.path(), {}, Shots(), &printed), 1);
  EXPECT_EQ(printed, std::string("\nUsage ") + RAZODAR_BINARY +
                         " <pcx-file(s)>\n"
                         "\t<pcx-file(s)> this may be the full filename of the pcx file, or\n"
                         "\t\twildcards such as *.pcx SAM*.pcx SAM???.pcx, etc.\n");
}

TEST_F(RazodarProgramTest, FirstFailingFileEndsTheProgramWithItsCode) {
  PcxBytes shortHeader = Plain(2, 2, 1);
  shortHeader.bytes.resize(100);
  PcxBytes shortPalette = Plain(2, 2, 1);
  shortPalette.bytes.resize(shortPalette.bytes.size() - 10);
  struct Case {
    PcxBytes bad;
    int code;
  };
  const Case cases[] = {
      {shortHeader, 2},
      {Plain(2, 2, 1).Byte(3, 4), 3},
      {PcxBytes::Header(8, 8).Fill(20, 1), 4},
      {shortPalette, 4},
      {PcxBytes::Header(2, 2).Fill(4, 1), 5},
      {Plain(2, 401, 1), 6},
  };
  for (const Case& c : cases) {
    ScratchFolder folder, shots;
    Plain(4, 4, 1).WriteTo(folder / "a.pcx");
    c.bad.WriteTo(folder / "b.pcx");
    Plain(4, 4, 2).WriteTo(folder / "c.pcx");
    std::string printed;
    EXPECT_EQ(RunToEnd(folder.path(), {"*.pcx"}, shots.path(), &printed), c.code);
    EXPECT_EQ(printed, "Error " + std::to_string(c.code) + " reading 'b.pcx'\n");
    EXPECT_EQ(CountShots(shots.path()), 1) << "only the file before the failing one is shown; code " << c.code;
  }
}

TEST_F(RazodarProgramTest, PatternMatchingNothingEndsQuietly) {
  Plain(4, 4, 1).WriteTo(folder_ / "a.gif");
  std::string printed;
  EXPECT_EQ(RunToEnd(folder_.path(), {"*.pcx"}, Shots(), &printed), 0);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(CountShots(Shots()), 0);
}

// Colours of the top-left pixels of screenshots, read back by PIL in one
// run (-1 for a file it cannot read).
std::vector<int> ShotColours(const fs::path& folder, const std::vector<std::string>& names) {
  std::string command = "/usr/bin/python3 -c \"import sys; from PIL import Image\n"
                        "for p in sys.argv[1:]:\n"
                        "  try: print(Image.open(p).getpixel((0, 0)))\n"
                        "  except Exception: print(-1)\" ";
  for (const std::string& name : names) command += " '" + (folder / name).string() + "'";
  std::vector<int> colours;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return colours;
  int colour;
  while (std::fscanf(pipe, "%d", &colour) == 1) colours.push_back(colour);
  pclose(pipe);
  return colours;
}

int ShotColour(const fs::path& png) {
  const std::vector<int> colours = ShotColours(png.parent_path(), {png.filename().string()});
  return colours.size() == 1 ? colours[0] : -1;
}

// Whether /proc tells that a process waits in a pipe read: a child that
// reads an empty pipe is watched for a while.
bool SystemShowsPipeWaits() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t child = fork();
  if (child == 0) {
    char byte;
    close(fds[1]);
    _exit(static_cast<int>(read(fds[0], &byte, 1)));
  }
  close(fds[0]);
  bool shown = false;
  for (int i = 0; i < 500 && !shown; ++i) {
    shown = Razodar::WaitingInPipeRead(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  close(fds[1]);
  waitpid(child, nullptr, 0);
  return shown;
}

TEST_F(RazodarProgramTest, OneFilePerKeyInNameOrderWithoutRegardToCase) {
  Plain(4, 4, 30).WriteTo(folder_ / "c.Pcx");
  Plain(4, 4, 10).WriteTo(folder_ / "A1.PCX");
  Plain(4, 4, 20).WriteTo(folder_ / "b.pcx");
  Plain(4, 4, 99).WriteTo(folder_ / "A1.GIF");
  Plain(4, 4, 99).WriteTo(folder_ / ".hidden.pcx");
  fs::create_directory(folder_ / "d.pcx");
  if (!SystemShowsPipeWaits()) GTEST_SKIP() << "the system does not say where a process waits";
  Razodar run(folder_.path(), {"*.PCX"}, Shots());
  for (int shown = 1; shown <= 3; ++shown) {
    // Once the program waits for a key it has shown exactly one more file.
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!run.WaitingForKey() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(run.WaitingForKey());
    EXPECT_EQ(CountShots(Shots()), shown);
    run.Key();
    // The key is taken before the next file is drawn.
    while (run.WaitingForKey() && CountShots(Shots()) == shown && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(run.Finish(), 0);
  ASSERT_EQ(CountShots(Shots()), 3);
  EXPECT_EQ(ShotColours(Shots(), {"razodar-0001.png", "razodar-0002.png", "razodar-0003.png"}),
            (std::vector<int>{10, 20, 30}));
}

TEST_F(RazodarProgramTest, FilesAreOpenedInThePatternsFolder) {
  fs::create_directory(folder_ / "pics");
  Plain(4, 4, 1).WriteTo(folder_ / "pics" / "a.pcx");
  PcxBytes::Header(2, 2).Byte(1, 3).WriteTo(folder_ / "pics" / "b.pcx");
  // Same names in the current folder must not be taken instead.
  Plain(4, 4, 1).WriteTo(folder_ / "b.pcx");
  std::string printed;
  EXPECT_EQ(RunToEnd(folder_.path(), {"pics/*.pcx"}, Shots(), &printed), 3);
  EXPECT_EQ(printed, "Error 3 reading 'pics/b.pcx'\n");
  EXPECT_EQ(CountShots(Shots()), 1);
}

TEST_F(RazodarProgramTest, PatternFolderAndNamesWithoutRegardToCaseLinksFollowed) {
  fs::create_directories(folder_ / "pics");
  fs::create_directories(folder_ / "elsewhere");
  Plain(4, 4, 20).WriteTo(folder_ / "pics" / "B.PCX");
  Plain(4, 4, 10).WriteTo(folder_ / "pics" / "a.pcx");
  Plain(4, 4, 30).WriteTo(folder_ / "elsewhere" / "real.pcx");
  fs::create_symlink("../elsewhere/real.pcx", folder_ / "pics" / "c.pcx");
  std::string printed;
  EXPECT_EQ(RunToEnd(folder_.path(), {"PICS/*.PCX"}, Shots(), &printed), 0);
  EXPECT_EQ(printed, "");
  ASSERT_EQ(CountShots(Shots()), 3);
  EXPECT_EQ(ShotColours(Shots(), {"razodar-0001.png", "razodar-0002.png", "razodar-0003.png"}),
            (std::vector<int>{10, 20, 30}));
}

TEST_F(RazodarProgramTest, ScreenshotNumbersContinueAfterTheHighest) {
  Plain(4, 4, 10).WriteTo(folder_ / "a.pcx");
  Plain(4, 4, 20).WriteTo(folder_ / "b.pcx");
  for (const char* name : {"razodar-0002.png", "razodar-0007.png", "razodar-x.png", "other-0050.png"})
    std::ofstream(Shots() / name) << "kept";
  EXPECT_EQ(RunToEnd(folder_.path(), {"*.pcx"}, Shots()), 0);
  EXPECT_FALSE(fs::exists(Shots() / "razodar-0001.png"));
  EXPECT_EQ(ShotColours(Shots(), {"razodar-0008.png", "razodar-0009.png"}), (std::vector<int>{10, 20}));
  EXPECT_EQ(CountShots(Shots()), 6);
}

TEST_F(RazodarProgramTest, MissingScreenshotFolderIsMadeOrReported) {
  Plain(4, 4, 10).WriteTo(folder_ / "a.pcx");
  Plain(4, 4, 20).WriteTo(folder_ / "b.pcx");
  const fs::path made = Shots() / "new" / "deeper";
  std::string printed, errors;
  EXPECT_EQ(RunToEnd(folder_.path(), {"*.pcx"}, made, &printed, &errors), 0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(CountShots(made), 2);
  EXPECT_EQ(ShotColour(made / "razodar-0001.png"), 10);

  // Below a file no folder can be made: said once, and every picture is
  // still shown.
  std::ofstream(Shots() / "file") << "x";
  const fs::path impossible = Shots() / "file" / "shots";
  EXPECT_EQ(RunToEnd(folder_.path(), {"*.pcx"}, impossible, &printed, &errors), 0);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(errors.rfind("razodar: cannot create the screenshot folder '" + impossible.string() + "': ", 0), 0u)
      << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
}  // namespace razodar::testing
