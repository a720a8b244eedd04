#pragma once
// The output dialog's sign that work goes on: a blue block that travels to and fro
// across a white face, one pixel for every three steps, while the share done is
// not known; once it is (SetShare), a blue bar that fills the face from the left.

#include <QWidget>
#include <cstdint>

class PlotIndicator : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kBlock = 10;  // the block's width in pixels

  PlotIndicator(QWidget* parent, int id);

  // Advances the block and asks for repainting.
  void Step();
  // The share of the output done, 0 to 1: the face fills that far from then on.
  void SetShare(double share);
  double Share() const { return share; }

  int Id() const { return id; }
  unsigned Pos() const { return pos; }
  bool Forward() const { return forward; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const int id;
  uint16_t pos = 0;  // the block's left edge is pos / 3 pixels from the left
  bool forward = true;
  double share = -1;  // not known
};
