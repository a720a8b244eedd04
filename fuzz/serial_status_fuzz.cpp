// The serial plotter stream against an arbitrary plotter: the input is a script of
// bytes arriving from the plotter, polls, lines sent, commands written, flushes
// and the no-wait switch. Every step is compared with a model of the handshake:
// a status line of at most four characters and its CR, "TTTT" CR ready, "RRRR"
// CR repeat, anything else ignored; a line waits until the one before is answered.
//
// Properties: every answer of the stream is the model's; the bytes on the wire are
// exactly the model's, so the stream sends only the lines it was given, each
// framed by line feeds, one per ready reply, and repeats only the last of them.
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "fuzz_support.h"
#include "plotting/serialparams.h"
#include "plotting/serialstream6470.h"

namespace {

class ScriptPort : public SerialPort {
 public:
  ScriptPort(std::deque<int>& in, std::string& out) : incoming(in), wire(out) {}
  int Open(const SerialParams&) override { return 0; }
  int GetByte() override {
    if (incoming.empty()) return -1;
    int c = incoming.front();
    incoming.pop_front();
    return c;
  }
  void PutByte(unsigned char c) override { wire += static_cast<char>(c); }

 private:
  std::deque<int>& incoming;
  std::string& wire;
};

// The handshake as the plotter's side sees it. One line per ready reply: a line
// completed while the plotter has not yet answered the one before waits.
struct Model {
  std::deque<int> incoming;
  std::string wire;
  std::string status;     // the characters received since the status was last emptied
  bool complete = false;  // status ends in a CR and the next character starts anew
  std::string last;
  bool no_wait = false;
  bool awaiting = false;  // a line went out and its ready reply has not come yet
  std::deque<std::string> held;

  void Drop() {
    status.clear();
    complete = false;
  }
  // The receiver keeps text: a NUL from the plotter ends what it compares.
  std::string Text() const { return status.substr(0, status.find('\0')); }
  int Poll() {
    if (!incoming.empty()) {
      int c = incoming.front();
      incoming.pop_front();
      if (complete) Drop();
      if (status.size() == 5) {
        Drop();  // a sixth character, or a CR after five, throws the status away
      } else {
        status += static_cast<char>(c);
        complete = c == '\r';
      }
    }
    if (Text() == "RRRR\r") Send(nullptr);
    if (Text() != "TTTT\r") return no_wait;
    awaiting = false;
    if (held.empty()) return 1;
    SendHeld();
    return no_wait;
  }
  void Transmit(const std::string& line) {
    Drop();
    last = line;
    wire += "\n" + line + "\n";
    awaiting = true;
  }
  void SendHeld() {
    std::string line = held.front();
    held.pop_front();
    Transmit(line);
  }
  int Send(const char* line) {
    if (!line) {
      Drop();
      if (!last.empty()) Transmit(std::string(last));
    } else if (awaiting && !no_wait) {
      held.push_back(line);
    } else {
      Transmit(line);
    }
    return Poll();
  }
  void NoWait(bool on) {
    no_wait = on;
    while (no_wait && !held.empty()) SendHeld();
  }
};

// Notes the lines the stream is given, also those its own line assembly sends.
class Stream : public SerialStream6470 {
 public:
  using SerialStream6470::SerialStream6470;
  int Send(const char* line) override {
    if (line) given.emplace_back(line);
    return SerialStream6470::Send(line);
  }
  std::vector<std::string> given;
};

// Command lines of every length up to a full line, each different.
std::string LineOf(unsigned n) {
  std::string line = "SP" + std::to_string(n % 7);
  unsigned length = 4 + n * 130 / 31;
  for (char c = 'A'; line.size() + 1 < length; c = c == 'Z' ? 'A' : c + 1)
    line += ";DA" + std::to_string(n) + " " + c;
  line.resize(length - 1);
  if (line.back() == ' ') line.back() = '0';
  return line + ";";
}

const char kReady[] = "TTTT\r";
const char kRepeat[] = "RRRR\r";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Model model;
  std::deque<int> incoming;
  std::string wire;
  Stream stream(SerialParams(1, 9600, 7, SerialParams::Even, 1, 0),
                std::make_unique<ScriptPort>(incoming, wire));
  auto arrive = [&](int c) {
    incoming.push_back(c);
    model.incoming.push_back(c);
  };
  // The model is given what the stream was given; answers the model's last answer.
  auto follow = [&]() {
    int expected = -1;
    for (const std::string& line : stream.given) expected = model.Send(line.c_str());
    stream.given.clear();
    return expected;
  };
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned op = data[i] >> 5, arg = data[i] & 31;
    switch (op) {
      case 0:
        if (i + 1 < size) arrive(data[++i]);
        break;
      case 1:
        for (const char* c = kReady; *c; ++c) arrive(*c);
        break;
      case 2:
        for (const char* c = kRepeat; *c; ++c) arrive(*c);
        break;
      case 3:
        for (unsigned n = 0; n <= arg; ++n) {
          int expected = model.Poll();
          int answer = stream;
          FUZZ_CHECK(answer == expected, "the stream answers %d, the handshake %d", answer,
                     expected);
        }
        break;
      case 4: {
        int answer = stream.Send(LineOf(arg).c_str());
        int expected = follow();
        FUZZ_CHECK(answer == expected, "sending answers %d, the handshake %d", answer, expected);
        break;
      }
      case 5:
        stream << "DA" << static_cast<long>(arg * 271) << ' ' << static_cast<long>(arg) << ';';
        follow();
        break;
      case 6: {
        int answer = stream.Flush();
        int expected = follow();
        FUZZ_CHECK(answer == expected, "a flush answers %d, the handshake %d", answer, expected);
        break;
      }
      case 7:
        if (arg & 1) {
          stream.DropStatus();
          model.Drop();
        } else {
          stream.NoWait(static_cast<short>(arg >> 1));
          model.NoWait((arg >> 1) != 0);
        }
        break;
    }
    FUZZ_CHECK(wire == model.wire, "the wire differs from the handshake after step %zu", i);
    FUZZ_CHECK(stream.Held() == static_cast<int>(model.held.size()),
               "%d lines held back, the handshake holds %zu", stream.Held(), model.held.size());
  }
  return 0;
}
