#pragma once

#include <cstddef>
#include <cstdio>

// A sink of characters with formatted output of texts and integers.
class OutStream {
 public:
  virtual ~OutStream() = default;

  OutStream& operator<<(const char* s);
  OutStream& operator<<(long n);
  virtual OutStream& operator<<(char c) = 0;
  // Non-zero while the stream can take more.
  virtual operator int() { return 1; }
  // Finishes the output; non-zero when everything went out.
  virtual int Close() = 0;

  // Writes n characters; the same as n single characters, which sinks may do in one go.
  virtual void Write(const char* s, std::size_t n);
  // Pushes buffered characters on to the destination, so that a failure shows in readiness.
  virtual void Sync() {}
  // Non-zero when the stream can never become ready again (a file that failed), so that
  // nobody waits for it.
  virtual int Failed() { return 0; }
};

// Writes to a file, created or truncated on construction.
class OutStreamFile : public OutStream {
 public:
  explicit OutStreamFile(const char* name);
  // Takes a file already open for writing (none when null) and closes it.
  explicit OutStreamFile(std::FILE* adopted) : file(adopted) {}
  ~OutStreamFile() override;
  OutStreamFile(const OutStreamFile&) = delete;
  OutStreamFile& operator=(const OutStreamFile&) = delete;

  using OutStream::operator<<;
  OutStreamFile& operator<<(char c) override;
  // 1 while the file is open and has had no write error.
  operator int() override;
  // Closes the file once; 1 when it was open and every byte reached it.
  int Close() override;

  void Write(const char* s, std::size_t n) override;
  void Sync() override;
  int Failed() override;

 private:
  std::FILE* file;
};

// Told of every line a Stream6470 hands on, as it hands it on.
class LineWatch {
 public:
  // line: the line's text as Send gets it (ending with ";", no framing).
  virtual void LineHanded(const char* line, std::size_t length) = 0;

 protected:
  ~LineWatch() = default;
};

// Assembles CM-6470 commands, each ended by ";", into lines of at most 134
// characters (the final ";" included), merges a repeated mnemonic with "#" and
// hands each complete line to Send.
class Stream6470 : public OutStream {
 public:
  // Room for a full line of kLine + 1 characters (its final ";" included) and a NUL.
  static constexpr int kBuffer = 135;
  // Characters a line may hold before Flush adds the final ";".
  static constexpr int kLine = 133;
  // Longest command accepted (without ";"): one that fits an empty line with its
  // separator. Longer commands, and commands shorter than a mnemonic, are dropped.
  static constexpr int kMaxCommand = kLine - 1;

  Stream6470();

  Stream6470& operator<<(const char* s);
  Stream6470& operator<<(long n);
  // Final so that texts and numbers go into the command without a virtual call each.
  Stream6470& operator<<(char c) final;
  // A whole point command at once: the same as << mnemonic << x << ' ' << y << ';'
  // (mnemonic: two letters).
  Stream6470& Command(const char* mnemonic, long x, long y);
  operator int() override = 0;
  // Flushes and syncs; answers readiness. Never waits: a plotter may still be
  // working on the last line (OutputRun waits for it, with a time-out).
  int Close() override;
  // Delivers one complete line (ending with ";", no framing); non-zero when the
  // destination is ready afterwards.
  virtual int Send(const char* line) = 0;

  // Ends the current line (even an empty one) and sends it; answers Send's result.
  int Flush();

  // When non-zero the stream reports ready whatever its destination says, so that
  // closing after a break-off does not wait for it. Only a plotter's stream waits.
  virtual void NoWait(short) {}
  // Lines complete but held back until the destination has taken the one before.
  virtual int Held() const { return 0; }
  // Forgets the lines held back; answers how many there were.
  virtual int DropHeld() { return 0; }
  // A break-off: what the destination has not been sent is dropped, and with
  // held lines the line being assembled too, whose commands would go on from a
  // point the plotter never got to; nothing is waited for from now on. Answers
  // the lines dropped.
  int BreakOff();
  // A descriptor that becomes readable when the stream may have become ready; -1
  // when there is none (a file is ready or failed at once).
  virtual int WaitHandle() const { return -1; }
  // Tells watch (none when null, not owned) of every line from now on.
  void Watch(LineWatch* w) { watch = w; }

 protected:
  char cmd[kBuffer];
  char* cmdptr;
  char buf[kBuffer];
  char* ptr;
  char* lastcmd;

 private:
  void EndCommand();

  bool nul = false;  // a NUL went into the command being assembled
  LineWatch* watch = nullptr;
};

// A Stream6470 whose lines, each followed by CR LF, go to another stream (a .647 file).
class FileStream6470 : public Stream6470 {
 public:
  // The sink is not owned; it must outlive this stream.
  explicit FileStream6470(OutStream& sink);

  operator int() override;
  // Always 1; a write error shows through readiness.
  int Send(const char* line) override;
  void Sync() override;
  int Failed() override;

 private:
  OutStream* stream;
};
