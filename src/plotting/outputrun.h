#pragma once
// One output of a drawing as a CM-6470 command stream, from the opening commands
// to the plotter's last ready reply: to a plotter over a serial line, to a .647
// file, or to any other Stream6470 (one that only counts, for instance).
//
// A driver moves the run on with Step, a few elements at a time, and shows where
// it stands; the sequence is the run's:
//
//   OutputRun run(drawing, stream, {paper, {0, 0}, OutputRun::Destination::Plotter});
//   for (;;) {
//     if (key pressed) run.BreakOff();
//     OutputRun::Status s = run.Step(20);
//     if (s == OutputRun::Status::Waiting) run.Wait(200);
//     else if (s != OutputRun::Status::Running) break;
//   }
//
// Nothing here waits but Wait, and Wait only as long as it is told; the destructor
// gives back the stream's line watch and closes nothing.

#include <functional>

#include "plotting/geometry.h"
#include "plotting/plotters.h"
#include "plotting/replaypause.h"
#include "plotting/streams.h"

class Drawing;

class OutputRun : private LineWatch, private ReplayPause {
 public:
  enum class Status {
    Running,      // more to replay; step again
    Waiting,      // the stream is not ready: the plotter's handshake (Wait, then step)
    Done,         // everything went out and the destination took the closing line
    BrokenOff,    // BreakOff: the closing commands went out, nobody waits for them
    LineLost,     // a plotter's line is gone for good
    WriteFailed,  // a file's write failed (Error() tells why)
  };
  // What the stream's failure means: a file that could not be written, or a
  // serial line that is gone.
  enum class Destination { File, Plotter };

  struct Settings {
    Paper paper;
    Coord shift;  // added to every point of the drawing, millimetres
    Destination destination = Destination::File;
  };

  // One line handed to the stream.
  struct Line {
    unsigned long number = 0;     // counted from 1
    unsigned long elements = 0;   // drawing elements replayed so far, the one whose
                                  // command completed the line included
    unsigned long long bytes = 0; // the text of this line and all before it, as Send
                                  // gets it (the serial framing or the file's CR LF
                                  // not counted)
    PlotterPlace place;           // where the plotter stands once it has carried out
                                  // this line and all before it
  };
  // Called for every line as the stream gets it: the resume point and the time
  // left are built on these. A serial stream may hold the line back until the
  // plotter has answered the one before.
  using LineObserver = std::function<void(const Line&)>;

  enum class WaitResult { Ready, Other, TimedOut };

  // The drawing stands on its first element (fresh or rewound); the writer puts
  // the opening commands into the stream at once. Neither is owned; both must
  // outlive the run.
  OutputRun(Drawing& drawing, Stream6470& stream, const Settings& settings);
  ~OutputRun();
  OutputRun(const OutputRun&) = delete;
  OutputRun& operator=(const OutputRun&) = delete;

  // The command writer at the end of the chain.
  Plotter6470& Writer() { return writer; }
  // Replays the drawing into front instead of the writer, before the first Step.
  // front hands what it draws on to Writer(), answers the writer's readiness and,
  // when closed, closes the writer (after handing on what it still holds).
  void Through(Plotter& front);
  void OnLine(LineObserver observer) { lineObserver = std::move(observer); }
  // Called at the end of every Step, for a caller that shows how far it has come.
  void OnStep(std::function<void()> observer) { stepObserver = std::move(observer); }

  // Replays at most budget elements while the stream is ready; when the drawing
  // runs out, closes the plotter and waits for the destination's readiness, which
  // for a plotter is its reply to the closing line. Never blocks: a stream that is
  // not ready is asked again for the bytes already waiting, then Waiting.
  Status Step(unsigned budget);
  // Ends the run where it stands: lines the stream still holds back for the
  // plotter are dropped (a plot goes on from the first line without a reply), the
  // closing commands go out at once and the stream is not waited for (a plotter
  // is not waited for even when the drawing had already run out). Does nothing
  // once the run has ended.
  void BreakOff();

  // Lines a stream holds back for the plotter at most while an element is
  // replayed: one element can make thousands of lines, which wait for the
  // plotter's replies a few at a time.
  static constexpr int kAhead = 4;

  Status State() const { return status; }
  bool Ended() const { return status != Status::Running && status != Status::Waiting; }
  // The drawing has run out and the closing commands were handed to the stream.
  bool Replayed() const { return ranOut; }

  // The descriptor to sleep on while Waiting; -1 when the stream has none.
  int WaitHandle() const { return stream.WaitHandle(); }
  // Sleeps until the stream's descriptor or `other` (when not -1) is readable, or
  // timeoutMs has passed (TimedOut also when a signal came). Without a descriptor
  // it only sleeps for the time-out.
  WaitResult Wait(int timeoutMs, int other = -1) const;

  unsigned long Elements() const { return elements; }
  unsigned long Lines() const { return last.number; }
  unsigned long long Bytes() const { return last.bytes; }
  // The last line handed on (all zero before the first).
  const Line& LastLine() const { return last; }
  // errno when the stream's failure was first seen; 0 if it has not failed.
  int Error() const { return error; }

 private:
  void LineHanded(const char* line, std::size_t length) override;
  bool Now() override { return stream.Held() >= kAhead; }
  Status Advance(unsigned budget);
  Status NotReady();
  Status Finish();
  Status Fail();
  void CloseChain();

  Drawing& drawing;
  Stream6470& stream;
  const Settings settings;
  Plotter6470 writer;
  Plotter* front;
  LineObserver lineObserver;
  std::function<void()> stepObserver;
  Status status = Status::Running;
  bool closed = false;  // the closing commands went to the stream
  bool ranOut = false;  // the drawing ran out
  bool partway = false; // the current element is replayed in part
  unsigned long elements = 0;
  Line last;
  int error = 0;
};
