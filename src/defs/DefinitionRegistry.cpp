/*
 * Holds the single process-wide registry and finds Langs by name. ReplaceWith moves each field of
 * a freshly built registry over this one, and GetRegistry builds its function-local static on
 * first call.
 */
#include "defs/DefinitionRegistry.h"

#include "defs/CharClass.h"
#include "uilang/AsciiCase.h"

#include <algorithm>

namespace orlix {

void DefinitionRegistry::ReplaceWith(DefinitionRegistry&& fresh)
{
    ChangeSignature = std::move(fresh.ChangeSignature);
    Langs = std::move(fresh.Langs);
    Schemes = std::move(fresh.Schemes);
    Errors = std::move(fresh.Errors);
    GlobalLang = std::move(fresh.GlobalLang);
    PlainText = std::move(fresh.PlainText);
    LangsByExtension = std::move(fresh.LangsByExtension);
    LangsByFileName = std::move(fresh.LangsByFileName);
}

DefinitionRegistry& GetRegistry()
{
    static DefinitionRegistry registry;
    return registry;
}

LangPtr FindLangByName(const std::vector<LangPtr>& langs, std::wstring_view name)
{
    LangPtr result;
    for (const auto& lang : langs) {
        // Null entries are skipped, and ">=" lets a later Lang of equal priority win: with two
        // Langs named "c", both of priority 1, the second is returned.
        if (lang && EqualsAsciiNoCase(lang->Name, name) && (!result || lang->Priority >= result->Priority))
            result = lang;
    }
    return result;
}

LangPtr FindLangByName(std::wstring_view name) { return FindLangByName(GetRegistry().Langs, name); }

LangPtr PlainTextLang() { return GetRegistry().PlainText; }

} // namespace orlix
