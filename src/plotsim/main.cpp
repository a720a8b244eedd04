// plotsim: a CM-6470 plotter emulator on a pseudo-terminal.

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/console_text.h"
#include "platform/l10n.h"
#include "platform/pty.h"
#include "platform/serial_device.h"
#include "platform/version_text.h"
#include "plotsim/child.h"
#include "plotsim/emulator.h"
#include "plotsim/options.h"
#include "plotsim/report.h"
#include "plotsim/sheet.h"

namespace {

// A symbolic link naming the device for as long as the emulator runs. An
// existing link is replaced; any other file in the way is left alone.
class DeviceLink {
 public:
  // The path is set only once Make has succeeded, so a run that created no link removes nothing
  // here.
  ~DeviceLink() {
    if (!path.empty()) unlink(path.c_str());
  }
  int Make(const std::string& at, const std::string& target) {
    struct stat st;
    // lstat looks at the link itself, where stat would follow it to its target. If another kind of
    // file is in the way it stays, and symlink then fails with EEXIST.
    if (lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(at.c_str());
    if (symlink(target.c_str(), at.c_str()) != 0) return errno;
    path = at;
    return 0;
  }

 private:
  std::string path;
};

// Answers 1 so that main can report and end in one statement; err is an errno value.
int Fail(const std::string& what, int err) {
  std::fprintf(stderr, "plotsim: %s: %s\n", what.c_str(), std::strerror(err));
  return 1;
}

// Serves until the command ends (or, alone, until the host is done or a signal
// says stop). Answers the exit status.
int Serve(const Options& o, Emulator& emu, SignalPipe& signals, pid_t child) {
  // main leaves child at 0 when no command was given.
  bool alone = child <= 0;
  emu.Start();
  while (true) {
    emu.Turn(signals.Fd());
    // Empties the queue of caught signals on each turn; 0 means none is left.
    for (int sig; (sig = signals.Take()) != 0;) {
      if (!alone && sig == SIGCHLD) {
        int status = ChildEnded(child);
        // A negative answer means there is no exit status to pass on yet, so serving continues.
        if (status >= 0) return status;
      } else if (alone && sig != SIGCHLD) {
        return 0;
      } else if (!alone && sig != SIGINT) {
        // The terminal's Ctrl-C reaches the command by itself; the rest is passed on.
        kill(child, sig);
      }
    }
    // A hang-up ends the run even with --keep; the end of a session does so only without it.
    if (alone && (emu.HungUp() || (emu.SessionOver() && !o.keep))) return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before parsing, because ParseOptions already builds translated error texts.
  UseUserLanguage();
  Options o;
  std::string error;
  switch (ParseOptions(argc, argv, &o, &error)) {
    case Parsed::kHelp:
      std::fputs(Tr(kUsage), stdout);
      return 0;
    case Parsed::kVersion:
      std::fputs(VersionText("plotsim").c_str(), stdout);
      return 0;
    case Parsed::kError:
      std::fprintf(stderr, "plotsim: %s\n%s", error.c_str(), Tr(kUsage));
      return 2;
    case Parsed::kRun:
      break;
  }

  PtyMaster pty;
  if (int err = pty.Open(o.emulator.baud)) return Fail(Tr("cannot open a pseudo-terminal"), err);
  Sheet sheet(stderr);
  // Both files are created before the command starts, so a path that cannot be written ends the
  // run with nothing launched.
  if (!o.render.empty())
    if (int err = sheet.Render(o.render)) return Fail(TrFormat("cannot create %s", ShownName(o.render).c_str()), err);
  if (!o.record.empty())
    if (int err = sheet.Record(o.record)) return Fail(TrFormat("cannot create %s", ShownName(o.record).c_str()), err);
  DeviceLink link;
  if (!o.link.empty())
    if (int err = link.Make(o.link, pty.SlavePath()))
      return Fail(TrFormat("cannot link %s", ShownName(o.link).c_str()), err);
  // Signals are caught before the command is launched, so that the SIGCHLD of one that ends at
  // once is not missed.
  SignalPipe signals;
  if (!signals.Ok()) return Fail(Tr("cannot catch signals"), errno);

  pid_t child = 0;
  if (o.command.empty()) {
    std::printf("%s\n", pty.SlavePath().c_str());
    // Into a pipe stdout is fully buffered, and a script waiting for the name would not see it
    // without the flush.
    std::fflush(stdout);
  } else {
    const std::string name = ComVariableName(o.com);
    // Set before StartChild, since a process receives its environment when it starts.
    setenv(name.c_str(), pty.SlavePath().c_str(), 1);
    if (int err = StartChild(o.command, &child)) {
      Fail(TrFormat("cannot run %s", ShownName(o.command[0]).c_str()), err);
      // The status shells use for a command that cannot be found.
      return 127;
    }
  }

  Emulator emu(pty, o.emulator, sheet);
  int status = Serve(o, emu, signals, child);
  // Comes before Finish, after which the sheet still counts lines but no longer writes them.
  emu.Drain();
  if (int err = sheet.Finish()) {
    Fail(TrFormat("cannot write %s", ShownName(o.render.empty() ? o.record : o.render).c_str()), err);
    // A command's own failure status takes precedence over the write error.
    if (status == 0) status = 1;
  }
  if (!o.quiet) {
    RunFigures f;
    f.line = emu.Stats();
    f.seconds = emu.ActiveSeconds();
    f.baud = o.emulator.baud;
    f.faultyCommands = sheet.FaultyCommands();
    f.strokes = sheet.Plotter().Strokes();
    f.plots = sheet.Plotter().Plots();
    std::fputs(FormatReport(f).c_str(), stderr);
  }
  return status;
}
