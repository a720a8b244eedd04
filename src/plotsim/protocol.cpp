#include "plotsim/protocol.h"

namespace {

constexpr const char* kReady = "TTTT\r";
constexpr const char* kRepeat = "RRRR\r";

// Status lines the host must ignore: other texts, one character too many, a
// repeat request one letter too long. Each ends with CR after at most five
// characters, so the ready reply after it is received from its first byte.
constexpr const char* kJunk[] = {"ERR\r", "xTTTT\r", "TTTTT\r", "RRRRR\r", "?\r", "RRR\r"};

}  // namespace

Protocol::Action Protocol::Start() {
  Action a;
  if (faults.hangupAfter == 0) {
    hungUp = true;
    a.hangup = true;
  } else if (faults.silentAfter != 0) {
    a.reply = ReadyReply();
  }
  return a;
}

bool Protocol::Answering() const {
  if (hungUp) return false;
  return faults.silentAfter < 0 || stats.lines < faults.silentAfter;
}

std::string Protocol::Ready() { return Answering() ? ReadyReply() : ""; }

std::string Protocol::ReadyReply() {
  stats.readies++;
  std::string r;
  if (faults.junkEvery > 0 && stats.readies % faults.junkEvery == 0) {
    constexpr long kCount = sizeof kJunk / sizeof kJunk[0];
    r = kJunk[(stats.readies / faults.junkEvery - 1) % kCount];
  }
  return r + kReady;
}

void Protocol::PeerGone() {
  if (inFrame && !frame.empty()) stats.framingErrors++;
  inFrame = straying = overflow = badByte = false;
  frame.clear();
}

Protocol::Action Protocol::Feed(unsigned char c) {
  stats.bytes++;
  if (hungUp) return Action();
  if (!inFrame) {
    if (c == '\n') {
      inFrame = true;
      straying = false;
    } else if (!straying) {
      straying = true;
      stats.framingErrors++;
    }
    return Action();
  }
  if (c == '\n') {
    // An empty frame is two LFs in a row: the second opens the frame.
    if (frame.empty() && !overflow && !badByte) return Action();
    inFrame = false;
    return Frame();
  }
  if (c < 0x20 || c > 0x7E) badByte = true;
  if (frame.size() < static_cast<size_t>(kMaxLine)) {
    frame.push_back(static_cast<char>(c));
  } else {
    overflow = true;
  }
  return Action();
}

bool Protocol::Spoiled() const { return overflow || badByte || frame.back() != ';'; }

Protocol::Action Protocol::Frame() {
  Action a;
  if (frame.empty() || Spoiled()) {
    stats.framingErrors++;
    if (Answering()) a.reply = kRepeat;
  } else if (faults.repeatEvery > 0 && rejected.empty() &&
             (stats.lines + 1) % faults.repeatEvery == 0) {
    stats.repeatsAsked++;
    rejected = frame;
    if (Answering()) a.reply = kRepeat;
  } else {
    a = Accept();
  }
  frame.clear();
  overflow = badByte = false;
  return a;
}

Protocol::Action Protocol::Accept() {
  Action a;
  if (!rejected.empty() && rejected != frame) stats.repeatsDiffering++;
  rejected.clear();
  stats.lines++;
  a.line = true;
  a.text = frame;
  if (faults.hangupAfter >= 0 && stats.lines >= faults.hangupAfter) {
    hungUp = true;
    a.hangup = true;
  } else if (faults.silentAfter < 0 || stats.lines <= faults.silentAfter) {
    a.reply = ReadyReply();  // the last line before falling silent is still answered
  }
  return a;
}
