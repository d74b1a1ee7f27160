/*
 * Picks the language that colours a file and the colour scheme a viewer shows, both by reading the
 * registry that GetRegistry returns. A language is looked up by the lower-cased file name, then by
 * the text after its last dot, then by the interpreter named on a "#!" first line, matched against
 * each Lang's Shebang words. A scheme must match the requested darkness; a name match wins, else
 * the first such scheme, else the built-in one.
 */
#include "defs/LangChoice.h"

#include "defs/DefinitionRegistry.h"
#include "defs/TextFunctions.h"
#include "uilang/AsciiCase.h"

#include <algorithm>

namespace orlix {
namespace {

std::wstring InterpreterOf(std::wstring_view firstLine)
{
    // A line of "#!" alone names no interpreter.
    if (firstLine.size() < 3 || firstLine[0] != L'#' || firstLine[1] != L'!') return {};
    const auto words = SplitWords(ToLower(firstLine.substr(2)));
    const size_t count = std::min<size_t>(words.size(), kShebangWords);
    for (size_t i = 0; i < count; ++i) {
        std::wstring program = FileNameOf(words[i]);
        // For "#!/usr/bin/env -S python3" the lower-cased words are "/usr/bin/env", "-s" and
        // "python3": env and the option are skipped and "python3" is returned.
        if (program.empty() || program == L"env" || program[0] == L'-') continue;
        return program;
    }
    return {};
}

LangPtr FindInMap(const LangMap& map, std::wstring_view key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

} // namespace

LangPtr FindLangForFile(std::wstring_view path, std::wstring_view firstLine)
{
    const DefinitionRegistry& registry = GetRegistry();
    const std::wstring name = ToLower(FileNameOf(path));
    if (LangPtr lang = FindInMap(registry.LangsByFileName, name)) return lang;
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) {
        if (LangPtr lang = FindInMap(registry.LangsByExtension, std::wstring_view(name).substr(dot + 1))) return lang;
    }
    const std::wstring interpreter = InterpreterOf(firstLine);
    if (interpreter.empty()) return nullptr;
    LangPtr choice;
    for (const auto& lang : registry.Langs) {
        for (const auto& word : lang->Shebang) {
            // The ">=" lets a later Lang of equal priority win the tie.
            if (word == interpreter && (!choice || lang->Priority >= choice->Priority)) choice = lang;
        }
    }
    return choice;
}

SchemePtr FindScheme(std::wstring_view name, bool dark)
{
    SchemePtr first;
    for (const auto& scheme : GetRegistry().Schemes) {
        if (!scheme || scheme->Dark != dark) continue;
        if (EqualsAsciiNoCase(scheme->Name, name)) return scheme;
        if (!first) first = scheme;
    }
    return first ? first : BuiltinScheme(dark);
}

} // namespace orlix
