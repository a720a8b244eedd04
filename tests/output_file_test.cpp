// plotline -o when the output file is the standard output, and when a signal ends
// the save: the data never gets a text, and a file is always finished.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/run.h"

namespace {

const char kDrawing[] = "IN;SP1;PU0,0;PD4000,0,4000,4000,0,4000,0,0;PU;SP2;PA2000,2000;CI1000;";

RunResult Shell(const TempDir& dir, const std::string& command) {
  RunOptions opt;
  opt.env = {"LC_ALL=C.UTF-8", "PLOTLINE=" + bin_path("plotline")};
  opt.cwd = dir.path();
  return run_program({"/bin/sh", "-c", command}, opt);
}

// The standard output by its name, by "-", and by the file that "> name" made,
// into a file, a pipe and a file appended to: the data alone, dots on the error
// stream (none when that is the output too), the banner with them.
TEST(SaveToStandardOutput, TheDataGetsNoText) {
  TempDir dir;
  write_file(dir / "a.plt", kDrawing);
  RunResult plain = Shell(dir, "\"$PLOTLINE\" -q -o expected.647 a.plt");
  ASSERT_EQ(plain.status, 0);
  const std::string data = read_file(dir / "expected.647");
  const std::string dots = plain.out;  // one per instruction
  ASSERT_EQ(dots, std::string(8, '.'));
  const std::string banner = "Драйвер плоттера СМ-6470";
  struct Case {
    const char* command;
    const char* file;  // the data's file; "" for the standard output of the shell
    std::string data, err;
  } cases[] = {
      {"\"$PLOTLINE\" -q -o /dev/stdout a.plt > got.647", "got.647", data, dots},
      {"\"$PLOTLINE\" -q -o - a.plt > got.647", "got.647", data, dots},
      {"\"$PLOTLINE\" -q -o got.647 a.plt > got.647", "got.647", data, dots},
      {"\"$PLOTLINE\" -q -o /dev/stdout a.plt | cat", "", data, dots},
      {"\"$PLOTLINE\" -q -o - a.plt | cat", "", data, dots},
      {"echo x > got.647; \"$PLOTLINE\" -q -o /dev/stdout a.plt >> got.647", "got.647",
       "x\n" + data, dots},
      {"\"$PLOTLINE\" -q -o - a.plt > got.647 2>&1", "got.647", data, ""},
      {"\"$PLOTLINE\" -o - a.plt | cat", "", data, "banner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    RunResult r = Shell(dir, c.command);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(*c.file ? read_file(dir / c.file) : r.out, c.data);
    if (c.err == "banner") {
      EXPECT_EQ(r.err.rfind(banner, 0), 0u) << r.err;
      EXPECT_EQ(r.err.substr(r.err.size() - dots.size()), dots);
    } else {
      EXPECT_EQ(r.err, c.err);
    }
  }
}

// Refused as any output onto the input is, whatever names them.
TEST(SaveToStandardOutput, OntoTheInputIsRefused) {
  TempDir dir;
  write_file(dir / "a.plt", kDrawing);
  RunResult r = Shell(dir, "\"$PLOTLINE\" -q -o - a.plt >> a.plt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Ошибка: выходной файл `-' совпадает с входным\n");
  EXPECT_EQ(read_file(dir / "a.plt"), kDrawing);
}

std::string LongDrawing() {
  std::string hpgl = "IN;SP1;";
  for (int i = 0; i < 400000; ++i) hpgl += i % 2 ? "PD4000,2000;" : "PD-4000,-2000;";
  return hpgl;
}

// plotline -q -o out.647 in the background, its dots into a pipe.
class Background {
 public:
  Background(const TempDir& dir, const std::vector<std::string>& args) {
    if (pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      setsid();
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      const std::string path = bin_path("plotline");
      std::vector<char*> argv = {const_cast<char*>(path.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
  }
  ~Background() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      Wait();
    }
    if (!reading && out[0] >= 0) close(out[0]);  // else the reader closes it
  }
  // Waits for the first dot: the save is under way. The dots are read on until
  // the program ends, so that it never waits for the pipe.
  bool Started() {
    char c;
    if (pid <= 0 || read(out[0], &c, 1) != 1) return false;
    reading = true;
    reader = std::thread([fd = out[0]] {
      char buf[4096];
      while (read(fd, buf, sizeof buf) > 0) {
      }
      close(fd);
    });
    return true;
  }
  void Signal(int sig) { kill(pid, sig); }
  // The status; a program still there after 20 s is killed.
  int Wait() {
    int st = 0;
    pid_t gone = 0;
    for (int i = 0; i < 2000 && (gone = waitpid(pid, &st, WNOHANG)) == 0; ++i) usleep(10000);
    if (gone == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
    }
    pid = -1;
    if (reader.joinable()) reader.join();
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  }

 private:
  pid_t pid = -1;
  int out[2] = {-1, -1};
  bool reading = false;
  std::thread reader;
};

// Ended by SIGTERM or SIGINT: what was written, then the closing commands, and a
// status that stops "plotline ... && next".
TEST(SaveEndedBySignal, FinishesTheFileAndSaysWhichSignal) {
  TempDir dir;
  write_file(dir / "big.plt", LongDrawing());
  ASSERT_EQ(Shell(dir, "\"$PLOTLINE\" -q -o full.647 big.plt").status, 0);
  const std::string whole = read_file(dir / "full.647");
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    Background save(dir, {"-q", "-o", "out.647", "big.plt"});
    ASSERT_TRUE(save.Started());
    save.Signal(sig);
    EXPECT_EQ(save.Wait(), 128 + sig);
    const std::string got = read_file(dir / "out.647");
    ASSERT_GT(got.size(), 5u);
    ASSERT_EQ(got.substr(got.size() - 5), "PK;\r\n");
    std::string before = got.substr(0, got.size() - 5);
    if (!before.empty() && before.back() == ';') before.pop_back();
    EXPECT_LT(got.size(), whole.size());
    EXPECT_EQ(whole.compare(0, before.size(), before), 0);
  }
}

// A FIFO with no reader yet: Ctrl-C or SIGTERM ends the wait for one with the
// signal's status; a reader that comes later gets the whole stream.
TEST(SaveToFifo, WaitsForItsReaderAndEndsOnASignal) {
  TempDir dir;
  write_file(dir / "a.plt", kDrawing);
  ASSERT_EQ(Shell(dir, "\"$PLOTLINE\" -q -o expected.647 a.plt").status, 0);
  ASSERT_EQ(mkfifo((dir / "out.fifo").c_str(), 0600), 0);
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    Background save(dir, {"-q", "-o", "out.fifo", "a.plt"});
    // Time to reach the FIFO's opening, which a small drawing takes at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    save.Signal(sig);
    EXPECT_EQ(save.Wait(), 128 + sig);
  }
  RunResult r =
      Shell(dir, "(sleep 0.3; cat out.fifo > got.647) & \"$PLOTLINE\" -q -o out.fifo a.plt; wait");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "got.647"), read_file(dir / "expected.647"));
}

}  // namespace
