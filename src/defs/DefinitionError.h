#pragma once
// The one form of the error lines that definition parsers add to the registry's error list:
// "<file name>, line <n>: <message>", without the line part for file-wide errors (line <= 0).

#include <cstdint>
#include <string>
#include <string_view>

namespace orlix {

// The message is already an interface text; the ", line " part is looked up in the current
// interface language.
std::wstring FormatDefinitionError(std::wstring_view path, std::int32_t line, std::wstring_view message);

} // namespace orlix
