#pragma once
// Every viewer operation that builds a new Document or holds more memory than the shown one, run
// on one large generated C file in a process of its own, each reported by what it did: done, or
// not done with the text shown as before and the memory notice. Meant for the 32-bit build on a
// file near the largest it shows (scripts/large-file-32.sh); the figures are the process's own.

namespace orlix::bench {

// Generates a C file of mib MiB in the temporary folder, opens it as the exports do, runs the
// operations and prints one line each. 0 when the file was shown, 2 when it was declined.
int RunLargeFileOperations(int mib);

// Only opens such a file: 0 when it is shown, 2 when it is declined.
int RunLargeFileOpen(int mib);


}  // namespace orlix::bench
