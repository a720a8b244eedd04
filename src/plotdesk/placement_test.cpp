// "Положение чертежа": the dialog, its menu item, and the mode applied to the
// picture, to saving and to newly loaded drawings.
#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QLineEdit>
#include <QtTest>

#include "hpgl/hpgl.h"
#include "plotdesk/commands.h"
#include "plotdesk/placementdialog.h"
#include "plotdesk/plotterapp.h"
#include "plotdesk/plotwindow.h"
#include "plotdesk/testsupport.h"

using D = PlacementDialog;
Q_DECLARE_METATYPE(Placement)

namespace {

const QRgb kBlack = qRgb(0, 0, 0);

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text) {
  QFile f(dir.filePath(name));
  if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return QString();
  return f.fileName();
}

QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Answers the next modal placement dialog with a mode, or cancels it.
void Answer(int id, bool ok) {
  QTimer::singleShot(0, [=] {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    QVERIFY(d);
    d->Button(id)->setChecked(true);
    ok ? d->accept() : d->reject();
  });
}

// The smallest rectangle around the black pixels on the sheet's picture (its
// black frame and shadow left out).
QRect BlackBox(PlotWindow& w) {
  w.resize(600, 400);
  w.FitSheet(600, 400);
  const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const WinRect s = w.SheetRect();
  QRect box;
  for (int y = s.top; y < s.bottom; ++y) {
    for (int x = s.left; x < s.right; ++x) {
      if (img.pixel(x, y) == kBlack) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// Where a point of the default sheet lands in a 600 x 400 client area.
QPoint Pixel(double x, double y) {
  return QPoint(4 + int((x - 1) * (549.0 / 418)), 393 - int((y - 1) * (388.0 / 295)) - 1);
}

bool Near(QPoint a, QPoint b) {
  return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1;
}

// A 100 mm square from HPGL (0, 0), drawn with pen 1 (black).
const QByteArray kSquare = "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;";

// One value of an encoded polyline (PE): |v| * 2 plus the sign bit in base 64,
// least significant digit first, the last digit from the terminator range.
QByteArray Encoded(int v) {
  unsigned n = static_cast<unsigned>(v < 0 ? -v : v) * 2 + (v < 0 ? 1 : 0);
  QByteArray s;
  for (; n >= 64; n /= 64) s += char(63 + n % 64);
  return s + char(191 + n);
}

// The same square as an HP-GL/2 program writes it: in a PCL wrapper, as PE.
QByteArray SquareHpgl2() {
  QByteArray pe = "PE<=" + Encoded(0) + Encoded(0);
  for (auto [x, y] : {std::pair{4000, 0}, {0, 4000}, {-4000, 0}, {0, -4000}})
    pe += Encoded(x) + Encoded(y);
  return "\x1b" "E\x1b%0BIN;SP1;" + pe + ";\x1b%0A\x1b" "E";
}

}  // namespace

class PlacementTest : public QObject {
  Q_OBJECT
 private slots:
  void DialogShowsTheModeAndStoresItOnOk_data();
  void DialogShowsTheModeAndStoresItOnOk();
  void DialogTextsAndNothingClipped();
  void MenuItemWithItsHintAndNoButton();
  void PictureInEachMode_data();
  void PictureInEachMode();
  void CancelKeepsThePicture();
  void SavingFollowsTheMode();
  void LoadedDrawingsTakeTheMode();
  void CommandFilesNeverMove();
  void OptimisingReordersPlottingAndSavingOnly();
  void ToleranceSimplifiesWhatIsSaved();
  void Hpgl2SettingReadsTheDrawingAnew();
  void ACutDrawingNamesTheFitInTheStatusBar();
  void AFileThatIsNoDrawingIsTold();
  void DialogSetsTheMotionModel();
  void DialogSetsTheSvgPens();
};

void PlacementTest::DialogShowsTheModeAndStoresItOnOk_data() {
  QTest::addColumn<Placement>("mode");
  QTest::addColumn<int>("id");
  QTest::newRow("centre") << Placement::Centre << int(D::IdCentre);
  QTest::newRow("corner") << Placement::Corner << int(D::IdCorner);
  QTest::newRow("fit") << Placement::Fit << int(D::IdFit);
}

void PlacementTest::DialogShowsTheModeAndStoresItOnOk() {
  QFETCH(Placement, mode);
  QFETCH(int, id);
  Placement shown = mode;
  D d(nullptr, &shown);
  for (int other : {D::IdCentre, D::IdCorner, D::IdFit}) {
    QCOMPARE(d.Button(other)->isChecked(), other == id);
  }
  // Choosing another mode and cancelling changes nothing; OK stores it.
  Placement stored = Placement::Centre;
  D choose(nullptr, &stored);
  choose.Button(id)->setChecked(true);
  choose.reject();
  QCOMPARE(stored, Placement::Centre);
  choose.Button(id)->setChecked(true);
  choose.accept();
  QCOMPARE(stored, mode);
}

void PlacementTest::DialogTextsAndNothingClipped() {
  Placement mode = Placement::Centre;
  bool extended = false;
  bool optimise = false;
  D d(nullptr, &mode, &optimise, &extended);
  QCOMPARE(d.Button(D::IdExtended)->text(), "Читать HP-GL/2 (заливки, PCL, PE)");
  QCOMPARE(d.windowTitle(), "Положение чертежа");
  QCOMPARE(d.Button(D::IdCentre)->text(), "Начало координат в центре листа");
  QCOMPARE(d.Button(D::IdCorner)->text(), "Начало координат в углу рабочего поля");
  QCOMPARE(d.Button(D::IdFit)->text(), "Вписать в рабочее поле");
  QStringList buttons;
  for (QPushButton* b : d.findChildren<QPushButton*>()) buttons << b->text();
  QCOMPARE(buttons, (QStringList{"OK", "Отмена"}));
  QVERIFY(d.findChildren<QPushButton*>()[0]->isDefault());
  for (QWidget* w : d.findChildren<QWidget*>()) {
    int need = 0;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) need = b->sizeHint().width();
    if (auto* g = qobject_cast<QGroupBox*>(w))
      need = g->fontMetrics().horizontalAdvance(g->title());
    QVERIFY(w->width() >= need);
    QVERIFY(w->geometry().right() < d.width() && w->geometry().bottom() < d.height());
  }
}

void PlacementTest::MenuItemWithItsHintAndNoButton() {
  PlotterApp app;
  app.InitMainWindow();
  QMenu* settings = app.Frame()->menuBar()->actions()[1]->menu();
  QStringList items;
  for (QAction* a : settings->actions()) items << a->text();
  QCOMPARE(items, (QStringList{"Бумага", "Положение чертежа"}));
  QAction* item = app.Frame()->Action(CmPlacement);
  QCOMPARE(item->statusTip(), "Масштаб, положение чертежа на бумаге");
  QVERIFY(item->isEnabled());
  QVERIFY(!app.Frame()->ToolButton(CmPlacement));
  // The command runs the dialog on the window's setting.
  Answer(D::IdFit, true);
  app.Execute(CmPlacement);
  QCOMPARE(app.Client()->placement, Placement::Fit);
}

void PlacementTest::PictureInEachMode_data() {
  QTest::addColumn<int>("id");
  QTest::addColumn<QPointF>("lowerLeft");  // of the square on the sheet, mm
  QTest::addColumn<double>("side");
  QTest::newRow("centre") << int(D::IdCentre) << QPointF(210.025, 148.525) << 100.0;
  QTest::newRow("corner") << int(D::IdCorner) << QPointF(1, 1) << 100.0;
  // 295 mm high, the zone's height, centred across its 418 mm.
  QTest::newRow("fit") << int(D::IdFit) << QPointF(62.5, 1) << 295.0;
}

void PlacementTest::PictureInEachMode() {
  QFETCH(int, id);
  QFETCH(QPointF, lowerLeft);
  QFETCH(double, side);
  QTemporaryDir dir;
  PlotWindow window;
  window.SetDrawingFile(WriteFile(dir, "square.plt", kSquare));
  BlackBox(window);  // the picture as it was, to see that it is drawn anew
  Answer(id, true);
  window.EditPlacement();
  const QRect box = BlackBox(window);
  const double x = lowerLeft.x(), y = lowerLeft.y();
  const QPoint bottomLeft = Pixel(x, y), topRight = Pixel(std::min(x + side, 419.0), y + side);
  QVERIFY2(Near(box.bottomLeft(), bottomLeft),
           qPrintable(QString("%1,%2").arg(box.left()).arg(box.bottom())));
  QVERIFY2(Near(box.topRight(), topRight),
           qPrintable(QString("%1,%2").arg(box.right()).arg(box.top())));
}

void PlacementTest::CancelKeepsThePicture() {
  QTemporaryDir dir;
  PlotWindow window;
  window.SetDrawingFile(WriteFile(dir, "square.plt", kSquare));
  const QRect before = BlackBox(window);
  QVERIFY(!before.isEmpty());
  Answer(D::IdFit, false);
  window.EditPlacement();
  QCOMPARE(window.placement, Placement::Centre);
  QCOMPARE(BlackBox(window), before);
}

void PlacementTest::SavingFollowsTheMode() {
  QTemporaryDir dir;
  PlotWindow window;
  window.SetDrawingFile(WriteFile(dir, "square.plt", kSquare));
  MessageCapture messages;
  const struct {
    int id;
    const char* stream;
  } cases[] = {
      {D::IdFit, "PS;SO;SP1;MA1250 20;DA7150 20#7150 5920#1250 5920#1250 20;PK;\r\n"},
      {D::IdCorner, "PS;SO;SP1;MA20 20;DA2020 20#2020 2020#20 2020#20 20;PK;\r\n"},
      {D::IdCentre, "PS;SO;SP1;MA4200 2970;DA6200 2970#6200 4970#4200 4970#4200 2970;PK;\r\n"},
  };
  for (const auto& c : cases) {
    Answer(c.id, true);
    window.EditPlacement();
    const QString saved = dir.filePath(QString("out%1.647").arg(c.id));
    QCOMPARE(window.Save(saved), int(QDialog::Accepted));
    QCOMPARE(ReadAll(saved), QByteArray(c.stream));
  }
  QVERIFY(messages.texts.isEmpty());
}

void PlacementTest::LoadedDrawingsTakeTheMode() {
  QTemporaryDir dir;
  PlotWindow window;
  Answer(D::IdCorner, true);
  window.EditPlacement();  // with no drawing loaded
  window.SetDrawingFile(WriteFile(dir, "square.plt", kSquare));
  const QRect box = BlackBox(window);
  QVERIFY(Near(box.bottomLeft(), Pixel(1, 1)));
  QVERIFY(Near(box.topRight(), Pixel(101, 101)));
}

void PlacementTest::CommandFilesNeverMove() {
  QTemporaryDir dir;
  PlotWindow window;
  window.SetDrawingFile(
      WriteFile(dir, "square.647", "PS;SO;SP1;MA200 400;DA2200 400#2200 2400;PK;"));
  const QRect before = BlackBox(window);
  QVERIFY(!before.isEmpty());
  for (int id : {D::IdFit, D::IdCorner}) {
    Answer(id, true);
    window.EditPlacement();
    QCOMPARE(BlackBox(window), before);
  }
}

// The check box beside the modes: shown, stored on OK only; with it the strokes
// go out pen by pen in a shorter order, and the picture stays as it was.
void PlacementTest::OptimisingReordersPlottingAndSavingOnly() {
  Placement mode = Placement::Centre;
  bool optimise = false;
  {
    D d(nullptr, &mode, &optimise);
    QAbstractButton* box = d.Button(D::IdOptimise);
    QCOMPARE(box->text(), "Оптимизировать порядок черчения");
    QVERIFY(!box->isChecked());
    QVERIFY(box->geometry().right() < d.width() && box->width() >= box->sizeHint().width());
    box->setChecked(true);
    d.reject();
    QVERIFY(!optimise);
    d.accept();
    QVERIFY(optimise);
  }
  QTemporaryDir dir;
  PlotWindow window;
  window.SetDrawingFile(WriteFile(
      dir, "pens.plt", "IN;SP1;PU0,0;PD4000,0;SP2;PU0,400;PD4000,400;SP1;PU0,800;PD4000,800;"));
  const QRect before = BlackBox(window);
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    QVERIFY(d);
    d->Button(D::IdOptimise)->setChecked(true);
    d->accept();
  });
  window.EditPlacement();
  QVERIFY(window.optimise);
  QCOMPARE(BlackBox(window), before);
  MessageCapture messages;
  const QString saved = dir.filePath("out.647");
  QCOMPARE(window.Save(saved), int(QDialog::Accepted));
  QCOMPARE(ReadAll(saved), QByteArray("PS;SO;SP1;MA4200 2970;DA6200 2970;MA6200 3370;DA4200 3370;"
                                      "SP2;MA4200 3170;DA6200 3170;PK;\r\n"));
  QVERIFY(messages.texts.isEmpty());
}

// The tolerance beside the check box: open only while optimising, stored on OK;
// a bend smaller than it is drawn straight, its ends where they were.
void PlacementTest::ToleranceSimplifiesWhatIsSaved() {
  Placement mode = Placement::Centre;
  bool optimise = false;
  double tolerance = 0;
  {
    D d(nullptr, &mode, &optimise, nullptr, nullptr, &tolerance);
    QDoubleSpinBox* field = d.ToleranceField();
    QVERIFY(field);
    QVERIFY(!field->isEnabled());
    d.Button(D::IdOptimise)->setChecked(true);
    QVERIFY(field->isEnabled());
    QVERIFY(field->geometry().right() < d.width());
    field->setValue(0.5);
    d.reject();
    QCOMPARE(tolerance, 0.0);
    d.accept();
    QCOMPARE(tolerance, 0.5);
  }
  QTemporaryDir dir;
  PlotWindow window;
  // 0.25 mm off the line between its ends.
  window.SetDrawingFile(WriteFile(dir, "bent.plt", "IN;SP1;PU0,0;PD400,10,800,0;"));
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    QVERIFY(d);
    d->Button(D::IdOptimise)->setChecked(true);
    d->ToleranceField()->setValue(0.5);
    d->accept();
  });
  window.EditPlacement();
  QCOMPARE(window.tolerance, 0.5);
  const QString saved = dir.filePath("out.647");
  QCOMPARE(window.Save(saved), int(QDialog::Accepted));
  QCOMPARE(ReadAll(saved), QByteArray("PS;SO;SP1;MA4200 2970;DA4600 2970;PK;\r\n"));
}

void PlacementTest::Hpgl2SettingReadsTheDrawingAnew() {
  QTemporaryDir dir;
  PlotWindow window;
  QSignalSpy hints(&window, &PlotWindow::ReadingHint);
  window.SetDrawingFile(WriteFile(dir, "square.pcl", SquareHpgl2()));
  // The classic reading draws nothing of it, and says why once it has read it.
  QVERIFY(BlackBox(window).isEmpty());
  QCOMPARE(hints.size(), 1);
  QVERIFY2(hints[0][0].toString().contains("PE"), qPrintable(hints[0][0].toString()));
  QVERIFY(hints[0][0].toString().contains("HP-GL/2"));

  Answer(D::IdExtended, true);
  window.EditPlacement();
  QVERIFY(window.Extended());
  QVERIFY(!BlackBox(window).isEmpty());
  QCOMPARE(hints.size(), 1);
  const QString saved = dir.filePath("out.647");
  QCOMPARE(window.Save(saved), int(QDialog::Accepted));
  QCOMPARE(ReadAll(saved),
           QByteArray("PS;SO;SP1;MA4200 2970;DA6200 2970#6200 4970#4200 4970#4200 2970;PK;\r\n"));

  // The dialog shows the setting; unticked, the classic reading is back.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
    QVERIFY(d);
    QVERIFY(d->Button(D::IdExtended)->isChecked());
    d->Button(D::IdExtended)->setChecked(false);
    d->accept();
  });
  window.EditPlacement();
  QVERIFY(!window.Extended());
  QVERIFY(BlackBox(window).isEmpty());
  QCOMPARE(hpgl_reading(), HpglReading::Classic);  // set by the worker's reading
}

// The square from (0, 0) up and right, 300 mm a side: centred, the sheet's
// working zone keeps 208.975 mm of its bottom and 147.475 of its left side.
void PlacementTest::ACutDrawingNamesTheFitInTheStatusBar() {
  QTemporaryDir dir;
  PlotWindow window;
  QSignalSpy hints(&window, &PlotWindow::ReadingHint);
  window.SetDrawingFile(
      WriteFile(dir, "big.plt", "IN;SP1;PU0,0;PD12000,0,12000,12000,0,12000,0,0;"));
  QVERIFY(!BlackBox(window).isEmpty());
  QCOMPARE(hints.size(), 1);
  // 356.45 mm of 1200 kept.
  QCOMPARE(hints[0][0].toString(),
           QString::fromUtf8("За рабочим полем 70 % чертежа: попробуйте «Вписать в рабочее поле»"));
  Answer(D::IdFit, true);
  window.EditPlacement();
  QVERIFY(!BlackBox(window).isEmpty());
  QCOMPARE(hints.size(), 1);  // nothing cut off now
}

// The mechanics as plotline -M reads them: shown, refused with the word that is
// wrong (the dialog staying open), stored on OK.
void PlacementTest::DialogSetsTheMotionModel() {
  Placement mode = Placement::Centre;
  bool optimise = false, extended = false;
  MotionParams motion;
  D d(nullptr, &mode, &optimise, &extended, &motion);
  QCOMPARE(d.MotionEdit()->text(), QString::fromStdString(FormatMotion(MotionParams())));
  QVERIFY(d.MotionEdit()->geometry().right() < d.width());
  MessageCapture messages;
  d.MotionEdit()->setText("down=80,speed=3");
  d.accept();
  QCOMPARE(messages.texts.size(), 1);
  QVERIFY2(messages.texts[0].contains("speed=3"), qPrintable(messages.texts[0]));
  QCOMPARE(d.result(), 0);
  QCOMPARE(motion.downSpeed, 100.0);
  d.MotionEdit()->setText("down=80,pen=3");
  d.accept();
  QCOMPARE(d.result(), int(QDialog::Accepted));
  QCOMPARE(motion.downSpeed, 80.0);
  QCOMPARE(motion.penChange, 3.0);
}

// An empty file and a picture are neither HPGL nor CM-6470 commands; a .647
// name is taken at its word.
void PlacementTest::AFileThatIsNoDrawingIsTold() {
  QTemporaryDir dir;
  const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const struct {
    const char* name;
    QByteArray bytes;
    bool told;
  } cases[] = {{"empty.plt", "", true}, {"a.png", png, true}, {"b.647", "", false}};
  for (const auto& c : cases) {
    PlotWindow window;
    QSignalSpy hints(&window, &PlotWindow::ReadingHint);
    window.SetDrawingFile(WriteFile(dir, c.name, c.bytes));
    BlackBox(window);
    QCOMPARE(hints.size(), c.told ? 1 : 0);
    if (c.told) {
      QCOMPARE(hints[0][0].toString(),
               QString::fromUtf8("Файл не похож на чертеж (пуст или содержит двоичные данные)"));
    }
  }
}

// An SVG drawing's pens as plotline -P reads them: shown, a text that gives no
// pens refused with its words (the dialog staying open), an empty one taken for
// none.
void PlacementTest::DialogSetsTheSvgPens() {
  Placement mode = Placement::Centre;
  bool optimise = false, extended = false;
  MotionParams motion;
  double tolerance = 0;
  QString pens = "only=2";
  D d(nullptr, &mode, &optimise, &extended, &motion, &tolerance, &pens);
  QCOMPARE(d.PensEdit()->text(), "only=2");
  QVERIFY(d.PensEdit()->geometry().bottom() < d.height());
  MessageCapture messages;
  for (const char* bad : {"#ff0000=0", "Контур", "#12=3", "only="}) {
    d.PensEdit()->setText(QString::fromUtf8(bad));
    d.accept();
    QCOMPARE(d.result(), 0);
    QCOMPARE(messages.texts.size(), 1);
    QCOMPARE(messages.texts.takeFirst(),
             QString::fromUtf8("Неверное назначение перьев: %1\nПример: #ff0000=2,Контур=1 или only=2,3")
                 .arg(QString::fromUtf8(bad)));
    QCOMPARE(pens, "only=2");
  }
  for (const char* good : {" #ff0000=2,Контур=1 ", ""}) {
    d.PensEdit()->setText(QString::fromUtf8(good));
    d.accept();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(pens, QString::fromUtf8(good).trimmed());
  }
  QVERIFY(messages.texts.isEmpty());
}

QTEST_MAIN(PlacementTest)
#include "placement_test.moc"
