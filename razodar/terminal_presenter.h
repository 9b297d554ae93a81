// The user's terminal as the PC's screen and keyboard: the pictures of mode
// 13h on the alternate screen, text mode on the ordinary one, any key in
// raw mode. Ctrl+C and other terminating signals give the terminal back.
#pragma once

#include <termios.h>

#include <memory>

#include "razodar/machine.h"
#include "razodar/terminal_graphics.h"

namespace razodar {

class TerminalPresenter : public Presenter {
 public:
  TerminalPresenter();
  ~TerminalPresenter() override;

  void ModeChanged(const Vga& vga) override;
  void Show(const VisibleScreen& screen) override;
  void WaitKey() override;

  // Leaves the picture screen; safe from a signal handler.
  void Restore();

 private:
  void Draw();

  std::unique_ptr<PictureRenderer> renderer_;
  VisibleScreen shown_;
  bool inGraphics_ = false;
  bool ended_ = false;
  termios savedModes_{};
};

}  // namespace razodar
