#pragma once
// The one process-wide store of loaded definitions. Made empty on first use; the definitions
// loader builds a fresh content aside and moves it in field by field, on the user-interface
// thread, and only that thread reads it. Langs and Schemes are shared, so a reload leaves the
// objects that viewers and print jobs hold alive and unchanged, link rules included (each Lang
// holds its own, resolved when it was loaded); GlobalLang, held by value, is replaced.

#include "defs/Lang.h"
#include "defs/Scheme.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orlix {

using LangMap = std::unordered_map<std::wstring, LangPtr, WideHash, std::equal_to<>>;

struct DefinitionRegistry {
    std::wstring ChangeSignature;
    std::vector<LangPtr> Langs;      // sorted by name, ASCII case folded
    std::vector<SchemePtr> Schemes;  // in loading order
    std::vector<std::wstring> Errors;
    Lang GlobalLang;                 // only the link rules are ever set
    LangPtr PlainText = MakePlainTextLang(nullptr);  // with the link rules of GlobalLang
    LangMap LangsByExtension;
    LangMap LangsByFileName;

    // Moves every field of fresh into this registry, releasing the former content.
    void ReplaceWith(DefinitionRegistry&& fresh);
};

DefinitionRegistry& GetRegistry();

// The Lang of Langs named name (ASCII case folded): the highest priority, and of equal
// priorities the later one. Null when there is none.
LangPtr FindLangByName(std::wstring_view name);
LangPtr FindLangByName(const std::vector<LangPtr>& langs, std::wstring_view name);

} // namespace orlix
