/*
 * Feeds the machine keys from a queued script and records what the program does instead of showing
 * it. WaitForInput skips pauses and pushes the next key, or ESC once the script is used up;
 * PollInput spends pause polls before any key. Shutdown copies text memory, and RunCommand only
 * records the command and reports 0.
 */
#include "zeb/platform/headless_presenter.h"

#include <cstring>
#include <stdexcept>

namespace zeb::platform {

void HeadlessPresenter::AddKeys(const std::string& codes, bool alt) {
  for (unsigned char c : codes) AddKey(c, alt);
}

void HeadlessPresenter::WaitForInput(Machine& machine) {
  if (onKeyRead) onKeyRead(machine);
  while (!script_.empty() && script_.front().pausePolls >= 0) script_.pop_front();
  if (!script_.empty()) {
    machine.PushKey(script_.front().key.code, script_.front().key.alt);
    script_.pop_front();
    return;
  }
  if (++readsAfterEnd_ > 10000) throw std::runtime_error("program keeps reading keys after the input ended");
  machine.PushKey(27);
}

void HeadlessPresenter::PollInput(Machine& machine) {
  if (onPoll) onPoll(machine);
  // Scripted keys are there at once; an ended script does not press ESC here.
  while (!script_.empty() && script_.front().pausePolls >= 0) {
    // A pause of 2 makes two polls return empty; the third drops it and pushes the next key.
    if (script_.front().pausePolls-- > 0) return;
    script_.pop_front();
  }
  if (!script_.empty()) {
    machine.PushKey(script_.front().key.code, script_.front().key.alt);
    script_.pop_front();
  }
}

void HeadlessPresenter::Shutdown(Machine& machine) { std::memcpy(finalScreen_, machine.textMemory, kTextBytes); }

int HeadlessPresenter::RunCommand(Machine& machine, const std::string& program) {
  (void)machine;
  commands_.push_back(program);
  return 0;
}

}  // namespace zeb::platform
