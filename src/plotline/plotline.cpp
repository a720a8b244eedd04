#include "plotline/plotline.h"

#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "hpgl/hpgl.h"
#include "platform/break_signal.h"
#include "platform/console_text.h"
#include "platform/l10n.h"
#include "platform/serial_device.h"
#include "platform/serial_inventory.h"
#include "platform/spooled_input.h"
#include "platform/terminal.h"
#include "platform/version_text.h"
#include "plotline/estimate.h"
#include "plotline/input_file.h"
#include "plotline/irqcom.h"
#include "plotline/notices.h"
#include "plotline/optimise.h"
#include "plotline/output_file.h"
#include "plotline/plot.h"
#include "plotline/resumecommand.h"
#include "plotline/resumehint.h"
#include "plotline/save.h"
#include "plotting/getopt.h"
#include "plotting/papersize.h"
#include "plotting/tolerance.h"

int16_t quiet = 0;
std::FILE* texts = stdout;
int16_t verbose = 0;

namespace {

const char* const kTitle = N_("Драйвер плоттера СМ-6470, v1.0");
const char kMaker[] = "(c) 2026 CM-6470 driver suite";

const char* const kUsage = N_(
    "Применение: plotline [-q] [-v] [-F] [-o file] [-s serial]\n"
    "                 [-p paper] [-m margins] file\n");

const char* const kHelp = N_(
    "   -o file    - Не чертить на плоттере, а поместить данные в файл `file'\n"
    "   -p paper   - Задание размера бумаги. `parer' может принимать значения\n"
    "                 A3    - 420 мм x 297 мм\n"
    "                 A4    - 210 мм x 297 мм\n"
    "                 A4H   - 297 мм x 210 мм\n"
    "                 WWxHH - точное указание размера в миллиметрах\n"
    "   -s serial  - Задание порта, к которому подключен плоттер\n"
    "                `serial' имеет формат:\n"
    "                 порт[,скорость[,размер байта[,четность,[стоп-бит]]]]\n"
    "                Например:\n"
    "                 1,9600,8,n,1 - COM1, со скоростью 9600, 8 бит, один стоп-бит,\n"
    "                                без контроля четности\n"
    "                 2,4800,7,e,1 - COM2, со скоростью 4800, 7 бит, один стоп-бит,\n"
    "                                контроль четности (эта настройка принимается по\n"
    "                                умолчанию)\n"
    "   -m margins - Задание границ на бумаге. `margins' имеет формат:\n"
    "                 левая,правая,верхняя,нижняя\n"
    "                Границы задаются в миллиметрах и по умолчанию имеют значение\n"
    "                одного миллиметра (для того, чтобы перо не задевало край листа)\n"
    "   -F         - использовать FOSSIL вместо встроенного буфера\n"
    "   -q         - не выдавать никакой диагностики и индикаторов\n"
    "   -v         - максимум диагностики\n");

// --help: every option, the additions too, with its default.
const char* const kFullHelp = N_(
    "Применение: plotline [ключи] файл\n"
    "Чертит файл HPGL, SVG или .647 на плоттере СМ-6470 через последовательный\n"
    "порт или записывает поток команд плоттера в файл.\n"
    "\n"
    "  -o файл      не чертить, а записать поток команд в файл (\"-\": на\n"
    "               стандартный вывод); по умолчанию чертить\n"
    "  -s порт      линия плоттера: порт[,скорость[,биты[,четность[,стоп-биты]]]],\n"
    "               по умолчанию 2,9600,7,e,1 (COM2)\n"
    "  -F           системный драйвер порта вместо встроенного (по умолчанию\n"
    "               встроенный, только COM1-COM4)\n"
    "  -p бумага    лист: A3, A4, A4H или ШИРИНАxВЫСОТА в мм; по умолчанию A3\n"
    "               (420 x 297 мм)\n"
    "  -m границы   границы на листе в мм: левая,правая,верхняя,нижняя; по\n"
    "               умолчанию 1,1,1,1\n"
    "  -a положение где чертеж ложится на лист: centre (точка 0,0 в центре листа),\n"
    "               corner (в левом нижнем углу) или fit (во весь лист); по\n"
    "               умолчанию centre\n"
    "  -P перья     перья чертежа SVG: '#ff0000=2,Контур=1' (цвет или слой = перо),\n"
    "               only=2,3 (чертить только эти перья и слои)\n"
    "  -x           читать и HP-GL/2 (PE, полигоны, заливки и др.); по умолчанию\n"
    "               только классические инструкции\n"
    "  -O           чертить каждым пером по очереди, в порядке с меньшим путем\n"
    "               поднятого пера; по умолчанию в порядке файла\n"
    "  -T мм        с -O (-T его включает) упростить штрихи в пределах допуска, от 0\n"
    "               до 10 мм; по умолчанию 0 (точно)\n"
    "  -n           не чертить и не записывать, а сообщить объем, путь пера и\n"
    "               время черчения (оценку)\n"
    "  -M механика  механика плоттера для оценки, ключ=число,... из down, up (мм/с),\n"
    "               accel (мм/с²), lift, drop, pen (с), buffer (строк); по\n"
    "               умолчанию down=100,up=200,accel=2000,lift=0.03,drop=0.03,pen=2,\n"
    "               buffer=0\n"
    "  -r строка    продолжить с этой строки потока команд (счет от 1); по\n"
    "               умолчанию с начала\n"
    "  -L           перечислить последовательные устройства и порты COM1-COM9, не\n"
    "               открывая их\n"
    "  -q           не выдавать никакой диагностики и индикаторов\n"
    "  -v           максимум диагностики: отчет, процент и оставшееся время\n"
    "  -h, -H, -?   классическая справка\n"
    "      --help     эта справка\n"
    "      --version  версия и лицензия\n"
    "\n"
    "Порт COMn - устройство из переменной CM6470_COMn, иначе /dev/ttyS(n-1).\n");

// "a:" (placement), "x" (the extended HPGL reading), "n" (estimate), "r:"
// (resume), "M:" (motion model), "O" (strokes reordered for less pen-up travel),
// "T:" (-O simplifying within a tolerance), "P:" (an SVG drawing's pens) and "L"
// (the serial devices) are
// additions to the classic options, left out of the classic usage and help
// texts; --help lists them.
const char kOptions[] = "Hh?FqvxnOLp:s:m:o:a:r:M:T:P:";

// The parser stays on some of the words it rejects (one whose last letter is
// unknown, a lone "-", "--x"); step past them so that each is reported once.
void StepPastRejected() {
  if (!cmdline::nextchar || *cmdline::nextchar == '\0') {
    cmdline::nextargv += 1;
    cmdline::nextchar = nullptr;
  }
}

struct Files {
  const char* infile = nullptr;
  const char* outfile = nullptr;
  const char* badPlacement = nullptr;  // the -a argument that names no placement
  const char* badPens = nullptr;       // the -P argument that gives no pens
  const char* badSerial = nullptr;     // a -s argument with a number too large for its field
  const char* badResume = nullptr;     // a -r argument that is no line number
  const char* paper = nullptr;         // -p
  const char* margins = nullptr;       // -m
  const char* badTolerance = nullptr;  // a -T argument that is no tolerance
  std::string badMotion;               // the word of -M that was not understood
  MotionParse motionRange;             // and what its key takes, when it is one
  bool estimate = false;               // -n
  bool listPorts = false;              // -L
};

// A line number from 1 on, in decimal digits only.
bool ReadLineNumber(const char* text, unsigned long& line) {
  unsigned long n = 0;
  if (!*text) return false;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9' || n > (~0UL - 9) / 10) return false;
    n = n * 10 + static_cast<unsigned long>(*p - '0');
  }
  if (n == 0) return false;
  line = n;
  return true;
}

bool IsStandardStream(const char* name) { return std::strcmp(name, "-") == 0; }

// Handles each option in order; the last word that is not an option is the input.
Files ReadCommandLine(int ac, char** av, DriverState& state, ResumeCommand& command) {
  Files files;
  const char* optarg = nullptr;
  cmdline::nextargv = 1;
  cmdline::nextchar = nullptr;
  for (;;) {
    // Where the option stands, so that the resume command can leave out -r.
    const int word = cmdline::nextargv;
    const char* letter = cmdline::nextchar;
    // A lone "-" names the standard input as the drawing, as -o - names the
    // standard output.
    if (!letter && word < ac && IsStandardStream(av[word])) {
      files.infile = av[word];
      cmdline::nextargv += 1;
      continue;
    }
    switch (cmdline::getopt(ac, av, kOptions, optarg)) {
      case cmdline::kEnd:
        return files;
      case cmdline::kNotOption:
        files.infile = av[cmdline::nextargv];
        cmdline::nextargv += 1;
        break;
      case cmdline::kBad:
        PutText(Tr("Неверный ключ или нет аргумента\n\n"), stderr);
        StepPastRejected();
        break;
      case 'H':
      case 'h':
      case '?':
        header();
        help();
      case 'L':
        files.listPorts = true;
        break;
      case 'F':
        state.options.fossil = true;
        break;
      case 'q':
        quiet = 1;
        state.options.quiet = true;
        break;
      case 'v':
        verbose = 1;
        state.options.progress = true;
        break;
      case 'x':
        set_hpgl_reading(HpglReading::Extended);
        break;
      case 'O':
        state.options.optimise = true;
        break;
      case 'T':
        // A tolerance is one for -O's simplification: -T alone means -O too.
        if (ParseTolerance(optarg, &state.options.tolerance))
          state.options.optimise = true;
        else
          files.badTolerance = optarg;
        break;
      case 'p':
        files.paper = optarg;
        break;
      case 'm':
        files.margins = optarg;
        break;
      case 's':
        // A number too large for its field would wrap into another port or speed.
        if (!SerialParams::NumbersFit(optarg)) {
          files.badSerial = optarg;
          break;
        }
        // A text rejected part-way still takes effect up to the bad field.
        static_cast<SerialParams&>(state) = optarg;
        break;
      case 'o':
        files.outfile = optarg;
        break;
      case 'a':
        files.badPlacement = ParsePlacement(optarg, state.options.placement) ? nullptr : optarg;
        break;
      case 'P':
        // Layer labels are UTF-8 in the document, typed in the locale's codeset.
        files.badPens =
            ParsePenChoice(FromCodeset(optarg, LocaleCodeset()).c_str(), state.options.pens) ? nullptr
                                                                                           : optarg;
        break;
      case 'n':
        files.estimate = true;
        break;
      case 'r':
        command.CutResume(word, letter ? static_cast<std::size_t>(letter - av[word]) : 1,
                          word + 1 < ac && optarg == av[word + 1]);
        files.badResume = ReadLineNumber(optarg, state.options.from) ? nullptr : optarg;
        break;
      case 'M': {
        MotionParse parsed = ParseMotion(optarg, &state.options.motion);
        if (!parsed.ok) files.badMotion = parsed.word.empty() ? std::string(optarg) : parsed.word;
        if (!parsed.ok) files.motionRange = parsed;
        break;
      }
    }
  }
}

// The report of -n and the listing of -L are what such a run gives: one that
// could not be written (a full disk, a closed pipe) is a failed run.
int WrittenOut(std::FILE* f) {
  if (!f) return 0;
  errno = 0;
  if (std::fflush(f) == 0 && !std::ferror(f)) return 0;
  const int err = errno ? errno : EIO;
  PutText((Tr("Ошибка записи отчета: ") + std::string(std::strerror(err)) + "\n").c_str(), stderr);
  return 1;
}

// The figures; the elements of a .647 drawing are CM-6470 commands, those of an
// SVG drawing its polylines, not HPGL.
std::string ReportOf(const PlotReport& report, DrawingKind kind) {
  std::string text = FormatPlotReport(report);
  if (kind == DrawingKind::Cm6470) text = Tr("Команд CM-6470") + text.substr(text.find(':'));
  if (kind == DrawingKind::SVG) text = Tr("Линий SVG") + text.substr(text.find(':'));
  return text;
}

// What -n makes of -o and -r, before its figures: a line each.
std::string EstimateOf(const Files& files, const DriverState::Options& options) {
  std::string text;
  if (files.outfile) {
    text += Tr("С ключом -n файл `") + ShownName(files.outfile) +
            Tr("' не записывается: ниже то, что было бы в нем\n");
  }
  if (options.from > 1) {
    text += TrFormat("Считается продолжение со строки %lu (-r): строка с начальными командами "
                     "и строки с %lu до конца\n",
                     options.from, options.from);
  }
  return text;
}

// A port's device named in the environment may have been named for this run
// only: the command that goes on names it again.
void NameTheDevice(ResumeCommand& command, const SerialParams& sio) {
  const std::string name = ComVariableName(sio.Port + 1);
  const char* device = std::getenv(name.c_str());
  if (device && *device) command.Environment(name, device);
}

}  // namespace

void header() {
  if (quiet || !texts) return;
  PutText(Tr(kTitle), texts);
  std::fprintf(texts, "     %s\n", kMaker);
  std::fprintf(texts, "%s\n", std::string(79, '-').c_str());
}

void usage() {
  PutText(Tr(kUsage), stdout);
  exit(1);
}

void help() {
  PutText(Tr(kUsage), stdout);
  PutText(Tr(kHelp), stdout);
  exit(1);
}

void error(const char* text) {
  PutText(text, stderr);
  exit(1);
}

// An error that quotes what the user gave, shown as ShownName shows it.
[[noreturn]] void error(const char* before, std::string_view given, const char* after);
void error(const char* before, std::string_view given, const char* after) {
  PutNamed(before, given, after, stderr);
  exit(1);
}

namespace {

std::string Millimetres(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string SheetText(double width, double height) {
  return Millimetres(width) + " x " + Millimetres(height) + Tr(" мм");
}

// The sheet of -p and -m, checked as plotdesk's paper dialog checks it; one
// larger than the plotter reaches is cut to the reach, with a notice.
Paper PaperOf(const Files& files) {
  PaperSize size;
  if (files.paper && !ParsePaperName(files.paper, size)) {
    error(Tr("Неверный размер бумаги `"), files.paper,
          Tr("' для ключа -p (A3, A4, A4H или ШИРИНАxВЫСОТА в мм, например 200x150)\n\n"));
  }
  if (files.margins && !ParseMargins(files.margins, size)) {
    error(Tr("Неверные границы `"), files.margins,
          Tr("' для ключа -m (левая,правая,верхняя,нижняя в мм, например 5,5,10,10)\n\n"));
  }
  const DRectangle reach = Plotter6470::Reach();
  if (size.width > reach.Size.x || size.height > reach.Size.y) {
    const double w = std::min(size.width, reach.Size.x), h = std::min(size.height, reach.Size.y);
    PutText(TrFormat("Лист %s больше, чем достает плоттер (%s): берется %s\n",
                     SheetText(size.width, size.height).c_str(),
                     SheetText(reach.Size.x, reach.Size.y).c_str(), SheetText(w, h).c_str())
                .c_str(),
            stderr);
    size.width = w;
    size.height = h;
  }
  switch (CheckPaper(size)) {
    case PaperFault::None:
      break;
    case PaperFault::TooNarrow:
    case PaperFault::TooLow:
    case PaperFault::TooWide:
    case PaperFault::TooHigh:
      error(Tr("Неверный размер бумаги `"), files.paper ? files.paper : "",
            TrFormat("' для ключа -p: ширина и высота листа больше 1 мм, не больше %s\n\n",
                     SheetText(reach.Size.x, reach.Size.y).c_str())
                .c_str());
    case PaperFault::NegativeMargin:
      error(Tr("Неверные границы `"), files.margins ? files.margins : "",
            Tr("' для ключа -m: отступы не меньше 0 мм\n\n"));
    case PaperFault::NoWorkingZone:
      error(Tr("Неверные границы `"), files.margins ? files.margins : "",
            TrFormat("' для ключа -m: на листе %s левая и правая вместе меньше %s мм, "
                     "верхняя и нижняя вместе меньше %s мм\n\n",
                     SheetText(size.width, size.height).c_str(), Millimetres(size.width).c_str(),
                     Millimetres(size.height).c_str())
                .c_str());
  }
  return MakePaper(size);
}

}  // namespace

int abort6470() {
  EControl.Finish();  // removes the UART driver while the port is open
  terminal_restore();
  resumeHint.WriteNow();
  return 0;
}

namespace {

// --help and --version anywhere on the line answer alone: no word of plotline's
// own options begins with "--".
int HelpOrVersion(int ac, char** av) {
  for (int i = 1; i < ac; ++i) {
    if (std::strcmp(av[i], "--help") == 0) {
      PutText(Tr(kFullHelp), stdout);
      return WrittenOut(stdout);
    }
    if (std::strcmp(av[i], "--version") == 0) {
      PutText(VersionText("plotline").c_str(), stdout);
      return WrittenOut(stdout);
    }
  }
  return -1;
}

}  // namespace

int plotline_main(int ac, char** av) {
  if (const int status = HelpOrVersion(ac, av); status >= 0) return status;
  BreakSignal brk(abort6470);
  if (ac < 2) {
    header();
    usage();
  }
  SerialParams sio(1, 9600, 7, SerialParams::Even, 1, 0);
  Paper paper = DefaultPaper();
  DriverState state(paper, sio, nullptr);

  ResumeCommand command(ac, av);
  Files files = ReadCommandLine(ac, av, state, command);
  if (files.outfile) texts = TextStreamFor(files.outfile);
  header();
  if (files.badPlacement) {
    error(Tr("Неизвестное положение чертежа `"), files.badPlacement,
          Tr("' (centre, corner или fit)\n\n"));
  }
  if (files.badPens) {
    error(Tr("Неверное назначение перьев `"), files.badPens,
          Tr("' для ключа -P (например -P '#ff0000=2,Контур=1' или -P only=2,3)\n\n"));
  }
  if (files.badSerial) {
    error(Tr("Неверный аргумент ключа -s `"), files.badSerial,
          Tr("': число не помещается в поле (порт от 1 до 9, скорость 1200, 2400, 4800 "
             "или 9600, 7 или 8 бит, четность e, n или o, 1 или 2 стоп-бита)\n\n"));
  }
  if (files.badResume) {
    error(Tr("Неверный номер строки `"), files.badResume, Tr("' для ключа -r (считаются от 1)\n\n"));
  }
  if (files.badTolerance) {
    error(Tr("Неверный допуск `"), files.badTolerance, Tr("' для ключа -T (от 0 до 10 мм)\n\n"));
  }
  if (!files.badMotion.empty()) {
    if (!files.motionRange.key.empty()) {
      const MotionParse& r = files.motionRange;
      error(Tr("Неверный параметр механики `"), files.badMotion,
            TrFormat("' для ключа -M: %s %s%sот %.10g до %.10g\n\n", r.key.c_str(),
                     r.whole ? Tr("целое ") : "", r.zero && r.lo > 0 ? Tr("0 или ") : "", r.lo, r.hi)
                .c_str());
    }
    error(Tr("Неверный параметр механики `"), files.badMotion,
          Tr("' для ключа -M (down, up, accel, lift, drop, pen, buffer = число)\n\n"));
  }
  state.paper = PaperOf(files);
  if (files.listPorts) {
    PutText(SerialListing().c_str(), stdout);
    return WrittenOut(stdout);
  }
  if (!files.infile) error(Tr("Имя входного файла обязательно должно быть задано!\n\n"));
  if (verbose && texts) {
    std::fprintf(
        texts, "%s ->> %s\n", ShownName(files.infile).c_str(),
        files.outfile ? ShownName(files.outfile).c_str() : static_cast<const char*>(state.sio));
  }
  // A pipe or a FIFO can be read only once, and the input is opened more than
  // once on the way (checks, placement's measuring pass): it is spooled first
  // and stands in for the input from here on.
  std::optional<SpooledInput> spooled;
  if (IsStandardStream(files.infile))
    spooled.emplace(STDIN_FILENO, files.infile);
  else
    spooled.emplace(files.infile);
  const SpooledInput& input = *spooled;
  if (!InputReady(input, files.infile)) return 1;
  // Messages name the input as the user gave it; the job reads the spool.
  state = files.infile;
  state.options.kind = InputKind(files.infile, input.Path().c_str(), quiet);
  if (state.options.kind == DrawingKind::Cm6470 && state.options.placement != Placement::Centre &&
      !quiet) {
    PutText(Tr("Команды CM-6470 (.647) уже в шагах плоттера: ключ -a их не сдвигает\n"), stderr);
  }
  if (state.options.kind != DrawingKind::SVG && !state.options.pens.Empty() && !quiet)
    PutText(Tr("Ключ -P назначает перья только чертежам SVG: перья этого чертежа остаются как есть\n"),
            stderr);
  // The measuring pass: the estimate, the report of -v, the totals of the time
  // left, and whether the resume line is in the stream at all.
  // One preparation for both: with -O the drawing is read and reordered once.
  OutputJob job(input.Path(), SettingsOf(state));
  Measured measured;
  const bool measure = files.estimate || verbose || state.options.from > 1;
  if (measure) {
    if (texts) std::fflush(texts);
    if (Measure(state, job, &measured) != MeasureResult::Measured) return 1;
    if (files.estimate && texts) PutText(EstimateOf(files, state.options).c_str(), texts);
    if ((files.estimate || verbose) && texts) {
      PutText(ReportOf(measured.report, state.options.kind).c_str(), texts);
    }
    if ((files.estimate || verbose) && measured.optimised && texts)
      PutText(FormatOptimisation(measured.unoptimised, measured.reordered).c_str(), texts);
    if (files.estimate) {
      if (texts && !quiet) PutText(Notices(findings, state.options).c_str(), texts);
      return WrittenOut(texts);
    }
    if (texts) std::fflush(texts);
  }
  if (!files.outfile) NameTheDevice(command, state.sio);
  resumeHint.Arm(command);
  int status;
  {
    // Ctrl-C or SIGTERM ends the output as a key does, and the program then says
    // which signal ended it.
    DeferredBreak deferred;
    status = Output(state, job, files.outfile, measure ? &measured.report : nullptr);
    if (const int sig = DeferredBreak::Pending()) status = 128 + sig;
  }
  finish_hpgl_log();
  const std::string notices = quiet ? std::string() : Notices(findings, state.options);
  // A save's dots end without a line feed: on a screen the notices begin below them.
  if (!notices.empty() && files.outfile && isatty(STDERR_FILENO)) std::fputc('\n', stderr);
  PutText(notices.c_str(), stderr);
  return status;
}

// The output step. Save (with outfile) or Plot go here; when Save answers 0,
// "Ошибка: черчение прервано\n" follows on the error stream. A run whose output
// failed ends with status 1.
int Output(DriverState& state, OutputJob& job, const char* outfile, const PlotReport* totals) {
  if (outfile) {
    const SaveResult saved = Save(state, job, outfile);
    if (saved == SaveResult::NotCreated) PutText(Tr("Ошибка: черчение прервано\n"), stderr);
    return saved == SaveResult::Done ? 0 : 1;
  }
  return Plot(state, job, totals) == PlotResult::Plotted ? 0 : 1;
}
