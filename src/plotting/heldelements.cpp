#include "plotting/heldelements.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kFirstBlock = std::size_t{64} << 10;

// Takes an element's calls and does nothing with them.
struct Skip {
  void Move(int32_t, int32_t) {}
  void Draw(int32_t, int32_t) {}
  void Pen(int) {}
};

}  // namespace

// Grows by doubling, never past the limit.
bool HeldElements::Grow(std::size_t n) {
  if (overflowed) return false;
  const std::size_t need = used + n;
  if (need > limit) {
    Overflow();
    return false;
  }
  const std::size_t grown = std::min(limit, std::max({need, 2 * capacity, kFirstBlock}));
  std::unique_ptr<unsigned char[]> more(new unsigned char[grown]);
  if (used) std::memcpy(more.get(), bytes.get(), used);
  bytes = std::move(more);
  capacity = grown;
  return true;
}

void HeldElements::Overflow() {
  overflowed = true;
  bytes.reset();
  used = capacity = elements = 0;
}

void HeldElements::Pen(int pen) {
  if (!Room(2)) return;
  bytes[used++] = kPen;
  bytes[used++] = static_cast<unsigned char>(pen);
}


bool HeldElements::Cursor::Next() {
  if (start >= held->used) return false;
  if (!decoded) {
    Skip skip;
    resume = 0;
    Decode(skip, [] { return false; });
  }
  start = end;
  x = endX;
  y = endY;
  decoded = false;
  return start < held->used;
}
