#pragma once
// A drawing's elements held as the calls they make: pen-up moves and draws in
// whole units, and pen selections, element by element. Each point is kept as its
// difference from the one before, a few bytes for the short steps of exported
// strokes, so that a drawing read once can be replayed from here instead of
// being read again. Only one block of them stays in memory: when it is full it
// goes on to an unlinked temporary file, and a replay reads it back a block at a
// time, so that holding a drawing costs no more memory than reading it again.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/temporary_file.h"

class HeldElements {
 public:
  // The block kept in memory, and the window a replay reads through.
  static constexpr std::size_t kBlockBytes = std::size_t{64} << 10;
  // Opens the file the full blocks go to: a descriptor, or -1.
  using OpenSpill = int (*)();

  // Past maxBytes the store gives up: it lets go of what it holds and takes
  // nothing more. So it does when the spill cannot be opened or written, which
  // leaves the caller to read the drawing again.
  explicit HeldElements(std::size_t maxBytes, std::size_t blockBytes = kBlockBytes,
                        OpenSpill openSpill = OpenTemporaryFile);
  ~HeldElements();
  HeldElements(const HeldElements&) = delete;
  HeldElements& operator=(const HeldElements&) = delete;

  void Move(int32_t x, int32_t y) { Point(kMove, x, y); }
  void Draw(int32_t x, int32_t y) { Point(kDraw, x, y); }
  void Pen(int pen);
  // Ends the element that the calls since the last end belong to.
  void EndElement();

  bool Overflowed() const { return overflowed; }
  std::size_t Elements() const { return elements; }
  // Bytes held, in memory and spilled; those spilled; those the store has taken
  // from the heap.
  std::size_t Bytes() const { return spilled + used; }
  std::size_t Spilled() const { return spilled; }
  std::size_t Capacity() const { return capacity; }

  // Stands on one element after another and replays the one it stands on.
  // Sink has Move(x, y), Draw(x, y) and Pen(pen). The store must take nothing
  // more while a cursor is on it.
  class Cursor {
   public:
    // On the first element.
    explicit Cursor(const HeldElements& held);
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
    // Nonzero (an errno value) once the spill could not be read back: the
    // replay then ended there, as at the last element.
    int Error() const { return error; }

   private:
    template <class Sink, class Stop>
    bool Decode(Sink& sink, Stop stop);
    // The byte at offset `at` with the longest point after it (or the rest of
    // the store) readable from there; nullptr once the spill cannot be read.
    const unsigned char* Window(std::size_t at);
    // Past this the window may end inside a point, and is read on from there.
    const unsigned char* RefillAt() const {
      const bool last = windowStart + windowBytes >= held->Bytes();
      return window + windowBytes - (last ? 0 : kLongestPoint);
    }
    std::size_t Offset(const unsigned char* p) const {
      return windowStart + static_cast<std::size_t>(p - window);
    }

    const HeldElements* held;
    std::unique_ptr<unsigned char[]> buffer;  // the window's bytes, once spilled
    const unsigned char* window = nullptr;    // bytes from windowStart on
    std::size_t windowStart = 0, windowBytes = 0;
    std::size_t start = 0, end = 0;  // the element's bytes; end once decoded
    int64_t x = 0, y = 0;            // the point before the element
    int64_t endX = 0, endY = 0;      // the element's last point, once decoded
    bool decoded = false;
    std::size_t resume = 0;          // where a stopped ReplayPart goes on; 0: none
    int64_t resumeX = 0, resumeY = 0;
    int error = 0;
  };

 private:
  enum Op : unsigned char { kEnd, kMove, kDraw, kPen };
  // An opcode and two differences of up to ten bytes each.
  static constexpr std::size_t kLongestPoint = 21;

  void Point(Op op, int32_t x, int32_t y);
  // Room for n more bytes: at once when the block has it, else MakeRoom.
  bool Room(std::size_t n) { return used + n <= capacity || MakeRoom(n); }
  bool MakeRoom(std::size_t n);
  bool Spill();
  void Overflow();
  // Copies n bytes from offset at on (all within Bytes()) into to: 0 or an errno value.
  int Fetch(std::size_t at, unsigned char* to, std::size_t n) const;
  static unsigned char* PutNumber(unsigned char* p, int64_t v);
  static int64_t GetNumber(const unsigned char*& p);

  std::unique_ptr<unsigned char[]> bytes;  // the block, after the spilled bytes
  std::size_t used = 0, capacity = 0;
  std::size_t limit, block;
  std::size_t spilled = 0;
  OpenSpill openSpill;
  int spill = -1;  // the file of the blocks before this one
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
  if (start >= held->Bytes()) return true;
  const unsigned char* p = Window(resume ? resume : start);
  const unsigned char* refill = p ? RefillAt() : nullptr;
  int64_t px = resume ? resumeX : x, py = resume ? resumeY : y;
  for (bool first = true; p; first = false) {
    if (p > refill) {
      p = Window(Offset(p));
      if (!p) break;
      refill = RefillAt();
    }
    const unsigned char op = *p;
    if (op == kEnd) {
      ++p;
      break;
    }
    if (!first && stop()) {
      resume = Offset(p);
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
  // A spill that cannot be read back ends the replay: nothing follows.
  end = p ? Offset(p) : held->Bytes();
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
