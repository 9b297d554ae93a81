// The PC the viewer runs on: the VGA, the keyboard and the text console,
// with the presenter that makes them the user's terminal (or nothing, for
// tests) and the optional screenshot folder.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "razodar/screenshot.h"
#include "razodar/vga.h"

namespace razodar {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // After the BIOS changed the video mode.
  virtual void ModeChanged(const Vga& vga) { (void)vga; }
  // The screen as it stands while the program waits for a key.
  virtual void Show(const VisibleScreen& screen) { (void)screen; }
  // Blocks until a key; once the input has ended every call returns at once.
  virtual void WaitKey() {}
  // Text for the console (in text mode).
  virtual void Print(std::string_view text);
};

// Keys from standard input, one per byte; nothing drawn.
class StreamPresenter : public Presenter {
 public:
  void WaitKey() override;

 private:
  bool ended_ = false;
};

// The terminal presenter where standard input and output are terminals,
// else the stream presenter.
std::unique_ptr<Presenter> MakePresenter();

class Machine {
 public:
  explicit Machine(Presenter& presenter, std::string screenshotFolder = {})
      : presenter_(presenter), screenshots_(std::move(screenshotFolder)) {}

  Vga vga;

  void BiosSetMode(uint8_t mode) {
    vga.SetMode(mode);
    presenter_.ModeChanged(vga);
  }
  // The screen is shown (and saved) as it is, then a key is awaited.
  void WaitKey();
  void Print(std::string_view text) { presenter_.Print(text); }

 private:
  Presenter& presenter_;
  ScreenshotSink screenshots_;
  VisibleScreen screen_;
};

}  // namespace razodar
