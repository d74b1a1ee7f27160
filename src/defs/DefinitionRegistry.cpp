#include "defs/DefinitionRegistry.h"

#include "defs/CharClass.h"

#include <algorithm>

namespace orlix {

void DefinitionRegistry::ReplaceWith(DefinitionRegistry&& fresh)
{
    ChangeSignature = std::move(fresh.ChangeSignature);
    Langs = std::move(fresh.Langs);
    Schemes = std::move(fresh.Schemes);
    Errors = std::move(fresh.Errors);
    GlobalLang = std::move(fresh.GlobalLang);
    LangsByExtension = std::move(fresh.LangsByExtension);
    LangsByFileName = std::move(fresh.LangsByFileName);
}

DefinitionRegistry& GetRegistry()
{
    static DefinitionRegistry registry;
    return registry;
}

bool EqualsAsciiNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool LessAsciiNoCase(std::wstring_view a, std::wstring_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return static_cast<std::uint16_t>(AsciiLower(x)) < static_cast<std::uint16_t>(AsciiLower(y));
    });
}

LangPtr FindLangByName(const std::vector<LangPtr>& langs, std::wstring_view name)
{
    LangPtr result;
    for (const auto& lang : langs) {
        if (lang && EqualsAsciiNoCase(lang->Name, name) && (!result || lang->Priority >= result->Priority))
            result = lang;
    }
    return result;
}

LangPtr FindLangByName(std::wstring_view name) { return FindLangByName(GetRegistry().Langs, name); }

} // namespace orlix
