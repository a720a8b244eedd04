#pragma once
// An input that can be read from its start again, however it came. A regular
// file is used where it is. Anything else (a pipe, a FIFO, /dev/stdin, a
// terminal, a device) can be read only once: it is read to its end straight
// into an unlinked temporary file in $TMPDIR (or /tmp), which then stands in
// for it. Memory stays one copy buffer; the spool holds at most kMaxSpool bytes.

#include <sys/types.h>

#include <atomic>
#include <string>

// Far more than any drawing: longer input (a link to /dev/zero) is refused
// with EFBIG rather than filling the disk.
constexpr off_t kMaxSpool = off_t{1} << 30;

// For a caller that spools on a thread of its own (a window that must stay
// responsive): a way to give up, and how far the reading has come.
struct SpoolControl {
  // When it turns true, reading gives up with ECANCELED; it is looked at at
  // least every 100 ms, and a FIFO with no writer yet does not hold the open.
  const std::atomic<bool>* stop = nullptr;
  // Bytes read into the spool so far, updated as they come.
  std::atomic<long long>* done = nullptr;
  // More than this many bytes give EFBIG.
  off_t limit = kMaxSpool;
};

class SpooledInput {
 public:
  // Where a failure came: opening the input, or reading it into the spool
  // (a full spool disk counts as reading).
  enum class Step { None, Open, Read };

  // Opens and, when needed, spools `name`. A directory fails at Open with EISDIR.
  explicit SpooledInput(const char* name, const SpoolControl& control = {});
  // The same for a descriptor that is already open (the standard input);
  // the descriptor stays the caller's, and Path() names the copy made of it.
  SpooledInput(int descriptor, const char* name);
  ~SpooledInput();
  SpooledInput(const SpooledInput&) = delete;
  SpooledInput& operator=(const SpooledInput&) = delete;

  // 0 when the input is ready, else an errno value from FailedStep().
  int Error() const { return error; }
  Step FailedStep() const { return step; }
  // True when the input was copied into a spool.
  bool Spooled() const { return spooled; }
  // A name that opens the same bytes again from the start: the input's own
  // name for a regular file, /proc/self/fd/N for a spool or a borrowed file.
  const std::string& Path() const { return path; }
  // The open descriptor (at the input's start when spooled), or -1.
  int Descriptor() const { return fd; }
  // Hands the descriptor over to the caller; -1 when there is none.
  int Release();

 private:
  void Take(int in, bool own, const SpoolControl& control);
  void Fail(Step at, int err);
  int Spool(int in, const SpoolControl& control);

  int fd = -1;
  int error = 0;
  Step step = Step::None;
  bool spooled = false;
  std::string path;
};
