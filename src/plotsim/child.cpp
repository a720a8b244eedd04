#include "plotsim/child.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/l10n.h"

namespace {

constexpr int kCaught[] = {SIGCHLD, SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[sizeof kCaught / sizeof kCaught[0]];
volatile sig_atomic_t writeFd = -1;
bool caught = false;  // previous holds the dispositions from before SignalPipe

void OnSignal(int sig) {
  int saved = errno;
  unsigned char b = static_cast<unsigned char>(sig);
  if (writeFd >= 0 && write(writeFd, &b, 1) < 0) {
    // A full pipe already holds enough to wake the loop.
  }
  errno = saved;
}

}  // namespace

SignalPipe::SignalPipe() {
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    fds[0] = fds[1] = -1;
    return;
  }
  writeFd = fds[1];
  struct sigaction sa = {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; i++)
    sigaction(kCaught[i], &sa, &previous[i]);
  installed = caught = true;
}

SignalPipe::~SignalPipe() {
  if (installed) {
    for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; i++)
      sigaction(kCaught[i], &previous[i], nullptr);
  }
  caught = false;
  writeFd = -1;
  for (int fd : fds)
    if (fd >= 0) close(fd);
}

int SignalPipe::Take() {
  unsigned char b;
  return fds[0] >= 0 && read(fds[0], &b, 1) == 1 ? b : 0;
}

int StartChild(const std::vector<std::string>& argv, pid_t* pid) {
  if (argv.empty()) return EINVAL;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The child reports a failed exec through this pipe; a successful one closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  pid_t p = fork();
  if (p < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    return err;
  }
  if (p == 0) {
    // The command starts with the dispositions plotsim was given: a signal ignored
    // by the shell (as for a background job) stays ignored.
    for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; i++) {
      if (caught)
        sigaction(kCaught[i], &previous[i], nullptr);
      else
        signal(kCaught[i], SIG_DFL);
    }
    close(report[0]);
    GiveBackUserLanguage();
    execvp(args[0], args.data());
    int err = errno;
    if (write(report[1], &err, sizeof err) < 0) _exit(127);
    _exit(127);
  }
  close(report[1]);
  int err = 0;
  ssize_t n;
  do n = read(report[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof err)) {
    waitpid(p, nullptr, 0);
    return err;
  }
  *pid = p;
  return 0;
}

int ChildEnded(pid_t pid) {
  int status = 0;
  pid_t r = waitpid(pid, &status, WNOHANG);
  if (r != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
