// The programs' texts in the user's language: English wherever the language is
// not Russian, or where the locale cannot show Cyrillic letters.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/pty_program.h"
#include "support/run.h"

namespace {

const std::vector<std::string> kEnglish = {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=",
                                           "LANG=en_US.UTF-8"};

RunResult RunWith(const std::vector<std::string>& args, std::vector<std::string> env,
                  const std::string& cwd = "") {
  RunOptions opt;
  opt.env = std::move(env);
  opt.cwd = cwd;
  opt.timeout_seconds = 20;
  return run_program(args, opt);
}

RunResult RunIn(const std::vector<std::string>& args, const std::string& locale) {
  return RunWith(args, {"LANGUAGE=", "LC_MESSAGES=", "LANG=", "LC_ALL=" + locale});
}

const std::string kEnglishBanner =
    "CM-6470 plotter driver, v1.0     (c) 2026 CM-6470 driver suite\n" + std::string(79, '-') +
    "\n";

struct Drawings {
  Drawings() {
    write_file(dir / "a.plt", "IN;SP1;PU0,0;PD400,0,400,400;PU;SP2;PD0,400;\n");
    write_file(dir / "bin.plt", std::string("\x00\x01\x02\xff\xfe binary", 12));
    write_file(dir / "pe.plt", "IN;SP1;PE<=5?5?;PU0,0;PD100,0;\n");
    write_file(dir / "far.plt", "IN;SP1;PU0,0;PD30000,0;\n");
  }
  TempDir dir;
};

// One case a message: what plotline writes in English, whole or (where the
// rest depends on the machine) the part that is its own.
TEST(Languages, PlotlineSpeaksEnglish) {
  Drawings d;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
    bool whole = true;  // else out and err are parts of what came
  } cases[] = {
      // Usage, help, banner.
      {{}, 1,
       kEnglishBanner +
           "Usage: plotline [-q] [-v] [-F] [-o file] [-s serial]\n"
           "                 [-p paper] [-m margins] file\n",
       ""},
      {{"-h"}, 1,
       "   -o file    - Do not plot on the plotter, put the data into the file `file'\n"
       "   -p paper   - Sets the paper size. `paper' may take the values\n",
       "", false},
      // Refused options and values.
      {{"-q"}, 1, "", "The name of the input file must be given!\n\n"},
      {{"-q", "-k"}, 1, "",
       "Bad option or missing argument\n\nThe name of the input file must be given!\n\n"},
      {{"-q", "-a", "middle", "a.plt"}, 1, "",
       "Unknown drawing placement `middle' (centre, corner or fit)\n\n"},
      {{"-q", "-s", "65537", "a.plt"}, 1, "",
       "Bad argument of -s `65537': a number does not fit its field (port 1 to 9, speed 1200, "
       "2400, 4800 or 9600, 7 or 8 bits, parity e, n or o, 1 or 2 stop bits)\n\n"},
      {{"-q", "-r", "0", "a.plt"}, 1, "", "Bad line number `0' for -r (counted from 1)\n\n"},
      {{"-q", "-M", "speed=3", "a.plt"}, 1, "",
       "Bad motion parameter `speed=3' for -M (down, up, accel, lift, drop, pen, buffer = "
       "number)\n\n"},
      {{"-q", "-T", "11", "a.plt"}, 1, "", "Bad tolerance `11' for -T (0 to 10 mm)\n\n"},
      // Files.
      {{"-q", "missing.plt"}, 1, "",
       "Error opening file `missing.plt': No such file or directory\n"},
      {{"-q", "-o", "a.plt", "a.plt"}, 1, "", "Error: the output file `a.plt' is the input file\n"},
      {{"-o", "x.647", "bin.plt"}, 0, kEnglishBanner,
       "File `bin.plt' does not look like a drawing (empty, or binary data): read as HPGL\n",
       false},
      // The report, resuming beyond the stream, the notices after a run.
      {{"-n", "-O", "a.plt"}, 0,
       kEnglishBanner +
           "HPGL elements: 7\n"
           "Lines: 1\n"
           "Bytes: 77\n"
           "Wire time at 9600 baud: 0:00:00 (0.1 s)\n"
           "Pen-down travel: 0.030 m\n"
           "Pen-up travel: 0.520 m\n"
           "Pen lifts: 2\n"
           "Pen selections: 2\n"
           "Plot time (estimate): 0:00:09 (9.5 s)\n"
           "Plot order optimisation (-O):\n"
           "  pen-up travel, m                0.520 -> 0.520\n"
           "  pen lifts                           2 -> 2\n"
           "  pen selections                      2 -> 2\n"
           "  bytes                              65 -> 77\n"
           "  plot time (estimate)          0:00:09 -> 0:00:09\n",
       ""},
      {{"-q", "-n", "-r", "999", "a.plt"}, 1, "",
       "Cannot go on at line 999: the command stream ends at line 1\n"},
      {{"-o", "x.647", "pe.plt"}, 0, "",
       "The drawing holds HP-GL/2 instructions that only -x draws: PE\n", false},
      {{"-o", "x.647", "far.plt"}, 0, "", "of the pen-down path (0.541 of 0.750 m): try -a fit\n",
       false},
      // The serial devices, and the advice for a port that cannot be opened.
      {{"-L"}, 0, "Serial devices:\n", "", false},
      {{"-L"}, 0, "Ports (COMn is the device in CM6470_COM<n>, else /dev/ttyS<n-1>):\n", "",
       false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"plotline"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(args));
    RunResult r = RunWith(args, kEnglish, d.dir.path());
    EXPECT_EQ(r.status, c.status);
    if (c.whole) {
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, c.err);
    } else {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
  }
}

TEST(Languages, APortThatCannotBeOpenedIsToldInEnglish) {
  Drawings d;
  std::vector<std::string> env = kEnglish;
  env.push_back("CM6470_COM2=/nonexistent/tty");
  RunResult r = RunWith({"plotline", "-q", "a.plt"}, env, d.dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Cannot open port COM2 (/nonexistent/tty): No such file or directory\n  "
                        "The serial devices here: ",
                        0),
            0u)
      << r.err;
}

// The console line with the time left, the line lost during the plot and the
// hint that goes on.
TEST(Languages, ABrokenPlotIsToldInEnglish) {
  TempDir dir;
  PtyProgram::Options options;
  options.env = kEnglish;
  PtyProgram console(dir,
                     {"plotsim", "--baud", "57600", "--quiet", "--hangup-after", "40", "--",
                      bin_path("plotline"), "-v", source_path("examples/bracket.plt")},
                     options);
  ASSERT_TRUE(console.Started());
  EXPECT_TRUE(console.ReadUntil(". To go on: CM6470_COM2=")) << console.screen;
  EXPECT_EQ(console.Wait(), 1);
  for (const char* text : {"Plotting - ", " left", "broken off!", "Lost the line to the plotter: COM2 (",
                           "Plotting stopped at line ", ". To go on: CM6470_COM2="}) {
    EXPECT_NE(console.screen.find(text), std::string::npos) << text << "\n" << console.screen;
  }
}

// Russian where the language is Russian, or none is set and the codeset has
// Cyrillic letters; English everywhere else, LANG=C too.
TEST(Languages, TheLanguageFollowsTheEnvironment) {
  const std::string russian = "Имя входного файла обязательно должно быть задано!\n\n";
  const std::string english = "The name of the input file must be given!\n\n";
  struct Case {
    std::vector<std::string> env;
    std::string err;
  } cases[] = {
      {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=C"}, english},
      {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=", "LC_CTYPE="}, english},
      {{"LANGUAGE=", "LC_ALL=POSIX"}, english},
      // C.utf8 is C.UTF-8 itself, which the runs under the Russian locales
      // would take for a stand-in and replace.
      {{"LANGUAGE=", "LC_ALL=C.utf8"}, russian},
      {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=ru_RU.UTF-8"}, russian},
      {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8"}, english},
      {{"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=en_GB.UTF-8", "LANG=ru_RU.UTF-8"}, english},
      {{"LANGUAGE=", "LC_ALL=ru_RU.UTF-8", "LC_MESSAGES=en_GB.UTF-8"}, russian},
      {{"LANGUAGE=fr:ru", "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"}, russian},
      {{"LANGUAGE=en", "LC_ALL=", "LC_MESSAGES=", "LANG=ru_RU.UTF-8"}, english},
      // gettext's rule: no language list under the C locale.
      {{"LANGUAGE=en", "LC_ALL=C.utf8"}, russian},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.env));
    RunResult r = RunWith({"plotline", "-q"}, c.env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
}

// plotsim speaks through LANGUAGE; the command it runs gets the user's own list.
TEST(Languages, PlotsimsCommandGetsTheUsersLanguageList) {
  RunResult r = RunWith({"plotsim", "--fast", "--quiet", "--", "/bin/sh", "-c", "echo \"$LANGUAGE\""},
                        {"LANGUAGE=xx:yy", "LC_ALL=", "LC_MESSAGES=", "LANG=en_US.UTF-8"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "xx:yy\n");
}

const char* const kLocales[] = {"C.UTF-8", "C", "en_US.UTF-8", "ru_RU.UTF-8"};

// Without a display or a port.
TEST(Languages, VersionAnswersInEveryLocale) {
  for (const char* program : {"plotline", "plotdesk", "plotsim", "vecthin"}) {
    for (const char* locale : kLocales) {
      SCOPED_TRACE(std::string(program) + " " + locale);
      RunResult r = RunWith({program, "--version"},
                            {"LANGUAGE=", "LC_MESSAGES=", "LANG=", "LC_ALL=" + std::string(locale),
                             "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                             "CM6470_COM2=/nonexistent/tty"});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, std::string(program) +
                           " (CM-6470 driver suite) 1.0\n"
                           "Copyright (c) 2026 the CM-6470 driver suite authors\n"
                           "MIT License: free to use, copy, change and give away, without "
                           "warranty.\n");
      EXPECT_EQ(r.err, "");
    }
  }
}

// The full help names every option, the additions too, and what it reads, on
// the standard output, in the language of the locale.
TEST(Languages, HelpListsEveryOption) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> options;
  } cases[] = {
      {{"plotline", "--help"},
       {"-o ", "-s ", "-F ", "-p ", "-m ", "-a ", "-x ", "-O ", "-T ", "-n ", "-M ", "-r ",
        "-L ", "-q ", "-v ", "-h, -H, -? ", "--help ", "--version "}},
      {{"plotline", "-q", "--help", "a.plt"}, {"-a ", "-L "}},
      {{"plotdesk", "--help"}, {"-platform", "--help ", "--version "}},
      {{"vecthin", "--help"}, {"HPGL or SVG ", "-x ", "-O ", "-T mm ", "-h, -? ", "--help ", "--version "}},
      {{"vecthin", "-x", "-O", "--help"}, {"-x ", "-O "}},
      {{"plotsim", "--help"},
       {"--baud ", "--com ", "--render ", "--record ", "--fast ", "--motion ", "--link ",
        "--keep ", "--quiet ", "--idle-ready ", "--repeat-every ", "--junk-every ",
        "--silent-after ", "--hangup-after ", "--help ", "--version "}},
  };
  for (const auto& c : cases) {
    for (const char* locale : kLocales) {
      SCOPED_TRACE(testing::PrintToString(c.args) + " " + locale);
      RunResult r = RunWith(c.args, {"LANGUAGE=", "LC_MESSAGES=", "LANG=",
                                     "LC_ALL=" + std::string(locale), "DISPLAY=",
                                     "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      for (const std::string& o : c.options) EXPECT_NE(r.out.find(o), std::string::npos) << o;
    }
  }
  EXPECT_EQ(RunIn({"plotline", "--help"}, "en_US.UTF-8").out.rfind("Usage: plotline [options]", 0),
            0u);
  EXPECT_EQ(RunIn({"plotline", "--help"}, "C.UTF-8").out.rfind("Применение: plotline [ключи]", 0),
            0u);
  EXPECT_EQ(RunIn({"plotdesk", "--help"}, "C").out.rfind("Usage: plotdesk", 0), 0u);
}

// Under every locale plotdesk reads and writes its settings' numbers in the one
// form (a decimal point): a Russian decimal comma neither spoils a kept value nor
// goes into the file. The program saves its settings once the drawing is read.
TEST(Languages, PlotdeskKeepsItsNumbersInOneFormUnderEveryLocale) {
  Drawings d;
  for (const char* locale : {"ru_RU.UTF-8", "en_US.UTF-8"}) {
    SCOPED_TRACE(locale);
    const std::string conf = d.dir / "cm6470/plotdesk.conf";
    std::system(("mkdir -p '" + d.dir.path() + "/cm6470'").c_str());
    write_file(conf,
               "[General]\nformat=cm6470-plotdesk-1\ntolerance=0.125\n"
               "motion=\"down=100,up=200,accel=2000,lift=0.05,drop=0.03,pen=2,buffer=0\"\n");
    PtyProgram::Options opt;
    opt.env = {"LANGUAGE=", "LC_MESSAGES=", "LANG=", "LC_ALL=" + std::string(locale),
               "QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + d.dir.path()};
    PtyProgram plotdesk(d.dir, {"plotdesk", d.dir / "a.plt"}, opt);
    ASSERT_TRUE(plotdesk.Started());
    std::string kept;
    for (int i = 0; i < 1000 && kept.find("recent=") == std::string::npos; ++i) {
      usleep(10000);
      kept = read_file(conf);
    }
    plotdesk.Signal(SIGTERM);
    plotdesk.Wait();
    EXPECT_NE(kept.find("recent=" + d.dir.path() + "/a.plt"), std::string::npos) << kept;
    EXPECT_NE(kept.find("lift=0.05,drop=0.03"), std::string::npos) << kept;
    EXPECT_NE(kept.find("tolerance=0.125"), std::string::npos) << kept;
  }
}

}  // namespace
