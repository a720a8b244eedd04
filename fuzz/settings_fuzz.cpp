// Arbitrary words, split at NUL bytes, as serial settings texts (-s) and as a
// command line for the option parser. A first word that begins with "=" gives the
// parser its option letters instead of plotline's.
//
// Properties of the settings text: the result depends on the text alone, and a field
// either takes the value from the text or keeps its own; an accepted text leaves
// every field valid; the text form is exact for any values and reads back as the
// same settings. Properties of the parser, driven the way plotline drives it
// (words with a further "/" stand for absolute paths of files that exist): it
// ends within one call per character and word; letters are from the format, with
// an argument exactly when the format asks for one, and that argument is the tail
// of a word; its position stays inside the current word; and every word is read
// once, in order, as an option word, an argument or a non-option word.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "plotline/driverstate.h"
#include "plotting/getopt.h"
#include "plotting/serialparams.h"

namespace {

bool Valid(const SerialParams& s) {
  return s.Port <= 7 &&
         (s.BaudRate == 9600 || s.BaudRate == 4800 || s.BaudRate == 2400 || s.BaudRate == 1200) &&
         (s.ByteSize == 7 || s.ByteSize == 8) && (s.StopBits == 1 || s.StopBits == 2) &&
         s.Par <= SerialParams::Odd;
}

bool Same(const SerialParams& a, const SerialParams& b) {
  return a.Port == b.Port && a.BaudRate == b.BaudRate && a.ByteSize == b.ByteSize &&
         a.StopBits == b.StopBits && a.Par == b.Par && a.CkSum == b.CkSum;
}

std::string TextOf(const SerialParams& s) {
  return std::string("COM") + static_cast<char>(s.Port + '1') + ":" + std::to_string(s.BaudRate) +
         "," + std::to_string(s.ByteSize) + "," + s.ParityChar() + "," + std::to_string(s.StopBits);
}

// A port whose character comes out as NUL (port 207, say) ends the text there.
void CheckText(const SerialParams& s) {
  const char* text = s;
  std::string expected = TextOf(s).c_str();
  FUZZ_CHECK(expected == text, "text form \"%s\" for %s", text, expected.c_str());
}

void CheckSettings(const char* word) {
  // Two valid starts that differ in every field.
  SerialParams a(0, 9600, 7, SerialParams::Even, 1, 0);
  SerialParams b(3, 1200, 8, SerialParams::Odd, 2, 1);
  int ra = (a = word);
  int rb = (b = word);
  FUZZ_CHECK(ra == rb, "\"%s\" answers %d or %d depending on the old settings", word, ra, rb);
  SerialParams a0(0, 9600, 7, SerialParams::Even, 1, 0);
  SerialParams b0(3, 1200, 8, SerialParams::Odd, 2, 1);
  FUZZ_CHECK(
      (a.Port == b.Port) != (a.Port == a0.Port && b.Port == b0.Port) &&
          (a.BaudRate == b.BaudRate) != (a.BaudRate == a0.BaudRate && b.BaudRate == b0.BaudRate) &&
          (a.ByteSize == b.ByteSize) != (a.ByteSize == a0.ByteSize && b.ByteSize == b0.ByteSize) &&
          (a.Par == b.Par) != (a.Par == a0.Par && b.Par == b0.Par) &&
          (a.StopBits == b.StopBits) != (a.StopBits == a0.StopBits && b.StopBits == b0.StopBits) &&
          a.CkSum == a0.CkSum && b.CkSum == b0.CkSum,
      "\"%s\" sets a field to a value of neither the text nor the old settings", word);
  if (ra) FUZZ_CHECK(Valid(a) && Valid(b), "\"%s\" is accepted with invalid values", word);
  CheckText(a);
  CheckText(b);
  if (Valid(a)) {
    std::string text = static_cast<const char*>(a);
    SerialParams back(7, 2400, 8, SerialParams::None, 2, 0);
    FUZZ_CHECK((back = text.c_str()) == 1, "\"%s\" does not read back", text.c_str());
    back.CkSum = a.CkSum;
    FUZZ_CHECK(Same(a, back), "\"%s\" reads back as \"%s\"", text.c_str(),
               static_cast<const char*>(back));
  }
}

void CheckDriverState(const std::vector<std::string>& words) {
  DriverState state(Paper(0, 0, 420, 297, 1, 1, 1, 1), SerialParams(), nullptr);
  for (const std::string& w : words) {
    state = w.c_str();
    state = static_cast<const char*>(state);  // its own copy, released while copied
    DriverState copy(state);
    copy = state;
    const char* name = copy;
    FUZZ_CHECK(name && w == name, "the file name \"%s\" is kept as \"%s\"", w.c_str(),
               name ? name : "(null)");
  }
}

// Stands in for "the file exists": a word with a further "/" names a file.
bool IsPath(const char* word) { return std::strchr(word + 1, '/') != nullptr; }

// Where a pointer lies among the words: the word's index, or -1.
int WordOf(const char* p, const std::vector<const char*>& argv, int argc) {
  for (int i = 0; i < argc; ++i)
    if (p >= argv[i] && p <= argv[i] + std::strlen(argv[i])) return i;
  return -1;
}

void CheckOptions(const char* format, const std::vector<std::string>& words) {
  std::vector<const char*> argv{"plotline"};
  std::size_t chars = 0;
  for (const std::string& w : words) argv.push_back(w.c_str()), chars += w.size();
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);

  // How each word was read: 'o' option word, 'a' argument, 'n' non-option.
  std::string seen(argc, '.');
  seen[0] = 'p';
  cmdline::nextargv = 1;
  cmdline::nextchar = nullptr;
  cmdline::IsPathName = IsPath;
  const std::size_t budget = chars + argc + 2;
  for (std::size_t calls = 1;; ++calls) {
    FUZZ_CHECK(calls <= budget, "the parser goes on past %zu calls", budget);
    const int before = cmdline::nextargv;
    const char* argument = reinterpret_cast<const char*>(1);
    const int r = cmdline::getopt(argc, argv.data(), format, argument);
    if (r == cmdline::kEnd) {
      FUZZ_CHECK(before >= argc, "the end is reported at word %d of %d", before, argc);
      break;
    }
    FUZZ_CHECK(before < argc, "word %d of %d is read", before, argc);
    FUZZ_CHECK(cmdline::nextargv >= before && cmdline::nextargv <= before + 2,
               "the parser moved from word %d to %d", before, cmdline::nextargv);
    if (r == cmdline::kNotOption) {
      FUZZ_CHECK(argv[before][0] != '-' && (argv[before][0] != '/' || IsPath(argv[before])),
                 "option word \"%s\" is no option", argv[before]);
      FUZZ_CHECK(seen[before] == '.', "word %d read twice", before);
      seen[before] = 'n';
      cmdline::nextargv += 1;
      continue;
    }
    FUZZ_CHECK(argv[before][0] == '-' || (argv[before][0] == '/' && !IsPath(argv[before])),
               "\"%s\" is read as an option word", argv[before]);
    FUZZ_CHECK(seen[before] == '.' || seen[before] == 'o', "word %d read twice", before);
    seen[before] = 'o';
    if (r == cmdline::kBad) {
      FUZZ_CHECK(argument == nullptr, "an argument with an error");
      // plotline steps past a word the parser stays on.
      if (!cmdline::nextchar || *cmdline::nextchar == '\0') {
        cmdline::nextargv += 1;
        cmdline::nextchar = nullptr;
      }
    } else {
      const char* letter = r > 0 && r < 256 ? std::strchr(format, r) : nullptr;
      FUZZ_CHECK(letter && r != ':', "letter %d is not in the format", r);
      const bool takes = letter[1] == ':';
      FUZZ_CHECK(takes == (argument != nullptr), "letter %c %s an argument", r,
                 takes ? "lacks" : "has");
      if (argument) {
        int w = WordOf(argument, argv, argc);
        FUZZ_CHECK(w == before || w == before + 1, "the argument of %c is not in its words", r);
        if (w != before) {
          FUZZ_CHECK(seen[w] == '.' && argument == argv[w], "argument word %d misread", w);
          seen[w] = 'a';
        }
        FUZZ_CHECK(cmdline::nextchar == nullptr && cmdline::nextargv == w + 1,
                   "after an argument the parser stands at word %d", cmdline::nextargv);
      }
    }
    if (cmdline::nextchar)
      FUZZ_CHECK(
          cmdline::nextargv < argc && WordOf(cmdline::nextchar, argv, argc) == cmdline::nextargv,
          "the parser's position left word %d", cmdline::nextargv);
  }
  FUZZ_CHECK(seen.find('.') == std::string::npos, "a word was skipped: %s", seen.c_str());
  // After the end the parser stays there.
  const char* argument;
  FUZZ_CHECK(cmdline::getopt(argc, argv.data(), format, argument) == cmdline::kEnd,
             "the parser reads on after its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  if (words.size() > 1000) return -1;

  for (const std::string& w : words) CheckSettings(w.c_str());
  SerialParams none;
  FUZZ_CHECK((none = static_cast<const char*>(nullptr)) == 0, "a null text is accepted");
  CheckDriverState(words);

  std::string format = "Hh?Fqvp:s:m:o:";
  if (words.size() > 1 && !words[0].empty() && words[0][0] == '=') {
    format = words[0].substr(1);
    words.erase(words.begin());
  }
  CheckOptions(format.c_str(), words);
  return 0;
}
