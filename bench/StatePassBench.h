#pragma once
// The state pass of a Document next to tokenizing every line as the pass did before, on real
// C++ and on generated texts of every mode in the shipped definitions, and the line index next
// to a plain scan for line breaks over the same text.

namespace orlix::bench {

void StatePassWorkloads(bool (*selected)(const char* name), double scale);

}  // namespace orlix::bench
