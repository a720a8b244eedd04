#pragma once
// A program started with its standard input, output or error stream closed
// (">&-", "2>&-") would give those numbers to the next files it opens: a drawing
// opened as descriptor 2 gets every message written to the error stream, an
// output file its notices. Each closed one is held by /dev/null opened the
// other way round, so that its number stays taken while reading or writing it
// still fails with EBADF, as on a closed descriptor.

// Call first in main, before any file is opened.
void HoldClosedStandardDescriptors();
