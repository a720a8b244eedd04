/*
 * Checks saved .647 command streams, saves drawings through the plotter classes, and counts the
 * plot commands an HPGL input yields. Check647 cuts the file into lines, SplitLine takes each line
 * apart and hands every argument group to CheckArguments, and the collected commands are then
 * checked for their order over the whole stream. CheckResaves chains Resave647 and Save, so that
 * the output of one pass is the input of the next. A failed FUZZ_CHECK aborts, so the code after a
 * check relies on its condition.
 */
#include "fuzz_support.h"

#include <cstring>
#include <vector>

#include "hpgl/hpgl.h"

#include "plotting/drawings.h"
#include "plotting/plotters.h"
#include "plotting/streams.h"

namespace fuzz {

namespace {

// The replay's callbacks drop coordinates and pens: a move, a draw, a dot and a pen change each
// add one to the counter behind arg.
void Count(void* arg, double, double) { ++*static_cast<std::size_t*>(arg); }
void CountPen(void* arg, int) { ++*static_cast<std::size_t*>(arg); }

constexpr std::size_t kLineMax = 134;  // the final ";" included
constexpr std::size_t kFit = 133;      // what a line may hold before its final ";"

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number in "%ld" form: an optional "-", then digits without leading zeros; no "-0".
bool ReadLong(std::string_view& s, long& value) {
  std::size_t i = 0;
  bool negative = i < s.size() && s[i] == '-';
  if (negative) ++i;
  std::size_t start = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  std::size_t digits = i - start;
  // Ten digits at most: with a 64-bit long even 9999999999 fits, so stol cannot throw. On failure
  // neither s nor value has been changed.
  if (digits == 0 || digits > 10) return false;
  if (s[start] == '0' && (digits > 1 || negative)) return false;
  value = std::stol(std::string(s.substr(start, digits)));
  if (negative) value = -value;
  s.remove_prefix(i);
  return true;
}

void CheckArguments(const std::string& mnemonic, std::string_view args, const std::string& line) {
  if (mnemonic == "MA" || mnemonic == "DA") {
    long x, y;
    // ReadLong eats what it reads: "8400 5940" leaves " 5940", then the space goes, and after the
    // second number nothing may remain. If a step fails, x or y may be unset, but the check on ok
    // aborts before they are read.
    bool ok = ReadLong(args, x) && !args.empty() && args[0] == ' ';
    if (ok) args.remove_prefix(1);
    ok = ok && ReadLong(args, y) && args.empty();
    FUZZ_CHECK(ok, "%s arguments are not \"x y\" in line \"%s\"", mnemonic.c_str(), line.c_str());
    FUZZ_CHECK(x >= 0 && x <= 8400 && y >= 0 && y <= 5940,
               "%s%ld %ld lies outside the plotter's reach", mnemonic.c_str(), x, y);
  } else if (mnemonic == "SP") {
    long pen;
    bool ok = ReadLong(args, pen) && args.empty();
    FUZZ_CHECK(ok && pen >= 0 && pen <= 6, "bad pen in line \"%s\"", line.c_str());
  } else {
    FUZZ_CHECK(mnemonic == "PS" || mnemonic == "SO" || mnemonic == "PK",
               "unknown command %s in line \"%s\"", mnemonic.c_str(), line.c_str());
    FUZZ_CHECK(args.empty(), "%s has arguments in line \"%s\"", mnemonic.c_str(), line.c_str());
  }
}

// The commands of one line (without its final ";"), "#" groups spelled out.
// Answers the mnemonics of the line's first and last command.
std::pair<std::string, std::string> SplitLine(const std::string& line,
                                              std::vector<std::string>& out) {
  std::string_view body(line);
  // The caller has already checked that the line ends in ";".
  body.remove_suffix(1);
  std::string first, previous;
  std::size_t start = 0;
  // The "<=" lets an empty command at the end be seen: "PK;;" leaves the body "PK;", and the last
  // round, at start 3, finds an empty command and breaks the next check.
  while (start <= body.size()) {
    std::size_t end = body.find(';', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view command = body.substr(start, end - start);
    FUZZ_CHECK(command.size() >= 2 && IsUpper(command[0]) && IsUpper(command[1]),
               "command without a mnemonic in line \"%s\"", line.c_str());
    std::string mnemonic(command.substr(0, 2));
    FUZZ_CHECK(mnemonic != previous, "repeated mnemonic %s not merged in line \"%s\"",
               mnemonic.c_str(), line.c_str());
    if (first.empty()) first = mnemonic;
    previous = mnemonic;
    std::string_view groups = command.substr(2);
    for (;;) {
      std::size_t hash = groups.find('#');
      std::string_view args = groups.substr(0, hash);
      CheckArguments(mnemonic, args, line);
      // Each group gets its mnemonic back: "DA1 2#3 4" adds "DA1 2" and "DA3 4".
      out.push_back(mnemonic + std::string(args));
      if (hash == std::string_view::npos) break;
      groups.remove_prefix(hash + 1);
    }
    start = end + 1;
  }
  return {first, previous};
}

// The first piece of a line as the line assembler saw it when the line before was
// full: its text up to the first ";" or "#".
std::size_t FirstPieceLength(const std::string& line) { return line.find_first_of(";#"); }

}  // namespace

std::vector<std::string> Check647(const std::string& file) {
  FUZZ_CHECK(file.size() >= 2 && file.compare(file.size() - 2, 2, "\r\n") == 0,
             "the file does not end with CR LF");
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < file.size();) {
    // A line end is always found here, since the file was checked to end with CR LF. A lone CR or
    // LF stays inside its line and fails the byte check below.
    std::size_t end = file.find("\r\n", start);
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  std::vector<std::string> commands;
  std::string last_mnemonic;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    FUZZ_CHECK(!line.empty() && line.size() <= kLineMax && line.back() == ';',
               "line %zu of %zu characters does not end in \";\" within %zu: \"%s\"", i + 1,
               line.size(), kLineMax, line.c_str());
    for (char c : line)
      FUZZ_CHECK(c >= 0x20 && c <= 0x7E, "line %zu holds the byte 0x%02X", i + 1,
                 static_cast<unsigned char>(c));
    FUZZ_CHECK(line[0] != '#', "line %zu begins with \"#\"", i + 1);
    auto [first, last] = SplitLine(line, commands);
    if (i > 0) {
      // The line before was sent only because this line's first command did not fit.
      std::size_t used = lines[i - 1].size() - 1;
      std::size_t n = FirstPieceLength(line);
      // A command that repeats the mnemonic would have joined the line before as "#" and its
      // arguments, two characters shorter. If that line has 125 characters and ends with a DA,
      // used is 124 and "DA8400 5940" counts 9, not 11: 124 + 9 separator included makes 134, over
      // the 133 that fit.
      if (first == last_mnemonic) n -= 2;
      FUZZ_CHECK(used + n + 1 > kFit, "line %zu was sent with room for the next command: \"%s\"", i,
                 lines[i - 1].c_str());
    }
    last_mnemonic = last;
  }
  FUZZ_CHECK(file.compare(0, 6, "PS;SO;") == 0, "the stream does not start with PS;SO;");
  FUZZ_CHECK(commands.back() == "PK", "the stream does not end with PK;");
  bool moved = false;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const std::string& c = commands[i];
    std::string m = c.substr(0, 2);
    // Each equality works both ways: PS must stand at position 0 and may stand nowhere else, and
    // likewise SO at 1 and PK at the end.
    FUZZ_CHECK((m == "PS") == (i == 0) && (m == "SO") == (i == 1) &&
                   (m == "PK") == (i + 1 == commands.size()),
               "%s stands at position %zu of %zu", m.c_str(), i, commands.size());
    // Strokes start from a known pen position: the first DA follows an MA, and every
    // MA is there for the DA right after it.
    if (m == "MA") {
      moved = true;
      FUZZ_CHECK(i + 1 < commands.size() && commands[i + 1].compare(0, 2, "DA") == 0,
                 "%s is not followed by a stroke", c.c_str());
    }
    FUZZ_CHECK(m != "DA" || moved, "%s draws from an unknown position", c.c_str());
  }
  return commands;
}

std::string Save(Drawing& drawing, const Sheet& sheet, MemFile& out, std::size_t max_elements) {
  const double* v = sheet.v;
  Paper paper(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  drawing << paper;
  OutStreamFile file(out.Path());
  FileStream6470 stream(file);
  FUZZ_CHECK(stream, "cannot create the output file");
  {
    // The inner block destroys the plotter before the file is closed and read back.
    Plotter6470 plotter(stream, paper, Coord(0, 0));
    // An element is sent before the drawing advances, so with max_elements 1 a single element
    // passes and a second one aborts.
    for (std::size_t elements = 1;; ++elements) {
      FUZZ_CHECK(plotter, "the file stream stopped taking commands");
      drawing >> plotter;
      if (!++drawing) break;
      FUZZ_CHECK(elements < max_elements, "the drawing goes on past %zu elements", max_elements);
    }
  }
  FUZZ_CHECK(file.Close(), "the output file failed");
  return out.Get();
}

// in and out must be different files: the drawing opened on in is still in use while Save writes
// out.
std::string Resave647(const std::string& file, const Sheet& sheet, MemFile& in, MemFile& out) {
  in.Put(file);
  Drawing6470 drawing(in.Path());
  return Save(drawing, sheet, out, file.size() + 1);
}

void CheckResaves(const std::string& saved, const Sheet& sheet, MemFile& first, MemFile& second,
                  MemFile& third) {
  std::string again = Resave647(saved, sheet, first, second);
  Check647(again);
  if (!sheet.whole_steps) return;
  // Only the second and third passes are compared; the first save may differ from both. Here
  // second turns from output into input and is refilled with the text it already holds.
  std::string third_pass = Resave647(again, sheet, second, third);
  FUZZ_CHECK(third_pass == again, "a saved .647 file changes when saved again:\n%s\n%s",
             again.c_str(), third_pass.c_str());
}

// The limit is tested between instructions, so the result can exceed max by what one instruction
// draws; callers should test for more than max, not for an exact count. Empty input gives 0
// without touching the interpreter. The bytes are copied because fmemopen wants a buffer that is
// not const.
std::size_t Records(const std::uint8_t* data, std::size_t size, std::size_t max) {
  std::vector<char> text(data, data + size);
  std::FILE* in = size ? fmemopen(text.data(), size, "r") : nullptr;
  std::size_t n = 0;
  if (!in) return n;
  initialize_hpgl();
  while (n <= max && prepare_hpgl_cmd(in) != -1) play_cmd_buf(&n, Count, Count, Count, CountPen);
  std::fclose(in);
  return n;
}

}  // namespace fuzz
