#pragma once
// The reader of the INI-like definition files (.syntax, .theme): [sections], key = value
// lines, free word lines and ';' comments.

#include <cstdint>
#include <string>
#include <vector>

namespace orlix {

// One significant line of a definition file, in file order.
struct IniEntry {
    std::int32_t Line = 0;  // 1-based; empty and comment lines count too
    std::wstring Section;   // lower-cased, trimmed name of the section above; empty before any
    std::wstring Key;       // lower-cased; empty for a line without a valid key
    std::wstring Value;     // trimmed text after '=' for a keyed line, else the whole trimmed line
};

// Appends one entry per significant line (at most the first 4 MiB of the file are read).
// False, with entries unchanged, when the file cannot be read.
bool ReadIniFile(const std::wstring& path, std::vector<IniEntry>& entries);

// The entries of decoded definition text; ReadIniFile after reading and decoding.
void ParseIniText(const std::wstring& text, std::vector<IniEntry>& entries);

} // namespace orlix
