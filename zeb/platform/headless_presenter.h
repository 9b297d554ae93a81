// A presenter without a person: keys come from a script, console output is
// collected, and every state stays readable through the machine. Tests drive
// the program with it.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "zeb/platform/machine.h"
#include "zeb/platform/presenter.h"

namespace zeb::platform {

class HeadlessPresenter : public Presenter {
 public:
  // Keys in DOS codes; with the script used up, every read gets ESC, as a
  // closed input does. A program that keeps reading after that is stuck, and
  // the presenter says so instead of spinning forever.
  void AddKeys(const std::string& codes, bool alt = false);
  void AddKey(uint8_t code, bool alt = false) { script_.push_back({KeyEvent{code, alt}, -1}); }
  void AddExtendedKey(uint8_t scan, bool alt = false) {
    AddKey(0, alt);
    AddKey(scan, alt);
  }
  // The next count polls for a waiting key (KeyWaiting) find none, as if the
  // user paused; a blocking read does not wait for them.
  void AddPause(int polls) { script_.push_back({KeyEvent{}, polls}); }

  void WaitForInput(Machine& machine) override;
  void PollInput(Machine& machine) override;
  void ConsoleOutput(std::string_view cp437) override { console_.append(cp437); }
  bool ConsoleIsTerminal() const override { return consoleIsTerminal; }
  // Whether the program is to take the console for a terminal.
  bool consoleIsTerminal = false;
  // The console log keeps only what the program printed.
  void ConsoleCursorMoved(Machine&, int, int) override {}
  void Shutdown(Machine& machine) override;
  int RunCommand(Machine& machine, const std::string& program) override;

  const std::string& console() const { return console_; }
  // Text memory as it was when the program ended.
  const uint8_t* finalScreen() const { return finalScreen_; }
  // Commands the program asked to run (the DOS shell).
  const std::deque<std::string>& commands() const { return commands_; }
  // Called with the machine at every key read, before the key is taken.
  std::function<void(Machine&)> onKeyRead;
  // Called with the machine at every poll for a waiting key.
  std::function<void(Machine&)> onPoll;

 private:
  struct ScriptItem {
    KeyEvent key;
    int pausePolls = -1;  // -1: a key; otherwise polls left in a pause
  };
  std::deque<ScriptItem> script_;
  std::string console_;
  std::deque<std::string> commands_;
  uint8_t finalScreen_[kTextBytes] = {};
  int readsAfterEnd_ = 0;
};

}  // namespace zeb::platform
