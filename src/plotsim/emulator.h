#pragma once
// The emulated plotter at the master side of a pseudo-terminal: reads the host's
// bytes at the line's speed, answers each line and injects the faults asked for.

#include <cstdint>
#include <deque>
#include <string>

#include "platform/pty.h"
#include "plotsim/pacer.h"
#include "plotting/handshaketimeline.h"
#include "plotting/motionmodel.h"
#include "plotsim/protocol.h"

// Receives each line the plotter accepts, in order.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void Line(const std::string& text) = 0;
};

struct EmulatorConfig {
  long baud = 9600;
  bool fast = false;
  // Before its first line a host may have opened the line late and lost the ready
  // reply (or thrown it away on opening). The reply goes out again once the host
  // has left the line empty for this long; 0: never.
  int idleMs = 1000;
  Faults faults;
  // With a motion model the plotter answers a line only once the model says it
  // can take the next, and the reply takes its time on the line too.
  bool motion = false;
  MotionParams motionParams;
};

class Emulator {
 public:
  Emulator(PtyMaster& pty, const EmulatorConfig& config, LineSink& sink);

  // Switches the plotter on: the first ready reply (or the hang-up asked for).
  void Start();
  // Does what is due, then waits until the next thing is due, a byte comes, or
  // wakeFd (for instance a signal pipe; -1: none) becomes readable.
  void Turn(int wakeFd);
  // Takes everything received and still waiting at once: the host is gone.
  void Drain();

  // A host closed its side after at least one line, and all it sent was taken.
  bool SessionOver() const { return sessionOver && pending.empty(); }
  bool HungUp() const { return hungUp; }
  const LineStats& Stats() const { return protocol.Stats(); }
  // From the first byte on the line to the last answer.
  double ActiveSeconds() const;

 private:
  struct Entry {
    int byte;  // -1: the host closed its side here
    int64_t due;
  };

  void Step(int64_t now);
  // Answers how many bytes it took from the line.
  size_t Read(int64_t now);
  void Deliver(int64_t now, bool all);
  // arrived: when the byte that completed the action came off the line.
  void Perform(const Protocol::Action& a, int64_t now, int64_t arrived);
  // The plotter's answer to an action under the motion model, queued for later.
  void Schedule(const Protocol::Action& a, int64_t now, int64_t arrived);
  void Answer(int64_t now);
  void PeerGone(int64_t now);
  void Idle(int64_t now);
  void Send(const std::string& bytes, int64_t now);
  int64_t Deadline(int64_t now) const;

  struct Reply {
    int64_t due;
    std::string bytes;
  };

  PtyMaster& pty;
  EmulatorConfig config;
  LineSink& sink;
  Protocol protocol;
  Pacer pacer;
  std::deque<Entry> pending;
  MotionModel model;
  HandshakeTimeline timeline;
  std::deque<Reply> replies;  // under the motion model: answers not yet due
  bool connected = false;
  bool hangupSeen = false;  // the line showed its slave side closed since the last read
  bool hungUp = false;
  bool sessionOver = false;
  long sessionLines = 0;
  bool awaitingFirst = true;
  int64_t lastUnread = 0;  // when the host last had a reply waiting unread
  int64_t nextIdleCheck = 0;
  int64_t firstWire = -1;
  int64_t lastAnswer = -1;
  int64_t lastDue = -1;
};
