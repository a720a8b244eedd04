#include "plotline/resumehint.h"

#include <unistd.h>

#include <cstring>

#include "platform/console_text.h"
#include "platform/l10n.h"

ResumeHint resumeHint;

static_assert(std::atomic<unsigned long>::is_always_lock_free, "read in a signal handler");

namespace {

const char* const kStopped = N_("Черчение остановлено на строке ");
const char* const kGoOn = N_(". Продолжить: ");

// `text` as it goes to the console.
void Store(char* to, std::size_t size, const std::string& text) {
  std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(to, text.data(), n);
  to[n] = 0;
}

void WriteAll(const char* text, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(2, text, n);
    if (w <= 0) return;
    text += w;
    n -= static_cast<std::size_t>(w);
  }
}

void WriteNumber(unsigned long n) {
  char digits[24];
  char* p = digits + sizeof digits;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  WriteAll(p, static_cast<std::size_t>(digits + sizeof digits - p));
}

}  // namespace

void ResumeHint::Arm(const ResumeCommand& c) {
  command = &c;
  Store(parts[0], kText, ConsoleText(Tr(kStopped)));
  Store(parts[1], kText, ConsoleText(Tr(kGoOn)) + c.Head());
  Store(parts[2], kText, c.Tail() + "\n");
}

// The command's words are bytes as the user gave them, already in the terminal's
// character set: converted as UTF-8 text, a file name outside ASCII would become
// '?' under a C or CP866 locale, and the command would name another file.
std::string ResumeHint::Text(unsigned long line) const {
  if (!command || line == 0) return "";
  return ConsoleText(Tr(kStopped) + std::to_string(line) + Tr(kGoOn)) + command->For(line) + "\n";
}

void ResumeHint::WriteNow() const {
  const unsigned long line = Line();
  if (!command || line == 0) return;
  WriteAll(parts[0], std::strlen(parts[0]));
  WriteNumber(line);
  WriteAll(parts[1], std::strlen(parts[1]));
  WriteNumber(line);
  WriteAll(parts[2], std::strlen(parts[2]));
}
