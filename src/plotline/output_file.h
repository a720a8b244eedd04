#pragma once
// The output file of -o, which may be the standard output itself.

#include <cstdio>

#include "plotline/input_file.h"

// The names that mean the standard output: "-", and any name of the file that
// descriptor 1 is open on (the same device and inode: "/dev/stdout", the file
// that "> name" made, the pipe). Such an output is written through descriptor 1.
bool IsStandardOutput(const char* name);

// The identity of the file the name leads to; false when there is none yet.
bool OutputFileId(const char* name, FileId* id);

// Opens the output for writing ("wb"), creating or truncating a named file; the
// standard output is taken as it stands (appending, a pipe). Null on failure.
std::FILE* OpenOutput(const char* name);

// Where the texts that plotline writes on the standard output go (banner,
// progress dots, "Aborted"): there, unless the output file is the standard
// output; then on the error stream, or nowhere (null) when that is the output
// file too. The data never gets a text.
std::FILE* TextStreamFor(const char* outfile);
