/*
 * Plays a fixed list of plotter calls as a drawing. The >> operator issues the current call
 * without moving on; ++ advances and answers whether a call is left. Rewind returns to the start
 * and answers 0 for an empty list, on which >> does nothing.
 */
#pragma once
// A drawing for tests, made of plotter calls.

#include <cstddef>
#include <utility>
#include <vector>

#include "plotting/drawings.h"
#include "plotting/plotters.h"

// Each element is one plotter call: a move, a stroke or a pen selection.
class ScriptDrawing : public Drawing {
 public:
  struct Op {
    enum Kind { Move, Line, Pen } kind;
    // For Pen, x carries the pen number, counted from 0, and y is not read.
    double x, y;
  };

  explicit ScriptDrawing(std::vector<Op> ops) : Drawing("/dev/null"), ops(std::move(ops)) {}

  int Rewind() override {
    index = 0;
    return !ops.empty();
  }
  ScriptDrawing& operator>>(Plotter& p) override {
    if (index >= ops.size()) return *this;
    const Op& op = ops[index];
    switch (op.kind) {
      case Op::Move:
        p.MoveTo(Coord(op.x, op.y));
        break;
      case Op::Line:
        p.LineTo(Coord(op.x, op.y));
        break;
      case Op::Pen:
        p.SelectPen(static_cast<unsigned>(op.x));
        break;
    }
    return *this;
  }
  int operator++() override { return ++index < ops.size(); }

 private:
  std::vector<Op> ops;
  size_t index = 0;
};

inline ScriptDrawing::Op MoveOp(double x, double y) { return {ScriptDrawing::Op::Move, x, y}; }
inline ScriptDrawing::Op LineOp(double x, double y) { return {ScriptDrawing::Op::Line, x, y}; }
inline ScriptDrawing::Op PenOp(unsigned pen) { return {ScriptDrawing::Op::Pen, double(pen), 0}; }
