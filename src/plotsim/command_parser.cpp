/*
 * Breaks a line into commands at each semicolon and reads their arguments as integers. SplitLine
 * hands each piece to AddCommand, which expands "#" repeats into commands of their own;
 * ParseNumbers is a separate step for the caller to run on a command's args.
 */
#include "plotsim/command_parser.h"

namespace {

void AddCommand(std::string_view text, std::vector<Command>* out) {
  if (text.empty()) return;
  size_t hash = text.find('#');
  std::string_view first = text.substr(0, hash);
  Command c;
  c.mnemonic = std::string(first.substr(0, 2));
  if (first.size() > 2) c.args = std::string(first.substr(2));
  out->push_back(c);
  // The mnemonic in c stays and args is replaced: "SP1#2" gives SP with 1, then SP with 2.
  while (hash != std::string_view::npos) {
    size_t next = text.find('#', hash + 1);
    c.args =
        std::string(text.substr(hash + 1, next == std::string_view::npos ? next : next - hash - 1));
    out->push_back(c);
    hash = next;
  }
}

bool IsSeparator(char c) { return c == ' ' || c == ','; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<Command> SplitLine(std::string_view line) {
  std::vector<Command> out;
  size_t start = 0;
  // When start equals the size, the last piece is empty and AddCommand skips it; start then passes
  // the size and the loop ends.
  while (start <= line.size()) {
    size_t end = line.find(';', start);
    if (end == std::string_view::npos) end = line.size();
    AddCommand(line.substr(start, end - start), &out);
    start = end + 1;
  }
  return out;
}

bool ParseNumbers(std::string_view text, long* out, int max, int* count) {
  // Nine digits hold any coordinate with room to spare and cannot overflow a long.
  constexpr int kMaxDigits = 9;
  *count = 0;
  size_t i = 0;
  while (true) {
    while (i < text.size() && IsSeparator(text[i])) i++;
    if (i == text.size()) return true;
    if (*count == max) return false;
    bool negative = text[i] == '-';
    if (negative) i++;
    size_t digits = 0;
    long value = 0;
    while (i < text.size() && IsDigit(text[i])) {
      // Leading zeros count as digits too.
      if (++digits > kMaxDigits) return false;
      value = value * 10 + (text[i++] - '0');
    }
    if (digits == 0) return false;
    if (i < text.size() && !IsSeparator(text[i])) return false;
    // Numbers are stored as they are read, so after a false answer out and count may hold the ones
    // before the fault.
    out[(*count)++] = negative ? -value : value;
  }
}
