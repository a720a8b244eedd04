// Test helpers: run HPGL text through the interpreter and record the replay.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "hpgl/hpgl.h"

namespace hpgl_testing {

// One replayed plot command.
struct Rec {
  char op;  // 'M' move, 'D' draw, 'P' dot, 'S' pen
  double x = 0, y = 0;
  int pen = 0;
};

struct Replay {
  std::vector<std::vector<Rec>> per_cmd;  // the records of each instruction
  std::vector<int> results;               // prepare_hpgl_cmd's results, -1 excluded
  std::string log;

  // All records, "M x,y", "D x,y", "P x,y", "S n" joined by blanks (%g coordinates).
  std::string trace() const {
    std::string s;
    for (auto& cmd : per_cmd)
      for (auto& r : cmd) {
        if (!s.empty()) s += ' ';
        s += text(r);
      }
    return s;
  }
  std::vector<Rec> all() const {
    std::vector<Rec> v;
    for (auto& cmd : per_cmd) v.insert(v.end(), cmd.begin(), cmd.end());
    return v;
  }
  static std::string text(const Rec& r) {
    char buf[80];
    if (r.op == 'S')
      std::snprintf(buf, sizeof buf, "S%d", r.pen);
    else
      std::snprintf(buf, sizeof buf, "%c%g,%g", r.op, r.x, r.y);
    return buf;
  }
};

inline void rec_point(void* arg, char op, double x, double y) {
  static_cast<std::vector<Rec>*>(arg)->push_back({op, x, y, 0});
}
inline void rec_move(void* arg, double x, double y) { rec_point(arg, 'M', x, y); }
inline void rec_draw(void* arg, double x, double y) { rec_point(arg, 'D', x, y); }
inline void rec_dot(void* arg, double x, double y) { rec_point(arg, 'P', x, y); }
inline void rec_pen(void* arg, int pen) {
  static_cast<std::vector<Rec>*>(arg)->push_back({'S', 0, 0, pen});
}

// Replays the buffer as it stands.
inline std::vector<Rec> replay_buffer(int* result = nullptr) {
  std::vector<Rec> v;
  int r = play_cmd_buf(&v, rec_move, rec_draw, rec_dot, rec_pen);
  if (result) *result = r;
  return v;
}

// Feeds the text to the interpreter (after initialize_hpgl unless `init` is
// false) and replays every instruction; the log is captured. max_cmds bounds
// the loop so that a reader that never reaches the end fails instead of hanging.
inline Replay run(std::string_view text, bool init = true, long max_cmds = 10000000) {
  Replay out;
  char* logbuf = nullptr;
  std::size_t loglen = 0;
  std::FILE* log = open_memstream(&logbuf, &loglen);
  init_hpgl_log(log);
  std::string copy(text);
  std::FILE* in =
      copy.empty() ? std::fopen("/dev/null", "r") : fmemopen(copy.data(), copy.size(), "r");
  if (init) initialize_hpgl();
  int r;
  for (long n = 0; in && n < max_cmds && (r = prepare_hpgl_cmd(in)) != -1; ++n) {
    out.results.push_back(r);
    out.per_cmd.push_back(replay_buffer());
  }
  if (in) std::fclose(in);
  init_hpgl_log(nullptr);
  std::fclose(log);
  out.log.assign(logbuf, loglen);
  std::free(logbuf);
  return out;
}

// The extended reading while it lives (the reading is process-wide).
class ExtendedReading {
 public:
  ExtendedReading() { set_hpgl_reading(HpglReading::Extended); }
  ~ExtendedReading() { set_hpgl_reading(HpglReading::Classic); }
  ExtendedReading(const ExtendedReading&) = delete;
  ExtendedReading& operator=(const ExtendedReading&) = delete;
};

}  // namespace hpgl_testing
