#include "plotting/heldelements.h"

#include <algorithm>
#include <cstring>

namespace {

// An opcode and two differences of up to ten bytes each.
constexpr std::size_t kLongestPoint = 21;
constexpr std::size_t kFirstBlock = std::size_t{64} << 10;

// Takes an element's calls and does nothing with them.
struct Skip {
  void Move(int32_t, int32_t) {}
  void Draw(int32_t, int32_t) {}
  void Pen(int) {}
};

}  // namespace

// Grows by doubling, never past the limit.
bool HeldElements::Room(std::size_t n) {
  if (overflowed) return false;
  const std::size_t need = used + n;
  if (need <= capacity) return true;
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

unsigned char* HeldElements::PutNumber(unsigned char* p, int64_t v) {
  uint64_t u = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
  while (u >= 0x80) {
    *p++ = static_cast<unsigned char>(u | 0x80);
    u >>= 7;
  }
  *p++ = static_cast<unsigned char>(u);
  return p;
}

void HeldElements::Point(Op op, int32_t x, int32_t y) {
  if (!Room(kLongestPoint)) return;
  unsigned char* p = bytes.get() + used;
  *p++ = op;
  p = PutNumber(p, x - lastX);
  p = PutNumber(p, y - lastY);
  used = static_cast<std::size_t>(p - bytes.get());
  lastX = x;
  lastY = y;
}

void HeldElements::Pen(int pen) {
  if (!Room(2)) return;
  bytes[used++] = kPen;
  bytes[used++] = static_cast<unsigned char>(pen);
}

void HeldElements::EndElement() {
  if (!Room(1)) return;
  bytes[used++] = kEnd;
  ++elements;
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
