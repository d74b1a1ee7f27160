#pragma once
// Printing and copying on a real viewer: a print job onto a stand-in printer, the pump beside
// its worker, a copy of a large selection and the caret carried from the formatted text back to
// the plain one. They need the display of scripts/bench.sh.

namespace orlix::bench {

void PrintWorkloads(bool (*selected)(const char* name), double scale);

}  // namespace orlix::bench
