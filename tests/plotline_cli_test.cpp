#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/plotline_texts.h"
#include "support/run.h"

namespace {

const std::string kUsage =
    "Применение: plotline [-q] [-v] [-F] [-o file] [-s serial]\n"
    "                 [-p paper] [-m margins] file\n";

const std::string kHelp =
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
    "   -v         - максимум диагностики\n";

// Both error texts end in an empty line, so several in a row can simply be joined: a bad option
// and a missing name give kBadOption + kNoInput.
const std::string kNoInput = "Имя входного файла обязательно должно быть задано!\n\n";
const std::string kBadOption = "Неверный ключ или нет аргумента\n\n";
// The runs name drawings that are not there: the output step ends on them.
std::string OutputStep(const std::string& name) {
  return "Ошибка открытия файла `" + name + "': No such file or directory\n";
}
const std::string kOutputStep = OutputStep("a.plt");
// A usage error also gives 1, so the tests tell the two apart by the text on standard error.
const int kOutputStatus = 1;

// args leave out the program's own name, which is put in front here. The default locale is fixed
// to UTF-8 because the Cyrillic texts are compared byte for byte; an env passed by a test replaces
// that default and is not added to it.
RunResult Plotline(std::vector<std::string> args,
                   std::vector<std::string> env = {"LC_ALL=C.UTF-8"}) {
  args.insert(args.begin(), "plotline");
  RunOptions opt;
  opt.env = std::move(env);
  opt.timeout_seconds = 20;
  return run_program(args, opt);
}

// These checks do not stop the test, so a failure shows status, output and messages together and
// the remaining cases of a table still run.
void ExpectRun(const RunResult& r, int status, const std::string& out, const std::string& err) {
  EXPECT_EQ(r.status, status);
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, err);
}

TEST(PlotlineCli, NoArgumentsShowsBannerAndUsage) {
  ExpectRun(Plotline({}), 1, kBanner + kUsage, "");
}

TEST(PlotlineCli, HelpOptionsInOrderWithQuiet) {
  struct Case {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{"-h"}, kBanner + kUsage + kHelp, ""},
      {{"-H", "a.plt"}, kBanner + kUsage + kHelp, ""},
      {{"/?"}, kBanner + kUsage + kHelp, ""},
      {{"-q", "-h"}, kUsage + kHelp, ""},
      {{"-qh"}, kUsage + kHelp, ""},
      {{"-h", "-q"}, kBanner + kUsage + kHelp, ""},
      // Options before the help are handled; nothing after it is.
      {{"-k", "-h", "-k"}, kBanner + kUsage + kHelp, kBadOption},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " ...");
    ExpectRun(Plotline(c.args), 1, c.out, c.err);
  }
}

TEST(PlotlineCli, InputFileIsRequired) {
  // -q hides the banner but not the error.
  ExpectRun(Plotline({"-q"}), 1, "", kNoInput);
  ExpectRun(Plotline({"-v", "-s", "1,1200"}), 1, kBanner, kNoInput);
  // -o takes no argument at the end of the line, and it is reported once.
  ExpectRun(Plotline({"-o"}), 1, kBanner, kBadOption + kNoInput);
}

// Without -s the destination is COM2:9600,7,e,1, and -s replaces just the fields it reaches. In
// "3,,8,x,2" the empty speed keeps 9600, 8 replaces 7, x is refused and leaves e, and the final 2
// is not used, so the stop bits stay 1. In "1,9601,8" the refused speed is still shown, while the
// 8 after it is not used. Of two drawing names the last one counts.
TEST(PlotlineCli, VerboseLineShowsSourceAndDestination) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"-v", "a.plt"}, "a.plt ->> COM2:9600,7,e,1\n"},
      {{"-v", "-s", "1,1200", "a.plt"}, "a.plt ->> COM1:1200,7,e,1\n"},
      {{"a.plt", "-v", "/sCOM4:2400,8,o,2"}, "a.plt ->> COM4:2400,8,o,2\n"},
      {{"-v", "first.plt", "second.plt"}, "second.plt ->> COM2:9600,7,e,1\n"},
      // Rejected settings apply up to the bad field, without a message.
      {{"-v", "-s", "9", "a.plt"}, "a.plt ->> COM9:9600,7,e,1\n"},
      {{"-v", "-s", "1,9601,8", "a.plt"}, "a.plt ->> COM1:9601,7,e,1\n"},
      {{"-v", "-s", "3,,8,x,2", "a.plt"}, "a.plt ->> COM3:9600,8,e,1\n"},
      {{"-v", "-F", "a.plt"}, "a.plt ->> COM2:9600,7,e,1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The name expected in the error is cut from the verbose line in front of " ->>", so a run
    // that announces second.plt must also fail on second.plt.
    ExpectRun(Plotline(c.args), kOutputStatus, kBanner + c.line,
              OutputStep(c.line.substr(0, c.line.find(" ->>"))));
  }
  // The two options are independent: q removes the banner and v still prints its line. With
  // neither, the banner is the whole output.
  ExpectRun(Plotline({"-qv", "a.plt"}), kOutputStatus, "a.plt ->> COM2:9600,7,e,1\n", kOutputStep);
  ExpectRun(Plotline({"a.plt"}), kOutputStatus, kBanner, kOutputStep);
}

// In "-vo-x" the o takes the rest of its word, "-x", as the file name. In "-o -v -v" the first -v
// is the name and the second is the option, without which there would be no line to compare.
TEST(PlotlineCli, VerboseLineNamesTheOutputFileBeforeSaving) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"-v", "-o", "out.647", "a.plt"}, "a.plt ->> out.647\n"},
      {{"-vo-x", "a.plt"}, "a.plt ->> -x\n"},
      {{"-o", "-v", "-v", "a.plt"}, "a.plt ->> -v\n"},  // the argument, whatever it looks like
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case runs in a fresh directory, because -o names its file relative to the working
    // directory.
    TempDir dir;
    auto args = c.args;
    args.insert(args.begin(), "plotline");
    RunOptions opt;
    opt.env = {"LC_ALL=C.UTF-8"};
    opt.cwd = dir.path();
    opt.timeout_seconds = 20;
    RunResult r = run_program(args, opt);
    // What saving writes after the line is its own business.
    EXPECT_EQ(r.out.substr(0, kBanner.size() + c.line.size()), kBanner + c.line);
  }
}

// -p and -m set the sheet the drawing is placed on and clipped to, as
// plotdesk's paper dialog does; a sheet larger than the plotter reaches is cut
// to the reach.
TEST(PlotlineCli, PaperAndMarginsPlaceAndClipTheDrawing) {
  TempDir dir;
  write_file(dir / "a.plt", "IN;SP1;PU0,0;PD400,0;");
  write_file(dir / "long.plt", "IN;SP1;PU0,0;PD20000,0;");
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {{"a.plt"}, "MA4200 2970;DA4400 2970;", ""},
      {{"-p", "A4", "a.plt"}, "MA2100 2970;DA2300 2970;", ""},
      {{"-pa4h", "a.plt"}, "MA2970 2100;DA3170 2100;", ""},
      {{"-p", "200x150", "a.plt"}, "MA2000 1500;DA2200 1500;", ""},
      {{"-p", "A3", "a.plt"}, "MA4200 2970;DA4400 2970;", ""},
      {{"-p", "500x400", "a.plt"}, "MA4200 2970;DA4400 2970;",
       "Лист 500 x 400 мм больше, чем достает плоттер (420 x 297 мм): берется 420 x 297 мм\n"},
      // The right margin cuts the stroke: 1 mm, then 5 mm from the sheet's edge.
      {{"-p", "A4", "long.plt"}, "MA2100 2970;DA4180 2970;", ""},
      {{"-m", "5,5,5,5", "-p", "A4", "long.plt"}, "MA2100 2970;DA4100 2970;", ""},
      // The corner of the working zone: left and bottom margins.
      {{"-p", "A4", "-m", "10,1,1,20", "-a", "corner", "a.plt"}, "MA200 400;DA400 400;", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"plotline", "-q", "-o", "out.647"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args[4] + " " + args.back());
    RunOptions opt;
    opt.cwd = dir.path();
    RunResult r = run_program(args, opt);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir / "out.647"), "PS;SO;SP1;" + c.out + "PK;\r\n");
    EXPECT_EQ(r.err, c.err);
  }
}

// -n tells what it makes of -o (nothing is written) and of -r (the figures are
// those of the resumed stream); "-" reads the drawing from the standard input.
TEST(PlotlineCli, OptionsComposeAndSayWhatTheyDo) {
  TempDir dir;
  const std::string hpgl = "IN;SP1;PU0,0;PD4000,0;PU0,100;PD4000,100;";
  write_file(dir / "a.plt", hpgl);
  auto run = [&](std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "plotline");
    RunOptions opt;
    opt.cwd = dir.path();
    opt.input = input;
    return run_program(args, opt);
  };
  RunResult r = run({"-q", "-n", "-o", "x.647", "a.plt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find("Элементов")),
            "С ключом -n файл `x.647' не записывается: ниже то, что было бы в нем\n");
  EXPECT_NE(r.out.find("Байт: 63\n"), std::string::npos) << r.out;
  EXPECT_FALSE(std::ifstream(dir / "x.647"));
  r = run({"-q", "-n", "-r", "1", "a.plt"});
  EXPECT_EQ(r.out.substr(0, 8), "Элем");  // -r 1 is the whole stream: nothing to say
  r = run({"-q", "-n", "-r", "2", "a.plt"});
  EXPECT_EQ(r.status, 1);  // a stream of one line has no line 2 to go on from
  EXPECT_NE(r.err.find("строк в потоке команд всего 1"), std::string::npos) << r.err;

  // The standard input, read as the named file is, of either kind.
  const std::string saved = run({"-q", "-o", "-", "a.plt"}).out;
  ASSERT_EQ(saved.substr(0, 10), "PS;SO;SP1;");
  struct Case {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {{"-q", "-o", "-", "-"}, hpgl},
      {{"-q", "-", "-o", "-"}, hpgl},
      {{"-q", "-o", "-", "-"}, saved},  // a saved stream from a pipe, by its first bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 6));
    r = run(c.args, c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, saved);
  }
  r = run({"-q", "-n", "-"}, hpgl);
  EXPECT_EQ(r.out.substr(0, r.out.find("Байт")), "Элементов HPGL: 6\nСтрок: 1\n");
  // A saved stream's elements are its commands: PS, SO, SP, MA, DA, MA, DA, PK.
  r = run({"-q", "-n", "-"}, saved);
  EXPECT_EQ(r.out.substr(0, r.out.find("Байт")), "Команд CM-6470: 8\nСтрок: 1\n");
  EXPECT_NE(r.out.find("Байт: 63\n"), std::string::npos) << r.out;
}

// Each refused value of -M names what its key takes.
TEST(PlotlineCli, RefusedMotionNamesTheRange) {
  const std::string before = "Неверный параметр механики `";
  struct Case {
    const char* model;
    std::string err;
  } cases[] = {
      {"down=0", before + "down=0' для ключа -M: down от 0.01 до 100000\n\n"},
      {"up=80,accel=-1", before + "accel=-1' для ключа -M: accel 0 или от 0.01 до 1000000000\n\n"},
      {"buffer=1.5", before + "buffer=1.5' для ключа -M: buffer целое от 0 до 64\n\n"},
      {"pen=4000", before + "pen=4000' для ключа -M: pen от 0 до 3600\n\n"},
      {"speed=3",
       before + "speed=3' для ключа -M (down, up, accel, lift, drop, pen, buffer = число)\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ExpectRun(Plotline({"-q", "-n", "-M", c.model, "a.plt"}), 1, "", c.err);
  }
}

// Every refused sheet names what is allowed, and ends the run before any output.
TEST(PlotlineCli, RefusedPaperAndMarginsNameWhatIsAllowed) {
  const std::string paper = "' для ключа -p (A3, A4, A4H или ШИРИНАxВЫСОТА в мм, например 200x150)\n\n";
  const std::string margins =
      "' для ключа -m (левая,правая,верхняя,нижняя в мм, например 5,5,10,10)\n\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-p", "A5"}, "Неверный размер бумаги `A5" + paper},
      {{"-p", "200x"}, "Неверный размер бумаги `200x" + paper},
      {{"-p", "x150"}, "Неверный размер бумаги `x150" + paper},
      {{"-p", "0.5x100"},
       "Неверный размер бумаги `0.5x100' для ключа -p: ширина и высота листа больше 1 мм, "
       "не больше 420 x 297 мм\n\n"},
      {{"-m", "5,5"}, "Неверные границы `5,5" + margins},
      {{"-m", "5,5,5,5,5"}, "Неверные границы `5,5,5,5,5" + margins},
      {{"-m", "-1,1,1,1"}, "Неверные границы `-1,1,1,1' для ключа -m: отступы не меньше 0 мм\n\n"},
      {{"-p", "A4", "-m", "100,110,1,1"},
       "Неверные границы `100,110,1,1' для ключа -m: на листе 210 x 297 мм левая и правая "
       "вместе меньше 210 мм, верхняя и нижняя вместе меньше 297 мм\n\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "-q");
    args.push_back("a.plt");
    SCOPED_TRACE(args[2]);
    ExpectRun(Plotline(args), 1, "", c.err);
  }
}

TEST(PlotlineCli, RejectedOptionsAreReportedOnceAndSkipped) {
  struct Case {
    std::vector<std::string> args;
    int messages;
    bool banner;
  } cases[] = {
      {{"-k"}, 1, true},   {{"-kyz"}, 3, true},
      {{"-qk"}, 1, false}, {{"-kq"}, 1, false},
      {{"-:"}, 1, true},   {{"/"}, 1, true},
      {{"--helpme"}, 1, true}, {{"-/q"}, 1, true},
      // A lone "-" names the standard input, here followed by the drawing named.
      {{"-"}, 0, true},    {{"-k", "-", "--", "-q"}, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto args = c.args;
    args.push_back("a.plt");
    args.push_back("-v");
    std::string err;
    for (int i = 0; i < c.messages; i++) err += kBadOption;
    ExpectRun(Plotline(args), kOutputStatus,
              (c.banner ? kBanner : "") + "a.plt ->> COM2:9600,7,e,1\n", err + kOutputStep);
  }
}

TEST(PlotlineCli, ALocaleWithoutCyrillicGetsEnglish) {
  // The classic texts would be all "?" there.
  ExpectRun(Plotline({"-q"}, {"LC_ALL=C"}), 1, "", "The name of the input file must be given!\n\n");
  ExpectRun(Plotline({"-qk", "-o"}, {"LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=", "LANG="}), 1, "",
            "Bad option or missing argument\n\n"
            "Bad option or missing argument\n\n"
            "The name of the input file must be given!\n\n");
}

TEST(PlotlineCli, Cp866LocaleGetsCp866) {
  TempDir dir;
  // LOCPATH makes the C library look for locales in this directory, so the CP866 locale need not
  // be installed on the system. Where localedef cannot build it, the test is skipped.
  std::string cmd = "localedef -i ru_RU -f IBM866 " + dir / "ru_RU.IBM866" + " >/dev/null 2>&1";
  if (system(cmd.c_str()) != 0) GTEST_SKIP() << "cannot build a CP866 locale here";
  RunResult r = Plotline({"-v"}, {"LOCPATH=" + dir.path(), "LC_ALL=ru_RU.IBM866"});
  ExpectRun(r, 1,
            "\x84\xE0\xA0\xA9\xA2\xA5\xE0 \xAF\xAB\xAE\xE2\xE2\xA5\xE0\xA0 \x91\x8C-6470, v1.0"
            "     (c) 2026 CM-6470 driver suite\n" +
                std::string(79, '-') + "\n",
            "\x88\xAC\xEF \xA2\xE5\xAE\xA4\xAD\xAE\xA3\xAE \xE4\xA0\xA9\xAB\xA0 "
            "\xAE\xA1\xEF\xA7\xA0\xE2\xA5\xAB\xEC\xAD\xAE \xA4\xAE\xAB\xA6\xAD\xAE "
            "\xA1\xEB\xE2\xEC \xA7\xA0\xA4\xA0\xAD\xAE!\n\n");
}

TEST(PlotlineCli, AbsolutePathsAreNamesNotOptions) {
  // "/" also begins option words; a word naming an existing file is a name.
  TempDir dir;
  write_file(dir / "in.plt", "PU0,0;PD400,0;");
  RunResult r = Plotline({"-q", "-o", dir / "out.647", dir / "in.plt"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The input origin lands on 4200 2970 and 400 input units become 200 output units, so the line
  // runs from 4200 to 4400.
  EXPECT_EQ(read_file(dir / "out.647"), "PS;SO;MA4200 2970;DA4400 2970;PK;\r\n");
  // A missing drawing is reported as missing, also in a missing directory.
  for (std::string missing : {dir / "missing.plt", dir / "no/such.plt"}) {
    r = Plotline({"-q", "-o", dir / "out.647", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, OutputStep(missing));
  }
  // An option word that names nothing is still read as options.
  ExpectRun(Plotline({"/q", "/?"}), 1, kUsage + kHelp, "");
}

// The report of -n and the listing of -L are the run's result: when they cannot
// be written, the run has failed.
TEST(PlotlineCli, AReportThatCannotBeWrittenFails) {
  TempDir dir;
  write_file(dir / "in.plt", "PU0,0;PD400,0;");
  for (const char* args : {"-q -n in.plt", "-n in.plt", "-q -n -O -x in.plt", "-q -L"}) {
    SCOPED_TRACE(args);
    RunOptions opt;
    opt.env = {"LC_ALL=C.UTF-8", "PLOTLINE=" + bin_path("plotline")};
    opt.cwd = dir.path();
    // The program's path travels in a variable that the shell expands inside quotes, so blanks in
    // it do not split it, while args stays unquoted to be split into words.
    const std::string command = std::string("\"$PLOTLINE\" ") + args;
    // Opening /dev/full succeeds and writing to it fails with "No space left on device", so the
    // error can be noticed only by checking the writes.
    RunResult r = run_program({"/bin/sh", "-c", command + " > /dev/full"}, opt);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Ошибка записи отчета: No space left on device\n");
    // The same command without the redirection must succeed and print something, which ties the
    // failure above to the write alone.
    r = run_program({"/bin/sh", "-c", command}, opt);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out, "");
  }
}

}  // namespace
