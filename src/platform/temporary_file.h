#pragma once
// Unlinked temporary files: scratch room on disk that no name points to, so
// that nothing is left behind however the program ends.

#include <cstddef>

// A new file for reading and writing in $TMPDIR, or in /tmp when TMPDIR is
// unset, missing, no directory or not writable; -1 with errno set when neither
// can hold one. The descriptor is the caller's to close.
int OpenTemporaryFile();

// Writes all n bytes at fd's offset: 0, or an errno value (EIO for a write that
// took nothing).
int WriteAll(int fd, const void* data, std::size_t n);
