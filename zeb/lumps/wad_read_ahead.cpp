#include "zeb/lumps/wad_read_ahead.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include "zeb/core/globals.h"

namespace zeb {

namespace {

// Large enough that a piece holds a few dozen sprites, small enough to stay
// in the cache.
constexpr size_t kPieceSize = size_t{64} << 10;

struct ReadAhead {
  int depth = 0;
  const DosFile* file = nullptr;  // what the piece and the length were read from
  std::vector<uint8_t> piece;
  size_t pieceBytes = 0;
  int64_t pieceAt = 0;
  int64_t length = -1;
  // Offsets of the directory's entries, sorted, each with the largest size
  // there; empty until first needed.
  std::vector<std::pair<int32_t, int32_t>> sizes;

  void Forget() {
    file = nullptr;
    pieceBytes = 0;
    length = -1;
    sizes.clear();
  }
  // Whether the piece and the length still belong to the open WAD.
  bool Current() {
    if (file != OpenWad.get()) {
      Forget();
      file = OpenWad.get();
    }
    return depth > 0;
  }
};

ReadAhead& State() {
  static ReadAhead state;
  return state;
}

}  // namespace

WadReadAhead::WadReadAhead() : outermost_(State().depth++ == 0) {}

WadReadAhead::~WadReadAhead() {
  ReadAhead& state = State();
  --state.depth;
  if (outermost_) {
    state.Forget();
    state.piece = {};
  }
}

size_t ReadWad(int64_t offset, size_t size, uint8_t* out) {
  if (!OpenWad || offset < 0 || size == 0) return 0;
  ReadAhead& state = State();
  if (!state.Current() || size > kPieceSize) return OpenWad->ReadAt(offset, out, size);
  const bool inside =
      offset >= state.pieceAt && offset + static_cast<int64_t>(size) <= state.pieceAt + static_cast<int64_t>(state.pieceBytes);
  if (!inside) {
    state.piece.resize(kPieceSize);
    state.pieceBytes = OpenWad->ReadAt(offset, state.piece.data(), kPieceSize);
    state.pieceAt = offset;
  }
  const int64_t from = offset - state.pieceAt;
  const size_t got = static_cast<size_t>(std::clamp<int64_t>(static_cast<int64_t>(state.pieceBytes) - from, 0, size));
  if (got > 0) std::memcpy(out, state.piece.data() + from, got);
  return got;
}

int64_t WadLength() {
  if (!OpenWad) return 0;
  ReadAhead& state = State();
  if (!state.Current()) return OpenWad->Length();
  if (state.length < 0) state.length = OpenWad->Length();
  return state.length;
}

int32_t LumpSizeAt(int32_t offset) {
  int32_t size = -1;
  for (int32_t i = 0; i < EntryCount && i < static_cast<int32_t>(ResourceDirectory.size()); ++i)
    if (ResourceDirectory[i].offset == offset && ResourceDirectory[i].size > size) size = ResourceDirectory[i].size;
  if (size < 0 && OpenWad) {
    int64_t rest = OpenWad->Length() - offset;
    size = rest > 0 ? static_cast<int32_t>(rest) : 0;
  }
  return size < 0 ? 0 : size;
}

int32_t WadLumpSizeAt(int32_t offset) {
  ReadAhead& state = State();
  if (!state.Current()) return LumpSizeAt(offset);
  if (state.sizes.empty()) {
    const size_t count = std::min(static_cast<size_t>(std::max(EntryCount, 0)), ResourceDirectory.size());
    for (size_t i = 0; i < count; ++i) state.sizes.push_back({ResourceDirectory[i].offset, ResourceDirectory[i].size});
    std::sort(state.sizes.begin(), state.sizes.end());
  }
  // The last of the entries at offset has the largest size.
  auto at = std::upper_bound(state.sizes.begin(), state.sizes.end(), std::make_pair(offset, INT32_MAX));
  if (at != state.sizes.begin() && (at - 1)->first == offset && (at - 1)->second >= 0) return (at - 1)->second;
  return LumpSizeAt(offset);
}

void ForgetWadReadAhead() { State().Forget(); }

}  // namespace zeb
