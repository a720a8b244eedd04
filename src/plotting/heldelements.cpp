/*
 * Collects drawing calls as bytes in a memory block that empties into a file when full, and reads
 * them back through a window. Offsets run over both parts: below `spilled` a byte lies in the
 * file, from there on in the block. A spill that fails while storing empties the store for good;
 * one that fails while reading is kept in the cursor.
 */
#include "plotting/heldelements.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Takes an element's calls and does nothing with them.
struct Skip {
  void Move(int32_t, int32_t) {}
  void Draw(int32_t, int32_t) {}
  void Pen(int) {}
};

}  // namespace

// A block shorter than two points could not always take the next one whole.
HeldElements::HeldElements(std::size_t maxBytes, std::size_t blockBytes, OpenSpill open)
    : limit(maxBytes), block(std::max(blockBytes, 2 * kLongestPoint)), openSpill(open) {}

HeldElements::~HeldElements() {
  if (spill >= 0) close(spill);
}

// The first block on the first call; a full one goes to the spill.
bool HeldElements::MakeRoom(std::size_t n) {
  // Bytes() is 0 again after an overflow, so without this flag the store would start afresh in the
  // middle of the drawing.
  if (overflowed) return false;
  if (Bytes() + n > limit) {
    Overflow();
    return false;
  }
  if (!bytes) {
    capacity = std::min(limit, block);
    bytes.reset(new unsigned char[capacity]);
    return true;
  }
  if (!Spill()) {
    Overflow();
    return false;
  }
  return true;
}

bool HeldElements::Spill() {
  if (spill < 0) spill = openSpill();
  if (spill < 0 || WriteAll(spill, bytes.get(), used) != 0) return false;
  spilled += used;
  used = 0;
  return true;
}

void HeldElements::Overflow() {
  overflowed = true;
  bytes.reset();
  if (spill >= 0) close(spill);
  spill = -1;
  // With capacity 0, Room sends each later call to MakeRoom, which refuses it.
  used = capacity = elements = spilled = 0;
}

void HeldElements::Pen(int pen) {
  if (!Room(2)) return;
  bytes[used++] = kPen;
  // One byte, read back as signed: -128 to 127 survive, 200 would return as -56.
  bytes[used++] = static_cast<unsigned char>(pen);
}

int HeldElements::Fetch(std::size_t at, unsigned char* to, std::size_t n) const {
  while (n && at < spilled) {
    // pread leaves the file position alone, so later blocks are still appended.
    const ssize_t got = pread(spill, to, std::min(n, spilled - at), static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    at += static_cast<std::size_t>(got);
    to += got;
    n -= static_cast<std::size_t>(got);
  }
  if (n) std::memcpy(to, bytes.get() + (at - spilled), n);
  return 0;
}

HeldElements::Cursor::Cursor(const HeldElements& held) : held(&held) {
  if (held.spilled) {
    buffer.reset(new unsigned char[held.block]);
  } else {
    // The window is the whole store here, so Window never needs Fetch or the buffer.
    window = held.bytes.get();
    windowBytes = held.used;
  }
}

const unsigned char* HeldElements::Cursor::Window(std::size_t at) {
  if (error) return nullptr;
  const std::size_t total = held->Bytes();
  const std::size_t need = std::min(kLongestPoint, total - at);
  if (at >= windowStart && at + need <= windowStart + windowBytes)
    return window + (at - windowStart);
  const std::size_t n = std::min(held->block, total - at);
  if (int err = held->Fetch(at, buffer.get(), n)) {
    error = err;
    return nullptr;
  }
  window = buffer.get();
  windowStart = at;
  windowBytes = n;
  return window;
}

bool HeldElements::Cursor::Next() {
  if (start >= held->Bytes()) return false;
  // No length is stored: an element not replayed to its end is decoded to find the next one's
  // start and base point.
  if (!decoded) {
    Skip skip;
    resume = 0;
    Decode(skip, [] { return false; });
  }
  start = end;
  x = endX;
  y = endY;
  decoded = false;
  return start < held->Bytes();
}
