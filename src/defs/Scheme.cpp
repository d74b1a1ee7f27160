/*
 * Turns theme records into a Scheme and supplies a built-in scheme of each darkness. BuildScheme
 * reads the Type first to choose light or dark, lays the matching built-in theme over a fresh
 * Scheme, then applies the file's own records on top, so a key the file leaves out keeps the
 * built-in value. Each pass parses Background before the other colours, because ParseColor is
 * given the background when it parses them. BuiltinScheme builds each darkness once and returns
 * the same shared Scheme after that.
 */
#include "defs/Scheme.h"

#include "defs/ColorSyntax.h"
#include "defs/DefinitionError.h"
#include "defs/TextFunctions.h"
#include "uilang/UiText.h"

#include <mutex>
#include <string_view>

namespace orlix {

namespace {

// Built-in themes in the form BuiltinRecords parses: one entry per line, sections in brackets.
constexpr const wchar_t kLightTheme[] =
    L"[Theme]\nName=Ayu Light\nType=light\n"
    L"[Editor]\nBackground=#FCFCFC\nForeground=#5C6166\nGutter=#FCFCFC\nLineNumber=#8A919966\n"
    L"LineNumberActive=#8A9199CC\nCurrentLine=#8A91991A\nSelection=#035BD626\n"
    L"SelectionInactive=#8A919933\nMatch=#ECD9FF\nIndentGuide=#8A91992E\n"
    L"[Syntax]\nText=#5C6166\nKeyword=#FA8D3E\nKeyword2=#ED9366\nType=#399EE6\nSubtype=#CC9A06\n"
    L"Constant=#A37ACC\nBuiltin=#55B4D4\nUnit=#D6409F\nFunction=#F2AE49\nString=#86B300\n"
    L"Escape=#4CBF99\nNumber=#A37ACC\nComment=#787B8099 italic\nOperator=#6F7E91\n"
    L"Punctuation=#5C6166B3\nPreprocessor=#E59645\nAnnotation=#E59645\nVariable=#F07171\n"
    L"Key=#55B4D4\nTag=#55B4D4\nAttribute=#F2AE49\nEntity=#4CBF99\nSection=#399EE6 bold\n"
    L"Heading=#FA8D3E bold\nEmphasis=#F07171 italic\nStrong=#F07171 bold\nLink=#55B4D4\n"
    L"Code=#86B300\nAdded=#6CBF43\nRemoved=#FF7383\nChanged=#478ACC";

constexpr const wchar_t kDarkTheme[] =
    L"[Theme]\nName=Ayu Dark\nType=dark\n"
    L"[Editor]\nBackground=#0D1017\nForeground=#BFBDB6\nGutter=#0D1017\nLineNumber=#6C738099\n"
    L"LineNumberActive=#6C7380E6\nCurrentLine=#131721\nSelection=#409FFF4D\n"
    L"SelectionInactive=#565B6680\nMatch=#4D3A1A\nIndentGuide=#6C738033\n"
    L"[Syntax]\nText=#BFBDB6\nKeyword=#FF8F40\nKeyword2=#F29668\nType=#59C2FF\nSubtype=#F0DB4F\n"
    L"Constant=#D2A6FF\nBuiltin=#39BAE6\nUnit=#F07DB8\nFunction=#FFB454\nString=#AAD94C\n"
    L"Escape=#95E6CB\nNumber=#D2A6FF\nComment=#ACB6BF8C italic\nOperator=#8D9BAE\n"
    L"Punctuation=#BFBDB6B3\nPreprocessor=#E6B673\nAnnotation=#E6B673\nVariable=#F07178\n"
    L"Key=#39BAE6\nTag=#39BAE6\nAttribute=#FFB454\nEntity=#95E6CB\nSection=#59C2FF bold\n"
    L"Heading=#FF8F40 bold\nEmphasis=#F07178 italic\nStrong=#F07178 bold\nLink=#39BAE6\n"
    L"Code=#AAD94C\nAdded=#7FD962\nRemoved=#F26D78\nChanged=#73B8FF";

// The [Editor] keys that parse over Background, each with its field.
struct EditorKey {
    std::wstring_view key;
    Color Scheme::*field;
};
// Background has no row because ApplyRecords parses it in a pass of its own; keys are compared
// with the record keys as they stand.
constexpr EditorKey kEditorKeys[] = {
    {L"foreground", &Scheme::Foreground},
    {L"gutter", &Scheme::Gutter},
    {L"linenumber", &Scheme::LineNumber},
    {L"linenumberactive", &Scheme::LineNumberActive},
    {L"currentline", &Scheme::CurrentLine},
    {L"selection", &Scheme::Selection},
    {L"selectioninactive", &Scheme::SelectionInactive},
    {L"match", &Scheme::Match},
    {L"indentguide", &Scheme::IndentGuide},
    {L"selectionforeground", &Scheme::SelectionForeground},
    {L"alternaterow", &Scheme::AlternateRow},
};
static_assert(std::size(kEditorKeys) == 11);

// Splits the built-in text at line feeds, without trimming: "[Editor]" becomes section "editor",
// and "Key=value" becomes key "key" with the value unchanged.
std::vector<IniEntry> BuiltinRecords(bool dark)
{
    std::vector<IniEntry> records;
    SectionName section;
    std::wstring_view text = BuiltinThemeText(dark);
    while (!text.empty()) {
        const size_t lf = text.find(L'\n');
        const std::wstring_view line = text.substr(0, lf);
        // The last line has no line feed: lf is npos, the line is the rest, and the loop ends.
        text = lf == std::wstring_view::npos ? std::wstring_view() : text.substr(lf + 1);
        if (line.empty()) continue;
        if (line[0] == L'[') {
            // Drops the brackets at both ends; a lone "[" gives an empty section.
            section = ToLower(line.substr(1, line.size() >= 2 ? line.size() - 2 : 0));
            continue;
        }
        const size_t eq = line.find(L'=');
        IniEntry entry;
        entry.Section = section;
        entry.Key = ToLower(line.substr(0, eq));
        // A line without "=" keeps the whole line as its key and an empty value.
        entry.Value = eq == std::wstring_view::npos ? std::wstring() : std::wstring(line.substr(eq + 1));
        records.push_back(std::move(entry));
    }
    return records;
}

// A null errors silences reporting, as the built-in pass needs.
void AddError(std::vector<std::wstring>* errors, const std::wstring& path, std::int32_t line,
              const wchar_t* message)
{
    if (errors) errors->push_back(FormatDefinitionError(path, line, message));
}

// One pass over records; errors is null for the built-in pass. Returns the last [Theme] Name.
void ApplyRecords(Scheme& scheme, const std::vector<IniEntry>& records, const std::wstring& path,
                  std::vector<std::wstring>* errors, std::wstring* name)
{
    const auto invalidColor = [&](const IniEntry& r) {
        AddError(errors, path, r.Line, UiText(L"ungültige Farbe", L"invalid color"));
    };
    // Background comes first, in its own pass, because the other colours are parsed against it.
    for (const auto& r : records) {
        if (r.Section == L"editor" && r.Key == L"background" && !ParseColor(r.Value, 0, scheme.Background))
            invalidColor(r);
    }
    for (const auto& r : records) {
        if (r.Section == L"theme") {
            // Each Name overwrites the last, so the last one of [Theme] is kept.
            if (r.Key == L"name" && name) *name = r.Value;
        } else if (r.Section == L"editor") {
            for (const auto& k : kEditorKeys) {
                if (r.Key == k.key) {
                    if (!ParseColor(r.Value, scheme.Background, scheme.*k.field)) invalidColor(r);
                    break;
                }
            }
        } else if (r.Section == L"syntax") {
            const int s = StyleFromName(r.Key);
            // Keys that name no Style are skipped without an error.
            if (s < 0) continue;
            const auto words = SplitWords(r.Value);
            // The first word is the colour, the rest bold, italic or normal in any case: "#112233
            // bold" sets bold, while "#112233 underline" fails and leaves the style's flags as
            // they were.
            bool ok = !words.empty() && ParseColor(words[0], scheme.Background, scheme.StyleColors[s]);
            std::uint8_t flags = 0;
            for (size_t i = 1; ok && i < words.size(); ++i) {
                const std::wstring word = ToLower(words[i]);
                if (word == L"bold") flags |= kStyleBold;
                else if (word == L"italic") flags |= kStyleItalic;
                else if (word != L"normal") ok = false;
            }
            if (ok) scheme.StyleFlags[s] = flags;
            else AddError(errors, path, r.Line,
                          UiText(L"erwartet #RRGGBB[AA] [bold] [italic]", L"expects #RRGGBB[AA] [bold] [italic]"));
        }
    }
}

} // namespace

const wchar_t* BuiltinThemeText(bool dark) { return dark ? kDarkTheme : kLightTheme; }

std::shared_ptr<Scheme> NewScheme() { return std::make_shared<Scheme>(); }

namespace {
std::shared_ptr<Scheme> BuildScheme(const std::vector<IniEntry>& records, const std::wstring& path,
                                    std::vector<std::wstring>* errors)
{
    auto scheme = NewScheme();
    scheme->Path = path;
    for (const auto& r : records)
        if (r.Section == L"theme" && r.Key == L"type") scheme->Dark = ToLower(r.Value) == L"dark";
    // The built-in pass reports nothing and reads no name, so only the file's own records can
    // supply them.
    ApplyRecords(*scheme, BuiltinRecords(scheme->Dark), path, nullptr, nullptr);
    std::wstring name;
    ApplyRecords(*scheme, records, path, errors, &name);
    // The caret line of a light scheme must always stand out from the background.
    if (!scheme->Dark) scheme->CurrentLine = EnsureContrast(scheme->Background, scheme->Foreground, scheme->CurrentLine);
    // Without a Name in [Theme] the scheme is named after its file; BuiltinScheme then replaces
    // the name it gets from the empty path.
    scheme->Name = name.empty() ? FileNameOf(path) : name;
    return scheme;
}
} // namespace

SchemePtr ParseThemeRecords(const std::vector<IniEntry>& records, const std::wstring& path,
                            std::vector<std::wstring>* errors)
{
    return BuildScheme(records, path, errors);
}

SchemePtr BuiltinScheme(bool dark)
{
    // One once-flag per darkness: the print worker may ask at the same moment as the UI thread.
    static std::once_flag once[2];
    static SchemePtr schemes[2];
    // The darkness indexes both arrays: 0 for light, 1 for dark.
    const int i = dark ? 1 : 0;
    std::call_once(once[i], [&] {
        IniEntry type;
        type.Section = L"theme";
        type.Key = L"type";
        type.Value = dark ? L"dark" : L"light";
        // A single Type record makes BuildScheme lay down the built-in theme alone, followed by
        // the contrast step for light.
        auto scheme = BuildScheme({type}, L"", nullptr);
        scheme->Name = dark ? L"Ayu Dark" : L"Ayu Light";
        schemes[i] = std::move(scheme);
    });
    return schemes[i];
}

} // namespace orlix
