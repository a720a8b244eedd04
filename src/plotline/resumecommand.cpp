/*
 * Rebuilds the run's command line as text for a POSIX shell, with a new -r in front of the old
 * words. The constructor copies the words, CutResume marks or shortens those that held an earlier
 * -r, and Environment adds a leading assignment. Head and Tail then join what is left around the
 * line number, passing each word through ShellWord.
 */
#include "plotline/resumecommand.h"

#include <cstdio>
#include <cstring>
#include <string_view>

ResumeCommand::ResumeCommand(int ac, const char* const* av) {
  for (int i = 0; i < ac && av[i]; ++i) words.emplace_back(av[i]);
  cut.assign(words.size(), false);
}

// Words are flagged, not erased, so the indices of later calls still fit. For "-qr" "5" the call
// is (1, 2, true): "-qr" shrinks to "-q" and "5" is cut. Word 0, the program, is refused.
void ResumeCommand::CutResume(int word, std::size_t at, bool nextWord) {
  if (word <= 0 || static_cast<std::size_t>(word) >= words.size()) return;
  // Letters grouped before it ("-qr37") stay; alone, the word goes.
  if (at <= 1)
    cut[word] = true;
  else
    words[word].resize(at);
  if (nextWord && static_cast<std::size_t>(word) + 1 < words.size()) cut[word + 1] = true;
}

// Only the value is quoted: a quoted NAME=value is a command's name, not an
// assignment.
void ResumeCommand::Environment(const std::string& name, const std::string& value) {
  assignment = name + "=" + ShellWord(value) + " ";
}

std::string ResumeCommand::For(unsigned long line) const {
  return Head() + std::to_string(line) + Tail();
}

std::string ResumeCommand::Head() const {
  return assignment + (words.empty() ? std::string("plotline") : ShellWord(words[0])) + " -r ";
}

std::string ResumeCommand::Tail() const {
  std::string text;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (cut[i]) continue;
    text += ' ';
    text += ShellWord(words[i]);
  }
  return text;
}

namespace {

bool HasControls(const std::string& word, const char* codeset) {
  bool any = false;
  ForEachShownChar(word, codeset, [&any](std::string_view, ShownChar kind) {
    any = any || kind == ShownChar::Control;
  });
  return any;
}

// $'...': the controls as \xNN, a quote and a backslash escaped, the rest as it is.
std::string DollarQuoted(const std::string& word, const char* codeset) {
  std::string q = "$'";
  ForEachShownChar(word, codeset, [&q](std::string_view bytes, ShownChar kind) {
    for (unsigned char c : bytes) {
      if (kind == ShownChar::Control) {
        char code[5];
        // Backslash, x and two hex digits take four chars; the fifth is the terminating zero.
        std::snprintf(code, sizeof code, "\\x%02x", c);
        q += code;
      } else {
        if (c == '\'' || c == '\\') q += '\\';
        q += static_cast<char>(c);
      }
    }
  });
  return q + "'";
}

}  // namespace

std::string ShellWord(const std::string& word, const char* codeset) {
  const char* plain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-+=.,:/@%";
  bool quote = word.empty();
  // strchr also finds the string's own terminator, so a zero byte would pass as plain without the
  // separate test.
  for (char c : word) quote = quote || !std::strchr(plain, c) || c == 0;
  if (!quote) return word;
  if (HasControls(word, codeset)) return DollarQuoted(word, codeset);
  std::string q = "'";
  for (char c : word) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}
