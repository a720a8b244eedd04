/*
 * Starts a program on a pseudo-terminal and drives it from the master side. The constructor forks
 * and execs; ReadUntil then gathers what the program writes into screen and searches it there,
 * Type sends keys, and Wait collects the exit status. The methods share the process id and the
 * master descriptor, and the destructor uses them to kill and reap a program that was not waited
 * for.
 */
#include "support/pty_program.h"
#include "support/test_locale.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

PtyProgram::PtyProgram(const TempDir& dir, const std::vector<std::string>& args,
                       const Options& options) {
  pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid != 0) return;
  // Ignored signals stay ignored across exec, and run_program leaves SIGPIPE ignored in the test
  // process, so the child resets them.
  for (int sig : {SIGPIPE, SIGTSTP, SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
  if (chdir(dir.path().c_str()) != 0) _exit(126);
  // A test locale of another codeset than UTF-8 would need the terminal's
  // output converted: the terminal tests keep C.UTF-8 then.
  const std::string locale = TestLocale();
  const bool utf8 = locale.find("UTF-8") != std::string::npos;
  setenv("LC_ALL", utf8 ? locale.c_str() : "C.UTF-8", 1);
  // Applied after LC_ALL is set, so an entry of that name in env wins.
  for (const std::string& e : options.env) putenv(const_cast<char*>(e.c_str()));
  if (options.inChild) options.inChild();
  std::string path = args[0];
  if (path.find('/') == std::string::npos && access(bin_path(path).c_str(), X_OK) == 0) {
    path = bin_path(path);
  }
  std::vector<char*> argv = {path.data()};
  for (size_t i = 1; i < args.size(); ++i) argv.push_back(const_cast<char*>(args[i].c_str()));
  argv.push_back(nullptr);
  execvp(path.c_str(), argv.data());
  _exit(127);
}

PtyProgram::~PtyProgram() {
  if (pid > 0) {
    kill(pid, SIGKILL);
    Wait();
  }
  if (master >= 0) close(master);
}

bool PtyProgram::ReadUntil(const std::string& want, int ms,
                           const std::function<void()>& meanwhile, size_t from) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (screen.find(want, from) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (meanwhile) meanwhile();
    pollfd p = {master, POLLIN, 0};
    // Waits in slices of 10 ms, so that meanwhile and the deadline get their turn while the
    // program is silent.
    if (poll(&p, 1, 10) <= 0) continue;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;  // EIO: the program and its terminal have gone
    screen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

void PtyProgram::Type(const std::string& keys) {
  if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    screen += "[typing failed]";
  }
}

tcflag_t PtyProgram::LocalModes() const {
  termios t{};
  tcgetattr(master, &t);
  return t.c_lflag;
}

bool PtyProgram::Running() { return waitpid(pid, nullptr, WNOHANG) == 0; }

void PtyProgram::HangUp() {
  close(master);
  // Keeps the destructor from closing the descriptor a second time.
  master = -1;
}

void PtyProgram::Signal(int sig) { kill(pid, sig); }

long PtyProgram::CpuTicks() const {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // The command name may itself hold spaces or ')', so splitting starts after the last one. That
  // makes fields[0] field 3, and field 14 lands at index 14 - 3 = 11.
  size_t p = stat.rfind(')');
  if (p == std::string::npos) return -1;
  std::vector<std::string> fields;
  for (size_t i = p + 2, j; i < stat.size(); i = j + 1) {
    j = stat.find(' ', i);
    if (j == std::string::npos) j = stat.size();
    fields.push_back(stat.substr(i, j - i));
  }
  // After the command: state is field 3; utime and stime are fields 14 and 15.
  return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : -1;
}

int PtyProgram::Wait(int ms, const std::function<void()>& meanwhile) {
  int st = 0;
  pid_t gone = 0;
  // The default 10000 ms gives 1000 rounds of 10 ms, plus the time meanwhile takes. With ms under
  // 10 there is no round, and a running program is killed at once, which returns 128 + 9 = 137.
  for (int i = 0; i < ms / 10 && (gone = waitpid(pid, &st, WNOHANG)) == 0; ++i) {
    if (meanwhile) meanwhile();
    usleep(10000);
  }
  if (gone == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  pid = -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}
