/*
 * Reads a language definition file into a Lang. Each INI entry is routed by its section: settings
 * keys go through a fixed table of rows, each pairing a key name with a Reading and an apply
 * function, and Style sections collect words. ReadValue turns the raw value into a KeyValue as the
 * row's Reading asks, and the row's apply function moves the part it needs into the Lang,
 * reporting problems through a KeyContext. Styled words are gathered as views and copied into the
 * Lang's maps only after all entries are read, because CaseSensitive may be set anywhere in the
 * file and decides how they are keyed. An overlay edits the base Lang in place, so its settings
 * stack on the base's.
 */
#include "defs/LangFile.h"

#include "defs/DefinitionError.h"
#include "defs/IniFile.h"
#include "defs/TextFunctions.h"
#include "uilang/UiText.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

namespace orlix {
namespace {

// How a key's value is read before it is applied.
enum class Reading : std::uint8_t {
    Text,          // the value unchanged
    Trimmed,       // Trim of the value
    Chars,         // every white-space character removed
    CharsEscaped,  // as Chars, with the \t \n \r \s escapes resolved
    Words,         // SplitWords
    LowerWords,    // SplitWords of the lower-cased value
    Pairs,         // name:language words
    Number,        // ParseNumber
    Bool,          // ParseBool
    Word,          // the lower-cased value, compared with fixed words
};

// Holds a value in the form its Reading produced; only the member ReadValue filled means anything,
// the others keep their defaults.
struct KeyValue {
    std::wstring Text;
    std::vector<std::wstring> Words;
    NamePairs Pairs;
    std::int32_t Number = 0;
    bool Flag = false;
};

// Shared by the apply functions for one file: Target is the Lang being written, Overlay tells an
// overlay from a base file, and Line is set before each entry so that errors name that entry's
// line.
struct KeyContext {
    Lang& Target;
    const bool Overlay;
    const std::wstring& Path;
    std::vector<std::wstring>& Errors;
    std::int32_t Line = 0;
    bool Hidden = false;  // the reading of the last hidden line

    // Appends one formatted error in the UI language; parsing carries on after it.
    void Error(const wchar_t* german, const wchar_t* english)
    {
        Errors.push_back(FormatDefinitionError(Path, Line, UiText(german, english)));
    }
};

using ApplyKey = void (*)(KeyContext&, KeyValue&);

// One row of the key table: the key as compared with the entry's key, how its value is read, and
// the function that applies it.
struct LangKey {
    std::wstring_view Name;
    Reading Read;
    ApplyKey Apply;
};

// Fills only the member that matches reading, so an apply function must read the member of its own
// row's Reading.
KeyValue ReadValue(Reading reading, const std::wstring& value)
{
    KeyValue v;
    switch (reading) {
    case Reading::Text: v.Text = value; break;
    case Reading::Trimmed: v.Text = Trim(value); break;
    case Reading::Chars: v.Text = StripSpaces(value); break;
    case Reading::CharsEscaped: v.Text = StripSpacesUnescape(value); break;
    case Reading::Words: v.Words = SplitWords(value); break;
    case Reading::LowerWords: v.Words = SplitWords(ToLower(value)); break;
    case Reading::Pairs: v.Pairs = ParsePairs(value); break;
    case Reading::Number: v.Number = ParseNumber(value); break;
    case Reading::Bool: v.Flag = ParseBool(value); break;
    // Trimmed, then lower-cased, so " Tabs " compares equal to "tabs".
    case Reading::Word: v.Text = ToLower(TrimView(value)); break;
    }
    return v;
}

// Field is a pointer to a member of Lang; these setters replace that member, so a later key of the
// same name overwrites an earlier one, in an overlay too.
template <auto Field>
void SetText(KeyContext& c, KeyValue& v) { c.Target.*Field = std::move(v.Text); }

template <auto Field>
void SetWords(KeyContext& c, KeyValue& v) { c.Target.*Field = std::move(v.Words); }

template <auto Field>
void SetFlag(KeyContext& c, KeyValue& v) { c.Target.*Field = v.Flag; }

template <auto Field>
void SetPairs(KeyContext& c, KeyValue& v) { c.Target.*Field = std::move(v.Pairs); }

// A base file sets the list; an overlay adds to the base's.
template <auto Field>
void SetOrAppendWords(KeyContext& c, KeyValue& v)
{
    auto& field = c.Target.*Field;
    // Clearing only in a base file means a repeated key in the base keeps just its last list,
    // while an overlay's words follow the base's: base FileNames "makefile" plus overlay
    // "gnumakefile" gives both.
    if (!c.Overlay) field.clear();
    std::move(v.Words.begin(), v.Words.end(), std::back_inserter(field));
}

// A link rule of the Lang's own, which then takes precedence over the global one.
template <auto Field, auto Own>
void SetOwnWords(KeyContext& c, KeyValue& v)
{
    c.Target.*Field = std::move(v.Words);
    // The Own flag records that this Lang set the rule, even to an empty list, so ResolveLinkRules
    // takes it over the global one.
    c.Target.*Own = true;
}

template <auto Field, auto Own>
void SetOwnText(KeyContext& c, KeyValue& v)
{
    c.Target.*Field = std::move(v.Text);
    c.Target.*Own = true;
}

template <auto Field>
void AddToSet(KeyContext& c, KeyValue& v)
{
    // A set ignores duplicates and this never removes, so base and overlay words both stay.
    for (auto& word : v.Words) (c.Target.*Field).insert(std::move(word));
}

// Start and end words alternate; an unpaired last word is dropped with an error.
template <auto Starts, auto Ends>
void AppendStartEndPairs(KeyContext& c, KeyValue& v)
{
    if (v.Words.size() % 2 != 0) {
        c.Error(L"erwartet Paare aus Anfang und Ende", L"expects pairs of start and end");
        v.Words.pop_back();
    }
    for (size_t i = 0; i + 1 < v.Words.size(); i += 2) {
        (c.Target.*Starts).push_back(std::move(v.Words[i]));
        (c.Target.*Ends).push_back(std::move(v.Words[i + 1]));
    }
}

void ApplyExtensions(KeyContext& c, KeyValue& v)
{
    for (auto& word : v.Words) {
        // The dot is optional: ".py" and "py" both store "py". Extensions are appended, in a base
        // file as in an overlay.
        if (word.front() == L'.') word.erase(0, 1);
        // A lone "." names no extension; kept, it would match every name that ends in a dot.
        if (!word.empty()) c.Target.Extensions.push_back(std::move(word));
    }
}

void ApplyMode(KeyContext& c, KeyValue& v)
{
    static constexpr std::wstring_view kModes[] = {L"code", L"markup", L"ini", L"diff", L"markdown", L"csv"};
    // The position in kModes becomes the LangMode value, so the list must follow the enum's order;
    // the assert checks its length only.
    static_assert(std::size(kModes) == ModeCsv + 1);
    for (size_t i = 0; i < std::size(kModes); ++i) {
        if (v.Text == kModes[i]) {
            c.Target.Mode = static_cast<LangMode>(i);
            return;
        }
    }
    c.Error(L"unbekannter Mode (code, markup, ini, diff, markdown, csv)",
            L"unknown Mode (code, markup, ini, diff, markdown, csv)");
}

void ApplyKeys(KeyContext& c, KeyValue& v)
{
    // Only "colon" and "1" give 1; any other word gives 0, and words other than "0" and "none" are
    // reported too, so a typo leaves Keys at 0.
    const bool colon = v.Text == L"colon" || v.Text == L"1";
    c.Target.Keys = colon ? 1 : 0;
    if (!colon && v.Text != L"0" && v.Text != L"none")
        c.Error(L"Keys erwartet colon oder none", L"Keys expects colon or none");
}

void ApplyFolding(KeyContext& c, KeyValue& v)
{
    static constexpr std::wstring_view kKinds[] = {L"none", L"braces", L"indent", L"headings", L"sections"};
    const bool valid = std::find(std::begin(kKinds), std::end(kKinds), v.Text) != std::end(kKinds);
    // Stored even when invalid: an unknown kind still replaces the earlier Folding, and the error
    // only reports it.
    c.Target.Folding = std::move(v.Text);
    if (!valid)
        c.Error(L"Folding erwartet none, braces, indent, headings oder sections",
                L"Folding expects none, braces, indent, headings or sections");
}

void ApplyStyle(KeyContext& c, KeyValue& v)
{
    static constexpr std::pair<std::wstring_view, BeautifyStyle> kStyles[] = {
        {L"braces", BeautifyBraces}, {L"json", BeautifyJson}, {L"xml", BeautifyXml},
        {L"lines", BeautifyLines}, {L"none", BeautifyNone},
    };
    for (const auto& [word, style] : kStyles) {
        if (v.Text == word) {
            c.Target.BeautifyStyle = style;
            return;
        }
    }
    c.Error(L"unbekannter Style (braces, json, xml, lines, none)", L"unknown Style (braces, json, xml, lines, none)");
}

void ApplyIndentStyle(KeyContext& c, KeyValue& v)
{
    // Any other word, an empty one included, resets IndentStyle to unset without an error.
    if (v.Text == L"tab" || v.Text == L"tabs") c.Target.IndentStyle = IndentTabs;
    else if (v.Text == L"space" || v.Text == L"spaces") c.Target.IndentStyle = IndentSpaces;
    else c.Target.IndentStyle = IndentUnset;
}

// The settings keys, one row each, in any of the three settings sections.
constexpr LangKey kLangKeys[] = {
    {L"name", Reading::Text, [](KeyContext& c, KeyValue& v) { if (!c.Overlay) c.Target.Name = std::move(v.Text); }},
    {L"extensions", Reading::LowerWords, ApplyExtensions},
    {L"filenames", Reading::LowerWords, SetOrAppendWords<&Lang::FileNames>},
    {L"shebang", Reading::LowerWords, SetOrAppendWords<&Lang::Shebang>},
    {L"priority", Reading::Number, [](KeyContext& c, KeyValue& v) { c.Target.Priority = v.Number; }},
    {L"hidden", Reading::Bool, [](KeyContext& c, KeyValue& v) { c.Hidden = v.Flag; }},
    {L"version", Reading::Number, [](KeyContext& c, KeyValue& v) {
         // Only a version above 1 is reported, and the file is read on.
         if (v.Number > 1)
             c.Error(L"neuere Formatversion, nicht alles wird unterstützt",
                     L"newer format version, not everything is supported");
     }},
    {L"mode", Reading::Word, ApplyMode},
    {L"casesensitive", Reading::Bool, SetFlag<&Lang::CaseSensitive>},
    {L"functions", Reading::Bool, SetFlag<&Lang::Functions>},
    {L"nestedcomments", Reading::Bool, SetFlag<&Lang::NestedComments>},
    {L"quotedoubling", Reading::Bool, SetFlag<&Lang::QuoteDoubling>},
    {L"keys", Reading::Word, ApplyKeys},
    {L"capitalizedtypes", Reading::Bool, SetFlag<&Lang::CapitalizedTypes>},
    {L"uppercaseconstants", Reading::Bool, SetFlag<&Lang::UppercaseConstants>},
    {L"unitsneednumber", Reading::Bool, SetFlag<&Lang::UnitsNeedNumber>},
    {L"regexliterals", Reading::Bool, SetFlag<&Lang::RegexLiterals>},
    {L"wordchars", Reading::Chars, SetText<&Lang::WordChars>},
    {L"wordbounds", Reading::Chars, SetText<&Lang::WordBounds>},
    {L"numberbounds", Reading::Chars, SetText<&Lang::NumberBounds>},
    {L"numberseparators", Reading::Chars, SetText<&Lang::NumberSeparators>},
    {L"operators", Reading::Chars, SetText<&Lang::Operators>},
    {L"string", Reading::Chars, SetText<&Lang::String>},
    {L"char", Reading::Chars, SetText<&Lang::Char>},
    {L"variableprefix", Reading::Chars, SetText<&Lang::VariablePrefix>},
    {L"variableenclosed", Reading::Chars, SetText<&Lang::VariableEnclosed>},
    {L"annotation", Reading::Chars, SetText<&Lang::Annotation>},
    {L"keychars", Reading::Chars, SetText<&Lang::KeyChars>},
    {L"breakafter", Reading::Chars, SetText<&Lang::BreakAfter>},
    {L"preprocessor", Reading::Trimmed, SetText<&Lang::Preprocessor>},
    {L"embedfence", Reading::Trimmed, SetText<&Lang::EmbedFence>},
    {L"escape", Reading::Text, [](KeyContext& c, KeyValue& v) { c.Target.Escape = v.Text.empty() ? 0 : v.Text[0]; }},
    {L"folding", Reading::Word, ApplyFolding},
    {L"style", Reading::Word, ApplyStyle},
    {L"indentsize", Reading::Number, [](KeyContext& c, KeyValue& v) {
         // Values below 1 become 0 and larger ones are capped at kMaxIndentSize: -3 gives 0, 4
         // gives 4.
         c.Target.IndentSize = v.Number < 1 ? 0 : std::min(v.Number, kMaxIndentSize);
     }},
    {L"indentstyle", Reading::Word, ApplyIndentStyle},
    {L"linescan", Reading::Number, [](KeyContext& c, KeyValue& v) { c.Target.LineScan = v.Number; }},
    {L"linecomment", Reading::Words, SetWords<&Lang::LineComment>},
    {L"linecommentatstart", Reading::Words, SetWords<&Lang::LineCommentAtStart>},
    {L"verbatimstring", Reading::Words, SetWords<&Lang::VerbatimString>},
    {L"hexprefix", Reading::LowerWords, SetWords<&Lang::HexPrefix>},
    {L"stringprefixes", Reading::LowerWords, SetWords<&Lang::StringPrefixes>},
    {L"links", Reading::LowerWords, SetOwnWords<&Lang::Links, &Lang::HasOwnLinks>},
    {L"linkend", Reading::CharsEscaped, SetOwnText<&Lang::Linkend, &Lang::HasOwnLinkend>},
    {L"linkafter", Reading::LowerWords, SetOwnWords<&Lang::Linkafter, &Lang::HasOwnLinkafter>},
    {L"blockcomment", Reading::Words, AppendStartEndPairs<&Lang::BlockCommentStarts, &Lang::BlockCommentEnds>},
    {L"multilinestring", Reading::Words,
     AppendStartEndPairs<&Lang::MultilineStringStarts, &Lang::MultilineStringEnds>},
    {L"embedtag", Reading::Pairs, SetPairs<&Lang::EmbedTag>},
    {L"embedpi", Reading::Pairs, SetPairs<&Lang::EmbedPi>},
    {L"voidelements", Reading::LowerWords, AddToSet<&Lang::VoidElements>},
    {L"rawelements", Reading::LowerWords, AddToSet<&Lang::RawElements>},
    {L"breakbefore", Reading::LowerWords, AddToSet<&Lang::BreakBefore>},
    {L"indentbefore", Reading::LowerWords, AddToSet<&Lang::IndentBefore>},
};
// kLangKeyCount lives in the header; adding or removing a row needs it changed, or this fails to
// compile.
static_assert(std::size(kLangKeys) == kLangKeyCount);

// A linear search over the table; an unknown key yields null, and the caller then ignores the
// entry without an error.
const LangKey* FindLangKey(std::wstring_view key)
{
    for (const auto& row : kLangKeys)
        if (row.Name == key) return &row;
    return nullptr;
}

bool IsSettingsSection(std::wstring_view section)
{
    return section == L"language" || section == L"syntax" || section == L"beautify";
}

// Views into the entries' values, which outlive them: a word is copied once, into its map.
using StyledWords = std::vector<std::pair<std::wstring_view, Style>>;

// Each word of value gets the same style; the caller has already rejected negative styles, so the
// cast sees only valid ones.
void RememberWords(StyledWords& list, std::wstring_view value, int style)
{
    for (const std::wstring_view word : SplitWordViews(value)) list.emplace_back(word, static_cast<Style>(style));
}

void AddStyledWords(WordStyleMap& map, const StyledWords& words, bool caseSensitive)
{
    map.reserve(map.size() + words.size());
    // insert_or_assign lets a later word win over an earlier one and over the base's: "if" listed
    // under Keyword and then under Keyword2 ends as Keyword2.
    for (const auto& [word, style] : words) map.insert_or_assign(caseSensitive ? std::wstring(word) : ToLower(word), style);
}

// A case-insensitive overlay over a case-sensitive base: the base's words are keyed in lower
// case, or they would never match again. Of words that then clash, the one whose original key
// sorts last by code unit wins, which is the one already written in lower case.
void LowerCaseKeys(WordStyleMap& map)
{
    std::vector<std::pair<std::wstring, Style>> entries(map.begin(), map.end());
    // Sorting makes the outcome fixed: "NULL", "Null" and "null" sort in that order by code unit,
    // so "null" is written last and its style is kept.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    map.clear();
    for (auto& [word, style] : entries) map[ToLower(word)] = style;
}

} // namespace

std::shared_ptr<Lang> ParseLangFile(const std::wstring& path, std::vector<std::wstring>& errors,
                                    const std::shared_ptr<Lang>& base)
{
    std::vector<IniEntry> entries;
    if (!ReadIniFile(path, entries)) {
        errors.push_back(FormatDefinitionError(path, 0, UiText(L"kann nicht gelesen werden", L"cannot be read")));
        return nullptr;
    }
    // An overlay writes into base itself, so each holder of that shared Lang sees the changes.
    std::shared_ptr<Lang> target = base;
    if (!target) {
        target = std::make_shared<Lang>();
        target->Path = path;
    }
    KeyContext context{*target, base != nullptr, path, errors};
    StyledWords wordStyles, lineStyles;
    for (const IniEntry& entry : entries) {
        // Set before any apply function runs, so errors carry this entry's line.
        context.Line = entry.Line;
        if (IsSettingsSection(entry.Section)) {
            // An empty key in a settings section stands for a line without "=".
            if (entry.Key.empty()) {
                context.Error(L"Zeile ohne \"=\"", L"line without \"=\"");
            } else if (const LangKey* key = FindLangKey(entry.Key)) {
                KeyValue value = ReadValue(key->Read, entry.Value);
                key->Apply(context, value);
            }
        } else if (entry.Section == L"lines") {
            // In [Lines] the key names the style and the value holds the words; in a Style section
            // the section names the style and only the value is read.
            const int style = StyleFromName(entry.Key);
            if (style < 0) context.Error(L"unbekannter Stil in [Lines]", L"unknown style in [Lines]");
            else RememberWords(lineStyles, entry.Value, style);
        } else if (const int style = StyleFromName(entry.Section); style >= 0) {
            RememberWords(wordStyles, entry.Value, style);
        }
    }

    // Only an overlay that leaves the Lang case-insensitive re-keys the base's words, which may
    // still carry their case.
    if (base && !target->CaseSensitive) {
        LowerCaseKeys(target->WordStyles);
        LowerCaseKeys(target->LineStyles);
    }
    // Added only now, after all entries, because CaseSensitive may be set below the word sections.
    AddStyledWords(target->WordStyles, wordStyles, target->CaseSensitive);
    AddStyledWords(target->LineStyles, lineStyles, target->CaseSensitive);

    // Checked after the loop so a Name line anywhere counts; an overlay may leave it out, and its
    // Name key is ignored anyway.
    if (!base && target->Name.empty()) {
        errors.push_back(FormatDefinitionError(
            path, 0, UiText(L"Name fehlt im Abschnitt [Language]", L"Name is missing in section [Language]")));
        return nullptr;
    }
    // Applied after the loop, so a later Priority key cannot lift a hidden Lang above
    // kHiddenPriority.
    if (context.Hidden) target->Priority = std::min(target->Priority, kHiddenPriority);
    // An empty KeyChars, whether set so or never set, falls back to "=".
    if (target->KeyChars.empty()) target->KeyChars = L"=";
    return target;
}

} // namespace orlix
