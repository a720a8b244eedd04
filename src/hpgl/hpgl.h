// HPGL interpreter: public interface (plot-command buffer, driving loop, log).
//
// One interpreter per process, used from one thread. A program calls
// initialize_hpgl() once per drawing, then prepare_hpgl_cmd() again and again,
// replaying the buffer with play_cmd_buf() after each call, until it returns -1.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// A point in HPGL plotter units (user scaling already applied).
struct HPGL_Pt {
  double x;
  double y;
};

// Opcodes of the plot-command buffer, stored in one byte.
enum PlotCmd { NOP = 0, MOVE_TO = 1, DRAW_TO = 2, PLOT_AT = 3, SET_PEN = 4 };

// Replay callbacks; arg is passed through unchanged, x and y are plotter units.
using HPGL_PointFn = void (*)(void* arg, double x, double y);
using HPGL_PenFn = void (*)(void* arg, int pen);

// Which instructions the interpreter reads: the classic HPGL set, or in addition
// the HP-GL/2 that today's programs write (exponents, the PCL wrapper, encoded
// polylines, polygons and fills, rotation, windows, curves, fonts). Process-wide,
// chosen before the first drawing; the classic reading is the default.
enum class HpglReading { Classic, Extended };
void set_hpgl_reading(HpglReading reading);
HpglReading hpgl_reading();
// After a classic reading: up to `max` names of what the drawing used that only
// the extended reading draws, in the order first met ("PCL, PE, FP"); empty
// when there was none. initialize_hpgl() forgets them.
std::string hpgl_extended_only(int max);

// Where the records land on the paper, as the driver places the drawing. Only the
// extended reading uses it: solid fills space their strokes by the pen's width
// on the paper and leave out the lines that cannot reach it, and RO turns the
// drawing within its page.
struct HpglSheet {
  // Plotter units that make a millimetre on the paper.
  double units_per_mm = 40;
  // The drawing is only measured, on no paper yet: a fill counts as the outline
  // of what it fills, whatever spacing its strokes will get.
  bool measuring = false;
  // The part of the records' plane (plotter units, after RO) that reaches the
  // paper; unbounded when not given.
  bool bounded = false;
  HPGL_Pt lo{0, 0}, hi{0, 0};
  // The page RO turns the drawing within when the drawing gives no PS, its lower
  // left corner at the origin; 0 by 0 where no page is needed (the drawing
  // fitted, or only measured): RO then turns about the origin.
  HPGL_Pt page{0, 0};
};
// initialize_hpgl() goes back to the default sheet: 40 units a millimetre, no
// bound, no page.
void set_hpgl_sheet(const HpglSheet& sheet);

// Driving the interpreter.
void initialize_hpgl();
// Reads one instruction into the buffer: -1 end of input, 0 read, 1 bad escape
// sequence, 100 + code a parameter error.
int prepare_hpgl_cmd(std::FILE* hd);

// Plot-command buffer. Records: opcode byte, then a 16-byte HPGL_Pt (MOVE_TO,
// DRAW_TO, PLOT_AT) or one signed pen byte (SET_PEN).
void clean_cmd_buf();
void drop_cmd_buf();
// 0 stored, 1 no buffer, 2 the buffer could not grow (the bytes are dropped).
int add_piece(const void* piece, unsigned sz);
int add_point_piece(PlotCmd cmd, const HPGL_Pt* p);
int PlotCmd_to_tmpfile(PlotCmd cmd);
int PlotByte_to_tmpfile(int arg);
int HPGL_Pt_to_tmpfile(const HPGL_Pt* p);
// Bytes in use (the write position).
std::size_t cmd_buf_used();
// A record that goes through an output window (IW, RO) counts against the
// instruction's bound once more, stored or not: most of a dashed hatch may fall
// outside the window, and walking those dashes costs as much as storing them.
void count_windowed_record();
// Bytes in use plus those of the windowed records since the buffer was cleaned.
std::size_t cmd_buf_work();
// Largest buffer one instruction may fill; records beyond it are dropped.
constexpr std::size_t kMaxCmdBuf = std::size_t{64} << 20;

void get_piece(void* piece, unsigned sz, std::size_t* ptr);
// 0 the whole buffer was replayed, 1 an unknown opcode stopped the replay.
int play_cmd_buf(void* arg, HPGL_PointFn move_to, HPGL_PointFn draw_to, HPGL_PointFn plot_at,
                 HPGL_PenFn set_pen);
// Asked after a record whether the replay should stop there for now.
using HPGL_StopFn = bool (*)(void* arg);
// play_cmd_buf from *pos on, which stops after any record for which stop(stop_arg)
// answers true and leaves *pos past it, so that the next call goes on from there;
// 2 when it stopped so. At the end of the buffer *pos is 0 again.
int play_cmd_buf_from(std::size_t* pos, void* arg, HPGL_PointFn move_to, HPGL_PointFn draw_to,
                      HPGL_PointFn plot_at, HPGL_PenFn set_pen, HPGL_StopFn stop,
                      void* stop_arg);

// Diagnostic log: silent until init_hpgl_log() names a stream (which also starts
// the counts below afresh). hpgl_log writes a program's own lines as they are;
// always 200.
void init_hpgl_log(std::FILE* f);
int hpgl_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The interpreter's messages show each one kShownRepeats times in a run, with
// every byte outside printable ASCII as \xNN; the rest are counted. At the end
// of a run this writes, for each message held back, one line
// "N more like this not shown: <the last one shown>" where that message went.
constexpr long kShownRepeats = 10;
void finish_hpgl_log();
