// The least any HPGL reader has to do: read the file character by character from
// a buffered stream and convert every number with strtod. The conversion programs
// are measured against this.
//
// yardstick <file>   prints the count and the sum of the numbers
#include <cstdio>
#include <cstdlib>

namespace {

bool Starts(int c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }
bool Continues(int c) { return (c >= '0' && c <= '9') || c == '.'; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: yardstick <file>\n", stderr);
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  char text[80];
  long count = 0;
  double sum = 0;
  int c = getc_unlocked(f);
  while (c != EOF) {
    if (!Starts(c)) {
      c = getc_unlocked(f);
      continue;
    }
    int n = 0;
    do {
      if (n < static_cast<int>(sizeof text) - 1) text[n++] = static_cast<char>(c);
      c = getc_unlocked(f);
    } while (Continues(c));
    text[n] = '\0';
    sum += std::strtod(text, nullptr);
    ++count;
  }
  std::fclose(f);
  // The figures keep the conversion from being optimised away.
  std::printf("%ld numbers, sum %.17g\n", count, sum);
  return 0;
}
