/*
 * Tests the keyboard's hold on the terminal from the parent's side: each test forks a child that
 * creates the Keyboard, then judges it by its exit status, by the mode flags read through the
 * pseudo-terminal's master, or by both. The parent keeps the master open past the child's end,
 * because the mode left behind is what the first test looks at.
 */
#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Runs `child` in a process whose controlling terminal is a fresh pseudo-terminal;
// answers its exit status and leaves the master open for inspection.
template <typename F>
int OnTerminal(int& master, F child) {
  // forkpty() puts the child in a new session with the slave as its controlling terminal, which is
  // what lets /dev/tty open there.
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) _exit(child());
  int st = 0;
  waitpid(pid, &st, 0);
  // A child ended by a signal answers -1.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

tcflag_t Modes(int master) {
  termios t{};
  tcgetattr(master, &t);
  return t.c_lflag & (ECHO | ICANON);
}

constexpr tcflag_t kCooked = ECHO | ICANON;

TEST(Keyboard, TerminalModeComesBackOnEveryWayOut) {
  struct Case {
    const char* how;
    int (*child)();
    tcflag_t after;
  } cases[] = {
      {"destructor",
       [] {
         { Keyboard k; }
         return 0;
       },
       kCooked},
      {"exit()",
       []() -> int {
         // exit() does not destroy an object on the heap, so only an action run by exit() itself
         // can restore the mode here.
         static Keyboard* k = new Keyboard;  // never destroyed
         (void)k;
         std::exit(3);
       },
       kCooked},
      {"restore hook, then _exit",
       [] {
         Keyboard k;
         // _exit() skips destructors and exit handlers, so the hook alone must do the work; the
         // second call finds nothing held and returns.
         terminal_restore();
         terminal_restore();
         _exit(0);
         return 0;
       },
       kCooked},
      {"Ctrl-\\ (SIGQUIT)",
       [] {
         rlimit none = {0, 0};  // no core file
         setrlimit(RLIMIT_CORE, &none);
         Keyboard k;
         raise(SIGQUIT);
         return 0;
       },
       kCooked},
      {"hang-up (SIGHUP)",
       [] {
         Keyboard k;
         raise(SIGHUP);
         return 0;
       },
       kCooked},
      {"reader gone (SIGPIPE)",
       [] {
         // An inherited "ignore" would let raise() return and the destructor restore the mode, and
         // the case would prove nothing.
         signal(SIGPIPE, SIG_DFL);
         Keyboard k;
         raise(SIGPIPE);
         return 0;
       },
       kCooked},
      // Without any of them the mode stays changed: the checks above can fail.
      {"_exit alone",
       [] {
         Keyboard k;
         _exit(0);
         return 0;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    int master = -1;
    OnTerminal(master, c.child);
    ASSERT_GE(master, 0);
    EXPECT_EQ(Modes(master), c.after);
    close(master);
  }
}

TEST(Keyboard, SeesASingleKeyAtOnceWithoutEcho) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    Keyboard k;
    if (!k.HasTerminal() || k.KeyWaiting() || k.ReadKey() != -1) _exit(10);
    // Tells the parent that the mode is set; a "q" sent earlier could still be echoed.
    if (write(1, "R", 1) != 1) _exit(11);
    // Up to 500 waits of 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !k.KeyWaiting(); ++i) usleep(10000);
    int key = k.ReadKey();
    _exit(key == 'q' && !k.KeyWaiting() ? 0 : 12);
  }
  char c = 0;
  pollfd p = {master, POLLIN, 0};
  ASSERT_GT(poll(&p, 1, 5000), 0);
  ASSERT_EQ(read(master, &c, 1), 1);
  EXPECT_EQ(c, 'R');
  EXPECT_EQ(Modes(master), 0u);
  ASSERT_EQ(write(master, "q", 1), 1);  // no Enter needed
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  // Nothing came back: the key was not echoed.
  p = {master, POLLIN, 0};
  // With the child gone the master may report only a hang-up, so POLLIN is asked for before
  // reading.
  if (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
    EXPECT_NE(read(master, &c, 1), 1);
  }
  close(master);
}

TEST(Keyboard, WithoutAControllingTerminalNoKeyIsEverWaiting) {
  pid_t pid = fork();
  if (pid == 0) {
    // A new session starts without a controlling terminal, so /dev/tty cannot be opened.
    setsid();
    Keyboard k;
    _exit(!k.HasTerminal() && !k.KeyWaiting() && k.ReadKey() == -1 ? 0 : 1);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
}

}  // namespace
