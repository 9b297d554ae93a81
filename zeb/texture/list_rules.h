// The movement rules of the texture, patch and PNAMES lists: 22 rows on
// screen rows 2 to 23, the current item being top + row - 2. An empty list
// keeps the cursor on row 2.
#pragma once

#include <cstdint>

namespace zeb {

struct ListPosition {
  int32_t& top;
  int32_t& row;
  int count;

  int Current() const { return top + row - 2; }
  void Home();
  void End();
  void PageUp();
  // The texture list's page down: at the end of the list it stops on the
  // last item.
  void PageDown();
  // The PNAMES list's page down: nothing with fewer than 22 items.
  void PageDownPNames();
  void Up();
  void Down();
  // Brings a position kept from a longer list inside this one; the cursor
  // goes to the last item when it stood beyond it.
  void KeepInside();
  // Puts item i on the eleventh row where the list allows.
  void PlaceFound(int i);
  // Runs the movement key (scan code) given; false for any other key.
  bool Move(int key, bool pnamesPageDown = false);
};

}  // namespace zeb
