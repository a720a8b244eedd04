#pragma once
// What a program took from the system and must give back however it ends: the
// terminal's mode, the settings of the serial devices it opened.

// An action puts something back. It must be async-signal-safe, and harmless when
// run more than once or when it holds nothing. mayWait is false inside a signal
// handler: the action must not wait for anything then.
using RestoreAction = void (*)(bool mayWait);

// Registers action for the rest of the process (once, however often it is added).
// From the first registration on, the actions run at exit() and on every signal
// that would end the program without a handler of its own (SIGHUP, SIGINT,
// SIGQUIT, SIGPIPE, SIGTERM: those at their default when an action is added),
// which afterwards ends the program as it would have. Answers false when the
// table is full.
bool AddRestoreAction(RestoreAction action);

// Runs every action; for break handlers that end the program with _exit().
// Async-signal-safe with mayWait false.
void RunRestoreActions(bool mayWait);
