// The scratch file the writers build their output in before it takes the
// target's place (DosFile::Open always creates it afresh).
#pragma once

namespace zeb::platform {

inline constexpr char kTempFileName[] = "ZEB.TMP";

}  // namespace zeb::platform
