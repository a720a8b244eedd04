// The zoomed and panned sheet: the point under the cursor stays put, the zoom
// stays within its bounds, and panning keeps some of the sheet in the window.
#include "plotdesk/sheetview.h"

#include <QtTest>

namespace {

const QRect kFitted(3, 3, 552, 391);  // the fitted sheet of a 600 x 400 window
const QSize kWindow(600, 400);

// Where a point of the fitted sheet (in its own pixels) is shown.
QPointF Shown(const SheetView& v, QPointF onSheet) {
  const QRect s = v.Sheet(kFitted);
  return QPointF(s.topLeft()) + onSheet * (double(s.width()) / kFitted.width());
}

}  // namespace

class SheetViewTest : public QObject {
  Q_OBJECT
 private slots:
  void ZoomKeepsThePointUnderTheCursor_data();
  void ZoomKeepsThePointUnderTheCursor();
  void ZoomStaysWithinItsBounds();
  void PanKeepsSomeOfTheSheetInTheWindow();
};

void SheetViewTest::ZoomKeepsThePointUnderTheCursor_data() {
  QTest::addColumn<QPointF>("at");
  QTest::addColumn<double>("factor");
  QTest::newRow("centre, x2") << QPointF(300, 200) << 2.0;
  QTest::newRow("corner, x1.25") << QPointF(10, 10) << 1.25;
  QTest::newRow("right edge, x8") << QPointF(550, 390) << 8.0;
}

void SheetViewTest::ZoomKeepsThePointUnderTheCursor() {
  QFETCH(QPointF, at);
  QFETCH(double, factor);
  SheetView v;
  const QPointF under = at - QPointF(kFitted.topLeft());  // zoom 1: sheet pixels = window pixels
  v.ZoomAt(factor, at, kFitted, kWindow);
  QCOMPARE(v.Zoom(), factor);
  const QPointF now = Shown(v, under);
  QVERIFY2(std::abs(now.x() - at.x()) <= 1 && std::abs(now.y() - at.y()) <= 1,
           qPrintable(QString("%1,%2").arg(now.x()).arg(now.y())));
  // And back again about the same point: the fitted sheet.
  v.ZoomAt(1 / factor, at, kFitted, kWindow);
  QVERIFY(v.Fitted());
  QCOMPARE(v.Sheet(kFitted), kFitted);
}

void SheetViewTest::ZoomStaysWithinItsBounds() {
  SheetView v;
  v.ZoomAt(0.5, QPointF(300, 200), kFitted, kWindow);
  QVERIFY(v.Fitted());
  for (int i = 0; i < 40; ++i) v.ZoomAt(1.25, QPointF(300, 200), kFitted, kWindow);
  QCOMPARE(v.Zoom(), SheetView::kMostZoom);
  QCOMPARE(v.Sheet(kFitted).width(), 552 * 64);
  v.Fit();
  QVERIFY(v.Fitted());
}

void SheetViewTest::PanKeepsSomeOfTheSheetInTheWindow() {
  SheetView v;
  v.ZoomAt(4, QPointF(300, 200), kFitted, kWindow);
  const QRect before = v.Sheet(kFitted);
  v.Pan(QPointF(25, -10), kFitted, kWindow);
  QCOMPARE(v.Sheet(kFitted).topLeft(), before.topLeft() + QPoint(25, -10));
  // Far to the right: the sheet's left edge stops 40 pixels before the window's right.
  v.Pan(QPointF(1e6, 0), kFitted, kWindow);
  QCOMPARE(v.Sheet(kFitted).left(), 600 - SheetView::kKeepVisible);
  // Far up: 40 pixels of its bottom stay at the window's top.
  v.Pan(QPointF(0, -1e6), kFitted, kWindow);
  const QRect up = v.Sheet(kFitted);
  QCOMPARE(up.top() + up.height(), SheetView::kKeepVisible);
  // Panning the fitted sheet away is allowed too, as far.
  SheetView fitted;
  fitted.Pan(QPointF(-1e6, 0), kFitted, kWindow);
  const QRect left = fitted.Sheet(kFitted);
  QCOMPARE(left.left() + left.width(), SheetView::kKeepVisible);
}

QTEST_MAIN(SheetViewTest)
#include "sheetview_test.moc"
