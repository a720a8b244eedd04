#pragma once
// The keyboard of the controlling terminal.

// While at least one Keyboard exists, the controlling terminal (/dev/tty) is in
// non-canonical mode without echo, so that a single key press shows at once and
// leaves no trace on the screen. The terminal gets its mode back when the last
// Keyboard goes, when the program calls exit(), and from a break handler through
// terminal_restore(), and on a signal that ends the program. Ctrl-Z gives it back
// while the job is stopped; it is taken again when the job goes on in the
// foreground (SIGCONT, or the terminal found to be ours again). A program without a
// controlling terminal never sees a key; one in the background sees none until it
// comes to the foreground.
class Keyboard {
 public:
  Keyboard();
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // True when the terminal holds a byte to read.
  bool KeyWaiting() const;
  // The waiting byte (0 to 255), taken from the terminal; -1 when none is waiting.
  int ReadKey();
  // True when keys can be seen at all.
  bool HasTerminal() const;
  // A descriptor to wait on for a key (poll for reading); -1 when there is no
  // terminal, or once it has gone away (a hung-up terminal answers every poll).
  int WaitHandle() const;
};

// Puts the terminal back into the mode it had before the first Keyboard took it.
// Async-signal-safe and harmless when called more than once or when no Keyboard
// holds the terminal.
void terminal_restore();
