// plotsim driven by a small host written here: it opens the emulator's device,
// sends framed lines and reads the answers, as a driver does.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run.h"

namespace {

// The monotonic clock keeps deadlines and measured times right when the system time is changed. 2
// s and 500000000 ns give 2500.
int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// plotsim serving alone in the background; it names its device on its first line.
class Plotsim {
 public:
  // Starts plotsim with its standard output and error on two pipes. The constructor does not wait
  // for it to be ready; Device() does that by reading the first line.
  explicit Plotsim(const std::vector<std::string>& args) {
    int out[2], err[2];
    if (pipe(out) || pipe(err)) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      dup2(err[1], 2);
      close(out[0]);
      close(err[0]);
      // A session of its own detaches plotsim from the terminal of the test run, so a Ctrl-C typed
      // there does not reach it.
      setsid();
      std::vector<std::string> words = {bin_path("plotsim")};
      words.insert(words.end(), args.begin(), args.end());
      // argv points into the strings of words, so words must be complete before the pointers are
      // taken: a later insertion could move the strings.
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and buffered output that the
      // child copied from the test process.
      _exit(127);
    }
    // The parent gives up its write ends, otherwise the pipes would not report end of file after
    // plotsim has gone.
    close(out[1]);
    close(err[1]);
    outFd = out[0];
    errFd = err[0];
    // Collect() reads until nothing is left, which would block on an ordinary descriptor while
    // plotsim is running.
    fcntl(errFd, F_SETFL, O_NONBLOCK);
  }
  ~Plotsim() {
    // A status of 0 or more means Wait() has already reaped the process, and its pid may belong to
    // another one by now. Otherwise it is killed and reaped here, so a test that ends early leaves
    // no emulator behind.
    if (pid > 0 && status < 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (outFd >= 0) close(outFd);
    if (errFd >= 0) close(errFd);
  }

  // The device's name, from the first line of the standard output.
  std::string Device() {
    // Reads one byte at a time so that nothing after the line break is consumed. The 5000 ms apply
    // to each character; on a timeout or end of file the part read so far is returned, which may
    // be empty.
    std::string line;
    char c;
    pollfd p = {outFd, POLLIN, 0};
    while (poll(&p, 1, 5000) == 1 && read(outFd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // The exit status, or -1 when plotsim is still running after ms.
  int Wait(int ms) {
    // Collecting on every turn keeps the error pipe from filling up and blocking plotsim. Once a
    // status is stored the loop is skipped, so later calls return the same value. Death by a
    // signal is stored as plain 128, without the signal's number.
    for (int64_t end = NowMs() + ms; status < 0 && NowMs() < end;) {
      Collect();
      int st;
      if (waitpid(pid, &st, WNOHANG) == pid)
        status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
      else
        usleep(5000);
    }
    // Picks up what plotsim wrote between the last turn's read and its exit.
    Collect();
    return status;
  }
  void Stop() { kill(pid, SIGTERM); }
  pid_t Pid() const { return pid; }
  // Grows only inside Wait(), so messages should be checked after a call to it.
  const std::string& Err() const { return err; }

 private:
  void Collect() {
    char buf[4096];
    // Ends on 0, the end of the pipe, as well as on -1, which a non-blocking read gives when
    // nothing is waiting.
    for (ssize_t n; (n = read(errFd, buf, sizeof buf)) > 0;) err.append(buf, n);
  }

  pid_t pid = -1;
  int outFd = -1, errFd = -1;
  int status = -1;
  std::string err;
};

// The host's status receiver: at most four characters and a CR make a status
// line, anything longer is dropped. Answers whether "TTTT\r" was the last line.
class StatusReceiver {
 public:
  // For "TTTT\r" pos runs from 0 to 4 and the CR sets it back to 0, while status keeps the whole
  // line until the next character replaces it. After five characters without a CR, the sixth is
  // swallowed and clears the status, so "abcde" followed by "TTTT\r" loses its first T and does
  // not count as ready.
  void Take(char c) {
    if (pos >= 5) {
      status = "";
      pos = 0;
      return;
    }
    status = status.substr(0, pos) + c;
    pos = c == '\r' ? 0 : pos + 1;
  }
  bool Ready() const { return status == "TTTT\r"; }
  bool Repeat() const { return status == "RRRR\r"; }

 private:
  std::string status;
  size_t pos = 0;
};

class Host {
 public:
  explicit Host(const std::string& device) {
    // O_NOCTTY keeps the device from becoming the controlling terminal of the test process, and
    // O_NONBLOCK keeps reads and writes from hanging the test.
    fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  }
  ~Host() { Close(); }
  bool Ok() const { return fd >= 0; }
  // Can be called again without effect, as the destructor does after a test has closed the device
  // itself. Unless --keep is given, plotsim ends after its host has closed, so tests close before
  // they wait for status 0.
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  void Send(const std::string& line) {
    // A line travels between two line feeds, so it costs its length plus 2 in plotsim's byte
    // counts.
    std::string frame = "\n" + line + "\n";
    ASSERT_EQ(write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  }
  void SendRaw(const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Bytes received until a CR ends a status line that the receiver takes as an
  // answer, or until ms pass.
  std::string Answer(int ms = 3000) {
    // Returns everything received, junk included, so comparing with "TTTT\r" also proves that
    // nothing came before it. An empty result means silence or a hang-up, and HungUp() tells
    // which. Each call starts a new receiver, so half a status line is not carried over.
    std::string got;
    StatusReceiver r;
    for (int64_t end = NowMs() + ms; NowMs() < end;) {
      pollfd p = {fd, POLLIN, 0};
      // The short wait brings the loop back to its deadline even when no byte arrives.
      if (poll(&p, 1, 20) == 1) {
        if (p.revents & POLLHUP) {
          hungUp = true;
          break;
        }
        char c;
        if (read(fd, &c, 1) != 1) continue;
        got += c;
        r.Take(c);
        if (r.Ready() || r.Repeat()) break;
      }
    }
    return got;
  }
  bool HungUp() const { return hungUp; }

 private:
  int fd = -1;
  bool hungUp = false;
};

// The "#" carries the same DA on to a second point, so this line draws two strokes: 200,400 to
// 600,400 and on to 600,800.
const char* kExample = "PS;SO;SP1;MA200 400;DA600 400#600 800;";

TEST(Plotsim, AnswersEachLineRecordsItAndRendersThePlot) {
  TempDir dir;
  Plotsim sim({"--render", dir / "out.svg", "--record", dir / "out.647", "--link", dir / "com2"});
  std::string device = sim.Device();
  ASSERT_FALSE(device.empty()) << sim.Err();
  struct stat st;
  // lstat looks at the link itself, where stat would follow it to the device.
  ASSERT_EQ(lstat((dir / "com2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  Host host(dir / "com2");
  ASSERT_TRUE(host.Ok());
  // The emulator reports ready once before any line is sent, and a test must take this reply first
  // or it would be mistaken for the answer to the first line.
  EXPECT_EQ(host.Answer(), "TTTT\r");
  std::vector<std::string> lines = {kExample, "SP2;MA0 0;DA8400 5940;", "SP0;DA10 10;PK;"};
  for (const std::string& l : lines) {
    host.Send(l);
    EXPECT_EQ(host.Answer(), "TTTT\r") << l;
  }
  host.Close();
  ASSERT_EQ(sim.Wait(5000), 0) << sim.Err();

  EXPECT_EQ(read_file(dir / "out.647"), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");
  std::string svg = read_file(dir / "out.svg");
  EXPECT_NE(
      svg.find("<polyline class=\"p1\" stroke=\"#000000\" points=\"200,400 600,400 600,800\"/>"),
      std::string::npos);
  EXPECT_NE(svg.find("<polyline class=\"p2\" stroke=\"#ff0000\" points=\"0,0 8400,5940\"/>"),
            std::string::npos);
  // No MA comes before this stroke, so it starts at 8400,5940, where the line before it left the
  // pen.
  EXPECT_NE(svg.find("<polyline class=\"p0\" stroke=\"#a0a0a0\" stroke-width=\"2\" "
                     "stroke-dasharray=\"20 20\" points=\"8400,5940 10,10\"/>"),
            std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  // The lines have 38, 22 and 15 characters, and two line feeds around each make 75 + 6 = 81.
  EXPECT_NE(sim.Err().find("plotsim: 3 lines, 81 bytes in "), std::string::npos) << sim.Err();
  // The strokes are two from the first line and one from each of the others; the single PK ends
  // the one plot.
  EXPECT_NE(sim.Err().find("0 framing errors, 0 repeats asked (0 differing), 0 faulty commands, "
                           "4 strokes, 1 plot"),
            std::string::npos)
      << sim.Err();
  EXPECT_NE(lstat((dir / "com2").c_str(), &st), 0);  // the link goes with plotsim
}

TEST(Plotsim, AsksForEveryNthLineAgain) {
  TempDir dir;
  // Every second new line is asked for again, and its repetition is accepted without being counted
  // as new: SP1 is the second, MA1 the third and DA2 the fourth.
  Plotsim sim({"--fast", "--repeat-every", "2", "--record", dir / "out.647"});
  Host host(sim.Device());
  ASSERT_TRUE(host.Ok());
  EXPECT_EQ(host.Answer(), "TTTT\r");
  struct Step {
    const char* line;
    const char* answer;
  } steps[] = {
      {"PS;SO;", "TTTT\r"}, {"SP1;", "RRRR\r"},   {"SP1;", "TTTT\r"},
      {"MA1 1;", "TTTT\r"}, {"DA2 2;", "RRRR\r"}, {"DA3 3;", "TTTT\r"},  // not the line asked for
  };
  for (const Step& s : steps) {
    host.Send(s.line);
    EXPECT_EQ(host.Answer(), s.answer) << s.line;
  }
  host.Close();
  ASSERT_EQ(sim.Wait(5000), 0);
  // A line is recorded only once it is accepted. DA2 was refused and DA3 came in its place, so DA2
  // is missing here and one of the two repeats counts as differing.
  EXPECT_EQ(read_file(dir / "out.647"), "PS;SO;\r\nSP1;\r\nMA1 1;\r\nDA3 3;\r\n");
  EXPECT_NE(sim.Err().find("2 repeats asked (1 differing)"), std::string::npos) << sim.Err();
}

TEST(Plotsim, JunkStatusIsWhatAHostIgnores) {
  Plotsim sim({"--fast", "--junk-every", "1"});
  Host host(sim.Device());
  ASSERT_TRUE(host.Ok());
  std::vector<std::string> answers = {host.Answer()};
  for (int i = 0; i < 6; i++) {
    host.Send("PS;");
    answers.push_back(host.Answer());
  }
  for (const std::string& a : answers) {
    // The ready reply is there, after something else, and the receiver saw only it.
    EXPECT_TRUE(a.ends_with("TTTT\r")) << a;
    EXPECT_GT(a.size(), 5u) << a;
  }
  // The host still has the device open, so plotsim would go on serving. When it serves alone,
  // SIGTERM is a normal end with status 0.
  sim.Stop();
  EXPECT_EQ(sim.Wait(5000), 0);
}

TEST(Plotsim, FallsSilent) {
  {
    TempDir dir;
    // The ready reply at the start does not count as an answer to a line: PS is still answered and
    // SO is the first to meet silence.
    Plotsim sim({"--fast", "--silent-after", "1", "--record", dir / "out.647"});
    Host host(sim.Device());
    ASSERT_TRUE(host.Ok());
    EXPECT_EQ(host.Answer(), "TTTT\r");
    host.Send("PS;");
    EXPECT_EQ(host.Answer(), "TTTT\r");
    host.Send("SO;");
    EXPECT_EQ(host.Answer(1500), "");
    host.Close();
    EXPECT_EQ(sim.Wait(5000), 0);
    EXPECT_EQ(read_file(dir / "out.647"), "PS;\r\nSO;\r\n");  // still drawn
  }
  // With 0 even the first ready reply is missing, and the short idle setting shows that idle
  // replies are held back too.
  Plotsim mute({"--fast", "--silent-after", "0", "--idle-ready", "100"});
  Host host(mute.Device());
  ASSERT_TRUE(host.Ok());
  EXPECT_EQ(host.Answer(1500), "");
  mute.Stop();
  EXPECT_EQ(mute.Wait(5000), 0);
}

TEST(Plotsim, HangsUpAfterNLines) {
  TempDir dir;
  Plotsim sim({"--fast", "--hangup-after", "2", "--record", dir / "out.647"});
  Host host(sim.Device());
  ASSERT_TRUE(host.Ok());
  EXPECT_EQ(host.Answer(), "TTTT\r");
  host.Send("PS;");
  EXPECT_EQ(host.Answer(), "TTTT\r");
  host.Send("SO;");
  // The second line is taken and recorded, but the hang-up comes in place of its answer.
  EXPECT_EQ(host.Answer(), "");
  EXPECT_TRUE(host.HungUp());
  EXPECT_EQ(sim.Wait(5000), 0);
  EXPECT_EQ(read_file(dir / "out.647"), "PS;\r\nSO;\r\n");
}

TEST(Plotsim, AHostThatOpensLateFindsOneReadyReply) {
  Plotsim sim({"--fast", "--idle-ready", "1000"});
  // The name is read before the pause, so plotsim is already up and the whole pause passes without
  // a host.
  std::string device = sim.Device();
  usleep(1000 * 1000);
  Host host(device);
  ASSERT_TRUE(host.Ok());
  EXPECT_EQ(host.Answer(), "TTTT\r");
  // Nothing piled up while nobody listened...
  EXPECT_EQ(host.Answer(300), "");
  // ...but a reply taken and not acted upon comes again, for a host that threw it away.
  EXPECT_EQ(host.Answer(3000), "TTTT\r");
  host.Send("PK;");
  EXPECT_EQ(host.Answer(), "TTTT\r");
  host.Close();
  EXPECT_EQ(sim.Wait(5000), 0);
}

TEST(Plotsim, KeepsServingHostAfterHost) {
  TempDir dir;
  Plotsim sim({"--fast", "--keep", "--record", dir / "out.647"});
  std::string device = sim.Device();
  // Each Host closes at the end of its turn, so plotsim sees one host leave before the next one
  // opens the device.
  for (const char* line : {"PS;SO;PK;", "PS;SP1;PK;"}) {
    usleep(50 * 1000);  // a host program takes longer than that to start
    Host host(device);
    ASSERT_TRUE(host.Ok());
    EXPECT_EQ(host.Answer(), "TTTT\r") << line;
    host.Send(line);
    EXPECT_EQ(host.Answer(), "TTTT\r") << line;
  }
  // -1 means still running: with --keep the last host's departure does not end plotsim.
  EXPECT_EQ(sim.Wait(500), -1);
  sim.Stop();
  EXPECT_EQ(sim.Wait(5000), 0);
  EXPECT_EQ(read_file(dir / "out.647"), "PS;SO;PK;\r\nPS;SP1;PK;\r\n");
  EXPECT_NE(sim.Err().find("2 plots"), std::string::npos) << sim.Err();
}

TEST(Plotsim, ReadsAtTheLineSpeed) {
  Plotsim sim({"--baud", "9600"});
  Host host(sim.Device());
  ASSERT_TRUE(host.Ok());
  EXPECT_EQ(host.Answer(), "TTTT\r");
  // Ten lines of 94 characters: 960 bytes with their frames, 1 s at 9600 baud.
  std::string line = "SP1;" + std::string(89, ' ') + ";";
  line = line.substr(0, 93) + ";";
  ASSERT_EQ(line.size(), 94u);
  int64_t start = NowMs();
  for (int i = 0; i < 10; i++) {
    host.Send(line);
    ASSERT_EQ(host.Answer(), "TTTT\r");
  }
  // Just a lower limit is checked, since a busy machine can make the exchange longer but not
  // faster than the line. At ten bits a character, 9600 baud carry 960 bytes a second.
  EXPECT_GE(NowMs() - start, 1000);
  host.Close();
  ASSERT_EQ(sim.Wait(5000), 0);
  EXPECT_NE(sim.Err().find("10 lines, 960 bytes in "), std::string::npos) << sim.Err();
}

TEST(Plotsim, CountsFramingErrorsAndAsksForSpoiledLinesAgain) {
  Plotsim sim({"--fast"});
  Host host(sim.Device());
  ASSERT_TRUE(host.Ok());
  EXPECT_EQ(host.Answer(), "TTTT\r");
  // These bytes stand outside a frame and give one framing error; the line without its closing ";"
  // gives the second.
  host.SendRaw("noise");
  host.Send("PS;SO");  // no closing ";"
  EXPECT_EQ(host.Answer(), "RRRR\r");
  host.Send("PS;SO;QQ1;");
  EXPECT_EQ(host.Answer(), "TTTT\r");
  host.Close();
  ASSERT_EQ(sim.Wait(5000), 0);
  EXPECT_NE(sim.Err().find("plotsim: line 1: \"QQ1\": unknown command"), std::string::npos)
      << sim.Err();
  EXPECT_NE(sim.Err().find("2 framing errors"), std::string::npos) << sim.Err();
  EXPECT_NE(sim.Err().find("1 faulty command"), std::string::npos) << sim.Err();
}

TEST(Plotsim, RunsACommandAgainstItself) {
  TempDir dir;
  // The command finds the device in CM6470_COM5, as chosen by --com, and its exit status 7 becomes
  // plotsim's own. The nine characters and two line feeds make the 11 bytes.
  RunResult r =
      run_program({"plotsim", "--fast", "--com", "5", "--record", dir / "out.647", "--", "/bin/sh",
                   "-c", "printf '\\nPS;SO;PK;\\n' > \"$CM6470_COM5\"; exit 7"});
  EXPECT_EQ(r.status, 7) << r.err;
  EXPECT_EQ(read_file(dir / "out.647"), "PS;SO;PK;\r\n");
  EXPECT_NE(r.err.find("plotsim: 1 line, 11 bytes"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");

  // A host that writes more than the emulator reads ahead and leaves at once.
  std::string burst, expected;
  // The empty commands pad each line to 79 or 81 characters, about 8 KB in all with the frames.
  // cat reads no answers, so plotsim must still take what is left in the device after its host has
  // gone.
  for (int i = 0; i < 100; i++) {
    std::string line = "SP1;MA" + std::to_string(i) + " 0;DA" + std::to_string(i) + " 5000;" +
                       std::string(60, ';');
    burst += "\n" + line + "\n";
    expected += line + "\r\n";
  }
  write_file(dir / "burst", burst);
  // The word after the script becomes $0 inside it, which hands over the path without quoting it
  // in the script.
  r = run_program({"plotsim", "--fast", "--record", dir / "out.647", "--", "/bin/sh", "-c",
                   "cat \"$0\" > \"$CM6470_COM2\"", dir / "burst"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir / "out.647"), expected);

  r = run_program({"plotsim", "--", dir / "no-such-program"});
  EXPECT_EQ(r.status, 127);
  EXPECT_NE(r.err.find("cannot run " + dir / "no-such-program" + ": No such file"),
            std::string::npos)
      << r.err;
}

TEST(Plotsim, LeavesCtrlCToTheCommandAndPassesTerminationOn) {
  Plotsim sim({"--", "/bin/sleep", "30"});
  // Gives plotsim time to start the command and set up its signal handling before the first
  // signal.
  usleep(300 * 1000);
  kill(sim.Pid(), SIGINT);
  EXPECT_EQ(sim.Wait(300), -1);  // the command goes on, and so does plotsim
  sim.Stop();
  // Wait() reports a plain 128 for a process killed by a signal, so 128 + SIGTERM shows that
  // plotsim exited by itself and passed on how its command ended.
  EXPECT_EQ(sim.Wait(5000), 128 + SIGTERM);
}

TEST(Plotsim, RefusesBadOptionsAndFilesItCannotMake) {
  RunResult r = run_program({"plotsim", "--com", "9"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("plotsim: bad value \"9\" for --com (1 to 8)\nUsage: plotsim"),
            std::string::npos)
      << r.err;
  // /bin/true would give 0, so status 1 comes from plotsim itself. Bad options give 2 instead.
  r = run_program({"plotsim", "--render", "/nonexistent-dir/x.svg", "--", "/bin/true"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("cannot create /nonexistent-dir/x.svg: No such file or directory"),
            std::string::npos)
      << r.err;
  r = run_program({"plotsim", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: plotsim")) << r.out;
}

}  // namespace
