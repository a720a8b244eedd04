// plotline -n (the estimate), -r (resume) and the hint after a plot that ended
// early, through the plotter emulator.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plotting/drawn_strokes_testing.h"
#include "support/run.h"

namespace {

RunResult Plotline(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "plotline");
  RunOptions opt;
  opt.env = {"LC_ALL=C.UTF-8", "CM6470_COM2=/nonexistent/tty"};
  opt.cwd = dir.path();
  return run_program(args, opt);
}

std::vector<std::string> Names(const TempDir& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.path().c_str())) {
    while (dirent* e = readdir(d)) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// The example, copied, and its stream as -o writes it.
struct Example {
  TempDir dir;
  std::string full;
  size_t dots = 0;
  Example() {
    write_file(dir / "a.plt", read_file(source_path("examples/bracket.plt")));
    RunResult r = Plotline(dir, {"-q", "-o", "full.647", "a.plt"});
    EXPECT_EQ(r.status, 0) << r.err;
    full = read_file(dir / "full.647");
    dots = r.out.size();
  }
};

TEST(Estimate, CountsWhatTheSavedStreamHoldsWithoutAPortOrAFile) {
  Example ex;
  const std::vector<std::string> before = Names(ex.dir);
  RunResult r = Plotline(ex.dir, {"-q", "-n", "-o", "other.647", "a.plt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Names(ex.dir), before);  // nothing written, and no port was there to open
  const std::string counts = "Элементов HPGL: " + std::to_string(ex.dots) +
                             "\nСтрок: " + std::to_string(Lines647(ex.full).size()) +
                             "\nБайт: " + std::to_string(ex.full.size()) + "\n";
  // -n says first what it makes of -o.
  EXPECT_EQ(r.out.substr(0, r.out.find("Элементов")),
            "С ключом -n файл `other.647' не записывается: ниже то, что было бы в нем\n");
  EXPECT_EQ(r.out.substr(r.out.find("Элементов"), counts.size()), counts);
  for (const char* key : {"Время передачи при 9600 бод: ", "Путь с опущенным пером: ",
                          "Путь с поднятым пером: ", "Подъемов пера: ", "Выборов пера: 6\n",
                          "Время черчения (оценка): "})
    EXPECT_NE(r.out.find(key), std::string::npos) << key;
  // A slower plotter takes longer; the line's time stays.
  RunResult slow = Plotline(ex.dir, {"-q", "-n", "-M", "down=10", "a.plt"});
  EXPECT_EQ(slow.status, 0) << slow.err;
  EXPECT_NE(slow.out, r.out);
  EXPECT_EQ(slow.out.substr(0, counts.size()), counts);
}

// -s takes a speed the port then cannot run at as it is; the line's time is the
// speed's the port really gets, never a line that takes no time.
TEST(Estimate, TimesTheLineAtTheSpeedThePortRunsAt) {
  Example ex;
  struct Case {
    std::vector<std::string> args;
    const char* speed;
  } cases[] = {
      {{"-s", "2,0"}, "Время передачи при 2 бод: "},
      {{"-s", "2,19200"}, "Время передачи при 19200 бод: "},
      {{"-s", "2,50000"}, "Время передачи при 57600 бод: "},
      {{"-F", "-s", "2,19200"}, "Время передачи при 4800 бод: "},
      {{"-F", "-s", "2,0"}, "Время передачи при 4800 бод: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", "-n", "a.plt"});
    RunResult r = Plotline(ex.dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.speed), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("бод: 0:00:00 (0.0 с)"), std::string::npos) << r.out;
  }
}

TEST(Resume, DrawsWhatTheLinesFromThereOnDraw) {
  Example ex;
  const std::vector<std::string> lines = Lines647(ex.full);
  ASSERT_GT(lines.size(), 100u);
  for (size_t from : {size_t{1}, size_t{2}, size_t{37}, size_t{60}, lines.size()}) {
    SCOPED_TRACE(from);
    RunResult r = Plotline(ex.dir, {"-q", "-r", std::to_string(from), "-o", "part.647", "a.plt"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> part = Lines647(read_file(ex.dir / "part.647"));
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(DrawnStrokes(part), DrawnStrokes(lines, from));
    // The lines themselves follow the opening line unchanged.
    const size_t opening = from > 1 ? 1 : 0;
    EXPECT_EQ(std::vector<std::string>(part.begin() + opening, part.end()),
              std::vector<std::string>(lines.begin() + (from - 1), lines.end()));
    // -n counts the same resumed stream.
    RunResult n = Plotline(ex.dir, {"-q", "-n", "-r", std::to_string(from), "a.plt"});
    EXPECT_NE(n.out.find("\nСтрок: " + std::to_string(part.size()) + "\n"), std::string::npos)
        << n.out;
  }
}

TEST(Resume, RefusesALineBeyondTheStream) {
  Example ex;
  const std::string lines = std::to_string(Lines647(ex.full).size());
  const std::string beyond = std::to_string(Lines647(ex.full).size() + 1);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-q", "-r", beyond, "-o", "part.647", "a.plt"},
       "Нельзя продолжить со строки " + beyond + ": строк в потоке команд всего " + lines + "\n"},
      {{"-q", "-r", beyond, "a.plt"},
       "Нельзя продолжить со строки " + beyond + ": строк в потоке команд всего " + lines + "\n"},
      {{"-q", "-r", "0", "a.plt"}, "Неверный номер строки `0' для ключа -r (считаются от 1)\n\n"},
      {{"-q", "-r", "3x", "a.plt"}, "Неверный номер строки `3x' для ключа -r (считаются от 1)\n\n"},
      {{"-q", "-n", "-M", "down=1,up=0", "a.plt"},
       "Неверный параметр механики `up=0' для ключа -M: up от 0.01 до 100000\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[2]);
    RunResult r = Plotline(ex.dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file(ex.dir / "part.647"), "");  // not created
  }
}

// Through plotsim: `record` gets the lines it took.
RunResult ThroughPlotsim(const Example& ex, const std::string& record,
                         const std::vector<std::string>& faults,
                         const std::vector<std::string>& plotline) {
  std::vector<std::string> args = {"plotsim", "--fast", "--record", ex.dir / record};
  args.insert(args.end(), faults.begin(), faults.end());
  args.push_back("--");
  args.push_back(bin_path("plotline"));
  args.insert(args.end(), plotline.begin(), plotline.end());
  RunOptions opt;
  opt.cwd = ex.dir.path();
  opt.env = {"LC_ALL=C.UTF-8"};
  return run_program(args, opt);
}

TEST(Resume, TheHintAfterAHangUpGoesOnToTheEnd) {
  Example ex;
  const std::vector<std::string> full = Lines647(ex.full);
  for (int n : {2, 37, 100}) {
    SCOPED_TRACE(n);
    const std::string count = std::to_string(n);
    RunResult cut = ThroughPlotsim(ex, "first.647", {"--hangup-after", count}, {"-q", "a.plt"});
    EXPECT_EQ(cut.status, 1);
    const std::string key = "Черчение остановлено на строке ";
    size_t at = cut.err.find(key);
    ASSERT_NE(at, std::string::npos) << cut.err;
    const size_t line = std::stoul(cut.err.substr(at + key.size()));
    EXPECT_LE(line, static_cast<size_t>(n));
    EXPECT_GE(line, 2u);
    // plotsim names its device in CM6470_COM2 for this run only: the command
    // names it again.
    const std::string head = key + std::to_string(line) + ". Продолжить: CM6470_COM2=/dev/pts/";
    ASSERT_EQ(cut.err.substr(at, head.size()), head) << cut.err;
    const size_t device = cut.err.find(' ', at + head.size());
    ASSERT_NE(device, std::string::npos);
    const std::string command = bin_path("plotline") + " -r " + std::to_string(line) + " -q a.plt\n";
    EXPECT_EQ(cut.err.substr(device + 1, command.size()), command) << cut.err;
    // The classic message comes first.
    EXPECT_LT(cut.err.find("Связь с плоттером потеряна"), at);

    RunResult rest =
        ThroughPlotsim(ex, "rest.647", {}, {"-r", std::to_string(line), "-q", "a.plt"});
    EXPECT_EQ(rest.status, 0) << rest.err;
    // Together the two records draw every stroke of the stream: the first up to
    // the line, the second from it.
    std::vector<std::string> first = Lines647(read_file(ex.dir / "first.647"));
    ASSERT_EQ(first.size(), static_cast<size_t>(n));
    first.resize(line - 1);
    std::vector<std::string> both = DrawnStrokes(first);
    const std::vector<std::string> second = DrawnStrokes(Lines647(read_file(ex.dir / "rest.647")));
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(both, DrawnStrokes(full));
  }
}

// The command in the hint names the file as the user gave it, also where the
// locale cannot show the name's letters (the texts around it become '?').
TEST(Resume, TheHintKeepsTheFileNameAsGiven) {
  Example ex;
  const std::string name = "чертёж 1.plt";
  write_file(ex.dir / name, read_file(ex.dir / "a.plt"));
  RunOptions opt;
  opt.cwd = ex.dir.path();
  // C.utf8: C.UTF-8 itself, not the stand-in the Russian runs replace, whose
  // CP866 would show the name's UTF-8 bytes as other letters.
  for (const char* locale : {"LC_ALL=C", "LC_ALL=C.utf8"}) {
    SCOPED_TRACE(locale);
    opt.env = {locale};
    RunResult r = run_program({"plotsim", "--fast", "--quiet", "--hangup-after", "5", "--",
                               bin_path("plotline"), "-q", name},
                              opt);
    EXPECT_EQ(r.status, 1);
    // The line is the first one whose reply had not come: 5 or, late, one before.
    const std::string head = bin_path("plotline") + " -r ";
    const std::string tail = " -q '" + name + "'\n";
    const std::size_t at = r.err.rfind(head);
    ASSERT_NE(at, std::string::npos) << r.err;
    ASSERT_GE(r.err.size(), at + head.size() + tail.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
  }
}

}  // namespace
