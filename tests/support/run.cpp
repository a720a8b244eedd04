/*
 * Runs a program to its end with its standard streams on pipes, and provides the files and
 * temporary directories tests work with. run_program forks; exec_child sets up the child's
 * streams, directory, environment and locale, while the parent feeds input and gathers both
 * outputs in one poll loop before it reaps the child. RunsUnderTestLocale repeats the child's
 * locale choice, so that output in another codeset comes back as UTF-8.
 */
#include "support/run.h"
#include "support/test_locale.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

std::string bin_path(const std::string& program) { return std::string(BIN_DIR) + "/" + program; }
std::string source_path(const std::string& relative) {
  return std::string(SOURCE_DIR) + "/" + relative;
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary);
  f << data;
}

TempDir::TempDir() {
  std::string tmpl = std::filesystem::temp_directory_path() / "cm6470-XXXXXX";
  // mkdtemp fills in the X's in place, so tmpl then holds the real name. On failure path_ is
  // empty, and the destructor removes nothing.
  path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
}
TempDir::~TempDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

namespace {

// Whether the program ran with LC_ALL=C.UTF-8, which the test locale stands in for.
bool RunsUnderTestLocale(const RunOptions& opt) {
  // Must reach the same answer as exec_child: the inherited value first, then the entries in
  // order, the last one winning as with putenv.
  std::string all;
  if (const char* inherited = getenv("LC_ALL")) all = inherited;
  for (const std::string& e : opt.env)
    if (e.compare(0, 7, "LC_ALL=") == 0) all = e.substr(7);
  return all == "C.UTF-8";
}

[[noreturn]] void exec_child(const std::vector<std::string>& args, const RunOptions& opt,
                             int in, int out, int err) {
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  setsid();  // no controlling terminal: the programs see no keys
  if (!opt.cwd.empty() && chdir(opt.cwd.c_str()) != 0) _exit(126);
  for (auto& e : opt.env) putenv(const_cast<char*>(e.c_str()));
  // Read after the env entries are applied, so a test that asks for another locale, such as
  // LC_ALL=C, keeps it.
  const char* all = getenv("LC_ALL");
  if (all && std::string(all) == "C.UTF-8") setenv("LC_ALL", TestLocale().c_str(), 1);
  std::vector<char*> argv;
  std::string path = args[0].find('/') == std::string::npos ? bin_path(args[0]) : args[0];
  argv.push_back(path.data());
  for (size_t i = 1; i < args.size(); i++) argv.push_back(const_cast<char*>(args[i].c_str()));
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  _exit(127);
}

}  // namespace

RunResult run_program(const std::vector<std::string>& args, const RunOptions& opt) {
  RunResult r;
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return r;
  pid_t pid = fork();
  if (pid == 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    exec_child(args, opt, in[0], out[1], err[1]);
  }
  // While a write end stayed open here, reading out or err would not reach end of file, and the
  // loop would run on to the deadline.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Writing to a program that has closed its input then fails with EPIPE instead of killing the
  // test process.
  signal(SIGPIPE, SIG_IGN);
  // A blocking write of input larger than the pipe holds could deadlock with a child stuck on its
  // own full output. Now each round writes what fits and goes on reading.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  if (opt.input.empty()) close(in[1]), in[1] = -1;

  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(opt.timeout_seconds);
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    // poll skips negative descriptors and clears their revents, so a finished stream drops out of
    // the loop.
    if (!out_open) fds[0].fd = -1;
    if (!err_open) fds[1].fd = -1;
    if (poll(fds, 3, 100) < 0) break;
    char buf[65536];
    for (int i = 0; i < 2; i++) {
      if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) (i ? r.err : r.out).append(buf, n);
      else (i ? err_open : out_open) = false;
    }
    if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR))) {
      ssize_t n = write(in[1], opt.input.data() + written, opt.input.size() - written);
      if (n > 0) written += n;
      if (n < 0 || written == opt.input.size()) close(in[1]), in[1] = -1;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  if (RunsUnderTestLocale(opt)) {
    r.out = FromLocaleCodeset(r.out, TestLocale());
    r.err = FromLocaleCodeset(r.err, TestLocale());
  }
  return r;
}
