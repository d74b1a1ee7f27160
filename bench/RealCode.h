#pragma once
// Real source text for the benchmark, read at run time from this machine: the C++ standard
// library headers of its compiler, and the C++ definition the plugin ships.

#include "defs/Lang.h"

#include <string>

namespace orlix::bench {

// The headers under /usr/include/c++ in path order, concatenated and repeated up to at least
// chars characters. Empty when the folder is absent or holds no headers.
std::wstring CompilerHeaders(size_t chars);

// The same headers as the bytes of their files, each ending in a line feed, repeated up to at
// least bytes bytes. Empty when there are none.
std::string CompilerHeaderBytes(size_t bytes);

// The shipped C++ Lang loaded as the plugin loads it, global link rules included; null when the
// shipped definitions cannot be found.
LangPtr ShippedCppLang();

// The same definition with no link prefixes, to tell what link marking costs.
LangPtr ShippedCppLangWithoutLinks();

} // namespace orlix::bench
