// plotline's notices after a run: what only -x draws, and the share of the
// pen-down length the working zone cut off, with what to try.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

const std::string kExtended =
    "Чертёж содержит инструкции HP-GL/2, которые чертятся только с ключом -x: "
    "PCL, SD, SS, PE\n";
// gnuplot's export grows up and right from (0, 0): centred, half of it is off the sheet.
const std::string kSineCut =
    "За рабочим полем осталось 49 % пути с опущенным пером (1.996 из 4.113 м): "
    "попробуйте -a fit\n";

RunResult Plotline(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "plotline");
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env = {"LC_ALL=C.UTF-8"};
  opt.timeout_seconds = 20;
  return run_program(args, opt);
}

// What follows the last figure of -n's report (with -O, the last of its table).
std::string AfterReport(const std::string& out) {
  const std::size_t last = out.rfind("ремя черчения (оценка)");
  if (last == std::string::npos) return "no report: " + out;
  return out.substr(out.find('\n', last) + 1);
}

TEST(Notices, TellWhatOnlyExtendedReadingDrawsAndWhatTheZoneCutOff) {
  TempDir dir;
  write_file(dir / "sine.plt", read_file(source_path("tests/fixtures/placement/sine.plt")));
  write_file(dir / "in.pcl", read_file(source_path("tests/fixtures/hpgl2/gnuplot.pcl")));
  write_file(dir / "sine.647", read_file(source_path("tests/fixtures/placement/sine.centre.647")));
  struct Case {
    std::vector<std::string> args;
    std::string err;
    bool afterRun = true;  // a notice after the run, else one before it
  } saves[] = {
      {{"sine.plt"}, kSineCut},
      {{"-O", "sine.plt"}, kSineCut},  // the strokes are clipped before they are reordered
      {{"-a", "corner", "sine.plt"}, ""},
      {{"-a", "fit", "sine.plt"}, ""},
      {{"-q", "sine.plt"}, ""},
      {{"sine.647"}, ""},  // what was saved lies in the zone
      {{"-a", "fit", "sine.647"},
       "Команды CM-6470 (.647) уже в шагах плоттера: ключ -a их не сдвигает\n", false},
      {{"-P", "only=2", "-a", "corner", "sine.plt"},
       "Ключ -P назначает перья только чертежам SVG: перья этого чертежа остаются как есть\n", false},
      {{"-P", "only=2", "-q", "sine.647"}, ""},
      // A4 ends where the A3 sheet's centre was: no placement moves a .647 file.
      {{"-p", "A4", "sine.647"},
       "За рабочим полем осталось 100 % пути с опущенным пером (2.118 из 2.118 м)\n"},
      {{"in.pcl"}, kExtended},
      {{"-O", "in.pcl"}, kExtended},
      {{"-v", "-q", "in.pcl"}, ""},
      {{"-x", "in.pcl"},
       "За рабочим полем осталось 17 % пути с опущенным пером (3.131 из 18.787 м): "
       "попробуйте -a fit\n"},
      {{"-x", "-a", "fit", "in.pcl"}, ""},
  };
  for (const Case& c : saves) {
    std::vector<std::string> args = {"-o", "out.647"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args[2] + " " + args.back());
    RunResult r = Plotline(dir, args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    // -n's report ends with the same lines, on the standard output.
    args.erase(args.begin(), args.begin() + 2);
    args.insert(args.begin(), "-n");
    r = Plotline(dir, args);
    EXPECT_EQ(r.status, 0);
    if (r.out.empty()) {
      EXPECT_EQ(c.err, "");  // -q: no report to end
    } else {
      EXPECT_EQ(AfterReport(r.out), c.afterRun ? c.err : "");
      EXPECT_EQ(r.err, c.afterRun ? "" : c.err);
    }
  }
}

TEST(Notices, AFileThatIsNoDrawingIsTold) {
  TempDir dir;
  write_file(dir / "empty.plt", "");
  write_file(dir / "a.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  for (const char* name : {"empty.plt", "a.png"}) {
    SCOPED_TRACE(name);
    RunResult r = Plotline(dir, {"-o", "out.647", name});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, std::string("Файл `") + name +
                         "' не похож на чертеж (пуст или содержит двоичные данные): "
                         "читается как HPGL\n");
    EXPECT_EQ(read_file(dir / "out.647"), "PS;SO;PK;\r\n");
    EXPECT_EQ(Plotline(dir, {"-q", "-o", "out.647", name}).err, "");
  }
}

}  // namespace
