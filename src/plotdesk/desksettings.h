#pragma once
// What plotdesk keeps between runs, in an INI file at the user's configuration
// place ($XDG_CONFIG_HOME/cm6470/plotdesk.conf): the serial line and its device,
// the paper, the placement and reading settings, the window and the recent files.
//
// Each value is checked as the dialogs check what the user types: one that does
// not pass keeps its default. A file that is not ours, or that the reader cannot
// parse, is left out as a whole; either way the user is told once, in the status
// bar, and the next save writes a sound file in its place.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "plotting/geometry.h"
#include "plotting/motionmodel.h"
#include "plotting/papersize.h"
#include "plotting/placement.h"
#include "plotting/serialparams.h"

struct DeskState {
  SerialParams serial{1, 9600, 7, SerialParams::Even, 1, 0};
  // The device chosen for the port in the serial dialog; empty: the COM rule's.
  QString device;
  Paper paper = DefaultPaper();
  Placement placement = Placement::Centre;
  bool optimise = false;
  double tolerance = 0;  // mm the reordering may move strokes it simplifies
  bool extended = false;
  MotionParams motion;
  QString pens;  // an SVG drawing's pens, as plotline -P takes them; empty: none
  QByteArray geometry;  // QWidget::saveGeometry of the main window
  QString folder;       // where the Open dialog was last left
  QStringList recent;   // the last drawings opened, newest first
};

class DeskSettings {
 public:
  static constexpr int kRecent = 4;
  // Written into the file and looked for when it is read back.
  static constexpr const char* kFormat = "cm6470-plotdesk-1";
  // A settings file is a few hundred bytes; a larger one is not read.
  static constexpr qint64 kMostBytes = 1 << 20;

  // The file at the user's configuration place.
  static QString DefaultPath();

  // An empty path keeps nothing: every run starts from the defaults.
  explicit DeskSettings(QString path) : path(std::move(path)) {}

  bool Kept() const { return !path.isEmpty(); }
  const QString& Path() const { return path; }

  // Reads the file over *state, value by value. Answers a notice for the user
  // when something was left out, empty when all was read or there is no file.
  QString Load(DeskState* state) const;
  // False when the file could not be written.
  bool Save(const DeskState& state) const;

 private:
  QString path;
};

// Puts name first in the list of recent files, once, keeping at most kRecent.
void AddRecent(QStringList& recent, const QString& name);
