#pragma once
// What the benchmark tools share: running a program and what it cost, reading a
// file whole, formatting a figure, the median of several runs.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// One finished child process.
struct Sample {
  int status = -1;  // exit status, 128 + signal, or -1 when it could not start
  double wall = 0;  // seconds
  double cpu = 0;   // user + system seconds
  long maxrssKiB = 0;
};

// A program to run: its words, where its streams go, what it finds in its
// environment beside this program's.
struct Child {
  Child(std::vector<std::string> a) : argv(std::move(a)) {}
  std::vector<std::string> argv;
  std::string out = "/dev/null";  // standard output; empty: this program's
  std::string err = "/dev/null";  // standard error; empty: this program's
  std::vector<std::string> env;   // NAME=value added to the environment
};

inline double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }
inline double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline void Redirect(const std::string& path, int fd, int flags) {
  if (path.empty()) return;
  int f = open(path.c_str(), flags, 0644);
  if (f < 0) _exit(126);
  dup2(f, fd);
  close(f);
}

// In the child after fork: the working directory, the streams, the program.
[[noreturn]] inline void Exec(const Child& c, const std::string& dir) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  Redirect("/dev/null", 0, O_RDONLY);
  Redirect(c.out, 1, O_WRONLY | O_CREAT | O_TRUNC);
  Redirect(c.err, 2, O_WRONLY | O_CREAT | O_TRUNC);
  for (const auto& e : c.env) putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const auto& a : c.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

inline pid_t Start(const Child& c, const std::string& dir) {
  pid_t pid = fork();
  if (pid == 0) Exec(c, dir);
  return pid;
}

inline Sample Wait(pid_t pid, double started) {
  Sample s;
  int status = 0;
  rusage ru{};
  if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) return s;
  s.wall = Now() - started;
  s.cpu = Seconds(ru.ru_utime) + Seconds(ru.ru_stime);
  s.maxrssKiB = ru.ru_maxrss;
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return s;
}

inline Sample Run(const Child& c, const std::string& dir) {
  double started = Now();
  return Wait(Start(c, dir), started);
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline std::string Format(const char* fmt, auto... args) {
  char text[512];
  std::snprintf(text, sizeof text, fmt, args...);
  return text;
}
