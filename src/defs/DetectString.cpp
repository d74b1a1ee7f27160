#include "defs/DetectString.h"

#include "defs/DefinitionRegistry.h"
#include "defs/TextFunctions.h"
#include "uilang/AsciiCase.h"

#include <algorithm>

namespace orlix {
namespace {

constexpr std::string_view kNoExtensionItem = "EXT=\"\"";  // files without an extension
constexpr std::string_view kMultimediaOpen = "(MULTIMEDIA & (";
constexpr std::string_view kMultimediaClose = "))";

constexpr std::size_t ItemLength(std::string_view extension) { return 6 + extension.size(); }

constexpr std::size_t ExclusionLength()
{
    std::size_t n = 2 + 1;  // "!(" and ")"
    for (std::size_t i = 0; i < std::size(kDetectExcludedExtensions); ++i)
        n += (i > 0 ? 1 : 0) + ItemLength(kDetectExcludedExtensions[i]);
    return n;
}
// Guards the table against a lost or misspelt entry: the exclusion has this fixed length.
static_assert(ExclusionLength() == 565);

void AppendItem(std::string& out, std::string_view extension)
{
    out += "EXT=\"";
    out += extension;
    out += '"';
}

// The extension as the host's test names it: ASCII upper case, '?' for every other code unit.
std::string HostExtension(std::wstring_view extension)
{
    std::string out;
    out.reserve(extension.size());
    for (const wchar_t c : extension) {
        out.push_back(c > 0x7F ? '?' : static_cast<char>(AsciiUpper(c)));
    }
    return out;
}

// A quote would end the host's string test early, a NUL the whole string, and other control
// characters are no part of any file name the host could test.
bool FitsHostString(std::string_view text)
{
    for (const char c : text)
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace

std::string BuildDetectString(const std::vector<LangPtr>& langs, int bufferSize)
{
    WordSet met;
    std::string items;
    for (const auto& lang : langs) {
        if (!lang || lang->Priority <= kHiddenPriority) continue;
        for (const auto& extension : lang->Extensions) {
            if (!met.insert(ToLower(extension)).second) continue;
            const std::string text = HostExtension(extension);
            if (!FitsHostString(text)) continue;
            items += '|';
            AppendItem(items, text);
        }
    }

    std::string clause;
    for (const auto& media : kDetectMultimediaExtensions) {
        if (!met.contains(media.Met)) continue;
        if (!clause.empty()) clause += '|';
        AppendItem(clause, media.Written);
    }
    if (!clause.empty()) clause = std::string(kMultimediaOpen) + clause + std::string(kMultimediaClose);

    std::string main(kNoExtensionItem);
    main += items;
    if (!clause.empty()) {
        main += '|';
        main += clause;
    }
    const std::size_t limit = bufferSize > 0 ? std::min(static_cast<std::size_t>(bufferSize), kDetectStringLimit) : 0;
    if (main.size() < limit) return main;

    std::string fallback = clause;
    if (!fallback.empty()) fallback += '|';
    fallback += "!(";
    for (std::size_t i = 0; i < std::size(kDetectExcludedExtensions); ++i) {
        if (i > 0) fallback += '|';
        AppendItem(fallback, kDetectExcludedExtensions[i]);
    }
    fallback += ')';
    return fallback;
}

std::string BuildDetectString(int bufferSize) { return BuildDetectString(GetRegistry().Langs, bufferSize); }

} // namespace orlix
