#pragma once
// Runs a built program the way a user does and captures what it did.

#include <string>
#include <vector>

struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out, err;
};

struct RunOptions {
  std::string input;                    // written to the program's standard input
  std::vector<std::string> env;         // extra NAME=value entries
  std::string cwd;                      // empty: the test's own directory
  int timeout_seconds = 60;             // the program is killed after that
};

// args[0] is the program's name in the build's bin directory ("plotline").
RunResult run_program(const std::vector<std::string>& args, const RunOptions& opt = {});

std::string bin_path(const std::string& program);
std::string source_path(const std::string& relative);
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& data);

// A fresh empty directory for one test, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};
