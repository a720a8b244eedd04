#include "plotting/outputrun.h"

#include <poll.h>

#include <cerrno>

#include "plotting/drawings.h"

namespace {

// A serial stream takes one status byte each time it is asked, and a ready reply
// is five bytes: asking once per wake-up would cost the line a wake-up per byte.
// More questions than a reply and some junk only cost a look at an empty queue.
constexpr int kAsks = 16;

template <typename T>
bool AskReady(T& destination) {
  for (int i = 0; i < kAsks; ++i) {
    if (static_cast<int>(destination)) return true;
  }
  return false;
}

}  // namespace

OutputRun::OutputRun(Drawing& d, Stream6470& s, const Settings& st)
    : drawing(d), stream(s), settings(st), writer(s, st.paper, st.shift), front(&writer) {
  stream.Watch(this);
}

// The writer, destroyed after this, still closes: its closing commands then go
// out unwatched.
OutputRun::~OutputRun() { stream.Watch(nullptr); }

void OutputRun::Through(Plotter& f) { front = &f; }

OutputRun::Status OutputRun::Step(unsigned budget) {
  const Status s = Advance(budget);
  if (stepObserver) stepObserver();
  return s;
}

OutputRun::Status OutputRun::Advance(unsigned budget) {
  if (Ended()) return status;
  if (closed) return AskReady(stream) ? status = Status::Done : NotReady();
  for (unsigned n = 0; n < budget; ++n) {
    if (!AskReady(*front)) return NotReady();
    if (!partway) ++elements;
    partway = !drawing.Replay(*front, *this);
    if (partway) return NotReady();
    if (!++drawing) return Finish();
  }
  return status = Status::Running;
}

void OutputRun::BreakOff() {
  if (Ended()) return;
  // What was held back would keep a plotter drawing long after it was stopped;
  // the line on the wire finishes and the closing line follows it.
  const bool dropped = stream.BreakOff() > 0;
  if (closed && dropped) writer.WriteClosing();  // it was among them
  CloseChain();
  status = Status::BrokenOff;
}

OutputRun::WaitResult OutputRun::Wait(int timeoutMs, int other) const {
  pollfd p[2] = {{WaitHandle(), POLLIN, 0}, {other, POLLIN, 0}};
  // A signal ends the wait early, so that the caller sees what it asked for.
  if (poll(p, 2, timeoutMs) <= 0) return WaitResult::TimedOut;
  return p[0].revents ? WaitResult::Ready : WaitResult::Other;
}

void OutputRun::LineHanded(const char*, std::size_t length) {
  ++last.number;
  last.elements = elements;
  last.bytes += length;
  last.place = writer.Where();
  if (lineObserver) lineObserver(last);
}

OutputRun::Status OutputRun::NotReady() {
  if (stream.Failed()) return Fail();
  return status = Status::Waiting;
}

// For a plotter, readiness after the closing line is its last reply.
OutputRun::Status OutputRun::Finish() {
  ranOut = true;
  CloseChain();
  return AskReady(stream) ? status = Status::Done : NotReady();
}

// The closing commands still go out, into a file as far as it takes them.
OutputRun::Status OutputRun::Fail() {
  if (!error) error = errno ? errno : EIO;
  CloseChain();
  return status = settings.destination == Destination::File ? Status::WriteFailed
                                                            : Status::LineLost;
}

void OutputRun::CloseChain() {
  if (closed) return;
  closed = true;
  front->Close();
  writer.Close();  // in case front did not
}
