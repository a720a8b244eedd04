/*
 * Runs plotline and the emulator plotsim for tests: plotline alone to a file, plotline as
 * plotsim's command, or plotsim as a background process. For the last, `pid` tells whether there
 * is a child still to be reaped; Finished and the destructor both go by it.
 */
#include "support/plotter_side.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

std::string SavedStream(const std::string& dir, const std::string& input) {
  RunOptions opt;
  opt.cwd = dir;
  RunResult r = run_program({"plotline", "-q", "-o", "saved-stream.647", input}, opt);
  if (r.status != 0) return "plotline failed: " + r.err;
  return read_file(dir + "/saved-stream.647");
}

RunResult PlotThroughPlotsim(const TempDir& dir, const std::vector<std::string>& simOptions,
                             const std::vector<std::string>& args) {
  std::vector<std::string> words = {"plotsim", "--fast", "--record", dir / "got.647"};
  words.insert(words.end(), simOptions.begin(), simOptions.end());
  words.push_back("--");
  words.push_back(bin_path("plotline"));
  words.insert(words.end(), args.begin(), args.end());
  RunOptions opt;
  opt.cwd = dir.path();
  opt.env = {"LC_ALL=C.UTF-8"};
  return run_program(words, opt);
}

PlotsimServer::PlotsimServer(const std::string& record, const std::vector<std::string>& faults) {
  int out[2];
  if (pipe(out) != 0) return;
  pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::string path = bin_path("plotsim");
    std::vector<std::string> words = {path, "-f", "-q", "-o", record};
    words.insert(words.end(), faults.begin(), faults.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  // With the parent's copy of the write end open, read would never see the end of the pipe if the
  // child died early, and the loop would sit out its 10 s poll.
  close(out[1]);
  // The first line it prints is the device's name.
  std::string line;
  char c;
  pollfd p = {out[0], POLLIN, 0};
  while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1 &&
         read(out[0], &c, 1) == 1) {
    line += c;
  }
  close(out[0]);
  if (line.ends_with('\n')) device = line.substr(0, line.size() - 1);
}

PlotsimServer::~PlotsimServer() {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Checks every 10 ms, so ms = 10000 gives 1000 tries. Once the child is reaped, pid becomes -1 and
// the destructor does not signal a number that may be reused; after a timeout it stays set, and
// the destructor kills the emulator.
bool PlotsimServer::Finished(int ms) {
  if (pid <= 0) return false;
  int st = 0;
  pid_t gone = 0;
  for (int i = 0; i < ms / 10 && (gone = waitpid(pid, &st, WNOHANG)) == 0; ++i) usleep(10000);
  if (gone != pid) return false;
  pid = -1;
  return WIFEXITED(st) && WEXITSTATUS(st) == 0;
}
