#pragma once
// The plotter's side of the serial conversation: takes the framed command lines
// byte by byte and decides each answer, with faults injected on request.
//
// A line comes framed as LF, the line, LF. Consecutive LFs open a frame anew, so a
// host that lost step finds it again at its next line. Bytes outside a frame are
// stray; a frame longer than 134 characters, with a byte outside printable ASCII,
// or not ending with ";" is spoiled and asked for again with "RRRR\r".

#include <string>

struct Faults {
  long repeatEvery = 0;   // ask for every Nth line again (each once); 0: never
  long junkEvery = 0;     // send a junk status line before every Nth ready reply
  long silentAfter = -1;  // answer that many lines, then nothing; -1: never
  long hangupAfter = -1;  // hang up when that many lines have come; -1: never
};

struct LineStats {
  long lines = 0;             // lines accepted and drawn
  long bytes = 0;             // bytes received
  long framingErrors = 0;     // spoiled frames, runs of stray bytes, lines cut off
  long repeatsAsked = 0;      // "RRRR\r" sent for injected faults
  long repeatsDiffering = 0;  // repeats that were not the line asked for
  long readies = 0;           // "TTTT\r" sent
};

constexpr int kMaxLine = 134;

class Protocol {
 public:
  struct Action {
    bool line = false;  // a line was accepted: text is to be drawn
    std::string text;
    std::string reply;  // bytes to send at once
    bool hangup = false;
  };

  explicit Protocol(const Faults& faults) : faults(faults) {}

  // What the plotter does when switched on: the ready reply, or hang-up.
  Action Start();
  Action Feed(unsigned char c);
  // A ready reply for a host that may have missed the last one, "" when silent.
  std::string Ready();
  // The host closed its side: a line it left unfinished is dropped.
  void PeerGone();

  // False once the plotter has fallen silent or hung up.
  bool Answering() const;
  const LineStats& Stats() const { return stats; }

 private:
  std::string ReadyReply();
  Action Frame();
  Action Accept();
  bool Spoiled() const;

  Faults faults;
  LineStats stats;
  bool inFrame = false;
  bool straying = false;
  bool overflow = false;
  bool badByte = false;
  std::string frame;
  std::string rejected;  // the line asked for again, until it comes back
  bool hungUp = false;
};
