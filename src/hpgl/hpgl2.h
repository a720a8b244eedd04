// The extended (HP-GL/2) reading: its state and the instruction groups that it
// adds to the classic reader. Nothing here runs in the classic reading.
#pragma once

#include <cstdio>
#include <vector>

#include "hpgl/hpgl.h"

// One point of the polygon buffer, plotter units; `down` tells whether the edge
// that ends here was drawn with the pen down (EP draws only those).
struct PolyPt {
  HPGL_Pt p;
  bool down;
};
using Ring = std::vector<PolyPt>;

// A font as SD or AD describe it, reduced to what sizes the stroke font.
struct FontDef {
  int proportional;  // SD kind 2: 0 fixed, 1 proportional spacing
  double pitch;      // kind 3: characters per inch
  double points;     // kind 4: height in points
};

enum class LabelSize { Font, Absolute, Relative };  // who set the character size last

// The polygon buffer's room: points beyond it are left out of the polygon.
constexpr long kMaxPolygonPoints = 1L << 20;

struct Hpgl2State {
  bool extended = false;  // the reading in force
  bool pcl = false;       // the input is PCL (after ESC E, ESC%nA, UEL) until ESC%nB
  int pending = -1;       // a letter the number reader read ahead, or -1

  // Polygon mode (PM) and the polygon buffer, in plotter units.
  bool polygon_mode = false;
  bool ring_closed = false;  // PM1: the next point starts a new subpolygon
  std::vector<Ring> rings;
  long polygon_points = 0;  // in the buffer, up to kMaxPolygonPoints

  // Fills: FT type and its spacing (plotter units, 0 = default) and angle (degrees).
  int fill_type = 1;
  double fill_spacing = 0;
  double fill_angle = 0;
  int fill_pattern = 1;  // FT21: the PCL cross-hatch pattern 1-6
  double fill_level = 100;  // FT10: shading percentage
  HPGL_Pt anchor{0, 0};   // AC: the point every hatch line family passes through
  double pen_width = 0.3;  // PW, millimetres (or percent of the P1-P2 diagonal, WU1)
  int width_relative = 0;  // WU

  int chord_mode = 0;  // CT: 0 chord angle, 1 chord deviation (current units)

  // Output transform: RO and IW, applied to every point record.
  int rotation = 0;  // 0, 90, 180, 270
  // PS: the page that RO turns within, plotter units, its lower left corner at
  // the origin; a width of 0 was not given. IN keeps it, as on a plotter.
  bool page_given = false;
  HPGL_Pt page{0, 0};
  bool window = false;
  HPGL_Pt win_lo{0, 0}, win_hi{0, 0};  // plotter units, before the rotation

  FontDef standard{0, 9, 11.5}, alternate{0, 9, 11.5};
  bool alternate_active = false;
  LabelSize size_by = LabelSize::Font;
};
extern Hpgl2State h2;

// Reader (hpgl2_reader.cpp).
int prepare_hpgl2_cmd(std::FILE* hd);
int read_double2(double* x, std::FILE* hd);
// keep_reader: IN inside a drawing, which leaves the PCL state, the read-ahead and
// the page (PS) alone.
void reset_hpgl2(bool keep_reader = false);
// In the classic reading: notes an unrecognised key or escape that only the
// extended reading draws.
void note_classic_key(int key);
void note_classic_escape(int c);

// Encoded polylines (encoded_polyline.cpp).
int encoded_polyline(std::FILE* hd);

// Polygon mode, rectangles, wedges (polygon.cpp). Pen actions while polygon mode
// is on: the point goes to the polygon buffer; true when it was taken.
bool polygon_pen_action(PlotCmd cmd, const HPGL_Pt& P);
int polygon_mode(std::FILE* hd);
int edge_polygon();
int fill_polygon(std::FILE* hd);
int rectangle(bool relative, bool fill, std::FILE* hd);
int wedge(bool fill, std::FILE* hd);
// Chord angle in radians for a curve of radius r (current units) and a given
// angle parameter in degrees (<= 0: none given).
double chord_angle(double r, double given_degrees);

// A raised move (plotter units) that is left out when the pen stands there.
void move_unless_there(const HPGL_Pt& p);

// Fills (fill.cpp).
int fill_type(std::FILE* hd);
void fill_rings(const std::vector<Ring>& rings, bool nonzero);

// Output window and rotation (output_window.cpp).
inline bool output_filtered() { return h2.extended && (h2.window || h2.rotation != 0); }
int filtered_record(PlotCmd cmd, const HPGL_Pt* p);
void reset_output_window();
int rotate(std::FILE* hd);
int input_window(std::FILE* hd);
int plot_size(std::FILE* hd);
const HpglSheet& hpgl_sheet();
// The part of the plane (plotter units, before RO) whose records can reach the
// paper, the window and the sheet together, as lo and hi; false when nothing
// bounds it. lo beyond hi on an axis: nothing can.
bool reach(HPGL_Pt* lo, HPGL_Pt* hi);

// Arcs through three points and Bezier curves (curves.cpp).
int three_point_arc(bool relative, std::FILE* hd);
int bezier(bool relative, std::FILE* hd);

// Fonts (fonts.cpp).
int define_font(bool alternate, std::FILE* hd);
void select_font(bool alternate);
void apply_font_size();
