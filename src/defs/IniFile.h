#pragma once
// The reader of the INI-like definition files (.syntax, .theme): [sections], key = value
// lines, free word lines and ';' comments.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orlix {

// The section name of an entry, held once for all the entries of its section, so that a long
// name costs its length once and not once per line.
class SectionName {
public:
    SectionName() = default;
    SectionName(std::wstring name) : name_(std::make_shared<const std::wstring>(std::move(name))) {}
    SectionName(const wchar_t* name) : SectionName(std::wstring(name)) {}

    std::wstring_view View() const { return name_ ? std::wstring_view(*name_) : std::wstring_view(); }
    operator std::wstring_view() const { return View(); }
    friend bool operator==(const SectionName& a, std::wstring_view b) { return a.View() == b; }

private:
    std::shared_ptr<const std::wstring> name_;
};

// One significant line of a definition file, in file order.
struct IniEntry {
    std::int32_t Line = 0;  // 1-based; empty and comment lines count too
    SectionName Section;    // lower-cased, trimmed name of the section above; empty before any
    std::wstring Key;       // lower-cased; empty for a line without a valid key
    std::wstring Value;     // trimmed text after '=' for a keyed line, else the whole trimmed line
};

// Appends one entry per significant line (at most the first 4 MiB of the file are read).
// False, with entries unchanged, when the file cannot be read.
bool ReadIniFile(const std::wstring& path, std::vector<IniEntry>& entries);

// The entries of decoded definition text; ReadIniFile after reading and decoding.
void ParseIniText(const std::wstring& text, std::vector<IniEntry>& entries);

} // namespace orlix
