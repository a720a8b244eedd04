/*
 * Turns the command line into an Options value, or into a request for help or the version, or an
 * error text. ParseOptions lets getopt_long split the words and handles numeric options by one
 * common path: TakesNumber picks them out, LimitsOf gives the range, Number converts and checks,
 * and Store writes the field. The other options are handled in its own switch. Nothing is printed
 * here; the caller shows the error and the usage text. Options read before an error stay stored in
 * the result.
 */
#include "plotsim/options.h"

#include <errno.h>
#include <getopt.h>

#include <cstdlib>
#include <cstring>

#include "platform/console_text.h"
#include "platform/l10n.h"

const char* const kUsage = N_(
    "Usage: plotsim [options] [--] [command [arguments...]]\n"
    "Emulates a CM-6470 plotter on a pseudo-terminal. With a command, runs it with\n"
    "CM6470_COM<n> naming the emulator's device, waits for it and ends with its\n"
    "status; without one, prints the device's name and serves until the host has\n"
    "plotted and closed the line, or until interrupted.\n"
    "\n"
    "  -b, --baud N          line speed in baud, 10 bits a character (default 9600)\n"
    "  -c, --com N           COM port the command is told to use, 1 to 8 (default 2)\n"
    "  -r, --render FILE     draw what was plotted into an SVG picture\n"
    "  -o, --record FILE     write the lines received, as a .647 file\n"
    "  -f, --fast            take bytes as fast as they come, without pacing\n"
    "  -m, --motion MODEL    answer each line only when a plotter with these\n"
    "                        mechanics could take the next: key=value,... of down,\n"
    "                        up (mm/s), accel (mm/s^2), lift, drop, pen (s), buffer\n"
    "                        (lines); \"default\" for plotline's defaults\n"
    "  -l, --link PATH       also name the device by a symbolic link PATH\n"
    "  -k, --keep            without a command: go on serving after the host leaves\n"
    "  -q, --quiet           no report at the end\n"
    "      --idle-ready MS   repeat the ready reply after MS ms unread before the\n"
    "                        first line (default 1000, 0: never)\n"
    "Faults:\n"
    "      --repeat-every N  ask for every Nth line again with \"RRRR\\r\"\n"
    "      --junk-every N    send a junk status line before every Nth ready reply\n"
    "      --silent-after N  answer N lines, then nothing (0: not even at start)\n"
    "      --hangup-after N  hang up when N lines have come (0: at once)\n"
    "  -h, --help            show this text\n"
    "      --version         show the version and the licence\n");

namespace {

// The values lie above any character code, so they cannot clash with the short options.
// TakesNumber counts everything from kIdle up as numeric, so a long option without a number needs
// a value below kIdle, as kVersion has.
enum { kVersion = 999, kIdle = 1000, kRepeat, kJunk, kSilent, kHangup };

// With a null flag pointer getopt_long returns the last column, so a long option and its short
// form reach the same case. The row of zeros ends the table.
const option kLong[] = {
    {"baud", required_argument, nullptr, 'b'},
    {"com", required_argument, nullptr, 'c'},
    {"render", required_argument, nullptr, 'r'},
    {"record", required_argument, nullptr, 'o'},
    {"fast", no_argument, nullptr, 'f'},
    {"motion", required_argument, nullptr, 'm'},
    {"link", required_argument, nullptr, 'l'},
    {"keep", no_argument, nullptr, 'k'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {"idle-ready", required_argument, nullptr, kIdle},
    {"repeat-every", required_argument, nullptr, kRepeat},
    {"junk-every", required_argument, nullptr, kJunk},
    {"silent-after", required_argument, nullptr, kSilent},
    {"hangup-after", required_argument, nullptr, kHangup},
    {nullptr, 0, nullptr, 0},
};

// Converts a whole decimal text within lo to hi, both included; *out is untouched on failure.
bool Number(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  // strtol reports overflow only through errno and never clears it, so an old value would look
  // like a failure.
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // For "" end stays at text; for "96x" it stops at the x, so *end is not zero. Both are refused.
  if (errno || end == text || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

struct Limits {
  long lo, hi;
};

Limits LimitsOf(int opt) {
  switch (opt) {
    case 'b':
      return {50, 4000000};
    case 'c':
      return {1, 8};
    case kIdle:
      return {0, 3600000};
    case kRepeat:
    case kJunk:
      // The counts are used as divisors in Protocol, where 0 stands for never; that default is
      // kept by leaving the option out.
      return {1, 1000000000};
    default:
      // Here 0 is meaningful: silent or hung up from the start. The default of -1, never, cannot
      // be given as a value.
      return {0, 1000000000};
  }
}

// Expects a value already checked against LimitsOf, whose upper bounds for the COM port and the
// idle time fit into an int.
void Store(int opt, long v, Options* o) {
  Faults& f = o->emulator.faults;
  switch (opt) {
    case 'b':
      o->emulator.baud = v;
      break;
    case 'c':
      o->com = static_cast<int>(v);
      break;
    case kIdle:
      o->emulator.idleMs = static_cast<int>(v);
      break;
    case kRepeat:
      f.repeatEvery = v;
      break;
    case kJunk:
      f.junkEvery = v;
      break;
    case kSilent:
      f.silentAfter = v;
      break;
    case kHangup:
      f.hangupAfter = v;
      break;
  }
}

bool TakesNumber(int opt) { return opt == 'b' || opt == 'c' || opt >= kIdle; }

}  // namespace

Parsed ParseOptions(int argc, char** argv, Options* o, std::string* error) {
  optind = 0;  // a full reset, so that the parser can run more than once
  // Keeps getopt_long from printing its own messages; they are built below in the user's language.
  opterr = 0;
  int opt;
  int index = -1;
  // The leading "+" stops at the first operand, so the command keeps its own options. The ":"
  // after it makes a missing value come back as ':' instead of '?'.
  while ((opt = getopt_long(argc, argv, "+:b:c:r:o:fm:l:kqh", kLong, &index)) != -1) {
    std::string name = index >= 0 ? std::string("--") + kLong[index].name
                                  : std::string("-") + static_cast<char>(opt);
    // getopt_long sets index only for long options. Without this reset, "--baud 300 -c 9" would
    // blame --baud for the bad 9.
    index = -1;
    if (TakesNumber(opt)) {
      long v = 0;
      Limits l = LimitsOf(opt);
      if (!Number(optarg, l.lo, l.hi, &v)) {
        *error = TrFormat("bad value \"%s\" for %s (%ld to %ld)", ShownName(optarg).c_str(),
                          name.c_str(), l.lo, l.hi);
        return Parsed::kError;
      }
      Store(opt, v, o);
      continue;
    }
    switch (opt) {
      case 'r':
        o->render = optarg;
        break;
      case 'o':
        o->record = optarg;
        break;
      case 'l':
        o->link = optarg;
        break;
      case 'f':
        o->emulator.fast = true;
        break;
      case 'm': {
        o->emulator.motion = true;
        // The motion parameters keep the values they already have; only the model is switched on.
        if (std::strcmp(optarg, "default") == 0) break;
        MotionParse p = ParseMotion(optarg, &o->emulator.motionParams);
        if (!p.ok) {
          *error = TrFormat(
              "bad motion model \"%s\": \"%s\" is not key=value of down, up, accel, lift, "
              "drop, pen, buffer",
              ShownName(optarg).c_str(), ShownName(p.word).c_str());
          return Parsed::kError;
        }
        break;
      }
      case 'k':
        o->keep = true;
        break;
      case 'q':
        o->quiet = true;
        break;
      case 'h':
        return Parsed::kHelp;
      case kVersion:
        return Parsed::kVersion;
      // optind has already moved past the option, so the word before it is the one lacking its
      // value, shown whole: "-qb" at the end of the line is reported as "-qb".
      case ':':
        *error = TrFormat("option %s needs a value", argv[optind - 1]);
        return Parsed::kError;
      default:
        *error = TrFormat("unknown option %s", argv[optind - 1]);
        return Parsed::kError;
    }
  }
  // A "--" has been skipped by now: "-b 4800 -- plot -x" leaves the command "plot", "-x".
  for (int i = optind; i < argc; i++) o->command.push_back(argv[i]);
  return Parsed::kRun;
}
