/*
 * Replays plotter text as pen movements and gathers the result in a Picture. Both readers cut the
 * text into commands, turn the arguments into numbers and pass them to a Reader. It holds the pen,
 * the position and the stroke state that later commands build on, so commands must arrive in text
 * order. Commands other than selections, moves and strokes leave the picture unchanged.
 */
#include "support/picture.h"

#include <cmath>
#include <cstdlib>

namespace {

class Reader {
 public:
  explicit Reader(Picture& p) : pic(p) {}

  void Pen(long pen) {
    this->pen = pen;
    inStroke = false;
    pic.selections.push_back(pen);
  }
  void Move(Picture::Point p) {
    ++pic.lifts;
    pic.penUp += std::hypot(static_cast<double>(p.first - at.first),
                            static_cast<double>(p.second - at.second));
    at = p;
    inStroke = false;
  }
  void Draw(Picture::Point p) {
    ++pic.draws;
    pic.ink.Draw(pen, at, p);
    // A draw of no length is counted in `draws` but adds neither segment nor stroke. The smaller
    // end goes first, so a line from (5,0) to (0,0) gives the same segment as one drawn the other
    // way.
    if (p != at) {
      pic.segments[pen].insert(p < at ? std::make_pair(p, at) : std::make_pair(at, p));
      if (!inStroke) ++pic.strokes;
      inStroke = true;
    }
    at = p;
  }

 private:
  Picture& pic;
  long pen = 0;
  Picture::Point at{0, 0};
  bool inStroke = false;
};

// The numbers of one command's arguments, split by blanks or commas.
std::vector<double> Numbers(const std::string& args) {
  std::vector<double> v;
  const char* p = args.c_str();
  while (*p) {
    char* end;
    double d = std::strtod(p, &end);
    if (end == p) {
      ++p;
      continue;
    }
    v.push_back(d);
    p = end;
  }
  return v;
}

}  // namespace

// After '#' the mnemonic carries over: "DA600 400#600 800;" calls `f` twice with DA. Text behind
// the last separator is never passed on.
void Each647Command(const std::string& text,
                    const std::function<void(const std::string&, const std::vector<double>&)>& f) {
  std::string mnemonic, command;
  auto finish = [&](bool repeat) {
    if (!repeat && command.size() >= 2) mnemonic = command.substr(0, 2);
    f(mnemonic, Numbers(repeat ? command : command.substr(std::min<size_t>(2, command.size()))));
    command.clear();
  };
  bool repeat = false;
  for (char c : text) {
    if (c == '\r' || c == '\n') continue;
    if (c == ';' || c == '#') {
      finish(repeat);
      repeat = c == '#';
      continue;
    }
    command += c;
  }
}

Picture Read647(const std::string& text) {
  Picture pic;
  Reader r(pic);
  Each647Command(text, [&r](const std::string& mnemonic, const std::vector<double>& n) {
    if (mnemonic == "SP" && !n.empty()) r.Pen(std::lround(n[0]));
    if ((mnemonic == "MA" || mnemonic == "DA") && n.size() >= 2) {
      const Picture::Point p{std::llround(n[0]), std::llround(n[1])};
      mnemonic == "MA" ? r.Move(p) : r.Draw(p);
    }
  });
  return pic;
}

// PU, PD or PA without two numbers does nothing, and only the first pair counts. Coordinates are
// rounded after scaling by 100: 1.25 becomes 125.
Picture ReadSimpleHpgl(const std::string& text) {
  Picture pic;
  Reader r(pic);
  std::string command;
  for (char c : text) {
    if (c == '\n') continue;
    if (c != ';') {
      command += c;
      continue;
    }
    const std::string m = command.substr(0, 2);
    const std::vector<double> n = Numbers(command.substr(std::min<size_t>(2, command.size())));
    if (m == "SP") r.Pen(n.empty() ? 0 : std::lround(n[0]));
    if ((m == "PU" || m == "PD" || m == "PA") && n.size() >= 2) {
      const Picture::Point p{std::llround(n[0] * 100), std::llround(n[1] * 100)};
      m == "PD" ? r.Draw(p) : r.Move(p);
    }
    command.clear();
  }
  return pic;
}
