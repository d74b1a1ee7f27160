/*
 * Turns decoded definition text into entries line by line. ReadIniFile reads the file up to a byte
 * cap, decodes it and passes the text to ParseIniText. A "[name]" line sets the section for the
 * entries below it. Other lines are split at their first '=' when the part before it is a valid
 * key.
 */
#include "defs/IniFile.h"

#include "defs/CharClass.h"
#include "defs/TextDecoding.h"
#include "defs/TextFunctions.h"

#include <climits>
#include <string_view>

namespace orlix {
namespace {

bool IsKeyChar(wchar_t c) { return IsLetter(c) || IsDigit(c) || c == L'_' || c == L'.'; }

bool IsValidKey(std::wstring_view key)
{
    if (key.empty()) return false;
    for (const wchar_t c : key)
        if (!IsKeyChar(c)) return false;
    return true;
}

} // namespace

void ParseIniText(const std::wstring& text, std::vector<IniEntry>& entries)
{
    const std::wstring_view all(text);
    SectionName section;
    std::int32_t number = 0;
    size_t pos = 0;
    // The text after the last '\n' is still parsed, so a final line without a newline is kept;
    // empty text yields one empty line, which is skipped.
    for (bool more = true; more;) {
        const size_t lf = all.find(L'\n', pos);
        more = lf != std::wstring_view::npos;
        const std::wstring_view raw = all.substr(pos, more ? lf - pos : std::wstring_view::npos);
        pos = more ? lf + 1 : all.size();
        // The counter stops at INT32_MAX, so lines past that share one number.
        if (number < INT32_MAX) ++number;
        const std::wstring_view line = TrimView(raw);
        if (line.empty() || line[0] == L';' || line[0] == 0xFEFF) continue;
        if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
            section = ToLower(TrimView(line.substr(1, line.size() - 2)));
            continue;
        }
        IniEntry entry;
        entry.Line = number;
        entry.Section = section;
        const size_t eq = line.find(L'=');
        // "eq > 0" gives "=x" no key. A key with any character other than letters, digits, '_' or
        // '.', as in "my key = 1", keeps the whole line as a keyless Value.
        const std::wstring_view key = eq != std::wstring_view::npos && eq > 0 ? TrimView(line.substr(0, eq)) : std::wstring_view();
        if (IsValidKey(key)) {
            entry.Key = ToLower(key);
            entry.Value = std::wstring(TrimView(line.substr(eq + 1)));
        } else {
            entry.Value = std::wstring(line);
        }
        entries.push_back(std::move(entry));
    }
}

bool ReadIniFile(const std::wstring& path, std::vector<IniEntry>& entries)
{
    std::wstring text;
    {
        // Scoped so the raw bytes are freed before parsing, leaving only the decoded text.
        std::vector<std::uint8_t> bytes;
        bool cut = false;
        if (!ReadFileBytes(path, bytes, kMaxDefinitionFileBytes, &cut)) return false;
        std::wstring encoding;
        DecodeText(bytes, text, encoding, 0, true, 0, cut ? unsigned(kDecodeCutAtCap) : 0u);
    }
    ParseIniText(text, entries);
    return true;
}

} // namespace orlix
