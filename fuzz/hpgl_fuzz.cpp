// Arbitrary bytes through the HPGL interpreter, as the programs drive it: reset,
// then read and replay one instruction at a time until the end of the input; in
// the classic reading, and again in the extended one (HP-GL/2, -x).
//
// Properties: the reading ends, one instruction per byte at most; no instruction
// fills more than the buffer's limit; the replay meets only records the
// interpreter writes, with finite points and pens that SP can select; and a
// second pass after a reset replays exactly the same (no state survives a reset).
#include <cmath>
#include <cstring>

#include "fuzz_support.h"
#include "hpgl/hpgl.h"

namespace {

struct Pass {
  std::uint64_t hash = 0;  // of every replayed record, in order
  std::size_t records = 0;

  void Add(std::uint64_t v) {
    hash = (hash ^ v) * 0x9E3779B97F4A7C15ULL;
    hash ^= hash >> 29;
  }
};

std::uint64_t Bits(double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, sizeof v);
  return v;
}

void Point(void* arg, char op, double x, double y) {
  FUZZ_CHECK(std::isfinite(x) && std::isfinite(y), "replayed point %c (%g, %g) is not finite", op,
             x, y);
  auto* pass = static_cast<Pass*>(arg);
  pass->Add(static_cast<std::uint64_t>(op));
  pass->Add(Bits(x));
  pass->Add(Bits(y));
  ++pass->records;
}
void Move(void* arg, double x, double y) { Point(arg, 'M', x, y); }
void Draw(void* arg, double x, double y) { Point(arg, 'D', x, y); }
void Dot(void* arg, double x, double y) { Point(arg, 'P', x, y); }
void Pen(void* arg, int pen) {
  // SP selects 0 to 8, or the remainder of a negative number: -7 to -1.
  FUZZ_CHECK(pen >= -7 && pen <= 8, "replayed pen %d", pen);
  auto* pass = static_cast<Pass*>(arg);
  pass->Add(0x100 + static_cast<std::uint64_t>(pen + 8));
  ++pass->records;
}

Pass Run(std::FILE* in, std::size_t size) {
  Pass pass;
  initialize_hpgl();
  std::size_t instructions = 0;
  while (prepare_hpgl_cmd(in) != -1) {
    FUZZ_CHECK(++instructions <= size, "%zu instructions read from %zu bytes", instructions, size);
    FUZZ_CHECK(cmd_buf_used() <= kMaxCmdBuf, "the buffer holds %zu bytes", cmd_buf_used());
    int r = play_cmd_buf(&pass, Move, Draw, Dot, Pen);
    FUZZ_CHECK(r == 0, "the replay met a record the interpreter does not write");
  }
  // The end stays the end.
  FUZZ_CHECK(prepare_hpgl_cmd(in) == -1, "input read after its end");
  return pass;
}

std::FILE* null_log = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  null_log = std::fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Messages are formatted as vecthin has them, then dropped; each input is a
  // run of its own, so that its messages are formatted, not just counted.
  init_hpgl_log(null_log);
  // fmemopen cannot open an empty buffer.
  std::vector<char> text(data, data + size);
  std::FILE* in = size ? fmemopen(text.data(), size, "r") : std::fopen("/dev/null", "r");
  if (!in) fuzz::Broken("cannot open the input");
  for (HpglReading reading : {HpglReading::Classic, HpglReading::Extended}) {
    set_hpgl_reading(reading);
    std::rewind(in);
    Pass first = Run(in, size);
    std::rewind(in);
    Pass second = Run(in, size);
    FUZZ_CHECK(first.records == second.records && first.hash == second.hash,
               "a second pass after a reset replays differently (%zu and %zu records)",
               first.records, second.records);
  }
  set_hpgl_reading(HpglReading::Classic);
  std::fclose(in);
  return 0;
}
