// vecthin: simplified HPGL on standard output or in .vth files, and its command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

const std::string kUsage =
    "HPGL simplifier.\n"
    "=============================================================\n"
    "\n"
    " Usage: vecthin [file] [file] ..\n"
    "\n"
    " When runned without arguments vecthin reads stdin and writes\n"
    "stdout. If file names supplied, results will be stored in\n"
    "files with `.vth' extensions.\n";

RunResult Vecthin(const TempDir& dir, std::vector<std::string> args,
                  const std::string& input = "") {
  args.insert(args.begin(), "vecthin");
  RunOptions opt;
  opt.cwd = dir.path();
  opt.input = input;
  opt.timeout_seconds = 30;
  return run_program(args, opt);
}

// A shell command line in the test's directory, with the programs at $B.
RunResult Shell(const TempDir& dir, const std::string& line) {
  return run_program({"/bin/sh", "-c", "B=" + std::string(BIN_DIR) + "; " + line},
                     RunOptions{"", {}, dir.path(), 10});
}

TEST(Vecthin, StandardInputToStandardOutput) {
  struct Case {
    const char* hpgl;
    const char* out;
  } cases[] = {
      {"", "IN;PU;PA0,0;"},
      {"IN;SP1;PA0,0;PD100,100;PU;", "IN;PU;PA0,0;SP1;\nPU0,0;\nPD100,100;\nSP;\n"},
      // A circle too small for chords becomes a dot: a stroke of 2 units.
      {"IN;SP1;PU10,10;CI5;", "IN;PU;PA0,0;SP1;\nPU9,10;PD11,10;\nSP;\n"},
      // User units come out as plotter units.
      {"SC0,1,0,1;PA0.5,0.5;PD1,1;", "IN;PU;PA0,0;PU5603,4121;\nPD10603,7721;\n"},
      // The last selection is no pen: nothing to put away.
      {"SP2;PD10,0;SP0;", "IN;PU;PA0,0;SP2;\nPD10,0;\nSP;\n"},
      {"SP-3;PD0.125,-0.004;", "IN;PU;PA0,0;SP-3;\nPD0.12,-0;\nSP;\n"},
      // Relative moves, dashes and labels all end as absolute strokes.
      {"SP1;PU100,100;PR50,0;PD0,50;", "IN;PU;PA0,0;SP1;\nPU150,100;\nPD150,150;\nSP;\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hpgl);
    RunResult r = Vecthin(dir, {}, c.hpgl);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(Vecthin, InterpreterMessagesGoToTheErrorStream) {
  TempDir dir;
  RunResult r = Vecthin(dir, {}, "SP9;PD1,1;");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "IN;PU;PA0,0;SP1;\nPD1,1;\nSP;\n");
  EXPECT_EQ(r.err, "Illegal pen number 9: replaced by 1\n");
}

TEST(Vecthin, FilesGetVthNamesAndThePenStateCarriesOver) {
  TempDir dir;
  write_file(dir / "a.plt", "IN;SP1;PA0,0;PD100,100;");
  write_file(dir / "b", "");
  mkdir((dir / "dir.x").c_str(), 0755);
  write_file(dir / "dir.x/name", "SP0;");
  RunResult r = Vecthin(dir, {"a.plt", "b", "dir.x/name"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "a.plt ->> a.vth\nb ->> b.vth\ndir.x/name ->> dir.x/name.vth\n");
  EXPECT_EQ(read_file(dir / "a.vth"), "IN;PU;PA0,0;SP1;\nPU0,0;\nPD100,100;\nSP;\n");
  // Pen 1 is still selected from a.plt: b's output puts it away too.
  EXPECT_EQ(read_file(dir / "b.vth"), "IN;PU;PA0,0;SP;\n");
  EXPECT_EQ(read_file(dir / "dir.x/name.vth"), "IN;PU;PA0,0;SP;\n");
  EXPECT_EQ(access((dir / "dir.vth").c_str(), F_OK), -1);
}

TEST(Vecthin, UsageAndFailures) {
  TempDir dir;
  write_file(dir / "a.plt", "SP1;PD1,1;");
  write_file(dir / "x.vth", "SP1;PD2,2;");
  symlink("/dev/full", (dir / "full.vth").c_str());
  write_file(dir / "full.plt", "SP1;PD1,1;");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-help"}, kUsage},
      {{"-?"}, kUsage},
      {{"-h", "a.plt"}, kUsage},
      {{"-k"}, "Can't read file `-k'!\n\n" + kUsage},
      // Earlier outputs are finished before the failure.
      {{"a.plt", "missing.plt"}, "a.plt ->> a.vth\nCan't read file `missing.plt'!\n\n" + kUsage},
      {{"x.vth"}, "Can't write file `x.vth'!\n\n" + kUsage},
      {{"no/x.plt"}, "Can't read file `no/x.plt'!\n\n" + kUsage},
      {{"full.plt"}, "full.plt ->> full.vth\nCan't write file `full.vth'!\n\n" + kUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    RunResult r = Vecthin(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(read_file(dir / "a.vth"), "IN;PU;PA0,0;SP1;\nPD1,1;\nSP;\n");
  EXPECT_EQ(read_file(dir / "x.vth"), "SP1;PD2,2;");  // its own output would have destroyed it
}

// Flags grouped in one word, and -o naming the output of one input (- for the
// standard output); a word with another letter stays a file name.
TEST(Vecthin, GroupedFlagsAndTheOutputName) {
  TempDir dir;
  const std::string hpgl = "IN;SP1;PA0,0;PD100,0;PU;PA5000,0;PD5000,100;PU;PA100,0;PD200,0;";
  write_file(dir / "a.plt", hpgl);
  const std::string plain =
      "IN;PU;PA0,0;SP1;\nPU0,0;\nPD100,0;\nPU5000,0;\nPD5000,100;\nPU100,0;\nPD200,0;\nSP;\n";
  // What the flags make given one by one.
  const std::string reordered = Vecthin(dir, {"-x", "-O"}, hpgl).out;
  ASSERT_NE(reordered, plain);
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string file;  // where the result goes ("" for the standard output)
    std::string result;
    std::string err;
  } cases[] = {
      {{"-O", "a.plt"}, "", "a.vth", reordered, "a.plt ->> a.vth\n"},
      {{"-xO", "a.plt"}, "", "a.vth", reordered, "a.plt ->> a.vth\n"},
      {{"-OxT0", "a.plt"}, "", "a.vth", reordered, "a.plt ->> a.vth\n"},
      {{"-o", "b.hpgl", "a.plt"}, "", "b.hpgl", plain, "a.plt ->> b.hpgl\n"},
      {{"-Oob.hpgl", "a.plt"}, "", "b.hpgl", reordered, "a.plt ->> b.hpgl\n"},
      {{"-o", "-", "a.plt"}, "", "", plain, ""},
      {{"-o", "c.vth"}, hpgl, "c.vth", plain, "stdin ->> c.vth\n"},
      {{"-xo", "-"}, hpgl, "", plain, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    std::remove((dir / "a.vth").c_str());
    RunResult r = Vecthin(dir, c.args, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(c.file.empty() ? r.out : read_file(dir / c.file), c.result);
    if (!c.file.empty()) {
      EXPECT_EQ(r.out, "");
    }
  }
  struct Refused {
    std::vector<std::string> args;
    std::string err;
  } refused[] = {
      {{"-o", "b", "a.plt", "a.plt"},
       "Can't write 2 files into `b': -o takes one input file!\n\n" + kUsage},
      {{"-o"}, "Option -o needs its argument (a file name, - for stdout)!\n\n" + kUsage},
      {{"-xT"}, "Option -T needs its argument (0 to 10 mm)!\n\n" + kUsage},
      {{"-o", "a.plt", "a.plt"}, "Can't write file `a.plt'!\n\n" + kUsage},
      {{"-xk", "a.plt"}, "Can't read file `-xk'!\n\n" + kUsage},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.args[0]);
    RunResult r = Vecthin(dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(read_file(dir / "a.plt"), hpgl);
}

// A saved stream of CM-6470 commands, by its .647 name or its first bytes,
// becomes the same strokes in HPGL: a step is two plotter units.
TEST(Vecthin, CommandFilesBecomeTheSameStrokes) {
  TempDir dir;
  const std::string saved = "PS;SO;SP1;MA200 400;DA600 400#600 800;SP2;MA3 5;DA7 9;PK;\r\n";
  write_file(dir / "b.647", saved);
  write_file(dir / "b.out", saved);
  const std::string strokes =
      "IN;PU;PA0,0;SP1;\nPU400,800;\nPD1200,800;\nPD1200,1600;\nSP2;\nPU6,10;\nPD14,18;\nSP;\n";
  struct Case {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {{{"-o", "-", "b.647"}, ""}, {{"-o", "-", "b.out"}, ""}, {{}, saved}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "stdin" : c.args.back());
    RunResult r = Vecthin(dir, c.args, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, strokes);
  }
  // -O draws the same segments: here the second stroke from its nearer end.
  EXPECT_EQ(Vecthin(dir, {"-O", "-o", "-", "b.647"}).out,
            "IN;PU;PA0,0;SP1;\nPU400,800;\nPD1200,800;\nPD1200,1600;\nSP2;\nPU14,18;\nPD6,10;"
            "\nSP;\n");
}

TEST(Vecthin, OutputThatWouldOverwriteTheInputThroughALink) {
  TempDir dir;
  write_file(dir / "in.plt", "SP1;PD3,3;");
  symlink("in.plt", (dir / "in.vth").c_str());
  RunResult r = Vecthin(dir, {"in.vth"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't write file `in.vth'!\n\n" + kUsage);
  EXPECT_EQ(read_file(dir / "in.plt"), "SP1;PD3,3;");
}

TEST(Vecthin, NameTooLongForItsBuffer) {
  TempDir dir;
  // Nested so that no single name is longer than the file system allows.
  std::string path = std::string(120, 'd') + "/" + std::string(120, 'e');
  mkdir((dir / path.substr(0, 120)).c_str(), 0755);
  mkdir((dir / path).c_str(), 0755);
  std::string fits = path + "/" + std::string(9, 'f') + ".plt";  // 256 bytes with ".vth" and NUL
  std::string longer = path + "/" + std::string(10, 'f') + ".plt";
  write_file(dir / fits, "SP1;");
  write_file(dir / longer, "SP1;");
  RunResult ok = Vecthin(dir, {fits});
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(read_file(dir / (path + "/" + std::string(9, 'f') + ".vth")),
            "IN;PU;PA0,0;SP1;\nSP;\n");
  RunResult r = Vecthin(dir, {longer});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Can't write file `" + path + "/" + std::string(10, 'f') + ".vth'!\n\n" + kUsage);
}

TEST(Vecthin, WriteErrorOnStandardOutput) {
  TempDir dir;
  write_file(dir / "a.plt", "SP1;PD1,1;");
  RunResult r = run_program({"/bin/sh", "-c", "exec \"$0\" <a.plt >/dev/full", bin_path("vecthin")},
                            RunOptions{"", {}, dir.path(), 30});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can't write file `stdout'!\n\n" + kUsage);
}

TEST(Vecthin, ShippedExampleUsesOnlySimpleInstructions) {
  TempDir dir;
  RunResult r = Vecthin(dir, {}, read_file(source_path("examples/bracket.plt")));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  ASSERT_EQ(r.out.rfind("IN;PU;PA0,0;SP1;\n", 0), 0u);
  size_t strokes = 0;
  for (size_t start = 12, end; (end = r.out.find('\n', start)) != std::string::npos;
       start = end + 1) {
    std::string line = r.out.substr(start, end - start);
    SCOPED_TRACE(line);
    ASSERT_TRUE(line.rfind("PU", 0) == 0 || line.rfind("PD", 0) == 0 || line.rfind("SP", 0) == 0);
    strokes += line.rfind("PD", 0) == 0;
  }
  EXPECT_GT(strokes, 1000u);
}

TEST(Vecthin, ReadErrorsAndDirectoriesAreReported) {
  TempDir dir;
  mkdir((dir / "adir").c_str(), 0755);
  symlink("/proc/self/mem", (dir / "mem.plt").c_str());
  struct Case {
    std::string line;
    std::string err;
  } cases[] = {
      {"$B/vecthin </proc/self/mem", "Can't read file `stdin': Input/output error!\n\n" + kUsage},
      {"$B/vecthin adir", "Can't read file `adir': Is a directory!\n\n" + kUsage},
      // The part written is removed: it would look like a whole result.
      {"$B/vecthin mem.plt",
       "mem.plt ->> mem.vth\nCan't read file `mem.plt': Input/output error!\n\n" + kUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunResult r = Shell(dir, c.line + " >/dev/null");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(access((dir / "adir.vth").c_str(), F_OK), -1);
  EXPECT_EQ(access((dir / "mem.vth").c_str(), F_OK), -1);
}

TEST(Vecthin, NeverOverwritesWhatItReadsOrWrote) {
  TempDir dir;
  const std::string a = "SP1;PD1,1;", b = "SP2;PD2,2;";
  write_file(dir / "a.plt", a);
  write_file(dir / "a.hpgl", b);
  // Appending to its own input it read its output for ever.
  RunResult self = Shell(dir, "$B/vecthin <a.plt >>a.plt");
  EXPECT_EQ(self.status, 1);
  EXPECT_EQ(self.err, "Can't write file `stdout': it is the input file!\n\n" + kUsage);
  EXPECT_EQ(read_file(dir / "a.plt"), a);
  // The same through a pipe: the input is all read before anything is written.
  RunResult piped = Shell(dir, "cat a.plt | $B/vecthin >>a.plt");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(read_file(dir / "a.plt"), a + "IN;PU;PA0,0;SP1;\nPD1,1;\nSP;\n");
  write_file(dir / "a.plt", a);
  // Both would be a.vth: the second is refused and the first result kept.
  RunResult twice = Vecthin(dir, {"a.plt", "a.hpgl"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(twice.err, "a.plt ->> a.vth\nCan't write file `a.vth': it holds the result of `a.plt'!\n\n" +
                           kUsage);
  EXPECT_EQ(read_file(dir / "a.vth"), "IN;PU;PA0,0;SP1;\nPD1,1;\nSP;\n");
}

// Started with the standard output and error closed, the files vecthin opens
// must not take their numbers: the log line "a.plt ->> a.vth" went into a.vth.
// The standard output, when it is the output, still fails as closed.
TEST(Vecthin, ClosedStandardStreamsAreNoFiles) {
  TempDir dir;
  write_file(dir / "a.plt", "IN;SP1;PU0,0;PD100,0;SP9;PD100,100;");
  RunResult plain = Vecthin(dir, {}, read_file(dir / "a.plt"));
  ASSERT_EQ(plain.status, 0);
  RunResult r = Shell(dir, "$B/vecthin a.plt >&- 2>&-");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "a.vth"), plain.out);
  EXPECT_EQ(Shell(dir, "$B/vecthin < a.plt >&-").status, 1);
}

}  // namespace
