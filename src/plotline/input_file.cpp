/*
 * Checks and classifies the input, builds the output settings from the command line's options, and
 * turns reading failures into messages. CheckInput and InputKind work on a path before the drawing
 * exists, while OpenInput and EndOf work on the job's drawing, before and after it is replayed.
 * EndOf only collects the outcome; ReportEnd prints it and tells the caller whether to give up.
 */
#include "plotline/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console_text.h"
#include "platform/l10n.h"
#include "platform/spooled_input.h"
#include "plotline/plotline.h"
#include "plotline/serial.h"

int CheckInput(const char* name, FileId* id) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st;
  // The errno is taken before close, which could overwrite it.
  int error = fstat(fd, &st) == 0 ? 0 : errno;
  close(fd);
  if (error) return error;
  // A directory gets its id filled in too, although the answer is then EISDIR.
  if (id) *id = {st.st_dev, st.st_ino};
  return S_ISDIR(st.st_mode) ? EISDIR : 0;
}

void ReportFile(const char* what, const char* name, int error) {
  PutNamed(std::string(what) + " `", name, std::string("': ") + std::strerror(error) + "\n",
           stderr);
}

void ReportInput(const char* name, int error) { ReportFile(Tr("Ошибка открытия файла"), name, error); }

void ReportRead(const char* name, int error) { ReportFile(Tr("Ошибка чтения файла"), name, error); }

bool InputReady(const SpooledInput& input, const char* name) {
  if (!input.Error()) return true;
  // A failure at any step after the open is worded as a read error.
  if (input.FailedStep() == SpooledInput::Step::Open)
    ReportInput(name, input.Error());
  else
    ReportRead(name, input.Error());
  return false;
}

DrawingKind InputKind(const char* name, const char* path, bool quiet) {
  std::FILE* file = std::fopen(path, "rb");
  // Without the bytes, the kind rests on the name and an empty text, and no notice is printed even
  // when it comes out Unknown.
  if (!file) return DrawingKindOf(name, std::string_view());
  const DrawingKind kind = DrawingKindOf(name, file);
  std::fclose(file);
  if (kind == DrawingKind::Unknown && !quiet) {
    PutNamed(Tr("Файл `"), name,
             Tr("' не похож на чертеж (пуст или содержит двоичные данные): читается как HPGL\n"),
             stderr);
  }
  return kind;
}

OutputSettings SettingsOf(const DriverState& state) {
  const DriverState::Options& options = state.options;
  OutputSettings settings;
  settings.paper = state;
  settings.placement = options.placement;
  settings.kind = options.kind;
  settings.optimise = options.optimise;
  settings.tolerance = options.tolerance;
  settings.from = options.from;
  settings.motion = options.motion;
  settings.baud = DosSerialPort::LineBaud(state, options.fossil);
  settings.pens = options.pens;
  return settings;
}

Drawing& OpenInput(OutputJob& job, const char* name) {
  Drawing& drawing = job.Original();
  if (auto* svg = dynamic_cast<DrawingSVG*>(&drawing)) {
    // Each output opens the drawing: the notices are told once, and as the
    // drawing's other notices, not at all under -q.
    static bool told = false;
    for (const SvgNote& notice : svg->Notices()) {
      if (!told && !quiet) PutNamed(Tr("Чертеж `"), name, "': " + notice.Shown(Tr) + "\n", stderr);
    }
    // Set after the loop, so that the first SVG drawing gets all its notices out and not just one.
    // Under quiet it is set as well.
    told = true;
  }
  return drawing;
}

DrawingEnd EndOf(const Drawing& drawing) {
  DrawingEnd end;
  end.readError = drawing.ReadError();
  if (auto* svg = dynamic_cast<const DrawingSVG*>(&drawing); svg && svg->Failed()) {
    if (svg->FailureLine() > 0)
      end.failure = Tr("строка ") + std::to_string(svg->FailureLine()) + ": ";
    end.failure += svg->Failure().Shown(Tr);
  }
  // The drawing ends at such a command: what follows it is not drawn.
  if (auto* cm = dynamic_cast<const Drawing6470*>(&drawing); cm && cm->OverlongLine()) {
    end.failure = Tr("строка ") + std::to_string(cm->OverlongLine()) + ": " +
                  Tr("команда длиннее 149 символов");
  }
  return end;
}

bool ReportEnd(const char* name, const DrawingEnd& end) {
  // A read error takes precedence over a failure text, so a drawing that has both gets one
  // message.
  if (end.readError) {
    ReportRead(name, end.readError);
    return true;
  }
  if (end.failure.empty()) return false;
  PutNamed(std::string(Tr("Ошибка чтения файла")) + " `", name, "': " + end.failure + "\n", stderr);
  return true;
}
