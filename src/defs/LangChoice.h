#pragma once
// The two look-ups over the loaded definitions: the language that colours a file, and the
// colour scheme that a viewer shows. Both only read the registry.

#include "defs/Lang.h"
#include "defs/Scheme.h"

#include <string>
#include <string_view>

namespace orlix {

// By the file name, then its extension, then the interpreter of a "#!" first line (the line
// without its break). Empty when none applies.
LangPtr FindLangForFile(std::wstring_view path, std::wstring_view firstLine);

// The scheme of that darkness named name (ASCII case folded), else the first loaded scheme of
// that darkness, else the built-in one. Never empty.
SchemePtr FindScheme(std::wstring_view name, bool dark);

// At most this many words after "#!" are searched for the interpreter, as in "#!/usr/bin/env
// -S python3": options and env are skipped, arguments after the interpreter are not looked at.
constexpr int kShebangWords = 3;

} // namespace orlix
