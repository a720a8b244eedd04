#pragma once

#include <cstdint>

// A single-letter option parser. Option words begin with "-" or "/"; flags may be
// grouped (-qv), and an option's argument is the rest of its word or the next word.
// Kept in a namespace of its own so that it never meets the C library's getopt.
namespace cmdline {

// The parse state, shared by all calls: one parse at a time. A new parse starts
// with nextargv = 1 and nextchar = null.
extern int16_t nextargv;      // the word being read or to be read next
extern const char* nextchar;  // position inside the current option word; null between words

// Results besides an option letter.
enum : int { kEnd = -1, kNotOption = -2, kBad = -3 };

// The next option letter of argv, with its argument (or null) in argument. format
// lists the accepted letters, each one that takes an argument followed by ":".
// kNotOption leaves the word for the caller, who steps past it (nextargv += 1).
// After kBad the parser may still stand on the rejected word.
int getopt(int argc, const char* const* argv, const char* format, const char*& argument);

// Where "/" also begins absolute paths, a program can tell which words starting
// with "/" are names rather than options (for instance: the file exists). Such a
// word is left to the caller as a non-option. Null: every such word is an option.
extern bool (*IsPathName)(const char* word);

}  // namespace cmdline
