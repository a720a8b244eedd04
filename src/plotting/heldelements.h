#pragma once
// A drawing's elements held in memory as the calls they make: pen-up moves and
// draws in whole units, and pen selections, element by element. Each point is
// kept as its difference from the one before, a few bytes for the short steps
// of exported strokes, so that a drawing read once can be replayed from here
// instead of being read again.

#include <cstddef>
#include <cstdint>
#include <memory>

class HeldElements {
 public:
  // Past maxBytes the store gives up: it lets go of what it holds and takes
  // nothing more.
  explicit HeldElements(std::size_t maxBytes) : limit(maxBytes) {}

  void Move(int32_t x, int32_t y) { Point(kMove, x, y); }
  void Draw(int32_t x, int32_t y) { Point(kDraw, x, y); }
  void Pen(int pen);
  // Ends the element that the calls since the last end belong to.
  void EndElement();

  bool Overflowed() const { return overflowed; }
  std::size_t Elements() const { return elements; }
  // Bytes in use, and those the store has taken from the heap.
  std::size_t Bytes() const { return used; }
  std::size_t Capacity() const { return capacity; }

  // Stands on one element after another and replays the one it stands on.
  // Sink has Move(x, y), Draw(x, y) and Pen(pen).
  class Cursor {
   public:
    // On the first element.
    explicit Cursor(const HeldElements& held) : held(&held) {}
    // Replays the element it stands on into sink (again when asked again);
    // nothing past the last.
    template <class Sink>
    void Replay(Sink& sink);
    // As Replay, but asks stop() before each call after the first and stops
    // there when it answers true; the next ReplayPart goes on from there. True
    // when the element is replayed to its end.
    template <class Sink, class Stop>
    bool ReplayPart(Sink& sink, Stop stop);
    // On to the next element; false past the last.
    bool Next();

   private:
    template <class Sink, class Stop>
    bool Decode(Sink& sink, Stop stop);

    const HeldElements* held;
    std::size_t start = 0, end = 0;  // the element's bytes; end once decoded
    int64_t x = 0, y = 0;            // the point before the element
    int64_t endX = 0, endY = 0;      // the element's last point, once decoded
    bool decoded = false;
    std::size_t resume = 0;          // where a stopped ReplayPart goes on; 0: none
    int64_t resumeX = 0, resumeY = 0;
  };

 private:
  enum Op : unsigned char { kEnd, kMove, kDraw, kPen };
  // An opcode and two differences of up to ten bytes each.
  static constexpr std::size_t kLongestPoint = 21;

  void Point(Op op, int32_t x, int32_t y);
  // Room for n more bytes: at once when the block has it, else Grow.
  bool Room(std::size_t n) { return used + n <= capacity || Grow(n); }
  bool Grow(std::size_t n);
  void Overflow();
  static unsigned char* PutNumber(unsigned char* p, int64_t v);
  static int64_t GetNumber(const unsigned char*& p);

  std::unique_ptr<unsigned char[]> bytes;
  std::size_t used = 0, capacity = 0;
  std::size_t limit;
  std::size_t elements = 0;
  int64_t lastX = 0, lastY = 0;  // the last point taken
  bool overflowed = false;
};

inline void HeldElements::Point(Op op, int32_t x, int32_t y) {
  if (!Room(kLongestPoint)) return;
  unsigned char* p = bytes.get() + used;
  *p++ = op;
  p = PutNumber(p, x - lastX);
  p = PutNumber(p, y - lastY);
  used = static_cast<std::size_t>(p - bytes.get());
  lastX = x;
  lastY = y;
}

inline unsigned char* HeldElements::PutNumber(unsigned char* p, int64_t v) {
  uint64_t u = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
  while (u >= 0x80) {
    *p++ = static_cast<unsigned char>(u | 0x80);
    u >>= 7;
  }
  *p++ = static_cast<unsigned char>(u);
  return p;
}

inline void HeldElements::EndElement() {
  if (!Room(1)) return;
  bytes[used++] = kEnd;
  ++elements;
}

template <class Sink>
void HeldElements::Cursor::Replay(Sink& sink) {
  resume = 0;
  Decode(sink, [] { return false; });
}

template <class Sink, class Stop>
bool HeldElements::Cursor::ReplayPart(Sink& sink, Stop stop) {
  return Decode(sink, stop);
}

template <class Sink, class Stop>
bool HeldElements::Cursor::Decode(Sink& sink, Stop stop) {
  if (start >= held->used) return true;
  const unsigned char* const base = held->bytes.get();
  const unsigned char* p = base + (resume ? resume : start);
  int64_t px = resume ? resumeX : x, py = resume ? resumeY : y;
  for (bool first = true;; first = false) {
    const unsigned char op = *p;
    if (op == kEnd) {
      ++p;
      break;
    }
    if (!first && stop()) {
      resume = static_cast<std::size_t>(p - base);
      resumeX = px;
      resumeY = py;
      return false;
    }
    ++p;
    if (op == kPen) {
      sink.Pen(static_cast<signed char>(*p++));
      continue;
    }
    px += GetNumber(p);
    py += GetNumber(p);
    if (op == kMove)
      sink.Move(static_cast<int32_t>(px), static_cast<int32_t>(py));
    else
      sink.Draw(static_cast<int32_t>(px), static_cast<int32_t>(py));
  }
  end = static_cast<std::size_t>(p - base);
  endX = px;
  endY = py;
  decoded = true;
  resume = 0;
  return true;
}

// A difference as a zigzag number, seven bits a byte, low bits first.
inline int64_t HeldElements::GetNumber(const unsigned char*& p) {
  uint64_t u = *p++;
  if (u & 0x80) {
    u &= 0x7F;
    for (int shift = 7;; shift += 7) {
      const unsigned char b = *p++;
      u |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
  }
  return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
}
