#pragma once
// The output dialog's sign that work goes on: a blue block that travels to and fro
// across a white face, one pixel for every three steps. It shows activity, not a
// percentage: the dialog does not know how long the drawing is.

#include <QWidget>
#include <cstdint>

class PlotIndicator : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBlock = 10;  // the block's width in pixels

  PlotIndicator(QWidget* parent, int id);

  // Advances the block and asks for repainting.
  void Step();

  int Id() const { return id; }
  unsigned Pos() const { return pos; }
  bool Forward() const { return forward; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const int id;
  uint16_t pos = 0;  // the block's left edge is pos / 3 pixels from the left
  bool forward = true;
};
