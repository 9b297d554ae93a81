// The seam between the emulated machine and whatever shows it: a terminal, a
// test, a pipe. The machine calls these; presenters never call the program.
#pragma once

#include <string>
#include <string_view>

namespace zeb::platform {

class Machine;

class Presenter {
 public:
  virtual ~Presenter() = default;

  // Called when the program reads a key and the buffer is empty: show the
  // machine and put at least one key into its buffer.
  virtual void WaitForInput(Machine& machine) = 0;
  // Non-blocking: move any keys that have arrived into the machine's buffer.
  virtual void PollInput(Machine& machine) { (void)machine; }
  // Show the current state without waiting.
  virtual void Refresh(Machine& machine) { (void)machine; }
  // Console output printed while the program does not own the screen.
  virtual void ConsoleOutput(std::string_view cp437) = 0;
  // Whether that output reaches a terminal, where a line counting the work
  // done may be rewritten in place; a file or a pipe gets no such line.
  virtual bool ConsoleIsTerminal() const { return false; }
  // The program moved the console cursor while it does not own the screen;
  // the cursor now stands at machine.cursorColumn/cursorRow.
  virtual void ConsoleCursorMoved(Machine& machine, int fromColumn, int fromRow);
  // The program ends: give the display back as it was found.
  virtual void Shutdown(Machine& machine) { (void)machine; }
  // Runs an interactive command interpreter; returns when it ends.
  virtual int RunCommand(Machine& machine, const std::string& program);
};

}  // namespace zeb::platform
