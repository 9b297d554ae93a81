// The pace of a MUS score: its delays count units of 1/140 s, as the game
// plays them, and the player counts them in the real-time clock's periodic
// interrupts.
#pragma once

#include <cstdint>

namespace zeb {

constexpr uint64_t kMusUnitsPerSecond = 140;
constexpr uint64_t kMusInterruptsPerSecond = 1024;

}  // namespace zeb
