// The plot-command buffer: one block, reused for every instruction, holding the
// records of one instruction until the caller has replayed them.
#include "hpgl/hpgl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t chunk = 1024;

unsigned char* cb = nullptr;
std::size_t cbsize = 0;
std::size_t cbptr = 0;
std::size_t cbwindowed = 0;  // bytes of the records that went through an output window

// Grows to hold `need` bytes, doubling so that a large instruction costs no
// quadratic copying; never beyond kMaxCmdBuf.
bool grow(std::size_t need) {
  if (need > kMaxCmdBuf) return false;
  std::size_t size = std::max(cbsize, chunk);
  while (size < need) size = std::min(size * 2, kMaxCmdBuf);
  void* p = std::realloc(cb, size);
  if (!p) return false;
  cb = static_cast<unsigned char*>(p);
  cbsize = size;
  return true;
}

}  // namespace

void drop_cmd_buf() {
  std::free(cb);
  cb = static_cast<unsigned char*>(std::malloc(chunk));
  cbsize = cb ? chunk : 0;
  cbptr = 0;
  cbwindowed = 0;
}

void clean_cmd_buf() {
  if (!cb) drop_cmd_buf();
  cbptr = 0;
  cbwindowed = 0;
}

int add_piece(const void* piece, unsigned sz) {
  if (!cb) return 1;
  if (sz > cbsize - cbptr && !grow(cbptr + sz)) return 2;
  // Whole point records are the common case; a constant size copies inline.
  if (sz == 1 + sizeof(HPGL_Pt))
    std::memcpy(cb + cbptr, piece, 1 + sizeof(HPGL_Pt));
  else
    std::memcpy(cb + cbptr, piece, sz);
  cbptr += sz;
  return 0;
}

// As add_piece of the command byte followed by the point. Written straight into
// the buffer: a record put together first was copied out in pieces that each
// spanned the byte's store and the point's, and a load that spans two stores
// still on their way waits until both are written.
int add_point_piece(PlotCmd cmd, const HPGL_Pt* p) {
  constexpr unsigned sz = 1 + sizeof(HPGL_Pt);
  if (!cb) return 1;
  if (sz > cbsize - cbptr && !grow(cbptr + sz)) return 2;
  cb[cbptr] = static_cast<unsigned char>(cmd);
  std::memcpy(cb + cbptr + 1, p, sizeof(HPGL_Pt));
  cbptr += sz;
  return 0;
}

int PlotCmd_to_tmpfile(PlotCmd cmd) {
  unsigned char op = static_cast<unsigned char>(cmd);
  return add_piece(&op, 1);
}

int PlotByte_to_tmpfile(int arg) {
  unsigned char b = static_cast<unsigned char>(arg & 0xFF);
  return add_piece(&b, 1);
}

int HPGL_Pt_to_tmpfile(const HPGL_Pt* p) { return add_piece(p, sizeof *p); }

std::size_t cmd_buf_used() { return cbptr; }

void count_windowed_record() { cbwindowed += 1 + sizeof(HPGL_Pt); }

std::size_t cmd_buf_work() { return cbptr + cbwindowed; }

void get_piece(void* piece, unsigned sz, std::size_t* ptr) {
  std::memcpy(piece, cb + *ptr, sz);
  *ptr += sz;
}

int play_cmd_buf(void* arg, HPGL_PointFn move_to, HPGL_PointFn draw_to, HPGL_PointFn plot_at,
                 HPGL_PenFn set_pen) {
  std::size_t pos = 0;
  return play_cmd_buf_from(&pos, arg, move_to, draw_to, plot_at, set_pen, nullptr, nullptr);
}

int play_cmd_buf_from(std::size_t* at, void* arg, HPGL_PointFn move_to, HPGL_PointFn draw_to,
                      HPGL_PointFn plot_at, HPGL_PenFn set_pen, HPGL_StopFn stop,
                      void* stop_arg) {
  // Each call replays at least one record, so that it always gets on.
  const std::size_t start = *at;
  std::size_t pos = start;
  *at = 0;
  while (pos != cbptr) {
    if (stop && pos != start && stop(stop_arg)) {
      *at = pos;
      return 2;
    }
    unsigned char op = cb[pos++];
    switch (op) {
      case NOP:
        break;
      case MOVE_TO:
      case DRAW_TO:
      case PLOT_AT: {
        // A record cut short by a failed append ends the replay.
        if (cbptr - pos < sizeof(HPGL_Pt)) return 1;
        HPGL_Pt p;
        std::memcpy(&p, cb + pos, sizeof p);
        pos += sizeof p;
        HPGL_PointFn fn = op == MOVE_TO ? move_to : op == DRAW_TO ? draw_to : plot_at;
        fn(arg, p.x, p.y);
        break;
      }
      case SET_PEN: {
        if (cbptr - pos < 1) return 1;
        signed char pen = static_cast<signed char>(cb[pos++]);
        set_pen(arg, pen);
        break;
      }
      default:
        return 1;
    }
  }
  return 0;
}
