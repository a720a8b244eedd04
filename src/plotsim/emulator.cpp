#include "plotsim/emulator.h"

#include <poll.h>
#include <time.h>

namespace {

// Bytes read ahead of the line's pace; the rest waits in the pseudo-terminal,
// as it would in the host's transmit buffer.
constexpr size_t kMaxPending = 4096;
constexpr int64_t kMs = 1'000'000;
constexpr int64_t kIdleCheckNs = 100 * kMs;
// A pseudo-terminal shows no event when its slave side is opened: look this often.
constexpr int64_t kConnectCheckNs = 10 * kMs;
constexpr int64_t kDrainNs = 2000 * kMs;

}  // namespace

Emulator::Emulator(PtyMaster& pty, const EmulatorConfig& config, LineSink& sink)
    : pty(pty),
      config(config),
      sink(sink),
      protocol(config.faults),
      pacer(config.baud, config.fast),
      model(config.motionParams),
      timeline(config.baud, config.motionParams.buffer) {}

void Emulator::Start() {
  int64_t now = NowNs();
  lastUnread = now;
  Perform(protocol.Start(), now, now);
}

void Emulator::Turn(int wakeFd) {
  int64_t now = NowNs();
  Step(now);
  // A line that arrived in time for this step may have hung up: with the line
  // closed nothing is left to wake for, and the caller must see that first.
  if (hungUp) return;
  int64_t deadline = Deadline(now);
  pollfd fds[2];
  int n = 0;
  if (wakeFd >= 0) fds[n++] = {wakeFd, POLLIN, 0};
  // With the read-ahead full, waiting on the line would only spin until the deadline.
  int line = -1;
  if (pty.IsOpen() && connected && pending.size() < kMaxPending) {
    line = n;
    fds[n++] = {pty.Fd(), POLLIN, 0};
  }
  timespec wait;
  timespec* timeout = nullptr;
  if (deadline >= 0) {
    int64_t ns = deadline > now ? deadline - now : 0;
    wait = {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    timeout = &wait;
  }
  if (ppoll(fds, n, timeout, nullptr) > 0 && line >= 0 && (fds[line].revents & POLLHUP))
    hangupSeen = true;
  Step(NowNs());
}

void Emulator::Drain() {
  // A host that still sends without waiting for answers is cut off after a while.
  int64_t end = NowNs() + kDrainNs;
  while ((Read(NowNs()) > 0 || !pending.empty()) && NowNs() < end) Deliver(NowNs(), true);
  Deliver(NowNs(), true);
}

double Emulator::ActiveSeconds() const {
  // Bytes taken at once from a host that is gone still count their time on the line.
  int64_t end = lastAnswer > lastDue ? lastAnswer : lastDue;
  // A plotter with a buffer may still draw after its last answer.
  if (config.motion && firstWire >= 0) {
    int64_t drawn = static_cast<int64_t>(timeline.End() * 1e9);
    if (drawn > end) end = drawn;
  }
  if (firstWire < 0 || end < firstWire) return 0;
  return (end - firstWire) / 1e9;
}

void Emulator::Step(int64_t now) {
  Read(now);
  Deliver(now, false);
  Answer(now);
  Idle(now);
}

size_t Emulator::Read(int64_t now) {
  unsigned char buf[512];
  size_t taken = 0;
  while (pty.IsOpen() && pending.size() < kMaxPending) {
    size_t room = kMaxPending - pending.size();
    ssize_t n = pty.Read(buf, room < sizeof buf ? room : sizeof buf);
    if (n == 0) {
      // An empty read, not EIO: the slave side is open, though perhaps by a host
      // that opened it right after the one before closed it.
      if (hangupSeen && connected)
        pending.push_back({-1, pending.empty() ? now : pending.back().due});
      hangupSeen = false;
      connected = true;
      break;
    }
    if (n < 0) {
      hangupSeen = false;
      if (connected) pending.push_back({-1, pending.empty() ? now : pending.back().due});
      connected = false;
      break;
    }
    connected = true;
    awaitingFirst = false;
    taken += n;
    for (ssize_t i = 0; i < n; i++) {
      int64_t due = pacer.Arrival(now);
      if (firstWire < 0) firstWire = due - pacer.ByteNs();
      pending.push_back({buf[i], due});
    }
  }
  return taken;
}

void Emulator::Deliver(int64_t now, bool all) {
  while (!pending.empty() && (all || pending.front().due <= now)) {
    Entry e = pending.front();
    pending.pop_front();
    if (e.due > lastDue) lastDue = e.due;
    if (e.byte < 0) {
      PeerGone(now);
    } else {
      Perform(protocol.Feed(static_cast<unsigned char>(e.byte)), now, e.due);
    }
  }
}

void Emulator::Perform(const Protocol::Action& a, int64_t now, int64_t arrived) {
  if (a.line) {
    sessionLines++;
    sink.Line(a.text);
  }
  if (config.motion && !a.hangup) {
    Schedule(a, now, arrived);
    return;
  }
  if (!a.reply.empty()) Send(a.reply, now);
  if (a.hangup) {
    pty.Close();
    pending.clear();
    replies.clear();
    hungUp = true;
    connected = false;
    lastAnswer = now;
  }
}

void Emulator::Schedule(const Protocol::Action& a, int64_t now, int64_t arrived) {
  int64_t due = now;
  if (a.line) {
    // The model's clock is the line's: seconds of the monotonic clock.
    double at = timeline.Accept(arrived / 1e9, model.Line(a.text));
    due = static_cast<int64_t>(at * 1e9) + HandshakeTimeline::kReply * pacer.ByteNs();
  }
  if (a.reply.empty()) return;
  // Answers keep their order whatever each one waits for.
  if (!replies.empty() && replies.back().due > due) due = replies.back().due;
  replies.push_back({due, a.reply});
  Answer(now);
}

void Emulator::Answer(int64_t now) {
  while (!replies.empty() && replies.front().due <= now) {
    Send(replies.front().bytes, now);
    replies.pop_front();
  }
}

void Emulator::Send(const std::string& bytes, int64_t now) {
  // Nobody reading leaves the replies in the line's buffer; a full one drops them.
  pty.Write(bytes.data(), bytes.size());
  lastAnswer = now;
  // The line shows what was written only a moment later: look again after a while.
  nextIdleCheck = now + kIdleCheckNs;
}

void Emulator::PeerGone(int64_t now) {
  protocol.PeerGone();
  if (sessionLines > 0) sessionOver = true;
  sessionLines = 0;
  awaitingFirst = true;
  lastUnread = now;
}

void Emulator::Idle(int64_t now) {
  if (!awaitingFirst || config.idleMs <= 0 || !protocol.Answering() || !pty.IsOpen()) return;
  if (now < nextIdleCheck) return;
  nextIdleCheck = now + kIdleCheckNs;
  int unread = pty.PeerUnread();
  if (unread != 0) {
    if (unread > 0) lastUnread = now;
    return;
  }
  // With no host on the line nobody can take a reply twice: send it at once.
  if (pty.PeerOpen() && now - lastUnread < config.idleMs * kMs) return;
  Send(protocol.Ready(), now);
  lastUnread = now;
}

int64_t Emulator::Deadline(int64_t now) const {
  int64_t deadline = -1;
  auto sooner = [&deadline](int64_t t) {
    if (deadline < 0 || t < deadline) deadline = t;
  };
  // Only the end of a frame or of a session changes anything: wake for that.
  for (const Entry& e : pending) {
    if (e.byte == '\n' || e.byte < 0) {
      sooner(e.due);
      break;
    }
  }
  if (pending.size() >= kMaxPending) sooner(pending.back().due);
  if (!replies.empty()) sooner(replies.front().due);
  if (pty.IsOpen() && !connected) sooner(now + kConnectCheckNs);
  if (awaitingFirst && config.idleMs > 0 && protocol.Answering() && pty.IsOpen())
    sooner(nextIdleCheck);
  return deadline;
}
