#pragma once
// vecthin: rewrites HPGL as absolute pen-up moves, pen-down strokes and pen selections.

#include <cstddef>
#include <cstdio>

// 1 while the last pen selection written was pen 0 (no pen); kept across inputs.
extern int nopen;
// -O: the strokes of each input are held and written in an order with less pen-up
// travel, each pen selected once, every coordinate as it would be written.
extern bool reorder;
// -T: how far, in millimetres, -O may move the strokes as it simplifies them; 0
// keeps the ink as it is.
extern double toleranceMm;

// Coordinates are written with at most two decimals, trailing zeros dropped. Values
// beyond +-kMaxCoord plotter units are written as that bound, which keeps every
// number within 20 characters and every pair within 30; the point still lies far
// off any sheet. The text lives in a static buffer that the next call overwrites.
constexpr double kMaxCoord = 9999999999.0;
const char* str_double(double x);
const char* str_xy(double x, double y);

// Converts one input; closes neither stream. 0 when everything was written, 1 after
// a write error (the conversion stops there). readError, when given, receives the
// errno of a read failure that ended the input early, else 0. With its name, an
// input that holds CM-6470 commands (a .647 file, by its name or its first
// bytes) is written as the same strokes; without, it is read as HPGL.
// With `svg` given too, an SVG document (by its first bytes) is written as its
// strokes, its page's lower-left corner on (0, 0); one that cannot be read leaves
// its failure there, and nothing is written.
struct SvgContent;
int simplify(std::FILE* out, std::FILE* in, int* readError = nullptr,
             const char* name = nullptr, SvgContent* svg = nullptr);

// The output name for an input: its extension (the text from the last "." after
// the last "/" or "\") replaced by ".vth", or ".vth" appended. False when the name
// with its NUL would not fit `size` bytes; `out` then holds an empty text.
bool vth_name(const char* in, char* out, std::size_t size);

// The whole program; answers the exit status.
int vecthin_main(int argc, char** argv);
