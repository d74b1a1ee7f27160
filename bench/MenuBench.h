#pragma once
// The context-menu workload of the benchmark.

namespace orlix::bench {

// Builds the context menu with 700 languages and 100 schemes when the filter selects
// "12 context menu".
void MenuWorkloads(bool (*selected)(const char* name));

} // namespace orlix::bench
