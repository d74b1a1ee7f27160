#include "engine/FormatMarkup.h"

#include "defs/CharClass.h"

namespace orlix {

std::wstring CollapseTagSpaces(std::wstring_view tag)
{
    std::wstring out;
    out.reserve(tag.size());
    wchar_t quote = 0;
    bool blank = false;
    for (const wchar_t c : tag) {
        if (quote) {
            out.push_back(c);
            if (c == quote) quote = 0;
            continue;
        }
        if (IsSpace(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty() && c != L'>') out.push_back(L' ');
        blank = false;
        out.push_back(c);
        if (c == L'"' || c == L'\'') quote = c;
    }
    return out;
}

} // namespace orlix
