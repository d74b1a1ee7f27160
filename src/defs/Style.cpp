/*
 * Maps a theme or syntax key that the caller has already lower-cased to its Style index, taking
 * each table name in lower case with or without a trailing "s", and then three fixed aliases.
 */
#include "defs/Style.h"

#include "defs/CharClass.h"

namespace orlix {

namespace {
// Exact comparison of name with the ASCII-lower-cased table name, plus an optional "s".
bool MatchesLowered(std::wstring_view name, std::wstring_view tableName, bool plural)
{
    // The plural form is one unit longer: "keywords" (8) against "Keyword" (7).
    if (name.size() != tableName.size() + (plural ? 1 : 0)) return false;
    for (size_t i = 0; i < tableName.size(); ++i)
        if (name[i] != AsciiLower(tableName[i])) return false;
    return !plural || name.back() == L's';
}
}

int StyleFromName(std::wstring_view name)
{
    for (int i = 0; i < kStyleCount; ++i) {
        if (MatchesLowered(name, kStyleNames[i], false) || MatchesLowered(name, kStyleNames[i], true))
            return i;
    }
    // Aliases are checked only after no table name matched, and they have no plural form.
    if (name == L"punct") return Style::Punctuation;
    if (name == L"inserted") return Style::Added;
    if (name == L"deleted") return Style::Removed;
    return -1;
}

} // namespace orlix
