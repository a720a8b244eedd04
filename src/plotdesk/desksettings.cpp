#include "plotdesk/desksettings.h"
#include "platform/l10n.h"
#include "plotting/tolerance.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>

#include "platform/l10n.h"
#include "plotting/tolerance.h"
#include "svg/svgpens.h"

namespace {

// What the paper dialog accepts: a sheet within the plotter's reach and margins
// that leave a working zone.
bool PaperAccepted(const Paper& p) {
  const double W = p.Size.x, H = p.Size.y;
  const double margins[] = {p.MLeft, p.MRight, p.MTop, p.MBottom};
  for (double m : margins) {
    if (!std::isfinite(m) || m < 0) return false;
  }
  return W > 1 && W <= 420 && H > 1 && H <= 297 && p.MLeft + p.MRight < W &&
         p.MBottom + p.MTop < H;
}

// What the serial dialog and the port can take.
bool SerialAccepted(const SerialParams& s) {
  return s.Port < 8 && s.BaudRate > 0 && (s.ByteSize == 7 || s.ByteSize == 8) &&
         (s.StopBits == 1 || s.StopBits == 2);
}

// One kept value: how it is read (false when the text is not one the program
// would have written) and how it is written.
struct Entry {
  const char* key;
  bool (*read)(const QVariant& value, DeskState& state);
  QVariant (*write)(const DeskState& state);
};

bool ReadBool(const QVariant& v, bool& to) {
  const QString t = v.toString();
  if (t != "true" && t != "false") return false;
  to = t == "true";
  return true;
}

const Entry kEntries[] = {
    {"serial",
     [](const QVariant& v, DeskState& s) {
       SerialParams p = s.serial;
       const QByteArray text = v.toString().toLatin1();
       if (!SerialParams::NumbersFit(text.constData()) || !(p = text.constData())) return false;
       if (!SerialAccepted(p)) return false;
       s.serial = p;
       return true;
     },
     [](const DeskState& s) { return QVariant(QString::fromLatin1(static_cast<const char*>(s.serial))); }},
    {"device",
     [](const QVariant& v, DeskState& s) {
       const QString d = v.toString();
       // A device is a path; anything else would name a file relative to wherever
       // the program was started.
       if (!d.isEmpty() && !QDir::isAbsolutePath(d)) return false;
       s.device = d;
       return true;
     },
     [](const DeskState& s) { return QVariant(s.device); }},
    {"paper",
     [](const QVariant& v, DeskState& s) {
       const QStringList f = v.toString().split(',');
       if (f.size() != 6) return false;
       double n[6];
       for (int i = 0; i < 6; ++i) {
         bool ok = false;
         n[i] = f[i].toDouble(&ok);
         if (!ok) return false;
       }
       const Paper p(0, 0, n[0], n[1], n[2], n[3], n[5], n[4]);
       if (!PaperAccepted(p)) return false;
       s.paper = p;
       return true;
     },
     [](const DeskState& s) {
       const Paper& p = s.paper;
       QStringList f;
       for (double n : {p.Size.x, p.Size.y, p.MLeft, p.MRight, p.MTop, p.MBottom}) {
         f << QString::number(n, 'g', 17);
       }
       return QVariant(f.join(','));
     }},
    {"placement",
     [](const QVariant& v, DeskState& s) {
       return ParsePlacement(v.toString().toLatin1().constData(), s.placement);
     },
     [](const DeskState& s) { return QVariant(QString(PlacementName(s.placement))); }},
    {"optimise", [](const QVariant& v, DeskState& s) { return ReadBool(v, s.optimise); },
     [](const DeskState& s) { return QVariant(s.optimise ? "true" : "false"); }},
    {"tolerance",
     [](const QVariant& v, DeskState& s) {
       return ParseTolerance(v.toString().toLatin1().constData(), &s.tolerance);
     },
     [](const DeskState& s) { return QVariant(QString::number(s.tolerance, 'g', 17)); }},
    {"hpgl2", [](const QVariant& v, DeskState& s) { return ReadBool(v, s.extended); },
     [](const DeskState& s) { return QVariant(s.extended ? "true" : "false"); }},
    {"motion",
     [](const QVariant& v, DeskState& s) {
       MotionParams m;
       if (!ParseMotion(v.toString().toLatin1().constData(), &m).ok) return false;
       s.motion = m;
       return true;
     },
     [](const DeskState& s) { return QVariant(QString::fromStdString(FormatMotion(s.motion))); }},
    // Written only when given, so that a file without it stays as it was.
    {"pens",
     [](const QVariant& v, DeskState& s) {
       const QString text = v.toString();
       SvgPenChoice choice;
       if (!text.isEmpty() && !ParsePenChoice(text.toUtf8().constData(), choice)) return false;
       s.pens = text;
       return true;
     },
     [](const DeskState& s) { return s.pens.isEmpty() ? QVariant() : QVariant(s.pens); }},
    {"window/geometry",
     [](const QVariant& v, DeskState& s) {
       s.geometry = v.toByteArray();
       return true;
     },
     [](const DeskState& s) { return QVariant(s.geometry); }},
    {"files/folder",
     [](const QVariant& v, DeskState& s) {
       s.folder = v.toString();
       return s.folder.isEmpty() || QDir::isAbsolutePath(s.folder);
     },
     [](const DeskState& s) { return QVariant(s.folder); }},
    {"files/recent",
     [](const QVariant& v, DeskState& s) {
       const QStringList names = v.toStringList();
       if (names.size() > DeskSettings::kRecent) return false;
       for (const QString& n : names) {
         if (!QDir::isAbsolutePath(n)) return false;
       }
       s.recent = names;
       return true;
     },
     [](const DeskState& s) { return QVariant(s.recent); }},
};

}  // namespace

QString DeskSettings::DefaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         "/cm6470/plotdesk.conf";
}

QString DeskSettings::Load(DeskState* state) const {
  const QFileInfo info(path);
  if (!Kept() || (!info.exists() && !info.isSymLink())) return QString();
  const QString ignored =
      QString::fromUtf8(Tr("Файл настроек %1 не прочитан: %2; взяты настройки по умолчанию"))
          .arg(path);
  // A FIFO or a device would hold the program up before its window shows, a
  // huge file fill its memory: no settings file is either.
  if (!info.isFile() || info.size() > kMostBytes) {
    return ignored.arg(QString::fromUtf8(Tr("это не файл plotdesk")));
  }
  QSettings file(path, QSettings::IniFormat);
  if (file.status() != QSettings::NoError) {
    return ignored.arg(QString::fromUtf8(file.status() == QSettings::AccessError
                                             ? Tr("нет доступа")
                                             : Tr("файл испорчен")));
  }
  if (file.value("format").toString() != kFormat) {
    return ignored.arg(QString::fromUtf8(Tr("это не файл plotdesk")));
  }
  DeskState read = *state;
  QStringList wrong;
  for (const Entry& e : kEntries) {
    if (!file.contains(e.key)) continue;
    DeskState one = read;
    if (e.read(file.value(e.key), one)) {
      read = one;
    } else {
      wrong << e.key;
    }
  }
  *state = read;
  if (wrong.isEmpty()) return QString();
  return QString::fromUtf8(
             Tr("В файле настроек %1 испорчены значения %2: взяты значения по умолчанию"))
      .arg(path, wrong.join(", "));
}

bool DeskSettings::Save(const DeskState& state) const {
  if (!Kept()) return true;
  // Not over what is not a file of ours to replace (a FIFO would hold the
  // program up, a directory cannot be written).
  const QFileInfo info(path);
  if (info.exists() && !info.isFile()) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSettings file(path, QSettings::IniFormat);
  // What was in a damaged or foreign file goes: it was not read either.
  file.clear();
  file.setValue("format", kFormat);
  for (const Entry& e : kEntries) {
    const QVariant value = e.write(state);
    if (value.isValid()) file.setValue(e.key, value);
  }
  file.sync();
  return file.status() == QSettings::NoError;
}

void AddRecent(QStringList& recent, const QString& name) {
  recent.removeAll(name);
  recent.prepend(name);
  while (recent.size() > DeskSettings::kRecent) recent.removeLast();
}
